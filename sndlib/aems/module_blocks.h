// The module blocks: each one function over one state record in a module
// instance, run once per variable-timer tick, returning its output word; and
// the check that a record of a given size is one its block can run over.
#pragma once
#include "sndlib/aems/module_bank_format.h"
#include "sndlib/csis/csis.h"

namespace AemsDef {

using BlockFn = s32 (*)(void* state);
// Whether `size` bytes at `state` hold a record the block can run over
// (its counts and inner offsets inside); the record is a template's copy.
using BlockCheckFn = bool (*)(const void* state, u32 size);

// Whether a wire may write the word at `offset` of the record: never the
// counts, offsets and pointers the block's bounds rest on.
using BlockWireFn = bool (*)(const void* state, u32 offset);

// What a block holds outside its instance (a sound, a Csis instance), let go
// when the instance is destroyed.
using BlockTeardownFn = void (*)(void* state);

struct BlockKind {
    BlockFn mUpdate;     // null: this build has no such block; graphs using it are refused
    BlockCheckFn mCheck;
    BlockWireFn mCanWire;
    const char* mName;
    BlockTeardownFn mTeardown = nullptr; // null: nothing to let go
};
// Indexed by AemsFunction.
extern const BlockKind sndaemsfuncs[kFnCount];

} // namespace AemsDef

s32 SNDAEMSI_updatecounter(void* state);
s32 SNDAEMSI_updaterandom(void* state);
s32 SNDAEMSI_updaterandomshuffle(void* state);
s32 SNDAEMSI_updateenvelope(void* state);
s32 SNDAEMSI_updatetable(void* state);
s32 SNDAEMSI_updatedelayline(void* state);
s32 SNDAEMSI_updateramp(void* state);
s32 SNDAEMSI_updateoscillator(void* state);
s32 SNDAEMSI_updateplayer(void* state);

// The function-received block's subscription callback: `data` is its record.
void CsisFunctionCallback(Csis::Parameter* params, void* data);
