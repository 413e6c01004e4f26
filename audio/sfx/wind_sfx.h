// The wind around a player's car (plain wind, slipstream, the buffeting in
// a rival's draft and its two-second fade after leaving it, all by speed),
// the weather wind, loudest while the car stands still, and the garage wind
// tunnel's fan while the sculpted car stands in it.
#pragma once
#include "audio/sfx/sfx_modules.h"
#include "audio/system/sound_classes.h"

namespace Csis {

class FX_WIND : public ModuleBinding<30> {
public:
    enum Param : int {
        Vol_Wind, Dry_Wind, Pitch_Wind, LoPass_Wind, HiPass_Wind, Vol_Slip, Dry_Slip, Pitch_Slip, LoPass_Slip, HiPass_Slip,
        Vol_Buff, Dry_Buff, Pitch_Buff, Azi_Buff, LoPass_Buff, HiPass_Buff, Vol_Dmg, Dry_Dmg, Pitch_Dmg, LoPass_Dmg,
        HiPass_Dmg, Vol_Rumble, Dry_Rumble, Pitch_Rumble, Vol_Top_Rired, Wet_Wind, Rired, Slipstream, Draft_Buffet, Damage,
        kCount
    };
    static const ParameterRange kRanges[kCount];
    FX_WIND(); // every volume 32767, every low pass 25000, the rest 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_WIND_Weather : public ModuleBinding<2> {
public:
    enum Param : int { Volume, Pitch_offset, kCount };
    static const ParameterRange kRanges[kCount];
    FX_WIND_Weather(); // silent, no offset
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_Wind_Tunnel : public ModuleBinding<9> {
public:
    enum Param : int { Vol_Tunnel, Dry_Tunnel, Wet_Tunnel, Azi_Tunnel, Pitch_Tunnel, LoPass_Tunnel, HiPass_Tunnel, Down_Force, Drag, kCount };
    static const ParameterRange kRanges[kCount];
    FX_Wind_Tunnel(); // low pass 25000, the rest 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};

} // namespace Csis

// This car's place behind the closest rival, as the wind reads it.
struct WindDraftSituation {
    bool mRivalAhead = false; // a closest rival, and ahead of the car
    bool mDrafters = false;   // both cars have a drafting interface
    bool mInZone = false;
    float mDrafting = 0.0f;   // the draft earned, 0..1
    float mDistance = 0.0f;   // approximated, m
    float mAlignment = 0.0f;  // normalised alignment angle, 0..1
};

class SFXOBJ_WindNoise : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr float kMPH = 2.23699f;
    static constexpr float kDraftFadeSeconds = 2.0f;
    enum : u8 { kInDraft = 0x1, kLeavingDraft = 0x2 };
    ~SFXOBJ_WindNoise() override { Destroy(); }
    // The race starts before the common banks are in, and a module instance
    // made before its bank is registered never gets a module: the wind waits
    // for the misc bank that holds it (InitSFX comes once it is in), as the
    // skids and the rolling sounds wait for theirs.
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    // A car let go before the bank came in is not started later.
    void Detach() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    bool IsStarted() const { return mUserByte != 0; }
    float GetBuffet() const { return mBuffet; }
    float GetSlipstream() const { return mSlipstream; }
    u8 GetDraftFlags() const { return mDraftFlags; }
    const Csis::FX_WIND* GetWind() const { return mWind; }
    // The car's draft behind its closest rival: the sound AI's and the
    // drafting interfaces' answer, filled from above; empty: no rival ahead.
    static WindDraftSituation (*sDraftSituation)(const SFXOBJ_WindNoise& o);
    // Whether the first player's view has a camera; empty: it has.
    static bool (*sPlayerViewHasCamera)();
    // The world timer in 1/4000 s (tests replace it; by default the owner's running time).
    static unsigned (*sWorldTimer)(const SFXOBJ_WindNoise& o);
    // The misc bank holding the wind modules (tests replace it; by default
    // the second of the audio settings' misc banks, empty when none is named).
    static const char* (*sBankName)();

private:
    Csis::FX_WIND* mWind = nullptr; // owned
    float mBuffet = 0.0f, mSlipstream = 0.0f;
    u8 mDraftFlags = 0;
    unsigned mLeftDraftAt = 0; // world timer
};

class SFXOBJ_WindWeather : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~SFXOBJ_WindWeather() override { Destroy(); }
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    virtual void Play();

    float GetSpeedLevel() const { return mSpeedLevel; }
    const Csis::FX_WIND_Weather* GetWind() const { return mWind; }
    // 1 standing still down to 0.25 from 70 mph on.
    static float WeatherWindVolSlope(float mph);

private:
    float mSpeedLevel = 0.0f;
    Csis::FX_WIND_Weather* mWind = nullptr; // owned
    int mRefCount = 0; // after creation, for inspection
};

// What the garage tells the wind tunnel's fan, read from above; empty: the
// front end is not running.
struct WindTunnelGarage {
    bool mFrontEnd = false;    // the game flow is in the front end's state
    bool mCustomizing = false; // the car-customisation manager is active
    bool mTunnelOn = false;    // the garage's wind-tunnel switch
    u32 mVehicle = 0;          // the customised car's vehicle collection key, 0 for none
};

// Made by the main manager only (kind 0, index 19), for a state whose object
// set holds it; none does yet.
class SFXOBJ_WindTunnel : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~SFXOBJ_WindTunnel() override { Destroy(); }
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    bool IsOn() const { return mUserByte != 0; }
    float GetFigure(int i) const { return i == 0 || i == 1 ? mFigures[i] : 0.0f; }
    u32 GetVehicle() const { return mVehicle; }
    int GetRideBuilds() const { return mRideBuilds; }
    const Csis::FX_Wind_Tunnel* GetTunnel() const { return mTunnel; }
    static WindTunnelGarage (*sGarage)();
    // The wind-tunnel data command's first two results for the car on the
    // stand, its ride made afresh when `rebuilt` (the vehicle changed);
    // false leaves the figures as they were. Filled from above.
    static bool (*sCarFigures)(u32 vehicle, bool rebuilt, float out[2]);

private:
    Csis::FX_Wind_Tunnel* mTunnel = nullptr; // owned
    u32 mVehicle = 0;                        // last seen, 0 for none
    float mFigures[2] = {0.0f, 0.0f};
    u16 mSilentFrames = 0;                   // frames heard at volume 0; never reset
    int mRideBuilds = 0;                     // rides made for the car on the stand
    bool mHasRide = false;                   // a ride is made (sCarFigures holds it)
};
