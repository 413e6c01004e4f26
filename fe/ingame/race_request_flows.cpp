// The in-race flows' least forms and the HUD release event.
#include "fe/ingame/race_request_flows.h"

#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ingame/flows/postrace_more_flows.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/flows/race_result_flow.h"
#include "fe/ui/fe_manager.h"
#include "sim/events/general_queue.h"
#include "sim/iface/player.h"

#include <new>

// Turns gameplay's requests into front-end flows and calls. Post-race flows are built directly by
// a factory that switches on the type, while the crash and spectator views go through events whose
// destructors do the work. Those destructors share RaceViewRequestPlayer to choose the player and
// pass the request on to FEManager. The factory's last type stays -1 until it is first called.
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

// Every offline post-race type has its flow; an online event and any other
// type make no flow.
FEStateManager* SimplePostRaceFactory::CreatePostRaceFlow(int type, FEStateManager* parent) {
    // Stored before the switch, so a type that makes no flow is remembered too: type 5 returns
    // null, yet GetLastType then gives 5.
    sLastType = type;
    switch (type) {
    case FEPostRaceStateManager::kTypeSinglePlayer: return SinglePlayerPostRaceStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeRaceResult: return FERaceResultStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeSeries: return SeriesPostRaceStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeSplit: return SplitPostRaceStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypePractice: return PracticePostRaceStateManager::CreateInstance(parent);
    case FEPostRaceStateManager::kTypeDemo: return FEDemoPostRaceStateManager::CreateInstance(parent);
    default: return nullptr;
    }
}

void FireSetShouldDeleteHuds(bool flag) { ESetShouldDeleteHuds::Fire(flag); }

namespace {
constexpr int kDalSplitScreenEventForRequests = 3035;
constexpr int kSplitScreenRequestPlayer = 4;

// split starts at 0, so a lookup that leaves it untouched counts as no split-screen event.
int RaceViewRequestPlayer() {
    int split = 0;
    gTheDALManager.GetInt(kDalSplitScreenEventForRequests, split);
    return split != 0 ? kSplitScreenRequestPlayer : 0;
}

// Both data blocks are ignored because the event carries no parameters; its destructor works
// everything out.
EventSys::Event* FireCrashFlow(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EventSys::Queue<EShowCrashFlow>();
}
} // namespace

const EventSys::EventDefinition EShowCrashFlow::EventDefinition{stringhash32("EShowCrashFlow"), "EShowCrashFlow",
                                                                EventSys::kEventFireable | EventSys::kEventScriptable,
                                                                &FireCrashFlow, 0, nullptr, 4};
const EventSys::EventDefinition EShowSpectatorView::EventDefinition{stringhash32("EShowSpectatorView"),
                                                                    "EShowSpectatorView", 0, nullptr, 0, nullptr, 4};
namespace {
// These registrations must stay below the two definitions they refer to: statics in one source
// file are initialised in the order they are written.
const EventSys::EventRegistration sRegisterShowCrashFlow(EShowCrashFlow::EventDefinition);
const EventSys::EventRegistration sRegisterShowSpectatorView(EShowSpectatorView::EventDefinition);
} // namespace

// Pause state and player are read here, not when the event is queued. An event queued while racing
// but destroyed after a pause therefore asks with kind 0, not 1. Without a front-end manager the
// request is dropped.
EShowCrashFlow::~EShowCrashFlow() {
    if (FEManager::mInstance)
        FEManager::mInstance->OnCrashFlowRequest(DALPauseStates::IsPaused() ? 0 : 1, true, RaceViewRequestPlayer());
}

EShowSpectatorView::~EShowSpectatorView() {
    if (FEManager::mInstance)
        FEManager::mInstance->OnSpectatorModeRequest(DALPauseStates::IsPaused() ? 0 : 1, true, RaceViewRequestPlayer());
}
