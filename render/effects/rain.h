// The views' rain records (shelter flags, rain amount and the wind direction
// scenery sways along) and the frame's fog query, copied from the sky for the
// horizon fog.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/engine/screen_quad.h"

class View;
struct TextureInfo;

enum RainType : int { RAIN_TYPE_0 = 0, RAIN_TYPE_1 = 1 };

class Rain {
public:
    Rain(View* view, RainType type);
    // The float is ignored. Starts the world clock at a whole second from 0 to
    // 5399, drawn from the simulation's generator (through the hooks below).
    void Init(RainType type, float);
    void UpdateWind();

    u32 mInTunnel = 0;
    u32 mUnderCover = 0;
    View* mView;
    float mAmount = 0.0f;
    // Scenery sways about the world's x axis, as it does without a record.
    bVector3 mWindDirection{1.0f, 0.0f, 0.0f};
    float mCloudAmount = 0.0f;
    int mDropCount = -1;
    float mTypeWeight[2] = {0.0f, 0.0f};
    int mTypeDrops[2] = {0, 0};
    float mWindEffect = 0.0f, mHalfWindEffect = 0.0f;
    TextureInfo* mDropTexture = nullptr;
    float mRadius[3] = {0.0f, 0.0f, 0.0f};
    float mExtent[3] = {0.0f, 0.0f, 0.0f};
    float mZConstant = 0.0f;
    ePoly mDrops[2];
};

// What Rain::Init needs of the simulation: its generator (0..range-1) and the
// world clock. Empty: no change of the clock.
struct RainHooks {
    int (*mRandom)(int range) = nullptr;
    void (*mSetWorldClockSeconds)(float seconds) = nullptr;
    float (*mWorldTimeElapsed)() = nullptr; // the frame's world seconds
};
inline constinit RainHooks gRainHooks;

extern float rainOverrideIntensity;
void SetOverRideRainIntensity(float intensity);
// World start: Init(1, 1.0) on view 1's record and, with EnableRainIn2P, view 2's.
void SetRainBase();

struct FogQuery {
    float mFalloff;
    float mScaleX, mScaleY;
    float mValues[3];
    float mBaseFalloff, mBaseOffset;
    float mAlphaScale;
    u32 mColour; // 0x80BBGGRR
    bool CalculateFogInfo(View*, int);
};
extern FogQuery FogInfo;
extern float BaseSkyFogFalloff, BaseSkyFogOffset;
// 0x80 then blue, green, red from the most significant byte; channels 0..1.
u32 PackFogColour(float r, float g, float b);
