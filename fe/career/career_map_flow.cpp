/*
 * Runs the career's tree menu, hub maps, notices and dialogs as one state machine keyed on
 * mCurrentState. Start turns the entry point into a child flow or a first screen, and input
 * handlers then push screens, open dialogs or hand over to child flows. A finished child reports a
 * code to HandleChildFlowDone, which reads it by the state the child was started under and picks
 * the next step. Screens are filled in HandleScreenConstructed, so pushing a package does not yet
 * load its hubs or rows. mHubKey carries the chosen hub between these steps, and 0 means that none
 * is remembered.
 */
#include "fe/career/career_map_flow.h"

#include "fe/career/car_select.h"
#include "fe/career/career_map_not_eligible.h"
#include "fe/career/career_map_screen.h"
#include "fe/career/career_overview.h"
#include "fe/career/career_stats.h"
#include "fe/career/king_flow.h"
#include "fe/career/marker_management.h"
#include "fe/career/map_hub_objects.h"
#include "fe/career/race_day_editor.h"
#include "fe/career/race_day_settings.h"
#include "data/dal_game_source.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/garage/car_lot_flow.h"
#include "fe/garage/garage_flow_calls.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/fe_tree_data.h"
#include "foundation/base/bstring.h"
#include "save/fe_stats.h"

// Constructors set these two pointers and destructors clear them, so null means that no flow or no
// tree screen is alive. Code here tests them before use because screens come and go while the flow
// lives on.
FEHubMapStateManager* FEHubMapStateManager::sInstance = nullptr;
FEMapTreeMenu* FEMapTreeMenu::sInstance = nullptr;

namespace {

// The result starts at 0, so an id whose lookup leaves v untouched reads as 0, which the flag
// tests below take as "not set".
int DalInt(int id) {
    int v = 0;
    gTheDALManager.GetInt(id, v);
    return v;
}

void RichPresence(int value) {
    if (FEManager::mInstance) FEManager::mInstance->SetRichPresence(value);
}

// Dialog texts and buttons (language hashes).
constexpr u32 kTextPlayers = 0x39763E7F, kTextNewDayPlayers = 0xD1F1D3BD, kTextNoProfile = 0x4D178195,
              kTextSavedDay = 0xA2E6BFCE, kTextConfirmDelete = 0x1A6A6197, kTextDeleted = 0xE6750FBC,
              kTextRaceDayFirstVisit = 0x5959FD16, kTextCareerFirstVisit = 0x330215B9;
constexpr u32 kButtonOnePlayer = 0x5FA7FDFC, kButtonTwoPlayers = 0xD7A787A5, kButtonRaceDay = 0x6168ADEA,
              kButtonDeleteDay = 0x0F24F1A1;

const char* L(u32 hash) { return Localize::GetLocalizedString(hash); }

// The custom race-day slot of the hub selected on the map (its map index
// minus 16); -1 when no custom hub is selected.
int SelectedCustomSlot() {
    // Location 16 gives slot 0, while 15 gives -1 and is refused. The upper bound also turns
    // locations past the last slot into -1, so a caller never gets an index outside the slot
    // range.
    const FEMapHub* hub = FEMapScreen::sInstance ? FEMapScreen::sInstance->SelectedHub() : nullptr;
    const int slot = hub ? int(hub->mData.mLocation) - 16 : -1;
    return slot >= 0 && slot < FERaceDayManageStateManager::kNumSlots ? slot : -1;
}

// The play mode of a saved race day's record; 0 without the hub.
int SavedPlayMode(u32 hubKey) {
    // A missing data source or hub gives 0, which the saved-day dialog takes as one player because
    // it tests for exactly 1.
    DALGameSource* g = DALGame::GetSource();
    DALHub_t hub = g ? g->GetHub(hubKey) : nullptr;
    return hub ? g->HubRecordPlayMode(hub) : 0;
}

// The garage's car flows hand their cars to the customisation this flow's
// table names, so a car bought in the car lot goes where the tree's does.
FEStateManager* MapFlowGarageCustomize(FEStateManager* parent, u32 handle, bool fromCarLot, bool fromGarageHub) {
    // The table entry is read at the time of the call, not when this function is installed, so a
    // customisation flow registered later is still picked up. The fallback is the same one that
    // Customize uses.
    if (gFECareerMapFlowCalls.mCreateCustomize)
        return gFECareerMapFlowCalls.mCreateCustomize(parent, int(handle), fromCarLot ? 1 : 0, fromGarageHub ? 1 : 0);
    return new FEExitAtOnceFlow(parent, 0, "FECustomizeStateManager");
}

// The lambda runs during static initialisation, and the bool exists to give it something to
// initialise. It fills the garage's entry only when that is empty, so a handler already installed
// there is kept.
const bool sMapFlowGarageCallsInstalled = [] {
    if (gFEGarageFlowCalls.mCreateCustomize == nullptr) gFEGarageFlowCalls.mCreateCustomize = &MapFlowGarageCustomize;
    return true;
}();

} // namespace

FEStateManager* FEHubMapStateManager::CreateHubMapStateManager(FEStateManager* parent, int entry) {
    return new FEHubMapStateManager(parent, entry);
}

FEHubMapStateManager::FEHubMapStateManager(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {
    PlayCam(entry == 0 ? "FEICECAM_CAM2" : "FEICECAM_CAM8");
    sInstance = this;
    DALHubCommands::CreateHubCars cars;
    gTheDALManager.HandleCommand(&cars, -1);
}

// The comparison keeps a dying flow from clearing the pointer of one created after it. The screen
// is told to drop its hubs before KillFEMapTiers runs, because it would otherwise hold pointers to
// hubs that no longer exist.
FEHubMapStateManager::~FEHubMapStateManager() {
    if (sInstance == this) sInstance = nullptr;
    delete mTreeState;
    if (FEMapScreen::sInstance) FEMapScreen::sInstance->HubsLoaded(nullptr, IsCareerMap());
    KillFEMapTiers(mTiers);
}

void FEHubMapStateManager::PlayCam(const char* take) const {
    if (sTrace) OSReport("fe: camera take %s\n", take);
    if (gFECareerMapFlowCalls.mPlayICECam) gFECareerMapFlowCalls.mPlayICECam(take);
}

void FEHubMapStateManager::TreeInput(bool on) const {
    if (FEMapTreeMenu::sInstance) FEMapTreeMenu::sInstance->SetTreeInputEnabled(on);
}

FEStateManager* FEHubMapStateManager::CarSelect(int mode, u32 hubKey, bool straightToRace) {
    if (gFECareerMapFlowCalls.mCreateCarSelect) return gFECareerMapFlowCalls.mCreateCarSelect(this, mode, hubKey, straightToRace);
    return FEHubMapCarSelectStateManager::Create(this, mode, hubKey, straightToRace);
}

FEStateManager* FEHubMapStateManager::Customize(int fromGarageHub) {
    if (gFECareerMapFlowCalls.mCreateCustomize) return gFECareerMapFlowCalls.mCreateCustomize(this, 0, 0, fromGarageHub);
    return new FEExitAtOnceFlow(this, 0, "FECustomizeStateManager");
}

// ---- Start and the next step ---------------------------------------------------------

void FEHubMapStateManager::Start() {
    // Start can run more than once: it is called again when a movie ends and when the race-day
    // editor returns 1. The entry point is left alone while a movie plays, so entry 3 with a movie
    // pending first plays it, then comes back here and goes on to the king's intro.
    RichPresence(mEntryPoint == 0 ? 3 : 4);
    const int e = mEntryPoint;
    if (e == 2) {
        PushChildManager(CarSelect(6, u32(DalInt(kDalCurrentHub)), true), kStateCarSelectEntry2);
        return;
    }
    if ((e == 0 || (e >= 3 && e <= 5)) && DalInt(kDalIsMovieToPlay)) {
        // The first byte is cleared so that a lookup that writes nothing leaves an empty name, and
        // the last byte, index 63, is cleared so that a name filling the buffer still ends. The
        // buffer is a member, so it outlives this call.
        mMovieName[0] = 0;
        gTheDALManager.GetString(kDalMovieToPlay, mMovieName, kMovieNameSize);
        mMovieName[kMovieNameSize - 1] = 0;
        PushChildManager(new FEMoviesStateManager(this, mMovieName, false), kStateMovie);
        return;
    }
    // The entry point becomes 0 before the child starts, so a later Start does not run the intro
    // again and the flow goes on as the plain career map. The copy in e still tells 3 from 4 for
    // the child's state. mHubKey is set here so that the map can return to the king's hub if the
    // player comes back.
    if (e == 3 || e == 4) {
        mHubKey = u32(DalInt(kDalCurrentHub));
        if (gFECareerMapFlowCalls.mShowBlackPoly) gFECareerMapFlowCalls.mShowBlackPoly();
        mEntryPoint = 0;
        PushChildManager(FEShowdownKingStateManager::Create(this, FEShowdownKingStateManager::kEntryIntro, mHubKey),
                         e == 3 ? kStateKingIntro : kStateKingIntroEntry4);
        return;
    }
    // Unlike entries 3 and 4, this one leaves mHubKey alone. While that is still 0, the map that
    // opens after the reward may play the unlock animation, a step SetInitState skips when a hub
    // is remembered.
    if (e == 5) {
        mEntryPoint = 0;
        PushChildManager(FEShowdownKingStateManager::Create(this, FEShowdownKingStateManager::kEntryReward,
                                                            u32(DalInt(kDalCurrentHub))),
                         kStateKingReward);
        return;
    }
    NextStepInFlow();
}

// Picks the screen that follows a start or a finished child. The tiers are loaded first because
// the unlock query is handed them. Entry 1 goes to the race-day map; otherwise news to show or a
// remembered hub opens the career map, and with neither the player gets the tree. So backing out
// of car choice with a hub key set leads to the map, while a child started from the tree with key
// 0 and no unlocks leads back to the tree.
void FEHubMapStateManager::NextStepInFlow() {
    LoadHubs();
    DALHubCommands::GetNewlyUnlockedHubs unlocked(&mTiers, true);
    gTheDALManager.HandleCommand(&unlocked, -1);
    const bool toShow = !unlocked.mUnlocked.empty() || !unlocked.mUnlockedRecord.empty() || unlocked.mFeaturedHub;
    if (mEntryPoint == 1) {
        RichPresence(4);
        Push(kRaceDayMapPackage, kStateMap);
    } else if (toShow || mHubKey != 0) {
        RichPresence(3);
        Push(kMapPackage, kStateMap);
    } else {
        Push(kTreePackage, kStateTree);
    }
}

void FEHubMapStateManager::LoadHubs() {
    FEMapScreen* screen = FEMapScreen::sInstance;
    // The screen must forget the hubs before they go.
    if (screen) screen->HubsLoaded(nullptr, IsCareerMap());
    // mInitialHub is cleared along with the tiers so that it cannot outlive the hub it points to.
    // Without a map screen the query gets no package name and no initial hub is kept;
    // HandleScreenConstructed loads again once the screen exists. mInitialHub is set before
    // HubsLoaded, so a screen asking for it during that call gets the new one.
    KillFEMapTiers(mTiers);
    mInitialHub = nullptr;
    DALHubCommands::GetMapHubs map(screen ? screen->GetPackageName() : nullptr, &mTiers, IsCareerMap(), false);
    gTheDALManager.HandleCommand(&map, -1);
    if (screen) {
        mInitialHub = map.mHubToSelect;
        screen->HubsLoaded(&mTiers, IsCareerMap());
    }
    if (sTrace) {
        for (const FEMapTier* tier : mTiers) {
            OSReport("fe: map: tier %d:", int(tier->mNumber));
            for (const FEMapHub* hub : tier->mHubs)
                OSReport(" %02u%s", unsigned(hub->mData.mLocation), hub->IsHubSelectable() ? "" : " (not selectable)");
            OSReport("\n");
        }
    }
}

// Expects the hubs to be loaded and decides what a fresh map shows: the remembered hub first, else
// a pending animation, else the default selection. The two-player flag is reset here because the
// players dialog sets it to true for the second button but does not clear it for the first.
void FEHubMapStateManager::SetInitState() {
    mTwoPlayers = false;
    FEMapScreen* screen = FEMapScreen::sInstance;
    if (screen) {
        if (mHubKey != 0) {
            screen->RestoreScreen(mHubKey);
        } else if (screen->HubsToAnimate()) {
            // The player gets the map once the map has shown what the last race day won.
            screen->GetAnimation()->Start();
            ChangeState(kStateUnlockAnim);
        } else {
            screen->RestoreScreen(0);
            screen->SelectInitialHub(false, false);
        }
    }
    // The seen flag is stored before the dialog opens, so the message comes up once. The camera
    // message is held back until the flow is in kStateMap again, where HandleStateChange sends it
    // and clears the pending flag.
    if (mEntryPoint == 1 && DalInt(kDalRaceDayMapSeen) == 0) {
        gTheDALManager.SetInt(kDalRaceDayMapSeen, 1);
        mCameraMessagePending = true;
        ShowDialog(kStateRaceDayFirstVisit);
    }
}

// ---- Eligibility and leaving for a race ----------------------------------------------

bool FEHubMapStateManager::IsPlayerEligibleToRace() {
    // The race-day map and challenge hubs skip the car check. For other hubs, each of the four
    // modes that the hub needs must have a car. With modes 0 and 2 needed and a car for mode 0
    // alone, the loop fails at m = 2 and the player is not eligible.
    if (mEntryPoint == 1) return true;
    if (FEMapScreen::sInstance && FEMapScreen::sInstance->IsChallengeHubSelected()) return true;
    DALHubCommands::GetRequiredCarsToRaceHub cars(mHubKey);
    gTheDALManager.HandleCommand(&cars, -1);
    for (int m = 0; m < 4; ++m)
        if (cars.mNeeded[m] && !cars.mHasCars[m]) return false;
    return true;
}

// screensToLeave is passed on to the switch to car choice: the map passes 1, and the players
// dialog, which lies over the map, passes 2. An ineligible player gets the notice pushed on top
// instead, and neither the current hub nor the screens below change.
void FEHubMapStateManager::StartOfflineGame(int screensToLeave) {
    if (!IsPlayerEligibleToRace()) {
        Push(kNotEligiblePackage, kStateNotEligible);
        return;
    }
    // Start reads this value back on entries 2 to 5, so it has to be stored before the flow is
    // left for a race.
    gTheDALManager.SetInt(kDalCurrentHub, int(mHubKey));
    // Career races use mode 0 whatever the player count; race days use 1 for one player and 3 for
    // two.
    const int mode = mEntryPoint == 1 ? (mTwoPlayers ? 3 : 1) : 0;
    if (DalInt(kDalIsChallengeHub) && !DalInt(kDalIsCustomChallengeHub) && gFECareerMapFlowCalls.mShowBlackPoly)
        gFECareerMapFlowCalls.mShowBlackPoly();
    SwitchChild(CarSelect(mode, mHubKey, false), kStateCarSelect, screensToLeave);
}

void FEHubMapStateManager::CheckForAliasLoaded() {
    if (DalInt(kDalCareerFileLoaded)) StartCustomDayCreation();
    else ShowDialog(kStateNoProfile);
}

void FEHubMapStateManager::StartCustomDayCreation() { ShowDialog(kStateNewDayPlayersDialog); }

void FEHubMapStateManager::ChooseHub() {
    FEMapScreen* screen = FEMapScreen::sInstance;
    if (screen == nullptr) return;
    // The order of the tests matters. Custom hubs and the garage come before the map-kind test, so
    // they answer on either map. A preview-only custom hub leads to creating a day, any other
    // custom hub to the saved-day dialog. On the career map an undefeated one-time hub goes to the
    // king's intro, but once defeated it falls through to the ordinary start. A preview-only hub
    // there does nothing and makes no sound.
    if (screen->IsCustomHubSelected()) {
        FESound::Play(kSoundAccept);
        if (screen->IsPreviewOnlyHubSelected()) CheckForAliasLoaded();
        else ShowDialog(kStateSavedDayDialog);
    } else if (screen->IsGarageSelected()) {
        SwitchChild(Customize(1), kStateCustomizeGarage, 1);
    } else if (!IsCareerMap()) {
        if (!screen->IsStartRaceDaySelected()) return;
        FESound::Play(kSoundAccept);
        ShowDialog(kStatePlayersDialog);
    } else if (screen->IsHubDefeatOneTimeOnly() && !screen->IsHubDefeated()) {
        FESound::Play(kSoundAccept);
        // The king's intro bypasses StartOfflineGame, so this branch has to do the eligibility
        // check and the storing of the current hub itself.
        if (IsPlayerEligibleToRace()) {
            gTheDALManager.SetInt(kDalCurrentHub, int(mHubKey));
            if (gFECareerMapFlowCalls.mShowBlackPoly) gFECareerMapFlowCalls.mShowBlackPoly();
            SwitchChild(FEShowdownKingStateManager::Create(this, FEShowdownKingStateManager::kEntryIntro, mHubKey),
                        kStateKingIntro, 1);
        } else {
            Push(kNotEligiblePackage, kStateNotEligible);
        }
    } else if (screen->IsStartRaceDaySelected() && !screen->IsPreviewOnlyHubSelected()) {
        FESound::Play(kSoundAccept);
        StartOfflineGame(1);
    }
}

// ---- The tree ------------------------------------------------------------------------

void FEHubMapStateManager::SaveTreePosition() {
    // Must run while the tree screen still exists, since the position is read from it. The flow
    // owns the returned state, so an older one is freed first; with no tree screen the older one
    // is kept.
    if (FEMapTreeMenu::sInstance == nullptr) return;
    delete mTreeState;
    mTreeState = FEMapTreeMenu::sInstance->GetStateData();
}

void FEHubMapStateManager::HandleOptionSelected(u32 node, int) {
    // Both helpers save the tree position before switching, because the switch takes the tree
    // screen away and its replacement is built from the saved state.
    auto child = [this](FEStateManager* (*create)(FEStateManager*, int), int state) {
        SaveTreePosition();
        SwitchChild(create(this, 0), state, 1);
    };
    auto stub = [this](const char* name, int state) {
        SaveTreePosition();
        SwitchChild(new FEExitAtOnceFlow(this, 0, name), state, 1);
    };
    switch (int(node)) {
    case kNodeMap:
        SaveTreePosition();
        PlayCam("FEICECAM_CAM3");
        SwitchForward(kMapPackage, kStateMap, 1);
        return;
    case kNodeOverview: child(&FECareerOverviewStateManager::Create, kStateOverview); return;
    // The garage menu is another state of the same tree screen, not a new package, so nothing is
    // switched or saved.
    case kNodeGarage: ChangeState(kStateGarageMenu); return;
    case kNodeCarLot: child(&FECarLotStateManager::Create, kStateTreeChild); return;
    case kNodeCustomize:
        SaveTreePosition();
        SwitchChild(Customize(0), kStateCustomizeTree, 1);
        return;
    case kNodeMarkers: child(&FEMarkerManagementStateManager::Create, kStateTreeChild); return;
    case kNodeStats: child(&FEPersonalStatsStateManager::Create, kStateTreeChild); return;
    case kNodeRecords: child(&FECareerStatsStateManager::Create, kStateTreeChild); return;
    case kNodeCodeEntry: stub("FECodeEntryStateManager", kStateCodeEntry); return;
    // This flow is pushed over the tree instead of replacing it, so no position is saved. When it
    // ends, HandleChildFlowDone simply returns to kStateTree and turns the tree's input on again.
    case kNodeMemcard: PushChildManager(FECreateMemcardFlow(this, 23), kStateMemcardTree); return;
    default: return;
    }
}

void FEHubMapStateManager::HandleOptionHighlighted(u32 node) {
    if (mCurrentState == kStateTree && FEMapTreeMenu::sInstance) {
        // Only the garage has rows under it; every other row clears the look-ahead.
        bTList<FETreeDataNode> children;
        if (int(node) == kNodeGarage) FETreeData::GetChildren(kNodeGarage, &children);
        FEMapTreeMenu::sInstance->SetPreview(&children);
    }
    SetupHelp();
    // Records whether the player was in the top level or the garage menu, so that a tree rebuilt
    // from a saved position resumes in the same state.
    mTreeReturnState = mCurrentState;
}

void FEHubMapStateManager::SetupHelp() {
    if (FEMapTreeMenu::sInstance == nullptr) return;
    FEMapTreeMenu::sInstance->ShowYHelp(false);
    if (mCurrentState != kStateTree) FEMapTreeMenu::sInstance->ShowYHelp(false);
}

// ---- Screens, states and dialogs -----------------------------------------------------

void FEHubMapStateManager::HandleScreenConstructed(MenuScreen*) {
    switch (mCurrentState) {
    case kStateMap:
        if (FEMapScreen::sInstance == nullptr) return;
        // The hubs are loaded before SetInitState because that function selects among them. This
        // load has the screen available, so it also yields the initial hub.
        LoadHubs();
        SetInitState();
        return;
    case kStateTree: {
        FEMapTreeMenu* tree = FEMapTreeMenu::sInstance;
        if (tree == nullptr) return;
        // A saved position is used once and then freed, which makes the next tree start from the
        // top level unless a new position is saved. Without one, the rows are built from the tree
        // table.
        if (mTreeState) {
            tree->Init(mTreeState);
            delete mTreeState;
            mTreeState = nullptr;
            ChangeState(mTreeReturnState);
        } else {
            mTreeReturnState = kStateTree;
            bTList<FETreeDataNode> top;
            FETreeData::GetChildren(kTreeRoot, &top);
            // Finds the statistics row and links the records row behind it; if the table has no
            // statistics row, no records row is added. This happens before AddLevel so that the
            // new row is part of the level the screen receives.
            for (FETreeDataNode* n = top.GetHead(); n != top.EndOfList(); n = n->GetNext()) {
                if (n->mId != kNodeStats) continue;
                (new FETreeDataNode(kNodeRecords, Localize::GetLocalizedString(kRecordsLabel), -1, kRecordsLabel))->AddAfter(n);
                break;
            }
            tree->AddLevel(&top);
        }
        tree->SetTitleHash(kTreeTitle);
        return;
    }
    case kStateNotEligible: {
        if (FEHubNotEligible::sInstance == nullptr) return;
        DALHubCommands::GetRequiredCarsToRaceHub cars(mHubKey);
        gTheDALManager.HandleCommand(&cars, -1);
        bool missing[4];
        // The same test as in IsPlayerEligibleToRace, kept per mode so that the notice can tell
        // which modes lack a car.
        for (int m = 0; m < 4; ++m) missing[m] = cars.mNeeded[m] && !cars.mHasCars[m];
        FEHubNotEligible::sInstance->Init(missing[0], missing[1], missing[2], missing[3]);
        return;
    }
    default: return;
    }
}

// The kStateShow states are stepping stones between dialogs: one dialog is popped into such a
// state, and this handler then opens the next. Deleting a saved day goes from 29 to 30, which
// opens 31; confirming pops to 32, which opens 33; closing that pops to 23, which starts the
// memory-card flow under 24, and its end returns to the map. Opening the next dialog straight from
// the button handler would skip the pop.
void FEHubMapStateManager::HandleStateChange() {
    switch (mCurrentState) {
    case kStateMap:
        if (mCameraMessagePending) {
            mCameraMessagePending = false;
            cFEng::Get().QueuePackageMessage(FEHashUpper("ICE_CAMERA_DONE"), nullptr, nullptr);
        }
        return;
    case kStateSaveAfterDelete:
        // (The save that follows keeps default data out through the memory-card manager.)
        PushChildManager(FECreateMemcardFlow(this, 18), kStateMemcardAfterDelete);
        return;
    case kStateShowSavedDay: ShowDialog(kStateSavedDayDialog); return;
    case kStateShowConfirmDelete: ShowDialog(kStateConfirmDelete); return;
    case kStateShowDeleted: ShowDialog(kStateDeleted); return;
    default: return;
    }
}

void FEHubMapStateManager::HandleShowDialog() {
    // The tree must not react to the pad under a dialog. The dialog cases in HandleButtonPressed
    // turn its input on again before they move on, and a new dialog state needs to do the same.
    TreeInput(false);
    switch (mCurrentState) {
    case kStatePlayersDialog:
        FEDialogScreen::ShowDialog(kTextPlayers, 2, kButtonOnePlayer, kButtonTwoPlayers, 0, true);
        return;
    case kStateNewDayPlayersDialog:
        FEDialogScreen::ShowDialog(kTextNewDayPlayers, 2, kButtonOnePlayer, kButtonTwoPlayers, 0, true);
        return;
    case kStateNoProfile: FEDialogScreen::ShowOk(L(kTextNoProfile)); return;
    case kStateSavedDayDialog:
        FEDialogScreen::ShowDialog(kTextSavedDay, 2, kButtonRaceDay, kButtonDeleteDay, 0, true);
        return;
    case kStateConfirmDelete: FEDialogScreen::ShowYesNo(L(kTextConfirmDelete)); return;
    case kStateDeleted: FEDialogScreen::ShowOk(L(kTextDeleted)); return;
    case kStateRaceDayFirstVisit: FEDialogScreen::ShowOk(L(kTextRaceDayFirstVisit)); return;
    case kStateCareerFirstVisit: FEDialogScreen::ShowOk(L(kTextCareerFirstVisit)); return;
    default: return;
    }
}

void FEHubMapStateManager::HandleButtonPressed(u32 hash) {
    // The dialogs are told apart by mCurrentState and the answer by position: any hash other than
    // that of button 0 counts as the second choice.
    const bool first = hash == FEDialogScreen::GetButtonHash(0);
    switch (mCurrentState) {
    case kStatePlayersDialog:
        TreeInput(true);
        if (!first) mTwoPlayers = true;
        StartOfflineGame(2);
        return;
    case kStateNewDayPlayersDialog:
        TreeInput(true);
        mTwoPlayers = !first;
        // The slot is worked out from the map's selection before the switch is made, while the map
        // screen is still there. mScreenCount then makes the editor replace all the screens the
        // flow has open.
        SwitchChild(FERaceDayStateManager::Create(this, mTwoPlayers ? 1 : 0, SelectedCustomSlot()), kStateRaceDayEditor,
                    mScreenCount);
        return;
    case kStateNoProfile:
    case kStateRaceDayFirstVisit:
    case kStateCareerFirstVisit:
        TreeInput(true);
        PopBack(kStateMap);
        return;
    case kStateSavedDayDialog:
        TreeInput(true);
        if (!first) {
            PopBack(kStateShowConfirmDelete);
            return;
        }
        mTwoPlayers = SavedPlayMode(mHubKey) == 1;
        SwitchChild(FERaceDaySettingsStateManager::Create(this, mTwoPlayers ? 1 : 0), kStateSavedDaySettings, 1);
        return;
    case kStateConfirmDelete:
        TreeInput(true);
        // In this dialog the first button is the refusal: it leads back to the saved-day dialog,
        // and the other button deletes. Swapping the test would delete the day of a player who
        // declined.
        if (first) {
            PopBack(kStateShowSavedDay);
            return;
        }
        if (FEMapScreen* screen = FEMapScreen::sInstance) {
            if (FEMapHub* hub = screen->SelectedHub()) {
                DALHubCommands::DeleteCustomMapHub del(hub);
                gTheDALManager.HandleCommand(&del, -1);
            }
            screen->SetDetailsDisplay(false);
        }
        PopForward(kStateShowDeleted);
        return;
    case kStateDeleted:
        TreeInput(true);
        PopForward(kStateSaveAfterDelete);
        return;
    default: return;
    }
}

// ---- Pad input -----------------------------------------------------------------------

void FEHubMapStateManager::HandlePadAccept() {
    switch (mCurrentState) {
    case kStateMap: ChooseHub(); return;
    case kStateNotEligible:
    case kStateRaceDayFirstVisit:
    case kStateCareerFirstVisit:
        FESound::Play(kSoundAccept);
        PopBack(kStateMap);
        return;
    default: return;
    }
}

void FEHubMapStateManager::HandlePadBack() {
    switch (mCurrentState) {
    case kStateMap:
        // Forgetting the hub here lets NextStepInFlow choose the tree after later child flows, and
        // lets the next career map play pending unlocks instead of restoring the old selection.
        mHubKey = 0;
        FESound::Play(kSoundBack);
        if (!IsCareerMap()) {
            Exit(0, true);
            return;
        }
        PlayCam("FEICECAM_CAM3BCK");
        if (gFECareerMapFlowCalls.mShowRandomCar) gFECareerMapFlowCalls.mShowRandomCar();
        SwitchBack(kTreePackage, kStateTree, 1);
        return;
    case kStateTree: Exit(0, true); return;
    case kStateGarageMenu: ChangeState(kStateTree); return;
    case kStatePlayersDialog:
    case kStateNewDayPlayersDialog:
    case kStateNoProfile:
    case kStateSavedDayDialog:
    case kStateRaceDayFirstVisit:
    case kStateCareerFirstVisit:
    case kStateNotEligible:
        TreeInput(true);
        FESound::Play(kSoundBack);
        PopBack(kStateMap);
        return;
    case kStateConfirmDelete:
        TreeInput(true);
        FESound::Play(kSoundBack);
        PopBack(kStateShowSavedDay);
        return;
    // The day is already deleted by now, so going back takes the same path as the button and still
    // leads to the save.
    case kStateDeleted:
        TreeInput(true);
        PopForward(kStateSaveAfterDelete);
        return;
    default: return;
    }
}

void FEHubMapStateManager::HandlePadLeft(u32) {
    if (mCurrentState == kStateGarageMenu) ChangeState(kStateTree);
}

void FEHubMapStateManager::HandleLTrigger() {
    FEMapScreen* screen = FEMapScreen::sInstance;
    if (mCurrentState != kStateMap || screen == nullptr) return;
    if (screen->IsDetailsShown()) screen->MoveHightLightLeft();
    else screen->PrevTier();
}

void FEHubMapStateManager::HandleRTrigger() {
    FEMapScreen* screen = FEMapScreen::sInstance;
    if (mCurrentState != kStateMap || screen == nullptr) return;
    if (screen->IsDetailsShown()) screen->MoveHightLightRight();
    else screen->NextTier();
}

void FEHubMapStateManager::HandlePadButton(int button) {
    FEMapScreen* screen = FEMapScreen::sInstance;
    if (button != 4 || mCurrentState != kStateMap || screen == nullptr) return;
    if (screen->SelectedHub() && !screen->IsPreviewOnlyHubSelected()) {
        FESound::Play(kSoundDetails);
        screen->ChangePopopWindowMode();
    }
}

void FEHubMapStateManager::HandleScreenTick() {
    // Polls the unlock animation. The pad handlers ignore this state, so the player has no control
    // of the map until it ends. A missing screen or animation counts as finished, which keeps the
    // flow from waiting forever.
    if (mCurrentState != kStateUnlockAnim) return;
    const FEMapScreen* screen = FEMapScreen::sInstance;
    const FEHubAnimController* animation = screen ? screen->GetAnimation() : nullptr;
    if (animation && !animation->IsDone()) return;
    // The first celebration of a career is saved at once, and only once.
    FE::Stats::FEStats* stats = FE::Stats::FEStats::sInstance;
    // The statistic is set before the memory-card flow starts, so it is already in place when that
    // flow runs and later celebrations skip this step. With no statistics object the flow goes
    // straight to the map.
    if (stats && stats->GetStat(kStatUnlockSaved) == 0.0f) {
        stats->SetStatTrue(kStatUnlockSaved);
        PushChildManager(FECreateMemcardFlow(this, 2), kStateMemcardAfterUnlock);
        return;
    }
    ChangeState(kStateMap);
}

// ---- Child flows ---------------------------------------------------------------------

void FEHubMapStateManager::HandleChildFlowDone(int code) {
    RichPresence(mEntryPoint == 0 ? 3 : 4);
    SetupHelp();
    switch (mCurrentState) {
    case kStateMovie: Start(); return;
    case kStateOverview:
    case kStateTreeChild:
    case kStateCustomizeTree:
    // These go through NextStepInFlow instead of straight to the tree, so hubs unlocked in the
    // meantime open the map first.
    case kStateMemcardAfterCode: NextStepInFlow(); return;
    case kStateCustomizeGarage:
        RichPresence(3);
        Push(kMapPackage, kStateMap);
        return;
    case kStateCarSelect:
        // Code 1 means that the race begins, so the whole flow exits with 1. Other codes return to
        // the map or tree through NextStepInFlow.
        if (code == 1) Exit(1, true);
        else NextStepInFlow();
        return;
    case kStateCarSelectEntry2: Exit(code == 1 ? 1 : 0, true); return;
    case kStateRaceDayEditor:
        if (code == 0) {
            mTwoPlayers = false;
            ShowDialog(kStateNewDayPlayersDialog);
        } else if (code == 1) {
            // Starting over loads the hubs again, so the map is rebuilt from current data after
            // the editor has finished.
            Start();
        }
        return;
    case kStateNewDaySettings:
    case kStateSavedDaySettings:
        if (code == 0) {
            mTwoPlayers = false;
            if (mCurrentState == kStateNewDaySettings) ChangeState(kStateMap);
            else ShowDialog(kStateSavedDayDialog);
        } else if (code == 1) {
            StartOfflineGame(1);
        }
        return;
    case kStateMemcardAfterDelete: ChangeState(kStateMap); return;
    case kStateKingIntro:
    case kStateKingIntroEntry4:
        // The codes run the other way round from car choice: here 0 leaves for the race and 1
        // returns to the map.
        if (code == 0) {
            Exit(1, true);
        } else if (code == 1) {
            RichPresence(3);
            Push(kMapPackage, kStateMap);
        }
        return;
    // The reward is followed by a memory-card flow before the map opens, so the map's unlock
    // animation comes after it.
    case kStateKingReward: PushChildManager(FECreateMemcardFlow(this, 18), kStateMemcardAfterReward); return;
    case kStateMemcardAfterReward:
        RichPresence(3);
        Push(kMapPackage, kStateMap);
        return;
    case kStateMemcardAfterUnlock:
        // The career map's first-visit message waits until the save after the first unlock has
        // ended, so the two do not overlap. The flag is stored first, so the message is not
        // repeated.
        if (DalInt(kDalCareerMapSeen) == 0) {
            gTheDALManager.SetInt(kDalCareerMapSeen, 1);
            ShowDialog(kStateCareerFirstVisit);
        } else {
            ChangeState(kStateMap);
        }
        return;
    case kStateMemcardTree:
        ChangeState(kStateTree);
        SetupHelp();
        TreeInput(true);
        return;
    case kStateCodeEntry:
        if (code == 1) PushChildManager(FECreateMemcardFlow(this, 1), kStateMemcardAfterCode);
        else NextStepInFlow();
        return;
    default: return;
    }
}

void FEHubMapStateManager::HandleFlowDone() {
    // The return take is played when the player goes back, not when a race begins. Entries 3 to 5
    // arrive on CAM8, but Start has set them to 0 by the time they leave, so they go out on
    // CAM2BCK.
    if (mExitCode == 0) PlayCam(mEntryPoint == 0 ? "FEICECAM_CAM2BCK" : "FEICECAM_CAM8BCK");
}

// ---- The tree menu screen ------------------------------------------------------------

FEMapTreeMenu::FEMapTreeMenu(ScreenConstructorData* data) : FEAnimMenu(data) { sInstance = this; }

// If another tree screen was built before this one is destroyed, the pointer already belongs to
// that screen and must stay.
FEMapTreeMenu::~FEMapTreeMenu() {
    if (sInstance == this) sInstance = nullptr;
}

// The argument governs the short help alone; the long help is hidden on either value. Either
// object may be absent from the package, so each is tested separately.
void FEMapTreeMenu::ShowYHelp(bool show) {
    FEObject* help = FE::Object::FindObject(mPackageName, kYHelp);
    FEObject* longHelp = FE::Object::FindObject(mPackageName, kYHelpLong);
    if (help) {
        FE::Object::SetVisibility(help, show);
        FE::Object::SetScript(help, FEHashUpper(show ? "SHOW" : "HIDE"), true);
    }
    if (longHelp) {
        FE::Object::SetVisibility(longHelp, false);
        FE::Object::SetScript(longHelp, FEHashUpper("HIDE"), true);
    }
}
