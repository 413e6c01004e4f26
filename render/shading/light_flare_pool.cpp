// The light-flare pool (see light_flare.h): 300 flares with a view mask
// each, filled afresh every frame and drawn per view, with the blinking
// lights' four on/off words.
#include "render/shading/light_flare.h"

#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "render/shading/sun_and_sky.h"

#include <cstdlib>

namespace {

// Entries from 0 up to ActivePoolIndex are in use, and the mask at the same index says which views
// draw each one.
eLightFlare PoolLightFlareList[kLightFlarePoolSize];
unsigned PoolOfFlaresIncludeView[kLightFlarePoolSize];
int ActivePoolIndex = 0;
int PoolOverflow = 0;
// One bit for each view below 32 that has asked CheckFriendView since the last reset.
unsigned FriendViewPoolMask = 0;

// Four blinking words on world time, each flipping once its timer passes its period.
constexpr float kBlinkPeriods[4] = {0.5f, 0.4f, 0.45f, 0.33f};
float sBlinkTimers[4] = {};
unsigned sBlink[4] = {};
bool sWorldTimeKnown = false;
unsigned sLastWorldTime = 0;

const bMatrix4 kIdentity = [] {
    bMatrix4 m;
    bIdentity(&m);
    return m;
}();

bool BlinkOn(const eLightFlare& f) {
    switch (f.mType) {
    case 18: return sBlink[0] != 0;
    case 17:
    // The world x picks the word, so neighbouring lights can blink apart. The cast drops the
    // fraction and abs undoes a negative remainder: -5.9 gives -5, then -1, then word 1.
    case 29: return sBlink[std::abs(int(f.mPosition[0]) % 4)] != 0;
    case 19: return sBlink[2] != 0;
    default: return true;
    }
}

} // namespace

void eInitLightFlarePool() {
    eInitLightFlareTextures();
    for (eLightFlare& f : PoolLightFlareList) {
        f = eLightFlare{};
        f.mDirection[2] = -1.0f;
        f.mReflectionHeight = eLightFlare::kReflectionUnknown;
    }
    eResestLightFlarePool();
}

// Hands out the next entry with whatever an earlier use left in it, so the caller has to fill it.
// A full pool counts the request and returns null.
eLightFlare* eGetNextLightFlareInPool(unsigned viewMask) {
    if (ActivePoolIndex >= kLightFlarePoolSize) {
        ++PoolOverflow;
        return nullptr;
    }
    PoolOfFlaresIncludeView[ActivePoolIndex] = viewMask;
    return &PoolLightFlareList[ActivePoolIndex++];
}

// Takes back the newest entry, so call it only after a request that succeeded.
void eRemoveCurrentLightFlareInPool() {
    if (ActivePoolIndex > 0) --ActivePoolIndex;
}

bool CheckFriendView(unsigned v) {
    // The view marks itself before its partner is looked up. If view 1 asks first it gets false
    // and fills the pool; view 5 then finds bit 1 set, gets true and can share those flares.
    if (v < 32) FriendViewPoolMask |= 1u << v;
    switch (v) {
    case 1: return (FriendViewPoolMask >> 5) & 1;
    case 2: return (FriendViewPoolMask >> 6) & 1;
    case 5: return (FriendViewPoolMask >> 1) & 1;
    case 6: return (FriendViewPoolMask >> 2) & 1;
    default: return false;
    }
}

void eAdvanceLightFlareBlink(float dt) {
    for (int k = 0; k < 4; ++k) {
        sBlinkTimers[k] += dt;
        if (sBlinkTimers[k] > kBlinkPeriods[k]) {
            // The excess is dropped, so one call flips a word at most once however large dt is.
            sBlinkTimers[k] = 0.0f;
            sBlink[k] = ~sBlink[k];
        }
    }
}

unsigned GetLightFlareBlink(int word) { return word >= 0 && word < 4 ? sBlink[word] : 0; }

void eRenderLightFlarePool(View* view) {
    if (poolOFF || !view) return;
    const int id = view->mID;
    // A view numbered 32 or more gets no bit, and the mask test below then skips its flares.
    const unsigned bit = id >= 0 && id < 32 ? 1u << id : 0;
    const bool glow = id == EVIEW_PLAYER1_GLOW || id == EVIEW_PLAYER2_GLOW;
    for (int i = 0; i < ActivePoolIndex; ++i) {
        eLightFlare* f = &PoolLightFlareList[i];
        const int type = f->mType;
        if (!BlinkOn(*f)) {
            // An unlit flare still passes on 0 here, ahead of the mask test, so its associated
            // light follows the blinking even from a view that does not draw the flare.
            eBuildAssociatedLight(f, 0.0f);
            continue;
        }
        if (glow && (type == 14 || type == 15 || type == 17 || type == 18 || type == 19 || type == 29)) continue;
        if (flarelogic && ((type == 23 && FGstate == 0) || type == 15)) continue;
        float intensity = 1.0f;
        // This reaches the mirror, environment and reflection passes; the normal pass below hands
        // over 1.0.
        if (type == 21) intensity = GetSunIntensity(&View::sViews[EVIEW_PLAYER1]);
        if (!(PoolOfFlaresIncludeView[i] & bit)) continue;
        eBuildAssociatedLight(f, 1.0f);
        if (id == EVIEW_PLAYER1_RVM || (id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D))
            eRenderLightFlare(view, f, &kIdentity, intensity, LIGHT_REFLEXION_KEEP, FLARE_ENVMAP, 1.0f, 0.0f, 0, 1.0f);
        else if (id == EVIEW_PLAYER1_REFLECTION || id == EVIEW_PLAYER2_REFLECTION)
            eRenderLightFlare(view, f, &kIdentity, intensity, eLightReflexionType(2), FLARE_REFLECT, 1.0f, 0.0f, 0, 1.0f);
        else
            eRenderLightFlare(view, f, &kIdentity, 1.0f, LIGHT_REFLEXION_KEEP, FLARE_NORMAL, 1.0f, 0.0f, 0, 1.0f);
    }
}

void eResestLightFlarePool() {
    // The blinking runs on world time: it stands while the world does.
    const unsigned now = gRenderHooks.mWorldTimer ? gRenderHooks.mWorldTimer() : 0;
    // The first call just records the time, and a clock that stood still or went back is skipped
    // because the unsigned difference would wrap. An advance of 2,000 gives 0.5.
    if (sWorldTimeKnown && now > sLastWorldTime) eAdvanceLightFlareBlink(float(now - sLastWorldTime) / 4000.0f);
    sWorldTimeKnown = true;
    sLastWorldTime = now;
    PoolOverflow = 0;
    ActivePoolIndex = 0;
    FriendViewPoolMask = 0;
}

int eGetNumLightFlaresInPool() { return ActivePoolIndex; }
eLightFlare* eGetLightFlareInPool(int i) { return i >= 0 && i < ActivePoolIndex ? &PoolLightFlareList[i] : nullptr; }
unsigned eGetLightFlarePoolViewMask(int i) { return i >= 0 && i < ActivePoolIndex ? PoolOfFlaresIncludeView[i] : 0; }
int eGetLightFlarePoolOverflow() { return PoolOverflow; }
