// What the simulation core asks of the local players: how many there are,
// how many have a view, and pausing their rumble.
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
    return true;
}();
} // namespace
