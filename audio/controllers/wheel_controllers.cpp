// The wheel, drivetrain and induction controllers: tyre positions, slip,
// slide, loads and surfaces; shifts, slams, reverse, blips and grinding; the
// turbo's spool, boost and blow-off.
#include "audio/controllers/car_controllers.h"

#include "audio/controllers/car_audio_attributes_format.h"
#include "audio/mixer/mix_shape.h"
#include "foundation/math/umath.h"
#include "sim/attrib/attrib.h"

#include <cmath>

namespace {
constexpr float kWheelDegrees = 57.29578f;
constexpr u32 kSimSurfaceClass = stringhash32("simsurface");

bVector3 WheelRow(const bMatrix4& m, int r) { return bVector3(m[r].x, m[r].y, m[r].z); }

const void* BlownTireSurface() { return Attrib::FindCollection(kSimSurfaceClass, stringhash32("key_blown_tire")); }
bool IsConcrete(const void* surface) {
    return surface && surface == Attrib::FindCollection(kSimSurfaceClass, stringhash32("key_concrete"));
}
} // namespace

// ---- Wheels -----------------------------------------------------------------------------------

float SFXCTL_Wheel::gfTireOffsetDist = 3.0f;
float SFXCTL_Wheel::gfTireFwdOffsetDist = 3.0f;
float SFXCTL_Wheel::gfTireBackOffsetDist = 2.0f;

const SndBase::TypeInfo SFXCTL_Wheel::s_TypeInfo{0x00020010, "SFXCTL_Wheel", &SFXCTL::s_TypeInfo, &SndCtl::Create<SFXCTL_Wheel>};

void SFXCTL_Wheel::InitSFX() {
    SFXCTL::InitSFX();
    for (int i = 0; i < 4; ++i) mSurface[i] = mPrevSurface[i] = nullptr;
    mPairSurface[0] = mPairSurface[1] = mPrevPairSurface[0] = mPrevPairSurface[1] = nullptr;
    mPair03OnGround = mPair12OnGround = 1;
    for (u8& g : mOnGround) g = 1;
}

void SFXCTL_Wheel::GenerateWheelPosition() {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const bVector3 f = WheelRow(car->mMatrix, 0), l = WheelRow(car->mMatrix, 1), p = WheelRow(car->mMatrix, 3);
    auto at = [&](float side, float along) {
        return bVector3(p.x + l.x * side + f.x * along, p.y + l.y * side + f.y * along, p.z + l.z * side + f.z * along);
    };
    mCarPosition = p;
    mPositions[0] = at(gfTireOffsetDist, gfTireFwdOffsetDist);
    mPositions[1] = at(-gfTireOffsetDist, gfTireFwdOffsetDist);
    mPositions[2] = at(gfTireOffsetDist, -gfTireBackOffsetDist);
    mPositions[3] = at(-gfTireOffsetDist, -gfTireBackOffsetDist);
}

void SFXCTL_Wheel::GenerateTerrainTypes() {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const void* blown = nullptr;
    bool blownLooked = false;
    auto blownSurface = [&] {
        if (!blownLooked) blown = BlownTireSurface(), blownLooked = true;
        return blown;
    };
    for (int w = 0; w < 4; ++w) {
        mPrevSurface[w] = mSurface[w];
        mSurface[w] = car->mWheels[w].mState == 2 ? blownSurface() : car->GetWheelTerrain(w);
    }
    // Each pair shares a surface while its two wheels agree; a blown tyre in
    // the pair is heard as the blown surface.
    const int pairs[2][2] = {{1, 2}, {0, 3}};
    for (int k = 0; k < 2; ++k) {
        mPrevPairSurface[k] = mPairSurface[k];
        const int a = pairs[k][0], b = pairs[k][1];
        if (car->mWheels[a].mState == 2 || car->mWheels[b].mState == 2) mPairSurface[k] = blownSurface();
        else if (mSurface[a] == mSurface[b]) mPairSurface[k] = mSurface[a];
    }
    SndCtl::SetInput(*this, 0, IsConcrete(mSurface[0]) && IsConcrete(mSurface[3]) ? 32767 : 0);
    SndCtl::SetInput(*this, 1, IsConcrete(mSurface[1]) && IsConcrete(mSurface[2]) ? 32767 : 0);
}

void SFXCTL_Wheel::UpdateParams(float) {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    GenerateWheelPosition();
    GenerateTerrainTypes();
    for (int w = 0; w < 4; ++w) mOnGround[w] = car->mWheels[w].mOnGround != 0;
    mPair03OnGround = mOnGround[0] && mOnGround[3];
    mPair12OnGround = mOnGround[1] && mOnGround[2];
    float total = 0.0f;
    for (const Sound::Wheel& w : car->mWheels) total += w.mLoad;
    for (int i = 0; i < 4; ++i) {
        const Sound::Wheel& w = car->mWheels[i];
        const float share = UMath::Ramp(w.mLoad, 0.05f * total, 0.5f * total);
        const float s = std::clamp(w.mSlipRatio, -5.0f, 5.0f);
        const float t = std::clamp(w.mToleratedSlipRatio, -5.0f, 5.0f);
        if (s < 0.0f) {
            mSlip[i] = -32767.0f * share * UMath::Ramp(std::fabs(s), t, 1.0f);
        } else {
            const float r = UMath::Ramp(s, t, 5.0f);
            mSlip[i] = r > 0.0f ? 8192.0f + 0.25f * 24575.0f * r : 0.0f;
        }
        const float a = std::fabs(w.mSlipAngle) * kWheelDegrees;
        const float b = w.mEdgeOfControlLow * kWheelDegrees, c = w.mEdgeOfControlHigh * kWheelDegrees;
        if (a < b) mSlide[i] = 0.0f;
        else if (a < c) mSlide[i] = 8192.0f * share * std::pow(UMath::Ramp(a, b, c), 2.0f * (1.0f - share));
        else mSlide[i] = c < 90.0f ? 8192.0f + 24575.0f * (a - c) / (90.0f - c) : 8192.0f;
        mLoad[i] = w.mLoad;
        mLoadPercent[i] = total > 0.0f ? 100.0f * w.mLoad / total : 0.0f;
        mTireValue[i] = w.mSkid;
    }
}

// ---- Drivetrain -------------------------------------------------------------------------------

const SndBase::TypeInfo SFXCTL_Drivetrain::s_TypeInfo{0x00020130, "SFXCTL_Drivetrain", &SFXCTL::s_TypeInfo,
                                                      &SndCtl::Create<SFXCTL_Drivetrain>};

void SFXCTL_Drivetrain::InitSFX() {
    SFXCTL::InitSFX();
    const UqX_CarState* car = SndCtl::CarOf(*this);
    mHasPattern = car && mPattern.Read(car->mShiftPattern);
    if (car) mLastGear = car->mDriveline.mGear;
}

void SFXCTL_Drivetrain::UpdateSweeteners() {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    const bool human = car->mContext == 0;
    if (human) {
        const float grind = car->mDriveline.mClutchGrind;
        if (grind > 0.0f && !(m_Flags & kGrinding)) {
            m_Flags |= kGrinding;
            m_fGrind = 1024.0f * grind;
        } else if (grind <= 0.0f && (m_Flags & kGrinding)) {
            m_Flags &= ~u32(kGrinding);
            m_fGrind = 0.0f;
        }
        if (car->mDriveline.mGear == 0) m_Flags |= kReverse;
        else m_Flags &= ~u32(kReverse);
        const float brake = car->mBrake;
        const float mph = car->mSpeed * SndCtl::kMPH;
        if (brake >= 1.0f && !(m_Flags & kBrakeSlam) && SndCtl::SecondsSince(mBrakeSlamTimer) > 1.0f && mPrevBrake == 0.0f &&
            mph > 5.0f) {
            m_Flags |= kBrakeSlam;
        } else if (m_Flags & kBrakeSlam) {
            m_Flags &= ~u32(kBrakeSlam);
            mBrakeSlamTimer = SndCtl::Now();
        }
        mPrevBrake = brake;
    }
    const int gear = car->mDriveline.mGear;
    if (gear != mLastGear) {
        m_Flags |= gear > mLastGear ? kGearUp : kGearDown;
        mLastGear = gear;
    } else {
        m_Flags &= ~u32(kGearUp | kGearDown);
    }
    // Only a car with a shift pattern knows what counts as a blip.
    const float throttle = car->mEngine.mThrottle;
    if (throttle > mPrevThrottle && !(m_Flags & kThrottleRising)) {
        m_Flags |= kThrottleRising;
        mRiseStart = mPrevThrottle;
    } else if (throttle <= mPrevThrottle && (m_Flags & kThrottleRising)) {
        m_Flags &= ~u32(kThrottleRising);
        if (mHasPattern && throttle - mRiseStart > mPattern.mBlipThreshold) {
            m_Flags |= kThrottleBlip;
            m_fBlipSize = throttle - mRiseStart;
        }
    }
    mPrevClutch = car->mDriveline.mClutchPosition;
    mPrevThrottle = throttle;
}

void SFXCTL_Drivetrain::UpdateParams(float) {
    const UqX_CarState* car = SndCtl::CarOf(*this);
    if (!car) return;
    UpdateSweeteners();
    if (car->mContext == 0 && mHasPattern) {
        const float t = SndCtl::SecondsSince(mShiftStart);
        const int clutch = car->mDriveline.mClutchState;
        if (clutch == 2 && !(m_Flags & kUpShifting)) {
            m_Flags = (m_Flags | kUpShifting | kShiftStarted) & ~u32(kDownShifting);
            SndCtl::SetInput(*this, 3, 32767);
            mShiftStart = SndCtl::Now();
            m_fShiftDuration = car->mDriveline.mTotalShiftTime + mPattern.mShiftTimeExtra[0];
        } else if (clutch != 2 && (m_Flags & kUpShifting) && t > m_fShiftDuration) {
            m_Flags = (m_Flags & ~u32(kUpShifting)) | kShiftEnded;
            SndCtl::SetInput(*this, 2, 32767);
            m_fShiftProgress = 0.0f;
        }
        if (clutch == 3 && !(m_Flags & kDownShifting)) {
            m_Flags = (m_Flags | kDownShifting | kShiftStarted) & ~u32(kUpShifting);
            SndCtl::SetInput(*this, 5, 32767);
            mShiftStart = SndCtl::Now();
            m_fShiftDuration = car->mDriveline.mTotalShiftTime + mPattern.mShiftTimeExtra[1];
        } else if (clutch != 3 && (m_Flags & kDownShifting) && t > m_fShiftDuration) {
            m_Flags = (m_Flags & ~u32(kDownShifting)) | kShiftEnded;
            SndCtl::SetInput(*this, 4, 32767);
            m_fShiftProgress = 0.0f;
        }
        if (IsShifting()) {
            m_fShiftProgress = m_fShiftDuration != 0.0f ? SndCtl::SecondsSince(mShiftStart) / m_fShiftDuration : 0.0f;
        } else {
            m_fShiftThrottle = car->mEngine.mThrottle;
            m_fShiftRPM = car->mEngine.mRPM;
        }
    }
    if (m_Flags & kUpShifting) {
        SndCtl::SetInput(*this, 0, 32767);
        SndCtl::SetInput(*this, 1, 0);
    } else if (m_Flags & kDownShifting) {
        SndCtl::SetInput(*this, 1, 32767);
        SndCtl::SetInput(*this, 0, 0);
    }
    if (!(m_Flags & (kShiftEnded | kShiftStarted)))
        for (int slot : {2, 3, 4, 5}) SndCtl::SetInput(*this, slot, 0);
}

// ---- Induction --------------------------------------------------------------------------------

const SndBase::TypeInfo SFXCTL_Induction::s_TypeInfo{0x00020120, "SFXCTL_Induction", &SFXCTL::s_TypeInfo,
                                                     &SndCtl::Create<SFXCTL_Induction>};

void SFXCTL_Induction::AttachController(SFXCTL* c) {
    if (c->GetIndex() == 2) mEngine = static_cast<SFXCTL_Engine*>(c);
}

void SFXCTL_Induction::InitSFX() {
    SFXCTL::InitSFX();
    const UqX_CarState* car = SndCtl::CarOf(*this);
    mHasTurbo = car && car->mTurboSFX && car->mTurboSFX->IsValid();
    if (!mHasTurbo) return;
    using namespace TurboSFXKeys;
    const Attrib::Instance& t = *car->mTurboSFX;
    for (unsigned k = 0; k < 2; ++k) {
        mSpoolTime[k] = SndCtl::AttrFloat(t, kSpoolTime, k);
        mSpoolLoad[k] = SndCtl::AttrFloat(t, kSpoolLoad, k);
        mBlowOffThreshold[k] = SndCtl::AttrFloat(t, kBlowOffThreshold, k);
        mBoostTime[k] = SndCtl::AttrFloat(t, kBoostTime, k);
    }
    mSpoolMinThrottle = SndCtl::AttrFloat(t, kSpoolMinThrottle);
    mSpoolMinRPM = SndCtl::AttrFloat(t, kSpoolMinRPM);
}

void SFXCTL_Induction::UpdateParams(float) {
    if (!mHasTurbo || !mEngine) return;
    const float R = mEngine->m_fRPM, T = mEngine->m_fThrottle, L = mEngine->m_fLoad;
    if (L >= mSpoolLoad[0] && !(mFlags & kSpooling)) {
        mFlags |= kSpooling;
        mRunStart = SndCtl::Now();
        mSpool = 0.0f;
        mSpoolUpTime = mSpoolTime[1] + R * (mSpoolTime[0] - mSpoolTime[1]);
        mSpoolUpLevel = mBlowOffClass = 0;
        mMaxSpool = mBlowOffAmount = 0.0f;
    }
    if (T < mSpoolMinThrottle || R < mSpoolMinRPM) {
        mFlags &= u8(~kSpooling);
        if (mFlags & kBoost) mFlags |= kBlowOffDue;
    }
    if (mFlags & kSpooling) {
        const float t = SndCtl::SecondsSince(mRunStart);
        if (t < mSpoolUpTime) {
            mFlags |= kSpoolingUp;
            const float x = std::clamp(mSpoolUpTime > 0.0f ? t / mSpoolUpTime : 1.0f, 0.0f, 1.0f);
            mSpoolUpLevel = ZqfMixShape::GetCurveOutput(eMIX_COS_RISE, int(32767.0f * x), false);
            mSpool = 0.12f * float(int(32767.0f * x)) / 32767.0f;
        } else {
            mFlags &= u8(~kSpoolingUp);
            mSpoolUpLevel = 32767;
            if (!(mFlags & kBoost)) {
                mFlags |= kBoost;
                mBoostStart = SndCtl::Now();
            }
            const float b = SndCtl::SecondsSince(mBoostStart);
            mBoostRampTime = mBoostTime[1] + R * (mBoostTime[0] - mBoostTime[1]);
            const float x = std::clamp(mBoostRampTime > 0.0f ? b / mBoostRampTime : 1.0f, 0.0f, 1.0f);
            const float c = float(ZqfMixShape::GetCurveOutput(eMIX_COS_RISE, int(32767.0f * x), false));
            mSpool = std::clamp(T * c / 32767.0f, 0.12f, 1.0f);
            mMaxSpool = std::max(mMaxSpool, mSpool);
            const float span = mSpoolLoad[0] - mSpoolLoad[1];
            mBlowOffAmount = L < mSpoolLoad[0] && span != 0.0f ? (mSpoolLoad[0] - L) / span : 0.0f;
            SndCtl::SetInput(*this, 0, b >= 5.0f && mSpool >= 0.75f ? 32767 : 0);
        }
    }
    if (!(mFlags & kSpooling)) {
        if ((mFlags & kBlowOffDue) && mSpool > 0.075f) {
            mBlowOffClass = mSpool <= mBlowOffThreshold[0] ? 1 : mSpool <= mBlowOffThreshold[1] ? 2 : 3;
            mSpool = 0.0f;
        }
        mFlags = 0;
        mSpoolUpLevel = 0;
        mBlowOffAmount = 0.0f;
        SndCtl::SetInput(*this, 0, 0);
    }
}

namespace {
const bool sWheelProvided = CSTATEMGR_Base::ProvideClass(&SFXCTL_Wheel::s_TypeInfo) &&
                            CSTATEMGR_Base::ProvideClass(&SFXCTL_Drivetrain::s_TypeInfo) &&
                            CSTATEMGR_Base::ProvideClass(&SFXCTL_Induction::s_TypeInfo);
} // namespace
