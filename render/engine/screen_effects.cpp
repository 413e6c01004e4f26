// Screen effects: quads in screen pixels over a target, drawn with the
// screen-quad modes from the capture buffers.
#include "render/engine/screen_effects.h"

#include <cmath>
#include <initializer_list>

#include "platform/gx/gx.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_state.h"
#include "render/engine/render_target.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/effects/emitter_system.h"
#include "render/effects/visual_treatment.h"
#include "render/engine/render_internal.h"
#include "sim/iface/camera.h"

// Distance, alpha and per-player switch of each smear layer: the further a layer reaches, the
// fainter it is. The switches are live state, not constants: eMotionBlurEffect rewrites those of
// stages 4 and 5, which start off and belong to the nitrous boost.
eSmearStage eSmearStages[6] = {{2.3f, 50, {true, true}},  {6.4f, 35, {true, true}},   {8.8f, 28, {true, true}},
                               {11.4f, 17, {true, true}}, {22.0f, 8, {false, false}}, {40.0f, 4, {false, false}}};
// With these values the alpha scale is 0 up to speed 15, reaches 1 at 45 and stops growing at 1.3,
// which is speed 54.
float SmearMinRired = 15.0f, SmearMaxRired = 45.0f, SmearMaxAlphaScale = 1.3f, SmearNOSAlphaBonus = 1.3f;
int NOStimer = 45;
const u8 gaussianBlurWeight[5] = {15, 62, 97, 62, 15};
const u8 bloomGaussianBlurWeight[5] = {30, 62, 97, 62, 30};
void (*gScreenEffectQuadObserver)(int, const ePoly&, TextureInfo*) = nullptr;

namespace {

constexpr float kScreenQuadDepth = 65535.0f;
constexpr u8 kSmearBaseColour = 150;
constexpr int kFEnumSmears = 5;

// One nitrous state for each player, carried from call to call of eMotionBlurEffect.
eNosState sNos[2];

u32 Rgba(u8 r, u8 g, u8 b, u8 a) { return u32(r) << 24 | u32(g) << 16 | u32(b) << 8 | a; }

// The common gate of the view effects. The view and its target have separate active flags and both
// must be set; a null view or a view without a target fails too.
bool EffectViewDrawable(const View* v) { return v && v->IsActive() && v->mRenderTarget && v->mRenderTarget->mActive; }

// Corners run top left, top right, bottom right, bottom left. UV writes its coordinates in the
// same order, so the two must change together or textures come out twisted.
void Rect(ePoly& p, float x0, float y0, float x1, float y1, float z) {
    const float c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        p.mCorners[i][0] = c[i][0];
        p.mCorners[i][1] = c[i][1];
        p.mCorners[i][2] = z;
        p.mCorners[i][3] = 0.0f;
    }
}

void UV(ePoly& p, float u0, float v0, float u1, float v1) {
    const float t[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) p.mUV[i][0] = t[i][0], p.mUV[i][1] = t[i][1];
}

void Colour(ePoly& p, u32 c) {
    for (u32& k : p.mColours) k = c;
}

// All quads of this file pass through here, so the observer sees each one in drawing order. The
// view may be null, as it is for eScreenQuadReplaceTarget.
void Draw(View* view, ePoly& poly, TextureInfo* texture, int mode) {
    if (gScreenEffectQuadObserver) gScreenEffectQuadObserver(mode, poly, texture);
    eViewPlatInterface::Render(view, &poly, texture, mode);
}

// The default texture of a replacement mode.
TextureInfo* ModeTexture(int mode) {
    switch (mode) {
    case QUAD_COPY:
    case QUAD_VISUAL_TREATMENT: return QSizeScratchPad.colour.texture;
    case QUAD_DEPTH_RESTORE:
    case QUAD_DEPTH_INTENSITY: return QSizeI8_Z8.depth.texture;
    case QUAD_INTENSITY_CLIP: return QSizeAccumulation.colour.texture;
    default: return nullptr;
    }
}

// Sets no projection: the caller must have loaded the target's screen-quad projection first. If no
// texture is given and the mode has no default one, nothing is drawn.
void ReplaceOver(View* view, const eRenderTarget* t, int mode, u32 colour, TextureInfo* texture) {
    if (!texture) texture = ModeTexture(mode);
    if (!texture || !t) return;
    ePoly p;
    const float x = float(t->mX), y = float(t->mY), w = float(t->mWidth), h = float(t->mHeight);
    // Twice the offset: the quad's visible part maps the whole texture onto a target at 0 or at its own size.
    Rect(p, x, y, 2.0f * x + w, 2.0f * y + h, kScreenQuadDepth);
    // A target at x 320 and 320 wide gets a quad from 320 to 960 with u from 0 to 2, so its
    // visible half, 320 to 640, shows u 0 to 1. At x 0 the quad ends at the width and u at 1.
    UV(p, 0.0f, 0.0f, 1.0f + (t->mX > 0 ? 1.0f : 0.0f), 1.0f + (t->mY > 0 ? 1.0f : 0.0f));
    Colour(p, colour);
    Draw(view, p, texture, mode);
}

// A null view, or one other than player 2's, counts as player 0, so the result is a valid index
// for sNos and mEnabled.
int PlayerOf(const View* view) { return view && view->mID == EVIEW_PLAYER2 ? 1 : 0; }

// Captures into a buffer over a rectangle of the EFB, the buffer's own rectangle kept.
void CaptureAt(cCaptureBuffer& b, int x, int y, bool clear, bool half, int format, bool resetDepth) {
    // CaptureEFB takes its source origin from the buffer itself, so the origin is swapped for the
    // call and put back for later users. Width and height stay the buffer's own.
    const int ox = b.x, oy = b.y;
    b.x = x, b.y = y;
    b.CaptureEFB(clear, half, format, resetDepth);
    b.x = ox, b.y = oy;
}

} // namespace

int eScreenQuadReplace(View* view, int mode, u32 colour, TextureInfo* texture) {
    if (!EffectViewDrawable(view)) return 1;
    ReplaceOver(view, view->mRenderTarget, mode, colour, texture);
    return 1;
}

// Tests only the target's active flag, since there is no view to ask. Callers that draw into a
// target not in use this frame must set mActive around the call, as eRenderBloomQuads does.
void eScreenQuadReplaceTarget(const eRenderTarget* target, int mode, u32 colour, TextureInfo* texture) {
    if (!target || !target->mActive) return;
    ReplaceOver(nullptr, target, mode, colour, texture);
}

// ---- the speed smear

eNosState& eGetNosState(int player) { return sNos[player == 1 ? 1 : 0]; }

bool eIsNosEngaged(View* view) {
    if (!view || !view->IsActive()) return false;
    ICameraMover* mover = view->GetCameraMover();
    if (!mover) return false;
    const CameraAnchor* anchor = mover->GetAnchor();
    return anchor && anchor->mNosEngaged;
}

// Linear between the two limits: speed 30 gives (30 - 15) / 30 = 0.5. The result may exceed 1, up
// to SmearMaxAlphaScale, so it is a multiplier and not an alpha.
float eSmearAlphaScale(float s) {
    if (s <= SmearMinRired) return 0.0f;
    const float a = (s - SmearMinRired) / (SmearMaxRired - SmearMinRired);
    return a > SmearMaxAlphaScale ? SmearMaxAlphaScale : a;
}

// Draws up to six shifted, faint copies of the image already in QSizeScratchPad over the view.
// Nothing here captures, so that buffer must be filled beforehand. The nitrous state sets how
// strong and bright the copies are, the camera's velocity where they go.
int eMotionBlurEffect(View* view) {
    if (!EffectViewDrawable(view)) return 1;
    const int player = PlayerOf(view);
    // Worked on as a copy and stored only at the end. A call that returns early because the car is
    // slow leaves the phase, the timer and the stage switches as they were.
    eNosState nos = sNos[player];
    bool stage4 = eSmearStages[4].mEnabled[player], stage5 = eSmearStages[5].mEnabled[player];
    if (eIsNosEngaged(view)) {
        // The rise starts only from NOS_OFF: nitrous engaged again during the fall does not turn
        // it round, and the timer first runs down to 0.
        if (nos.mPhase == NOS_OFF) nos.mPhase = NOS_RISING, nos.mTime = 0;
        stage4 = stage5 = true;
        nos.mLook = true;
    } else if (nos.mPhase != NOS_OFF) {
        nos.mPhase = NOS_FALLING;
        nos.mLook = true;
    } else {
        stage4 = stage5 = false;
        nos.mLook = false;
    }
    // The boost comes in faster than it goes: at 2 a call the timer reaches 45 in 23 calls (46 is
    // clamped), and at 1 a call it takes 45 to fall back. Reaching 0 sets NOS_OFF, and the next
    // call without nitrous clears mLook.
    if (nos.mPhase == NOS_RISING) {
        nos.mTime += 2;
        if (nos.mTime >= NOStimer) nos.mTime = NOStimer, nos.mPhase = NOS_FULL;
    } else if (nos.mPhase == NOS_FALLING) {
        nos.mTime -= 1;
        if (nos.mTime <= 0) nos.mTime = 0, nos.mPhase = NOS_OFF;
    }
    u8 alphas[6], colours[6];
    float bonus = 1.0f;
    for (int i = 0; i < 6; ++i) alphas[i] = eSmearStages[i].mAlpha, colours[i] = kSmearBaseColour;
    if (nos.mLook) {
        // Integer steps that follow the timer: at 23 of 45, stage 4 gets 8 * 23 / 45 = 4 and stage
        // 5 gets 2; at full they reach 8 and 4. NOStimer is the divisor and must not be 0.
        alphas[4] = u8(8 * nos.mTime / NOStimer);
        alphas[5] = u8(4 * nos.mTime / NOStimer);
        // Further layers get brighter, from 150 for stage 0 to 200 for stage 5.
        for (int i = 0; i < 6; ++i) colours[i] = u8(kSmearBaseColour + 10 * i);
        bonus = SmearNOSAlphaBonus;
    }

    const Camera* camera = view->mCamera;
    bVector3 vel = camera ? camera->GetVelocity() : bVector3(0.0f, 0.0f, 0.0f);
    const float sq = vel.x * vel.x + vel.y * vel.y + vel.z * vel.z;
    const float s = sq <= 5e-11f ? 0.0f : std::sqrt(sq);
    const float a = eSmearAlphaScale(s);
    // Also what protects the camera access below: without a camera the velocity is zero, the scale
    // is 0 and the function leaves here.
    if (a < 1.0f / 255.0f) return 0;
    const float(*m)[4] = camera->GetCameraMatrix().Rows();
    // Turns the world velocity into the camera's axes with the 3 by 3 part of the matrix; the
    // translation must not enter a direction. Only the direction is kept, since speed already acts
    // through the alpha.
    bVector3 d(vel.x * m[0][0] + vel.y * m[1][0] + vel.z * m[2][0], vel.x * m[0][1] + vel.y * m[1][1] + vel.z * m[2][1],
               vel.x * m[0][2] + vel.y * m[1][2] + vel.z * m[2][2]);
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d.x /= len, d.y /= len, d.z /= len;
    // Shift factors of the top left corner (a) and the bottom right one (b). A direction of (1, 0,
    // 0) moves both corners sideways alike; (0, 0, 1) moves them by +k and -k, so the quad changes
    // size about its centre.
    const float ax = d.x + d.z, ay = d.y + d.z, bx = d.x - d.z, by = d.y - d.z;

    const eRenderTarget* t = view->mRenderTarget;
    const float x = float(t->mX), y = float(t->mY), w = float(t->mWidth), h = float(t->mHeight);
    // The fallback keeps the divisions by screenH below from dividing by zero.
    const float screenH = float(eGetScreenHeight() > 0 ? eGetScreenHeight() : 480);
    const bool enabled[6] = {eSmearStages[0].mEnabled[player], eSmearStages[1].mEnabled[player],
                             eSmearStages[2].mEnabled[player], eSmearStages[3].mEnabled[player], stage4, stage5};
    for (int i = 0; i < 6; ++i) {
        if (!enabled[i]) continue;
        // With the values above the largest product is 1.3 * 1.3 * 50 = 84.5, cut to 84. Raising
        // the scales or stage alphas so that it passes 255 would wrap in the u8.
        const u8 alpha = u8(int(bonus * a * float(alphas[i])));
        const float k = 2.0f * SmearDistanceMultiplier * eSmearStages[i].mDistance;
        const float left = x + k * ax, top = y + k * ay, right = x + w - 1.0f + k * bx, bottom = y + h - 1.0f + k * by;
        ePoly p;
        Rect(p, left, top, left + std::fabs(right - left), top + std::fabs(bottom - top), kScreenQuadDepth);
        // The texture holds the whole screen, so a split view samples only its own band: a lower
        // half with y 240 and h 240 on a 480 screen takes v from 0.5 to 1.
        UV(p, 0.0f, y / screenH, 1.0f, (y + h) / screenH);
        Colour(p, Rgba(colours[i], colours[i], colours[i], alpha));
        Draw(view, p, QSizeScratchPad.colour.texture, QUAD_MOTION_BLUR);
    }
    sNos[player] = nos;
    eSmearStages[4].mEnabled[player] = stage4;
    eSmearStages[5].mEnabled[player] = stage5;
    return 1;
}

// ---- blurs

int eFEBlurEffect(View* view) {
    // Four passes, vertical on even ones and horizontal on odd ones. Each captures the screen
    // again first, so it blurs the result of the pass before.
    if (!EffectViewDrawable(view)) return 1;
    cCaptureBuffer& b = QSizeScratchPad.colour;
    for (int pass = 0; pass < 4; ++pass) {
        CaptureAt(b, 0, 0, false, true, GX_TF_RGBA8, true);
        for (int k = 0; k < kFEnumSmears; ++k) {
            // The first two quads are shifted by -1.5 pixels and the other three by +1.5; only the
            // weights tell quads of one side apart.
            const float o = k < 2 ? -1.5f : 1.5f;
            const float dx = (pass & 1) ? o : 0.0f, dy = (pass & 1) ? 0.0f : o;
            ePoly p;
            Rect(p, dx, dy, 640.0f + 2.0f * dx, 480.0f + 2.0f * dy, kScreenQuadDepth);
            UV(p, 0.0f, 0.0f, 1.0f, 1.0f);
            Colour(p, Rgba(255, 255, 255, gaussianBlurWeight[k]));
            Draw(view, p, b.texture, QUAD_MOTION_BLUR);
        }
    }
    return 1;
}

// Each round is a vertical pass and then a horizontal one. The first pass reads what the buffer
// already holds, so the caller must have captured into it; the last pass's result is only in the
// frame buffer, and the caller must capture it if it is needed. The weights must have five
// entries; null picks the bloom set.
void eGaussianBlurToQuad(View* view, cCaptureBuffer* buffer, int rounds, float spacing, const u8* weights) {
    if (!EffectViewDrawable(view) || !buffer || !buffer->initialised) return;
    if (!weights) weights = bloomGaussianBlurWeight;
    const eRenderTarget* t = view->mRenderTarget;
    const float w = float(t->mWidth), h = float(t->mHeight);
    const int format = int(buffer->texture->mPlatInfo->GetTexFormat());
    for (int pass = 0; pass < 2 * rounds; ++pass) {
        if (pass > 0) {
            // Unlike CaptureAt, this leaves the buffer's rectangle changed to the target's after
            // the call.
            buffer->x = t->mX, buffer->y = t->mY;
            buffer->width = t->mWidth, buffer->height = t->mHeight;
            buffer->CaptureEFB(false, false, format, true);
        }
        for (int k = 0; k < 5; ++k) {
            // With a spacing of 1.3 the five offsets are -2.6, -1.3, 0, 1.3 and 2.6 pixels.
            const float o = float(k - 2) * spacing;
            const float dx = (pass & 1) ? o : 0.0f, dy = (pass & 1) ? 0.0f : o;
            ePoly p;
            Rect(p, dx, dy, w + 2.0f * dx, h + 2.0f * dy, kScreenQuadDepth);
            UV(p, 0.0f, 0.0f, 1.0f, 1.0f);
            Colour(p, Rgba(255, 255, 255, weights[k]));
            Draw(view, p, buffer->texture, QUAD_MOTION_BLUR);
        }
    }
}

void eRenderBloomQuads(View* view) {
    if (!EffectViewDrawable(view)) return;
    eRenderTarget* quadrant = eGetRenderTarget(10);
    View& glow = View::sViews[EVIEW_PLAYER1_GLOW];
    eRenderTarget* glowTarget = glow.mRenderTarget ? glow.mRenderTarget : eGetRenderTarget(8);
    if (!quadrant || !glowTarget || !EighthSizeAccumulation.initialised) return;
    const bool quadrantWas = quadrant->mActive != 0, glowWas = glowTarget->mActive != 0;
    // Both targets are forced active because eScreenQuadReplaceTarget skips inactive ones. The old
    // flags go back once the borrowed quadrant is restored.
    quadrant->mActive = glowTarget->mActive = 1;

    // The bright parts, at quarter size, into the top-left quadrant (saved first).
    eSetCurrentRenderTarget(quadrant);
    // This copy is the only record of the quadrant's pixels until it is drawn back near the end,
    // so nothing in between may capture into QSizeScratchPad.
    CaptureAt(QSizeScratchPad.colour, 0, 0, false, false, GX_TF_RGBA8, true);
    CaptureAt(QSizeAccumulation.colour, 0, 0, false, true, GX_TF_RGB565, true);
    eSetOrthographicScreenQuadProjection(quadrant);
    eScreenQuadReplaceTarget(quadrant, QUAD_INTENSITY_CLIP, 0xFFFFFFFFu, QSizeAccumulation.colour.texture);

    // Blurred at eighth size, with last frame's glow added: the glow carries over and decays.
    eSetCurrentRenderTarget(glowTarget);
    eSetOrthographicScreenQuadProjection(glowTarget);
    CaptureAt(EighthSizeScratchPad, 0, 0, true, true, GX_TF_RGBA8, false);
    const bool glowActive = glow.mActive != 0;
    eRenderTarget* glowViewTarget = glow.mRenderTarget;
    // The blur takes a view and draws only if it is drawable, so the glow view is lent the target
    // and switched on for that one call.
    glow.mActive = 1;
    glow.mRenderTarget = glowTarget;
    eGaussianBlurToQuad(&glow, &EighthSizeScratchPad, 1, 1.3f, nullptr);
    glow.mActive = s8(glowActive ? 1 : 0);
    glow.mRenderTarget = glowViewTarget;
    eScreenQuadReplaceTarget(glowTarget, QUAD_ADDITIVE, Rgba(98, 98, 98, 98), EighthSizeAccumulation.texture);
    // Taken after the old glow was added, so the sum is what this frame shows and what the next
    // one starts from.
    CaptureAt(EighthSizeAccumulation, glowTarget->mX, glowTarget->mY, false, false, GX_TF_RGBA8, true);

    // The quadrant back as it was, then the glow over the whole view.
    eSetCurrentRenderTarget(quadrant);
    eSetOrthographicScreenQuadProjection(quadrant);
    eScreenQuadReplaceTarget(quadrant, QUAD_COPY, 0x80808080u, QSizeScratchPad.colour.texture);
    quadrant->mActive = quadrantWas;
    glowTarget->mActive = glowWas;
    eSetCurrentRenderTarget(view->mRenderTarget);
    eSetOrthographicScreenQuadProjection(view->mRenderTarget);
    const u8 c = blendFacCounter;
    eScreenQuadReplace(view, QUAD_ADDITIVE, Rgba(c, c, c, c), EighthSizeAccumulation.texture);
}

// ---- smoke

const u8 smokeBlurDistribution[5] = {32, 124, 194, 124, 32};

// The smoke pass: view 1's model particles drawn small in the glow target over
// the scene's depth, blurred, and laid over the view by their intensity.
void eRenderSmoke(View* view) {
    View& glow = View::sViews[EVIEW_PLAYER1_GLOW];
    eRenderTarget* target = glow.mRenderTarget;
    if (!EffectViewDrawable(view) || !EffectViewDrawable(&glow) || !QSizeI8_Z8.depth.initialised || !EighthSizeScratchPad.initialised ||
        !EighthSizeScratchPad2.initialised || !EighthSizeI8.initialised)
        return;
    // The corner is borrowed: saved, drawn in, captured and finally put back. The captures must
    // come before the copy that restores it, or the smoke is lost.
    eSetCurrentRenderTarget(target);
    eSetOrthographicScreenQuadProjection(target);
    // The frame's depth at half size, and the corner the smoke is drawn in, saved.
    CaptureAt(QSizeI8_Z8.depth, 0, 0, false, true, GX_TF_Z16, false);
    CaptureAt(EighthSizeScratchPad, 0, 0, true, false, GX_TF_RGBA8, false);
    // The corner takes the scene's depth at its own size, so the scene hides the smoke models drawn there.
    eScreenQuadReplaceTarget(target, QUAD_DEPTH_RESTORE, 0xFFFFFFFFu, QSizeI8_Z8.depth.texture);
    // The smoke models need the view's own perspective to line up with the depth just restored;
    // the screen-quad projection is loaded again before the blur.
    GXSetProjection(view->mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
    eSetCulling(GX_CULL_BACK);
    gEmitterSystem.RenderGeometryEffect(view, EMITTER_PASS_SMOKE);
    eFlushBuckets(view);
    eSetCulling(GX_CULL_NONE);
    CaptureAt(EighthSizeScratchPad2, 0, 0, true, false, GX_TF_RGBA8, false);
    eSetOrthographicScreenQuadProjection(target);
    eGaussianBlurToQuad(&glow, &EighthSizeScratchPad2, 2, 0.8f, smokeBlurDistribution);
    CaptureAt(EighthSizeI8, 0, 0, true, false, GX_TF_I8, false);
    eScreenQuadReplaceTarget(target, QUAD_COPY, 0x80808080u, EighthSizeScratchPad.texture);
    // The blurred smoke over the whole view, its intensity deciding where.
    eSetCurrentRenderTarget(view->mRenderTarget);
    eSetCopyFilter(1, false);
    eSetOrthographicScreenQuadProjection(view->mRenderTarget);
    gQuadMaps.mSmokeCapture = EighthSizeI8.texture;
    eScreenQuadReplace(view, QUAD_SMOKE, 0x80808080u, EighthSizeScratchPad2.texture);
}

// ---- face pixelation

void FacePixelation::GetData(float* x, float* y, float* width, float* height) const {
    if (x) *x = mX;
    if (y) *y = mY;
    if (width) *width = mWidth;
    if (height) *height = mHeight;
}

void FacePixelation::Render() {
    // Without the hook the state counts as 0 and the position is not projected. In that case mX
    // and mY keep their last values, whether from here or from Update.
    const int state = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    if (state == 6 && mPixelationOn && mView) {
        bVector3 screen;
        eViewPlatInterface::GetScreenPosition(mView, &screen, &mWorldPos);
        mX = screen.x, mY = screen.y;
    }
}

// Shrinks the screen to 80 by 60 in the top left corner, captures that, and draws the part under
// the face back at full size, so one small pixel covers 8 by 8 screen pixels. The corner is saved
// first and restored before the face quad is drawn.
void eFacePixelate(View* view) {
    if (!view || !view->mFacePixelation || !FacePixelation::mPixelationOn || !QSizeI8_Z8.colour.initialised) return;
    eRenderTarget* t = view->mRenderTarget;
    if (!t) return;
    eSetOrthographicScreenQuadProjection(t);
    FacePixelation& f = *view->mFacePixelation;
    f.Render();
    const float x0 = f.mX - 0.5f * FacePixelation::mWidth, y0 = f.mY - 0.5f * FacePixelation::mHeight;
    const float x1 = x0 + FacePixelation::mWidth, y1 = y0 + FacePixelation::mHeight;

    // QSizeI8_Z8's colour memory holds the borrowed corner for the duration.
    cCaptureBuffer& saved = QSizeI8_Z8.colour;
    TextureInfo* st = saved.texture;
    // The texture is reshaped for the loan: 160 by 120 at four bytes a pixel takes 76800 bytes, as
    // much as 320 by 240 at one byte. Size, format and rectangle must all be put back at the end.
    st->mWidth = 160, st->mHeight = 120;
    st->mPlatInfo->mFormat = GX_TF_RGBA8;
    const int sw = saved.width, sh = saved.height;
    saved.width = 160, saved.height = 120;
    eSetCopyFilter(10, true);
    TextureObjectSetup& scratch = QSizeScratchPad.colour.texture->mPlatInfo->mTexture[0];
    const u8 minF = scratch.mMinFilter, magF = scratch.mMagFilter;
    // Nearest filtering keeps the blocks hard-edged; linear filtering would smooth them into a
    // blur.
    scratch.mMinFilter = scratch.mMagFilter = GX_NEAR;

    CaptureAt(saved, 0, 0, false, false, GX_TF_RGBA8, true);
    CaptureAt(QSizeScratchPad.colour, 0, 0, false, true, GX_TF_RGBA8, true);
    ePoly p;
    Rect(p, 0.0f, 0.0f, 80.0f, 60.0f, kScreenQuadDepth);
    UV(p, 0.0f, 0.0f, 1.0f, 1.0f);
    Colour(p, 0x80808080u);
    Draw(view, p, QSizeScratchPad.colour.texture, QUAD_COPY);
    // Must come before the next draw, which covers the small image with the saved corner.
    CaptureAt(QSizeScratchPad.colour, 0, 0, false, false, GX_TF_RGBA8, true);
    Rect(p, 0.0f, 0.0f, 160.0f, 120.0f, kScreenQuadDepth);
    Draw(view, p, st, QUAD_COPY);
    Rect(p, x0, y0, x1, y1, kScreenQuadDepth);
    for (int i = 0; i < 4; ++i) {
        // The small image fills 80 of the capture's 320 columns, so screen x 640 maps to u 0.25
        // and x 320 to 0.125. A face quad 16 pixels wide spans 2 texels, that is two blocks.
        p.mUV[i][0] = (80.0f / 320.0f) * (p.mCorners[i][0] / 640.0f);
        p.mUV[i][1] = (60.0f / 240.0f) * (p.mCorners[i][1] / 480.0f);
    }
    Draw(view, p, QSizeScratchPad.colour.texture, QUAD_COPY);

    saved.width = sw, saved.height = sh;
    st->mWidth = s16(sw), st->mHeight = s16(sh);
    st->mPlatInfo->mFormat = GX_TF_I8;
    scratch.mMinFilter = minF, scratch.mMagFilter = magF;
    eClearCachedTextureState();
    eSetCopyFilter(1, true);
    eSetOrthographicMatrixToHW();
}

// ---- the visual treatment

void eRenderVisualTreatment(View* quadrant) {
    if (!EffectViewDrawable(quadrant) || !QSizeScratchPad.colour.initialised || !QSizeAccumulationI8.colour.initialised ||
        !QSizeI8_Z8.colour.initialised)
        return;
    eRenderTarget* t = quadrant->mRenderTarget;
    eSetCurrentRenderTarget(t);
    eSetOrthographicScreenQuadProjection(t);
    // The intensity the desaturation mixes toward, then the colour and its red
    // channel, which the curves index.
    eSetCopyFilter(8, true);
    CaptureAt(QSizeI8_Z8.colour, t->mX, t->mY, false, false, GX_TF_I8, true);
    // The vertical filter is on only for the intensity; the colour and red copies are taken with
    // it off.
    eSetCopyFilter(1, false);
    CaptureAt(QSizeScratchPad.colour, t->mX, t->mY, false, false, GX_TF_RGBA8, true);
    CaptureAt(QSizeAccumulationI8.colour, t->mX, t->mY, false, false, GX_TF_R8, true);
    // Comes last because it overwrites the quadrant that the three captures read.
    eScreenQuadReplaceTarget(t, QUAD_VISUAL_TREATMENT, 0x80808080u, QSizeScratchPad.colour.texture);
}

// ---- bars and fades

void eDisplayLetterBoxes() {
    if (!pTextureInfoWhite) return;
    for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)}) {
        View& v = View::sViews[id];
        if (!v.mCamera || !EffectViewDrawable(&v)) continue;
        const float f = v.mCamera->GetLetterBox();
        // Written as a negation so that a NaN is skipped along with zero and negative values.
        if (!(f > 0.0f)) continue;
        const eRenderTarget* t = v.mRenderTarget;
        // The letterbox value is the share of the height that each bar takes: 0.125 of 480 gives
        // 60 rows at the top and 60 at the bottom.
        const int b = int(float(t->mHeight) * f);
        const float x = float(t->mX), y = float(t->mY), w = float(t->mWidth), h = float(t->mHeight);
        eSetOrthographicScreenQuadProjection(t);
        ePoly p;
        Colour(p, 0);
        Rect(p, x, y, x + w + 2.0f, y + float(b), 9000.0f);
        Draw(&v, p, pTextureInfoWhite, 0);
        Rect(p, x, y + h - float(b), x + w + 2.0f, y + h, 9000.0f);
        Draw(&v, p, pTextureInfoWhite, 0);
    }
}

namespace {
// A colour over the whole of each drawn player view.
void ColourOverViews(u32 colour) {
    // Does not check pTextureInfoWhite; both callers do so first.
    for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)}) {
        View& v = View::sViews[id];
        if (!EffectViewDrawable(&v)) continue;
        const eRenderTarget* t = v.mRenderTarget;
        eSetOrthographicScreenQuadProjection(t);
        ePoly p;
        Colour(p, colour);
        Rect(p, float(t->mX), float(t->mY), float(t->mX + t->mWidth + 2), float(t->mY + t->mHeight), 9010.0f);
        Draw(&v, p, pTextureInfoWhite, QUAD_VERTEX_COLOUR);
    }
}
} // namespace

void eFadeToColor() {
    // Player 1's camera decides the fade for both views.
    const Camera* camera = View::sViews[EVIEW_PLAYER1].mCamera;
    if (!camera || !pTextureInfoWhite) return;
    const bVector4& c = camera->GetFadeColor();
    if (!(c.w > 0.0f)) return;
    // Clamps before converting, as a value outside 0 to 1 would wrap in the u8. 0.5 becomes 127.
    auto byte = [](float v) { return u8(v <= 0.0f ? 0 : v >= 1.0f ? 255 : int(255.0f * v)); };
    ColourOverViews(Rgba(byte(c.x), byte(c.y), byte(c.z), byte(c.w)));
}

void eScreenFlash() {
    const IVisualTreatment* look = IVisualTreatment::Get();
    if (!look || !pTextureInfoWhite || !(look->mPulseValue > 0.0f)) return;
    // Only the upper end needs a clamp, since the test above has already turned away values that
    // are not positive.
    const float a = look->mPulseValue >= 1.0f ? 1.0f : look->mPulseValue;
    ColourOverViews(Rgba(255, 255, 255, u8(255.0f * a)));
}

void eDisplaySafezone() {}
