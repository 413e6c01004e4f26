// The pre-race matchup flow: before a race starts, the event matchup screen
// shows every racer with the car and its horsepower, as one list, as
// head-to-head pairs (drag races) or as two groups (two-class races). Accept
// ends it offline; online a 5 s countdown does, and accept does nothing.
// Without a race (or its parameters) it ends at once, before any screen.
// Its one instance (null while it is not running) is what the pause rules ask about.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FEPreRaceMatchupStateManager : public FEStateManager {
public:
    static constexpr int kGameModeMatchup = 16;
    static constexpr int kCountdownSeconds = 5;
    static constexpr int kDalOnlineEvent = 3036, kDalCurrentHeat = 3012, kDalNumHeats = 3007;
    static constexpr int kLoadingScreenOffRequest = 10;
    static constexpr int kCarTextChars = 56, kTitleChars = 64;
    static constexpr u32 kSingleLineTitle = 0xB458072B, kHeatTitleFormat = 0xC314B4EE;
    static constexpr u32 kTopGroupTitle = 0xBCA0A23D, kBottomGroupTitle = 0x311D133E;
    static constexpr const char* kCarTextFormat = "HUD_CAR_MATCHUP";
    static inline FEPreRaceMatchupStateManager* sInstance = nullptr;

    FEPreRaceMatchupStateManager(FEStateManager* parent, int entryPoint);
    ~FEPreRaceMatchupStateManager() override;
    const char* GetFlowName() const override { return "FEPreRaceMatchupStateManager"; }
    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void OnScreenTick() override;
    void OnTimerElapsed();
    void HandlePadAccept() override;
    void HandleChildFlowDone(int) override {}
    bool HandleIsGameMode(int mode) const override { return mode == kGameModeMatchup; }

    void SetupSingleLineTable();
    void SetupDoubleLineTable();
    void SetupSplitGroupTable();

    int GetRacerCount() const { return mRacerCount; }
    bool IsOnline() const { return mOnline; }
    int GetCountdownStart() const { return mCountdownStart; }

private:
    int mRacerCount = 0;
    bool mOnline = false;
    int mCountdownStart = 0; // world clock, 1/4000 s, when the countdown began; 0 or 0x7FFFFFFF: none
};
