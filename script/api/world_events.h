// The events the world scripts fire: a car entered a trigger that starts an
// event and the player picked a menu zone (the HUD's menu-zone events,
// sim/events/hud_events.h), and a reload of the world for another race.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/events/hud_events.h"

// Fired, in a race (game flow state 6) for an activity that runs a race:
// that race becomes the one the reloaded world starts with (the gameplay
// manager's startup race). Run, still in the race: the chyron goes and the
// track is loaded again. Anywhere else it does nothing. Made by code only:
// data cannot name an activity.
class EReloadGame : public EventSys::Event {
public:
    static constexpr int kGameFlowRacing = 6;
    explicit EReloadGame(u32 collectionKey);
    ~EReloadGame() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(u32 collectionKey);

    // The instance the script named, kept by key: the instance may be gone
    // by the time the event runs.
    u32 mCollectionKey;
};
