// The career map flow, the spine of the career front end: it owns the map's
// tiers and hubs while it lives and shows one package at a time: the career
// tree menu "FEHubTree.fng", the career map "FEHubMap.fng" or the race-day
// map "FERaceDayHubMap.fng", and the notice "FEHubNotEligible.fng" that the
// player lacks a car for some race mode of a hub. From the tree and the map
// it starts the career's child flows. It ends with 1 when a race day or a
// king's race is to begin (the front end is left) and with 0 when the player
// goes back to the main menu.
#pragma once
#include "fe/ui/fe_state_manager.h"
#include "fe/ui/widgets/anim_menu.h"
#include "sim/iface/fe_map_hub.h"

#include <vector>

struct FEAnimMenuStateData;

// The career's child flows that come with later work, reached through these
// calls; an empty entry starts the least form named beside it.
struct FECareerMapFlowCalls {
    // Car choice for a mode and hub; empty: the car choice flow (the last argument is its confirm-exit).
    FEStateManager* (*mCreateCarSelect)(FEStateManager* parent, int mode, u32 hubKey, bool straightToRace) = nullptr;
    // Customisation; empty: a flow that hands back 0.
    FEStateManager* (*mCreateCustomize)(FEStateManager* parent, int carHandle, int fromCarLot, int fromGarageHub) = nullptr;
    // The garage scene's camera take (FeGarageMain::PlayICECam); empty: none.
    void (*mPlayICECam)(const char* take) = nullptr;
    // Covers the garage scene (FeGarageMain::ShowBlackPoly) and shows a random car there.
    void (*mShowBlackPoly)() = nullptr;
    void (*mShowRandomCar)() = nullptr;
};
inline FECareerMapFlowCalls gFECareerMapFlowCalls;

class FEHubMapStateManager : public FEStateManager {
public:
    enum State : int {
        kStateMap = 0, kStateTree = 1, kStateUnlockAnim = 2, kStateMovie = 3, kStateOverview = 5, kStateTreeChild = 6,
        kStateCustomizeTree = 9, kStateCustomizeGarage = 10, kStateCarSelect = 11, kStateCarSelectEntry2 = 12,
        kStateNotEligible = 15, kStateGarageMenu = 17, kStateRaceDayEditor = 18, kStateNewDaySettings = 21,
        kStateSavedDaySettings = 22, kStateSaveAfterDelete = 23, kStateMemcardAfterDelete = 24,
        kStatePlayersDialog = 25, kStateNewDayPlayersDialog = 26, kStateNoProfile = 27, kStateShowSavedDay = 28,
        kStateSavedDayDialog = 29, kStateShowConfirmDelete = 30, kStateConfirmDelete = 31, kStateShowDeleted = 32,
        kStateDeleted = 33, kStateKingIntro = 34, kStateKingIntroEntry4 = 35, kStateKingReward = 36,
        kStateMemcardAfterReward = 37, kStateNewDayMap = 38, kStateMemcardAfterUnlock = 39, kStateMemcardTree = 40,
        kStateRaceDayFirstVisit = 42, kStateCareerFirstVisit = 43, kStateCodeEntry = 46, kStateMemcardAfterCode = 47,
    };
    // Tree nodes.
    static constexpr int kTreeRoot = 0x23, kNodeMap = 0x24, kNodeOverview = 0x25, kNodeGarage = 0x26,
                         kNodeMarkers = 0x27, kNodeCarLot = 0x28, kNodeCustomize = 0x29, kNodeStats = 0x20,
                         kNodeCodeEntry = 0x1D, kNodeMemcard = 0x6D;
    // The event records have no row of the tree table: the flow puts theirs
    // after the statistics, labelled with the records screen's title.
    static constexpr int kNodeRecords = 0x1F;
    static constexpr u32 kRecordsLabel = 0xDEB33B6C;
    static constexpr u32 kTreeTitle = 0x5815A2B5;
    static constexpr const char* kTreePackage = "FEHubTree.fng";
    static constexpr const char* kMapPackage = "FEHubMap.fng";
    static constexpr const char* kRaceDayMapPackage = "FERaceDayHubMap.fng";
    static constexpr const char* kNotEligiblePackage = "FEHubNotEligible.fng";
    // Data ids.
    static constexpr int kDalCurrentHub = 14001, kDalIsChallengeHub = 14018, kDalIsCustomChallengeHub = 14019,
                         kDalIsMovieToPlay = 6026, kDalMovieToPlay = 6053, kDalCareerMapSeen = 6044,
                         kDalRaceDayMapSeen = 6045, kDalCareerFileLoaded = 19003;
    static constexpr int kMovieNameSize = 64;
    // Career statistic: the autosave after the first unlock animation has run.
    static constexpr int kStatUnlockSaved = 14;
    // Sounds.
    static constexpr int kSoundAccept = 1, kSoundBack = 2, kSoundDetails = 11;

    FEHubMapStateManager(FEStateManager* parent, int entry);
    ~FEHubMapStateManager() override;
    static FEStateManager* CreateHubMapStateManager(FEStateManager* parent, int entry);
    const char* GetFlowName() const override { return "FEHubMapStateManager"; }

    void Start() override;
    void HandleButtonPressed(u32 hash) override;
    void HandleChildFlowDone(int code) override;
    void HandleFlowDone() override;
    void HandleOptionHighlighted(u32 node) override;
    void HandleOptionSelected(u32 node, int button) override;
    void HandlePadAccept() override;
    void HandlePadBack() override;
    void HandlePadButton(int button) override;
    void HandleLTrigger() override;
    void HandlePadLeft(u32 hash) override;
    void HandleRTrigger() override;
    void HandleScreenConstructed(MenuScreen* screen) override;
    void HandleScreenTick() override;
    void HandleShowDialog() override;
    void HandleStateChange() override;
    virtual void StartCustomDayCreation();

    void StartOfflineGame(int screensToLeave);
    bool IsPlayerEligibleToRace();
    void LoadHubs();
    void SetInitState();
    void NextStepInFlow();
    void CheckForAliasLoaded();
    void SetupHelp();

    u32 GetHubKey() const { return mHubKey; }
    // The hub popup writes the highlighted hub's key here.
    void SetHubKey(u32 key) { mHubKey = key; }
    FEMapHub* GetInitialHub() const { return mInitialHub; }
    std::vector<FEMapTier*>& GetTiers() { return mTiers; }
    bool IsTwoPlayers() const { return mTwoPlayers; }
    bool IsCareerMap() const { return mEntryPoint != 1 && mEntryPoint != 2; }

    static FEHubMapStateManager* sInstance;

private:
    void ChooseHub();
    void SwitchChild(FEStateManager* child, int state, int screensToLeave) { SwitchChildManager(child, state, screensToLeave); }
    FEStateManager* CarSelect(int mode, u32 hubKey, bool straightToRace);
    FEStateManager* Customize(int fromGarageHub);
    void SaveTreePosition();
    void PlayCam(const char* take) const;
    void TreeInput(bool on) const;

    u32 mHubKey = 0;
    std::vector<FEMapTier*> mTiers; // owned
    FEMapHub* mInitialHub = nullptr;
    FEAnimMenuStateData* mTreeState = nullptr; // owned
    int mTreeReturnState = kStateTree;
    bool mTwoPlayers = false;
    char mMovieName[kMovieNameSize] = {};
    bool mCameraMessagePending = false;
};

// The career tree menu (screen of "FEHubTree.fng").
class FEMapTreeMenu : public FEAnimMenu {
public:
    static constexpr u32 kYHelp = 0xCE386166, kYHelpLong = 0x32048027;
    explicit FEMapTreeMenu(ScreenConstructorData* data);
    ~FEMapTreeMenu() override;
    static MenuScreen* Create(ScreenConstructorData* data) { return new FEMapTreeMenu(data); }
    void ShowYHelp(bool show);
    static FEMapTreeMenu* sInstance;
};
