// The "speechtune" attribute class: the speech system's tuning, one default
// collection. Its fixed layout is a data format (128 bytes, floats unless
// said); the fields the speech flows do not read yet are kept as they lie.
#pragma once
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kSpeechTuneClassKey = 0xBC683501u;
// Keyed attribute: s off the track before the lost-off-track line (0 missing).
inline constexpr Key kTimeLostOffTrack = 0xED5726F0u;

struct SpeechTuneLayout {
    float OffTrackTime;       // 0x00 s
    float StagingDelayScale;  // 0x04
    float OffTrackOffset;     // 0x08 m from the road line
    float DriftRiredLow;      // 0x0C
    float DriftAngleLow;      // 0x10
    float IdleTime;           // 0x14 s
    float IdleRired;          // 0x18 mph
    s32 SpinMinSamples;       // 0x1C
    float SpinHoldTime;       // 0x20 s
    float SpinMaxTravel;      // 0x24 m
    float WallCrashRired;     // 0x28
    float PropCrashRired;     // 0x2C
    float CarCrashRired;      // 0x30
    float DriftAngleBase;     // 0x34
    float HubDominateShare;   // 0x38 of the domination threshold: a race day nearly owned
    float HubWinShare;        // 0x3C of the win threshold: a race day well under way
    float ShowdownBestShare;  // 0x40
    float ShowdownGoodShare;  // 0x44
    float mReserved48;        // 0x48
    float GripProgressMinRemaining; // 0x4C m
    float GripCloseMargin;    // 0x50 s
    float mReserved54;        // 0x54
    float DriftRiredHigh;     // 0x58
    float DriftAngleHigh;     // 0x5C
    float LaunchLineDistance; // 0x60 m
    float mReserved64[4];     // 0x64
    float DriftRiredMid;      // 0x74
    float DriftAngleMid;      // 0x78
    float mReserved7C;        // 0x7C
};
static_assert(sizeof(SpeechTuneLayout) == 128 && offsetof(SpeechTuneLayout, IdleTime) == 0x14 &&
              offsetof(SpeechTuneLayout, SpinMinSamples) == 0x1C && offsetof(SpeechTuneLayout, CarCrashRired) == 0x30 &&
              offsetof(SpeechTuneLayout, GripProgressMinRemaining) == 0x4C &&
              offsetof(SpeechTuneLayout, ShowdownGoodShare) == 0x44 && offsetof(SpeechTuneLayout, GripCloseMargin) == 0x50 &&
              offsetof(SpeechTuneLayout, LaunchLineDistance) == 0x60 && offsetof(SpeechTuneLayout, DriftAngleMid) == 0x78);

class speechtune : public Accessor<kSpeechTuneClassKey, SpeechTuneLayout> {
public:
    using Accessor::Accessor;
    float TimeLostOffTrack() const {
        float v = 0.0f;
        if (IsValid()) Read(kTimeLostOffTrack, v);
        return v;
    }
};

} // namespace Attrib::Gen
