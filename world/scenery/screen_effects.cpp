// Screen-effect databases and their per-frame update (see screen_effects.h).
#include "world/scenery/screen_effects.h"

#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"

#include <cstring>
#include <initializer_list>

bool ScreenEffectDebugFlash = false;
ScreenEffectPaletteDef SE_PaletteFile = {};

namespace {
bool sFlushAccumulationBuffer = false;
int sLastTickFrame = -2;
constexpr int kGameFlowRacing = 6;
} // namespace

ScreenEffectDB::ScreenEffectDB() {
    std::memset(mControls, 0, sizeof mControls);
    std::memset(mDefs, 0, sizeof mDefs);
    std::memset(mCounts, 0, sizeof mCounts);
    mTime = 0.0f;
}

// With replace set, the new definition overwrites the slot, and a null one revives the values
// already there. Otherwise the five data values are blended into the slot and its update function
// is left as it was.
void ScreenEffectDB::AddScreenEffect(ScreenEffectType type, const ScreenEffectDef* def, u32 replace, ScreenEffectControl control) {
    // The type indexes three arrays, so one out of range is dropped before any access.
    if (type < 0 || type >= SE_NUM_TYPES) return;
    ScreenEffectDef& slot = mDefs[type];
    if (replace) {
        if (def) slot = *def;
        mCounts[type] = 1;
    } else if (def) {
        const int n = ++mCounts[type];
        // The old values weigh n/(n+1): the first blend takes half of each side, the second keeps
        // two thirds of the old.
        const float w = float(n) / float(n + 1);
        for (int i = 0; i < 5; ++i) slot.mData[i] = w * slot.mData[i] + (1.0f - w) * def->mData[i];
    }
    mControls[type].mActive = true;
    // The callback stands in for the control mode, which is then not stored. It runs before the
    // intensity test, so an intensity it changes in the slot decides whether the effect stays
    // active.
    if (slot.mUpdate) slot.mUpdate(type, this);
    else mControls[type].mControl = control;
    if (slot.mData[4] < kMinIntensity) mControls[type].mActive = false;
}

void ScreenEffectDB::AddScreenEffect(ScreenEffectType type, float intensity, float a, float b, float c) {
    ScreenEffectDef def;
    // Zeroing also clears the update pointer, so the one-update control takes effect and the
    // effect lasts until the next Update.
    std::memset(&def, 0, sizeof def);
    def.mData[0] = a;
    def.mData[1] = b;
    def.mData[2] = c;
    def.mData[4] = intensity;
    AddScreenEffect(type, &def, 1, SE_CONTROL_ONE_UPDATE);
}

void ScreenEffectDB::RemoveScreenEffect(ScreenEffectType type) {
    if (type < 0 || type >= SE_NUM_TYPES) return;
    // The values in mDefs stay behind; only the active flag and the blend count are reset.
    mControls[type].mActive = false;
    mCounts[type] = 0;
}

void ScreenEffectDB::Update(float dt) {
    mTime += dt;
    for (int t = 0; t < SE_NUM_TYPES; ++t) {
        Control& c = mControls[t];
        if (!c.mActive) continue;
        ++c.mFramesActive;
        if (c.mControl == SE_CONTROL_ONE_UPDATE || c.mControl == SE_CONTROL_ONE_UPDATE_B) RemoveScreenEffect(ScreenEffectType(t));
    }
}

void ScreenEffectDB::AddPaletteEffect(const ScreenEffectPaletteDef* p) {
    if (!p) return;
    // At most three entries are read, even if mCount is larger.
    for (int i = 0; i < p->mCount && i < 3; ++i) AddScreenEffect(p->mTypes[i], &p->mDefs[i], 1, p->mControls[i]);
}

// The request stays set until AccumulationBufferFlushed acknowledges it; asking does not clear it.
void FlushAccumulationBuffer() { sFlushAccumulationBuffer = true; }
bool QueryFlushAccumulationBuffer() { return sFlushAccumulationBuffer; }
void AccumulationBufferFlushed() { sFlushAccumulationBuffer = false; }

void UpdateAllScreenEFX() {
    for (int id : {1, 2}) {
        View& v = View::sViews[id];
        // Effects advance by a fixed thirtieth of a second per call, whatever the real frame time.
        if (v.IsActive() && v.mScreenEffects) v.mScreenEffects->Update(1.0f / 30.0f);
    }
    if (ScreenEffectDebugFlash) {
        // Cleared at once, so setting the flag gives one flash. It is added after the updates
        // above, which would otherwise end a one-update effect before it was drawn.
        ScreenEffectDebugFlash = false;
        if (View::sViews[1].mScreenEffects) View::sViews[1].mScreenEffects->AddPaletteEffect(&SE_PaletteFile);
    }
}

void TickSFX() {
    if (!gRenderHooks.mGameFlowState || gRenderHooks.mGameFlowState() != kGameFlowRacing) return;
    if (sLastTickFrame != eFrameCounter - 1) UpdateAllScreenEFX();
    sLastTickFrame = eFrameCounter;
}

namespace {
bool ScreenEffectActive(View* view, int type) {
    // A missing view or database counts as inactive.
    return view && view->mScreenEffects && view->mScreenEffects->IsActive(ScreenEffectType(type));
}
// The renderer reaches the effects through its hooks; installed once at start-up.
const bool sScreenEffectsInstalled = [] {
    gRenderHooks.mNewScreenEffectDB = [](View*) { return new ScreenEffectDB(); };
    gRenderHooks.mTickScreenEffects = &TickSFX;
    gRenderHooks.mUpdateAllScreenEffects = &UpdateAllScreenEFX;
    gRenderHooks.mQueryFlushAccumulationBuffer = &QueryFlushAccumulationBuffer;
    gRenderHooks.mAccumulationBufferFlushed = &AccumulationBufferFlushed;
    gRenderHooks.mScreenEffectActive = &ScreenEffectActive;
    return true;
}();
} // namespace
