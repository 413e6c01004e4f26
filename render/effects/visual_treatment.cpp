// The look effects and targets, the treatment's per-frame look values, and
// the colour-curve textures and desaturation word of the colour grading.
#include "render/effects/visual_treatment.h"

#include "foundation/memory/heap.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_hooks.h"
#include "render/engine/render_state.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/shading/env_map.h"
#include "sim/iface/camera.h"
#include "sim/iface/engine.h"
#include "sim/iface/game_state.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

#include <algorithm>
#include <cstring>

// Turns heat, pursuit, nitrous, breaker and crash state into per-frame look values, and builds the
// grading textures and desaturation word from the selected look collection.
// IVisualTreatmentPlat::Update runs the look model first, then selects the collection, and only
// then refreshes the word and the curves, so a change of look shows in the same call. Effects
// follow a timed curve and targets move a stored value towards a goal; both take a start time of 0
// to mean idle. Get returns null until OpenVisualTreatment has run, and the grading results reach
// the renderer through gQuadMaps.
IVisualTreatmentPlat* pVisualTreatmentPlat = nullptr;
u32 sCurrentKey = 0;
int b_red_shift = 16, b_green_shift = 8, b_blue_shift = 0;
void (*gVisualTreatmentHeat)(View* view, float* heat, bool* pursued) = nullptr;

namespace {

constexpr int kGameFlowFrontEnd = 3, kGameFlowRacing = 6;
constexpr float kCrashHold = 2.25f; // s before the crash ramp rises
constexpr int kCurveBytes = 256 * 4 * 4;
// A look effect's layout: the curve's four rows (p_i the second float of row i), then intensity, length, threshold.
constexpr int kEffectIntensity = 16, kEffectLength = 17, kEffectThreshold = 18;
// The last of the layout's 65 floats, straight after the four 16-float curve matrices: 64 x 4 =
// 256 bytes, plus 4 makes 260.
constexpr int kLookDesaturation = 64; // float index in the 260-byte visuallook layout

// Sized for the larger look layout, so the same fallback also covers the 80-byte effect layout.
const float kZeroLayout[65] = {};

// 4,000 ticks give 1.0 s. Without a timer hook the time is 0, which the effects and targets read
// as not running.
float Seconds(unsigned (*timer)()) { return timer ? float(timer()) * 0.00025f : 0.0f; }
int GameFlowState() { return gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0; }

Attrib::Instance LookEffectInstance(u32 key) {
    Attrib::Instance inst(Attrib::FindCollection(kVisualLookEffectClassKey, key));
    inst.SetDefaultLayout(80);
    return inst;
}

// Picks floats 1, 5, 9 and 13 of the layout.
void CurvePoints(const float* layout, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = layout[i * 4 + 1];
}

bMatrix4 CurveMatrix(const float* rows) {
    bMatrix4 m;
    std::memcpy(&m, rows, sizeof m);
    return m;
}

} // namespace

float VisualWorldSeconds() { return Seconds(gRenderHooks.mWorldTimer); }
float VisualWallSeconds() { return Seconds(gRenderHooks.mWallClockTimer); }

// A cubic Bezier: it starts at p[0] and ends at p[3], while p[1] and p[2] only pull on it. Points
// 0, 0.3, 0.7, 1 at t = 0.5 give 0.1125 + 0.2625 + 0.125 = 0.5.
float GetValueFromSpline(const float p[4], float t) {
    const float u = 1.0f - t;
    return u * u * u * p[0] + 3.0f * t * u * u * p[1] + 3.0f * t * t * u * p[2] + t * t * t * p[3];
}

// 0.25 gives 63.75, cut to 63 = 0x3F, so the word is 0x3F3F3F3F.
u32 DesaturationWord(float v) {
    const u32 d = u32(std::clamp(int(255.0f * v), 0, 255));
    return d | d << 8 | d << 16 | d << 24;
}

// ---- look effects and targets ------------------------------------------------

VisualLookEffect::VisualLookEffect(u32 key) : mInstance(LookEffectInstance(key)) {}

// Falls back to zeros, so callers can index the result without a null check.
const float* VisualLookEffect::Layout() const {
    const void* p = mInstance.GetLayoutPointer();
    return p ? static_cast<const float*>(p) : kZeroLayout;
}

// A duration of 0 asks for the collection's own length. If that is 0 too, nothing changes and a
// run already in progress goes on. Any other call restarts the curve from now.
void VisualLookEffect::Trigger(float duration, bool worldTime, bool stopBelow, bool stopAfter) {
    if (duration == 0.0f) duration = Layout()[kEffectLength];
    if (duration == 0.0f) return;
    mStart = worldTime ? VisualWorldSeconds() : VisualWallSeconds();
    mDuration = duration;
    mWorldTime = worldTime, mStopBelow = stopBelow, mStopAfter = stopAfter;
}

float VisualLookEffect::Update(float input) {
    if (mStart == 0.0f) return 0.0f;
    const float* l = Layout();
    const float elapsed = (mWorldTime ? VisualWorldSeconds() : VisualWallSeconds()) - mStart;
    if (mStopBelow && input < l[kEffectThreshold]) mStart = 0.0f;
    if (mStopAfter && elapsed >= mDuration) mStart = 0.0f;
    float p[4];
    CurvePoints(l, p);
    const float v = elapsed <= 0.0f ? p[0] : elapsed >= mDuration ? p[3] : GetValueFromSpline(p, elapsed / mDuration);
    return l[kEffectIntensity] * v;
}

VisualLookEffectTarget::VisualLookEffectTarget(u32 key) : mInstance(LookEffectInstance(key)) {}

const float* VisualLookEffectTarget::Layout() const {
    const void* p = mInstance.GetLayoutPointer();
    return p ? static_cast<const float*>(p) : kZeroLayout;
}

// The scale is looked up as an attribute of its own, not read from the layout. A missing instance
// or attribute gives 0, which makes the scaled amount in UpdateHeat 0 as well.
float VisualLookEffectTarget::Scale() const {
    float s = 0.0f;
    if (const void* p = mInstance.IsValid() ? mInstance.GetAttributePointer(kVisualLookTargetScaleKey, 0) : nullptr)
        std::memcpy(&s, p, sizeof s);
    return s;
}

void VisualLookEffectTarget::SetTarget(float v) {
    // Update sets the same goal every frame; without this return the transition would restart each
    // time and never finish.
    if (v == mTarget) return;
    mTarget = v;
    mStart = VisualWorldSeconds();
}

// Rising values run the curve forwards and falling ones run it backwards. Nitrous fading over 1 s
// is at t = 0.75 after 0.25 s, about 0.76 on points 0, 0.3, 0.7, 1. On arrival the value is set to
// the exact target and the clock is no longer read.
float VisualLookEffectTarget::Update() {
    if (mStart == 0.0f) return mCurrent;
    const float* l = Layout();
    const float length = l[kEffectLength];
    const float elapsed = VisualWorldSeconds() - mStart;
    // A length of 0 has no transition: the target is reached at once.
    if (elapsed > length || length <= 0.0f) {
        mStart = 0.0f;
        mCurrent = mTarget;
    } else if (elapsed >= 0.0f) {
        float t = elapsed / length;
        if (mCurrent > mTarget) t = 1.0f - t;
        float p[4];
        CurvePoints(l, p);
        mCurrent = GetValueFromSpline(p, t);
    }
    return mCurrent;
}

// ---- the look model ------------------------------------------------------------

IVisualTreatment::IVisualTreatment() {
    // The index fixes the role used elsewhere: effects 0 to 2 are fired by TriggerUves, 3 is the
    // pulse, and targets 0 and 1 are breaker and nitrous.
    for (int i = 0; i < 4; ++i) mEffects[i] = new VisualLookEffect(kLookEffectKeys[i]);
    for (int i = 0; i < 2; ++i) mTargets[i] = new VisualLookEffectTarget(kLookTargetKeys[i]);
}

IVisualTreatment::~IVisualTreatment() {
    for (VisualLookEffect* e : mEffects) delete e;
    for (VisualLookEffectTarget* t : mTargets) delete t;
}

IVisualTreatment* IVisualTreatment::Get() { return pVisualTreatmentPlat; }

void IVisualTreatment::Reset() {
    mLookValue = 0.0f, mFlashValue = 1.0f, mNitrousAmount = 0.0f, mBreakerValue = 0.0f, mPulseValue = 0.0f;
    // -1 marks the heat level and pursuit as unknown, so the first UpdateHeat after a reset
    // records them without firing a look.
    mLastHeatLevel = -1.0f, mCinematicLook[0] = -1.0f;
    mLookState = 0, mLastPursuit = -1, mHeatLookValue = 0.0f;
    mFadeColour = bVector4(0, 0, 0, 0), mCrashColour = bVector4(0, 0, 0, 0);
    for (VisualLookEffectTarget* t : mTargets) t->Reset();
    for (VisualLookEffect* e : mEffects) e->Stop();
}

// Runs on the wall clock, ignores the threshold and ends by its duration; 0 uses the collection's
// length.
void IVisualTreatment::TriggerPulse(float duration) { mEffects[3]->Trigger(duration, false, false, true); }

// None of the three stops by duration: each lasts until the heat level falls below its threshold.
// Effect 0 runs on the wall clock, the other two on world time.
void IVisualTreatment::TriggerUves() {
    mEffects[2]->Trigger(0.0f, true, true, false);
    mEffects[1]->Trigger(0.0f, true, true, false);
    mEffects[0]->Trigger(0.0f, false, true, false);
}

void IVisualTreatment::UVESOverCliffOnOff(bool on) {
    if (on) mCrashStart = VisualWallSeconds();
    else mCrashColour = bVector4(0, 0, 0, 0);
    mCrashOn = on;
}

// Engaging jumps straight to 1, so the SetTarget that follows finds the goal already set and does
// nothing. Releasing starts the fade to 0.
void IVisualTreatment::SetNosEngaged(bool on) {
    if (on) mTargets[1]->Jump(1.0f);
    mTargets[1]->SetTarget(on ? 1.0f : 0.0f);
}

void IVisualTreatment::UpdateHeat(View*, float heat, bool pursued) {
    // Only whole levels count: 2.7 to 3.1 goes from 2 to 3 and fires, 3.1 to 3.9 stays at 3 and
    // does not.
    const float level = float(int(heat));
    if (UTL::Singleton<INIS>::Exists()) {
        // The history is dropped on each call during a cinematic, so heat gained or a pursuit
        // begun while it plays fires nothing.
        mLastPursuit = -1, mLastHeatLevel = -1.0f;
        mEffects[0]->Stop();
        mEffects[2]->Stop();
    }
    const bool rose = level > mLastHeatLevel && mLastHeatLevel != -1.0f;
    if (rose || (mLastPursuit == 0 && pursued)) TriggerUves();
    mLastHeatLevel = level;
    mLastPursuit = pursued ? 1 : 0;
    mHeatLookValue = mEffects[2]->Update(level);
    mPulseValue = mEffects[3]->Update(level);
    mFlashValue = mEffects[0]->Update(level) + mPulseValue;
    const float e1 = mEffects[1]->Update(level);
    mBreakerValue = mTargets[0]->Update();
    const float n = mTargets[1]->Update();
    const float breakerAmount = mBreakerValue > 0.0f ? std::clamp(mBreakerValue * mTargets[0]->Scale(), 0.0f, 1.0f) : 0.0f;
    mNitrousAmount = n > 0.0f ? std::clamp(n * mTargets[1]->Scale(), 0.0f, 2.0f) : 0.0f;
    // The strongest look wins; they do not add up. With 0.3, nitrous 1.2 and breaker 0.8 the
    // result is 1.2.
    mLookValue = std::max(e1, std::max(mNitrousAmount, breakerAmount));
}

void IVisualTreatment::Update(View* view) {
    const bool breaker = UTL::Singleton<IGameState>::Exists() && UTL::Singleton<IGameState>::Get()->InGameBreaker();
    const IEngine* engine = nullptr;
    if (view) {
        // The engine comes from the local player whose render port is this view. If any link is
        // absent it stays null and the nitrous target keeps its state.
        IPlayer* player = IPlayer::FindIf(PLAYER_LOCAL, [view](IPlayer* p) { return p->GetRenderPort() == view->mID; });
        if (player && player->GetSimable())
            engine = UCOM::QueryInterface<IEngine>(static_cast<const UCOM::IUnknown*>(player->GetSimable()));
        if (const Camera* camera = view->GetCamera()) mFadeColour = camera->GetFadeColor();
    }
    // A cinematic forces the breaker to 0 without a fade; SetTarget would run the transition
    // curve.
    if (UTL::Singleton<INIS>::Exists()) mTargets[0]->Jump(0.0f);
    else mTargets[0]->SetTarget(breaker ? 1.0f : 0.0f);
    if (mLookState == 0) {
        float heat = 0.0f;
        bool pursued = false;
        if (gVisualTreatmentHeat) gVisualTreatmentHeat(view, &heat, &pursued);
        UpdateHeat(view, heat, pursued);
        mHeat = heat;
    } else if (mLookState == 2) {
        mFlashValue = mLookValue = mBreakerValue = mPulseValue = 0.0f;
    }
    // Runs after UpdateHeat, so a nitrous change reaches mNitrousAmount on the next call.
    if (engine) SetNosEngaged(engine->IsNOSEngaged());
    mCrashAmount = mCrashOn ? 1.0f : 0.0f;
    if (mCrashOn && GameFlowState() == kGameFlowRacing) {
        const float now = VisualWallSeconds();
        // The ramp's start is dragged along during the hold, keeping the ramp at 0 for 2.25 s. It
        // then rises by 2 per second and is full about 0.5 s later.
        if (now - mCrashStart < kCrashHold) mCrashRampStart = now;
        mCrashRamp = std::clamp(2.0f * (now - mCrashRampStart), 0.0f, 1.0f);
        mCrashColour = mFadeColour;
    } else {
        mCrashOn = false;
        mCrashColour = bVector4(0, 0, 0, 0);
    }
    UpdateLightStreaks();
}

// ---- the colour grading ----------------------------------------------------------

IVisualTreatmentPlat::IVisualTreatmentPlat() {
    mLook = Attrib::Instance(Attrib::FindCollection(kVisualLookClassKey, Attrib::kDefaultCollectionKey));
    mLook.SetDefaultLayout(260);
    for (int c = 0; c < 3; ++c) {
        mPixels[c] = static_cast<u32*>(bMalloc(kCurveBytes, 0x800));
        std::memset(mPixels[c], 0, kCurveBytes);
        TextureInfo* t = eCreateTextureInfo();
        std::strcpy(t->mName, "GLIMMOR Color Curve buffer");
        t->mNameLength = s8(std::strlen(t->mName) + 1);
        t->mWidth = 256;
        t->mHeight = 4;
        t->mNumMipMapLevels = 1;
        t->mWrapBits = 0;
        // The texture lies over mPixels, so eGenerateColorCurve changes it by rewriting that
        // buffer.
        t->mImageData.Set(reinterpret_cast<u8*>(mPixels[c]));
        t->mImageSize = kCurveBytes;
        t->mPlatInfo->mFormat = GX_TF_RGBA8;
        SetImage(t->mPlatInfo.Get(), t, false);
        mCurves[c] = t;
        gQuadMaps.mCurves[c] = t;
    }
    mScratch = static_cast<u32*>(bMalloc(kCurveBytes, 0x800));
    // The generator writes only the first 256 texels, but all four rows are swizzled, so the rest
    // must hold defined values.
    std::memset(mScratch, 0, kCurveBytes);
}

IVisualTreatmentPlat::~IVisualTreatmentPlat() {
    for (int c = 0; c < 3; ++c) {
        // Another instance may have published its own curves since, and those must stay.
        if (gQuadMaps.mCurves[c] == mCurves[c]) gQuadMaps.mCurves[c] = nullptr;
        bFree(mPixels[c]);
    }
    bFree(mScratch);
}

void IVisualTreatmentPlat::FeedMaps(int changed[4]) {
    const void* p = mLook.GetLayoutPointer();
    const float* l = p ? static_cast<const float*>(p) : kZeroLayout;
    // The layout holds master, red, green, blue; the maps are red, green, blue, master.
    for (int m = 0; m < 4; ++m) changed[m] = mMaps[m].Update(CurveMatrix(l + 16 * ((m + 1) % 4)));
}

// The channel's curve is applied first and the master curve to its result. With the shifts of 16,
// 8 and 0, red, green and blue land in texel bytes 1, 2 and 3, and the other bytes stay 0.
void IVisualTreatmentPlat::eGenerateColorCurve(int channel) {
    const int shift = channel == 0 ? b_red_shift : channel == 1 ? b_green_shift : b_blue_shift;
    for (int i = 0; i < 256; ++i) {
        const float v = mMaps[channel].GetMapValue(float(i) / 255.0f);
        const float w = mMaps[3].GetMapValue(v);
        // The tiler reads a texel's bytes as A, R, G, B in memory: the shifted
        // word is laid out in that order whatever the host's byte order.
        const u32 word = u32(std::clamp(int(255.0f * w), 0, 255)) << shift;
        u8* texel = reinterpret_cast<u8*>(&mScratch[i]);
        texel[0] = u8(word >> 24), texel[1] = u8(word >> 16), texel[2] = u8(word >> 8), texel[3] = u8(word);
    }
    eSwizzle32Bit(mPixels[channel], mScratch, 256, 4);
    ++mGenerated[channel];
}

void IVisualTreatmentPlat::SetupColorCurve() {
    int changed[4];
    FeedMaps(changed);
    // Every channel is generated whatever changed says, because the buffers may still hold only
    // zeros.
    for (int c = 0; c < 3; ++c) eGenerateColorCurve(c);
    // The fog curve stays the identity: no look in this system shapes the haze's depth ramp.
    for (int i = 0; i < 256; ++i) FogCurve[i] = u8(i);
}

void IVisualTreatmentPlat::UpdateColorCurve(View*) {
    int changed[4];
    FeedMaps(changed);
    // The master curve is part of every channel, so a change to it regenerates all three.
    for (int c = 0; c < 3; ++c)
        if (changed[c] || changed[3]) eGenerateColorCurve(c);
}

void IVisualTreatmentPlat::SetupDesaturation() {
    const void* p = mLook.GetLayoutPointer();
    mDesaturation = DesaturationWord(p ? static_cast<const float*>(p)[kLookDesaturation] : 0.0f);
    gQuadMaps.mVisualTreatmentColour = mDesaturation;
}

void IVisualTreatmentPlat::UpdateDesaturation(View*) { SetupDesaturation(); }

void IVisualTreatmentPlat::SelectLook() {
    u32 key = GameFlowState() == kGameFlowFrontEnd ? Attrib::StringToKey("fe") : sCurrentKey;
    // The fallback comes before the comparison below, so a track without a look of its own does
    // not rebuild the default instance every frame.
    if (!Attrib::FindCollection(kVisualLookClassKey, key)) key = Attrib::kDefaultCollectionKey;
    if (mLook.IsValid() && mLook.GetCollection() == key) return;
    mLook = Attrib::Instance(Attrib::FindCollection(kVisualLookClassKey, key));
    mLook.SetDefaultLayout(260);
}

void IVisualTreatmentPlat::Update(View* view) {
    IVisualTreatment::Update(view);
    SelectLook();
    UpdateDesaturation(view);
    UpdateColorCurve(view);
}

// A repeated call keeps the existing object and its state but regenerates the textures.
void OpenVisualTreatment() {
    if (!pVisualTreatmentPlat) pVisualTreatmentPlat = new IVisualTreatmentPlat();
    pVisualTreatmentPlat->SetupColorCurve();
    pVisualTreatmentPlat->SetupDesaturation();
    InitDepthLookup2DTexture(); // reads the fog curve just set up
}

// Only the key is stored; SelectLook picks the collection up on the next Update outside the front
// end.
void eSetVisualTreatmentTrack(const char* name) { sCurrentKey = Attrib::StringToKey(name); }
