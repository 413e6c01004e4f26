// The events the world scripts fire: a car entered a trigger that starts an
// event, the player picked a menu zone, and a reload of the world was asked
// for. Nothing in the game acts on them yet; they run on the general queue
// like every gameplay event, so a listener can be added without the scripts
// changing.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

class EEnterEngagableTrigger : public EventSys::Event {
public:
    explicit EEnterEngagableTrigger(u32 eventHash) : Event(sizeof(EEnterEngagableTrigger)), mEventHash(eventHash) {}
    ~EEnterEngagableTrigger() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // False when the queue has no room.
    static bool Fire(u32 eventHash);

    u32 mEventHash; // the race's event hash
};

class ESelectEngagableTrigger : public EventSys::Event {
public:
    ESelectEngagableTrigger() : Event(sizeof(ESelectEngagableTrigger)) {}
    ~ESelectEngagableTrigger() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire();
};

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
