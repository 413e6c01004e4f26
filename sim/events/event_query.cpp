// The query tables (constant, in implicit-tree order of their keys) and QSimTime.
#include "sim/events/event_query.h"

#include "sim/events/event_keys.h"
#include "sim/sim/sim_system.h"

#include <cstring>

namespace EventSys::Query {
namespace {

// The four tables below are parallel: one index stands for the same query in each, so a new query
// needs an entry in all four at the place its key has in the tree order.
constexpr unsigned kNumQueries = 1;
const u32 gQueryKeyOrderTable[kNumQueries] = {kQSimTime};
const QueryFunction gQueryFunctionTable[kNumQueries] = {&QSimTime};
const QueryResolver gQueryResolverTable[kNumQueries] = {&QSimTime_Resolver};
const QueryByteSwapper gQueryByteSwapperTable[kNumQueries] = {&QSimTime_ByteSwapper};

// For an unregistered key the result is 1 or 2, not a fixed value, so callers compare it with
// kNumQueries before they index a table.
unsigned IndexOf(u32 key) { return BTree::Search(kNumQueries, gQueryKeyOrderTable, key); }

u32 KeyOfBlock(const void* parameters) {
    u32 key;
    std::memcpy(&key, parameters, sizeof key);
    return key;
}

} // namespace

bool Invoke(unsigned queryKey, UCOM::IUnknown* contextOwner, UCOM::IUnknown* stimulusOwner, const void* parameters,
            unsigned count, void* out) {
    unsigned i = IndexOf(queryKey);
    if (i >= kNumQueries) return false;
    return gQueryFunctionTable[i](contextOwner, stimulusOwner, parameters, count, out);
}

QueryFunction LookupQueryFunc(unsigned key) {
    unsigned i = IndexOf(key);
    return i < kNumQueries ? gQueryFunctionTable[i] : nullptr;
}

void ResolveStaticData(const void* parameters, const Pipe::Group* group) {
    unsigned i = IndexOf(KeyOfBlock(parameters));
    if (i < kNumQueries) gQueryResolverTable[i](parameters, group);
}

// The key is compared as it stands in memory, so it must already be in platform order when this is
// called.
void ByteSwapStaticData(const void* parameters) {
    unsigned i = IndexOf(KeyOfBlock(parameters));
    if (i < kNumQueries) gQueryByteSwapperTable[i](parameters);
}

bool QSimTime(UCOM::IUnknown*, UCOM::IUnknown*, const void*, unsigned count, void* out) {
    // With count 0, out is not touched; with more than one value, only the first word is written.
    if (count == 0) return false; // no room for the value
    const float time = Sim::GetTime();
    std::memcpy(out, &time, sizeof time);
    return true;
}

void QSimTime_Resolver(const void*, const Pipe::Group*) {}
void QSimTime_ByteSwapper(const void*) {}

} // namespace EventSys::Query
