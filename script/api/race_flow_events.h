// The events that carry a race's big turns: the restart the player asks for,
// the abandoned race, the way back to the front end, the end of a pause and
// the end of the race-day flow. Each runs on the
// general queue; what each does when fired (made) and when run (the queue
// destroys it) is in its comment. The steps that reach subsystems this layer
// does not know go through gRaceFlowEventCalls or the simulation's hook
// tables; an empty entry skips its step.
#pragma once
#include "sim/events/hud_events.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

namespace ScriptApi {

struct RaceFlowEventCalls {
    void (*mKillSkids)() = nullptr;            // KillSkidsOnRaceRestart
    void (*mResetVisualTreatment)() = nullptr; // IVisualTreatment::Reset, when the visual treatment exists
    void (*mResetGlobalAnims)() = nullptr;     // CAnimPlayer::ResetGlobalAnims
    void (*mResetCameraShakers)() = nullptr;   // ResetCameraShakers
    void (*mRestartCameraMovers)() = nullptr;  // CameraMoverRestartRace
    void (*mLoadFrontend)() = nullptr;         // GameFlowManager::LoadFrontend
    void (*mSetDemoEndReason)(int) = nullptr;  // DemoDiscManager::SetEndReason
    void (*mPopBootLoadingScreen)(const char* label) = nullptr; // the boot loading screen in control goes
};
inline constinit RaceFlowEventCalls gRaceFlowEventCalls;

// Fired: the loading screen comes up at once (request 3, direction 7), the
// catch-up logic hears of the restart, and MRestartRace is queued to
// "Gameplay" behind this event. Run: props, skid marks, the visual
// treatment, the game state, the cameras and the animations start over;
// then, behind the message, the running race starts over from its grid
// (GRaceStatus::RestartRace) and EReloadHud brings the HUDs back last.
class ERestartRace : public EventSys::Event {
public:
    static constexpr int kLoadingRequest = 3, kLoadingDirection = 7;
    ERestartRace();
    ~ERestartRace() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: every local player's HUD is made again (the HUD events' own).
using ::EReloadHud;

// Fired: every open screen package's pop is queued and the general-loading
// sound state goes on. Run: the sound state again, the gameplay manager
// respawns at its marker from the front end, the animations stop, and the
// front end takes over at the entry point. The career location is carried,
// not used.
class EQuitToFE : public EventSys::Event {
public:
    EQuitToFE(int entryPoint, int careerLocation);
    ~EQuitToFE() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mEntryPoint;
    int mCareerLocation;
};

// Run: the front end leaves its pause state.
class EUnPause : public EventSys::Event {
public:
    EUnPause() : Event(sizeof(EUnPause)) {}
    ~EUnPause() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the loading screen comes up (request 4, direction 0), the
// animations stop, the race status hears the race was abandoned, and
// gameplay is told the player escaped (MNotifyEscaped 2, later in the same
// flush). Made by code only.
class EAbandonRace : public EventSys::Event {
public:
    static constexpr int kLoadingRequest = 4, kLoadingDirection = 0, kEscapedReason = 2;
    EAbandonRace() : Event(sizeof(EAbandonRace)) {}
    ~EAbandonRace() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Fired from data only, and does nothing.
class EAutoSave : public EventSys::Event {
public:
    EAutoSave() : Event(sizeof(EAutoSave)) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the race-day flow ends (the game-mode root's DDayFlowDone) and the
// career's two movies are queued, "FMV02_Career_extro" first. Fired from data.
class EDDayFlowDone : public EventSys::Event {
public:
    static constexpr const char* kMovies[2] = {"FMV02_Career_extro", "FMV03_SignatureCar"};
    EDDayFlowDone() : Event(sizeof(EDDayFlowDone)) {}
    ~EDDayFlowDone() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the speech director's pursuit speech switches to its second mode
// (the strategy flow). Fired from data.
class EJumpToStrategyFlow : public EventSys::Event {
public:
    static constexpr int kStrategyPursuitMode = 2;
    EJumpToStrategyFlow() : Event(sizeof(EJumpToStrategyFlow)) {}
    ~EJumpToStrategyFlow() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Fired: the front end tears its post-race screens down (which ends their
// pause). Fired from data.
class ETeardownResults : public EventSys::Event {
public:
    ETeardownResults();
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: a demo-disc run starts over in the front end, at its boot entry.
// Made by code only.
class ERestartDemo : public EventSys::Event {
public:
    static constexpr int kBootEntryPoint = 1, kEndReason = -1;
    ERestartDemo() : Event(sizeof(ERestartDemo)) {}
    ~ERestartDemo() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Does nothing: the demo disc's quit is the front end's own.
class EQuitDemo : public EventSys::Event {
public:
    EQuitDemo() : Event(sizeof(EQuitDemo)) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the front end hears that the player's sign-in completed. Made by code
// only.
class EUserSignedIn : public EventSys::Event {
public:
    EUserSignedIn() : Event(sizeof(EUserSignedIn)) {}
    ~EUserSignedIn() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

} // namespace ScriptApi
