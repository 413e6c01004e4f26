// Stimulus filters: their check, their resolver and the variable lookup.
#include "sim/events/stimulus_filter.h"

#include "sim/events/event_data.h"
#include "sim/events/event_keys.h"
#include "sim/events/event_query.h"
#include "sim/events/event_seq_internal.h"


namespace EventSys::Data {
namespace {

// Checks stimulus filter payloads while their block is being registered and reads filter variables
// out of a value array by key. The registration ties StimulusFilterResolver to entries of type
// kTypeStimulusFilter. The resolver runs ValidateStimulusFilter first and follows the filter's
// offsets only when that passes. StimulusFilterLookup does not check the layout again, so it
// relies on a filter that has already been validated.
const DataTagResolverRegistration sFilterResolver(kTypeStimulusFilter, &StimulusFilterResolver);

} // namespace

bool ValidateStimulusFilter(const StimulusFilter* filter, u32 size, DataFault* fault) {
    if (size < sizeof(StimulusFilterHead))
        return SetDataFault(fault, 0, "stimulus filter of %u bytes is shorter than its 16-byte head", size);
    if (reinterpret_cast<uintptr_t>(filter) % 4 != 0) return SetDataFault(fault, 0, "stimulus filter is not 4-byte aligned");
    // Computed in 64 bits so that a large variable count cannot wrap to a small offset and pass
    // the next check.
    const u64 expressionAt = sizeof(StimulusFilterHead) + u64(filter->mNumVariables) * sizeof(QueryDesc);
    if (expressionAt > size)
        return SetDataFault(fault, 0, "%u filter variables need %llu bytes, the filter has %u", filter->mNumVariables,
                      static_cast<unsigned long long>(expressionAt), size);
    // The check above guarantees expressionAt <= size, so this subtraction cannot wrap.
    if (filter->mExpressionSize > size - expressionAt)
        return SetDataFault(fault, 8, "expression of %u bytes runs past the filter's %u", filter->mExpressionSize, size);
    DataFault inner;
    // The inner fault counts from the start of the expression, so expressionAt is added to give an
    // offset from the payload start.
    if (!ValidateExpression(filter->GetExpression(), filter->mExpressionSize, &inner))
        return SetDataFault(fault, u32(expressionAt + inner.mOffset), "%s", inner.mText);

    const u64 staticAt = expressionAt + filter->mExpressionSize;
    for (u32 i = 0; i < filter->mNumVariables; ++i) {
        const QueryDesc& v = filter->GetVariables()[i];
        const u32 at = u32(sizeof(StimulusFilterHead) + i * sizeof(QueryDesc));
        // The stimulus (query 0) is always stored at the first value, so every variable needs room for one.
        const u64 values = v.mNumValues != 0 ? v.mNumValues : 1;
        // With 64 values, a first value of 60 admits 4 values and refuses 5. A first value of 64
        // is refused even with a count of 0, because the count was raised to 1.
        if (v.mFirstValue > kFilterValueCount || values > kFilterValueCount - v.mFirstValue)
            return SetDataFault(fault, at, "variable %u: values %u..%llu lie outside the %u-value array", i, v.mFirstValue,
                          static_cast<unsigned long long>(v.mFirstValue + values - 1), kFilterValueCount);
        if (v.mQueryKey == 0) continue;
        const u64 parameters = staticAt + v.mStaticOffset;
        // The 4 bytes are the query key that begins the block. Testing parameters > size first
        // keeps the subtraction from wrapping.
        if (parameters > size || size - parameters < 4)
            return SetDataFault(fault, at, "variable %u: parameter block at filter offset %llu lies outside the filter's %u bytes",
                          i, static_cast<unsigned long long>(parameters), size);
    }
    return true;
}

void StimulusFilterResolver(const Pipe::Data* entry, const Pipe::Group* group) {
    if (!SeqCheck::IsOpen()) return;
    const auto* filter = static_cast<const StimulusFilter*>(entry->GetPayload());
    DataFault fault;
    if (filter == nullptr || !ValidateStimulusFilter(filter, entry->GetPayloadSize(), &fault)) {
        // The failure is reported at the offending byte inside the payload, or at the entry itself
        // when there is no payload.
        const u8* at = filter ? reinterpret_cast<const u8*>(filter) + fault.mOffset : nullptr;
        SeqCheck::Fail(at ? at : static_cast<const void*>(entry), "stimulus filter %08X: %s", entry->GetTag(),
                       filter ? fault.mText : "no payload");
        return;
    }
    for (u32 i = 0; i < filter->mNumVariables; ++i) {
        const QueryDesc& v = filter->GetVariables()[i];
        if (v.mQueryKey != 0) Query::ResolveStaticData(filter->GetParameters(v), group);
    }
}

} // namespace EventSys::Data

EventSys::Internal::ExprValType StimulusFilterLookup(unsigned key, unsigned index, const void* filter,
                                                    const EventSys::Internal::ExprValType* values) {
    const auto* f = static_cast<const EventSys::Data::StimulusFilter*>(filter);
    const EventSys::Data::QueryDesc* variables = f->GetVariables();
    unsigned i = EventSys::BTree::Search(f->mNumVariables, variables, u32(key),
                                         [](const EventSys::Data::QueryDesc& q) { return q.mVariableKey; });
    // An index at or past the variable count means no match, and it is tested first so that
    // variables[i] is not read out of range. A variable with a count of 0 reads as 0 at every
    // index, although validation reserved a value for it.
    if (i >= f->mNumVariables || index >= variables[i].mNumValues) return EventSys::Internal::ExprValType::FromBits(0);
    return values[variables[i].mFirstValue + index];
}
