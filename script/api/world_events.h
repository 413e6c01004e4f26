// The events the world scripts fire: a car entered a trigger that starts an
// event and the player picked a menu zone (the HUD's menu-zone events,
// sim/events/hud_events.h), and a reload of the world was asked for, which
// nothing in the game acts on yet; it runs on the general queue like every
// gameplay event, so a listener can be added without the scripts changing.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/events/hud_events.h"

class EReloadGame : public EventSys::Event {
public:
    explicit EReloadGame(u32 collectionKey) : Event(sizeof(EReloadGame)), mCollectionKey(collectionKey) {}
    ~EReloadGame() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(u32 collectionKey);

    // The instance the script named, kept by key: the instance may be gone
    // by the time the event runs.
    u32 mCollectionKey;
};
