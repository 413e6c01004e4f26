// Stimulus filters: the record that turns an incoming stimulus key into the
// key under which a state's response is looked up (variables gathered from
// the stimulus and from queries, then a compiled expression over them).
#pragma once
#include "sim/events/expression.h"

namespace EventSys::Data {

// The payload of an entry of type kTypeStimulusFilter. Checked by
// ValidateStimulusFilter when its block is resolved; read only afterwards.
class StimulusFilter : public StimulusFilterHead {
public:
    // mNumVariables records in implicit-tree order of their variable keys.
    const QueryDesc* GetVariables() const { return reinterpret_cast<const QueryDesc*>(this + 1); }
    const Expression* GetExpression() const {
        return reinterpret_cast<const Expression*>(GetVariables() + mNumVariables);
    }
    const u8* GetStaticData() const { return reinterpret_cast<const u8*>(GetExpression()) + mExpressionSize; }
    // The parameter block of a variable's query (any alignment; it begins with the query key).
    const void* GetParameters(const QueryDesc& variable) const { return GetStaticData() + variable.mStaticOffset; }
};
static_assert(sizeof(StimulusFilter) == sizeof(StimulusFilterHead));

// Whether a filter payload of `size` bytes may be executed: the variables,
// the expression and each query's parameter block lie inside it, every
// variable's values lie inside the 64-value array, and the expression passes
// ValidateExpression. On a refusal the fault's offset is from the payload start.
bool ValidateStimulusFilter(const StimulusFilter* filter, u32 size, DataFault* fault);

// The resolver of filter entries: checks the filter (a refused one fails the
// block being registered) and resolves each query's parameter block. Acts
// only while a block is being registered.
void StimulusFilterResolver(const Pipe::Data* entry, const Pipe::Group* group);

} // namespace EventSys::Data

// The lookup of filter variables: values[first + index] of the variable whose
// key is `key` (searched in implicit-tree order); 0 for an unknown key or an
// index at or past the variable's value count. `filter` is the StimulusFilter.
EventSys::Internal::ExprValType StimulusFilterLookup(unsigned key, unsigned index, const void* filter,
                                                    const EventSys::Internal::ExprValType* values);
