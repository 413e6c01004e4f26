// The nitrous hiss while a player's car burns nitrous, its stop and the
// one-shot purge, from the car's nitrous bank; and the turbo or supercharger
// from its blower bank, driven by the induction controller's spool, boost
// and blow-off and the engine's rpm and load.
#pragma once
#include "audio/sfx/bank_hold.h"
#include "audio/sfx/sfx_modules.h"
#include "audio/system/sound_classes.h"

struct EngineSoundReadings;
struct InductionSoundReadings;

namespace Csis {

class FX_NITROUS : public ModuleBinding<9> {
public:
    enum Param : int { NIT_ID, NIT_volume, NIT_azimuth, NIT_STOP, Pitch, Filter_Effects_LoPass, Filter_Effects_HiPass,
                       Filter_Effects_Dry_FX, Filter_Effects_Wet_FX, kCount };
    static const ParameterRange kRanges[kCount];
    FX_NITROUS(s32 id, s32 volume, s32 azimuth);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_PURGE : public ModuleBinding<8> {
public:
    enum Param : int { PURGE_volume, PURGE_azimuth, PURGE_STOP, PURGE_pitch, Filter_Effects_LoPass,
                       Filter_Effects_HiPass, Filter_Effects_Dry_FX, Filter_Effects_Wet_FX, kCount };
    static const ParameterRange kRanges[kCount];
    FX_PURGE();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_BLOWER : public ModuleBinding<24> {
public:
    enum Param : int { Vol_Blow, Dry_Blow, Wet_Blow, Pitch_Blow, LoPass_Blow, HiPass_Blow, Vol_BOV, Dry_BOV, Wet_BOV,
                       Pitch_BOV, LoPass_BOV, HiPass_BOV, Azimuth, ID, Rired, Spool, RPM, RPM_Idle, Eng_Load, Amp,
                       Period, BOV, Bleed, MaxBoost, kCount };
    static const ParameterRange kRanges[kCount];
    FX_BLOWER(s32 id, s32 amp, s32 period);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

} // namespace Csis

// The blower id a bank name gives: the two characters before its
// four-character ending read as a decimal number (atoi); 0 for a name
// under six characters, nothing being read before the name.
int BlowerIdOfBank(const char* bankName);

// The car's nitrous and blower attributes, each missing one empty or 0.
struct InductionSoundAttributes {
    const char* mNosBank = "";
    const char* mTurboBank = "";
    s32 mFlutterAmp = 0, mFlutterPeriod = 0;
    s32 mVolume[2] = {0, 0}; // [0] the blower's dry level, [1] the blow-off valve's; 32768 unity
    bool mHasNos = false, mHasTurbo = false;
    static InductionSoundAttributes Of(const UqX_CarState* car);
};

class CARSFX_Nitrous : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~CARSFX_Nitrous() override { Destroy(); }
    int GetController(int i) override { return i == 0 ? 5 : -1; }
    void AttachController(SFXCTL* c) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Play(int id, int = 0, int = 0);
    void Stop();
    void PlayPurge();
    void Detach() override { mLoadHeld = false; }
    // Updates the nitrous bank waits once the other sound data is in (10 s at 60 a second).
    static constexpr int kBankDelayUpdates = 600;
    // The nitrous bank's request waits as CarBankHold says, then for the sound data in flight and the delay.
    bool IsLoadHeld() const { return mLoadHeld; }

    bool IsReady() const { return mReady; }
    int GetPlayState() const { return mPlayState; }
    const Csis::FX_NITROUS* GetNitrous() const { return mNitrous; }
    const Csis::FX_PURGE* GetPurge() const { return mPurge; }
    // Nitrous instances made since the object was, and of them those released.
    int GetHissesMade() const { return mMade; }
    int GetHissesReleased() const { return mReleased; }
    static InductionSoundAttributes (*sReadAttributes)(const SndBase& o);

private:
    void ReleaseNitrous();
    void RequestBank();
    bool BankHeld();
    Csis::FX_NITROUS* mNitrous = nullptr; // owned; null when not playing
    Csis::FX_PURGE* mPurge = nullptr;     // owned; null when not playing
    int mPlayState = 0;                   // 0 idle, 1 nitrous playing
    SFXCTL* mCarPos = nullptr;            // index 5, not owned
    int mMade = 0, mReleased = 0;
    bool mReady = false;
    bool mLoadHeld = false;
    CarBankHold mHold;
    int mUpdatesFree = 0; // since the common hold let go with nothing in flight
};

class SFXOBJ_Induction : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr float kMPH = 2.23699f;
    ~SFXOBJ_Induction() override { Destroy(); }
    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override;
    // The blower bank's request waits as CarBankHold says.
    bool IsLoadHeld() const { return mLoadHeld; }

    bool IsReady() const { return mReady; }
    int GetBlowerId() const { return mBlowerId; }
    const Csis::FX_BLOWER* GetBlower() const { return mBlower; }
    // The unclamped Rired a car speed (m/s) gives: hundredths of a mph, 0..20000.
    static int RiredOf(float speed);

private:
    InductionSoundReadings* mInduction = nullptr; // index 18, not owned
    EngineSoundReadings* mEngine = nullptr;       // index 2, not owned
    SFXCTL* mCarPos = nullptr;                    // index 5, not owned
    Csis::FX_BLOWER* mBlower = nullptr;           // owned
    s32 mFlutterAmp = 0, mFlutterPeriod = 0;
    s32 mVolume[2] = {0, 0};
    s32 mBlowerId = 0;
    bool mReady = false;
    bool mLoadHeld = false;
    CarBankHold mHold;
    void RequestBank();
};
