// The presentation events: flashers shown on the matching local player's HUD
// when made, the others handed to their receivers when run.
#include "script/api/presentation_events.h"

#include "fe/engine/localize.h"
#include "fe/ingame/hud.h"
#include "foundation/base/name_hash.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"

#include <cstdio>

namespace ScriptApi {

namespace {


// The local player whose settings index is the one given; null when none is.
FEngHud* HudOf(int settingsIndex) {
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
        if (p->GetSettingsIndex() == settingsIndex) return p->GetHud();
    return nullptr;
}

// A text that names a localised string is shown as that string.
const char* Shown(const char* text) {
    if (!text) return "";
    const unsigned hash = bStringHash(text);
    return Localize::DoesStringExist(hash) ? Localize::GetLocalizedString(hash) : text;
}

} // namespace

EFlasherGeneric::EFlasherGeneric(int settingsIndex, const char* text, unsigned icon, unsigned style, int a, int b,
                                 int c)
    : Event(sizeof(EFlasherGeneric)) {
    if (FEngHud* hud = HudOf(settingsIndex)) hud->ShowGenericMessage(Shown(text), icon, style, a, b, c);
}

EFlasherGenericExtended::EFlasherGenericExtended(int settingsIndex, const char* text, const char* second,
                                                 unsigned icon, unsigned style, int a, int b, int c)
    : Event(sizeof(EFlasherGenericExtended)) {
    if (FEngHud* hud = HudOf(settingsIndex))
        hud->ShowGenericMessageExtended(Shown(text), Shown(second), icon, style, a, b, c);
}

EHideLoopingFlasherGeneric::EHideLoopingFlasherGeneric(int settingsIndex, int, int)
    : Event(sizeof(EHideLoopingFlasherGeneric)) {
    if (FEngHud* hud = HudOf(settingsIndex)) hud->HideLoopingMessage();
}

EShowTimeExtension::EShowTimeExtension(IPlayer* player, float seconds) : Event(sizeof(EShowTimeExtension)) {
    if (FEngHud* hud = player ? player->GetHud() : nullptr) hud->ShowTimeExtension(seconds);
}

ESndGameState::~ESndGameState() { Sim::Call(Sim::gPresentationCalls.mSndGameState, mState, mOn); }

EPause::~EPause() { Sim::Call(Sim::gPresentationCalls.mPause, mReason, mOn); }
ELoadingScreenOn::~ELoadingScreenOn() { Sim::Call(Sim::gPresentationCalls.mLoadingScreenOn, mRequest, mDirection); }
ELoadingScreenOff::~ELoadingScreenOff() { Sim::Call(Sim::gPresentationCalls.mLoadingScreenOff, mRequest); }

} // namespace ScriptApi
