// The car controllers: a car's motion as the numbers its sound objects read,
// each one's results in its own fields and in its mixer inputs. They run in
// ascending index within the car's state: physics (0), wheel (1), engine (2),
// hybrid motor (3), induction (18), drivetrain (19); the engine sees the
// drivetrain's state of the frame before.
#pragma once
#include "audio/controllers/ai_driving_state.h"
#include "audio/controllers/controller_support.h"
#include "audio/system/car_sound_readings.h"
#include "foundation/math/average.h"
#include "foundation/math/bvector.h"
#include "foundation/math/graph_table.h"
#include "messages/handler.h"

class Curve;

// The car's shift pattern, read once from its shiftpattern collection.
struct ShiftPatternData {
    const Curve* mUp[3] = {};   // rpm multiplier, throttle, load over shift progress; null reads 0
    const Curve* mDown[3] = {};
    float mBlendTime[4] = {};   // s: up fade-in, up fade-out, down fade-in, down fade-out
    float mShiftTimeExtra[2] = {};
    float mBlipWobbleFreqLow = 0, mBlipWobbleFreqHigh = 0, mBlipWobbleRPMAmp = 0, mBlipWobbleOutAmp = 0,
          mBlipWobbleDuration = 0, mBogFreqLow = 0, mBogFreqHigh = 0, mBogRPMAmp = 0, mBogOutAmp = 0,
          mBlipThreshold = 0, mBlipPivotRPM = 0, mBogMaxRPM = 0, mBogMinLoad = 0;
    // False (and all zeros) for a null instance.
    bool Read(const Attrib::Instance* pattern);
    static float Eval(const Curve* c, float x);
};

// The engine-audio figures the hybrid motor controller reads.
struct EngineAudioData {
    float mMixRPMLow = 0, mMixRPMHigh = 0, mWindowFadeIn = 0, mWindowFadeOut = 0, mOnAccelRange = 0, mOffAccelRange = 0,
          mOnLayer1Min = 0, mOnLayer1Max = 0, mOnLayer2Min = 0, mOnLayer2Max = 0, mOffLayer1Min = 0, mOffLayer1Max = 0,
          mOffLayer2Min = 0, mOffLayer2Max = 0, mOffLayer3Min = 0, mOffLayer3Max = 0;
    int mEngineMixCode = 0, mWindowRPMLow = 0, mWindowRPMHigh = 0, mLayer1Volume = 0, mLayer2Volume = 0,
        mLayer3Volume = 0, mOffLayer1Volume = 0, mOffCutoff = 0;
    const Curve* mRPMCurve = nullptr; // null reads 0
    bool Read(const Attrib::Instance* audio);
};

class SFXCTL_Drivetrain;

class SFXCTL_Engine : public SFXCTL, public EngineSoundReadings {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    enum : u32 { kFlagBogNegative = 0x1, kFlagBlipWobble = 0x2, kFlagBog = 0x4, kFlagBogCycled = 0x8, kFlagFullThrottle = 0x10 };
    static constexpr int kMaxLPF = 24000;
    static constexpr int kMaxGears = 9;

    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;

    void UpdateRPM();
    void ProcessShiftPattern(float& rpm, float& load, float& throttle);
    void ProcessBog(float& rpm, float& load);
    void ProcessTPosLFO(float& rpm);
    void UpdateFilterFX();

    // The development override of the damage ratio; used when positive.
    static float DAMAGE_RATIO_OVERRIDE;

    // m_fRPMScaled, m_fRPM, m_fThrottle, m_fLoad, m_fDamage, m_fActualRPM,
    // m_Flags and m_fFullThrottleTime: EngineSoundReadings.
    float m_fPrevRPM = 0, m_fClutch = 0, m_fPrevRPMDelta = 0, m_fRPMDelta = 0, m_fWobble = 0, m_fThrottleDelta = 0;
    int m_LowPassCutoff = kMaxLPF; // Hz
    unsigned mEffectStart = 0, mIdleStart = 0, mFullThrottleStart = 0; // world timer
    float mBlipRPM = 0, mBlipThrottle = 0;
    bVector3 m_v3Position{0, 0, 0}; // world space

private:
    float GearFactor(int gear) const;
    SFXCTL* mCarPos = nullptr;  // index 5
    SFXCTL* mRearPos = nullptr; // index 6
    SFXCTL_Drivetrain* mDrivetrain = nullptr;
    bVector3 mForward{0, 0, 0};
    float mGearRatios[kMaxGears] = {};
    int mNumGears = 0;
    int mEngineMixCode = 0;
};

// The layer amounts and cutoff of the synthesised engines.
struct EngineMix {
    float mLayer[3] = {0, 0, 0};
    int mCutoff = 0; // Hz
};

class SFXCTL_HybridMotor : public SFXCTL {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr int Smoother_Up_Steady_State = 1000, Smoother_Down_Steady_State = 5000, Smoother_DeltaRPM = 3000;

    virtual const Attrib::Instance* GetAttributes() const;
    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;

    void UpdateDeltaRPM();
    void UpdateSingleMixEng(float dt);
    void UpdateDualMixEng(float dt);
    void UpdateVolumeRedlining() {}

    int mLayerLevel[3] = {0, 0, 0}; // Q15, each moved at most 7000 an update
    int mLayer1FullLevel = 0;
    float m_fLowPassCutoff = 24000.0f; // Hz
    float m_fMixRPM = 0.0f;
    EngineMix m_Mix;
    float mOnAccel = 0.0f, mOffAccel = 0.0f;
    // The rpm window, for tests.
    float Window(float mixRPM) const { return mWindow.GetValue(mixRPM); }

private:
    void UpdateMix(bool dual);
    SFXCTL_Engine* mEngine = nullptr;
    SFXCTL_Drivetrain* mDrivetrain = nullptr;
    float mSteadyStart = 0.0f; // SndBase running time
    bVector2 mWindowPoints[5] = {};
    Graph mWindow{mWindowPoints, 5};
    Average mDeltas{4};
    float mLastDelta = 0.0f, mStoredRPM = 0.0f, mDeltaBefore = 0.0f;
    EngineAudioData mData;
    bool mHasData = false;
};

class SFXCTL_Physics : public SFXCTL {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    SFXCTL_Physics();
    ~SFXCTL_Physics() override;
    void SetupSFX(CSTATE_Base* state) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;
    virtual float GetPhysTRQ() const { return mTorquePercent; }
    void UpdateNIS() {}

    float mScaledRPM = 1000.0f, mRedlineRatio = 0, mMinRPM = 0, mMaxRPM = 0, mRedlineRPM = 0, mMaxTorque = 0;
    float mTorquePercent = 0, mThrottlePercent = 0, mPrevThrottlePercent = 0;
    float mHoldTimer = 0;
    bool mAccelerating = false;
    float mAccelOnTime = 0, mAccelOffTime = 0;
    int mGear = 1, mPrevGear = 1;

protected:
    // Into the car sound state, unless a cinematic keeps the last values.
    void Publish(bool aiCar);

private:
    void MsgRevEngine(const class MAIEngineRev&) {}
    void MsgRevOff(const class MAIEngineRev&) {}
    Average mThrottleAverage{2};
    const Curve* mRPMCurve = nullptr; // null reads 0
    Verude::HHANDLER mRevHandler = nullptr, mRevOffHandler = nullptr;
};

// An AI car's engine as heard: revs and gears made up from its speed and
// acceleration, since a distant AI car's simulated engine is not worth
// trusting. Not registered, so AI cars get the physics controller; it waits
// for a choice of class that asks for it.
class SFXCTL_AIPhysics : public SFXCTL_Physics {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    // By gear index 0..8: the rpm step's length and the rpm below which a gear shifts down.
    static const float kRPMLengths[9];
    static const float kDownshiftRPMs[9];

    // What the rev and gear steps read of the car in one update.
    struct Readings {
        float mFrameTime = 0.0f;   // s: SndBase::m_fDeltaTime
        float mSpeed = 0.0f;       // m/s
        float mSpeedGain = 0.0f;   // m/s per update, the driving state's running average
        float mTopSpeedMPH = 150.0f;
        int mCarGear = 2;          // the car's own: 0 reverse
        int mTopGear = 8;
        bool mClutchIn = true;     // fully engaged
        bool mNitrous = false;
        int mDrivingState = 0;     // SndAIStateManager's
    };

    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override {}
    void Destroy() override {}
    int GetController(int i) override { return i == 0 ? 19 : -1; }
    void AttachController(SFXCTL* controller) override;

    float GenDeltaRPM(float frameTime);
    void UpdateAccel(const Readings& r);
    void UpdateRPM(const Readings& r);
    void UpdateTorque();
    int SuggestGear(const Readings& r) const;
    void UpdateGear(const Readings& r);

    SndAIStateManager& GetDrivingState() { return mDrivingState; }
    float mAccelStrength = 0.1f; // 0.1..1
    u16 mWobblePhase = 0;        // a 16-bit angle
    float mWobble = 0.0f;
    float mRPMStep = 0.0f;       // rpm per update

private:
    Readings Read() const;
    SndAIStateManager mDrivingState;
    SFXCTL* mDrivetrain = nullptr; // index 19; not owned
    Average mAIThrottleAverage{2};
};

class SFXCTL_Wheel : public SFXCTL, public WheelSoundReadings {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static float gfTireOffsetDist, gfTireFwdOffsetDist, gfTireBackOffsetDist;

    void InitSFX() override;
    void UpdateParams(float dt) override;
    void GenerateWheelPosition();
    void GenerateTerrainTypes();
    // The figures, surfaces and positions: WheelSoundReadings.
    u8 mPair03OnGround = 1, mPair12OnGround = 1, mOnGround[4] = {1, 1, 1, 1};
};

class SFXCTL_Drivetrain : public SFXCTL, public DrivetrainSoundReadings {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateSweeteners();
    bool IsShifting() const { return (m_Flags & (kUpShifting | kDownShifting)) != 0; }
    float SecondsSinceShiftStart() const { return SndCtl::SecondsSince(mShiftStart); }
    const ShiftPatternData* GetShiftPattern() const { return mHasPattern ? &mPattern : nullptr; }

    // m_Flags: DrivetrainSoundReadings.
    unsigned mBrakeSlamTimer = 0, mShiftStart = 0; // world timer
    int mLastGear = 1;
    float m_fShiftProgress = 0, m_fShiftDuration = 0, m_fShiftThrottle = 0, m_fShiftRPM = 0, m_fBlipSize = 0, m_fGrind = 0;
    // Each car's own: one car's blip or slam is never measured against another's pedals.
    float mPrevBrake = 0, mPrevClutch = 0, mRiseStart = 0, mPrevThrottle = 0;

private:
    ShiftPatternData mPattern;
    bool mHasPattern = false;
};

class SFXCTL_Induction : public SFXCTL, public InductionSoundReadings {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    enum : u8 { kSpooling = 0x1, kSpoolingUp = 0x2, kBoost = 0x4, kBlowOffDue = 0x8 };
    int GetController(int i) override { return i == 0 ? 2 : -1; }
    void AttachController(SFXCTL* c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;

    u8 mFlags = 0;
    // mSpool, mSpoolUpLevel, mBlowOffClass, mMaxSpool, mBlowOffAmount: InductionSoundReadings.
    unsigned mRunStart = 0, mBoostStart = 0; // world timer
    float mSpoolUpTime = 0, mBoostRampTime = 0;
    // The turbo figures; all 0 without turbo sounds.
    float mSpoolTime[2] = {}, mSpoolLoad[2] = {}, mSpoolMinThrottle = 0, mSpoolMinRPM = 0, mBlowOffThreshold[2] = {},
          mBoostTime[2] = {};
    bool mHasTurbo = false;

private:
    SFXCTL_Engine* mEngine = nullptr;
};
