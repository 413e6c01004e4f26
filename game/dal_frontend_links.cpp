// The data layer's view of the players' HUDs, the in-race front end's flows
// and packages, the input players and the views' camera movers: the source
// this layer registers with the data layer at start-up.
#include "ai/ai_input.h"
#include "data/dal_frontend_source.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ingame/nis_flasher.h"
#include "fe/ingame/pre_race_matchup.h"
#include "fe/ui/fe_manager.h"
#include "render/engine/view.h"
#include "save/player_settings.h"
#include "save/save_startup.h"
#include "sim/iface/camera.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

namespace {

constexpr int kControllerKindDriving = 1;

// Folds "no player" and "player without a HUD" into one null, so the queries below need a single
// test.
FEngHud* HudOf(const IPlayer* p) { return p ? p->GetHud() : nullptr; }

// Keeps no state of its own: every query reads the live object at the time of the call. Where a
// player, HUD or manager instance is absent, the yes/no queries answer false.
class GameFrontEndSource : public DALFrontEndSource {
public:
    bool HasHud(const IPlayer* p) override { return HudOf(p) != nullptr; }
    bool HudWasInitialized(const IPlayer* p) override { return HudOf(p) && HudOf(p)->WasInitialized(); }
    bool HudIsVisible(const IPlayer* p) override { return HudOf(p) && HudOf(p)->IsHudVisible(); }
    bool HudIsFading(const IPlayer* p) override {
        // Two things can be missing here, the HUD and its fade interface; either one reads as not
        // fading.
        IFadeToBlack* f = HudOf(p) ? HudOf(p)->QueryFadeToBlack() : nullptr;
        return f && f->IsFading();
    }
    bool HudCountdownActive(const IPlayer* p) override {
        ICountdown* c = HudOf(p) ? HudOf(p)->QueryCountdown() : nullptr;
        return c && c->IsActive();
    }
    bool IsGameMode(int mode) override { return FEManager::mInstance && FEManager::mInstance->IsGameMode(mode); }
    bool IsPackagePushed(const char* name) override {
        return name && cFEng::mInstance && cFEng::mInstance->IsPackagePushed(name);
    }
    const char* LoadingScreenPackageName() override { return GetLoadingScreenPackageName(); }
    bool NISFlasherPackageIsLoading() override { return FENISFlasher::mPackageIsLoading; }
    int NISFlasherState() override { return FENISFlasher::mCurrentState; }
    bool PreRaceMatchupExists() override { return FEPreRaceMatchupStateManager::sInstance != nullptr; }
    bool MemcardFlowExists() override {
        return MemcardFlowPresence::sInstance != nullptr;
    }
    // The return value tells whether the car has an input player at all. blocked is written only
    // when it does, so on false the caller's variable keeps its old value.
    bool InputPlayerBlocked(const ISimable* car, bool& blocked) override {
        IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(car);
        if (!input) return false;
        blocked = input->IsBlocked();
        return true;
    }
    bool GameCameraMoverType(const IPlayer* p, int& type) override {
        // A missing player becomes port -1, which the range test rejects together with ports of
        // kNumViews and above. That test must stay ahead of the sViews lookup, which uses the port
        // as an array index.
        const int port = p ? p->GetRenderPort() : -1;
        if (port < 0 || port >= View::kNumViews) return false;
        const ICameraMover* mover = View::sViews[port].GetGameCameraMover();
        if (!mover) return false;
        type = int(mover->GetType());
        return true;
    }
    bool DrivingControllerAttribs(const IPlayer* p, unsigned& attribs) override {
        // attribs stays untouched when there is no player or the player has no settings.
        if (!p || !p->GetSettings()) return false;
        attribs = PlayerSettings::GetControllerAttribs(kControllerKindDriving, -1);
        return true;
    }
};

// SetSource() receives this object's address, so it needs static lifetime. It is also defined
// ahead of sRegistered, as statics within one file are initialized in order of definition.
GameFrontEndSource sSource;
// The source is there before any interface asks, for the game and the tests alike.
const bool sRegistered = [] {
    // Runs as the initializer of sRegistered; the returned true merely gives that constant a
    // value.
    DALFrontEnd::SetSource(&sSource);
    return true;
}();

} // namespace
