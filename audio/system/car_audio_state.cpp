// The car audio state: its list, its lookup and the copy of each service packet.
#include "audio/system/car_audio_state.h"

#include "sim/attrib/attrib.h"
#include "sim/sim/car_sound_packets.h"

#include <algorithm>
#include <cmath>

namespace {
// The listed states sit packed in slots 0 to sNumListed - 1, in registration order, and the slots
// after them are null. Register, Unregister, GetListed and Find all rely on that. The pointers are
// not owned: a state is freed elsewhere and takes itself off the list as it goes.
UqX_CarState* sListed[UqX_CarState::kMaxListed] = {};
int sNumListed = 0;
} // namespace

UqX_CarState::UqX_CarState() {
    mMatrix.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    mMatrix.v1 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    mMatrix.v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    mMatrix.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

UqX_CarState::~UqX_CarState() {
    // Leaving the list comes first, so that Find and GetListed cannot return a state being torn
    // down. An instance not yet chosen is null, which delete accepts.
    Unregister();
    for (Attrib::Instance* i : {mAttributes, mEngineAudio, mTurboSFX, mCarAudio, mShiftPattern, mNOSFX}) delete i;
}

bool UqX_CarState::Register() {
    if (mListed) return true;
    if (sNumListed == kMaxListed) return false;
    sListed[sNumListed++] = this;
    mListed = true;
    return true;
}

void UqX_CarState::Unregister() {
    if (!mListed) return;
    auto* end = sListed + sNumListed;
    auto* it = std::find(sListed, end, this);
    if (it != end) {
        // Closes the gap and keeps the order: with A, B, C listed and B leaving, C moves to slot
        // 1, slot 2 becomes null and the count drops to 2. Indices of later states therefore shift
        // down by one.
        std::copy(it + 1, end, it);
        sListed[--sNumListed] = nullptr;
    }
    mListed = false;
}

int UqX_CarState::GetNumListed() { return sNumListed; }
UqX_CarState* UqX_CarState::GetListed(int i) { return i >= 0 && i < sNumListed ? sListed[i] : nullptr; }

UqX_CarState* UqX_CarState::Find(HSIMABLE handle, u32 worldID) {
    for (int i = 0; i < sNumListed; ++i) {
        UqX_CarState* c = sListed[i];
        // A non-null handle decides alone; the world id is not tried when it fails to match. World
        // id 0 matches nothing, so states whose id is still unset are not found by it.
        if (handle ? c->mSimHandle == handle : worldID != 0 && c->mWorldID == worldID) return c;
    }
    return nullptr;
}

void UqX_CarState::TakeNoService() {
    mServiced = false;
    // Brake, steering, load factor and driveline are left at their last values.
    mAcceleration = mPrevVelocity = mVelocity = bVector3(0.0f, 0.0f, 0.0f);
    mSpeed = 0.0f;
    for (Sound::Wheel& w : mWheels) w.Reset();
    mEngine.Reset();
}

void UqX_CarState::TakeService(const SoundConn::CarServiceRecord& p, const bVector3& velocity, float dt) {
    mServiced = true;
    mLastPacket = p;
    // The old velocity must be saved before it is overwritten, as the acceleration is their
    // difference: 10 to 10.5 m/s over 0.05 s gives 10 m/s².
    mPrevVelocity = mVelocity;
    mVelocity = velocity;
    // A step of 0 (a paused frame) or less has no acceleration of its own: the last one stands.
    if (dt > 0.0f)
        mAcceleration = bVector3((mVelocity.x - mPrevVelocity.x) / dt, (mVelocity.y - mPrevVelocity.y) / dt,
                                 (mVelocity.z - mPrevVelocity.z) / dt);
    mEngine.mNOSEngaged = p.mNOSEngaged ? 1 : 0;
    mEngine.mNOSCapacity = p.mNOSCapacity;
    mEngine.mThrottle = p.mThrottle;
    mEngine.mDamage = p.mEngineState;
    mBrake = p.mBrake;
    mHandBrake = p.mHandBrake;
    // Truncates toward zero: a steering of 0.5 becomes 5215.
    mSteeringAngle = s16(int(p.mSteering * kSteeringScale));
    mSlipAngle = -p.mSlipAngle;
    mSpeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    mContext = int(p.mContext);
    // Averages with the previous value on every call, whatever dt is: from 0, a steady 0.8 gives
    // 0.4, 0.6, 0.7.
    mEngine.mRPM = 0.5f * mEngine.mRPM + 0.5f * p.mRPMFraction;
    // Filled by position, so this order must follow the fields of Sound::Blower.
    mEngine.mBlower = {p.mInductionType, p.mSpool,          p.mBoostPSI,         p.mInductionUnused,
                       p.mRelativeTorqueGain, p.mBypassPosition, p.mInductionFlags};
    mAntiLock = p.mAntiLock;
    mTractionControl = p.mTractionControl;
    mStabilityManagement = p.mStabilityManagement;
    const float t = std::clamp(p.mTorqueRatio, 0.0f, 2.0f);
    // The target falls from 1 at torque ratio 0 to 0 at ratio 2. The factor moves halfway there,
    // then is scaled by the throttle set above: from 0.5 with ratio 0 and full throttle it becomes
    // 0.75, then 0.875. The scaled result is what the next call starts from, so a closed throttle
    // restarts it at 0.
    mLoadFactor = (mLoadFactor + 0.5f * (0.5f * (2.0f - t) - mLoadFactor)) * mEngine.mThrottle;
    for (unsigned i = 0; i < 4; ++i) {
        Sound::Wheel& w = mWheels[i];
        const bool ground = p.mWheelOnGround[i];
        w.mOnGround = ground ? 1 : 0;
        w.mSlip = ground ? p.mSlip[i][0] : 0.0f;
        w.mSkid = ground ? p.mSlip[i][1] : 0.0f;
        w.mSlipRatio = ground ? p.mSlipRatio[i] : 0.0f;
        w.mSlipAngle = ground ? p.mWheelSlipAngle[i] : 0.0f;
        w.mToleratedSlipRatio = p.mToleratedSlipRatio[i];
        w.mEdgeOfControlLow = p.mEdgeOfControlLow[i];
        w.mEdgeOfControlHigh = p.mEdgeOfControlHigh[i];
        // Must precede the new surface; the two are equal when the wheel stays on one surface.
        w.mPrevSurface = w.mSurface;
        w.mSurface = p.mWheelSurface[i].mCollection.Get();
        w.mLoad = p.mLoad[i];
        w.mCompression = p.mCompression[i];
        const u8 state = p.mWheelFlags[i];
        // Both flags compare with the state of the previous call, so mState is stored after them;
        // a wheel that stays blown raises mBecame2 once.
        w.mBecame2 = state == SoundConn::WHEEL_SOUND_BLOWN && w.mState != SoundConn::WHEEL_SOUND_BLOWN;
        w.mBecame1 = state == SoundConn::WHEEL_SOUND_DAMAGED && w.mState != SoundConn::WHEEL_SOUND_DAMAGED;
        w.mState = state;
    }
    mDriveline.mClutchPosition = p.mClutchPosition;
    mDriveline.mClutchState = p.mClutchState;
    mDriveline.mTimeUntilTransition = p.mTimeUntilTransition;
    mDriveline.mTotalShiftTime = p.mTotalShiftTime;
    mDriveline.mClutchGrind = p.mClutchGrind;
    // The stored gear starts at 1, so a first packet in gear 2 counts as a change and a second one
    // clears the flag.
    if (p.mGear != mDriveline.mGear) {
        mDriveline.mGear = p.mGear;
        mDriveline.mGearChanged = 1;
    } else {
        mDriveline.mGearChanged = 0;
    }
}
