// A car's drivetrain heard: the gear-change one-shots (one for a change up,
// one for a change down) from the car's shift bank, the brake slam, the gear
// whine in reverse, the sweeteners when a shift starts or ends high in the
// rev range, and the transmission's own sound for a high-performance
// drivetrain. It takes the registration table's place of its name and reads
// the drivetrain controller's one-update bits.
#pragma once
#include "audio/sfx/bank_hold.h"
#include "audio/sfx/sfx_modules.h"
#include "audio/system/sound_classes.h"

struct DrivetrainSoundReadings;
struct EngineSoundReadings;

namespace Csis {

class FX_SHIFTING_01 : public ModuleBinding<6> {
public:
    enum Param : int { Id, Volume, Pitch, Azimuth, Type, CAM, kCount };
    static const ParameterRange kRanges[kCount];
    FX_SHIFTING_01(s32 id, s32 volume, s32 pitch, s32 azimuth, s32 type, s32 cam);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class CAR_SWTN : public ModuleBinding<7> {
public:
    enum Param : int { Id, Car_class, RPM, VOL, COMMON_PARAMETERS_AZIMUTH, COMMON_PARAMETERS_PITCH_OFFSET,
                       COMMON_PARAMETERS_ROTATION, kCount };
    static const ParameterRange kRanges[kCount];
    CAR_SWTN(s32 id, s32 carClass, s32 rpm, s32 volume, s32 azimuth);
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class CAR_WHINE : public ModuleBinding<9> {
public:
    enum Param : int { Car_class, RPM, VOL, COMMON_PARAMETERS_AZIMUTH, COMMON_PARAMETERS_PITCH_OFFSET,
                       COMMON_PARAMETERS_ROTATION, REVERB_AND_FILTERS_LoPass, REVERB_AND_FILTERS_Wet,
                       REVERB_AND_FILTERS_Dry, kCount };
    static const ParameterRange kRanges[kCount];
    CAR_WHINE(); // no filter, dry; the rest 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};

} // namespace Csis

// The car class a sweetener bank's name gives: the three characters before
// its four-character ending read as a decimal number (atoi); 0 for a name
// too short to hold them.
int SweetenerCarClass(const char* bankName);

// The drivetrain attributes of a car, each missing one empty or 0.
struct DrivetrainSoundAttributes {
    const char* mSweetBank = "";
    const char* mShiftBank = "";
    s32 mWhineVolume = 0, mSweetVolume = 0;
    s32 mShiftVol[2] = {0, 0}; // [0] down, [1] up
    bool mHasEngineAudio = false, mHasCarAudio = false;
    static DrivetrainSoundAttributes Of(const UqX_CarState* car);
};

class SFXOBJ_Drivetrain : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr float kTrannyScaler = 15.0f;
    // Every car gets the transmission sound while this is nonzero.
    static int TRANNY_ON_ALL_CARS;
    ~SFXOBJ_Drivetrain() override { Destroy(); }

    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override {}
    void Detach() override { mLoadHeld = false; }
    bool BanksHeld();
    // The bank requests wait as CarBankHold says.
    static constexpr int kHoldUpdates = CarBankHold::kHoldUpdates;
    bool IsLoadHeld() const { return mLoadHeld; }

    void PlayShiftSFX();
    void PlayBrakesMashed();
    void PlayGearWhine();
    void PlayEngageSFX();
    void PlayTrannySFX();

    int GetCarClass() const { return mCarClass; }
    // Gear-change one-shots started since the object was made, and of them
    // those started with the car's gear-change bank in (the audio trace).
    int GetGearChangesPlayed() const { return mGearChanges; }
    int GetGearChangesHeard() const { return mGearChangesHeard; }
    const Csis::FX_SHIFTING_01* GetGearChange() const { return mShift; }
    const Csis::FX_SHIFTING_01* GetBrakeSlam() const { return mSlam; }
    const Csis::CAR_SWTN* GetSweetener() const { return mSweet; }
    const Csis::CAR_WHINE* GetWhine() const { return mWhine; }
    const Csis::CAR_TRANNY* GetTransmission() const { return mTranny; }
    // The attributes' reader (tests replace it; by default the car's own).
    static DrivetrainSoundAttributes (*sReadAttributes)(const SFXOBJ_Drivetrain& o);

private:
    DrivetrainSoundAttributes Attributes() const;
    void RequestBanks();
    int PointOfView() const;
    int Cam() const { return PointOfView() == 0 ? 1 : 0; }
    float EngineRPMScaled() const;

    Csis::FX_SHIFTING_01* mShift = nullptr; // owned
    Csis::FX_SHIFTING_01* mSlam = nullptr;  // owned
    Csis::CAR_SWTN* mSweet = nullptr;       // owned
    Csis::CAR_WHINE* mWhine = nullptr;      // owned
    Csis::CAR_TRANNY* mTranny = nullptr;    // owned
    SFXCTL* mCarPos = nullptr;              // index 5, not owned
    DrivetrainSoundReadings* mDrivetrain = nullptr; // index 19, not owned
    EngineSoundReadings* mEngine = nullptr;       // index 2, not owned
    s32 mCarClass = 0;
    int mGearChanges = 0, mGearChangesHeard = 0;
    bool mLoadHeld = false;
    CarBankHold mHold;
};
