// The tyres heard: the squeal of each wheel (one skid module per wheel for a
// player's car, one for the whole of an AI car), the roll of each side over
// its surface with a one-shot at each change of surface class and a rumble
// on rumble strips, and the body's creak under side load. They take the
// registration table's places of their names.
#pragma once
#include "audio/sfx/engine_audio_keys.h"
#include "audio/sfx/sfx_modules.h"
#include "audio/system/sound_classes.h"

struct WheelSoundReadings;

namespace Csis {

class FX_SKID : public ModuleBinding<24> {
public:
    enum Param : int {
        VOL_Fwd, Dry_Fwd, Wet_Fwd, VOL_Side, Dry_Side, Wet_Side, VOL_Back, Dry_Back, Wet_Back, Vol_Drift, Dry_Drift,
        Wet_Drift, Azi_Skid, Pitch_Skid, LoPass_Skid, HiPass_Skid, RIRED, Lat_Slip, Long_Slip, Load, Surface, Reverse,
        Brake, ABS, kCount
    };
    static const ParameterRange kRanges[kCount];
    FX_SKID(); // the layers' volumes full, pitch 4096, no filter, the rest 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_ROLL : public ModuleBinding<18> {
public:
    enum Param : int {
        Vol_Road, Dry_Road, Wet_Road, Azi_RT, Pitch_RT, LoPass_RT, HiPass_RT, Vol_Wobble, Dry_Wobble, Wet_Wobble,
        LoPass_Wobble, HiPass_Wobble, Rired, Surface_ID, Lat_Slip, Long_Slip, Load, Wobble, kCount
    };
    static const ParameterRange kRanges[kCount];
    FX_ROLL();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_ROLL_TRANS : public ModuleBinding<9> {
public:
    enum Param : int { Vol_Trans, Dry_Trans, Wet_Trans, Azi_Trans, Pitch_Trans, LoPass_Trans, HiPass_Trans, Rired, Transition, kCount };
    static const ParameterRange kRanges[kCount];
    FX_ROLL_TRANS();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_RUMBLE : public ModuleBinding<9> {
public:
    enum Param : int { Vol_Rumble, Dry_Rumble, Wet_Rumble, Azi_Rumble, Pitch_Rumble, LoPass_Rumble, HiPass_Rumble, Rired, RumbleStrip, kCount };
    static const ParameterRange kRanges[kCount];
    FX_RUMBLE();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

class FX_BODY : public ModuleBinding<12> {
public:
    enum Param : int {
        Vol_Rocks, Dry_Rocks, Wet_Rocks, Azi_Rocks, Pitch_Rocks, LoPass_Rocks, HiPass_Rocks, Rired, Surface_ID, Lat_Slip,
        Long_Slip, Load, kCount
    };
    static const ParameterRange kRanges[kCount];
    FX_BODY();
    void SetParam(Param p, s32 v) { Set(p, v); }
};

} // namespace Csis

// The two integer attributes of a simsurface collection the tyre sounds read
// (TyreSurfaceKeys); a missing surface or attribute reads 0.
int TyreSurfaceType(const void* surface);
int TyreRumbleStrip(const void* surface);
// The reader of one such attribute (tests replace it; by default the collection's own).
extern int (*gTyreSurfaceValue)(const void* surface, u32 key);

// Hundredths of a mile per hour of a velocity (m/s), clamped to 0..top.
int TyreSpeed(const bVector3& velocity, int top);

class SFXOBJ_Skids : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~SFXOBJ_Skids() override { Destroy(); }

    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    void SetupSFX(CSTATE_Base* state) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void Detach() override { Destroy(); }
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override;

    int GetSkidType(int channel) const;
    void SetSlipAndLoad(int channel);

    int GetChannelCount() const { return mChannels; }
    bool IsStarted() const { return mUserByte != 0; }
    const Csis::FX_SKID* GetSkid(int channel) const { return channel >= 0 && channel < 4 ? mSkids[channel] : nullptr; }

private:
    bool AllChannels() const;

    Csis::FX_SKID* mSkids[4] = {}; // owned
    int mChannels = 1;
    WheelSoundReadings* mWheel = nullptr;
    SFXCTL_3DObjPos* mWheelPos[4] = {}; // indices 12..15
};

// What both side objects share: the wheel controller, the two front wheel
// positions and the side values they compute the same way.
class CARSFX_TyreSides : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    int GetController(int i) override;
    void AttachController(SFXCTL* c) override;
    // Waits for the bank of the side modules (the in-game misc bank that
    // holds them) before InitSFX: a car attached while the common files
    // still load would otherwise make its modules before their classes exist.
    void SetupLoadData() override;

    // The side's lead wheel: the front one in the chase views (0 and 1), the rear one otherwise.
    int LeadWheel(int side) const;
    int SideLoad(int side) const;
    int SideLateralSlip(int side) const;
    int SideLongitudinalSlip(int side) const;

protected:
    // Base InitSFX and the wheel positions; false without a wheel controller.
    bool StartSides();
    int PointOfView() const;

    WheelSoundReadings* mWheel = nullptr;
    SFXCTL_3DObjPos* mLeftPos = nullptr;  // index 11
    SFXCTL_3DObjPos* mRightPos = nullptr; // index 10
};

class SFXOBJ_RollFX : public CARSFX_TyreSides {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr u32 kSide0Alternate = 0x80, kSide1Alternate = 0x100;
    ~SFXOBJ_RollFX() override { Destroy(); }

    void InitSFX() override;
    void Destroy() override;
    void Detach() override { Destroy(); }
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Transition();

    u32 GetTransitionMask() const { return mMask; }
    int GetSurfaceType(int side) const { return mSurface[side & 1]; }
    int GetRumbleStrip(int side) const { return mRumble[side & 1]; }
    const Csis::FX_ROLL* GetRoll(int side) const { return mRoll[side & 1]; }
    const Csis::FX_ROLL_TRANS* GetTransition(int side) const { return mTrans[side & 1]; }
    const Csis::FX_RUMBLE* GetRumble(int side) const { return mRumbleFx[side & 1]; }

private:
    u32 mMask = 0;
    int mSurface[2] = {1, 1};
    int mRumble[2] = {0, 0};
    Csis::FX_ROLL* mRoll[2] = {};         // owned
    Csis::FX_ROLL_TRANS* mTrans[2] = {};  // owned
    Csis::FX_RUMBLE* mRumbleFx[2] = {};   // owned
};

class SFXOBJ_BodyFX : public CARSFX_TyreSides {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~SFXOBJ_BodyFX() override { Destroy(); }

    void InitSFX() override;
    void Destroy() override;
    void Detach() override { Destroy(); }
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    int GetSurfaceType(int side) const { return mSurface[side & 1]; }
    const Csis::FX_BODY* GetBody(int side) const { return mBody[side & 1]; }

private:
    Csis::FX_BODY* mBody[2] = {}; // owned
    int mSurface[2] = {1, 1};
};
