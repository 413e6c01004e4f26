// The reset snapshot: the pool's used bytes as bound, compressed where the
// worst case fits (preferably in the pool's own free rest), and the reset
// that restores them at the same addresses, so no pointer needs fixing.
#include "foundation/codec/compressed_block.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "script/runtime/lua_runtime.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/iface/hook_call.h"

#include <cstring>

void LuaRuntimeBase::FreeResetSnapshot() {
    bFree(mSnapshot);
    mSnapshot = nullptr;
    mSnapshotUsed = 0;
    mSnapshotBytes = 0;
    mSnapshotCompressed = false;
}

void LuaRuntimeBase::TakeResetSnapshot() {
    FreeResetSnapshot();
    // The snapshot covers the pool only: restoring it would leave the state
    // pointing into emergency blocks the same reset frees.
    if (mEmergency.mCount != 0)
        OSPanic(__FILE__, __LINE__, "script heap: the bound state takes %u bytes, more than the %u-byte pool",
                mUsed + mEmergency.mBytes, mPoolSize);

    const u32 worst = LZGetMaxCompressedSize(mUsed);
    u8* place = nullptr;
    u8* temporary = nullptr;
    if (worst <= mPoolSize - mUsed) {
        place = mPoolStart + mUsed;
    } else if (worst <= u32(bLargestMalloc(0))) {
        temporary = static_cast<u8*>(AllocateSnapshotCompressionBuffer(worst));
        place = temporary;
    }
    const u8* data = mPoolStart;
    u32 length = mUsed;
    mSnapshotCompressed = place != nullptr;
    if (mSnapshotCompressed) {
        length = LZCompress(mPoolStart, mUsed, place);
        data = place;
    }
    mSnapshotUsed = mUsed;
    mSnapshotBytes = length;
    mSnapshot = static_cast<u8*>(AllocateSnapshotBuffer(length));
    std::memcpy(mSnapshot, data, length);
    bFree(temporary);
}

void LuaRuntimeBase::ResetHeap() {
    if (mDeliveryDepth > 0) return;
    Sim::Call(Script::gGameplayCalls.mSaveActivityVars);
    Sim::Call(Script::gGameplayCalls.mFlushHandlerChunks);
    FreeEmergencyAllocations();
    std::memset(mSmallFreeLists, 0, sizeof mSmallFreeLists);
    mLargeFree.Clear();
    if (mSnapshot != nullptr) {
        if (mSnapshotCompressed) {
            const LZStatus s = LZDecompressChecked(mSnapshot, mSnapshotBytes, mPoolStart, mPoolSize);
            // The snapshot is this runtime's own memory: a failure means it was overwritten.
            if (!s.Ok() || s.mSize != mSnapshotUsed)
                OSPanic(__FILE__, __LINE__, "script heap: the reset snapshot is damaged (%s)", s.mFault.mText);
        } else {
            std::memcpy(mPoolStart, mSnapshot, mSnapshotUsed);
        }
    }
    mResetWanted = false;
    mUsed = mSnapshotUsed;
}
