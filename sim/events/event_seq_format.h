// Stored layout of event-sequence blocks: the chunk ids, the entry types and
// the records (engines, systems, states, actions, stimulus filters with their
// variables and compiled expressions). Header-only: the runtime readers and
// the tools/ block writer share these definitions.
//
// Every reference field is a u32 tag word of another entry of the same group
// as stored, and a 32-bit address once the block is resolved.
#pragma once
#include "sim/events/pipe_format.h"

#include <cstddef>

namespace EventSys::Data {

inline constexpr u32 kChunkEventSequenceContainer = 0x8003B810u; // children are each one block
inline constexpr u32 kChunkEventSequenceBlock = 0x0003B811u;     // one block

// Entry types of a sequence block (indexed tags).
inline constexpr u32 kTypeEngine = 0x65452020u;         // e E
inline constexpr u32 kTypeSystem = 0x65532020u;         // e S
inline constexpr u32 kTypeState = 0x65542020u;          // e T
inline constexpr u32 kTypeAction = 0x65412020u;         // e A
inline constexpr u32 kTypeEventList = 0x656C2020u;      // e l
inline constexpr u32 kTypeStimulusFilter = 0x73662020u; // s f
static_assert(kTypeEngine == Pipe::PipeIndexedType("eE") && kTypeSystem == Pipe::PipeIndexedType("eS") &&
              kTypeState == Pipe::PipeIndexedType("eT") && kTypeAction == Pipe::PipeIndexedType("eA") &&
              kTypeEventList == Pipe::PipeIndexedType("el") && kTypeStimulusFilter == Pipe::PipeIndexedType("sf"));

// Engine: the head, then u32 system keys (sorted) x n, then system references x n.
struct EventSeqEngineHead {
    u32 mName;       // reference to the name text
    u32 mNumSystems; // n
    u32 mUnused;
};
constexpr u64 EventSeqEngineSize(u64 n) { return sizeof(EventSeqEngineHead) + 8 * n; }

// System: the head, then u32 state keys (sorted) x n, then state references x n.
struct EventSeqSystemHead {
    u32 mInitialState;  // state key
    u32 mFallbackState; // entered when a requested state is missing
    u32 mNumStates;     // n
};
constexpr u64 EventSeqSystemSize(u64 n) { return sizeof(EventSeqSystemHead) + 8 * n; }

// State: the head, then u32 stimulus keys (sorted) x n, then responses x n.
struct EventSeqStateHead {
    u32 mNumResponses; // n
    u32 mFilter;       // reference to a stimulus filter, 0 for none
    u32 mEntryAction;  // reference to the action run on entry, 0 for none
    u32 mEntryFlags;   // kActionOwn | kActionLoops
};
struct EventSeqResponse {
    u32 mNextState; // state key
    u32 mAction;    // reference to the transition action, 0 for none
};
constexpr u64 EventSeqStateSize(u64 n) { return sizeof(EventSeqStateHead) + (4 + sizeof(EventSeqResponse)) * n; }

inline constexpr u32 kActionOwn = 1u << 0;   // the state's own action, not a transition
inline constexpr u32 kActionLoops = 1u << 1; // restarts from 0 at its end

// Action: the head, then u32 tag keys (sorted) x t, f32 moments (ascending) x m,
// then event-list references: one per tag, then one per moment.
struct EventSeqActionHead {
    u32 mUnused;
    u32 mNumTags;    // t
    u32 mNumTimes;   // m
    float mDuration; // seconds of action time; below 0 = endless
};
constexpr u64 EventSeqActionSize(u64 t, u64 m) { return sizeof(EventSeqActionHead) + 8 * t + 8 * m; }

// Compiled expression: the head, u32 operand words x m, then one byte per operation.
struct ExpressionHead {
    u32 mNumOps;      // n
    u32 mNumOperands; // m
};
constexpr u64 ExpressionSize(u64 ops, u64 operands) { return sizeof(ExpressionHead) + 4 * operands + ops; }

// Operation codes (a = the value below the top, b = the top).
enum ExprOp : u8 {
    kExprNop = 0,
    kExprPushOperand = 1,  // the next operand word, bits untouched
    kExprPushVariable = 2, // the variable named by the next operand word
    kExprAdd = 3,
    kExprSubtract = 4,
    kExprMultiply = 5,
    kExprDivide = 6,
    kExprPower = 7,
    kExprNegate = 8,
    kExprNot = 9,
    kExprAnd = 10,
    kExprOr = 11,
    kExprEqual = 12,
    kExprEqualToo = 13, // the same equality test as kExprEqual
    kExprLess = 14,
    kExprLessEqual = 15,
    kExprGreater = 16,
    kExprGreaterEqual = 17,
    kExprChoose = 18, // c, x, y -> c != 0 ? x : y, bits untouched
    kExprCall1 = 19,  // the next operand word names the function
    kExprCall2 = 20,
    kExprCall3 = 21,
    kExprCall4 = 22,
};
inline constexpr u32 kExprStackSize = 128;

// Stimulus filter: the head, variables x n (implicit-tree order of their
// variable keys), the expression (mExpressionSize bytes), the static-data area.
struct StimulusFilterHead {
    u32 mNumVariables;   // n
    u32 mUnused0;
    u32 mExpressionSize; // bytes from the expression's start to the static-data area
    u32 mUnused1;
};

// One filter variable.
struct QueryDesc {
    u32 mQueryKey;     // Hash32 of the query's name; 0: the stimulus itself
    u32 mVariableKey;  // the key operation 2 names
    u32 mFirstValue;   // index of its first value in the value array
    u32 mNumValues;
    u32 mStaticOffset; // of the query's parameter block within the static-data area
};

inline constexpr u32 kFilterValueCount = 64; // values of one filter execution

static_assert(sizeof(EventSeqEngineHead) == 12 && sizeof(EventSeqSystemHead) == 12);
static_assert(sizeof(EventSeqStateHead) == 16 && sizeof(EventSeqResponse) == 8);
static_assert(sizeof(EventSeqActionHead) == 16 && offsetof(EventSeqActionHead, mDuration) == 12);
static_assert(sizeof(ExpressionHead) == 8 && sizeof(StimulusFilterHead) == 16);
static_assert(sizeof(QueryDesc) == 20 && offsetof(QueryDesc, mVariableKey) == 4 && offsetof(QueryDesc, mStaticOffset) == 16);

template <class V>
void Fields(V& v, EventSeqEngineHead& h) {
    v(h.mName);
    v(h.mNumSystems);
    v(h.mUnused);
}
template <class V>
void Fields(V& v, EventSeqSystemHead& h) {
    v(h.mInitialState);
    v(h.mFallbackState);
    v(h.mNumStates);
}
template <class V>
void Fields(V& v, EventSeqStateHead& h) {
    v(h.mNumResponses);
    v(h.mFilter);
    v(h.mEntryAction);
    v(h.mEntryFlags);
}
template <class V>
void Fields(V& v, EventSeqResponse& r) {
    v(r.mNextState);
    v(r.mAction);
}
template <class V>
void Fields(V& v, EventSeqActionHead& h) {
    v(h.mUnused);
    v(h.mNumTags);
    v(h.mNumTimes);
    v(h.mDuration);
}
template <class V>
void Fields(V& v, ExpressionHead& h) {
    v(h.mNumOps);
    v(h.mNumOperands);
}
template <class V>
void Fields(V& v, StimulusFilterHead& h) {
    v(h.mNumVariables);
    v(h.mUnused0);
    v(h.mExpressionSize);
    v(h.mUnused1);
}
template <class V>
void Fields(V& v, QueryDesc& q) {
    v(q.mQueryKey);
    v(q.mVariableKey);
    v(q.mFirstValue);
    v(q.mNumValues);
    v(q.mStaticOffset);
}

} // namespace EventSys::Data
