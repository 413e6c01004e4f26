// The in-race flows' least forms and the HUD release event.
#include "fe/ingame/race_request_flows.h"

#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/flows/race_result_flow.h"
#include "sim/iface/player.h"

#include <new>

int SimplePostRaceFactory::sLastType = -1;
int ESetShouldDeleteHuds::sFired = 0;

void FEExitAtOnceStateManager::Start() { Exit(mCode, false); }

namespace {
// While it runs the chain answers the post-race game mode.
class InGamePostRaceFlow : public FEExitAtOnceStateManager {
public:
    explicit InGamePostRaceFlow(FEStateManager* parent)
        : FEExitAtOnceStateManager(parent, SimplePostRaceFactory::kExitContinue, "FEPostRaceStateManager") {}
    bool HandleIsGameMode(int mode) const override { return mode == SimplePostRaceFactory::kGameModePostRace; }
};
} // namespace

// The single-player and race-result flows are real; the series, split-screen,
// practice and demo flows hand back at once until their screens exist; an
// online event and any other type make no flow.
FEStateManager* SimplePostRaceFactory::CreatePostRaceFlow(int type, FEStateManager* parent) {
    sLastType = type;
    switch (type) {
    case FEPostRaceStateManager::kTypeSinglePlayer: return SinglePlayerPostRaceStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeRaceResult: return FERaceResultStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeSeries:
    case FEPostRaceStateManager::kTypeSplit:
    case FEPostRaceStateManager::kTypePractice:
    case FEPostRaceStateManager::kTypeDemo: return new InGamePostRaceFlow(parent);
    default: return nullptr;
    }
}

FEStateManager* CrashFlowStateManager::CreateInstance(FEStateManager* parent) {
    return new FEExitAtOnceStateManager(parent, 0, "CrashFlowStateManager");
}

FEStateManager* SpectatorViewStateManager::CreateInstance(FEStateManager* parent) {
    return new FEExitAtOnceStateManager(parent, 0, "SpectatorViewStateManager");
}

namespace {
void ReleaseLocalHuds() {
    ++ESetShouldDeleteHuds::sFired;
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL)) {
        if (player == nullptr) continue;
        player->ReleaseHud();
        if (player->InGameBreaker()) player->ToggleGameBreaker();
    }
}
} // namespace

ESetShouldDeleteHuds::ESetShouldDeleteHuds(bool flag) : Event(sizeof(ESetShouldDeleteHuds)), mFlag(flag) {
    ReleaseLocalHuds();
}

void FireSetShouldDeleteHuds(bool flag) {
    void* at = EventSys::Event::Allocate(sizeof(ESetShouldDeleteHuds), EventSys::kQueueGeneral);
    if (at) new (at) ESetShouldDeleteHuds(flag);
    else ReleaseLocalHuds(); // a full queue must not keep the HUDs over the flow
}
