// The horizon fog grid: shared points indexed once, the strength's octagonal
// distance and falloff, the rotation cache, and the colours of one frame.
#include "render/engine/horizon_fog.h"

#include "render/effects/rain.h"
#include "render/engine/view.h"

#include <gtest/gtest.h>

namespace horizon_fog_test {

// Checks the grid's arithmetic without drawing: the sharing of points, the strength at chosen
// positions, and the colour bytes of a whole frame. The tests set the global FogInfo and FogInner
// that eFogAtDistant reads and put them back, so one test's values do not reach the next. In the
// sharing test the first strip adds 32 points and the other six add 16 each, giving 128.
TEST(HorizonFog, TheGridStoresEachPointAndCoordinateOnce) {
    void* list = nullptr;
    u32 size = 0;
    GenerateHorizonFogDisplayList(&list, &size, 0);
    EXPECT_EQ(HorizonCurrentPOS, 128);
    EXPECT_EQ(HorizonCurrentUVS, 128);
    EXPECT_EQ(HorizonCurrentCLR, 224);
    EXPECT_EQ(list, static_cast<void*>(HORIZON_FOG_GRID_DISPLAY_LIST));
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 768u);
    EXPECT_FLOAT_EQ(HORIZON_FOG_GRID_POS_ARRAY[127][0], 640.0f);
    EXPECT_FLOAT_EQ(HORIZON_FOG_GRID_UVS_ARRAY[127][1], 1.0f) << "the last new point: column 15 of row 7";
}

TEST(HorizonFog, StrengthFallsOffWithTheOctagonalDistance) {
    EXPECT_EQ(HorizonFogDistance(100, 40), 110);
    EXPECT_EQ(HorizonFogDistance(40, 100), 110);
    FogInfo.mScaleX = FogInfo.mScaleY = 1.0f;
    FogInfo.mFalloff = 1.0f;
    FogInner = 0;
    View* none = nullptr; // the 640 x 480 screen
    struct Case {
        // The points lie 0, 40, 40 and 280 px from the horizon at (320, 240). With a falloff of 1
        // the last would be 128 - 280, which is held at 0.
        int mX, mY;
        int mStrength;
    } cases[] = {{320, 240, 128}, {360, 240, 88}, {320, 280, 88}, {600, 240, 0}};
    for (const Case& c : cases) EXPECT_EQ(eFogAtDistant(c.mX, c.mY, 320, 240, 0, none), c.mStrength) << c.mX << "," << c.mY;
    float cosine = 0.0f, sine = 1.0f;
    int angle = 0;
    HorizonFogRotation(&cosine, &sine, &angle);
    EXPECT_EQ(angle, 0) << "the first rotation 0 is computed, the cache starting at 999";
    EXPECT_NEAR(cosine, 1.0f, 1e-5f);
    EXPECT_NEAR(sine, 0.0f, 1e-5f);
    FogInner = 50;
    // The distance is 40, below the inner radius of 50, so the falloff is not applied.
    EXPECT_EQ(eFogAtDistant(360, 240, 320, 240, 0, none), 128) << "inside the inner radius";
    FogInner = 0;
    FogInfo.mFalloff = 0.0f;
    EXPECT_EQ(eFogAtDistant(0, 0, 320, 240, 0, none), 128) << "no falloff: full strength everywhere";
    // Data values beyond an int's range saturate.
    FogInfo.mFalloff = 1.0e30f;
    // 10 times 1.0e30 is held at 1.0e9 before the subtraction, so the strength ends at 0.
    EXPECT_EQ(eFogAtDistant(330, 240, 320, 240, 0, none), 0);
    FogInfo.mFalloff = 1.0f;
    FogInfo.mScaleX = 1.0e30f;
    EXPECT_EQ(eFogAtDistant(330, 240, 320, 240, 0, none), 0);
    FogInfo = FogQuery{};
}

TEST(HorizonFog, EachVertexGetsTheFogColourAndItsComputedAlpha) {
    void* list = nullptr;
    u32 size = 0;
    GenerateHorizonFogDisplayList(&list, &size, 0);
    // Unequal scales show a swapped axis. Vertex 80 at (341, 205) has distances 21 and 17, so 25
    // in all; the strength is 118 and the alpha 177.
    FogInfo.mScaleX = 1.0f, FogInfo.mScaleY = 0.5f;
    FogInfo.mFalloff = 0.4f;
    FogInfo.mAlphaScale = 1.5f;
    FogInfo.mColour = PackFogColour(1.0f, 0.5f, 0.0f);
    GenerateHorizonFogVertexColors(); // view 1 without a camera: the horizon at the centre
    for (int k = 0; k < kHorizonFogVertices; ++k) {
        int c, r;
        HorizonFogVertexGrid(k, &c, &r);
        const int x = int(float(c) * 640.0f / 15.0f), y = int(float(r) * 480.0f / 7.0f);
        const u8 s = eFogAtDistant(x, y, 320, 240, 0, &View::sViews[1]);
        const u8* v = HORIZON_FOG_GRID_CLR_ARRAY[k];
        EXPECT_EQ(v[0], 0xFF);
        // A half packs to 127, with the fraction dropped.
        EXPECT_EQ(v[1], 0x7F);
        EXPECT_EQ(v[2], 0x00);
        // No clamp is needed here: the largest value is 1.5 x 128 = 192.
        EXPECT_EQ(v[3], u8(int(1.5f * float(s)))) << k;
    }
    FogInfo = FogQuery{};
}

} // namespace horizon_fog_test
