// The resolver registry (16 nodes kept sorted by type, no heap) and the
// resolution of tag references.
#include "sim/events/event_data.h"

#include "platform/os_report.h"

#include <cstring>

namespace EventSys::Data {
namespace {

// Constant-initialised, so registrations from other files' static
// constructors may run before this file's.
TagResolverNode sNodes[kMaxDataResolvers];
// Nodes 0 to sNodeCount - 1 are in use, in ascending order of type with no type twice; the binary
// search depends on it.
u32 sNodeCount;
bool sResolversStarted;
bool sResolving;
// StartGroup copies its resolver's delta here, where Resolved reads it.
u32 sDelta;

const TagResolverNode* FindTagNode(u32 type) {
    // Finds the first node whose type is not below the one sought. With types 10, 20, 30, a search
    // for 20 ends at index 1; one for 40 ends at 3, the count, so the bound is tested before the
    // node is read.
    u32 lo = 0;
    u32 hi = sNodeCount;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        if (sNodes[mid].mType < type)
            lo = mid + 1;
        else
            hi = mid;
    }
    return (lo < sNodeCount && sNodes[lo].mType == type) ? &sNodes[lo] : nullptr;
}

} // namespace

void InitResolvers() { sResolversStarted = true; }

void AddDataTagResolver(u32 type, ResolverFunction resolver) {
    u32 i = 0;
    while (i < sNodeCount && sNodes[i].mType < type) ++i;
    if (i < sNodeCount && sNodes[i].mType == type) {
        // A type registered again replaces its resolver and takes no new node, so this works even
        // with a full table.
        sNodes[i].mResolver = resolver;
        return;
    }
    if (sNodeCount == kMaxDataResolvers)
        OSPanic(__FILE__, __LINE__, "event data: more than %u tag resolvers registered", kMaxDataResolvers);
    // Shifts from the end so no node is overwritten before it is copied: adding 30 to 10, 20, 40
    // first moves 40 to index 3.
    for (u32 j = sNodeCount; j > i; --j) sNodes[j] = sNodes[j - 1];
    sNodes[i] = TagResolverNode{type, resolver};
    ++sNodeCount;
}

void ResolveData(const Pipe::Group* group, const Pipe::Data* entry) {
    const TagResolverNode* node = FindTagNode(entry->GetType());
    // Entries of a type without a resolver are left as they are.
    if (node != nullptr && node->mResolver != nullptr) node->mResolver(entry, group);
}

bool IsResolving() { return sResolving; }
u32 ResolvingDelta() { return sDelta; }

bool Resolver::StartGroup(const Pipe::Group* group) {
    sResolving = true;
    sDelta = mDelta;
    for (const Pipe::Data* d = group->DataBegin(); d != group->DataEnd(); ++d) ResolveData(group, d);
    sResolving = false;
    mSkipEntries = true;
    return true;
}

u32 ResolveTagReferences(const Pipe::Group* group, u32 delta) {
    if (!sResolversStarted) InitResolvers();
    Resolver resolver(delta);
    group->ProcessBreadthFirst(resolver);

    const Pipe::Data* sect = group->DataLocateTag(Pipe::PipeTag("Sect"));
    // The value is the four bytes at offset 124, so a shorter payload yields 0, as does a missing
    // entry.
    if (sect == nullptr || sect == group->DataEnd() || sect->GetPayloadSize() < 128) return 0;
    u32 value;
    std::memcpy(&value, static_cast<const u8*>(sect->GetPayload()) + 124, sizeof value);
    return value;
}

u32 TagReference::Resolved(u32 stored, const Pipe::Group* group) {
    // Tested before the delta is added, so an empty reference stays empty.
    if (stored == kTagReferenceNone) return 0;
    // With a delta of 0x200, 0x1000 becomes 0x1200. With delta 0 the stored value is still a tag
    // to look up.
    if (sDelta != 0) return stored + sDelta; // already an address
    if (stored == kTagReferenceGroup) {
        Ptr32<const Pipe::Group> at;
        at.Set(group); // a prepared block lies below 4 GB
        return at.Raw();
    }
    const Pipe::Data* found = group->DataLocateTag(stored);
    if (found == nullptr || found == group->DataEnd()) return 0;
    return found->mPayload.Raw();
}

void TagReference::Resolve(const Pipe::Group* group) { mRef.SetRaw(Resolved(mRef.Raw(), group)); }

void TagReference::ResolveAt(void* field, const Pipe::Group* group) {
    u32 stored;
    // Copied out and back because the field may be unaligned.
    std::memcpy(&stored, field, sizeof stored);
    u32 resolved = Resolved(stored, group);
    std::memcpy(field, &resolved, sizeof resolved);
}

} // namespace EventSys::Data
