// The cinematics' request for the pre-race matchup: the event that opens
// the matchup screen, or skips it when the race has none (practice, a
// race-day race, a king among the opponents) and tells gameplay the
// matchup is over at once.
#include "ai/ai_input.h"
#include "anim/nis_activity.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/race_request_flows.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/presentation_events.h"
#include "sim/events/event_registry.h"
#include "sim/events/general_queue.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"

namespace {

bool MatchupSkipped() {
    const GRaceStatus* rs = GRaceStatus::fObj;
    if (rs != nullptr && rs->ShouldSkipMatchupScreen()) return true;
    return GOpponentManager::sOpponentManager != nullptr && GOpponentManager::Get().IsKingPresent();
}

// Acts when the general queue runs it; the race's data can fire it too.
class EEnterPreRaceMatchup : public EventSys::Event {
public:
    static const EventSys::EventDefinition EventDefinition;
    EEnterPreRaceMatchup() : Event(sizeof(EEnterPreRaceMatchup)) {}
    ~EEnterPreRaceMatchup() override {
        if (MatchupSkipped()) {
            MNotifyExitMatchup().Enqueue(Verude::kPortGameplay, 0);
            MNotifyHudLoaded().Enqueue(Verude::kPortGameplay, 0);
            return;
        }
        // The local players' cars stand still under the screen.
        if (GRaceStatus* rs = GRaceStatus::fObj) {
            for (int i = 0; i < rs->GetRacerCount(); ++i) {
                const GRacerInfo* r = rs->GetRacerInfo(i);
                ISimable* car = r != nullptr && r->GetIsLocalPlayer() ? r->GetSimable() : nullptr;
                if (IInputPlayer* input = car != nullptr ? UCOM::QueryInterface<IInputPlayer>(car) : nullptr)
                    input->BlockInput(true);
            }
        }
        FireSetShouldDeleteHuds(true);
        FEngHud::sShouldCreateHUD = false;
        if (FEManager* fe = FEManager::mInstance) fe->OnPreRaceMatchupRequest();
    }
    const char* GetEventName() const override { return EventDefinition.mName; }
};

EventSys::Event* FireEnterPreRaceMatchup(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EventSys::Queue<EEnterPreRaceMatchup>();
}
const EventSys::EventDefinition EEnterPreRaceMatchup::EventDefinition{
    stringhash32("EEnterPreRaceMatchup"), "EEnterPreRaceMatchup", EventSys::kEventFireable | EventSys::kEventScriptable,
    &FireEnterPreRaceMatchup, 0, nullptr, 4};
const EventSys::EventRegistration sEnterPreRaceMatchupRegistered(EEnterPreRaceMatchup::EventDefinition);

// The cinematics' front-end hook answers the matchup request and passes
// every other request on to the hook installed before it.
void (*sEarlierFrontEndEvent)(int, int, const char*) = nullptr;

void MatchupFrontEndEvent(int event, int request, const char* name) {
    if (event == NISFrontEnd::kEnterPreRaceMatchup) ScriptApi::FireEvent<EEnterPreRaceMatchup>();
    else if (sEarlierFrontEndEvent != nullptr) sEarlierFrontEndEvent(event, request, name);
}

const bool sMatchupLinksInstalled = [] {
    sEarlierFrontEndEvent = gNISRuntimeHooks.mFrontEndEvent;
    gNISRuntimeHooks.mFrontEndEvent = &MatchupFrontEndEvent;
    return true;
}();

} // namespace
