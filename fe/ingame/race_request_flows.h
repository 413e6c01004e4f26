// The in-race flows the front-end manager pushes when gameplay asks (pause,
// post-race, crash and spectator views), as far as they go until their
// screens exist: each hands back at once with the code its parent reads
// (the post-race flows 9, continue); the pause flow is its own. And the
// event that releases the local players' HUDs before such a flow.
#pragma once
#include "fe/ingame/flows/crash_spectator_flows.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ui/fe_state_manager.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/events/hud_events.h"

// A flow that exits with its code as soon as it starts.
class FEExitAtOnceStateManager : public FEStateManager {
public:
    FEExitAtOnceStateManager(FEStateManager* parent, int exitCode, const char* name)
        : FEStateManager(parent), mCode(exitCode), mName(name) {}
    const char* GetFlowName() const override { return mName; }
    void Start() override;

private:
    int mCode;
    const char* mName; // a constant
};

class SimplePostRaceFactory {
public:
    static constexpr int kExitContinue = 9;
    static constexpr int kGameModePostRace = 14;
    // type: the post-race flow's kind (3 race results, 2 the split-screen
    // flow, or what the data layer's GetPostRaceInfo says); null for a type
    // with no flow (5, an online event, and any unknown type).
    static FEStateManager* CreatePostRaceFlow(int type, FEStateManager* parent);
    static int GetLastType() { return sLastType; }

private:
    static int sLastType;
};


// ESetShouldDeleteHuds (sim/events/hud_events.h) on the general queue; with
// the queue full the HUDs are released all the same.
void FireSetShouldDeleteHuds(bool flag);

// Gameplay's requests for the totalled-car overlay and the spectator view.
// They act when run: the front-end manager's crash or spectator request, of
// kind 0 while the game is paused and 1 otherwise, forced, for player 4 in a
// split-screen event and 0 otherwise.
// The crash flow can also be fired from data; the spectator view is code's.
class EShowCrashFlow : public EventSys::Event {
public:
    EShowCrashFlow() : Event(sizeof(EShowCrashFlow)) {}
    ~EShowCrashFlow() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
};
class EShowSpectatorView : public EventSys::Event {
public:
    EShowSpectatorView() : Event(sizeof(EShowSpectatorView)) {}
    ~EShowSpectatorView() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
};
