// A car's audio data: one per car sound connection, refreshed from the car's
// service packet every frame, so that every controller and sound object of
// the car reads one snapshot. At most six are listed; one lookup finds a
// car's by its simulation handle or its world id.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"
#include "sim/sim/car_sound_packets.h"

namespace Attrib {
class Instance;
}

namespace Sound {

// One wheel, in packet wheel order (chassis wheels 0, 1, 3, 2).
struct Wheel {
    const void* mSurface = nullptr; // a simsurface collection; null: the null surface
    const void* mPrevSurface = nullptr;
    float mSlip = 0.0f;
    float mSkid = 0.0f; // negated
    float mSlipRatio = 0.0f;
    float mToleratedSlipRatio = 0.0f;
    float mSlipAngle = 0.0f;
    float mEdgeOfControlLow = 0.0f;
    float mEdgeOfControlHigh = 0.0f;
    float mLoad = 0.0f;
    int mOnGround = 1;
    u8 mState = 0;    // SoundConn::WheelSoundState
    u8 mBecame2 = 0;  // for one update: the state became 2 (blown)
    u8 mBecame1 = 0;  // for one update: the state became 1 (damaged)
    float mUnused[2] = {};
    float mCompression = 0.0f;
    void Reset() { *this = Wheel{}; }
};

struct Blower {
    u32 mInductionType = 0;
    float mSpool = 0.0f;
    float mBoostPSI = 0.0f;
    float mUnused = 0.0f;
    float mRelativeTorqueGain = 0.0f;
    float mBypassPosition = 0.0f;
    u32 mFlags = 0; // bit 0 blow-off valve, 1 bypass valve, 2 blow-off open, 3 wastegate open
};

struct Engine {
    u32 mWord = 0;
    int mNOSEngaged = 0;
    float mNOSCapacity = 0.0f;
    u8 mNOSTriggered = 0; // a player fired the nitrous: the car's audio plays its start
    float mRPM = 0.0f; // normalised 0..1
    float mThrottle = 0.0f;
    float mUnused = 0.0f;
    int mDamage = 0; // 0 none, 1 blown, 2 sabotaged
    Blower mBlower;
    void Reset() { *this = Engine{}; }
};

struct Driveline {
    int mGearChanged = 0; // this update
    int mGear = 1;        // 0 reverse, 1 neutral, 2 first and up
    float mClutchPosition = 0.0f;
    int mClutchState = 0;
    float mTimeUntilTransition = 0.0f;
    float mTotalShiftTime = 0.0f;
    float mClutchGrind = 0.0f;
    bool mHighPerformance = false;
};

} // namespace Sound

struct UqX_CarState {
    static constexpr int kMaxListed = 6;
    static constexpr float kSteeringScale = 10430.38f; // radians' 16-bit angle per unit of steering

    UqX_CarState();
    ~UqX_CarState(); // leaves the list; frees the owned attribute instances
    UqX_CarState(const UqX_CarState&) = delete;
    UqX_CarState& operator=(const UqX_CarState&) = delete;

    // The list the audio system walks, in registration order. Listing a
    // seventh fails (false); a state is listed at most once.
    bool Register();
    void Unregister();
    static int GetNumListed();
    static UqX_CarState* GetListed(int i);
    // The one lookup for every caller: the listed state of the car with this
    // simulation handle, or (a null handle) this world id; null when none.
    static UqX_CarState* Find(HSIMABLE handle, u32 worldID = 0);

    // The per-frame copy from the car's answer (velocity: the world
    // object's, m/s; dt the frame's step).
    void TakeService(const SoundConn::CarServiceRecord& packet, const bVector3& velocity, float dt);
    // The car did not answer: motion, wheels and engine to rest.
    void TakeNoService();

    const void* GetWheelTerrain(int wheel) const { return wheel >= 0 && wheel < 4 ? mWheels[wheel].mSurface : nullptr; }
    const void* GetPrevWheelTerrain(int wheel) const { return wheel >= 0 && wheel < 4 ? mWheels[wheel].mPrevSurface : nullptr; }
    bVector3 GetPosition() const { return bVector3(mMatrix.v3.x, mMatrix.v3.y, mMatrix.v3.z); }
    bVector3 GetForward() const { return bVector3(mMatrix.v0.x, mMatrix.v0.y, mMatrix.v0.z); }

    float mMaxTorque = 0.0f;
    float mMaxRPM = 0.0f, mMinRPM = 0.0f, mRedlineRPM = 0.0f;
    bMatrix4 mMatrix; // render space (Z up): row 0 the forward axis, row 3 the position; identity at first
    bVector3 mVelocity{0.0f, 0.0f, 0.0f};
    u32 mWord0 = 0;
    bVector3 mPrevVelocity{0.0f, 0.0f, 0.0f};
    float mBrake = 0.0f;
    bVector3 mAcceleration{0.0f, 0.0f, 0.0f};
    float mHandBrake = 0.0f;
    float mSpeed = 0.0f; // m/s
    u8 mPurgeRequest = 0;
    float mLoadFactor = 0.5f;
    Sound::Wheel mWheels[4];
    s16 mSteeringAngle = 0, mSecondAngle = 0;
    Sound::Engine mEngine;
    Sound::Driveline mDriveline;
    int mTopGear = 0;
    // Owned attribute instances; null until chosen.
    Attrib::Instance* mAttributes = nullptr;
    Attrib::Instance* mEngineAudio = nullptr;
    Attrib::Instance* mTurboSFX = nullptr;
    Attrib::Instance* mCarAudio = nullptr;
    Attrib::Instance* mShiftPattern = nullptr;
    Attrib::Instance* mNOSFX = nullptr;
    int mContext = 1; // 0 player, 1 AI racer, 2 cop
    bool mServiced = false;
    bool mLoaded = false;
    u32 mWorldID = 0;
    HSIMABLE mSimHandle = nullptr;
    bool mOpenFlag = false; // the open packet's second flag
    bool mAntiLock = false, mTractionControl = false, mStabilityManagement = false;
    float mSlipAngle = 0.0f; // radians
    float mRevFraction = 0.0f; // handed back to the car in each packet
    int mMinusOne = -1, mTwo = 2;
    float mUnusedF = 0.0f;
    float mDamageRatio = 0.0f; // 0 intact, 1 wrecked
    float mTopSpeedMPH = 150.0f;
    // The packet of the last copy, kept for the audio trace.
    SoundConn::CarServiceRecord mLastPacket;

private:
    bool mListed = false;
};
