// The race day two players share on one console: the hub flow with the
// players' pads, a menu of the events and leave, driving aids and
// transmission asked of each player on arrival, each event played once a
// match and only when both have a usable car (a player who has none gives
// the other 1,000 points for it), a repair turn for each player before the
// launch, and the match's result dialog that leaves or plays again.
#pragma once
#include "fe/career/hub_flow.h"

#include <string>

class FESSHubStateManager : public FEHubStateManager {
public:
    enum : int {
        kStateAids = 40, kStateTransmission = 41, kStateAidsDialog = 42, kStateTransmissionDialog = 43,
        kStateRepairTurns = 56, kStateLaunch = 57, kStateResult = 59, kStateRefused = 60,
    };
    enum : int { kExitPlayAgain = 5 };
    static constexpr int kNoCarsBonusPoints = 1000;
    // The refusals of an event: played in this match, no usable car for both, the first, the second player.
    static constexpr u32 kTextPlayed = 0x15000E28, kTextNeither = 0x1149783B, kTextNoCar[2] = {0xE7F95C2C, 0xE7F95C2D};
    static constexpr u32 kTextDraw = 0xEA518AF7, kTextWinner = 0xC05D9EA8;

    FESSHubStateManager(FEStateManager* parent, int entryMode);
    const char* GetFlowName() const override { return "FESSHubStateManager"; }

    void HandleButtonPressed(u32 button) override;
    void HandleOptionHighlighted(u32 option) override;
    void HandleOptionSelected(u32 option, int button) override;
    void HandlePadBack() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowDialog() override;
    void HandleStateChange() override;
    void UpdateScoresAndConditions() override;
    bool IsRepairCarsScreenNeeded() override { return false; }
    void InitMainRootMenu() override;
    bool InitialOptionHighlightAction() override;

    // True when at least one unplayed event can be raced by both players;
    // marks the events a player has no car for, giving the other the bonus once.
    bool CheckSSPostEventState();
    // The player's car of the event's race mode is not wrecked, or a repair marker can mend it.
    bool EventPlayable(int player, int eventIndex) const;
    int GetNoCarsBonusPoints() const { return kNoCarsBonusPoints; }
    static void SetDriverAidsFromDialogOption(int button, int player);
    static void SetDriverTransmissionFromDialogOption(int button, int player);
    void ExitWinnerDialog(int button);

    u32 GetRefusalText() const { return mRefusalText; }
    // The match result's message as the dialog shows it.
    const std::string& GetResultText() const { return mResultText; }

private:
    static bool ProfileLoaded();
    // The player's repair markers as the career keeps them outside career hubs.
    static int RepairMarkers(int player);

    int mRepairTurnPlayer = 0, mAidsTurnPlayer = 0, mTransmissionTurnPlayer = 0;
    u32 mRefusalText = 0;
    std::string mResultText;
};
