// Weather: the wind's advance and reset, the sway about the default axis, the
// fog colour's packing, the rain record's clock from the simulation's
// generator, and its shelter flags as the view's tunnel answer and the sun's
// strength.
#include "render/effects/rain.h"

#include "render/effects/wind.h"
#include "render/engine/view.h"
#include "render/shading/sun_and_sky.h"
#include "sim/iface/view_id.h"
#include "render/shading/render_maths.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace rain_test {

TEST(Wind, AdvancesEvenOnAFrameOfNoTimeAndStartsOverPast360) {
    const float saved = windAng;
    windAng = 20.0f;
    UpdateWind(0.0f);
    EXPECT_FLOAT_EQ(windAng, 20.0f + 0.001f * wspeed);
    windAng = 355.0f;
    UpdateWind(1.0f); // 10 degrees
    EXPECT_EQ(windAng, 0.0f) << "reset, not wrapped to 5";
    windAng = saved;
}

TEST(Wind, DefaultsSwayByThreeQuartersOfADegreeAboutX) {
    const float saved = windAng;
    bMatrix4 model, out;
    bIdentity(&model);
    // Phase 5 x windAng: windAng 18 with phase 0 puts the sine at 90 degrees.
    windAng = 18.0f;
    CreateWindRotMatrix(nullptr, &out, 0, &model, 0, 0);
    const unsigned short a = static_cast<unsigned short>(int(65536.0f * 0.75f) / 360);
    bMatrix4 about, expected;
    eCreateAxisRotationMatrix(&about, bVector3(1.0f, 0.0f, 0.0f), a);
    eRotateZ(&expected, &about, a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(out.Rows()[r][c], expected.Rows()[r][c], 1e-6f) << r << c;
    windAng = saved;
}

TEST(Wind, AViewsRainRecordGivesTheSwayAxis) {
    const float saved = windAng;
    windAng = 18.0f;
    Rain rain(nullptr, RAIN_TYPE_0);
    rain.mWindDirection = bVector3(0.0f, 2.0f, 0.0f);
    View& v = View::sViews[EVIEW_PLAYER1];
    Rain* const kept = v.mRain;
    v.mRain = &rain;
    bMatrix4 model, out, about, expected;
    bIdentity(&model);
    CreateWindRotMatrix(&v, &out, 0, &model, 0, 0);
    v.mRain = kept;
    const unsigned short a = static_cast<unsigned short>(int(65536.0f * 0.75f) / 360);
    eCreateAxisRotationMatrix(&about, bVector3(0.0f, 1.0f, 0.0f), a);
    eRotateZ(&expected, &about, a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(out.Rows()[r][c], expected.Rows()[r][c], 1e-6f) << r << c;
    windAng = saved;
}

TEST(Fog, ColourPacksWithAlphaThenBlueGreenRed) {
    EXPECT_EQ(PackFogColour(1.0f, 0.5f, 0.0f), 0x80007FFFu);
    EXPECT_EQ(PackFogColour(2.0f, -1.0f, 1.0f), 0x80FF00FFu);
}

int sAsked = 0;
int Random(int range) {
    sAsked = range;
    return 1234;
}
float sClock = -1.0f;
void SetClock(float s) { sClock = s; }

TEST(Rain, InitSetsTheDropsAndTheClockFromTheSimulationsGenerator) {
    Rain r(nullptr, RAIN_TYPE_0);
    EXPECT_EQ(r.mDropCount, -1);
    EXPECT_EQ(r.mTypeWeight[0], 1.0f);
    EXPECT_EQ(r.mDrops[1].mColours[2], 0xC8C8C838u);
    EXPECT_FLOAT_EQ(r.mDrops[0].mUV[1][0], 0.1f);
    EXPECT_EQ(r.mWindDirection.x, 1.0f) << "sways about x";
    const RainHooks saved = gRainHooks;
    gRainHooks.mRandom = &Random;
    gRainHooks.mSetWorldClockSeconds = &SetClock;
    r.Init(RAIN_TYPE_1, 7.0f);
    gRainHooks = saved;
    EXPECT_EQ(sAsked, 5400);
    EXPECT_EQ(sClock, 1234.0f);
    EXPECT_EQ(r.mDropCount, 350);
    EXPECT_EQ(r.mTypeDrops[1], 350);
    EXPECT_EQ(r.mTypeDrops[0], 0);
    EXPECT_FLOAT_EQ(r.mHalfWindEffect, 0.15f);
}

// A view in a tunnel or under cover, by its rain record's two flags; without
// a record never. The sun is gone from a sheltered view (which the sun's
// flare and the camera's height clamp read) and full elsewhere.
TEST(Rain, TheShelterFlagsMakeTheViewsTunnelAnswerAndPutTheSunOut) {
    View& v = View::sViews[EVIEW_PLAYER1];
    Rain* const kept = v.mRain;
    float (*const override)(View*) = gSunIntensityOverride;
    gSunIntensityOverride = nullptr;
    Rain rain(&v, RAIN_TYPE_0);
    EXPECT_EQ(rain.mInTunnel, 0u);
    EXPECT_EQ(rain.mUnderCover, 0u);
    struct Case {
        bool mRecord;
        u32 mInTunnel, mUnderCover;
        bool mEither, mTunnelOnly;
    };
    const Case cases[] = {
        {false, 0, 0, false, false}, {true, 0, 0, false, false}, {true, 1, 0, true, true},
        {true, 0, 1, true, false},   {true, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        rain.mInTunnel = c.mInTunnel, rain.mUnderCover = c.mUnderCover;
        v.mRain = c.mRecord ? &rain : nullptr;
        const std::string name = std::to_string(c.mRecord) + std::to_string(c.mInTunnel) + std::to_string(c.mUnderCover);
        EXPECT_EQ(v.AmIinATunnel(1), c.mEither) << name;
        EXPECT_EQ(v.AmIinATunnel(0), c.mTunnelOnly) << name;
        EXPECT_EQ(GetSunIntensity(&v), c.mEither ? 0.0f : 1.0f) << name;
    }
    v.mRain = kept;
    gSunIntensityOverride = override;
}

} // namespace rain_test
