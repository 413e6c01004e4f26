// Lens flares: nothing behind the camera, faint elements skipped, the centre
// case, the fall-off and size powers, and the sky's set index checked.
#include "render/effects/lens_flare.h"

#include "render/engine/screen_quad.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace lens_flare_test {

// The first fixture drives its own LensFlare through UpdateProjected, so sun positions are given
// directly in screen units and no camera is needed. The quad observer is a plain function pointer
// and cannot carry state, so Keep collects the quads in this shared vector, which SetUp empties
// for each test. The second fixture loads a sample attribute pack instead and checks what
// UpdateLensFlareParameters copies into the global ScreenLensFlare.
std::vector<ePoly> sQuads;
void Keep(const ePoly& q, const LensFlareElement&) { sQuads.push_back(q); }

// Set 0: two elements, on the sun (k = -1) and mirrored (k = 1).
struct Flare : ::testing::Test {
    void SetUp() override {
        sQuads.clear();
        mFlare.mQuadObserver = &Keep;
        for (int e = 0; e < 2; ++e) {
            const float k = e == 0 ? -1.0f : 1.0f;
            mFlare.InitElement(0, e, 0.1f, 0.1f, 0, k, k, nullptr);
            // InitElement does not switch an element on; without this, both update and render
            // would pass over it.
            mFlare.Element(0, unsigned(e))->mEnabled = 1;
            const float falloff[2] = {1.0f, 0.0f}, size[2] = {1.0f, 2.0f}, rotation = 90.0f, fixed = 0.0f;
            // Values come in centre and edge pairs per channel, so green stays at 0.5 at any
            // distance.
            const float colour[6] = {1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f}; // red fades to the edge, blue rises
            const float alpha[2] = {0.8f, 0.2f};
            mFlare.ModifyElement(0, unsigned(e), 0, falloff);
            mFlare.ModifyElement(0, unsigned(e), 1, size);
            mFlare.ModifyElement(0, unsigned(e), 2, &rotation);
            mFlare.ModifyElement(0, unsigned(e), 3, colour);
            mFlare.ModifyElement(0, unsigned(e), 4, alpha);
            mFlare.ModifyElement(0, unsigned(e), 5, &fixed);
        }
    }
    // With ten sets, set 10 is the first one out of range.
    LensFlare mFlare{10, 15};
};

TEST_F(Flare, SunBehindTheCameraDrawsNothing) {
    mFlare.UpdateProjected(0, 0.3f, 0.4f, true, 1.0f);
    EXPECT_EQ(mFlare.Render(0), 0);
    // The hidden flag is replaced on each update, so the same position draws again.
    mFlare.UpdateProjected(0, 0.3f, 0.4f, false, 1.0f);
    EXPECT_EQ(mFlare.Render(0), 2);
    EXPECT_EQ(mFlare.Render(10), 0) << "no such set";
}

TEST_F(Flare, ElementsFollowTheSunsDistanceFromTheCentre) {
    mFlare.UpdateProjected(0, 0.3f, 0.4f, false, 1.0f); // d = 0.5
    const LensFlareElement& on = *mFlare.Element(0, 0);
    EXPECT_FLOAT_EQ(mFlare.mDistance, 0.5f);
    EXPECT_FLOAT_EQ(on.mFalloff, 0.5f) << "an exponent of 0 is stored as 1";
    // (0.5 x 1) squared.
    EXPECT_FLOAT_EQ(on.mSize, 0.25f);
    // The fixed flag is 0, so the 90 degrees are multiplied by d.
    EXPECT_FLOAT_EQ(on.mRotation, 45.0f);
    EXPECT_FLOAT_EQ(on.mColour[0], 0.5f);
    EXPECT_FLOAT_EQ(on.mColour[2], 0.5f);
    // 0.8 + 0.5 x (0.2 - 0.8).
    EXPECT_FLOAT_EQ(on.mAlpha, 0.5f);
    EXPECT_FLOAT_EQ(on.mPosition[0], 0.3f);
    EXPECT_FLOAT_EQ(mFlare.Element(0, 1)->mPosition[1], -0.4f) << "mirrored through the centre";
    // Intensity scales the alpha; below 0.01 an element is skipped.
    mFlare.UpdateProjected(0, 0.3f, 0.4f, false, 0.019f);
    // The alpha is now 0.5 x 0.019 = 0.0095, just under the limit.
    EXPECT_EQ(mFlare.Render(0), 0);
}

TEST_F(Flare, AtTheCentreEveryElementSitsThereInItsCentreColour) {
    mFlare.UpdateProjected(0, 0.0f, 0.0f, false, 1.0f);
    mFlare.mSizeScale = 1.0f;
    // The size is 0 here, so each quad is a single point, yet it is still counted and handed to
    // the observer.
    ASSERT_EQ(mFlare.Render(0), 2);
    for (const ePoly& q : sQuads) {
        float cx = 0.0f, cy = 0.0f;
        for (int k = 0; k < 4; ++k) cx += q.mCorners[k][0] / 4.0f, cy += q.mCorners[k][1] / 4.0f;
        EXPECT_FLOAT_EQ(cx, 320.0f);
        EXPECT_FLOAT_EQ(cy, 240.0f);
        EXPECT_EQ(q.mColours[0], 0x7F3F00CCu) << "127 x centre colour, 255 x 0.8";
    }
}

// A sun at the eye's plane projects millions of screens off centre: the
// distance-driven turn runs to billions of degrees (its conversion to an angle
// overflowed), or, at infinity, to no number at all.
TEST_F(Flare, ASunAtTheEyesPlaneStillTurnsItsElementsToADefinedAngle) {
    // 90 degrees times 3.0e7 is 2.7e9 degrees, or about 4.9e11 angle units, far beyond an int
    // until wrapped.
    mFlare.UpdateProjected(0, 3.0e7f, 0.0f, false, 1.0f);
    const LensFlareElement& on = *mFlare.Element(0, 0);
    EXPECT_TRUE(std::isfinite(on.mHalfA[0]) && std::isfinite(on.mHalfA[1]) && std::isfinite(on.mHalfB[1]));
    // Neither this call nor the next has an expectation; they exercise the non-finite path, where
    // the angle becomes 0.
    mFlare.UpdateProjected(0, INFINITY, 0.0f, false, 1.0f);
    mFlare.UpdateProjected(0, NAN, 0.0f, false, 1.0f);
}

TEST(FlareSets, AnIndexOfTenOrMoreIsRefused) {
    EXPECT_EQ(FlareSetOf(0), 0);
    EXPECT_EQ(FlareSetOf(9), 9);
    EXPECT_EQ(FlareSetOf(10), -1);
    EXPECT_EQ(FlareSetOf(0xFFFFFFFFu), -1);
}

} // namespace lens_flare_test

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/lensflare_writer.h"
#include "tools/attrib/sample_vaults.h"

#include <memory>

namespace lens_flare_test {

class SampleLensFlare : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // UpdateLensFlareParameters creates the screen flare, which stays allocated after the test
        // ends.
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // The pack is unloaded before the base fixture is torn down.
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(SampleLensFlare, SetZeroReadsItsElementsAndTheRestStayOff) {
    UpdateLensFlareParameters();
    ASSERT_NE(ScreenLensFlare, nullptr);
    const kltools::SampleLensFlareElement& s = kltools::kSampleLensFlare[1];
    const LensFlareElement& e = *ScreenLensFlare->Element(0, 1);
    EXPECT_EQ(e.mEnabled, 1u);
    EXPECT_FLOAT_EQ(e.mWidth, s.mWidth);
    EXPECT_FLOAT_EQ(e.mKx, s.mKx);
    // The sample's colours start with alpha, so red is at index 1 and alpha at index 0.
    EXPECT_FLOAT_EQ(e.mColourValues[0], s.mCentre[1]) << "centre red";
    EXPECT_FLOAT_EQ(e.mColourValues[1], s.mEdge[1]) << "edge red";
    EXPECT_FLOAT_EQ(e.mAlphaValues[0], s.mCentre[0]);
    EXPECT_FLOAT_EQ(e.mRotationValue, s.mRotation);
    EXPECT_EQ(ScreenLensFlare->Element(0, 4)->mEnabled, 0u);
    // The last set is checked as well, since the loader visits all ten sets.
    EXPECT_EQ(ScreenLensFlare->Element(9, 0)->mEnabled, 0u);
}

} // namespace lens_flare_test
