// The two small flows the front-end manager pushes during a race at
// gameplay's request: the totalled-car overlay, which stays until the player
// accepts, and the spectator view, which counts down 20 s over a live
// leaderboard while the triggers change the watched car. Both keep the
// post-race base's exit guard but leave with their own codes: 0 the view
// ran out, 1 the player accepted, 2 an accept that came before the overlay
// was built, once its entry completes.
#pragma once
#include "fe/ingame/flows/flow_countdown.h"
#include "fe/ingame/flows/postrace_flow.h"
#include "fe/ui/menu_screen.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

class IPlayer;
class LeaderBoard;

class FETotaledOverlay : public MenuScreen {
public:
    static constexpr const char* kPackage = "TotaledOverlay.fng";
    explicit FETotaledOverlay(ScreenConstructorData* data);
    ~FETotaledOverlay() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FETotaledOverlay(data); }
    void Setup() {}
    int NotifySoundMessage(u32, int) override { return -1; }
    static FETotaledOverlay* sInstance;
};

class FESpectatorOverlay : public MenuScreen {
public:
    static constexpr const char* kPackage = "SpectatorOverlay.fng";
    // The updates the leaderboard waits before it is shown.
    static constexpr int kHiddenUpdates = 5;
    explicit FESpectatorOverlay(ScreenConstructorData* data);
    ~FESpectatorOverlay() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FESpectatorOverlay(data); }
    void Setup();
    void UpdateLeaderboard(IPlayer* player);
    void ShowTimer(bool show);
    void SetTimerDisplay(const char* text);
    int NotifySoundMessage(u32, int) override { return -1; }

    bool IsLeaderboardShown() const { return mLeaderboardShown; }
    LeaderBoard* GetLeaderboard() const { return mLeaderboard; }
    static FESpectatorOverlay* sInstance;

private:
    int mUpdateCount = 0;
    bool mLeaderboardShown = false;
    LeaderBoard* mLeaderboard = nullptr; // owned
};

class CrashFlowStateManager : public FEPostRaceStateManager {
public:
    static constexpr int kExitTimedOut = 0, kExitAccepted = 1, kExitDeferred = 2;
    static FEStateManager* CreateInstance(FEStateManager* parent);
    using FEPostRaceStateManager::FEPostRaceStateManager;
    const char* GetFlowName() const override { return "CrashFlowStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen*) override { mScreenReady = true; }
    void HandleEnterComplete() override;
    void HandlePadAccept() override;
    void HandleFlowDone() override;
    void ExitCrashMode(int code);
};

class SpectatorViewStateManager : public FEPostRaceStateManager {
public:
    static constexpr int kExitTimedOut = 0, kExitAccepted = 1, kExitDeferred = 2;
    static constexpr int kViewTicks = 80000; // 20 s
    static FEStateManager* CreateInstance(FEStateManager* parent);
    using FEPostRaceStateManager::FEPostRaceStateManager;
    const char* GetFlowName() const override { return "SpectatorViewStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen*) override;
    void HandleScreenTick() override;
    void HandleEnterComplete() override;
    void HandlePadAccept() override;
    void HandleLTrigger() override;
    void HandleRTrigger() override;
    void HandleFlowDone() override {}
    void UpdateLeaderboard();
    void ExitSpectator(int code);

    const FEFlowCountdown& GetTimer() const { return mTimer; }

private:
    FEFlowCountdown mTimer;
};

// Fired by the spectator view's triggers: the watched car changes. Nothing
// in the front end acts on them; the counts are for tests.
class ESpectatorCycleLeft : public EventSys::Event {
public:
    ESpectatorCycleLeft() : Event(sizeof(ESpectatorCycleLeft)) { ++sFired; }
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static inline int sFired = 0;
};
class ESpectatorCycleRight : public EventSys::Event {
public:
    ESpectatorCycleRight() : Event(sizeof(ESpectatorCycleRight)) { ++sFired; }
    const char* GetEventName() const override { return EventDefinition.mName; }
    static const EventSys::EventDefinition EventDefinition;
    static inline int sFired = 0;
};
