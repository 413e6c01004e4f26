// The sounds of contact and of things rushing past: the collision object
// (an impact's stitch or a scrape's module, one per collision state), each
// player car's pre-collision woosh before a barrier ahead, and the drive-by
// woosh object (one per drive-by state). They take the registration
// table's places of their names.
#pragma once
#include "audio/system/stitch_playback.h"
#include "audio/system/sound_classes.h"
#include "audio/system/sound_interp.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"

namespace Csis {
class FX_SCRAPE : public ModuleBinding<10> {
public:
    enum Param : int { Vol_Scrape, Dry_Scrape, Wet_Scrape, Azi_Scrape, Pitch_Scrape, LoPass_Scrape, HiPass_Scrape, Rired,
                       Intensity, Surface, kCount };
    static const ParameterRange kRanges[kCount];
    FX_SCRAPE(); // Vol_Scrape 32767, LoPass_Scrape 25000, the rest 0
    void SetParam(Param p, s32 v) { Set(p, v); }
};
} // namespace Csis

// The woosh stitches of a drive-by kind: the group's first stitch, its
// speed blocks (slowest first) and the stitches of each block.
struct WooshBlocks {
    int mFirst, mBlocks, mPerBlock;
};
WooshBlocks GetWooshBlockSizeParams(int kind);
// The mixer output a drive-by kind's woosh takes its volume from.
int GetWooshVolumeOutput(int kind);
// The woosh level (0..127) of a closing speed (m/s).
float WooshLevel(float speed);

class SFXObj_Collision : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~SFXObj_Collision() override { Destroy(); }

    int GetController(int i) override { return i == 0 ? 0 : i == 1 ? 1 : -1; }
    void AttachController(SFXCTL* c) override;
    void SetupSFX(CSTATE_Base* state) override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override { Destroy(); }

    int GetVolumeOutput() const { return mVolumeOutput; }
    int GetAzimuthOutput() const { return mAzimuthOutput; }
    int GetPitchOutput() const { return mPitchOutput; }
    int GetWetOutput() const { return mWetOutput; }
    const cStichWrapper* GetStitch() const { return mStitch; }
    const Csis::FX_SCRAPE* GetScrape() const { return mScrape; }
    // Where the collision-point controller listens from (the contact or the scrape position).
    const bVector3* GetCollisionPoint() const { return mColPoint; }
    const bVector3& GetContactPosition() const { return mContact; }
    const bVector3& GetScrapePosition() const { return mScrapePosition; }
    float GetLinger() const { return mLinger; }

private:
    Sound::CollisionEvent* Event() const;
    void SetInput(int slot, int value) const;

    CSTATE_Collision* mState = nullptr;
    Sound::CollisionEvent* mEvent = nullptr; // not owned
    cStichWrapper* mStitch = nullptr;        // owned
    float mLinger = 0.0f;
    Csis::FX_SCRAPE* mScrape = nullptr; // owned
    SFXCTL_3DObjPos* mColPos = nullptr;
    SFXCTL_3DObjPos* mScrapePos = nullptr;
    int mVolumeOutput = 7, mAzimuthOutput = 0, mPitchOutput = 16, mWetOutput = 13;
    bool mFirstFrame = false;
    int mAzimuth = 0;
    bVector3 mContact{0.0f, 0.0f, 0.0f}, mScrapePosition{0.0f, 0.0f, 0.0f}, mVelocity{0.0f, 0.0f, 0.0f};
    const bVector3* mColPoint = nullptr;
};

class CARSFX_PreColWoosh : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    static constexpr float kCooldown = 0.4f, kMaxActive = 0.4f, kBailMs = 130.0f;
    static constexpr int kWooshKind = 11;
    CARSFX_PreColWoosh();
    ~CARSFX_PreColWoosh() override;

    void InitSFX() override;
    void Destroy() override {}
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override {}
    void MsgBarrier(const MAudioReflection& m);
    void MsgBarrierHit(const MAudioReflection& m);
    void BailOnWoosh();

    bool IsActive() const { return mActive; }
    bool IsBailing() const { return mBailing; }
    float GetCooldown() const { return mCooldown; }
    const cStichWrapper* GetStitch() const { return mStitch; }
    // The shared cycle of the pre-collision wooshes (tests).
    static int sCounter;

private:
    bool mBarrierAhead = false, mActive = false, mBailing = false;
    float mActiveTime = 0.0f, mCooldown = 0.0f;
    cInterpLine mFade;
    cStichWrapper* mStitch = nullptr; // owned
    Verude::HHANDLER mBarrier = nullptr, mBarrierHit = nullptr;
};

class SFXObj_Woosh : public CARSFX {
public:
    static const TypeInfo s_TypeInfo;
    const TypeInfo* GetTypeInfo() const override { return &s_TypeInfo; }
    ~SFXObj_Woosh() override { Destroy(); }

    int GetController(int i) override { return i == 0 ? 0 : -1; }
    void AttachController(SFXCTL* c) override;
    void SetupSFX(CSTATE_Base* state) override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override { Destroy(); }

    int GetStitchIndex() const { return mIndex; }
    const cStichWrapper* GetStitch() const { return mWrapper; }
    // The eight cycling counters, by kind group (tests reset them).
    static int sCounters[8];
    // The sound game mode's pursuit breaker plays every woosh at this level.
    static constexpr float kBreakerLevel = 60.0f;

private:
    void SetInput(int slot, int value) const;
    const SND_Stich* mStich = nullptr;
    SND_Params mParams;
    cStichWrapper* mWrapper = nullptr; // owned
    CSTATE_DriveBy* mState = nullptr;
    SFXCTL_3DObjPos* mPos = nullptr;
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    int mIndex = -1;
};
