// The display frame: once per main-loop frame every drawable view goes
// through the fixed order of passes, and the previous frame is presented.
// Passes whose drawing belongs to later parts of the renderer call their
// entry points here (render_internal.h) and mark the pass trace.
#include <cstring>
#include <initializer_list>

#include "sim/iface/camera.h"
#include "foundation/base/ticker.h"
#include "platform/mtx.h"
#include "render/shading/sun_and_sky.h"
#include "render/assets/mipmap_tuner.h"
#include "render/assets/texture_anim.h"
#include "render/assets/texture_plat.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_flare.h"
#include "render/shading/shading_setups.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_internal.h"
#include "render/engine/render_target.h"
#include "render/engine/render_state.h"
#include "render/engine/screen_effects.h"
#include "render/engine/screen_quad.h"
#include "render/shading/env_map.h"
#include "render/engine/view.h"
#include "render/effects/lens_flare.h"
#include "render/effects/racing_line.h"
#include "render/effects/rain.h"
#include "render/effects/visual_treatment.h"

// Once a frame, eDisplayFrame reads the game-flow state, the movie flag and the no-display switch
// into one FrameState, which steers the passes it goes to. It fixes the view mode and feature
// switches first, then the cameras and matrices, and only then draws: specular sky and environment
// faces are captured first, the world and object passes follow, and the late effects, front end
// and fades go on top. Race frames make one trip through the world and object passes, front-end
// frames three that are blended together. The sun's screen position, the colour arrays and the
// bloom counters are globals that carry values from one step, or one frame, to the next.
u8 SunColor[3] = {0, 0, 0}, AmbientColor[3] = {0, 0, 0}, SmokeAmbientColor[3] = {0, 0, 0},
   KColorWorldSpecular[3] = {0, 0, 0}, WorldDarkenScale[3] = {255, 255, 255}, WorldLightingMaxColor[3] = {255, 255, 255};
const u8 SmokeBaseColor[4] = {195, 195, 195, 255};
u8 blendFacCounter = 0, worldDarkenFacCounter = 0;
u8 roadSpecSunInView[2] = {0, 0};
float Player1SunScreenPos[2] = {0.0f, 0.0f};

const float antialiasOffset[4][2] = {{0.1f, 0.3f}, {0.3f, -0.1f}, {-0.1f, -0.3f}, {-0.3f, 0.1f}};
// Alphas out of 255 for the image kept so far. The second pass keeps 128/255, about 1/2, of the
// first; the third keeps 170/255 = 2/3 of that mean, so each of the three images ends with a
// weight of about 1/3.
const u8 antialiasBlendingFac[3] = {128, 170, 191};

namespace {

// Filled once in eDisplayFrame and passed on by const reference, so the passes of a frame agree on
// its conditions. mInRace and mFrontEnd are never both set, as they test one state value against 6
// and 3.
struct FrameState {
    // State 6 with no movie playing; a movie during a race clears this, while mFrontEnd can be set
    // together with mMovie.
    bool mInRace;
    bool mFrontEnd;
    bool mMovie;
    bool mUnseen; // eNoFrameSeen: only what other parts read of the frame is built
};

bool sNoFrameSeen = false;

View& V(int id) { return View::sViews[id]; }

// The order of the tests matters: the target pointer is checked before its active flag is read.
bool Drawable(const View& v) { return v.IsActive() && v.mRenderTarget && v.mRenderTarget->mActive; }

// Clamps before the cast, because converting a float whose whole part does not fit a u8 is
// undefined in C++. The fraction is cut off, so 254.9 gives 254.
u8 ClampByte(float v) { return static_cast<u8>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v); }
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// GX holds one current projection, and motion blur replaces it with a screen-quad one between the
// world and object passes. Each pass that draws a view in perspective therefore loads that view's
// matrix again.
void LoadProjection(View& v) {
    GXSetProjection(v.mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
    GXFlush();
}

// Must run after the view mode is settled and before anything reads the switches. They are
// rewritten every frame, so a value set elsewhere lasts only until the next call.
void SetFeatureSwitches(bool split) {
    EnableLODZ = split ? 0 : 1;
    DrawCarsReflections = split ? 0 : 1;
    EnableMinimalEnvMap = 0;
    EnableEnvMap = split ? 0 : 1;
    BloomEnable = split ? 0 : 1;
    SmokeEnable = split ? 0 : 1;
    RenderHorizonFogEnable = split ? 0 : 1;
    SmearDistanceMultiplier = split ? 0.8f : 2.0f;
    // Bloom is off in split screen, so eStepBloomCounters no longer writes these two arrays.
    // Without this reset the darkening of the last single-view frame would stay on the world.
    if (split)
        for (int c = 0; c < 3; ++c) WorldLightingMaxColor[c] = WorldDarkenScale[c] = 255;
}

// Clip overrides of the frame's matrices (0 keeps the camera's own).
void ClipOverrides(int id, float& nearZ, float& farZ) {
    nearZ = farZ = 0.0f;
    // The order of the branches matters: the last one takes any id from 3 up that nothing earlier
    // matched. The glow views return first to keep both zeros, and player 2's reflection drops
    // through to that last test when EnableRainIn2P is off.
    if (id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D) farZ = 80.0f; // EnvMapScreenZ
    else if (id == EVIEW_PLAYER1_GLOW || id == EVIEW_PLAYER2_GLOW) return;
    else if (id == EVIEW_PLAYER1_REFLECTION || (id == EVIEW_PLAYER2_REFLECTION && EnableRainIn2P) ||
             id == EVIEW_PLAYER1_SPECULAR || id == EVIEW_PLAYER2_SPECULAR)
        farZ = 620.0f;
    else if (id >= 3) nearZ = 0.5f, farZ = 160.0f;
}

// Builds a matrix that projects a point to texture coordinates. The scales 0.5 and -0.5 with
// offsets of 0.5 turn the view's -1..1 range into 0..1 with t flipped: the right edge gives s = 1,
// the top edge t = 0.
void SpecularProjection(View& v, bMatrix4& out) {
    float fov = v.mFieldOfView; // last frame's
    // Written as a negated range test so that a NaN is replaced by 90 degrees too, along with
    // zero, negative and over-wide angles.
    if (!(fov > 0.0f && fov <= 180.0f)) fov = 90.0f;
    Mtx m;
    C_MTXLightPerspective(m, fov, v.mPlatInfo->mAspectRatio, 0.5f, -0.5f, 0.5f, 0.5f);
    float(*r)[4] = out.Rows();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) r[i][j] = m[i][j];
    // C_MTXLightPerspective fills only three rows; the fourth is set to 0 0 0 1 to complete the 4
    // x 4 matrix.
    r[3][0] = r[3][1] = r[3][2] = 0.0f, r[3][3] = 1.0f;
}

void BuildViewMatrices() {
    for (int id = 0; id < NUM_RENDER_VIEWS; ++id) {
        View& v = V(id);
        // Cleared before the active test, so that an inactive view does not keep a pointer from an
        // earlier frame. The player views are linked again after the loop.
        v.mPlatInfo->mReflectionView = nullptr;
        if (!v.IsActive()) continue;
        // Has to come before CalculateViewMatricies for the same view, since it works from the
        // field of view left by the frame before.
        if (id == EVIEW_PLAYER1_SPECULAR) SpecularProjection(v, Player1SpecularProjection);
        if (id == EVIEW_PLAYER2_SPECULAR) SpecularProjection(v, Player2SpecularProjection);
        float nearZ, farZ;
        ClipOverrides(id, nearZ, farZ);
        eViewPlatInfo::CalculateViewMatricies(&v, nearZ, farZ, 0.0f);
    }
    V(EVIEW_PLAYER1).mPlatInfo->mReflectionView = &V(EVIEW_PLAYER1_REFLECTION);
    V(EVIEW_PLAYER1).mPlatInfo->mSpecularView = &V(EVIEW_PLAYER1_SPECULAR);
    V(EVIEW_PLAYER2).mPlatInfo->mReflectionView = EnableRainIn2P ? &V(EVIEW_PLAYER2_REFLECTION) : nullptr;
    V(EVIEW_PLAYER2).mPlatInfo->mSpecularView = &V(EVIEW_PLAYER2_SPECULAR);
}

// Called only for race frames, so outside a race the three arrays keep their last values. Sun and
// ambient are limited to 0..1 and truncated: 0.5 becomes 127.
void SunColours() {
    float dir[3], visibility, sun[3], ambient[3];
    eSunState(dir, visibility, sun, ambient);
    for (int c = 0; c < 3; ++c) {
        SunColor[c] = static_cast<u8>(255.0f * Clamp01(sun[c]));
        AmbientColor[c] = static_cast<u8>(255.0f * Clamp01(ambient[c]));
        // Clamped: a bright ambient would otherwise wrap the byte to a dark smoke.
        SmokeAmbientColor[c] = ClampByte(SmokeBaseColor[c] + 25.0f * ambient[c]);
    }
}

// Captures the sky for each player's specular view, but only when the sun is not well behind the
// camera. roadSpecSunInView records the outcome per player; a view that is not drawable leaves its
// flag as it was.
void SpecularSky(const FrameState& f) {
    for (int p = 0; p < 2; ++p) {
        View& specularView = V(EVIEW_PLAYER1_SPECULAR + p);
        if (!Drawable(specularView)) continue;
        float dir[3], visibility, sun[3], ambient[3];
        eSunState(dir, visibility, sun, ambient);
        const Camera* cam = V(EVIEW_PLAYER1 + p).mCamera;
        // Without a camera the direction is zero, so the dot product is 0, which passes the -0.25
        // test, and the sky is still captured.
        const bVector3 c = cam ? cam->GetDirection() : bVector3(0.0f, 0.0f, 0.0f);
        const float dot = dir[0] * c.x + dir[1] * c.y;
        // With both directions level and of unit length, -0.25 lets the sun be up to about 104
        // degrees away from where the camera looks. The front end captures at any angle.
        if (!(dot > -0.25f || f.mFrontEnd)) {
            roadSpecSunInView[p] = 0;
            continue;
        }
        eSetCurrentRenderTarget(specularView.mRenderTarget);
        LoadProjection(specularView);
        if (EnableSky) eRenderSky(&specularView);
        eFlushBuckets(&specularView);
        SpecularMap.buffers[p].CaptureEFB(true, false, GX_TF_RGB565, true);
        eTrace("specular sky", specularView.mID);
        roadSpecSunInView[p] = 1;
        // One colour shared by both players. In a race SunColours has already filled SunColor for
        // this frame.
        std::memcpy(KColorWorldSpecular, SunColor, 3);
    }
}

// Face n uses view EVIEW_ENVMAP0F + n and buffer SphereMap.faces[n], so the view ids must stay
// consecutive and in the order of the sphere map's per-face rotation tables. A face that is not
// drawable keeps its earlier capture.
void EnvironmentMap(const FrameState& f) {
    for (int face = 0; face < 6; ++face) {
        View& v = V(EVIEW_ENVMAP0F + face);
        if (!Drawable(v)) continue;
        if (f.mUnseen) {
            // A prop drawn in a face counts as seen, which its simulation is told.
            if (!EnableMinimalEnvMap) RenderWorldModels(&v, 0);
            continue;
        }
        eClearCachedTextureState();
        eSetCurrentRenderTarget(v.mRenderTarget);
        LoadProjection(v);
        if (!EnableMinimalEnvMap) {
            eRenderSky(&v);
            if (gRenderHooks.mStuffScenery) gRenderHooks.mStuffScenery(&v, 1);
            RenderWorldModels(&v, 0);
        }
        eRenderWorldLightFlares(&v, 1);
        eRenderLightFlarePool(&v);
        RenderVehicleFlares(&v, 0, 1);
        eFlushBuckets(&v);
        // Each face is copied out, with a clear asked for, before the next one is drawn, because
        // all six are rendered through the same EFB.
        SphereMap.faces[face].CaptureEFB(true, false, GX_TF_RGB5A3, true);
        eTrace("environment map face", v.mID);
    }
    // Waits until the loop is over, as the fold reads all the face textures.
    if (!f.mUnseen) SphereMap.BuildSphereMap();
    // The fold works with a light of its own, so lighting is switched off again for the passes
    // that follow.
    eLight_NoLighting(true);
}

void WorldPass(const FrameState& f, int pass) {
    for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)}) {
        View& v = V(id);
        if (!Drawable(v)) continue;
        if (f.mUnseen) {
            // The props' being drawn is told to their simulation; the rest is only drawing.
            RenderClans(&v);
            if (gRenderHooks.mRenderVisibleZones) gRenderHooks.mRenderVisibleZones(&v);
            if (bBestLineOn) RenderBestLine(&v);
            RenderWorldModels(&v, 0);
            eFlushBuckets(&v);
            eTrace("world", id, pass);
            continue;
        }
        // The sub-pixel shift applies to the front end only, where pass runs from 0 to 2 and picks
        // the offset. A race makes a single unshifted pass.
        if (f.mFrontEnd) eSetCurrentRenderTarget(v.mRenderTarget, antialiasOffset[pass][0], antialiasOffset[pass][1]);
        else eSetCurrentRenderTarget(v.mRenderTarget);
        LoadProjection(v);
        if (EnableSky) eRenderSky(&v);
        eFlushBuckets(&v);
        if (gRenderHooks.mStuffScenery) gRenderHooks.mStuffScenery(&v, 0x20);
        eFlushBuckets(&v);
        RenderClans(&v);
        if (gRenderHooks.mRenderVisibleZones) gRenderHooks.mRenderVisibleZones(&v);
        if (bBestLineOn) RenderBestLine(&v);
        RenderWorldModels(&v, 0);
        eRenderWorldLightFlares(&v, 0);
        eRenderLightFlarePool(&v);
        eFlushBuckets(&v);
        eTrace("world", id, pass);
    }
}

// Runs between the world and object passes, so cars, particles and sprites drawn later are not in
// the picture it smears. One half-size capture serves both players.
void MotionBlur() {
    eSetCopyFilter(6, true);
    // No clear is asked for here: the object pass still has to draw over the full-size picture in
    // the EFB.
    QSizeScratchPad.colour.CaptureEFB(false, true, GX_TF_RGBA8, true);
    for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)}) {
        View& v = V(id);
        if (!Drawable(v)) continue;
        eSetCurrentRenderTarget(v.mRenderTarget);
        eSetOrthographicScreenQuadProjection(v.mRenderTarget);
        const int smeared = eMotionBlurEffect(&v);
        eTrace("motion blur", id, smeared);
    }
}

// Steps the counters even when nothing is shown, then skips the drawing. In the front end it is
// called in each of the three passes, so the counters move three steps a frame there, against one
// in a race.
void Bloom(const FrameState& f) {
    View& v = V(EVIEW_PLAYER1);
    // With no camera there is no angle to the sun, so the counters hold their values.
    if (!v.mCamera) return;
    float dir[3], visibility, sun[3], ambient[3];
    eSunState(dir, visibility, sun, ambient);
    const bVector3& c = v.mCamera->GetDirection();
    eStepBloomCounters(dir[0] * c.x + dir[1] * c.y + dir[2] * c.z, visibility);
    if (f.mUnseen) return;
    eSetCurrentRenderTarget(eGetRenderTarget(10));
    eRenderBloomQuads(&v);
    // Goes back to player 1's target so that what follows does not draw into target 10.
    eSetCurrentRenderTarget(v.mRenderTarget);
    eTrace("bloom", EVIEW_PLAYER1, blendFacCounter);
}

void ObjectPass(const FrameState& f, int pass) {
    for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)}) {
        View& v = V(id);
        if (!Drawable(v)) continue;
        // Uses the same offset as WorldPass did for this pass number; otherwise the cars would sit
        // slightly off the world in the blended image.
        if (f.mFrontEnd) eSetCurrentRenderTarget(v.mRenderTarget, antialiasOffset[pass][0], antialiasOffset[pass][1]);
        else eSetCurrentRenderTarget(v.mRenderTarget);
        LoadProjection(v);
        if (gRenderHooks.mRenderGpsArrows) gRenderHooks.mRenderGpsArrows(&v);
        // Unseen, the cars still go through their drawing: whether each was
        // in view, and how near, reaches its simulation, and it starts the
        // contrails; the particles report what they drew.
        RenderCars(&v, 0, 0);
        if (f.mFrontEnd) RenderFrontEndCars(&v, 0, 0);
        eFlushBuckets(&v);
        RenderEmitters(&v, 0);
        RenderLightStreaks(&v);
        RenderSprites(&v);
        eFlushBuckets(&v);
        if (!f.mUnseen) {
            RenderVehicleFlares(&v, 0, 0);
            RenderFEFlares(&v, 0);
            if (gRenderHooks.mRenderCarNames) gRenderHooks.mRenderCarNames(&v);
            eFlushBuckets(&v);
        }
        eTrace("objects", id, pass);
    }
}

// After the object pass of pass n: blend the running mean over the new image
// (1/2, then 2/3), and keep the result for the next pass.
void AntiAlias(int pass) {
    // Pass 0 has no kept image yet, so there is nothing to blend.
    if (pass > 0) {
        eSetCurrentRenderTarget(V(EVIEW_PLAYER1).mRenderTarget);
        eAntiAliasBlend(&V(EVIEW_PLAYER1), antialiasBlendingFac[pass - 1]);
        eTrace("anti-alias blend", EVIEW_PLAYER1, antialiasBlendingFac[pass - 1]);
    }
    // The last pass is not captured: its blended result stays in the EFB, where the late passes
    // and the front end draw over it. The earlier captures ask for a clear, which readies the
    // buffer for the next pass.
    if (pass < 2) {
        eSetCopyFilter(0, false);
        FullSizeScratchPad.CaptureEFB(true, false, GX_TF_RGBA8, true);
        eTrace("anti-alias capture", -1, pass);
    }
}

void LatePasses(const FrameState& f) {
    View& p1 = V(EVIEW_PLAYER1);
    if (f.mUnseen) {
        if (f.mInRace) MakeLensFlareAsTestWould();
        return;
    }
    if (RenderHorizonFogEnable && f.mInRace && Drawable(p1)) {
        eSetCopyFilter(1, false);
        eRenderHorizonFog(&p1);
        eTrace("horizon fog", EVIEW_PLAYER1);
    }
    if (f.mInRace) {
        eSetCurrentRenderTarget(p1.mRenderTarget);
        // Loads the pair that eDisplayFrame set back to depth 10 after the sun probe.
        eSetOrthographicMatrixToHW();
        TestLensFlare();
        eRenderSun(&p1, Player1SunScreenPos[0], Player1SunScreenPos[1]);
        eTrace("sun", EVIEW_PLAYER1);
    }
    if (SmokeEnable && f.mInRace && EmitterHasGeometryParticles() && Drawable(V(EVIEW_PLAYER1_GLOW))) {
        eRenderSmoke(&p1);
        eTrace("smoke", EVIEW_PLAYER1);
    }
    View& flailer = V(EVIEW_FLAILER);
    if (f.mInRace && gRenderHooks.mScreenEffectActive && gRenderHooks.mScreenEffectActive(&p1, 4) && Drawable(flailer)) {
        eSetCurrentRenderTarget(flailer.mRenderTarget);
        eSetOrthographicScreenQuadProjection(flailer.mRenderTarget);
        eFEBlurEffect(&flailer);
        eTrace("full-screen blur", EVIEW_FLAILER);
    }
}

} // namespace

void eStepBloomCounters(float d, float sunVisibility) {
    // Negative and tiny values count as facing away from the sun, which keeps the bloom target
    // between 65 and 75 for d up to 1.
    if (d < 0.005f) d = 0.0f;
    const u8 bloomTarget = static_cast<u8>(static_cast<int>(10.0f * d) + 65);
    if (blendFacCounter < bloomTarget) blendFacCounter = static_cast<u8>(blendFacCounter + 3);
    else if (blendFacCounter > bloomTarget) blendFacCounter = static_cast<u8>(blendFacCounter - 3);
    // d^10 from the float's bits: the exponent field makes 10 b - 9 b(1) a
    // power of ten of the value (close enough for a darkening weight).
    float c = d < 0.01f ? 0.01f : d > 1.0f ? 1.0f : d;
    s32 b;
    std::memcpy(&b, &c, 4);
    // For d = 0.5 the bits lie 8388608 below those of 1.0; ten times that distance gives exactly
    // 2^-10, which is 0.5^10. The floor of 0.01 on c is needed because the bits of 0 would give a
    // result outside the s32 range.
    const s32 r = static_cast<s32>(10LL * b - 9LL * 1065353216LL);
    float p;
    std::memcpy(&p, &r, 4);
    if (!(p >= 0.01f)) p = 0.01f;
    if (p > 1.0f) p = 1.0f;
    const float dark = Clamp01((1.0f - sunVisibility) + (1.0f - p));
    // Lies between 30 and 255. Looking straight at a fully visible sun gives 30; a fully visible
    // sun behind the camera gives p = 0.01, dark = 0.99 and a target of 222 + 30 = 252; a hidden
    // sun gives 255.
    const u8 darkTarget = static_cast<u8>(static_cast<int>(225.0f * dark) + 30);
    // Moves only when at least 5 away, so a step of 5 can land on the target but not pass it, and
    // the byte cannot wrap at 255.
    if (worldDarkenFacCounter + 4 < darkTarget) worldDarkenFacCounter = static_cast<u8>(worldDarkenFacCounter + 5);
    else if (worldDarkenFacCounter - 4 > darkTarget) worldDarkenFacCounter = static_cast<u8>(worldDarkenFacCounter - 5);
    const u8 cnt = worldDarkenFacCounter;
    for (int i = 0; i < 3; ++i) {
        WorldDarkenScale[i] = cnt;
        // The factor is slightly under 1/255 and the product is truncated, so a non-zero count
        // comes out one lower: 30 gives 29, 255 gives 254.
        WorldLightingMaxColor[i] = static_cast<u8>(static_cast<int>(255.0f * (0.00392156f * cnt)));
    }
}

namespace {
// A frame of nothing but one system screen's own drawing.
void eDisplayScreenOnly(void (*draw)(), const char* step) {
    // Returns without drawing when GX is not up or the hook is not installed. This path does not
    // advance eFrameCounter or swap the frame memory.
    if (!eIsGXInitialized() || !draw) return;
    eBeginScene();
    draw();
    eInitGXlite();
    eTrace(step);
    eEndScene();
}
} // namespace

void eDisplayModalFrame() { eDisplayScreenOnly(gRenderHooks.mRenderHomeMenu, "home menu"); }

void eDisplayFrame() {
    if (gRenderHooks.mStrapScreenUp && gRenderHooks.mStrapScreenUp()) {
        // The boot notice covers the screen while the start-up loads behind it.
        eDisplayScreenOnly(gRenderHooks.mRenderStrapScreen, "strap screen");
        return;
    }
    if (!eIsGXInitialized()) {
        // Before the renderer's start-up there is nothing to draw into.
        eSwapFrameMallocBuffers();
        // The counter moves on even though nothing is drawn.
        ++eFrameCounter;
        return;
    }
    MipMapTuner::Get().Update();
    eLight_NoLighting(true); // each frame starts unlit, the lighting cache valid
    // Without the hook the state is 0, which is neither race nor front end.
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    FrameState f;
    f.mMovie = gRenderHooks.mIsMoviePlaying && gRenderHooks.mIsMoviePlaying();
    f.mInRace = state == 6 && !f.mMovie;
    f.mFrontEnd = state == 3;
    f.mUnseen = sNoFrameSeen;

    if (f.mInRace) {
        // Last frame's depth is still in the buffer: the probe is tested against it before it is presented.
        // The probe sits just short of the far plane: only open sky lets it through.
        eRecalculateOthographicProjection(true, nullptr, nullptr, 99994.0f);
        eSetOrthographicMatrixToHW();
        // The position is still the one computed last frame, which matches the depth being tested.
        // It is worked out anew further down, once the new matrices exist.
        eCalcSunVisibility(&V(EVIEW_PLAYER1), Player1SunScreenPos[0], Player1SunScreenPos[1]);
        eRecalculateOthographicProjection(true, nullptr, nullptr, 10.0f);
        eTrace("sun visibility", EVIEW_PLAYER1);
        // Puts depth testing and depth writes back on after the probe, before the new frame is
        // drawn.
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    }
    eBeginScene();
    eResetShadingState();
    if (FastForwardEnabled) {
        const int counter = gRenderHooks.mFrameLoopCounter ? gRenderHooks.mFrameLoopCounter() : 0;
        if (FastForwardRate != 0 && counter % FastForwardRate != 0) return;
    }
    Render::PreDisplay();
    if (gRenderHooks.mVideoMode) {
        const int mode = gRenderHooks.mVideoMode();
        if (mode != eCurrentVideoMode) eSetDisplaySystem(mode);
    }
    MaybeChangeViewMode();
    // Comes after MaybeChangeViewMode so that a change of mode takes effect in the same frame.
    SetFeatureSwitches(RenderingViewMode == 3);
    if (IVisualTreatment* look = IVisualTreatment::Get()) {
        look->Update(&V(EVIEW_PLAYER1));
        if (RenderingViewMode == 3) look->Update(&V(EVIEW_PLAYER2));
    }
    // The cameras of the six faces are updated before BuildViewMatrices, which would otherwise
    // give the faces last frame's placement.
    if (EnableEnvMap) eUpdateEnvMapCameras();
    BuildViewMatrices();
    if (f.mInRace) {
        if (Rain* rain = V(EVIEW_PLAYER1).mRain) rain->UpdateWind();
        SunColours();
        bVector2 sun(Player1SunScreenPos[0], Player1SunScreenPos[1]);
        // Needs this frame's matrices, so it follows BuildViewMatrices. The result serves
        // eRenderSun later in this frame and the visibility probe at the start of the next.
        eCalcSunScreenPosition(&V(EVIEW_PLAYER1), &sun);
        Player1SunScreenPos[0] = sun.x, Player1SunScreenPos[1] = sun.y;
    }
    // The world's light reaches only the drawn scenery.
    if (!f.mUnseen)
        for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)})
            if (V(id).IsActive()) V(id).SetupWorldLightContext();
    if (!f.mMovie) {
        // Kept unseen: the culling's section look-ups reorder the drivable sections' list, and it places
        // the scenery's light flares.
        SetupWorldCulling(nullptr);
        if (!f.mUnseen) SpecularSky(f);
        if (EnableEnvMap && f.mInRace) EnvironmentMap(f);
        eSetPixelFormat(eGetRenderMode().aa ? 2 : 0, 0);
        for (int pass = 0;;) {
            WorldPass(f, pass);
            if (f.mInRace && !f.mUnseen) MotionBlur();
            if (BloomEnable && (f.mInRace || f.mFrontEnd)) Bloom(f);
            ObjectPass(f, pass);
            if (!f.mFrontEnd) break;
            AntiAlias(pass);
            if (++pass >= 3) break;
        }
        LatePasses(f);
    }
    // The colour grading, a quadrant at a time; a desaturation word of 0 turns it off.
    if (IVisualTreatment::Get() && gQuadMaps.mVisualTreatmentColour != 0 && (f.mInRace || f.mFrontEnd) && !f.mUnseen) {
        // Relies on the four quadrant view ids being consecutive, starting at the top left.
        for (int q = 0; q < 4; ++q) eRenderVisualTreatment(&V(EVIEW_QUADRANT_TOP_LEFT + q));
        eResetIndirectTextureSetup();
        eTrace("visual treatment", EVIEW_PLAYER1);
    }
    View& flailer = V(EVIEW_FLAILER);
    if (Drawable(flailer)) {
        eSetCurrentRenderTarget(flailer.mRenderTarget);
        eRenderFrontEndOverlay(&V(EVIEW_PLAYER1));
        eFacePixelate(&V(EVIEW_PLAYER1));
        // Set only around the front end's hook, so code called from there can tell it apart from
        // the rest of the frame.
        CurrentlyRenderingFENG = 1;
        if (gRenderHooks.mRenderFrontEnd) gRenderHooks.mRenderFrontEnd();
        CurrentlyRenderingFENG = 0;
        eTrace("front end", EVIEW_FLAILER);
    }
    // The flash and the fade run even when the frame is unseen; only the race test guards them.
    if (f.mInRace) eScreenFlash();
    if (f.mInRace) eFadeToColor();
    eDisplayLetterBoxes();
    eDisplaySafezone();
    eDisplayEnvRenderTargets(&V(EVIEW_PLAYER1));
    eSetCurrentRenderTarget(nullptr);
    if (gRenderHooks.mHomeMenuExists && gRenderHooks.mHomeMenuExists()) {
        if (gRenderHooks.mRenderHomeMenu) gRenderHooks.mRenderHomeMenu();
        eInitGXlite();
        eTrace("home menu");
    }
    eEndScene();
    eSwapFrameMallocBuffers();
    eSwapDynamicFrameMemory();
    Render::PostDisplay();
    ++eFrameCounter;
}

int eGetFrameCounter() { return eFrameCounter; }

void eSetNoFrameSeen(bool on) { sNoFrameSeen = on; }
bool eNoFrameSeen() { return sNoFrameSeen; }

int Render::NumCopsActiveView = 0, Render::NumCopsActiveTotal = 0, Render::NumCopsActiveCherry = 0;
float Render::RenderModifier = 1.0f;

void Render::PreDisplay() {
    // The player cars' render state, the sun's flare and the light flares' parameters join here.
    if (gRenderHooks.mTickScreenEffects) gRenderHooks.mTickScreenEffects();
    SunAndSky::Update();
    UpdateLightFlareParameters();
    View& p1 = V(EVIEW_PLAYER1);
    // Last frame's counts are published before the view's own are zeroed, so the globals lag one
    // frame behind and the view counts from zero again.
    NumCopsActiveView = p1.mNumCopsInView;
    NumCopsActiveTotal = p1.mNumCopsTotal;
    NumCopsActiveCherry = p1.mNumCopsCherry;
    p1.mNumCopsInView = p1.mNumCopsTotal = p1.mNumCopsCherry = 0;
    // Each car counted takes off 0.2: three give 0.4, while four would give 0.2 and are held at
    // 0.25.
    RenderModifier = 1.0f - 0.2f * float(NumCopsActiveCherry);
    if (RenderModifier < 0.25f) RenderModifier = 0.25f;
}

void Render::PostDisplay() {
    UpdateTextureAnimations();
    if (gRenderHooks.mUpdateAllScreenEffects) gRenderHooks.mUpdateAllScreenEffects();
    // The flushed callback runs only if the query hook exists and answers true; the short-circuit
    // keeps a null hook from being called.
    if (gRenderHooks.mQueryFlushAccumulationBuffer && gRenderHooks.mQueryFlushAccumulationBuffer() &&
        gRenderHooks.mAccumulationBufferFlushed)
        gRenderHooks.mAccumulationBufferFlushed();
    // Comes after the frame's drawing, because the environment faces and the world pass both draw
    // from the same flare pool.
    eResestLightFlarePool();
}
