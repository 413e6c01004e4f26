// What the simulation core asks of the local players: how many there are,
// how many have a view, and pausing their rumble; the localised texts
// gameplay names its racers from.
#include "fe/engine/localize.h"
#include "gameplay/race/racer_info.h"
#include "input/feedback.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/player.h"

namespace {
const bool sInstalled = [] {
    Sim::MainCalls& c = Sim::gMainCalls;
    c.mCountLocalPlayers = [] { return int(IPlayer::Count(PLAYER_LOCAL)); };
    c.mCountPlayerViews = [] {
        int n = 0;
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) n += p->GetRenderPort() == 1 || p->GetRenderPort() == 2;
        return n;
    };
    c.mPauseFeedback = [] {
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
            if (IFeedback* f = p->GetFFB()) {
                f->PauseEffects();
                f->ResetEffects();
            }
    };
    gRacerTextCalls.mDoesStringExist = [](u32 hash) { return Localize::DoesStringExist(hash); };
    gRacerTextCalls.mGetLocalizedString = [](u32 hash) { return Localize::GetLocalizedString(hash); };
    return true;
}();
} // namespace
