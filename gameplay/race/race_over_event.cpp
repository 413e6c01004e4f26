// The race-over message event: only code fires it (the scripts' race-over
// summary). The totalled camera goes through the cameras' hook table.
#include "gameplay/race/race_over_event.h"

#include "gameplay/objects/race_presentation.h"

#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/player.h"
#include "sim/sim/sim_system.h"

#include <new>

// Carries a race-over message from the code that fires it to the player's screen. Fire builds the
// event inside the general queue's memory, and the work waits for the destructor, which asks for
// the totalled camera first and the message second.
const EventSys::EventDefinition EShowRaceOverMessage::EventDefinition{
    stringhash32("EShowRaceOverMessage"), "EShowRaceOverMessage", 0, nullptr, 0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterRaceOver(EShowRaceOverMessage::EventDefinition);
} // namespace

const char* EShowRaceOverMessage::GetEventName() const { return EventDefinition.mName; }

bool EShowRaceOverMessage::Fire(IPlayer* player, bool flag) {
    void* at = EventSys::Event::Allocate(sizeof(EShowRaceOverMessage), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    // Built in place in memory the queue owns, so nothing here may delete it.
    new (at) EShowRaceOverMessage(player, flag);
    return true;
}

// The simulation is checked first, since the event may be destroyed after it has gone. A missing
// race status or racer skips only the camera; the message is still requested.
EShowRaceOverMessage::~EShowRaceOverMessage() {
    if (!Sim::Exists() || mPlayer == nullptr) return;
    if (GRaceStatus* race = GRaceStatus::fObj) {
        const GRacerInfo* racer = race->GetRacerInfo(mPlayer->GetSimable());
        if (racer != nullptr && racer->IsFinishReason(GRacerFinish::kTotalled))
            Sim::Call(Sim::gCameraCalls.mMaybeDoTotaledCam, mPlayer);
    }
    Sim::Call(gPresentationCalls.mRequestRaceOverMessage, mPlayer, mFlag);
}
