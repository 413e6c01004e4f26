// The base of every post-race flow: how it leaves the results (restart,
// continue, next heat, abandon), how a restart first offers to repair a
// damaged car, what it tells gameplay when it is done, and the code that
// fills the shared pages (rewards, statistics, multi-class standings, the
// player list) from the data layer's post-race commands. A builder whose
// page is not on screen does nothing, so a flow may call any of them in any
// state.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "sim/iface/stats_listener.h"

namespace DALCareerCommands {
class CarDamageInfoFromRace;
}

// What a post-race flow asks of the layers above the front end when it is
// done, installed by the program. An empty entry is skipped.
struct FEPostRaceCalls {
    void (*mRestartRace)() = nullptr;                     // ERestartRace
    void (*mUnPause)() = nullptr;                         // EUnPause
    void (*mQuitToFE)(int entryPoint, int location) = nullptr; // EQuitToFE
    void (*mLoadingScreenOn)(int request, int direction) = nullptr;
    void (*mLoadingScreenOff)(int request) = nullptr;
    // The opponent key of the first local player's opponent; false without one.
    bool (*mFirstPlayerOpponent)(int& key) = nullptr;
    // The development setting HubAfterRaceDay: after a race-day race the
    // race day's hub opens in the world instead of the quit to the front end.
    // Empty: false.
    bool (*mHubAfterRaceDay)() = nullptr;
};
inline FEPostRaceCalls gFEPostRaceCalls;

class FEPostRaceStateManager : public FEStateManager {
public:
    enum eFEPostRaceType : int {
        kTypeSinglePlayer = 1, kTypeSeries = 2, kTypeRaceResult = 3, kTypeSplit = 4, kTypeOnline = 5,
        kTypePractice = 7, kTypeDemo = 8,
    };
    enum ePlayerListState : int { kPlayerListNormal = 0, kPlayerListFinal = 1 };
    // Exit codes, which become the flow's last state.
    static constexpr int kExitRestart = 8, kExitContinue = 9, kExitNextHeat = 10, kExitAbandon = 11;
    // Shared page and dialog states.
    static constexpr int kStateRewards = 0, kStateResults = 2, kStateMultiClass = 3, kStatePlayerList = 4;
    static constexpr int kStateStats = 5, kStateRestartQuestion = 27, kStateRepair = 36, kStateDamagedRepair = 37;
    static constexpr int kGameModePostRace = 14;
    static constexpr const char* kpacRewardsScreenName = "FEPostRaceRewards.fng";
    static constexpr const char* kpacStatsScreenName = "FEPostRaceStats.fng";
    static constexpr const char* kpacPlayerListScreenName = "FePostRacePlayerList.fng";
    // A missing standing's text.
    static constexpr const char* kpacInvalidString = "FEPostRaceStats.fng";
    static constexpr u32 kDDayAcceptText = 0x8CDDF74A;

    // Data ids the flows read.
    static constexpr int kDalPosition = 1054, kDalCurrentHeat = 3012, kDalCareerEvent = 3015, kDalDDayRace = 3027;
    static constexpr int kDalEventHasCash = 3033, kDalEventHasDamage = 3034, kDalSplitScreenEvent = 3035;
    static constexpr int kDalOnlineEvent = 3036, kDalCareerCash = 6005, kDalChallengeHub = 14018;
    static constexpr int kDalCustomHub = 14021, kDalSplitScreenHub = 14024, kDalOpponentCashReward = 18007;

    explicit FEPostRaceStateManager(FEStateManager* parent);
    const char* GetFlowName() const override { return "FEPostRaceStateManager"; }

    void Start() override { mScreenReady = false; }
    void HandleScreenConstructed(MenuScreen*) override { mScreenReady = true; }
    bool HandleIsGameMode(int mode) const override { return mode == kGameModePostRace; }
    void HandleEnterComplete() override;
    void HandleFlowDone() override;

    virtual void HandleStartResults() {}
    virtual void SetupRewards(int player);
    virtual void SetupMultiClassResults();
    virtual void SetupResults() {}
    virtual void SetupPlayerList(int state);
    virtual int GetNextPlayerID(int player) const;
    virtual void SetupStatsPage(int player);
    virtual bool CanSaveShadow() const { return false; }

    void SetupSingleRewards(int player);
    void SetupSplitScreenRewards(int player);

    // The code becomes the current state before the flow leaves; only the
    // first accepted exit counts. Asked before any page is ready, the exit
    // waits for the page's entry and then continues (9).
    void ExitPostRace(int code);
    void HandleRestartRequest(DALCareerCommands::CarDamageInfoFromRace* damage);
    void HandleTotaledFixFlowDone(int exitCode);
    void HandleDamagedFixFlowDone(int exitCode);
    static void SetUpExitCameras();

    bool IsScreenReady() const { return mScreenReady; }
    bool IsExitIssued() const { return mExitIssued; }
    bool IsExitDeferred() const { return mExitDeferred; }
    bool IsOnlineEvent() const { return mOnlineEvent; }

protected:
    static int GetInt(int id, int racer = -1);
    bool mScreenReady = false;
    bool mExitIssued = false;
    bool mExitDeferred = false;
    bool mOnlineEvent = false;
};

// The post-race flow of a race-day race of one local player, and the data
// layer's default: the rewards page first; accept leaves, back offers a
// restart (with a repair first when the car is damaged). It may be handed
// to a statistics request as its listener and takes no action on what it hears.
class SinglePlayerPostRaceStateManager : public FEPostRaceStateManager, public GStatsListener {
public:
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundPlayerLeft = 13, kSoundPlayerRight = 14;
    static constexpr int kSoundNoChangeLeft = 28, kSoundNoChangeRight = 29;
    static constexpr u32 kRestartText = 0x44C4673C;

    static FEStateManager* CreateInstance(FEStateManager* parent);
    explicit SinglePlayerPostRaceStateManager(FEStateManager* parent);
    ~SinglePlayerPostRaceStateManager() override;
    const char* GetFlowName() const override { return "SinglePlayerPostRaceStateManager"; }

    void Start() override;
    bool CanRestart() const;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleShowScreen() override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandleLTrigger() override { SwitchPlayer(true); }
    void HandleRTrigger() override { SwitchPlayer(false); }
    void HandleShowDialog() override;
    void HandleButtonPressed(u32 button) override;
    void HandleStateChange() override;
    void HandleChildFlowDone(int exitCode) override;

    using GStatsListener::OnGetComplete;
    using GStatsListener::OnSetComplete;
    virtual void OnSetComplete() {}
    virtual void OnGetComplete() {}

    int GetCurrentPlayer() const { return mCurrentPlayer; }
    DALCareerCommands::CarDamageInfoFromRace* GetDamage() const { return mDamage; }

private:
    void ShowRewards();
    void SwitchPlayer(bool left);
    int mCurrentPlayer = 0;
    DALCareerCommands::CarDamageInfoFromRace* mDamage = nullptr; // owned
};
