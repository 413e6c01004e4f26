// The race-over message of a player: when it runs, a player whose car was
// totalled gets the director's totalled camera, then the HUD shows the
// message.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

class IPlayer;

class EShowRaceOverMessage : public EventSys::Event {
public:
    EShowRaceOverMessage(IPlayer* player, bool flag)
        : Event(sizeof(EShowRaceOverMessage)), mPlayer(player), mFlag(flag) {}
    ~EShowRaceOverMessage() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // Queues one on the general queue; false when it has no room.
    static bool Fire(IPlayer* player, bool flag);

    IPlayer* mPlayer; // not owned
    bool mFlag;
};
