// The results flow after every race but a race-day one: the race's result
// table on the event matchup screen, the player's statistics one button
// away, and accept to go on. A first player whose car ended the race
// totalled opens on the statistics page with the totalled-car art; accept
// there offers the restart with a totalled-car repair, or (with no marker
// to repair with) a notice and the way out of the race. Online, accept does
// nothing and the page ends itself when its 10 s countdown runs out.
#pragma once
#include "fe/ingame/flows/postrace_flow.h"

class GetMatchupResults;

// It listens to statistics requests too, taking no action on what it hears.
class FERaceResultStateManager : public FEPostRaceStateManager, public GStatsListener {
public:
    static constexpr int kStateCrashedStats = 40, kStateLeaveNotice = 38;
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundForward = 11, kSoundPlayerRight = 14;
    static constexpr int kCountdownTicks = 40000; // 10 s in 1/4000 s
    static constexpr int kLockTicks = 4000;       // the countdown's last second takes no page change
    static constexpr int kDalCrashing = 1059;
    static constexpr u32 kRestartText = 0xB6CEF0C3, kLeaveText = 0x55241A56;
    static constexpr const char* kpacMatchupScreenName = "FeEventMatchup.fng";

    static FEStateManager* CreateInstance(FEStateManager* parent);
    explicit FERaceResultStateManager(FEStateManager* parent);
    ~FERaceResultStateManager() override;
    const char* GetFlowName() const override { return "FERaceResultStateManager"; }

    void Start() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenTick() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override { NextPlayer(false); }
    void HandleRTrigger() override { NextPlayer(true); }
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 button) override;
    void HandleChildFlowDone(int exitCode) override;
    // The totalled-car repair's end: repaired (1) back to the statistics
    // page, refused (0) the restart without it.
    void HandleTotaledFixFlowDone(int exitCode);

    void SetupEventMachup();
    void SetupSingleLineTable(const GetMatchupResults& results);
    void SetupDividedTable(const GetMatchupResults& results);
    void SetupDoubleLineTable(const GetMatchupResults& results);

    int GetCurrentPlayer() const { return mCurrentPlayer; }
    int GetTimerTicks() const { return mTimerTicks; }
    bool IsCrashed() const { return mCrashed; }
    DALCareerCommands::CarDamageInfoFromRace* GetDamage() const { return mDamage; }

private:
    void NextPlayer(bool right);
    // Online, in the countdown's last second and with no exit yet: the page stays.
    bool InLastSecondLock() const;
    void AddResultRows(const GetMatchupResults& results);

    int mCurrentPlayer = 0;
    int mTimerTicks = kCountdownTicks;
    int mLastRealTick = 0; // the wall clock at the last tick
    bool mCrashed = false; // the first local player's car was totalled when the flow began
    DALCareerCommands::CarDamageInfoFromRace* mDamage = nullptr; // owned
};
