// Rain records, the wind's advance on view 1's record, and the fog query.
#include "render/effects/rain.h"

#include "foundation/base/name_hash.h"
#include "render/assets/texture_pack.h"
#include "render/effects/wind.h"
#include "render/engine/display.h"
#include "render/engine/view.h"
#include "render/shading/sun_and_sky.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/view_id.h"

#include <algorithm>

// Fills rain records with fixed drop settings and copies the sky's fog values into one query.
// SetRainBase runs Rain::Init on the records that the views hold, and Init reaches the
// simulation's generator and world clock through gRainHooks. The fog side shares no state with the
// rain.
float rainOverrideIntensity = 0.0f;
FogQuery FogInfo = {};
float BaseSkyFogFalloff = 0.000862f, BaseSkyFogOffset = 374.0f;

namespace {
constexpr float RAINwindEffect = 0.3f;
constexpr float RAINRadiusX = 0.01f, RAINRadiusY = 0.45f, RAINRadiusZ = 0.05f;
constexpr float RAINX = 0.02f, RAINY = 0.02f, RAINZ = 0.03f, RAINZconstant = 0.35f;

// Scripts set the weather through the interface tier.
const bool sRainInstalled = (Sim::gRenderCalls.mSetRainIntensityOverride = &SetOverRideRainIntensity, true);

// Sets texture coordinates and colour only, so the quad's corners are left as they were. The drop
// spans a tenth of the texture's width and its full height.
void SetDrop(ePoly& p, u32 colour) {
    static constexpr float kUV[4][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {0.1f, 0.0f}, {0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        p.mUV[k][0] = kUV[k][0], p.mUV[k][1] = kUV[k][1];
        p.mColours[k] = colour;
    }
}
} // namespace

Rain::Rain(View* view, RainType type) : mView(view) {
    mTypeWeight[type == RAIN_TYPE_1 ? 1 : 0] = 1.0f;
    SetDrop(mDrops[0], 0xFEFEFEFEu);
    SetDrop(mDrops[1], 0xC8C8C838u);
}

// Can be run again: both drop counts are cleared first, so just the chosen type holds 350. The
// generator is drawn from only when both hooks are set, so a missing clock hook leaves its
// sequence untouched.
void Rain::Init(RainType type, float) {
    mDropCount = 350;
    mTypeDrops[0] = mTypeDrops[1] = 0;
    mTypeDrops[type == RAIN_TYPE_1 ? 1 : 0] = 350;
    mWindEffect = RAINwindEffect;
    mHalfWindEffect = RAINwindEffect * 0.5f;
    mDropTexture = GetTextureInfo(bStringHash("RAINDROP"), false, false);
    mRadius[0] = RAINRadiusX, mRadius[1] = RAINRadiusY, mRadius[2] = RAINRadiusZ;
    mExtent[0] = RAINX, mExtent[1] = RAINY, mExtent[2] = RAINZ;
    mZConstant = RAINZconstant;
    // The simulation's generator, so a replay starts its world at the same time of the clock.
    if (gRainHooks.mRandom && gRainHooks.mSetWorldClockSeconds) gRainHooks.mSetWorldClockSeconds(float(gRainHooks.mRandom(5400)));
}

// The leading :: is needed, as the member's own name hides the free function. Without the hook,
// zero seconds are passed.
void Rain::UpdateWind() { ::UpdateWind(gRainHooks.mWorldTimeElapsed ? gRainHooks.mWorldTimeElapsed() : 0.0f); }

void SetOverRideRainIntensity(float intensity) { rainOverrideIntensity = intensity; }

// With two records initialised the clock is set twice, and view 2's draw stands.
void SetRainBase() {
    if (Rain* r = View::sViews[EVIEW_PLAYER1].mRain) r->Init(RAIN_TYPE_1, 1.0f);
    if (EnableRainIn2P)
        if (Rain* r = View::sViews[EVIEW_PLAYER2].mRain) r->Init(RAIN_TYPE_1, 1.0f);
}

u32 PackFogColour(float r, float g, float b) {
    // Truncates, then clamps: 0.5 gives 127, 1.2 gives 306 and so 255.
    auto channel = [](float v) { return u32(std::clamp(int(255.0f * v), 0, 255)); };
    return 0x80u << 24 | channel(b) << 16 | channel(g) << 8 | channel(r);
}

bool FogQuery::CalculateFogInfo(View*, int) {
    const SunAndSky& sky = SunAndSky::Get();
    // The index is one below the value's number: value 5, the falloff, is v[4].
    const float* v = sky.GetFogValues(); // sky fog values 1..7 at 0..6
    mFalloff = v[4];
    mScaleX = v[5];
    mScaleY = v[6];
    mValues[0] = v[1], mValues[1] = v[2], mValues[2] = v[3];
    mBaseFalloff = BaseSkyFogFalloff;
    mBaseOffset = BaseSkyFogOffset;
    mAlphaScale = v[0];
    const bVector4* c = sky.GetFogColour();
    mColour = PackFogColour(c->x, c->y, c->z);
    return true;
}
