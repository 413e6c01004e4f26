// The boot flow's nodes: the list the platform builds, each node entered by
// its state, left by its time-out, a skip or its screen's or movie's end.
// Movies play through the platform's player over the black screen (no movie
// package is pushed), so a movie node moves on without popping a screen.
#include "fe/ui/flows/boot_flow.h"

#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_services.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/splash_screen.h"
#include "fe/ui/flows/strap_screen.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "save/zqf_memcard.h"
#include "fe/ingame/loading_screen.h"
#include "foundation/base/bstring.h"
#include "platform/os_report.h"

#include <cstdio>

// Runs the start-up sequence as a linked list of nodes, with mCurrent marking the one in progress.
// Start builds the list and changes to the first node's state; HandleStateChange sees that state
// and enters the node, which pushes a screen, plays a movie, starts a child flow or moves straight
// on. A node that stays moves the flow to a second, running state, and ticks, pads and
// notifications test that state to decide when to leave. Advance sets mCurrent before it changes
// state, because entering depends on the two agreeing. The last node exits the flow.
FEBootFlowStateManager* FEBootFlowStateManager::sInstance = nullptr;

namespace {
constexpr const char* kBlackScreenPackage = "FeBlackScreen.fng";
// One tick is a quarter of a millisecond, so 4000 ticks make a second.
constexpr float kSecondsPerTick = 0.00025f;
constexpr int kBootLanguages = 20;
} // namespace

// ---- Nodes ----------------------------------------------------------------------

FEBootFlowState::FEBootFlowState(int nodeState, const FEBootFlowStateParameters& p)
    : mCanSkip(p.mCanSkip), mIsMovie(p.mIsMovie), mIsScreen(p.mIsScreen), mSkipDelay(p.mSkipDelay),
      mNodeState(nodeState), mScreenState(p.mScreenState), mTimeOut(p.mTimeOut) {
    // The copy is cut to the node's own buffer, so the caller's string need not outlive the call.
    if (p.mName) bSafeStrCpy(mName, p.mName, sizeof mName);
}

// Seconds since the timer was started, or 0 while it is unset. For example, a start at 1000 and a
// current time of 21000 give 20000 ticks, or 5 seconds.
float FEBootFlowState::Elapsed() const {
    if (mTimerStart == kUnset) return 0.0f;
    const int now = gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0;
    return float(now - mTimerStart) * kSecondsPerTick;
}

// Either skipping is allowed outright or the delay has passed: with a delay of 8 the node can be
// skipped once more than 8 seconds have gone by. A delay of 0 means there is no timed permission,
// not an immediate one.
bool FEBootFlowState::CanSkip() const { return mCanSkip || (mSkipDelay != 0.0f && Elapsed() > mSkipDelay); }

// Reports a time-out once: the timer is unset as it fires, so the next call answers false until
// StartTimer runs again. A time-out of -1 never fires.
bool FEBootFlowState::HasTimedOut() {
    if (mTimeOut == -1 || mTimerStart == kUnset) return false;
    if (Elapsed() <= float(mTimeOut)) return false;
    mTimerStart = kUnset;
    return true;
}

void FEBootFlowState::StartTimer() { mTimerStart = gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

// ---- The flow -------------------------------------------------------------------

FEBootFlowStateManager::FEBootFlowStateManager(FEStateManager* parent, int entryPoint)
    : FEStateManager(parent, entryPoint) {
    sInstance = this;
    // (The garage scene's black polygon comes with the garage front end.)
}

FEBootFlowStateManager::~FEBootFlowStateManager() {
    while (FEBootFlowState* n = mNodes.RemoveHead()) delete n;
    Unlist();
    // A newer flow may already have taken the pointer, so it is cleared only if it still names
    // this one.
    if (sInstance == this) sInstance = nullptr;
}

FEBootFlowStateManager* FEBootFlowStateManager::CreateInstance(FEStateManager* parent, int entryPoint) {
    // The platform's class supplies InitStateList; the caller gets a flow that is not started yet.
    return new WiiBootFlowStateManager(parent, entryPoint);
}

int FEBootFlowStateManager::Now() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

// A node that is neither screen nor movie; its state must have a case of its own in EnterNode,
// since the default branch does nothing for it.
void FEBootFlowStateManager::AddState(int state, int timeOut, bool canSkip) {
    FEBootFlowStateParameters p;
    p.mTimeOut = timeOut;
    p.mCanSkip = canSkip;
    p.mName = "";
    mNodes.AddTail(new FEBootFlowState(state, p));
}

// Such a node is entered through EnterNode's default branch, which pushes the package with
// screenState as the running state.
void FEBootFlowStateManager::AddScreenState(int state, const char* package, int timeOut, bool canSkip, int screenState,
                                            float skipDelay) {
    FEBootFlowStateParameters p;
    p.mName = package;
    p.mTimeOut = timeOut;
    p.mCanSkip = canSkip;
    p.mScreenState = screenState;
    p.mSkipDelay = skipDelay;
    p.mIsScreen = true;
    mNodes.AddTail(new FEBootFlowState(state, p));
}

void FEBootFlowStateManager::AddMovieState(int state, const char* movie, int timeOut, bool canSkip, int screenState,
                                           float skipDelay) {
    // Without a name no node is added, so the sequence runs from the node before to the node
    // after.
    if (movie == nullptr || movie[0] == 0) return;
    FEBootFlowStateParameters p;
    p.mName = movie;
    p.mTimeOut = timeOut;
    p.mCanSkip = canSkip;
    p.mScreenState = screenState;
    p.mSkipDelay = skipDelay;
    p.mIsMovie = true;
    mNodes.AddTail(new FEBootFlowState(state, p));
}

// The order matters: the attract node comes before the splash, so by the time the splash has been
// idle long enough, mAttract is set and JumpToAttract has somewhere to go.
void WiiBootFlowStateManager::InitStateList() {
    AddState(kStartupCheck, -1, false);
    AddMovieState(kBumper, "Uq_Bumper", false, kMoviePlaying, 8.0f);
    AddState(kHomeRelease, -1, false);
    AddMovieState(kAttract, "Attract", true, kMoviePlaying, 0.0f);
    AddState(kSplash, -1, false);
    AddState(kBootCheck, -1, false);
}

void FEBootFlowStateManager::Start() {
    // First in the list because the movies play over this screen, so it has to be up before them.
    AddState(kBlackScreen, -1, false);
    // The front end's strap notice over the black screen, before anything
    // else the front end shows; it leaves by itself or on accept.
    if (gFEFlowCalls.mShowStrapNotice && gFEFlowCalls.mShowStrapNotice())
        AddScreenState(kStrapNotice, FEWiiStrapScreen::kPackage, -1, false, kStrapNoticeShown, 0.0f);
    if (DoControllerCheck()) AddState(kControllerCheck, -1, false);
    // The language screen has a time-out of 15 seconds, after which the current language is kept.
    if (gFEFlowCalls.mShowLanguageSelect && gFEFlowCalls.mShowLanguageSelect())
        AddScreenState(kLanguage, "LS_LangSelect.fng", 15, false, kLanguageShown, 0.0f);
    InitStateList();
    AddState(kEnd, -1, false);
    // Entry 0 starts at the head and entry 1 at the attract movie, or at the head if the list has
    // none. For another value the list is built but no node is entered.
    if (mEntryPoint == 0) mCurrent = mNodes.GetHead();
    else if (mEntryPoint == 1) mCurrent = FindAttractNode() ? FindAttractNode() : mNodes.GetHead();
    else return;
    ChangeState(mCurrent->mNodeState);
}

FEBootFlowState* FEBootFlowStateManager::FindAttractNode() {
    // The list ends in a marker node rather than null, so the loop compares with EndOfList.
    for (FEBootFlowState* n = mNodes.GetHead(); n != mNodes.EndOfList(); n = n->GetNext())
        if (n->mNodeState == kAttract) return n;
    return nullptr;
}

// Plays the script that matches mBlackPolyShown; a change of the flag becomes visible at the next
// Advance.
void FEBootFlowStateManager::UpdateBlackPoly() {
    FE::Object::SetScript(FE::Object::FindObject(kBlackScreenPackage, FEHashUpper("BG_POLY")),
                          FEHashUpper(mBlackPolyShown ? "SHOW" : "HIDE"), true);
}

// Moves to the next node, leaving the current screen first if pop is true. On the last node it
// stays where it is.
void FEBootFlowStateManager::Advance(bool pop) {
    UpdateBlackPoly();
    if (mCurrent == nullptr) return;
    FEBootFlowState* next = mCurrent->GetNext();
    if (next == mNodes.EndOfList()) return;
    // Must come before the state change: HandleStateChange enters a node only when the new state
    // equals mCurrent's.
    mCurrent = next;
    const int s = next->mNodeState;
    // These three nodes can be the first to show something of their own, so the loading screen is
    // taken down before they are entered.
    if ((s == kStartupCheck || s == kControllerCheck || s == kLanguage) && gFEManagerCalls.mLoadingScreenOff)
        gFEManagerCalls.mLoadingScreenOff(10);
    // With a pop, the new state waits until the screen has left; without one it is set at once.
    if (pop) PopForward(s);
    else ChangeState(s);
}

void FEBootFlowStateManager::GotoNextState() { Advance(false); }

// Only a node with a screen of its own leaves it; a movie plays with no package.
void FEBootFlowStateManager::PopToNextState() { Advance(mCurrent && mCurrent->mIsScreen); }

// Goes back in the list. It does nothing until the attract node has been entered once, since that
// is where mAttract is set.
void FEBootFlowStateManager::JumpToAttract() {
    if (mAttract == nullptr) return;
    mCurrent = mAttract;
    PopForward(kAttract);
}

void FEBootFlowStateManager::CheckForNextScreen() {
    if (mCurrent == nullptr || !mCurrent->CanSkip()) return;
    // A skipped movie stops its player first.
    if (mCurrent->mIsMovie && mCurrentState == kMoviePlaying && gFEMovieShutdown) gFEMovieShutdown();
    // PopToNextState decides by itself whether there is a screen to pop, so a movie node ends up
    // changing state only.
    if (mCurrent->mIsMovie || mCurrent->mIsScreen) PopToNextState();
    else GotoNextState();
}

// The front end's pads report to the flow as they are used: the last
// activity the flow saw stands for the queues' last event.
int FEBootFlowStateManager::CalculateLastJoyEventTime() { return mLastActivity; }

void FEBootFlowStateManager::CheckForScreenTimeout() {
    // While the loading screen is up, the time counts as activity, so the idle period starts when
    // it goes.
    if (cFEng::Get().IsPackagePushed(GetLoadingScreenPackageName())) {
        mLastActivity = Now();
        return;
    }
    if (mLastActivity == FEBootFlowState::kUnset) return;
    if (float(Now() - mLastActivity) * kSecondsPerTick < GetScreenTimeoutValue()) return;
    // Unset so that the time-out fires once; the check stays quiet until activity is recorded
    // again.
    mLastActivity = FEBootFlowState::kUnset;
    PopToNextState();
}

// Puts the current language first and then the others in number order, without repeating it. With
// language 3 current the order is 3, 0, 1, 2, 4 and so on, leaving out numbers that have no
// language info.
void FEBootFlowStateManager::BuildLanguageList() {
    LanguageSelectScreen* screen = LanguageSelectScreen::sInstance;
    if (screen == nullptr) return;
    bTList<FETreeDataNode> list;
    const int current = Localize::GetCurrentLanguage();
    auto add = [&list](int language) {
        char label[64];
        std::snprintf(label, sizeof label, "LANG_%s_NO_TRANSLATION", Localize::GetLanguageName(language));
        // The language number is the node's value; HandleOptionSelected takes the chosen option as
        // that number.
        list.AddTail(new FETreeDataNode(language, Localize::GetLocalizedString(FEHashUpper(label)), -1,
                                        FETreeDataNode::kNoLabelHash));
    };
    add(current);
    for (int l = 0; l < kBootLanguages; ++l)
        if (l != current && Localize::GetLanguageInfo(l)) add(l);
    screen->SetRootLevel(&list);
}

// ---- Entering nodes ----------------------------------------------------------------

void FEBootFlowStateManager::HandleStateChange() {
    // Comes before the test below, so the change to a running state restarts the timer too, and
    // time-outs count from the moment the screen or movie was asked for.
    if (mCurrent) mCurrent->StartTimer();
    // Running states such as kSplashShown differ from the node's own state and stop here;
    // otherwise a node would be entered again by its own state change.
    if (mCurrent == nullptr || mCurrentState != mCurrent->mNodeState) return;
    EnterNode();
}

void FEBootFlowStateManager::EnterNode() {
    FEBootFlowState* node = mCurrent;
    switch (node->mNodeState) {
    case kEnd:
        Exit(0, true);
        return;
    case kAttract:
        mAttract = node;
        PlayMovie(node, kMoviePlaying);
        return;
    case kBootCheck:
        // Set when the start-up check ended with code 2; the card is then not checked a second
        // time.
        if (mMemcardCheckDone) {
            GotoNextState();
            return;
        }
        PushChildManager(gFEFlowCalls.mCreateMemcardFlow ? gFEFlowCalls.mCreateMemcardFlow(this, 0)
                                                         : new FEExitAtOnceFlow(this, 1, "FEMemcardStateManager"),
                         kBootCheckRunning);
        return;
    case kBlackScreen:
        // The flow goes on from HandleScreenConstructed, once the screen really exists.
        Push(kBlackScreenPackage, kBlackScreenShown);
        return;
    case kStartupCheck:
        OSReport("boot flow: memory-card check\n");
        PushChildManager(gFEFlowCalls.mCreateMemcardFlow ? gFEFlowCalls.mCreateMemcardFlow(this, 4)
                                                         : new FEExitAtOnceFlow(this, 1, "FEMemcardStateManager"),
                         kStartupCheckRunning);
        return;
    case kControllerCheck:
        // With no pad plugged in the dialog holds the sequence until a button press reaches
        // HandleButtonPressed.
        if (cFEngJoyInput::mInstance && cFEngJoyInput::mInstance->IsAnyJoyPluggedIn()) GotoNextState();
        else ShowDialog(kNoControllerDialog);
        return;
    case kHomeRelease:
        // The Home menu stays locked until the sequence reaches this node, after the start-up
        // check and the first movie.
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->CancelLockout(kStartupLockout);
        OSReport("boot flow: the Home menu may open\n");
        GotoNextState();
        return;
    case kSplash:
        // The idle time that shows the prompt and later returns to the attract movie is counted
        // from here.
        mLastActivity = Now();
        Push("Splash.fng", kSplashShown);
        return;
    default:
        // The node is already in its running state, so pushing or playing again would double it.
        if (mCurrentState == node->mScreenState) return;
        if (node->mIsMovie) {
            PlayMovie(node, node->mScreenState);
        } else if (node->mIsScreen) {
            Push(node->mName, node->mScreenState);
        }
        return;
    }
}

// ---- Ticks, input and notifications ---------------------------------------------------

void FEBootFlowStateManager::HandleScreenTick() {
    // An end noted during this same update waits for a later one, so the next movie is not started
    // from inside the player's own start.
    if (mMovieEnded && Updates() != mMovieEndUpdate) {
        mMovieEnded = false;
        if (mCurrent && mCurrent->mIsMovie)
            OSReport("boot flow: movie %s ended after %d front-end updates\n", mCurrent->mName, Updates() - mMovieStart);
        PopToNextState();
        return;
    }
    // Once the notice has left, its screen is popped (only once: the node
    // moves on at once, the state with the pop).
    if (mCurrentState == kStrapNoticeShown) {
        const bool left = FEWiiStrapScreen::sInstance && FEWiiStrapScreen::sInstance->HasLeft();
        // The node check keeps the pop to a single one: mCurrent has moved on while the state
        // still waits for the screen to leave.
        if (left && mCurrent && mCurrent->mNodeState == kStrapNotice) PopToNextState();
        return;
    }
    // Other states use the node's own time-out; the splash has none and is ruled by the idle time
    // below.
    if (mCurrentState != kSplashShown) {
        if (mCurrent && mCurrent->HasTimedOut()) PopToNextState();
        return;
    }
    const float idle = mLastActivity == FEBootFlowState::kUnset ? 0.0f : float(Now() - mLastActivity) * kSecondsPerTick;
    if (idle > kSplashIdle) {
        JumpToAttract();
        // Otherwise the idle time would still be over the limit at the next tick and the jump
        // would be made again.
        mLastActivity = FEBootFlowState::kUnset;
        return;
    }
    if (idle >= kSplashPromptDelay && SplashScreen::mInstance)
        FE::Object::SetVisibility(FE::Object::FindObject("Splash.fng", FEHashUpper("START_CLICK")), true);
}

// On the splash, start is ignored until the prompt's delay has passed, so a press left over from
// skipping the movie does not begin the game. In other states it is a request to skip.
void FEBootFlowStateManager::HandlePadStart() {
    if (mCurrentState != kSplashShown) {
        CheckForNextScreen();
        return;
    }
    if (mLastActivity == FEBootFlowState::kUnset || float(Now() - mLastActivity) * kSecondsPerTick < kSplashPromptDelay)
        return;
    // Save data goes back to its defaults before the boot check, so the check begins from a clean
    // set.
    if (Uq::Memcard::ZqfMemcardInterface::sInstance) Uq::Memcard::ZqfMemcardInterface::sInstance->DefaultAllData();
    FESound::Play(kSoundAccept);
    // Set before GotoNextState, whose Advance then plays the HIDE script.
    mBlackPolyShown = false;
    mUnplugAllowed = true;
    GotoNextState();
}

void FEBootFlowStateManager::HandlePadAccept() {
    // On the language screen accept makes the choice, which arrives through HandleOptionSelected;
    // skipping here as well would advance twice.
    if (mCurrentState == kLanguageShown) return;
    if (mCurrentState == kSplashShown) HandlePadStart();
    else CheckForNextScreen();
}

void FEBootFlowStateManager::HandleButtonPressed(u32) {
    if (mCurrentState == kNoControllerDialog) PopToNextState();
}

void FEBootFlowStateManager::HandleOptionSelected(u32 option, int) {
    if (mCurrentState != kLanguageShown) return;
    // The language is set before moving on, so later nodes look up their text in it.
    Localize::SetCurrentLanguage(int(option));
    PopToNextState();
}

void FEBootFlowStateManager::HandleScreenConstructed(MenuScreen*) {
    // The list needs a live screen to go into, so it is built on arrival and not when the package
    // is pushed.
    if (mCurrentState == kLanguageShown) BuildLanguageList();
    else if (mCurrentState == kBlackScreenShown) GotoNextState();
}

void FEBootFlowStateManager::HandleMovieStarted() {
    if (mCurrentState == kSplashShown && gFEFlowCalls.mSetMovieLooping) gFEFlowCalls.mSetMovieLooping(true);
}

// The flow moves on at its next tick: a movie that fails as it starts ends
// inside the player's own start, which must not start the next one.
void FEBootFlowStateManager::HandleMovieComplete() {
    // A movie behind the splash is part of its background, so its end must not move the sequence
    // on.
    if (mCurrentState == kSplashShown) return;
    mMovieEnded = true;
    mMovieEndUpdate = Updates();
}

int FEBootFlowStateManager::Updates() { return FEManager::mInstance ? FEManager::mInstance->GetUpdates() : 0; }

// The run's log shows each movie and, at its end, how long it played.
void FEBootFlowStateManager::PlayMovie(FEBootFlowState* node, int state) {
    // The state and the cleared flag both come before the player starts. A movie that fails at
    // once reports its end inside gFEStartMovie, and clearing the flag afterwards would lose that
    // end and leave the flow waiting.
    ChangeState(state);
    mMovieEnded = false;
    OSReport("boot flow: movie %s\n", node->mName);
    mMovieStart = Updates();
    // With no player installed the movie counts as finished at once, and a later tick moves on.
    if (gFEStartMovie) gFEStartMovie(node->mName);
    else FEStateManager::MovieComplete();
}

void FEBootFlowStateManager::HandleChildFlowDone(int exitCode) {
    if (mCurrentState == kStartupCheckRunning) OSReport("boot flow: memory-card check ended with %d\n", exitCode);
    if (mCurrentState == kStartupCheckRunning && exitCode == 2) mMemcardCheckDone = true;
    GotoNextState();
}

void FEBootFlowStateManager::HandleShowDialog() {
    // The text is supplied when the dialog is ready to show it; other states have no dialog of
    // their own.
    if (mCurrentState == kNoControllerDialog) FEDialogScreen::ShowOk(Localize::GetLocalizedString(kNoControllerText));
}
