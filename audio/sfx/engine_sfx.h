// The cars' engine sound objects: the sample-bank engine (a module of the
// car's engine bank) and the synthesised engines, whose one or two
// synthesis voices play the recorded engine cycles at the car's rpm beside
// the bank's module layer. They take the registration table's places of
// their names (class ids 0x00020000, 0x00020010, 0x00020020).
#pragma once
#include "audio/sfx/sfx_modules.h"
#include "audio/sfx/synth/quenta_synth.h"
#include "audio/system/sound_classes.h"

#include <cstddef>

// The values an engine object reads of its controllers. Until the engine,
// hybrid-motor and tunnel controllers publish them, they come from the car's
// audio state: rpm over the car's idle-to-red-line range, the throttle
// crossing the on- and off-throttle layers (one voice: full), the layers
// falling as 1 / distance beyond 10 m of view 1's camera, no filter, dry and
// no reverb.
struct EngineSoundInputs {
    float mRPM = 0.0f;          // m_fMixRPM: revolutions per minute
    float mThrottle = 0.0f;     // 0..1
    int mLayer[4] = {32767, 32767, 32767, 32767}; // [1..3] layer levels, [0] layer 1's full level; 0..32767
    float mLowPassCutoff = 25000.0f; // Hz, the hybrid motor's
    float mEngineCutoff = 25000.0f;  // Hz, the engine controller's
    int mTunnelWetA = 0, mTunnelDryA = 32767, mTunnelWetB = 0, mTunnelDryB = 32767;
    float mClutchPosition = 1.0f;
    float mSpeed = 0.0f; // m/s
};

// The engine attributes of a car (its engineaudio collection), each missing one empty or 0.
struct EngineAudioAttributes {
    const char* mEngineBank = "";
    const char* mQuentaData = "";
    const char* mQuentaDataOff = "";
    float mMixRPMLow = 0.0f, mMixRPMHigh = 0.0f;
    u8 mHasTranny = 0;
    int mCarClass = 0;
    static EngineAudioAttributes Of(const UqX_CarState* car);
};

class CARSFX_EngineBase : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~CARSFX_EngineBase() override;

    void ProcessUpdate() override;
    void SetupLoadData() override;
    // The engine's own requests (SetupLoadData's work of each class).
    virtual void RequestEngineData() { InitSFX(); }
    // While this answers true the engines' (and the common effects') data
    // requests wait (a read queued while the race or the front end loads
    // would hold its loading steps' reads back and move its start); null:
    // never held.
    static bool (*sLoadsHeld)();
    bool IsLoadHeld() const { return mLoadHeld; }
    void Detach() override;
    virtual void InitializeEngine() {}
    virtual void SetEngineParams() {}
    virtual void Debug() {}

    bool IsReady() const { return mUserByte != 0; }
    const Csis::CAR* GetEngineModule() const { return mEngine; }
    const Csis::CAR_TRANNY* GetTransmissionModule() const { return mTranny; }
    float GetPitchMultiplier() const { return mPitchMult; }
    float GetSmoothedThrottle() const { return mThrottle; }
    const SFXCTL* GetCarPosController() const { return mCarPos; }
    // The inputs this frame (tests replace the reader).
    EngineSoundInputs ReadInputs() const;
    static EngineSoundInputs (*sReadInputs)(const CARSFX_EngineBase& engine);
    EngineAudioAttributes Attributes() const;
    // The attributes' reader (tests replace it; by default the car's engineaudio collection).
    static EngineAudioAttributes (*sReadAttributes)(const CARSFX_EngineBase& engine);
    // The car's sound context: 0 the local player, 1 an AI racer, 2 a cop.
    int Context() const;
    void SetContextForTests(int context) { mContextForTests = context; }

protected:
    void ReleaseModules();
    void CreateEngineModule(const EngineAudioAttributes& a);

    Csis::CAR* mEngine = nullptr; // owned
    s32 mBankFlag = 0;
    Csis::CAR_TRANNY* mTranny = nullptr; // owned
    SFXCTL* mCarPos = nullptr;           // index 5, not owned
    SFXCTL* mEngineCtl = nullptr;        // index 2, not owned
    float mPitchMult = 1.0f;
    float mThrottle = 0.0f;
    int mContextForTests = -1;
    bool mLoadHeld = false;
};

class CARSFX_AEMSEngine : public CARSFX_EngineBase {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    CARSFX_AEMSEngine();
    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void RequestEngineData() override;
    void InitSFX() override;
    void UpdateParams(float) override {}
    void SetEngineParams() override;

    int GetPitchSpread() const { return mPitchSpread; }
    float GetEngineRPM() const { return mEngineRPM; }
    // AI_ENGINE_PITCH_OFFSET, shared by every sample-bank engine (tests reset it).
    static int sPitchOffsetCounter;

private:
    s32 mPitchSpread = 0;
    float mEngineRPM = 0.0f;
};

class CARSFX_QuentaEngine : public CARSFX_EngineBase {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr float kGlideMs = 60.0f;
    static constexpr float kLimiterSeconds = 0.05f;
    static constexpr float kLimiterBelow = 100.0f; // rpm under the data's highest

    struct stQuentaData {
        QuentaSynthData* mData = nullptr;    // owned
        QuentaSynthesis* mSynth = nullptr;   // owned
        void* mWorkspace = nullptr;          // owned, from the audio pool
        float mHighRPM = 0.0f, mLowRPM = 0.0f;
        s32 mVoice = -1;
    };

    ~CARSFX_QuentaEngine() override;
    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void InitSFX() override;
    void Detach() override;
    void InitializeEngine() override;
    void SetEngineParams() override;
    virtual void SetQuentaParams() {}
    void StartupQuenta();
    // Binds voice i to a loaded, checked image and starts its synthesis
    // (StartupQuenta's step for each voice); false when the image is not
    // the synthesiser's or the voice's memory cannot be had.
    bool StartVoice(int i, void* image);
    void MarkStarted() { mStarted = 1; }

    // Voices in use by the engine kind: 1 or 2.
    virtual int VoiceCount() const = 0;
    bool IsStarted() const { return mStarted != 0; }
    const stQuentaData& GetVoice(int i) const { return mVoices[i]; }
    float GetCurrentRPM() const { return mCurrentRPM; }
    int GetVoiceLevel(int i) const { return i == 0 ? mLevel0 : mLevel1; }
    bool IsAtLimiter() const { return mLimiterFlags & 1; }
    // The limiter's scale 0..32767 (mixer input 0), rising over 50 ms at the top.
    int LimiterScale() const { return mLimiterScale; }
    // A voice's level 0..127 from its layer level and the mix's output 3 (both 0..32767).
    static int VoiceLevel(int layer, int mix);
    // The synthesis voice the engine sounds through (the louder of two), -1 when none plays.
    int SoundingVoice() const;
    // The world timer (1/4000 s) the limiter ramps by: the owning state's running time.
    static unsigned (*sWorldTimer)(const CARSFX_QuentaEngine& engine);

protected:
    // The shared parts of both forms' per-voice parameters.
    void SetVoiceParams(int i, int level, int azimuth, int pitchMult, int lowPass, int dry, int effect);
    float VoiceFrequency(float& scale) const;
    // What both forms hand each voice this frame.
    struct VoiceMix {
        int mMix = 0;           // mixer output 3, 0..32767
        float mScale = 1.0f;    // pitch scale below the recording's lowest rpm
        float mFrequency = 0.0f; // rpm the voices are asked for
        int mDry = 127, mEffect = 0, mAzimuth = 0, mPitch = 4096;
    };
    VoiceMix MixOfVoices(const EngineSoundInputs& in) const;
    void RetargetVoice(int i, const VoiceMix& v);

    SFXCTL* mHybrid = nullptr;     // index 3, not owned
    SFXCTL* mTunnel = nullptr;     // index 4, not owned
    SFXCTL* mDrivetrain = nullptr; // index 19, not owned
    u8 mStarted = 0;
    stQuentaData mVoices[4];
    float mCurrentRPM = 0.0f;
    s32 mLevel0 = 0, mLevel1 = 0;
    u8 mLimiterFlags = 0;
    unsigned mLimiterStart = 0;
    int mLimiterScale = 0;
};

class CARSFX_SingleQuentaEng : public CARSFX_QuentaEngine {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    void RequestEngineData() override;
    void SetQuentaParams() override;
    int VoiceCount() const override { return 1; }
};

class CARSFX_DualQuentaEng : public CARSFX_QuentaEngine {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    void RequestEngineData() override;
    void SetQuentaParams() override;
    int VoiceCount() const override { return 2; }
};

// The loaded image of a listed engine-synthesis file, checked: null (with a
// message naming the file and the fault) when it is not listed, not yet in,
// or not sound data the synthesiser can play.
void* GetQuentaData(const char* name);

// The voice an engine object sounds through (for the engine trace and the
// least form's voices, which leave such a car to it): -1 when it has none.
int EngineObjectVoice(const SFX_Base* engine);
