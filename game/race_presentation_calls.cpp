// What race presentation asks of the world and the HUD: scenery groups by
// selection set, the collision exclusion flags and road barriers after a
// change, the players' flashers and the hurry-up time in the language's
// format; the props put back through EResetProps once a change is applied.
#include "fe/engine/localize.h"
#include "fe/ingame/hud.h"
#include "gameplay/objects/race_presentation.h"
#include "sim/events/world_object_events.h"
#include "sim/iface/player.h"
#include "world/collision/collision_assets.h"
#include "world/roads/road_network.h"
#include "world/scenery/scenery.h"

namespace {
constexpr int kLoopingMode = 2, kOneShotMode = 1, kFlasherPlacement = 1;

const bool sPresentationCallsInstalled = [] {
    GPresentationCalls& c = gPresentationCalls;
    c.mUpdateAllSceneryGroups = &UpdateAllSceneryGroups;
    c.mEnableSceneryGroup = &EnableSceneryGroup;
    c.mDisableSceneryGroup = &DisableSceneryGroup;
    c.mSetExclusionFlags = [] {
        if (WCollisionAssets::sWCollisionAssets) WCollisionAssets::sWCollisionAssets->SetExclusionFlags();
    };
    c.mResolveBarriers = &WRoadNetwork::ResolveBarriers;
    c.mResetProps = [] { EResetProps::Fire(); };
    c.mShowFlasher = [](const char* text, u32 stringKey, u32 flasherKey, int priority, IPlayer* player, bool looping) {
        FEngHud* hud = player ? player->GetHud() : nullptr;
        if (hud == nullptr) return;
        hud->ShowGenericMessage(text ? text : Localize::GetLocalizedString(stringKey), 0u, flasherKey,
                                looping ? kLoopingMode : kOneShotMode, kFlasherPlacement, priority);
    };
    c.mHideLoopingFlasher = [](int settingsIndex, int, int) {
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
            if (p->GetSettingsIndex() == settingsIndex)
                if (FEngHud* hud = p->GetHud()) hud->HideLoopingMessage();
    };
    c.mRequestRaceOverMessage = [](IPlayer* player, bool startResultsTimer) {
        FEngHud* hud = player ? player->GetHud() : nullptr;
        if (IRaceOverMessage* m = hud ? UCOM::QueryInterface<IRaceOverMessage>(static_cast<IHud*>(hud)) : nullptr)
            m->RequestRaceOverMessage(player, startResultsTimer);
    };
    c.mLocalizedString = [](u32 key) { return Localize::GetLocalizedString(key); };
    // A time in 1/4000 s, as Timer::PrintToString prints it.
    c.mPrintTime = [](int ticks, int format, char* out) {
        const int t = ticks < 0 ? 0 : ticks;
        const int ms = t % 4000 / 4, s = t / 4000;
        Localize::FormatTime(out, s / 3600, s / 60 % 60, s % 60, ms / 10, false, format);
    };
    return true;
}();
} // namespace
