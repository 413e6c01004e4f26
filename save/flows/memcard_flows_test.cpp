// The memory-card flows over a recording stand-in for the front end and the
// memory-card manager: every dialog, package and manager call is noted, a
// dialog is open from its request until the test closes it (its screen
// going away), and the library's results reach the flows as task commands
// through the memory-card task queue.
#include "save/flows/memcard_flows_test_support.h"

#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/loc/loc_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Uq::Memcard {
namespace {

// ---- The outermost flow -------------------------------------------------------

TEST_F(MemcardFlows, EveryEntryPointStartsItsChildInItsStateOrFails) {
    // mState is the outermost flow's state right after Begin, and mChild is a text looked up in
    // the recorder's log. A null mChild is allowed only in rows with mState -1, because those rows
    // never reach the lookup.
    struct Case {
        int mEntry;
        int mState;      // -1: left
        const char* mChild; // the child's name and what it was given, or the first call
        int mAutosave = 0;
    };
    // Entry 18 is listed twice: with the autosave option at 0 it goes to state 9, like entry 19,
    // and with the option at 1 it goes to state 2 and starts the career's autosave, like entry 2.
    // The rows at the end, among them the negative -3, must leave at once with kMCExitFailed.
    const Case cases[] = {
        {1, 2, "autosave none 0"},
        {2, 2, "autosave career 1"},
        {3, 2, "autosave profile 2"},
        {4, 0, "bootup check"},
        {6, 16, "yesno B33794E9"},
        {7, 0, "find profile"},
        {8, 0, "find career"},
        {12, 4, "create profile 0"},
        {13, 3, "create career 0"},
        {18, 9, "monitor 0"},
        {18, 2, "autosave career 1", 1},
        {19, 9, "monitor 0"},
        {20, 8, "monitor 0"},
        {22, 17, "show messages"},
        {23, 14, "tree career 4"},
        {24, 11, "monitor 0"},
        {25, 11, "tree profile 0"},
        {26, 11, "tree career 1"},
        {27, 11, "tree career 0"},
        {28, 14, "tree career 3"},
        {5, -1, nullptr}, {9, -1, nullptr}, {10, -1, nullptr}, {11, -1, nullptr},
        {14, -1, nullptr}, {21, -1, nullptr}, {29, -1, nullptr}, {-3, -1, nullptr},
    };
    for (const Case& c : cases) {
        // The autosave value is part of the trace because the entry number alone does not tell the
        // two rows for entry 18 apart.
        SCOPED_TRACE("entry " + std::to_string(c.mEntry) + " autosave " + std::to_string(c.mAutosave));
        Reset();
        mRec.mAutosaveOption = c.mAutosave;
        FEMemcardStateManager* flow = Begin(c.mEntry);
        if (c.mState < 0) {
            EXPECT_TRUE(Left(kMCExitFailed));
        } else {
            // An empty list of codes means the flow is still running and has not reported an exit
            // to the root.
            EXPECT_TRUE(mRoot.mCodes.empty());
            EXPECT_EQ(flow->GetCurrentState(), c.mState);
            EXPECT_TRUE(mRec.Has(c.mChild));
        }
        // Entry 7 records a text as well as its search, and a table row holds only one expected
        // call.
        if (c.mEntry == 7) {
            EXPECT_TRUE(mRec.Has("text 1F2BF631"));
        }
    }
}

TEST_F(MemcardFlows, TheBootAutoLoadIsSwitchedTo) {
    WiiMemcardStateManager::sBootcheckSuccessful = true; // the console runs it after a good card check
    FEMemcardStateManager* flow = Begin(0);
    EXPECT_EQ(flow->GetCurrentState(), FEMemcardStateManager::kStateAutoLoad);
    ASSERT_NE(flow->GetMCChild(), nullptr);
    EXPECT_STREQ(flow->GetMCChild()->GetFlowName(), "autoload");
    // It starts once the screen below has left.
    EXPECT_FALSE(mRec.Has("autoload none 1"));
    mRoot.OnScreenDestructed();
    EXPECT_TRUE(mRec.Has("autoload none 1"));
}

TEST_F(MemcardFlows, DisabledCardLeavesWithDoneShowingNothing) {
    mRec.mEnabled = false;
    Begin(20);
    EXPECT_TRUE(Left(kMCExitDone));
    // The whole log is compared, not searched, so a single extra dialog, package or manager call
    // would fail the test.
    EXPECT_EQ(mRec.mLog, std::vector<std::string>{"exit flow"});
    EXPECT_EQ(mGame->GetMCStateManager(), nullptr);
}

TEST_F(MemcardFlows, BootupCheckLeavesWithItsStatus) {
    for (const auto& [status, code] : {std::pair{0, kMCExitDone}, std::pair{3, kMCExitFailed}}) {
        Reset();
        Begin(4);
        // While the flow runs the game points at it; after the exit the pointer must be null
        // again, or the game would keep a flow that has left.
        EXPECT_EQ(mGame->GetMCStateManager(), mFlow);
        Inject(new OnBootupCheckDoneTask(status, TovimcIface::BootupCheckResults{}));
        EXPECT_TRUE(Left(code)) << status;
        EXPECT_EQ(mGame->GetMCStateManager(), nullptr);
    }
}

TEST_F(MemcardFlows, AMessageWithoutOptionsLetsTheFlowLeaveAtOnce) {
    // Entry 1 starts a child, and the message goes to that child and not to the outermost flow.
    FEMemcardStateManager* flow = Begin(1);
    MCStateManager* child = flow->GetMCChild();
    ASSERT_NE(child, nullptr);
    // Taken after Begin, so that only the task ended by the injected message is counted.
    const int before = mRec.mTasksDone;
    Inject(new OnShowMessageTask(new MemcardMessage(u"Checking", 0, nullptr)));
    EXPECT_TRUE(child->IsMessageShown());
    // With no options there is nothing to answer. The message counts as shown but not as a dialog
    // that is up, and that difference lets the child leave below.
    EXPECT_FALSE(child->IsDialogUp());
    EXPECT_EQ(mRec.mTasksDone, before + 1);
    EXPECT_TRUE(mRec.Has("dialog 0"));
    child->ExitFlow(kMCExitDone);
    // The child is gone at once although the notice is still on screen; closing it is left to the
    // outermost flow.
    EXPECT_EQ(flow->GetMCChild(), nullptr);
    // The outermost flow closes the notice before it leaves.
    EXPECT_TRUE(mRoot.mCodes.empty());
    CloseDialog();
    EXPECT_TRUE(Left(kMCExitDone));
}

TEST_F(MemcardFlows, AMessageWithOptionsReportsTheButtonOrZero) {
    const char16_t* labels[] = {u"Retry", u"Continue"};
    // Answers count from 1, which keeps 0 for a message that closes without a press: button 1
    // gives 2, button 0 gives 1, and -1 stands for no press and gives 0.
    for (const auto& [button, answer] : {std::pair{1, 2}, std::pair{0, 1}, std::pair{-1, 0}}) {
        SCOPED_TRACE(button);
        Reset();
        FEMemcardStateManager* flow = Begin(4);
        Inject(new OnShowMessageTask(new MemcardMessage(u"Card full", 2, labels)));
        EXPECT_TRUE(flow->IsDialogUp());
        EXPECT_TRUE(flow->IsMemcardDialogUp());
        // No flow leaves while the player must answer.
        flow->ExitFlow(kMCExitFailed);
        // The exit asked for above is held back, so no code has reached the root yet.
        EXPECT_TRUE(mRoot.mCodes.empty());
        if (button >= 0) mRoot.OnButtonPressed(kButton[button]);
        // A press settles the choice before the screen has gone. Without one the flow goes on
        // waiting until the dialog closes.
        EXPECT_EQ(flow->IsAwaitingChoice(), button < 0);
        CloseDialog();
        EXPECT_TRUE(mRec.Has("answer " + std::to_string(answer)));
        // The press and the closing of the screen both take part in answering, so the count checks
        // that the answer is given once and not by each of them.
        EXPECT_EQ(mRec.Count("answer " + std::to_string(answer)), 1);
        if (button < 0) {
            EXPECT_TRUE(Left(kMCExitFailed)); // closed unanswered: the asked-for exit goes on
        }
    }
}

// The result is the button's place plus one, and 0 means no match: the first button gives 1 and
// the third gives 3.
TEST_F(MemcardFlows, TranslateButtonHashKnowsOnlyTheOpenDialogsButtons) {
    FEMemcardStateManager* flow = Begin(22);
    EXPECT_EQ(flow->TranslateButtonHash(kButton[0]), 0u); // no dialog open
    mRec.mOpen = true;
    EXPECT_EQ(flow->TranslateButtonHash(kButton[0]), 1u);
    EXPECT_EQ(flow->TranslateButtonHash(kButton[2]), 3u);
    EXPECT_EQ(flow->TranslateButtonHash(0x12345678u), 0u);
    // A hash of 0 must give 0 as well, even with a dialog open.
    EXPECT_EQ(flow->TranslateButtonHash(0u), 0u);
}

// A result is handled by the deepest child and must end exactly one task.
TEST_F(MemcardFlows, ResultsReachTheInnermostFlowAndEndOneTaskEach) {
    Begin(1);
    ASSERT_NE(Child::sLast, nullptr);
    const int before = mRec.mTasksDone;
    Inject(new OnSaveDoneTask("PABC"));
    EXPECT_TRUE(mRec.Has("autosave heard save"));
    // Growth by one rules out both a task left unfinished and one ended twice, by the child and
    // again by the outermost flow.
    EXPECT_EQ(mRec.mTasksDone, before + 1);
    // The child gone, results stop at the outermost flow.
    Child::sLast->ExitFlow(kMCExitDone);
    EXPECT_EQ(mFlow->GetMCChild(), nullptr);
    EXPECT_TRUE(Left(kMCExitDone));
}

TEST_F(MemcardFlows, AMessageTakesThePausePackagesPlaceAndTheIconGoes) {
    FEMemcardStateManager* flow = Begin(22);
    flow->ShowAutosaveIcon();
    flow->ShowAutosaveIcon(); // once only
    EXPECT_EQ(mRec.Count("push Autosave_Overlay.fng 104"), 1);
    EXPECT_TRUE(mRec.Has("message 1B244EC4 all"));
    // Names a pause package as the one in control, so that the message has something to replace.
    mRec.mInControl = "X360_Pause.fng";
    Inject(new OnShowMessageTask(new MemcardMessage(u"Saving", 0, nullptr)));
    const std::vector<std::string> want = {"pop error X360_Pause.fng", "unload Autosave_Overlay.fng", "dialog 0"};
    // The search wants the three calls next to each other and in this order: the pause package
    // goes, then the icon's overlay, and only then does the dialog open.
    EXPECT_TRUE(std::search(mRec.mLog.begin(), mRec.mLog.end(), want.begin(), want.end()) != mRec.mLog.end());
    EXPECT_FALSE(flow->IsAutosaveIconShown());
    EXPECT_TRUE(mRoot.IsGameMode(kMemcardGameMode));
}

TEST_F(MemcardFlows, Entry16SavesTheProfileThenTheCareerEntry17OnlyTheProfile) {
    // Set once before the loop, so both rounds rely on Reset leaving the profile's loaded flag
    // alone.
    Profile()->SetLoaded(true);
    for (int entry : {16, 17}) {
        SCOPED_TRACE(entry);
        Reset();
        FEMemcardStateManager* flow = Begin(entry);
        EXPECT_EQ(flow->GetCurrentState(), FEMemcardStateManager::kStateSaveProfile);
        // The save child waits for two answers, monitoring first and autosave second, and records
        // the save after the second.
        Inject(new OnSetMonitorDoneTask(0, 0));
        Inject(new OnSetAutosaveDoneTask(0, 0, 0));
        EXPECT_TRUE(mRec.Has("save profile"));
        Inject(new OnSaveDoneTask("PABC"));
        if (entry == 16) {
            // For entry 16 the end of the profile's save starts another save child instead of
            // leaving. That child asks for monitoring and autosave again, so the same two answers
            // are injected once more.
            EXPECT_EQ(flow->GetCurrentState(), FEMemcardStateManager::kStateSaveCareer);
            EXPECT_TRUE(mRoot.mCodes.empty());
            Inject(new OnSetMonitorDoneTask(0, 0));
            Inject(new OnSetAutosaveDoneTask(0, 0, 0));
            EXPECT_TRUE(mRec.Has("save career"));
            Inject(new OnSaveDoneTask("C01"));
        } else {
            EXPECT_FALSE(mRec.Has("save career"));
        }
        EXPECT_TRUE(Left(kMCExitDone));
    }
}

TEST_F(MemcardFlows, Entry16WithAutosaveOnOrWithoutAProfile) {
    // mCall is the first call expected after Begin, or null when the entry must leave with
    // kMCExitFailed.
    struct Case {
        bool mLoaded;
        int mAutosave, mGameFlow, mEntry;
        const char* mCall;
    };
    // With a loaded profile and the autosave option on, entries 16 and 15 turn into autosaves with
    // different arguments. Without a profile, entry 16 in game flow 3 creates one, while entry 17
    // in game flow 6 fails.
    for (const Case& c : {Case{true, 1, 3, 16, "autosave none 0"}, Case{true, 1, 3, 15, "autosave profile 2"},
                          Case{false, 0, 3, 16, "create profile 0"}, Case{false, 0, 6, 17, nullptr}}) {
        Reset();
        Profile()->SetLoaded(c.mLoaded);
        mRec.mAutosaveOption = c.mAutosave;
        mRec.mGameFlow = c.mGameFlow;
        Begin(c.mEntry);
        if (c.mCall) EXPECT_TRUE(mRec.Has(c.mCall)) << c.mCall;
        else EXPECT_TRUE(Left(kMCExitFailed));
    }
}

TEST_F(MemcardFlows, Entry12CreatesACareerOnlyWhenTheCardHoldsNone) {
    for (int found : {0, 2}) {
        SCOPED_TRACE(found);
        Reset();
        mRec.mFound = found;
        FEMemcardStateManager* flow = Begin(12);
        Child::sLast->ExitFlow(kMCExitCreatedUnsaved);
        EXPECT_EQ(flow->GetCurrentState(), FEMemcardStateManager::kStateFindCareers);
        EXPECT_TRUE(mRec.Has("find career"));
        Inject(new OnFindEntriesDoneTask(0));
        // The search result is the same task in both rounds; what differs is the found count set
        // in the recorder. With 0 a career is created and its exit code is passed on, with 2 the
        // flow is done.
        if (found == 0) {
            EXPECT_EQ(flow->GetCurrentState(), FEMemcardStateManager::kStateCreateCareer);
            EXPECT_TRUE(mRec.Has("create career 0"));
            Child::sLast->ExitFlow(kMCExitCreatedUnsaved);
            EXPECT_TRUE(Left(kMCExitCreatedUnsaved));
        } else {
            EXPECT_FALSE(mRec.Has("create career 0"));
            EXPECT_TRUE(Left(kMCExitDone));
        }
    }
    // A failed creation ends the flow; a loaded career needs no search.
    Reset();
    Begin(12);
    // A code the entry does not accept from a creation counts as a failure, and the child's own
    // code is not passed on.
    Child::sLast->ExitFlow(kMCExitCareerLoaded);
    EXPECT_TRUE(Left(kMCExitFailed));
    Reset();
    // With a career already loaded the flow ends after the profile, and the check below makes sure
    // that no search was started.
    Career()->SetLoaded(true);
    Begin(12);
    Child::sLast->ExitFlow(kMCExitDone);
    EXPECT_TRUE(Left(kMCExitDone));
    EXPECT_FALSE(mRec.Has("find career"));
}

TEST_F(MemcardFlows, Entry18WithAutosaveOnBecomesTheFrontEndsAutosave) {
    mRec.mAutosaveOption = 1;
    FEMemcardStateManager* flow = Begin(18);
    // The entry point itself is rewritten from 18 to 1, so code that asks for it later sees the
    // front end's autosave.
    EXPECT_EQ(flow->GetEntryPoint(), 1);
    EXPECT_EQ(flow->GetCurrentState(), FEMemcardStateManager::kStateAutosave);
}

// ---- Save -------------------------------------------------------------------

TEST_F(MemcardFlows, SaveStartsOnlyOnItsOwnAutosaveAnswer) {
    FEMemcardStateManager* outer = Begin(20);
    // Entry 20 puts a save flow directly under the outermost flow, which is what the cast depends
    // on.
    auto* save = static_cast<FEMemcardSaveStateManager*>(outer->GetMCChild());
    ASSERT_NE(save, nullptr);
    // An autosave answer before the flow switched autosave off.
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    // The early answer is dropped because the flow is still waiting for monitoring. Taking it
    // would start the save before autosave had been switched off.
    EXPECT_FALSE(save->IsSaveStarted());
    EXPECT_FALSE(mRec.Has("save profile"));
    // The monitoring answer moves the flow on and makes it ask for autosave off. The same autosave
    // task that was ignored before now starts the save.
    Inject(new OnSetMonitorDoneTask(0, 0));
    EXPECT_EQ(save->GetCurrentState(), FEMemcardSaveStateManager::kStateAutosaveOff);
    EXPECT_TRUE(mRec.Has("autosave 0"));
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    EXPECT_TRUE(save->IsSaveStarted());
    EXPECT_TRUE(mRec.Has("save profile"));
}

TEST_F(MemcardFlows, AFailedSaveStillPutsAutosaveBackAndFails) {
    // With mVove true the child that puts autosave back really asks the library; with it false
    // that child leaves at once, and the test would see no call.
    mRec.mVove = true;
    FEMemcardStateManager* outer = Begin(20);
    Inject(new OnSetMonitorDoneTask(0, 0));
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    Inject(new OnFailedTask(1, 26));
    EXPECT_TRUE(mRec.Has("autosave 1"));
    ASSERT_NE(outer->GetMCChild(), nullptr);
    // Three flows are stacked here: the outermost one, the save, and under it the one that puts
    // autosave back.
    EXPECT_STREQ(outer->GetMCChild()->GetMCChild()->GetFlowName(), "FEMemcardEnableAutosaveStateManager");
    Inject(new OnSetAutosaveDoneTask(0, 0, 1));
    // Autosave came back successfully, yet the exit code is still the failure of the save.
    EXPECT_TRUE(Left(kMCExitFailed));
}

TEST_F(MemcardFlows, ACardGoneBeforeTheSaveLeavesWithSix) {
    for (bool removed : {true, false}) {
        Reset();
        Begin(19);
        // Both events arrive before the monitoring answer, so no save has started, and a removed
        // card and a changed one end in the same code.
        if (removed) Inject(new OnCardRemovedTask);
        else Inject(new OnCardChangedTask(0, 3));
        EXPECT_TRUE(Left(kMCExitCardChanged)) << removed;
    }
    // Once the save has started its own result decides.
    Reset();
    Begin(19);
    Inject(new OnSetMonitorDoneTask(0, 0));
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    // After the start the removal alone must not end the flow. The save's own result is still to
    // come and is the one reported.
    Inject(new OnCardRemovedTask);
    EXPECT_TRUE(mRoot.mCodes.empty());
    Inject(new OnSaveDoneTask("C01"));
    EXPECT_TRUE(Left(kMCExitDone));
}

// ---- Load ---------------------------------------------------------------------

class LoadFlow : public MemcardFlows {
protected:
    // Places a load flow under entry 22's outermost flow, so a test can choose the file and the
    // mode directly. Pushing starts the load, which means its first call or question is already
    // recorded when this returns.
    FEMemcardLoadStateManager* Load(IMemcardFile* file, int mode) {
        FEMemcardStateManager* outer = Begin(22);
        auto* load = new FEMemcardLoadStateManager(outer, file, mode);
        outer->PushMCChildManager(load, FEMemcardStateManager::kStateIdle);
        return load;
    }
};

TEST_F(LoadFlow, HeaderOnlyLoadSkipsMonitoringAndTheAutosaveStep) {
    // The career is marked as in use to show that the question depends on the mode too: mode 0
    // asks before replacing it, mode 2 does not.
    Career()->SetLoaded(true);
    FEMemcardLoadStateManager* load = Load(Career(), 2);
    EXPECT_FALSE(mRec.Has("yesno CDD5243D"));
    EXPECT_FALSE(mRec.Has("monitor 0"));
    EXPECT_TRUE(mRec.Has("load career silent header"));
    EXPECT_EQ(load->GetCurrentState(), FEMemcardLoadStateManager::kStateLoading);
    Inject(new OnLoadDoneTask("C01"));
    // The skip flag must be cleared once the header is in, or it would still be set for a later
    // load.
    EXPECT_FALSE(Career()->GetLoadSkip());
    EXPECT_EQ(mFlow->GetMCChild(), nullptr);
    EXPECT_TRUE(Left(kMCExitDone)); // the outer flow passes the code on
    EXPECT_FALSE(mRec.Has("autosave 1"));
}

TEST_F(LoadFlow, ReplacingTheCareerInUseIsAskedFirst) {
    Career()->SetLoaded(true);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Reset();
        FEMemcardLoadStateManager* load = Load(Career(), 0);
        EXPECT_TRUE(mRec.Has("yesno CDD5243D"));
        EXPECT_EQ(load->GetCurrentState(), FEMemcardLoadStateManager::kStateReplaceQuestion);
        EXPECT_TRUE(load->IsDialogUp());
        // Button 1 is yes and button 0 is no, so true continues to the monitoring step and false
        // leaves cancelled.
        mRoot.OnButtonPressed(kButton[yes ? 1 : 0]);
        if (yes) {
            EXPECT_TRUE(mRec.Has("monitor 0"));
            EXPECT_EQ(load->GetCurrentState(), FEMemcardLoadStateManager::kStateMonitor);
        } else {
            // The question closes, then the flow leaves cancelled.
            EXPECT_EQ(mFlow->GetMCChild(), load);
            CloseDialog();
            EXPECT_EQ(mFlow->GetMCChild(), nullptr);
            EXPECT_EQ(load->GetExitCode(), kMCExitCancelled);
            EXPECT_FALSE(mRec.Has("monitor 0"));
        }
    }
    // The profile's own question; a normal load of nothing in use asks nothing.
    Reset();
    Profile()->SetLoaded(true);
    Load(Profile(), 0);
    EXPECT_TRUE(mRec.Has("yesno 2FA2E96C"));
    Reset();
    // The flag was set at the top of the test and has to be taken back, or this load would ask the
    // question again.
    Career()->SetLoaded(false);
    Load(Career(), 0);
    EXPECT_TRUE(mRec.Has("monitor 0"));
}

TEST_F(LoadFlow, ARejectedBlockIsToldAndTheAutosaveStepStillRuns) {
    // The file is read successfully, but its content is refused. That is told with a notice and
    // does not turn the exit into a failure.
    mRec.mRejected = true;
    mRec.mVove = true;
    FEMemcardLoadStateManager* load = Load(Career(), 0);
    Inject(new OnSetMonitorDoneTask(0, 0));
    EXPECT_TRUE(mRec.Has("load career"));
    Inject(new OnLoadDoneTask("C01"));
    EXPECT_TRUE(mRec.Has("ok 8838942D"));
    // The notice and the autosave child run side by side: the child is already there and has asked
    // the library while the notice is still open.
    ASSERT_NE(load->GetMCChild(), nullptr);
    EXPECT_TRUE(mRec.Has("autosave 1"));
    Inject(new OnSetAutosaveDoneTask(0, 0, 1));
    // Leaving closes the notice first.
    EXPECT_EQ(mFlow->GetMCChild(), load);
    CloseDialog();
    EXPECT_EQ(mFlow->GetMCChild(), nullptr);
    EXPECT_EQ(load->GetExitCode(), kMCExitDone);
}

TEST_F(LoadFlow, WrongVersionAndFailures) {
    // The load itself succeeds and only the version check refuses the file. Dismissing the notice
    // ends the flow with kMCExitDone.
    mRec.mVersionValid = false;
    FEMemcardLoadStateManager* load = Load(Profile(), 0);
    Inject(new OnSetMonitorDoneTask(0, 0));
    Inject(new OnLoadDoneTask("PABC"));
    EXPECT_TRUE(mRec.Has("ok 99C1B48A"));
    EXPECT_EQ(load->GetCurrentState(), FEMemcardLoadStateManager::kStateWrongVersion);
    mRoot.OnButtonPressed(kButton[0]);
    CloseDialog();
    EXPECT_EQ(load->GetExitCode(), kMCExitDone);
    EXPECT_EQ(mFlow->GetMCChild(), nullptr);
    // Results 2 and 3 leave with code 6, the one also used for a card that was changed or removed,
    // while 1 and 5 leave with the plain failure code 2.
    for (const auto& [result, code] : {std::pair{2, 6}, std::pair{3, 6}, std::pair{1, 2}, std::pair{5, 2}}) {
        Reset();
        load = Load(Profile(), 0);
        // The failure is injected before monitoring has been answered, so the flow must cope with
        // it in its first step.
        Inject(new OnFailedTask(result, 1));
        EXPECT_EQ(mFlow->GetMCChild(), nullptr) << result;
        EXPECT_EQ(load->GetExitCode(), code) << result;
    }
}

// ---- Delete -------------------------------------------------------------------

TEST_F(MemcardFlows, DeleteDeletesAtOnceAndReportsItsResult) {
    // Outcome 0 is a finished delete, 1 a failure and 2 a card taken out while the delete is
    // running.
    for (int outcome : {0, 1, 2}) {
        Reset();
        FEMemcardStateManager* outer = Begin(22);
        auto* del = new FEMemcardDeleteStateManager(outer, Career(), 0);
        outer->PushMCChildManager(del, FEMemcardStateManager::kStateIdle);
        EXPECT_TRUE(mRec.Has("delete career"));
        // No question, monitoring or autosave step comes before the delete: it has started by the
        // time the push returns.
        EXPECT_TRUE(del->IsDeleteStarted());
        if (outcome == 0) Inject(new OnDeleteDoneTask("C01"));
        else if (outcome == 1) Inject(new OnFailedTask(1, 26));
        else Inject(new OnCardRemovedTask);
        if (outcome == 2) {
            EXPECT_EQ(outer->GetMCChild(), del); // started: the card's going waits for the result
        } else {
            EXPECT_EQ(outer->GetMCChild(), nullptr);
            EXPECT_EQ(del->GetExitCode(), outcome == 0 ? kMCExitDone : kMCExitFailed);
        }
        EXPECT_EQ(del->GetDeleteHash(), kTextDeleteCareer);
    }
}

// ---- Enable autosave ---------------------------------------------------------------

TEST_F(MemcardFlows, EnableAutosaveQuietlyOnlyWhenWanted) {
    mRec.mVove = false;
    FEMemcardStateManager* outer = Begin(22);
    auto* enable = FEMemcardEnableAutosaveStateManager::CreateInstance(outer, Profile(), 0);
    outer->PushMCChildManager(enable, FEMemcardStateManager::kStateIdle);
    // The child has left inside the push, without waiting for an answer, because autosave is not
    // wanted.
    EXPECT_EQ(outer->GetMCChild(), nullptr);
    EXPECT_EQ(enable->GetExitCode(), kMCExitDone);
    EXPECT_FALSE(mRec.Has("autosave 1"));
    // Wanted, but the library keeps autosave off: the notice, and dismissing
    // it turns the player's option off.
    EXPECT_TRUE(Left(kMCExitDone));
    Reset();
    mRec.mVove = true;
    mRec.mAutosaveOption = 1;
    outer = Begin(22);
    enable = FEMemcardEnableAutosaveStateManager::CreateInstance(outer, Profile(), 0);
    outer->PushMCChildManager(enable, FEMemcardStateManager::kStateIdle);
    EXPECT_TRUE(mRec.Has("autosave 1"));
    // The last argument is the autosave state the library reports. 0 after a request for 1 means
    // it stayed off, which brings up the notice.
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    EXPECT_TRUE(mRec.Has("ok B04DA4AD"));
    mRoot.OnPadBack();
    // The option goes off with the dismissal itself, before the notice's screen has closed.
    EXPECT_EQ(mRec.mAutosaveOption, 0);
    CloseDialog();
    EXPECT_EQ(outer->GetMCChild(), nullptr);
}

TEST_F(MemcardFlows, ConsentWithoutAFileClearsEverySaveFilesTracking) {
    // The flags are set on both save files, types 0 and 1, so that the clearing checked at the end
    // is visible on each.
    for (int t = 0; t < 2; ++t) {
        mGame->GetIMemcardFile(t)->SetFirstAutosaveFlag(true);
        mGame->GetIMemcardFile(t)->SetSecondAutosaveFlag(true);
    }
    FEMemcardStateManager* outer = Begin(22);
    // Mode 1 asks the player first, where mode 0 goes straight to the library. The null file is
    // what extends the clearing to both save files.
    auto* enable = FEMemcardEnableAutosaveStateManager::CreateInstance(outer, nullptr, 1);
    outer->PushMCChildManager(enable, FEMemcardStateManager::kStateIdle);
    EXPECT_TRUE(mRec.Has("yesno B33794E9"));
    mRoot.OnButtonPressed(kButton[1]);
    EXPECT_EQ(enable->GetCurrentState(), FEMemcardEnableAutosaveStateManager::kStateConsented);
    // Marks the question as closed by hand, so the flow has no dialog to wait for when the
    // autosave answer arrives.
    mRec.mOpen = false;
    Inject(new OnSetAutosaveDoneTask(0, 0, 1));
    for (int t = 0; t < 2; ++t) {
        EXPECT_FALSE(mGame->GetIMemcardFile(t)->GetFirstAutosaveFlag()) << t;
        EXPECT_FALSE(mGame->GetIMemcardFile(t)->GetSecondAutosaveFlag()) << t;
    }
    EXPECT_EQ(outer->GetMCChild(), nullptr);
    EXPECT_EQ(enable->GetExitCode(), kMCExitDone);
}

TEST_F(MemcardFlows, ExitUnderTheFlowsOwnQuestionWaitsForTheScreen) {
    FEMemcardStateManager* outer = Begin(6);
    auto* enable = outer->GetMCChild();
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->IsDialogUp());
    // The question is still unanswered, so the exit is only noted: the child stays in place and
    // its request flag is set.
    enable->ExitFlow(kMCExitCancelled);
    EXPECT_EQ(outer->GetMCChild(), enable);
    EXPECT_TRUE(enable->IsExitRequested());
    mRoot.OnPadBack(); // no: the option goes off and the flow leaves, its question still closing
    EXPECT_EQ(mRec.mAutosaveOption, 0);
    // The child leaves with its question still on screen, and the outermost flow holds the code
    // back until the screen has gone.
    EXPECT_EQ(outer->GetMCChild(), nullptr);
    EXPECT_TRUE(mRoot.mCodes.empty());
    CloseDialog();
    EXPECT_TRUE(Left(kMCExitCancelled));
}

TEST_F(LoadFlow, ExitUnderTheQuestionClosesItAndLeavesWhenItHasGone) {
    Career()->SetLoaded(true);
    FEMemcardLoadStateManager* load = Load(Career(), 0);
    EXPECT_TRUE(load->IsDialogUp());
    load->ExitFlow(kMCExitFailed);
    // Unlike the autosave question, this one is given up as soon as an exit is asked for. The flow
    // no longer counts a dialog as up, but it stays in place until the screen has closed.
    EXPECT_FALSE(load->IsDialogUp());
    EXPECT_EQ(mFlow->GetMCChild(), load);
    CloseDialog();
    EXPECT_EQ(mFlow->GetMCChild(), nullptr);
    EXPECT_EQ(load->GetExitCode(), kMCExitFailed);
}

// ---- The sample disc's part ------------------------------------------------------

TEST(MemcardFlowsDisc, TheIconPackageAndTheDialogTextsAreWritten) {
    kltools::ChunkWriter w;
    std::string error;
    EXPECT_TRUE(kltools::WriteFngPackageChunk(w, kltools::kFngAutosaveOverlay, false, error)) << error;
    // The package name is looked for with its quotes, so a longer name that merely contains it
    // does not count as a match.
    EXPECT_NE(std::string(kltools::kFngAutosaveOverlay).find(std::string("\"") + kAutosaveOverlayPackage + "\""),
              std::string::npos);
    const std::vector<kltools::SampleLanguage> languages = kltools::SampleLanguages();
    ASSERT_FALSE(languages.empty());
    // Looks for each text key in the first sample language. The 0x in front and the equals sign
    // behind tie the match to a key's own entry, not to digits that happen to appear elsewhere.
    for (u32 key : {kTextLoadRejected, kTextWrongVersion, kTextReplaceCareer, kTextReplaceProfile, kTextEnableAutosave,
                    kTextAutosaveOff, FEMemcardStateManager::kTextSearching})
        EXPECT_NE(languages[0].mGlobal.find("0x" + Hex(key) + " = "), std::string::npos) << Hex(key);
}

} // namespace
} // namespace Uq::Memcard
