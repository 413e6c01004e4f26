// The flow of a race day while the player stands in it: the post-race
// sequence first (forced repair, celebrations, reward markers, the reward
// car), then the hub menu over "FEHubOnline.fng": choose an event, race or
// practise it in the car of its race mode, look at the cars brought in,
// repair, progress, options, save, quit or retire. It launches the chosen
// event through the data layer and leaves with the exit code the hub root
// acts on. The cars brought in, the car per event and the debounced car
// switching live in hub_cars.cpp.
#pragma once
#include "fe/career/hub_marker_select.h"
#include "fe/ui/fe_state_manager.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"

class FEHubScreen;

// Set while a hub flow exists: the options hide their shadow settings.
extern bool HideShadowOptions;

class FEHubStateManager : public FEStateManager {
public:
    // Hub car types: the four race modes' cars, the backup car, none.
    static constexpr int kCarTypes = 5, kCarTypeBackup = 4, kCarTypeNone = 5;
    static constexpr u32 kNoCar = 0xFFFFFFFFu;
    static constexpr int kPlayers = 2;
    static constexpr float kCarChangeDelay = 0.3f; // seconds a highlighted car waits before it is shown
    static constexpr float kSecondsPerTick = 0.00025f;
    // Blueprint 3 is never detuned.
    static constexpr int kUndetunedBlueprint = 3;

    // States of the flow.
    enum : int {
        kStateHubScreen = 0, kStateMainMenu = 1, kStateOptions = 2, kStateCarList = 3, kStateCarActions = 4,
        kStateEventList = 5, kStateEventCar = 6, kStateRaceOrPractice = 7, kStateMarkers = 10,
        kStateMarkerChoice = 11, kStateMarkerChosen = 12, kStateRewardCar = 13, kStateRewardCarChoice = 14, kStateBlueprintSummary = 16, kStateCelebration = 17, kStateCelebrating = 18,
        kStateWrecked = 25, kStateDamaged = 26, kStateNoBlueprint = 29, kStateRetireEarly = 33, kStateQuit = 34,
        kStateRetire = 35, kStateAfterWon = 38, kStateAfterDominated = 39, kStateSequence = 47, kStateSave = 51,
        kStateForcedRepair = 61, kStateRepairScreen = 62, kStateProgress = 63,
    };
    // Exit codes the hub root acts on.
    enum : int { kExitQuit = 1, kExitQuitNoCheck = 2, kExitLaunch = 3, kExitRewardsDone = 4, kExitRepairFirst = 6 };
    // Main menu options.
    enum : int {
        kOptionEvents = 1, kOptionProgress = 2, kOptionCars = 3, kOptionRepair = 4, kOptionQuit = 8,
        kOptionRetire = 9, kOptionCarActions = 13, kOptionRace = 14, kOptionPractice = 15, kOptionOptions = 27,
        kOptionSave = 109,
    };
    static constexpr const char* kHubScreenPackage = "FEHubOnline.fng";
    static constexpr const char* kForcedRepairPackage = "FEHubForcedCarRepair.fng";
    static constexpr const char* kCelebrationPackage = "FESdominate.fng";
    static constexpr const char* kMarkerPackage = "FEMarkerSelection.fng";
    static constexpr const char* kRewardCarPackage = "FE_SelectRewardCar.fng";
    static constexpr const char* kProgressPackage = "FEHubProgress.fng";
    // The options tree ids the hub does not offer.
    static constexpr int kHubFilterTable[6] = {212, 122, 121, 124, 139, 128};

    static FEHubStateManager* mInstance;
    static u32 mLoadingIcon;    // the track icon wanted (0: none)
    static bool mIsLoadingIcon; // a track icon load is in flight

    // An FESSHubStateManager for a split-screen hub, else this flow.
    static FEStateManager* CreateHubStateManager(FEStateManager* parent, int entryMode);

    FEHubStateManager(FEStateManager* parent, int entryMode);
    ~FEHubStateManager() override;
    const char* GetFlowName() const override { return "FEHubStateManager"; }

    // Passes the current car's detuning on to the matching of the race's computer cars.
    static void DetunePerformance();

    // ---- The flow ----
    void Start() override;
    void HandleButtonPressed(u32 button) override;
    void HandleChildFlowDone(int exitCode) override;
    void HandleExitAll() override;
    void HandleFlowDone() override;
    bool HandleIsGameMode(int mode) const override { return mode == 8; }
    void HandleOptionHighlighted(u32 option) override;
    void HandleOptionSelected(u32 option, int button) override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandlePadLeft(u32 hash) override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenTick() override;
    void HandleShowDialog() override;
    void HandleStateChange() override;
    void HandleEvent(int event) override;

    virtual void NextStepInFlow();
    virtual void InitMainRootMenu();
    virtual void UpdateScoresAndConditions();
    virtual void GenerateEventNamesPreview();
    virtual void ShowCarListPreview();
    virtual void ShowCarActionsPreview();
    virtual void SetupHelp();
    virtual bool IsRepairCarsScreenNeeded();
    virtual bool InitialOptionHighlightAction();
    virtual bool ShouldAutoSaveAtEntry() const { return mAutoSaveAtEntry; }
    virtual bool ShouldAutoSaveAtExit() const { return mAutoSaveAtExit; }
    virtual void UpdateSwitchedToBackup(u32) {}

    void LaunchEvent();
    void QuitHub();
    bool CheckCareerDominateRetireOk();
    void UpdateTrackPreview(int eventIndex);
    static void OnLoadStreamingTextureComplete(u32 param);
    void InitTrackPreviewWindowInfo();
    void InitHubProgressScreen();

    // ---- The repairs (hub_repair_flow.cpp) ----
    enum : int { kRepairUsingMarker = 0, kRepairUsingCash = 1 };
    // The repair screen with the repair player's cars.
    void InitRepairCarsScreen();
    // The highlighted car repaired with a marker or cash, when it may be.
    virtual void RepairFromMainRepairScreen(int paidWith);
    int GetRepairPlayer() const { return mRepairPlayer; }

    // ---- The rewards (hub_rewards.cpp) ----
    // The celebration screen's filling and animation by the celebration kind.
    void StartCelebration();
    // Basket 1 (won) or 2 (dominated) dealt face down on the marker screen.
    void InitMarkerSelectionScreen(int basket);
    // The challenge hub's int attribute naming the reward car's type (1-4; else none).
    static constexpr u32 kRewardCarTypeKey = 0xE9467937;
    static int RewardCarTypeFromChallenge(int value);
    // The reward car screen's two entries, both the same car; leaves at once without a car.
    void InitChallengeCarSelectionScreen();
    // The seeded shuffle of the five cards; keptSlot (-1: none) stays where it is.
    static void DealMarkers(FeMarkerSelectionScreen::MarkerInfo (&slots)[5], int keptSlot);

    // ---- The cars (hub_cars.cpp) ----
    void InitCarsBroughtIn();
    int GetCarTypeFromHandle(u32 handle, int player) const;
    void GetCarHandleAndNameHashForType(int type, int player, u32& handle, u32& nameHash) const;
    u32 GetCarNameHash(u32 handle, int player) const;
    u32 GetCarManuLogoHash(u32 handle, int player) const;
    // The handle in the car table of the type; type 5 reads the current car,
    // any type outside 0..5 no car.
    u32 CarOfType(int type, int player) const;
    void ChangeCarBasedOnEventIndex(int eventIndex, int player, bool immediate);
    virtual void ChangeCarBasedOnCarHandle(u32 handle, int player, bool immediate);
    virtual void ChangeCarBasedOnCarHandleImm(u32 handle, int player, bool force);
    virtual void ProcessPendingCarChanges(bool force);
    virtual void SetGOpponentCarDamageLevel(int player);
    void SetCarListAsPreview();
    void ResetPerformanceDetuning();
    void SetWasInHubOnAllCars();
    void InitNumRepairMarkers();
    // The car type of an event's race mode (1-4 give 0-3, else none).
    static int GetDALHubCarTypeFromDALEventModeType(int mode);
    // The vehicle commands' race mode of a car type (0-3 themselves, else 0).
    static int GetVehicleCommandsRaceModeFromDalHubMode(int type);

    // ---- What tests and the screens read ----
    int GetSelectedEvent() const { return mSelectedEvent; }
    void SetSelectedEvent(int event) { mSelectedEvent = event; }
    int GetHighlightedEvent() const { return mHighlightedEvent; }
    int GetExitCodeField() const { return mExitCodeField; }
    int GetEntryMode() const { return mEntryMode; }
    int GetCelebrationKind() const { return mCelebrationKind; }
    int GetRewardBasket() const { return mRewardBasket; }
    u32 GetCurrentCar(int player) const { return mCurrentCar[Player(player)]; }
    u32 GetPendingCar(int player) const { return mPendingCar[Player(player)]; }
    bool IsEnteringFromMap() const { return mEnteringFromMap; }
    int GetScore() const { return mScore; }

protected:
    static int Player(int p) { return p == 1 ? 1 : 0; }
    static int DalInt(int id, int a1 = -1);
    static u32 Now();
    FEHubScreen* Screen() const;
    void MenuInput(bool on) const;
    void OnHubEventChanged(const MHubEventChanged& m);
    void OnHubEventChangedAcknowledge(const MHubEventChangedAcknowledge&) {}
    void OnHubCarChanged(const MHubCarChanged& m);
    void OnHubCarChangedAcknowledge(const MHubCarChangedAcknowledge&) {}
    void OnHubEventLoad(const MHubEventLoad&);

    int mSelectedEvent = 0;
    bool mAutoSaveAtEntry = true, mAutoSaveAtExit = true;
    bool mInitialHighlightDone = false;
    Verude::HHANDLER mHandlers[5] = {};
    // The cars: the table by type and player, then the current cars, read as
    // type 5 ("none").
    int mBackupCarType[kPlayers] = {kCarTypeNone, kCarTypeNone};
    u32 mCarTable[kCarTypes][kPlayers] = {};
    u32 mCurrentCar[kPlayers] = {kNoCar, kNoCar};
    u32 mBackupCarHandle[kPlayers] = {kNoCar, kNoCar};
    bool mCarsBroughtIn = false;
    u32 mPendingCar[kPlayers] = {kNoCar, kNoCar};
    u32 mPendingSince[kPlayers] = {};
    int mExitCodeField = 0;
    bool mEnteringFromMap = false;
    bool mCustom = false, mCareer = false, mChallenge = false, mShowdown = false, mFreestyle = false,
         mSplitScreen = false, mKing = false;
    int mNumPlayers = 1;
    int mRepairPlayer = 0;
    int mRewardBasket = 0;
    int mCelebrationKind = 0;
    int mEntryMode = 0;
    bool mForcedRepairShown = false, mCarActionsShown = false, mWonShown = false, mDominatedShown = false,
         mRecordShown = false, mAfterWonShown = false, mAfterDominatedShown = false, mInChildFlowDone = false;
    bool mWonThisVisit = false, mDominatedThisVisit = false;
    bool mBasketShown[3] = {}; // the won, dominated and reward-car baskets' screens this visit
    bool mEventsPreviewShown = false;
    int mCarHubType = 1;
    int mHighlightedEvent = -1;
    int mScore = 0;
};
