// The visual treatment: the gameplay looks (heat flashes, the points pulse,
// nitrous, the in-game breaker, the crash treatment) as timed look effects and
// targets, and the platform layer's colour grading: three colour-curve
// textures and a desaturation word from the track's visuallook collection.
#pragma once
#include "foundation/math/bvector.h"
#include "foundation/math/spline_map.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"

class View;
struct TextureInfo;

inline constexpr u32 kVisualLookEffectClassKey = 0x6AB2D241u; // layout 80 bytes
inline constexpr u32 kVisualLookClassKey = 0x339F7D3Du;       // layout 260 bytes
inline constexpr u32 kVisualLookTargetScaleKey = 0xD0B003F4u;
inline constexpr u32 kLookEffectKeys[4] = {0x334F1E4Du, 0xBFA7B6ACu, 0x15746132u, 0x30656612u};
inline constexpr u32 kLookTargetKeys[2] = {0x90D06C71u, 0x6B40EB80u}; // breaker, nitrous

// Seconds of the two clocks (the timers count 1/4000 s).
float VisualWorldSeconds();
float VisualWallSeconds();

// The four control values of a look curve at t in [0, 1].
float GetValueFromSpline(const float p[4], float t);

class VisualLookEffect {
public:
    explicit VisualLookEffect(u32 key);
    // Flags: world time (else wall clock), stop below threshold, stop after duration.
    void Trigger(float duration, bool worldTime, bool stopBelow, bool stopAfter);
    float Update(float input);
    void Stop() { mStart = 0.0f, mDuration = 0.0f; }
    bool IsRunning() const { return mStart != 0.0f; }

private:
    const float* Layout() const;
    Attrib::Instance mInstance;
    float mStart = 0.0f; // seconds; 0 = not running
    float mDuration = 0.0f;
    bool mWorldTime = true, mStopBelow = true, mStopAfter = false;
};

class VisualLookEffectTarget {
public:
    explicit VisualLookEffectTarget(u32 key);
    void SetTarget(float v);
    float Update();
    void Reset() { mStart = 0.0f, mCurrent = 0.0f, mTarget = 0.0f; }
    void Jump(float v) { mStart = 0.0f, mCurrent = v, mTarget = v; }
    float Scale() const;
    float Current() const { return mCurrent; }

private:
    const float* Layout() const;
    Attrib::Instance mInstance;
    float mStart = 0.0f; // world seconds; 0 = not moving
    float mCurrent = 0.0f, mTarget = 0.0f;
};

class IVisualTreatment {
public:
    IVisualTreatment();
    virtual ~IVisualTreatment();
    IVisualTreatment(const IVisualTreatment&) = delete;
    IVisualTreatment& operator=(const IVisualTreatment&) = delete;

    static IVisualTreatment* Get(); // null before OpenVisualTreatment
    virtual void Update(View* view);
    void Reset();
    void TriggerPulse(float duration);
    void TriggerUves();
    void UVESOverCliffOnOff(bool on);
    void SetNosEngaged(bool on);
    void UpdateHeat(View* view, float heat, bool pursued);
    void InitLightStreaks() {}
    void DeInitLightStreaks() {}
    void UpdateLightStreaks() {}

    int mLookState = 0; // 0 gameplay look, 2 none (a track unloaded)
    float mCrashAmount = 0.0f;
    float mHeatLookValue = 0.0f;
    bVector4 mFadeColour{0, 0, 0, 0};
    bVector4 mCrashColour{0, 0, 0, 0};
    float mCrashRamp = 0.0f;
    float mFlashValue = 1.0f;
    float mLookValue = 0.0f;
    float mPulseValue = 0.0f; // the pulse's share of the flash: drawn as a white screen flash (eScreenFlash)
    float mBreakerValue = 0.0f;
    float mNitrousAmount = 0.0f;
    float mCrashRampStart = 0.0f, mCrashStart = 0.0f; // wall-clock seconds
    VisualLookEffect* mEffects[4];       // owned
    VisualLookEffectTarget* mTargets[2]; // owned: breaker, nitrous
    float mLastHeatLevel = -1.0f;
    float mCinematicLook[2] = {-1.0f, -1.0f};
    float mHeat = 0.0f;
    int mLastPursuit = -1;
    bool mCrashOn = false;
};

class IVisualTreatmentPlat : public IVisualTreatment {
public:
    IVisualTreatmentPlat();
    ~IVisualTreatmentPlat() override;
    void Update(View* view) override;
    void SetupColorCurve();
    void SetupDesaturation();
    void UpdateColorCurve(View* view);
    void UpdateDesaturation(View* view);
    void eGenerateColorCurve(int channel);

    Attrib::Instance mLook;
    SplineMap mMaps[4];           // red, green, blue, master
    TextureInfo* mCurves[3] = {}; // 256 x 4 RGBA8 each, over mPixels
    u32* mPixels[3] = {};         // 4096 bytes each; owned
    u32* mScratch = nullptr;      // 4096 bytes; owned
    u32 mDesaturation = 0;
    int mGenerated[3] = {};       // how often each channel was generated (tests)

private:
    void FeedMaps(int changed[4]);
    void SelectLook();
};

extern IVisualTreatmentPlat* pVisualTreatmentPlat;
extern u32 sCurrentKey;
extern int b_red_shift, b_green_shift, b_blue_shift;

void OpenVisualTreatment();
void eSetVisualTreatmentTrack(const char* name);
// d = clamp(trunc(255 x v), 0, 255) in all four bytes, at set-up and per frame alike.
u32 DesaturationWord(float v);
// The player's heat and whether a pursuit is on; empty: 0 and none.
extern void (*gVisualTreatmentHeat)(View* view, float* heat, bool* pursued);
