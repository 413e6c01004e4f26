// What the car controllers publish for the car sound objects, as plain
// records the controllers derive from: the sound objects (a library beside
// the controllers, not above them) read a controller through these alone.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <algorithm>

// The wheel controller's per-wheel figures and sound positions.
struct WheelSoundReadings {
    float mLoad[4] = {}, mLoadPercent[4] = {}, mTireValue[4] = {}, mSlip[4] = {}, mSlide[4] = {};
    // Current and previous per wheel, then the shared surfaces of pairs 1-2 and 0-3.
    const void* mSurface[4] = {}, *mPrevSurface[4] = {};
    const void* mPairSurface[2] = {}, *mPrevPairSurface[2] = {}; // [0] wheels 1 and 2, [1] wheels 0 and 3
    bVector3 mPositions[4] = {}; // front 0, front 1, rear 0, rear 1
    bVector3 mCarPosition{0, 0, 0};

    // Mode 1 the car, mode 2 the front point of wheel 0's side (0) or the
    // other's; otherwise by wheel: front 0, front 1, rear 1, rear 0.
    bVector3* GetWheelPos(int wheel, int mode) {
        if (mode == 1) return &mCarPosition;
        if (mode == 2) return &mPositions[wheel == 0 ? 0 : 1];
        static constexpr int kByWheel[4] = {0, 1, 3, 2};
        return &mPositions[kByWheel[std::clamp(wheel, 0, 3)]];
    }
};

// The drivetrain controller's bits, some of them for one update only.
struct DrivetrainSoundReadings {
    enum : u32 {
        kGearUp = 0x1, kGearDown = 0x2, kShiftEnded = 0x4, kShiftStarted = 0x8, kBrakeSlam = 0x10, kReverse = 0x80,
        kThrottleRising = 0x400, kUpShifting = 0x1000, kDownShifting = 0x2000, kThrottleBlip = 0x4000, kGrinding = 0x8000
    };
    u32 m_Flags = 0;
};

// The engine controller's engine figures for the sounds: m_fRPMScaled in
// rpm, m_fRPM, m_fThrottle, m_fLoad and m_fDamage 0..1, m_fActualRPM in rpm.
struct EngineSoundReadings {
    enum : u32 { kFullThrottle = 0x10 }; // in m_Flags while the throttle is held full
    float m_fRPMScaled = 0;
    float m_fRPM = 0, m_fThrottle = 0, m_fLoad = 0, m_fDamage = 0, m_fActualRPM = 0;
    u32 m_Flags = 0;
    float m_fFullThrottleTime = 0; // s of the full-throttle run, kept after it ends
};

// The induction controller's turbo or supercharger figures for the blower.
struct InductionSoundReadings {
    float mSpool = 0;                       // 0..1
    int mSpoolUpLevel = 0, mBlowOffClass = 0; // 0..32767, 0..3
    float mMaxSpool = 0, mBlowOffAmount = 0; // 0..1; the run's highest spool
};

// The tunnel controller's reverb: the module in force, the frame it switches
// in and its level outputs, which the reverb object scales by the mix.
struct TunnelSoundReadings {
    virtual ~TunnelSoundReadings() = default;
    // Asks for `module` (0..11) with `offset` hundredths of a dB on its wet levels.
    virtual void SetCurrentReverbType(int module, int offset) = 0;

    int mOutputs[4] = {0, 127, 0, 0}; // wet A, dry A, wet B, dry B, 0..32767
    int mCurrentModule = 5;           // 0..11
    // Set for the one update in which an owner's faded-out module gives way to the next.
    bool mResetRequest = false;
    bool mReverbOwner = false; // the player car's controller, the one that switches the presets
};
