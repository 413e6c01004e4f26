// The in-race flows' least forms and the HUD release event.
#include "fe/ingame/race_request_flows.h"

#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/pre_race_matchup.h"
#include "sim/iface/player.h"

#include <new>

int SimplePostRaceFactory::sLastType = -1;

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

// The single-player flow is real; the series, race-result, split-screen,
// practice and demo flows hand back at once until their screens exist; an
// online event and any other type make no flow.
FEStateManager* SimplePostRaceFactory::CreatePostRaceFlow(int type, FEStateManager* parent) {
    sLastType = type;
    switch (type) {
    case FEPostRaceStateManager::kTypeSinglePlayer: return SinglePlayerPostRaceStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeSeries:
    case FEPostRaceStateManager::kTypeRaceResult:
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

FEPreRaceMatchupStateManager::FEPreRaceMatchupStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint) {
    sInstance = this;
}

FEPreRaceMatchupStateManager::~FEPreRaceMatchupStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

void FEPreRaceMatchupStateManager::Start() { Exit(0, false); }

void FireSetShouldDeleteHuds(bool flag) { ESetShouldDeleteHuds::Fire(flag); }
