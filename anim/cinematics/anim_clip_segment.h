// One clip of a cut animation, as a scene's clip-segment records give it and
// the clip controller manager plays it (frames at 30 a second).
#pragma once
#include "platform/os_types.h"

#include <cstring>

struct CAnimClipSegment {
    u16 mFirstFrame;
    u16 mStartFrame;
    u16 mFrameCount;
    u32 mId;

    // A scene-data record: id (32-bit), first, start and count (16-bit), 10 bytes.
    static constexpr int kRecordSize = 10;
    static constexpr int kStartFrameOffset = 6;
    void Init(const void* record) {
        const u8* r = static_cast<const u8*>(record);
        std::memcpy(&mId, r, 4);
        std::memcpy(&mFirstFrame, r + 4, 2);
        std::memcpy(&mStartFrame, r + 6, 2);
        std::memcpy(&mFrameCount, r + 8, 2);
    }
    static void EndianSwapEntityData(void*, int) {} // little-endian host: nothing to do
    bool InClipSegment(float t) const {
        return float(mFirstFrame) / 30.0f <= t && t <= float(mStartFrame + mFrameCount) / 30.0f;
    }
    float GetClipEndIndex() const { return float(mStartFrame + mFrameCount) / 30.0f; }
    float Duration() const { return float(mFrameCount) / 30.0f; }
};
