// The engine off a long full-throttle run, sputtering and crackling from the
// car's sweetener bank; and a damaged engine's and a failing radiator's
// sounds from one of the damage banks chosen at random, with the blown
// engine its car's own notification announces.
#pragma once
#include "audio/sfx/bank_hold.h"
#include "audio/sfx/sfx_modules.h"
#include "audio/system/sound_classes.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"

struct EngineSoundReadings;

namespace Csis {

class CAR_Sputter : public ModuleBinding<12> {
public:
    enum Param : int { Vol_Sput, Dry_Sput, Wet_Sput, Azi, Pitch, LoPass, HiPass, RPM, Sputter, Gurgle, Intensity,
                       Car_class, kCount };
    static const ParameterRange kRanges[kCount];
    explicit CAR_Sputter(s32 carClass);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_DAMAGE : public ModuleBinding<11> {
public:
    enum Param : int { Vol_DMG, Dry_DMG, Wet_DMG, Azi_DMG, Pitch_DMG, LoPass_DMG, Hi_Pass_DMG, RPM, Eng_Load, Damage,
                       Blown, kCount };
    static const ParameterRange kRanges[kCount];
    FX_DAMAGE();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_RAD : public ModuleBinding<8> {
public:
    enum Param : int { Vol_DMG, Dry_DMG, Wet_DMG, Azi_DMG, Pitch_DMG, LoPass_DMG, Hi_Pass_DMG, Rad, kCount };
    static const ParameterRange kRanges[kCount];
    FX_RAD();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

} // namespace Csis

// What the sputter reads of the car's engineaudio: the sweetener bank (its
// name ends in the car class) and the dry level's scale (32768 unity).
struct SputterSoundAttributes {
    const char* mSweetBank = "";
    s32 mSputterVolume = 0;
    bool mHasEngineAudio = false;
    static SputterSoundAttributes Of(const UqX_CarState* car);
};

// The enginedamage collection "default"'s bank lists; names past kMax are not read.
struct EngineDamageBanks {
    static constexpr int kMax = 16;
    const char* mBase[kMax] = {};
    const char* mRad[kMax] = {};
    int mBaseCount = 0, mRadCount = 0;
    static EngineDamageBanks Default();
};

class SFXOBJ_Sputter : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    enum : u32 { kOutputAlive = 0x1, kSputtering = 0x2, kArmed = 0x4 };
    static constexpr float kFullIntensitySeconds = 10.0f;
    ~SFXOBJ_Sputter() override { Destroy(); }

    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override;
    void Detach() override { mLoadHeld = false; }
    // The sputter module's output instance told this object's figures (true) or ended.
    void ReceiveSparkChatterInputs(bool alive);
    // The sweetener bank's request waits as CarBankHold says (it is the drivetrain's bank too).
    bool IsLoadHeld() const { return mLoadHeld; }

    bool IsReady() const { return mReady; }
    u32 GetFlags() const { return mFlags; }
    s32 GetIntensity() const { return mIntensity; }
    s32 GetCarClass() const { return mCarClass; }
    const Csis::CAR_Sputter* GetSputter() const { return mSputter; }
    // The attributes' reader (tests replace it; by default the car's own).
    static SputterSoundAttributes (*sReadAttributes)(const SFXOBJ_Sputter& o);

private:
    void RequestBank();
    Csis::CAR_Sputter* mSputter = nullptr;   // owned
    SFXCTL* mDrivetrain = nullptr;           // index 19, not owned
    SFXCTL* mCarPos = nullptr;               // index 5, not owned
    EngineSoundReadings* mEngine = nullptr;  // index 2, not owned
    u32 mFlags = 0;
    s32 mCarClass = 0;
    s32 mIntensity = 0; // 0..32767 when set, the module's clamp applied later
    s32 mSputterVolume = 0;
    bool mReady = false;
    bool mLoadHeld = false;
    CarBankHold mHold;
};

class SFXOBJ_Damage : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr float kRadiatorFailing = 0.9f; // engine damage from which the radiator sounds
    SFXOBJ_Damage();
    ~SFXOBJ_Damage() override;

    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float) override {}
    void ProcessUpdate() override;
    void Detach() override { mLoadHeld = false; }
    void BlownNotification(const MNotifyEngineBlown& m);
    // The banks' draw and requests wait as CarBankHold says, then, as the
    // nitrous bank does, for the sound data in flight and a while into the
    // race: read beside the others they kept a front-end race's loading
    // pending a frame longer, and every frame-timed front-end run moved.
    bool IsLoadHeld() const { return mLoadHeld; }
    static constexpr int kBankDelayUpdates = 600;
    static int sBankDelayUpdates; // tests shorten it

    bool IsReady() const { return mReady; }
    bool IsBlown() const { return mBlown; }
    int GetBaseBank() const { return mBaseBank; }
    int GetRadBank() const { return mRadBank; }
    const Csis::FX_DAMAGE* GetDamage() const { return mDamage; }
    const Csis::FX_RAD* GetRadiator() const { return mRad; }
    // The bank lists' reader (tests replace it; by default the enginedamage collection).
    static EngineDamageBanks (*sReadBanks)();
    // The banks' draws come from this sequence of their own, not the base
    // library's global one: a race's grid and its AI draw from that as the
    // cars come in, and a bank drawn there would reorder a front-end race's
    // grid. It starts from the same number in every run, so a replay draws
    // the same banks.
    static constexpr unsigned kBankDrawStart = 0xDA3A6E5Du;
    static unsigned sBankDraws;

private:
    Csis::FX_DAMAGE* mDamage = nullptr;     // owned
    void RequestBanks();
    bool BankHeld();
    Csis::FX_RAD* mRad = nullptr;           // owned
    SFXCTL* mCarPos = nullptr;              // index 5, not owned
    EngineSoundReadings* mEngine = nullptr; // index 2, not owned
    int mBaseBank = -1, mRadBank = -1;
    EngineDamageBanks mBanks;               // the lists the chosen indices name
    bool mBlown = false;
    bool mLoadHeld = false;
    CarBankHold mHold;
    int mUpdatesFree = 0; // since the common hold let go with nothing in flight
    bool mReady = false;
    Verude::HHANDLER mBlownHandler = nullptr; // owned
};
