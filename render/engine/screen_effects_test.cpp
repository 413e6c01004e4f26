// The screen effects' quads on the recording back end: the smear's speed
// threshold, cap and nitrous ramp, the quad replacement's doubled offset,
// letterbox bars, the fade, and the capture buffers' set-up.
#include <cmath>
#include <vector>

#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/memory/heap.h"
#include "render/assets/texture_pack.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/engine/render_internal.h"
#include "render/engine/render_target.h"
#include "render/engine/render_test_support.h"
#include "render/engine/screen_effects.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "sim/iface/camera.h"

#include <gtest/gtest.h>

namespace screen_effects_test {

// One recorded draw. The polygon is held by value, so a test can read its corners and colours
// after the effect has returned. The texture is only a pointer, so its fields read as they are at
// the time of the check.
struct Quad {
    int mMode;
    ePoly mPoly;
    TextureInfo* mTexture;
};
std::vector<Quad> gQuads;
// SetUp installs this as the quad observer. It appends in draw order, and that order is what lets
// the tests name a pass or a stage by its index.
void Keep(int mode, const ePoly& poly, TextureInfo* texture) { gQuads.push_back({mode, poly, texture}); }

// A mover whose anchor says whether nitrous is engaged.
class AnchorMover final : public ICameraMover {
public:
    AnchorMover(int view, Camera* camera) : ICameraMover(CM_NONE_TYPE, view, camera) {}
    CameraAnchor* GetAnchor() const override { return &mAnchor; }
    void Enable() override {}
    void Disable() override {}
    // Mutable because GetAnchor is const yet hands out a non-const pointer. Nitrous() sets the
    // engaged flag here directly.
    mutable CameraAnchor mAnchor;
};

// Player 1's view over a target, with a camera moving at a speed along its own x.
class Effects : public ::testing::Test {
protected:
    // Player 1's view is global, so its camera, target and active flag are saved before being
    // overwritten. The observer goes in last, over an emptied list.
    void SetUp() override {
        RenderTest::Get();
        View& v = View::sViews[EVIEW_PLAYER1];
        mSaved = {v.mCamera, v.mRenderTarget, v.mActive};
        v.mCamera = &mCamera;
        v.mActive = 1;
        v.mRenderTarget = &mTarget;
        mTarget = eRenderTarget{};
        mTarget.mActive = 1;
        mTarget.mWidth = 640, mTarget.mHeight = 480;
        // The nitrous ramp lives in global state. Both players' entries start from zero, or a ramp
        // left by one test would change the frame counts of the next.
        for (eNosState* s : {&eGetNosState(0), &eGetNosState(1)}) *s = eNosState{};
        // Stages 4 and 5 are the ones nitrous adds. Switched off here, they leave four smear quads
        // as the starting point.
        eSmearStages[4].mEnabled[0] = eSmearStages[5].mEnabled[0] = false;
        gQuads.clear();
        gScreenEffectQuadObserver = Keep;
    }
    // The mover is a member of the fixture, so it has to be unattached here, while it still
    // exists. Otherwise the global view would keep a pointer to a destroyed object.
    void TearDown() override {
        gScreenEffectQuadObserver = nullptr;
        View& v = View::sViews[EVIEW_PLAYER1];
        if (mMoverAttached) v.UnattachGameCameraMover(&mMover);
        v.mCamera = mSaved.mCamera, v.mRenderTarget = mSaved.mTarget, v.mActive = mSaved.mActive;
        Camera::StopUpdating = false;
    }
    // Sets the matrix twice with a time of 1, first at the origin and then displaced by s, so the
    // velocity comes out as s. The first call also wipes out the last position: Speed(60) after
    // Speed(15) measures 60, not the 45 between the two.
    void Speed(float s) {
        bMatrix4 m;
        bIdentity(&m);
        mCamera.SetCameraMatrix(m, 1.0f);
        m.v3.x = s;
        mCamera.SetCameraMatrix(m, 1.0f);
    }
    // Attaches the mover on first use only, and records that so TearDown knows to take it off.
    // Later calls just flip the flag the effect reads through the anchor.
    void Nitrous(bool on) {
        if (!mMoverAttached) View::sViews[EVIEW_PLAYER1].AttachGameCameraMover(&mMover);
        mMoverAttached = true;
        mMover.mAnchor.mNosEngaged = on;
    }

    struct Saved {
        Camera* mCamera;
        eRenderTarget* mTarget;
        s8 mActive;
    } mSaved{};
    Camera mCamera;
    eRenderTarget mTarget{};
    AnchorMover mMover{EVIEW_PLAYER1, &mCamera};
    bool mMoverAttached = false;
};

// Exactly 15 still counts as too slow. Nitrous is switched on for that case to show that the early
// return comes before any ramp state is written.
TEST_F(Effects, TheSmearStartsAbove15AndItsScaleStopsAt1Point3) {
    View& v = View::sViews[EVIEW_PLAYER1];
    Speed(15.0f);
    ASSERT_NEAR(bLength(&mCamera.GetVelocity()), 15.0f, 1e-3f);
    Nitrous(true);
    EXPECT_EQ(eMotionBlurEffect(&v), 0);
    EXPECT_TRUE(gQuads.empty());
    EXPECT_EQ(eGetNosState(0).mPhase, NOS_OFF) << "too slow: the ramp is not stored";
    EXPECT_EQ(eGetNosState(0).mTime, 0);

    Nitrous(false);
    Speed(60.0f);
    // Both values fit (speed - 15) / 30: a speed of 30 gives 0.5, while 60 would give 1.5 and is
    // held at 1.3.
    EXPECT_FLOAT_EQ(eSmearAlphaScale(60.0f), 1.3f);
    EXPECT_FLOAT_EQ(eSmearAlphaScale(30.0f), 0.5f);
    EXPECT_EQ(eMotionBlurEffect(&v), 1);
    ASSERT_EQ(gQuads.size(), 4u) << "without nitrous stages 4 and 5 stay off";
    const u8 alphas[4] = {65, 45, 36, 22}; // 1.3 x 50, 35, 28, 17, truncated
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gQuads[i].mMode, QUAD_MOTION_BLUR);
        EXPECT_EQ(gQuads[i].mTexture, QSizeScratchPad.colour.texture);
        // The colour word is RGBA with alpha in the lowest byte. The grey stays at 0x96, or 150,
        // and only the alpha differs between these four stages.
        EXPECT_EQ(gQuads[i].mPoly.mColours[0], 0x96969600u | alphas[i]) << i;
        EXPECT_FLOAT_EQ(gQuads[i].mPoly.mCorners[0][2], 65535.0f);
    }
    // The motion along the camera's x pushes the quads sideways by 2 x multiplier x distance.
    const float k0 = 2.0f * SmearDistanceMultiplier * 2.3f;
    // Only the size of the shift is checked, not its direction, hence the absolute value.
    EXPECT_NEAR(std::fabs(gQuads[0].mPoly.mCorners[0][0]), k0, 1e-3f);
    // The shift moves both corners alike, so the width stays at 639 whatever the speed.
    EXPECT_NEAR(gQuads[0].mPoly.mCorners[1][0] - gQuads[0].mPoly.mCorners[0][0], 639.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mUV[2][1], 1.0f);
}

// The ramp counts to 45 both ways but at different rates. 23 frames in fits a step of 2 with a
// clamp, since 22 frames reach 44 and the next would pass 45; 45 frames out fits a step of 1.
TEST_F(Effects, NitrousRampsInOver23FramesAndOutOver45) {
    View& v = View::sViews[EVIEW_PLAYER1];
    Speed(60.0f);
    Nitrous(true);
    int frames = 0;
    // The limit of 100 turns a ramp that never finishes into a failed count instead of an endless
    // loop.
    while (eGetNosState(0).mPhase != NOS_FULL && frames < 100) {
        ASSERT_EQ(eMotionBlurEffect(&v), 1);
        ++frames;
    }
    EXPECT_EQ(frames, 23);
    EXPECT_EQ(eGetNosState(0).mTime, 45);
    // The ramp's own frames have been piling up quads, so the list is emptied to look at a single
    // frame at full nitrous.
    gQuads.clear();
    eMotionBlurEffect(&v);
    ASSERT_EQ(gQuads.size(), 6u);
    // Full nitrous: stage 4 at 8, stage 5 at 4, bonus 1.3 twice over; colours 150 + 10 i.
    EXPECT_EQ(gQuads[4].mPoly.mColours[0], 0xBEBEBE00u | u32(1.3f * 1.3f * 8.0f));
    // Worked through: 1.3 x 1.3 x 4 = 6.76, cut to 6, under a grey of 150 + 50 = 200 or 0xC8. For
    // stage 4 the same sum gives 13.52, cut to 13, under 190 or 0xBE.
    EXPECT_EQ(gQuads[5].mPoly.mColours[0], 0xC8C8C800u | u32(1.3f * 1.3f * 4.0f));
    EXPECT_EQ(gQuads[0].mPoly.mColours[0] >> 8, 0x969696u);

    Nitrous(false);
    frames = 0;
    while (eGetNosState(0).mPhase != NOS_OFF && frames < 100) {
        eMotionBlurEffect(&v);
        ++frames;
    }
    EXPECT_EQ(frames, 45);
    gQuads.clear();
    eMotionBlurEffect(&v);
    EXPECT_EQ(gQuads.size(), 4u) << "off again: stages 4 and 5 drop out";
    EXPECT_FALSE(eGetNosState(0).mLook);
}

TEST_F(Effects, AQuadReplacementOverTheLowerRightQuadrantDoublesItsOffset) {
    View& v = View::sViews[EVIEW_PLAYER1];
    // The quadrant's origin equals its size, so corner 2 lands at 320 + 2 x 320 = 960 and 240 + 2
    // x 240 = 720, beyond a 640 x 480 screen.
    mTarget.mX = 320, mTarget.mY = 240, mTarget.mWidth = 320, mTarget.mHeight = 240;
    EXPECT_EQ(eScreenQuadReplace(&v, QUAD_COPY, 0x80808080u, nullptr), 1);
    ASSERT_EQ(gQuads.size(), 1u);
    const ePoly& p = gQuads[0].mPoly;
    EXPECT_EQ(gQuads[0].mTexture, QSizeScratchPad.colour.texture);
    EXPECT_FLOAT_EQ(p.mCorners[0][0], 320.0f);
    EXPECT_FLOAT_EQ(p.mCorners[0][1], 240.0f);
    EXPECT_FLOAT_EQ(p.mCorners[2][0], 960.0f);
    EXPECT_FLOAT_EQ(p.mCorners[2][1], 720.0f);
    EXPECT_FLOAT_EQ(p.mUV[2][0], 2.0f);
    EXPECT_FLOAT_EQ(p.mUV[2][1], 2.0f);
    // The default textures by mode, and none for a mode without one.
    gQuads.clear();
    eScreenQuadReplace(&v, QUAD_DEPTH_INTENSITY, 0, nullptr);
    eScreenQuadReplace(&v, QUAD_INTENSITY_CLIP, 0, nullptr);
    eScreenQuadReplace(&v, QUAD_ADDITIVE, 0, nullptr);
    // Three calls but two quads: the additive call left no entry, so the indexes below belong to
    // the first two calls.
    ASSERT_EQ(gQuads.size(), 2u);
    EXPECT_EQ(gQuads[0].mTexture, QSizeI8_Z8.depth.texture);
    EXPECT_EQ(gQuads[1].mTexture, QSizeAccumulation.colour.texture);
    // An inactive target draws nothing.
    gQuads.clear();
    mTarget.mActive = 0;
    // The return value is 1 here too, so it does not tell a caller whether a quad was drawn.
    EXPECT_EQ(eScreenQuadReplace(&v, QUAD_COPY, 0, nullptr), 1);
    EXPECT_TRUE(gQuads.empty());
}

TEST_F(Effects, LetterboxBarsAndTheFade) {
    TextureInfo* savedWhite = pTextureInfoWhite;
    TextureInfo* white = eCreateTextureInfo();
    pTextureInfoWhite = white;
    mCamera.SetLetterBox(0.1f);
    eDisplayLetterBoxes();
    ASSERT_EQ(gQuads.size(), 2u);
    // The bar height is the letterbox fraction of the screen height: 0.1 x 480 = 48, which puts
    // the lower bar's top at 480 - 48 = 432.
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[2][1] - gQuads[0].mPoly.mCorners[0][1], 48.0f);
    EXPECT_FLOAT_EQ(gQuads[1].mPoly.mCorners[0][1], 432.0f);
    EXPECT_FLOAT_EQ(gQuads[1].mPoly.mCorners[2][1], 480.0f);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[2][0], 642.0f);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[0][2], 9000.0f);
    EXPECT_EQ(gQuads[0].mPoly.mColours[0], 0u);

    gQuads.clear();
    mCamera.SetFadeColor(1.0f, 0.5f, 0.0f, 0.0f);
    eFadeToColor();
    EXPECT_TRUE(gQuads.empty()) << "alpha 0 fades nothing";
    mCamera.SetFadeColor(1.0f, 0.5f, 0.0f, 0.25f);
    eFadeToColor();
    ASSERT_EQ(gQuads.size(), 1u);
    EXPECT_EQ(gQuads[0].mMode, QUAD_VERTEX_COLOUR);
    // Each channel is scaled by 255 and truncated: 0.5 gives 127.5, so 0x7F, and 0.25 gives 63.75,
    // so 0x3F.
    EXPECT_EQ(gQuads[0].mPoly.mColours[0], 0xFF7F003Fu);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[0][2], 9010.0f);

    // Without the white texture neither draws.
    gQuads.clear();
    // The camera still has its letterbox of 0.1 and fade alpha of 0.25, so the missing texture
    // alone accounts for the empty list.
    pTextureInfoWhite = nullptr;
    eDisplayLetterBoxes();
    eFadeToColor();
    EXPECT_TRUE(gQuads.empty());
    pTextureInfoWhite = savedWhite;
    eDestroyTextureInfo(white);
}

TEST_F(Effects, TheSeparableBlurRecapturesFromItsSecondPass) {
    View& v = View::sViews[EVIEW_PLAYER1];
    mTarget.mWidth = 160, mTarget.mHeight = 120;
    eGaussianBlurToQuad(&v, &EighthSizeScratchPad2, 2, 0.8f, nullptr);
    // Two rounds of two passes with five taps each make 20. Quads 0 to 4 are the first vertical
    // pass and 5 to 9 the first horizontal one.
    ASSERT_EQ(gQuads.size(), 20u);
    // Pass 0 vertical, pass 1 horizontal; offsets (k - 2) x spacing; the default weights.
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[0][1], -1.6f);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[0][0], 0.0f);
    // The far corner moves by twice the tap's offset: 120 + 2 x -1.6 = 116.8, so the quad changes
    // size as well as place.
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[2][1], 120.0f - 3.2f);
    EXPECT_FLOAT_EQ(gQuads[9].mPoly.mCorners[0][0], 1.6f);
    const u8 weights[5] = {30, 62, 97, 62, 30};
    // The weights are alpha values and add up to 281, a little more than 255.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(gQuads[k].mPoly.mColours[0] & 0xFF, weights[k]);
    EXPECT_EQ(gQuads[0].mTexture, EighthSizeScratchPad2.texture);

    // The front-end blur: four passes of five taps at +-1.5 pixels.
    gQuads.clear();
    EXPECT_EQ(eFEBlurEffect(&v), 1);
    ASSERT_EQ(gQuads.size(), 20u);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[0][1], -1.5f);
    EXPECT_FLOAT_EQ(gQuads[2].mPoly.mCorners[0][1], 1.5f);
    EXPECT_FLOAT_EQ(gQuads[5].mPoly.mCorners[0][0], -1.5f);
    // 0x61 is 97, the largest weight of the default list, but in this blur that tap sits at +1.5
    // and not at the centre.
    EXPECT_EQ(gQuads[2].mPoly.mColours[0], 0xFFFFFF61u);
}

TEST_F(Effects, FacePixelationDrawsTheFaceFromAnEighthSizeFrameAndRestoresTheCorner) {
    View& v = View::sViews[EVIEW_PLAYER1];
    FacePixelation face(&v);
    FacePixelation* const own = v.mFacePixelation; // the view's own, given back at the end
    v.mFacePixelation = &face;
    eFacePixelate(&v);
    EXPECT_TRUE(gQuads.empty()) << "pixelation off: nothing";
    // A static switch shared by every FacePixelation, so it has to be turned off again below.
    FacePixelation::mPixelationOn = true;
    const int state = RenderTest::Get().mState;
    RenderTest::Get().mState = 3; // outside a race the stored place stands
    face.Update(320.0f, 240.0f);
    eFacePixelate(&v);
    // State, switch and pointer go back before the ASSERT that follows. A failed ASSERT returns at
    // once, and the view would be left pointing at the local face object.
    RenderTest::Get().mState = state;
    FacePixelation::mPixelationOn = false;
    v.mFacePixelation = own;
    ASSERT_EQ(gQuads.size(), 3u);
    // The frame at quarter size into the corner's 80 x 60, the saved 160 x 120 back, then the face.
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[2][0], 80.0f);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[2][1], 60.0f);
    EXPECT_EQ(gQuads[1].mTexture, QSizeI8_Z8.colour.texture);
    EXPECT_FLOAT_EQ(gQuads[1].mPoly.mCorners[2][0], 160.0f);
    const ePoly& f = gQuads[2].mPoly;
    EXPECT_EQ(gQuads[2].mTexture, QSizeScratchPad.colour.texture);
    // The stored place is the centre of a 16-pixel square: 320 - 8 = 312 on the left and 240 + 8 =
    // 248 at the bottom.
    EXPECT_FLOAT_EQ(f.mCorners[0][0], 312.0f);
    EXPECT_FLOAT_EQ(f.mCorners[2][1], 248.0f);
    // The shrunken frame fills 80 of the texture's 320 columns, so u runs from 0 to 0.25 across
    // the screen. At x = 312 it is 0.25 x 312 / 640 = 0.121875.
    EXPECT_FLOAT_EQ(f.mUV[0][0], 0.25f * 312.0f / 640.0f);
    EXPECT_FLOAT_EQ(f.mUV[2][1], 0.25f * 248.0f / 480.0f);
    // The borrowed texture is itself again.
    EXPECT_EQ(QSizeI8_Z8.colour.texture->mWidth, 320);
    EXPECT_EQ(QSizeI8_Z8.colour.texture->mPlatInfo->GetTexFormat(), u32(GX_TF_I8));
    float x, y, w, h;
    face.GetData(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(w, 16.0f);
}

TEST_F(Effects, TheSmokePassDrawsOverTheScenesDepthBlursAndLaysTheSmokeOverTheView) {
    View& glow = View::sViews[EVIEW_PLAYER1_GLOW];
    eRenderTarget glowTarget{};
    glowTarget.mActive = 1;
    glowTarget.mWidth = 160, glowTarget.mHeight = 120;
    const s8 glowWas = glow.mActive;
    eRenderTarget* const glowTargetWas = glow.mRenderTarget;
    glow.mActive = 1;
    glow.mRenderTarget = &glowTarget;
    eRenderSmoke(&View::sViews[EVIEW_PLAYER1]);
    // Copied because the second call needs an empty list. The checks wait until the glow view has
    // its own target back, since a failed ASSERT would otherwise leave it holding a local one.
    const std::vector<Quad> drawn = gQuads;
    // Without a drawable glow view nothing is drawn.
    gQuads.clear();
    glow.mActive = 0;
    eRenderSmoke(&View::sViews[EVIEW_PLAYER1]);
    EXPECT_TRUE(gQuads.empty());
    glow.mActive = glowWas;
    glow.mRenderTarget = glowTargetWas;
    gQuads = drawn;
    // Depth restore, two rounds of two five-tap blur passes, the corner back, the smoke.
    ASSERT_EQ(gQuads.size(), 23u);
    EXPECT_EQ(gQuads[0].mMode, QUAD_DEPTH_RESTORE);
    EXPECT_EQ(gQuads[0].mTexture, QSizeI8_Z8.depth.texture);
    EXPECT_FLOAT_EQ(gQuads[0].mPoly.mCorners[2][0], 160.0f);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(gQuads[1 + k].mTexture, EighthSizeScratchPad2.texture) << k;
        // The smoke blur brings its own five weights, repeated for each of the four passes, in
        // place of the defaults.
        EXPECT_EQ(gQuads[1 + k].mPoly.mColours[0] & 0xFF, smokeBlurDistribution[k % 5]) << k;
    }
    EXPECT_FLOAT_EQ(gQuads[1].mPoly.mCorners[0][1], -1.6f);
    EXPECT_EQ(gQuads[21].mMode, QUAD_COPY);
    EXPECT_EQ(gQuads[21].mTexture, EighthSizeScratchPad.texture);
    EXPECT_EQ(gQuads[22].mMode, QUAD_SMOKE);
    EXPECT_EQ(gQuads[22].mTexture, EighthSizeScratchPad2.texture);
    // The last quad is sized by player 1's target of 640 pixels, whereas the depth restore above
    // was sized by the glow target's 160.
    EXPECT_FLOAT_EQ(gQuads[22].mPoly.mCorners[2][0], 640.0f);
    EXPECT_EQ(gQuadMaps.mSmokeCapture, EighthSizeI8.texture);
}

TEST(Orthographic, TheFrontEndLayoutFollowsTheWidescreenOption) {
    RenderTest::Get();
    const float k = sImageAdj[2];
    gTheDALManager.Init();
    gTheDALManager.ServeInt(5065, 0); // the options interface lies above this binary
    // Each flag starts at the opposite of the expected answer, so the checks fail if the call
    // leaves it unwritten.
    bool ready = false, wide = true;
    eRecalculateOthographicProjection(true, &ready, &wide, 99994.0f);
    EXPECT_TRUE(ready);
    EXPECT_FALSE(wide);
    EXPECT_FLOAT_EQ(viewMOrthographic[0][0], k * 560.0f / 540.0f);
    EXPECT_FLOAT_EQ(viewMOrthographic[1][1], k * 480.0f / 448.0f);
    // Half of the width left over, which keeps the scaled picture centred. With k at 1 the scale
    // is 1.037 and the offset about -11.85.
    EXPECT_FLOAT_EQ(viewMOrthographic[0][3], 0.5f * (640.0f - 640.0f * k * 560.0f / 540.0f));
    EXPECT_FLOAT_EQ(viewMOrthographic[2][3], 99994.0f);
    // Unforced and unchanged: kept as it is, depth included.
    eRecalculateOthographicProjection(false, nullptr, nullptr, 10.0f);
    EXPECT_FLOAT_EQ(viewMOrthographic[2][3], 99994.0f);
    // The option turned on: rebuilt narrower without being forced.
    gTheDALManager.SetInt(5065, 1);
    eRecalculateOthographicProjection(false, &ready, &wide, 0.0f);
    EXPECT_TRUE(wide);
    EXPECT_TRUE(WasWidescreen);
    EXPECT_FLOAT_EQ(viewMOrthographic[0][0], k * 438.54388f / 540.0f);
    // The call passed a depth of 0, but 10 is what the matrix holds: a zero is not stored as
    // given.
    EXPECT_FLOAT_EQ(viewMOrthographic[2][3], 10.0f);
    gTheDALManager.SetInt(5065, 0);
    // Both output pointers may be null. Switching the option back is again enough to cause a
    // rebuild, and it leaves the globals in the normal layout.
    eRecalculateOthographicProjection(false, nullptr, nullptr, 10.0f);
    EXPECT_FALSE(WasWidescreen);
    EXPECT_FLOAT_EQ(viewMOrthographic[0][0], k * 560.0f / 540.0f);
    gTheDALManager.Unserve(5065);
}

TEST(Captures, SetUpAndNames) {
    RenderTest::Get();
    cCaptureBuffer none;
    none.Init(0, 0, 64, 64, 8, 0, false);
    // A buffer without memory reports a size of 0 x 0 instead of the 64 x 64 asked for, yet it
    // still has a texture and counts as initialised.
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(none.pixels, nullptr);
    EXPECT_EQ(none.texture->mWidth, 0);
    EXPECT_TRUE(none.initialised);
    none.CaptureEFB(false, false, GX_TF_RGBA8, true); // no memory: nothing copied

    // A capture copies only while its rectangle fits the memory it was made with.
    auto copies = [] {
        // The flush sends queued commands to the recorder before they are counted. Clearing
        // afterwards makes each call report only the copies made since the one before.
        GXFlush();
        int n = 0;
        for (GxOp op : RenderTest::Get().mRecorder.mOps) n += op == GxOp::CopyTex;
        RenderTest::Get().mRecorder.Clear();
        return n;
    };
    cCaptureBuffer b;
    b.Init(0, 0, 160, 120, GX_TF_RGBA8, 11, false);
    // Called for its clearing alone, so that copies recorded earlier do not enter the next count.
    copies();
    b.CaptureEFB(false, true, GX_TF_RGBA8, true);
    EXPECT_EQ(copies(), 1);
    // At four bytes a pixel, 320 x 120 needs 153600 bytes, twice the 76800 that 160 x 120 was
    // given.
    b.width = 320; // grown past its memory
    b.CaptureEFB(false, false, GX_TF_RGBA8, true);
    EXPECT_EQ(copies(), 0);
    b.width = 160;
    b.CaptureEFB(false, false, GX_TF_I8, true); // a narrower format within the memory
    EXPECT_EQ(copies(), 1);

    // The start-up's maps.
    EXPECT_EQ(ReflectMap.count, 1);
    EXPECT_EQ(QSizeScratchPad.colour.width, 320);
    EXPECT_EQ(bGetMallocSize(QSizeScratchPad.colour.pixels), 320 * 240 * 4);
    // Two bytes a pixel for the depth copy, against four for the RGBA8 colour above and one for
    // the full-size intensity below.
    EXPECT_EQ(bGetMallocSize(QSizeI8_Z8.depth.pixels), 320 * 240 * 2);
    EXPECT_EQ(bGetMallocSize(FullSizeIntensity.pixels), 640 * 480);
    EXPECT_STREQ(EighthSizeI8.texture->mName, "GLIMMOR eighth I8");
    EXPECT_EQ(SpecularMap.buffers[1].texture->mPlatInfo->GetTexFormat(), u32(GX_TF_RGB565));

    // The sphere's hemisphere fits the static buffer.
    ASSERT_TRUE(SphereMap.initialised);
    EXPECT_EQ(SphereMap.displayListSize, 20160u);
    EXPECT_EQ(SphereMap.faces[3].width, 128);

    struct Case {
        int mTrack;
        const char* mName;
    };
    for (const Case& c : {Case{7071, "GL_SKY_2P_ENVMAP_04"}, Case{7060, "GL_SKY_2P_ENVMAP_01"}, Case{7000, "GL_SKY_2P_ENVMAP_01"},
                          Case{7131, "GL_SKY_2P_ENVMAP_02"}, Case{7170, "GL_SKY_2P_ENVMAP_03"}}) {
        EXPECT_STREQ(GetStaticEnvmapName(c.mTrack), c.mName) << c.mTrack;
        // The hash has to match the name for the same track, so the two lookups cannot drift
        // apart.
        EXPECT_EQ(GetStaticEnvmapHash(c.mTrack), bStringHash(c.mName));
    }
    char name[32];
    EXPECT_TRUE(eFormatCarSelectEnvMapName(name, int(sizeof(name)), "GARAGE1"));
    EXPECT_STREQ(name, "GARAGE1_CARSELECTENVMAPWII");
    // The name has 26 characters and needs 27 bytes with its terminator, so it fits in 32 but not
    // in 20. On failure the earlier text is replaced by an empty string, not by a cut-off name.
    EXPECT_FALSE(eFormatCarSelectEnvMapName(name, 20, "GARAGE1")) << "too long for the buffer";
    EXPECT_STREQ(name, "");
}

} // namespace screen_effects_test
