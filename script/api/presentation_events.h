// The events the scripts' presentation tables fire. The HUD's and the
// loading screen's are the simulation's (sim/events/hud_events.h); the
// others act when run, through their receivers' entries in the presentation
// hook table (sim/iface/presentation_calls.h).
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/events/general_queue.h"
#include "sim/events/hud_events.h"
#include "sim/events/sound_events.h"


namespace ScriptApi {

// Queues the event on the general queue; false when it has no room.
template <class E, class... A>
bool FireEvent(A... args);

// The flashers, the time extension and the loading-screen events are the
// simulation's own; the tables fire them by these names.
using ::EFlasherGeneric;
using ::EFlasherGenericExtended;
using ::EHideLoopingFlasherGeneric;
using ::EShowTimeExtension;
using ::ELoadingScreenOn;
using ::ELoadingScreenOff;
// Sound's game-flow state (the audio flag table's entry number) on or off.
using ::ESndGameState;

// Run: the front end is asked for the pause menu (pause kind 0) for the
// player (its settings index) with the flag; every sender passes false.
// Made by code only.
class EPause : public EventSys::Event {
public:
    EPause(int player, bool flag) : Event(sizeof(EPause)), mReason(player), mOn(flag) {}
    ~EPause() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mReason; // the player
    bool mOn;    // the flag
};

template <class E, class... A>
bool FireEvent(A... args) {
    return EventSys::Queue<E>(args...) != nullptr;
}

} // namespace ScriptApi
