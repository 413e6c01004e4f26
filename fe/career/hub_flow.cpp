// The race day's flow: the post-race sequence, the hub screen's set-up, the
// hub menu's states, previews and dialogs, the event launch and the flow's end.
#include "fe/career/hub_flow.h"

#include "fe/garage/blueprint_summary.h"

#include "data/dal_career.h"
#include "data/dal_event.h"
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "fe/career/fe_hub_state.h"
#include "fe/career/hub_celebration.h"
#include "fe/career/hub_reward_car.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/hub_internal.h"
#include "fe/career/hub_screen.h"
#include "fe/career/ss_hub_flow.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localize.h"
#include "fe/garage/blueprint_summary.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/options_flow.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/fe_tree_data.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "save/fe_career.h"
#include "save/marker_manager.h"
#include "save/zqf_memcard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// True from the construction of a hub manager until its destruction; the constructor and
// destructor below set and clear it.
bool HideShadowOptions = false;

FEHubStateManager* FEHubStateManager::mInstance = nullptr;
// The icon the event list wants on show, either loaded or still awaited, with 0 for none. It is
// static, like the flag after it, because the texture callback carries no manager pointer and must
// find both even if the manager has gone by the time the load ends.
u32 FEHubStateManager::mLoadingIcon = 0;
// True while one texture load is in flight. UpdateTrackPreview starts no second load while it is
// set, and OnLoadStreamingTextureComplete clears it.
bool FEHubStateManager::mIsLoadingIcon = false;

namespace {

constexpr int kHubEventNameHashId = 3047, kHubEventTrackInfoIcon = 3051, kHubEventTrackInfoLaps = 3053,
              kHubEventModeIcon = 3058, kHubEventTrackInfoRoute = 3067;
constexpr u32 kHubTextCustomHubTitle = 0x2C4C1D7B, kHubTextPlayerRecordHolder = 0x44885A91, kHubTextCash = 0xE97F5CFC;
constexpr u32 kHubTextNoBlueprint = 0xDA175BDF, kHubTextWrecked = 0x5C8F03FF, kHubTextDamaged = 0x1DA52CC2,
              kHubTextRetireEarly = 0x26999559, kHubTextQuit = 0x7644C555, kHubTextRetire = 0x6CF795E4, kHubTextWon = 0x109FBF38,
              kHubTextDominated = 0x58C610E4, kHubButtonOk = 0x417B2601, kHubButtonStay = 0x263A6E19, kHubButtonLeave = 0x8E323261;

// Builds a menu node on the heap that carries both the localised text and its hash. The caller
// owns it, and in this flow that ends with HubDeleteNodes on the list it was added to.
FETreeDataNode* HubNode(int option, u32 text) {
    return new FETreeDataNode(option, Localize::GetLocalizedString(text), -1, text);
}

// Deletes what the list still holds and leaves it empty. The menu lists here are locals, so each
// function calls this after the screen has been given the list; without it the remaining nodes
// would leak.
void HubDeleteNodes(bTList<FETreeDataNode>& list) {
    while (FETreeDataNode* n = list.RemoveHead()) delete n;
}

} // namespace

// ---- Construction ---------------------------------------------------------------

FEStateManager* FEHubStateManager::CreateHubStateManager(FEStateManager* parent, int entryMode) {
    // The split-screen question is asked of the data layer before any manager exists, since the
    // answer decides which class to build.
    if (DalInt(DALHub::kIsSplitScreenHub) != 0) return new FESSHubStateManager(parent, entryMode);
    return new FEHubStateManager(parent, entryMode);
}

// Reads the kind of race day once and keeps it in flags, so menus, crowns and exit rules all judge
// by the same answers for the whole visit. The car table starts with every slot at kNoCar, the
// mark the car loops skip.
FEHubStateManager::FEHubStateManager(FEStateManager* parent, int entryMode) : FEStateManager(parent), mEntryMode(entryMode) {
    HideShadowOptions = true;
    for (auto& row : mCarTable)
        for (u32& car : row) car = kNoCar;
    // The handlers are bound to this object, so the destructor has to destroy them; a message
    // delivered afterwards would otherwise call into freed memory.
    mHandlers[0] = Verude::Handler::Create(this, &FEHubStateManager::OnHubEventChanged, Verude::kPortGameplay, 0);
    mHandlers[1] = Verude::Handler::Create(this, &FEHubStateManager::OnHubEventChangedAcknowledge, Verude::kPortGameplay, 0);
    mHandlers[2] = Verude::Handler::Create(this, &FEHubStateManager::OnHubCarChanged, Verude::kPortGameplay, 0);
    mHandlers[3] = Verude::Handler::Create(this, &FEHubStateManager::OnHubCarChangedAcknowledge, Verude::kPortGameplay, 0);
    mHandlers[4] = Verude::Handler::Create(this, &FEHubStateManager::OnHubEventLoad, Verude::kPortGameplay, 0);
    mInstance = this;
    // The career's flag is copied here because HandleFlowDone clears it when the flow ends. With
    // no career instance the member keeps its initial value.
    if (FE::Career::FECareer* career = FE::Career::FECareer::sInstance) mEnteringFromMap = career->mHubEntered;
    mCustom = DalInt(DALHub::kIsCustomHub) != 0;
    mCareer = DalInt(DALHub::kIsCareerHub) != 0;
    mChallenge = DalInt(DALHub::kIsChallengeHub) != 0;
    mShowdown = DalInt(DALHub::kIsShowdownHub) != 0;
    mFreestyle = DalInt(DALHub::kIsFreeStyleHub) != 0;
    mSplitScreen = DalInt(DALHub::kIsSplitScreenHub) != 0;
    mKing = DalInt(DALHub::kIsKingHub) != 0;
    // The count later bounds the loop over players in HandleFlowDone. A data layer that answers 0
    // still gives one player, and a count above kPlayers is cut to kPlayers.
    mNumPlayers = std::clamp(DalInt(DALHub::kNumPlayers), 1, kPlayers);
    mCarHubType = mCareer ? 0 : 1;
}

FEHubStateManager::~FEHubStateManager() {
    // The pointer is cleared only if it still names this object, so a manager built later keeps
    // its registration when an earlier one is destroyed.
    if (mInstance == this) mInstance = nullptr;
    for (Verude::HHANDLER& h : mHandlers)
        if (h) Verude::Handler::Destroy(h), h = nullptr;
    HideShadowOptions = false;
}

// Reads one integer from the data layer, with unused arguments passed as -1. The getter's result
// is ignored and the value starts at 0, so a read that writes nothing counts as 0, which the flags
// above take as "no". Where a failed read must be told from a real 0, call GetInt directly, as
// IsRepairCarsScreenNeeded does.
int FEHubStateManager::DalInt(int id, int a1) {
    int v = 0;
    gTheDALManager.GetInt(id, v, a1, -1, -1);
    return v;
}

u32 FEHubStateManager::Now() { return gFEManagerCalls.mRealTimer ? u32(gFEManagerCalls.mRealTimer()) : 0u; }

// Null while no hub screen exists, which is the case during the post-race screens, so callers test
// the result before using it.
FEHubScreen* FEHubStateManager::Screen() const { return FEHubScreen::spInstance; }

void FEHubStateManager::MenuInput(bool on) const {
    if (FEHubScreen* s = Screen()) s->SetTreeInputEnabled(on);
}

// The cars and the repair markers are set up before the first step, because that step may already
// push the repair screen or the hub screen.
void FEHubStateManager::Start() {
    InitCarsBroughtIn();
    InitNumRepairMarkers();
    NextStepInFlow();
}

// ---- The post-race sequence -----------------------------------------------------

void FEHubStateManager::NextStepInFlow() {
    // The second argument picks the reward basket: 1 for a won race day, 2 for a dominated one, 3
    // for a reward car. The counts are read afresh on each pass, since the screens shown between
    // passes empty the baskets.
    const int won = DalInt(DALRewards::kNumRewardsForLaterSelection, 1);
    const int dominated = DalInt(DALRewards::kNumRewardsForLaterSelection, 2);
    const int rewardCar = DalInt(DALRewards::kNumRewardsForLaterSelection, 3);
    (void)DalInt(DALCareer::kCurrentCarDamageLevel, 0);
    const bool recordBroken = DalInt(DALHub::kEventRecordJustBroken) != 0;
    if (won < 1 && dominated < 1 && gFEHubCalls.mUnloadFrontEndVault) gFEHubCalls.mUnloadFrontEndVault();
    // Each pass takes the first branch that still applies and shows one screen or dialog; its end
    // returns to kStateSequence, which brings HandleStateChange back here. Each one-off step sets
    // its flag before it is shown, so the chain moves on. With one won reward and nothing else,
    // the passes are the won celebration, the marker screen, the after-won dialog and then the hub
    // screen, unless the rewards exit applies first.
    if (mEntryMode == 1 && !mForcedRepairShown) {
        mForcedRepairShown = true;
        mRepairPlayer = 0;
        Push(kForcedRepairPackage, kStateForcedRepair);
    } else if (!mRecordShown && recordBroken && mCareer) {
        mRecordShown = true;
        mCelebrationKind = 0;
        Push(kCelebrationPackage, kStateCelebration);
    } else if (!mWonShown && won >= 1) {
        // Two flags are set because they serve different ends: mWonShown stops a second
        // celebration, while mWonThisVisit remembers the win after the basket is emptied, for the
        // later dialog and for the crown in UpdateScoresAndConditions.
        mWonThisVisit = mWonShown = true;
        mCelebrationKind = 1;
        Push(kCelebrationPackage, kStateCelebration);
    } else if (!mDominatedShown && dominated >= 1) {
        mDominatedThisVisit = mDominatedShown = true;
        mCelebrationKind = 2;
        Push(kCelebrationPackage, kStateCelebration);
    } else if (won >= 1 && !mBasketShown[0]) {
        // Each basket's screen shows once a visit: a basket the game failed
        // to empty must not bring its screen back for ever.
        mBasketShown[0] = true;
        mRewardBasket = 0;
        Push(kMarkerPackage, kStateMarkers);
    } else if (dominated >= 1 && !mBasketShown[1]) {
        mBasketShown[1] = true;
        mRewardBasket = 1;
        Push(kMarkerPackage, kStateMarkers);
    } else if (rewardCar >= 1 && !mBasketShown[2]) {
        mBasketShown[2] = true;
        Push(kRewardCarPackage, kStateRewardCar);
    } else if (gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub() && gFEHubCalls.mExitAfterRewards &&
               gFEHubCalls.mExitAfterRewards()) {
        // The exit code has to be set before OnExitAll, because HandleExitAll and HandleFlowDone
        // choose their path by it.
        mExitCodeField = kExitRewardsDone;
        OnExitAll();
    } else if (mWonThisVisit && !mDominatedThisVisit && !mAfterWonShown) {
        // A visit that both won and dominated skips this dialog and gets the dominated one alone,
        // though both celebrations and both marker screens may have been shown.
        mAfterWonShown = true;
        ShowDialog(kStateAfterWon);
    } else if (mDominatedThisVisit && !mAfterDominatedShown) {
        mAfterDominatedShown = true;
        ShowDialog(kStateAfterDominated);
    } else {
        Push(kHubScreenPackage, kStateHubScreen);
    }
}

// ---- The hub screen and its menu ----------------------------------------------------

void FEHubStateManager::HandleScreenConstructed(MenuScreen*) {
    switch (mCurrentState) {
    case kStateHubScreen: break;
    case kStateCelebration:
        // The state changes before the animation starts, since HandleEvent accepts the end of the
        // animation only in kStateCelebrating.
        ChangeState(kStateCelebrating);
        StartCelebration();
        return;
    case kStateMarkers:
        // mRewardBasket counts from 0 while the screen's argument counts from 1, so basket 0, the
        // won one, becomes 1 and the dominated one becomes 2.
        InitMarkerSelectionScreen(mRewardBasket == 0 ? 1 : 2);
        ChangeState(kStateMarkerChoice);
        return;
    case kStateRewardCar:
        ChangeState(kStateRewardCarChoice);
        InitChallengeCarSelectionScreen();
        return;
    case kStateForcedRepair:
        InitRepairCarsScreen();
        ChangeState(kStateRepairScreen);
        return;
    case kStateProgress: InitHubProgressScreen(); return;
    default: return;
    }
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    // A rebuilt screen starts from the event last chosen, not from one that was merely
    // highlighted.
    mHighlightedEvent = mSelectedEvent;
    const bool hub = gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub();
    if (hub && mCustom) {
        char name[64] = {};
        bool shared = false, noIdentifier = true;
        int markers = 0;
        const bool record = gFEHubCalls.mCustomHubRecord &&
                            gFEHubCalls.mCustomHubRecord(name, int(sizeof name), shared, noIdentifier, markers);
        // Whether the user owns a custom race day is not asked of any service: it stays local.
        if (record && (shared || noIdentifier)) screen->SetHubTitle(name);
        else screen->SetHubTitle(Localize::GetLocalizedString(kHubTextCustomHubTitle));
    } else if (hub) {
        const u32 title = gFEHubCalls.mLocalizationNameHash ? gFEHubCalls.mLocalizationNameHash() : 0;
        screen->SetHubTitle(Localize::GetLocalizedString(title));
    }
    if (!mCareer) {
        screen->HideCashWidget();
        if (!mSplitScreen) screen->ShowNonCareerMarkerDisplay();
    }
    if (mChallenge) screen->SetChallengeHub();
    InitMainRootMenu();
    InitTrackPreviewWindowInfo();
    screen->UpdateDamageLevel(DalInt(DALCareer::kCurrentCarDamageLevel, 0), 0);
    if (mKing) screen->HideProgressBar();
    UpdateScoresAndConditions();
    MHubEntered().Enqueue(Verude::kPortFrontend, 0);
    // Input is turned on here for each way into the hub screen. The after-won and after-dominated
    // dialogs turn it off and rely on this line to restore it.
    MenuInput(true);
    ChangeState(kStateMainMenu);
}

// Builds the first menu level from the kind of race day. A career day that is neither king nor
// challenge gets all eight entries; a plain non-career day gets five: events, cars, repair,
// options and retire. The retire entry has the same option id in both forms and differs in its
// text, so HandleOptionSelected needs one case for it.
void FEHubStateManager::InitMainRootMenu() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    bTList<FETreeDataNode> menu;
    if (mCareer && !mKing) menu.AddTail(HubNode(kOptionProgress, 0x194E1269));
    menu.AddTail(HubNode(kOptionEvents, 0x2DF74038));
    menu.AddTail(HubNode(kOptionCars, 0x5469B27C));
    if (!mChallenge) menu.AddTail(HubNode(kOptionRepair, 0xA59D8F56));
    menu.AddTail(HubNode(kOptionOptions, 0x19A8C0AF));
    if (mCareer) {
        menu.AddTail(HubNode(kOptionSave, 0xB24DE892));
        menu.AddTail(HubNode(kOptionQuit, 0x71A65268));
        menu.AddTail(HubNode(kOptionRetire, 0x8919FE88));
    } else {
        menu.AddTail(HubNode(kOptionRetire, 0x2DF709C0));
    }
    screen->AddLevel(&menu);
    HubDeleteNodes(menu);
}

// Collects one TrackInfo for each event and hands it to the screen, in event order.
// UpdateTrackPreview later names an event by its index, so skipping an entry in this loop would
// shift the ones behind it.
void FEHubStateManager::InitTrackPreviewWindowInfo() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    const int events = DalInt(DALHub::kNumEvents);
    for (int i = 0; i < events; ++i) {
        // Asked on every turn, so the loop stops as soon as there is no current hub to read events
        // from.
        if (!(gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub())) break;
        FEHubScreen::TrackInfo t{};
        const u32 race = gFEHubCalls.mEventKey ? gFEHubCalls.mEventKey(i) : 0;
        DALEventCommands::GetEventScoresRecordsInfo records(race);
        records.Execute();
        const int key = DalInt(DALHub::kEventHash, i);
        gTheDALManager.GetString(kHubEventTrackInfoRoute, t.mRouteName, int(sizeof t.mRouteName), key, -1, -1);
        // Forces an end to the string, so a route name that fills the whole buffer is still
        // terminated.
        t.mRouteName[sizeof t.mRouteName - 1] = 0;
        t.mEventNameHash = u32(DalInt(kHubEventNameHashId, key));
        t.mModeIcon = u32(DalInt(kHubEventModeIcon, key));
        // The plain decimal count of laps.
        std::snprintf(t.mLapsText, sizeof t.mLapsText, "%d", DalInt(kHubEventTrackInfoLaps, i));
        const char* holder;
        // A tie goes to the player. With a track record of 500 and a player's best of 300 the
        // preview shows 500 and the holder's name; with 500 against 500 it shows the player's own
        // label.
        if (records.mPlayerBest < records.mTrackRecord) {
            t.mBestRecord = records.mTrackRecord;
            holder = Localize::GetLocalizedString(records.mTrackRecordHolderNameHash);
        } else {
            t.mBestRecord = records.mPlayerBest;
            holder = Localize::GetLocalizedString(kHubTextPlayerRecordHolder);
        }
        std::snprintf(t.mHolderText, sizeof t.mHolderText, "%s", holder ? holder : "");
        t.mPlayerRecord = records.mPlayerBest;
        t.mEventScore = u32(records.mHubEventScore);
        t.mRanking = u32(records.mHubEventRanking);
        t.mRaced = records.mRaced ? 1 : 0;
        if (sTrace)
            OSReport("fe: hub event %d: %s, score %u, ranking %u\n", i, t.mRaced ? "raced" : "not raced",
                     unsigned(t.mEventScore), unsigned(t.mRanking));
        screen->GetTrackInfos().push_back(t);
    }
    screen->HideCompareButton();
}

// Fetches the scores, keeps the current one in mScore even if there is no screen, then sets the
// cash text and the progress bar. The crown depends on the kind of race day, and its "appear" form
// is used when the win or domination belongs to this visit.
void FEHubStateManager::UpdateScoresAndConditions() {
    DALHubCommands::GetScoresAndConditions scores;
    scores.Execute();
    mScore = scores.mScore0;
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    if (FEObject* cash = HubFE::Find(screen->GetPackageName(), HubFE::Hash("CASH_DATA")))
        FE::String::Printf(cash, Localize::GetLocalizedString(kHubTextCash),
                           {FE::String::LocArg::Int(DalInt(DALCareer::kCash))});
    const int score = scores.mScore0, win = scores.mWinThreshold, dominate = scores.mDominateThreshold;
    if (mCareer && !mChallenge && !mShowdown) {
        int crown = FEHubBarWidget::kNoCrown;
        // Both tests are strict. With a win threshold of 500 and a dominate threshold of 1000, a
        // score of 1000 shows the won crown and 1001 the dominated one.
        if (score > dominate) crown = mDominatedThisVisit ? FEHubBarWidget::kDominatedAppear : FEHubBarWidget::kDominated;
        else if (score > win) crown = mWonThisVisit ? FEHubBarWidget::kWonAppear : FEHubBarWidget::kWon;
        screen->UpdateScoreWinDominateInfo(score, win, dominate, crown);
    } else if (mChallenge || mShowdown) {
        int crown = FEHubBarWidget::kNoCrown;
        if (score > dominate) crown = mDominatedThisVisit ? FEHubBarWidget::kDominatedAppear : FEHubBarWidget::kDominated;
        // Challenge and showdown days have no won stage, so the win threshold is passed as 0 and
        // the bar knows just the dominate one.
        screen->UpdateScoreWinDominateInfo(score, 0, dominate, crown);
    } else {
        int record = 0;
        if (gFEHubCalls.mHasCurrentHub && gFEHubCalls.mHasCurrentHub()) {
            const u32 saved = gFEHubCalls.mSavedHubRecord ? gFEHubCalls.mSavedHubRecord() : 0;
            const u32 threshold = gFEHubCalls.mRecordThreshold ? gFEHubCalls.mRecordThreshold() : 0;
            // The score to beat is the higher of the saved record and the hub's threshold; a
            // missing call counts as 0, and so does a missing hub.
            record = int(std::max(saved, threshold));
        }
        // The test for at least 1 keeps a fresh hub, with score 0 against record 0, from showing a
        // crown. Against a record of 800, a score of 600 gives no crown and a bar that ends at
        // 800, while 950 gives the crown and a bar that ends at 950.
        const int crown = score >= record && score >= 1 ? FEHubBarWidget::kDominatedAppear : FEHubBarWidget::kNoCrown;
        screen->UpdateScoreWinDominateInfo(score, 0, std::max(record, score), crown);
    }
}

void FEHubStateManager::InitHubProgressScreen() {
    FEHubProgress* progress = FEHubProgress::spInstance;
    if (progress == nullptr) return;
    DALHubCommands::GetScoresAndConditions scores;
    scores.Execute();
    progress->HideTopFriendScoreData();
    // The stored record may be lower than the score of the race day in progress, so the higher of
    // the two is shown as the best.
    const int best = std::max(scores.mScore0, DalInt(DALHub::kLocalPlayerRecord));
    progress->Update({scores.mScore0, scores.mWinThreshold, scores.mDominateThreshold, best}, mChallenge || mShowdown);
}

// ---- Previews ---------------------------------------------------------------------

void FEHubStateManager::GenerateEventNamesPreview() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    bTList<FETreeDataNode> list;
    const int events = DalInt(DALHub::kNumEvents);
    for (int i = 0; i < events; ++i) {
        const int key = DalInt(DALHub::kEventHash, i);
        const u32 text = u32(DalInt(kHubEventNameHashId, key));
        list.AddTail(new FETreeDataNode(i, Localize::GetLocalizedString(text), -1, text));
    }
    screen->ShowEventsFlyInfos();
    // HandleOptionHighlighted clears this flag before its switch and hides the fly infos at its
    // end unless the flag was set again here.
    mEventsPreviewShown = true;
    screen->SetPreview(&list);
    HubDeleteNodes(list);
}

// Lists the cars in column 0 of the table and skips empty slots. Here a node's id is the car's
// handle, not its position; the highlight handler casts it back to u32, which restores large
// handles that look negative as an int.
void FEHubStateManager::ShowCarListPreview() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    bTList<FETreeDataNode> list;
    std::string traced;
    for (int type = 0; type < kCarTypes; ++type) {
        const u32 car = mCarTable[type][0];
        if (car == kNoCar) continue;
        u32 handle = 0, name = 0;
        GetCarHandleAndNameHashForType(type, 0, handle, name);
        const char* text = Localize::GetLocalizedString(name);
        list.AddTail(new FETreeDataNode(int(car), text, -1, name));
        if (sTrace) traced += (traced.empty() ? "" : ", ") + std::to_string(type) + " \"" + (text ? text : "") + "\"";
    }
    if (sTrace) OSReport("fe: hub cars: %s\n", traced.c_str());
    screen->SetPreview(&list);
    HubDeleteNodes(list);
}

void FEHubStateManager::ShowCarActionsPreview() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    bTList<FETreeDataNode> list;
    list.AddTail(HubNode(kOptionCarActions, 0x9E800967));
    screen->SetPreview(&list);
    HubDeleteNodes(list);
    // HandleOptionSelected lets the car list move on to the car actions only when this flag is
    // set.
    mCarActionsShown = true;
}

// Answers true on the first call and false on every later one for the life of the manager.
bool FEHubStateManager::InitialOptionHighlightAction() {
    if (mInitialHighlightDone) return false;
    mInitialHighlightDone = true;
    return true;
}

// Prepares what the highlighted entry would lead to: the next level's preview, and for cars and
// events the change itself. The meaning of the option depends on the state: a menu id in the main
// menu, a car handle in the car lists, an event index in the event list.
void FEHubStateManager::HandleOptionHighlighted(u32 optionHash) {
    const int option = int(optionHash);
    // While HandleChildFlowDone runs, the highlight is judged by the previous state instead of the
    // current one.
    const int state = mInChildFlowDone ? mPreviousState : mCurrentState;
    FEHubScreen* screen = Screen();
    mEventsPreviewShown = false;
    switch (state) {
    case kStateMainMenu:
        if (option == kOptionEvents) {
            GenerateEventNamesPreview();
            InitialOptionHighlightAction();
        } else if (option == kOptionCars) {
            ShowCarListPreview();
        } else if (option == kOptionOptions && screen) {
            bTList<FETreeDataNode> children;
            FETreeData::GetChildren(kOptionOptions, &children);
            for (FETreeDataNode* n = children.GetHead(); n != children.EndOfList();) {
                // The next node is fetched before the test, because a filtered node is deleted and
                // can no longer be asked for its neighbour.
                FETreeDataNode* next = n->GetNext();
                if (std::find(std::begin(kHubFilterTable), std::end(kHubFilterTable), n->mId) != std::end(kHubFilterTable)) {
                    n->Remove();
                    delete n;
                }
                n = next;
            }
            screen->SetPreview(&children);
            HubDeleteNodes(children);
        }
        break;
    case kStateCarList:
        cFEng::Get().MakeLoadedPackagesDirty();
        ChangeCarBasedOnCarHandle(u32(option), 0, false);
        ShowCarActionsPreview();
        break;
    case kStateEventList:
        // Moving through the list changes only the highlighted event. mSelectedEvent, which
        // LaunchEvent uses, waits for the actual choice, so HandlePadBack can restore the old one.
        mHighlightedEvent = option;
        if (screen) {
            bTList<FETreeDataNode> list;
            list.AddTail(HubNode(kOptionRace, 0x697571A4));
            list.AddTail(HubNode(kOptionPractice, 0x33B88A46));
            screen->SetPreview(&list);
            HubDeleteNodes(list);
        }
        UpdateTrackPreview(option);
        if (Uq::Memcard::ZqfMemcardInterface* save = Uq::Memcard::ZqfMemcardInterface::sInstance)
            save->SetLastEvent(mCustom ? u32(option) : u32(DalInt(DALHub::kEventHash, option)));
        break;
    case kStateEventCar: ChangeCarBasedOnCarHandle(u32(option), 0, false); break;
    case kStateRaceOrPractice:
        if (option == kOptionRace || option == kOptionPractice) SetCarListAsPreview();
        break;
    default: break;
    }
    SetupHelp();
    if (!mEventsPreviewShown && screen) screen->HideEventsFlyInfos();
}

void FEHubStateManager::SetupHelp() {
    FEHubScreen* screen = Screen();
    if (screen == nullptr) return;
    // With no current level the option is -1, which falls to the last branch and hides the helps.
    const int option = screen->GetCurrentLevel() ? screen->GetCurrentLevel()->GetHighlightedId() : -1;
    const char* package = screen->GetPackageName();
    if (option == 17) {
        screen->ShowYHelp(true);
        HubFE::Label(package, 0x47E534AE, 0x0F24F1A1);
    } else if (option == kOptionSave) {
        // For the save entry just this script runs, so both Y helps keep the state they had.
        HubFE::Script(package, 0xFD809DD1, "HIDE");
    } else {
        screen->ShowYHelp(false);
        screen->ShowYHelpLong(false);
        HubFE::Script(package, 0xFD809DD1, "HIDE");
    }
}

// ---- The track icon ---------------------------------------------------------------

void FEHubStateManager::UpdateTrackPreview(int eventIndex) {
    const int key = DalInt(DALHub::kEventHash, eventIndex);
    const u32 icon = u32(DalInt(kHubEventTrackInfoIcon, key));
    if (icon != 0) {
        if (mLoadingIcon != 0) {
            if (FEHubScreen* s = Screen()) s->HideTrackPreviewIcon();
            // Unloads the old icon only when its load has ended. One still in flight is left to
            // OnLoadStreamingTextureComplete, which drops it when it no longer matches.
            if (!mIsLoadingIcon) HubUnloadTextures(&mLoadingIcon, 1);
        }
        mLoadingIcon = icon;
        if (!mIsLoadingIcon) {
            mIsLoadingIcon = true;
            // The icon's hash travels inside the callback's pointer argument. mLoadingIcon may
            // name another icon by the time the load ends, so the callback could not learn from it
            // which texture has arrived.
            HubLoadTextures(&mLoadingIcon, 1, [](void* p) { OnLoadStreamingTextureComplete(u32(uintptr_t(p))); },
                            reinterpret_cast<void*>(uintptr_t(icon)), 0, 255);
        }
    }
    if (FEHubScreen* s = Screen()) s->RefreshTrackPreview(eventIndex);
}

// Ends a load: the texture is shown if it is still the wanted one, otherwise it is unloaded and
// the load of the wanted one begins. The flag is cleared first and set again only for that new
// load.
void FEHubStateManager::OnLoadStreamingTextureComplete(u32 loaded) {
    mIsLoadingIcon = false;
    if (loaded == mLoadingIcon) {
        if (FEHubScreen* s = FEHubScreen::spInstance) s->DisplayTrackPreviewIcon(loaded);
        return;
    }
    HubUnloadTextures(&loaded, 1);
    // A wanted icon of 0 means the event list was left during the load, so the late texture is
    // unloaded and nothing follows it.
    if (mLoadingIcon == 0) return;
    mIsLoadingIcon = true;
    HubLoadTextures(&mLoadingIcon, 1, [](void* p) { OnLoadStreamingTextureComplete(u32(uintptr_t(p))); },
                    reinterpret_cast<void*>(uintptr_t(mLoadingIcon)), 0, 255);
}

void FEHubStateManager::HandleStateChange() {
    // Leaving the event list in any direction, on to race or practice as well as back, hides the
    // preview and gives up its icon.
    if (mPreviousState == kStateEventList && mCurrentState != kStateEventList) {
        if (FEHubScreen* s = Screen()) s->SetTrackPreviewVisibility(false);
        // The unload has to come before mLoadingIcon is zeroed, since it reads the hash from that
        // variable. With a load still in flight, the zero tells the completion to discard the
        // texture.
        if (!mIsLoadingIcon && mLoadingIcon != 0) HubUnloadTextures(&mLoadingIcon, 1);
        mLoadingIcon = 0;
    }
    // This is the engine of the post-race sequence: screens end by returning to kStateSequence,
    // and entering that state runs the next step. The test of the previous state keeps a change
    // within the sequence state from running a step twice.
    if (mCurrentState == kStateSequence && mPreviousState != kStateSequence) NextStepInFlow();
}

// ---- Choices ------------------------------------------------------------------------

void FEHubStateManager::HandleOptionSelected(u32 optionHash, int button) {
    const int option = int(optionHash);
    FEHubScreen* screen = Screen();
    switch (mCurrentState) {
    case kStateMainMenu:
        switch (option) {
        case kOptionEvents:
            // Without a preview there is no event list to move into, so the choice is ignored.
            if (screen && screen->GetPreview()) ChangeState(kStateEventList);
            return;
        case kOptionProgress:
            MenuInput(false);
            Push(kProgressPackage, kStateProgress);
            return;
        case kOptionCars: ChangeState(kStateCarList); return;
        case kOptionRepair:
            MenuInput(false);
            mRepairPlayer = 0;
            Push(kForcedRepairPackage, kStateForcedRepair);
            return;
        case kOptionQuit: ShowDialog(kStateQuit); return;
        case kOptionRetire:
            if (CheckCareerDominateRetireOk()) ShowDialog(kStateRetire);
            return;
        case kOptionOptions:
            // An installed hook may supply the options flow; otherwise the built-in one is created
            // with the same arguments.
            PushChildManager(gFEFlowCalls.mCreateOptionsFlow ? gFEFlowCalls.mCreateOptionsFlow(this, 2)
                                                             : FEOptionsStateManager::CreateInstance(this, 2),
                             kStateOptions);
            return;
        case kOptionSave:
            if (screen) screen->ShowYHelpLong(false);
            PushChildManager(FECreateMemcardFlow(this, 28), kStateSave);
            return;
        default: return;
        }
    case kStateCarList:
        if (mCarActionsShown) ChangeState(kStateCarActions);
        return;
    case kStateCarActions:
        if (option != kOptionCarActions) return;
        // The career car's active blueprint, else the notice that it has none.
        if (FEStateManager* summary = FEBlueprintSummaryStateManager::CreateForCareerCar(this)) {
            MenuInput(false);
            PushChildManager(summary, kStateBlueprintSummary);
        } else {
            ShowDialog(kStateNoBlueprint);
        }
        return;
    case kStateEventList:
        mSelectedEvent = option;
        ChangeState(kStateRaceOrPractice);
        return;
    case kStateRepairScreen: RepairFromMainRepairScreen(kRepairUsingMarker); return;
    case kStateRewardCarChoice:
        if (FEHubChallengeCarRewardScreen* cars = FEHubChallengeCarRewardScreen::sInstance) {
            if (FEMarkerManager* markers = FEMarkerManager::sInstance)
                markers->AddPlayerMarker(FEMarkerManager::kCustomizableCar, cars->GetCar(int(option)),
                                         u32(cars->GetRaceMode()), 0);
            if (sTrace)
                OSReport("fe: reward car: car %08x chosen, race mode %d\n", unsigned(cars->GetCar(int(option))),
                         int(cars->GetRaceMode()));
        }
        // The basket is emptied before the return to the sequence, because NextStepInFlow counts
        // the rewards again there. This happens even when no reward screen or marker manager was
        // found.
        HubEmptyRewardBasket(3);
        PopForward(kStateSequence);
        return;
    case kStateMarkerChoice:
        // Marker selection takes two accepts: the first uses the marker and moves to
        // kStateMarkerChosen, the second clears the markers and resumes the sequence. Other
        // buttons do nothing in either state.
        if (button != kAccept) return;
        if (FeMarkerSelectionScreen* markers = FeMarkerSelectionScreen::mInstance) markers->UtilizeMarker(this);
        ChangeState(kStateMarkerChosen);
        return;
    case kStateMarkerChosen:
        if (button != kAccept) return;
        if (FeMarkerSelectionScreen* markers = FeMarkerSelectionScreen::mInstance) markers->ClearMarkers();
        PopForward(kStateSequence);
        return;
    case kStateRaceOrPractice: {
        if (option != kOptionRace && option != kOptionPractice) return;
        // The practice choice is stored before the car is picked, so every later path to
        // LaunchEvent, with or without a damage dialog, starts from it.
        DALHubCommands::SetPracticeMode practice(option == kOptionPractice);
        practice.Execute();
        ChangeState(kStateEventCar);
        return;
    }
    case kStateEventCar: {
        // Highlighting a car may leave its change pending, so pending changes are processed before
        // the damage is read; otherwise the level could be that of the previous car.
        ProcessPendingCarChanges(true);
        const int damage = DalInt(DALCareer::kCurrentCarDamageLevel, 0);
        // Level 3 blocks the launch with a notice, any other nonzero level asks first, and 0
        // launches at once.
        if (damage == 3) ShowDialog(kStateWrecked);
        else if (damage != 0) ShowDialog(kStateDamaged);
        else LaunchEvent();
        return;
    }
    default: return;
    }
}

// Steps back one level. States without a case, such as the celebration and the reward choices,
// ignore the button, so the player has to finish them.
void FEHubStateManager::HandlePadBack() {
    switch (mCurrentState) {
    case kStateCarList:
    case kStateEventList:
        mHighlightedEvent = mSelectedEvent;
        ChangeState(kStateMainMenu);
        return;
    case kStateCarActions: ChangeState(kStateCarList); return;
    case kStateEventCar: ChangeState(kStateRaceOrPractice); return;
    case kStateRaceOrPractice: ChangeState(kStateEventList); return;
    case kStateNoBlueprint:
    case kStateRetireEarly:
    case kStateQuit:
    case kStateRetire:
        MenuInput(true);
        PopBack(mPreviousState);
        return;
    case kStateRepairScreen:
        // The forced repair is the way out of a hub reopened for it.
        if (mEntryMode == 1) {
            mExitCodeField = kExitQuit;
            OnExitAll();
            return;
        }
        MenuInput(true);
        PopBack(kStateMainMenu);
        return;
    case kStateProgress:
        FESound::Play(2);
        MenuInput(true);
        PopBack(mPreviousState);
        return;
    default: return;
    }
}

// Left works as back only while the menu tree takes input and no dialog is open, so a press cannot
// close a screen or dialog that lies over the menu.
void FEHubStateManager::HandlePadLeft(u32) {
    FEHubScreen* screen = Screen();
    if (screen && screen->IsTreeInputEnabled() && FEDialogScreen::GetInstance() == nullptr) HandlePadBack();
}

void FEHubStateManager::HandlePadButton(int button) {
    if (mCurrentState == kStateRepairScreen && button == 5) RepairFromMainRepairScreen(kRepairUsingCash);
}

void FEHubStateManager::HandleScreenTick() { ProcessPendingCarChanges(false); }

void FEHubStateManager::HandleEvent(int event) {
    // Only a celebration under way ends with its animation.
    if (event == FeFESdominate::kAnimationDoneEvent && mCurrentState == kStateCelebrating) PopBack(kStateSequence);
}

// ---- Dialogs --------------------------------------------------------------------------

void FEHubStateManager::HandleShowDialog() {
    MenuInput(false);
    const auto text = [](u32 hash) { return Localize::GetLocalizedString(hash); };
    switch (mCurrentState) {
    case kStateWrecked: FEDialogScreen::ShowDialog(kHubTextWrecked, 1, kHubButtonOk, 0, 0, false); return;
    case kStateDamaged: FEDialogScreen::ShowYesNo(text(kHubTextDamaged)); return;
    case kStateNoBlueprint: FEDialogScreen::ShowDialog(kHubTextNoBlueprint, 1, kHubButtonOk, 0, 0, false); return;
    case kStateRetireEarly: FEDialogScreen::ShowOkCancel(text(kHubTextRetireEarly)); return;
    case kStateQuit: FEDialogScreen::ShowOkCancel(text(kHubTextQuit)); return;
    case kStateRetire: FEDialogScreen::ShowOkCancel(text(kHubTextRetire)); return;
    case kStateAfterWon: FEDialogScreen::ShowDialog(kHubTextWon, 2, kHubButtonStay, kHubButtonLeave, 0, false); return;
    case kStateAfterDominated:
        FEDialogScreen::ShowDialog(kHubTextDominated, 2, kHubButtonStay, kHubButtonLeave, 0, false);
        return;
    default: return;
    }
}

// The button with index 1 carries out the dialog's action: launch, retire, quit or leave. Any
// other button returns to where the dialog was opened, or resumes the sequence after a
// celebration.
void FEHubStateManager::HandleButtonPressed(u32 button) {
    const bool second = button == FEDialogScreen::GetButtonHash(1);
    switch (mCurrentState) {
    case kStateWrecked:
    case kStateNoBlueprint:
        MenuInput(true);
        PopBack(mPreviousState);
        return;
    case kStateDamaged:
        if (second) {
            LaunchEvent();
            return;
        }
        MenuInput(true);
        PopBack(mPreviousState);
        return;
    case kStateRetireEarly:
    case kStateRetire:
        MenuInput(true);
        // The dialog is popped before QuitHub starts the exit, whichever button was pressed.
        PopBack(mPreviousState);
        if (second) QuitHub();
        return;
    case kStateQuit:
        if (second) {
            mExitCodeField = kExitQuitNoCheck;
            OnExitAll();
            return;
        }
        MenuInput(true);
        PopBack(mPreviousState);
        return;
    case kStateAfterWon:
    case kStateAfterDominated:
        if (second) QuitHub();
        else PopBack(kStateSequence);
        return;
    default: return;
    }
}

// ---- Child flows, launch and the end ------------------------------------------------------

void FEHubStateManager::HandleChildFlowDone(int exitCode) {
    // The flag spans the whole handler, so any highlight handled during it, such as the one for
    // kStateSave below, sees that a child flow is closing. It must be cleared on every way out,
    // hence the breaks instead of returns.
    mInChildFlowDone = true;
    SetupHelp();
    switch (mCurrentState) {
    case kStateOptions:
        if (exitCode == 0) {
            ChangeState(kStateMainMenu);
            if (FEHubScreen* s = Screen()) s->ResetHighlighted();
        }
        break;
    case kStateBlueprintSummary:
        MenuInput(true);
        ChangeState(kStateCarActions);
        break;
    case kStateSave:
        MenuInput(true);
        ChangeState(kStateMainMenu);
        if (FEHubScreen* s = Screen())
            if (s->GetCurrentLevel()) HandleOptionHighlighted(u32(s->GetCurrentLevel()->GetHighlightedId()));
        break;
    default: break;
    }
    mInChildFlowDone = false;
}

// Asks for the chosen event but does not end the flow. The end comes when the MHubEventLoad
// message reaches OnHubEventLoad, which sets kExitLaunch.
void FEHubStateManager::LaunchEvent() {
    if (gFEFlowCalls.mLoadingScreenOn) gFEFlowCalls.mLoadingScreenOn(3, 4);
    DALHubCommands::ChangeEvent change(unsigned(mSelectedEvent), 2, false, false, false, false, false, false);
    change.Execute();
}

void FEHubStateManager::QuitHub() {
    // Leaving or retiring goes through the damage check, whereas the quit dialog sets
    // kExitQuitNoCheck and passes it by.
    mExitCodeField = IsRepairCarsScreenNeeded() ? kExitRepairFirst : kExitQuit;
    OnExitAll();
}

bool FEHubStateManager::IsRepairCarsScreenNeeded() {
    // Any damaged car of the player's holds a career race day back for its
    // repair; a hub reopened for it (entry mode 1) lets the player go, since
    // its forced repair's back is the way out.
    if (!mCareer || mChallenge || mEntryMode == 1) return false;
    for (int type = 0; type < kCarTypes; ++type) {
        const u32 car = mCarTable[type][0];
        int level = 0;
        // A failed read counts as undamaged, so only a car whose level was really read as nonzero
        // holds the player back.
        if (car != kNoCar && gTheDALManager.GetInt(DALCareer::kCarDamageLevel, level, int(car), 0, -1) && level != 0)
            return true;
    }
    return false;
}

// Returns true when the plain retire dialog may be shown. In a career day not yet dominated by
// score it opens the early-retire dialog itself and returns false, so the caller must not open a
// second one.
bool FEHubStateManager::CheckCareerDominateRetireOk() {
    if (!mCareer || DalInt(DALHub::kIsHubDominatedByScore) != 0) return true;
    ShowDialog(kStateRetireEarly);
    return false;
}

void FEHubStateManager::HandleExitAll() {
    // A code of 0 means no exit was chosen by this flow, and the plain ExitAll is used.
    if (mExitCodeField != 0) Exit(mExitCodeField, true);
    else ExitAll();
}

// Runs when the flow is over and does the work that depends on why it ended. Pending car changes
// are processed first, so what follows works on the player's final choice.
void FEHubStateManager::HandleFlowDone() {
    ProcessPendingCarChanges(true);
    if (FE::Career::FECareer* career = FE::Career::FECareer::sInstance) career->mHubEntered = false;
    SetWasInHubOnAllCars();
    switch (mExitCodeField) {
    case kExitLaunch: {
        // The detuning applies to career days other than king ones, and the quit codes below undo
        // it under the same condition; keep the two tests alike.
        if (mCareer && !mKing) DetunePerformance();
        // Each player's opponent damage level is set before StartEvent runs, so the event starts
        // with the values in place.
        for (int p = 0; p < mNumPlayers; ++p) SetGOpponentCarDamageLevel(p);
        DALHubCommands::StartEvent start{unsigned(mSelectedEvent)};
        start.Execute();
        return;
    }
    case kExitQuit:
    case kExitQuitNoCheck:
    case kExitRewardsDone:
        if (mCareer && !mKing) ResetPerformanceDetuning();
        return;
    default: return;
    }
}

// ---- Gameplay's messages ------------------------------------------------------------------

void FEHubStateManager::OnHubEventChanged(const MHubEventChanged& m) { mHighlightedEvent = int(m.GetEventIndex()); }

// Refreshes the damage display of the player named in the message; the level is read again from
// the data layer, not taken from the message.
void FEHubStateManager::OnHubCarChanged(const MHubCarChanged& m) {
    const int player = int(m.GetPlayerIndex());
    if (FEHubScreen* s = Screen()) s->UpdateDamageLevel(DalInt(DALCareer::kCurrentCarDamageLevel, player), player);
}

// Completes what LaunchEvent began: the code makes HandleFlowDone start the event, and it has to
// be in place before OnExitAll.
void FEHubStateManager::OnHubEventLoad(const MHubEventLoad&) {
    mExitCodeField = kExitLaunch;
    OnExitAll();
}
