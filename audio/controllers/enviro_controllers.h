// The environment and flow controllers: a car's tunnels, their mouths'
// wooshes, its occlusion by the world and the reverb module that follows the
// player's car with its cross-fade; and the main state's game-flow inputs.
#pragma once
#include "audio/controllers/controller_support.h"
#include "audio/system/car_sound_readings.h"
#include "foundation/math/bvector.h"
#include "world/track/track_data_format.h"

struct TrackPathZone;

// The reverb modules: a city zone's or a tunnel's levels and fade times.
enum eREVERBFX : int { eREVERBFX_COUNT = 12 };
struct stREVERB_PARAMS {
    int mWetA, mDryA, mWetB, mDryB; // hundredths of a dB, 0 = unity
    int mFadeOut, mFadeIn;          // ms; 0 or less: 0.01 s
};
extern stREVERB_PARAMS g_REVERBFXMODULES[eREVERBFX_COUNT];
extern int ReverbZoneCrossMap[eREVERBFX_COUNT]; // city reverb zone -> module

class SFXCTL_Tunnel : public SFXCTL, public TunnelSoundReadings {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static float TimeBetweenOcclusionTests; // s
    static float MaxDistanceToOccludeTest;  // m
    // The zone type the player car's tunnel controller is in; 0 for none.
    static int m_PlayerZoneType;
    // The tunnel kinds looked for, in order (a type-10 zone of sub-type 1 does not count).
    static constexpr u32 kTunnelTypes[6] = {3, 4, 5, 7, 10, 48};

    SFXCTL_Tunnel();
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;

    void UpdateIsInTunnel();
    void UpdateDriveBySnds(float dt);
    void UpdateOcclusion(float dt);
    void UpdateCityVerb();
    void UpdateReflectionParams();
    // The first zone of the type holding pos (x, y) whose height limit is 0 or
    // reaches the car's height; null for none.
    TrackPathZone* GetTunnelType(const bVector3& pos, eTrackPathZoneType type) const;
    void SetCurrentReverbType(int type, int offset) override;
    void AdjustReverbOffset(int offset);
    void EndTunnelVerb();

    bool IsInTunnel() const { return mInTunnel; }
    bool IsOccluded() const { return mOccluded; }
    bool IsReverbOwner() const { return mReverbOwner; }
    bool IsResetRequested() const { return mResetRequest; }
    int GetZoneType() const { return mZoneType; }
    int GetCurrentModule() const { return mCurrentModule; }
    int GetRequestedModule() const { return mRequestedModule; }
    // The tunnel message this update sent: 1 entering, 0 leaving, -1 none.
    int GetSentMessage() const { return mSent; }
    bool EntryWooshTriggered() const { return mEntryTrigger; }
    bool ExitWooshTriggered() const { return mExitTrigger; }

    // The level outputs, module in force, reset request and owner: TunnelSoundReadings
    // (the engine sounds read wet A and dry A).

private:
    int Context() const;
    int CityModule(int zone) const;

    bool mInTunnel = false, mPrevInTunnel = false;
    float mOcclusionCountdown = 0.0f;
    bool mOccluded = false;
    int mZoneAhead = 0, mZoneType = 0;
    bool mEntryTrigger = false;
    bVector3 mEntryPosition{0, 0, 0};
    float mEntryVolume = 0.0f, mEntryHold = 0.0f;
    const TrackPathZone* mEntryZone = nullptr;
    bool mExitTrigger = false;
    float mExitVolume = 0.0f, mExitHold = 0.0f;
    const TrackPathZone* mExitZone = nullptr;
    bool mLineFinishedBefore = false;
    int mPrevCityZone = 0, mCityZone = -1;
    cInterpLine mFade;
    bool mChangePending = false, mFadingIn = false;
    int mRequestedModule = 5;
    float mLevelOffset = 0.0f;
    float mStart[4] = {0, 1, 0, 1}, mTarget[4] = {0, 1, 0, 1};
    bool mDither = false;
    int mSent = -1;
};

// The main state's race mode, staging and match-up inputs.
class SFXCTL_GameFlow : public SFXCTL {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    void UpdateMixerOutputs() override;
    // The speech observer's staging; "off" until the observer exists.
    static bool (*sInStaging)();
};

// The audio trace's controller lines (kerbline --trace-audio): each heard
// car's tunnel, reverb and engine speed beside its packet's.
void TraceCarControllers(long frame);
