// The boot load and the autosave over the recording stand-in.
#include "save/flows/memcard_auto_flows.h"
#include "save/flows/memcard_flows_test_support.h"

#include <string>

namespace Uq::Memcard {
namespace {

class AutoLoadFlow : public MemcardFlows {
protected:
    void SetUp() override {
        MemcardFlows::SetUp();
        gMCFlowMakers.mAutoLoad = nullptr; // the game's own; creation and the tree stay stand-ins
        WiiMemcardStateManager::sBootcheckSuccessful = true;
    }
    // The boot load switched in, once the screen below has gone.
    FEMemcardAutoLoadStateManager* Boot() {
        // The flag is static and outlasts a single boot, so it is cleared each time; some tests
        // call Boot() several times in a loop.
        WiiMemcardStateManager::sAutoloadComplete = false;
        Begin(0);
        mRoot.OnScreenDestructed();
        return static_cast<FEMemcardAutoLoadStateManager*>(mFlow->GetMCChild());
    }
};

// Walks the loop in Start() twice: an empty search for the profile leads to creation, then an
// empty search for the career does the same.
TEST_F(AutoLoadFlow, NoProfileIsCreatedThenTheCareerIsLookedFor) {
    FEMemcardAutoLoadStateManager* load = Boot();
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(mRec.Has("find profile"));
    Inject(new OnFindEntriesDoneTask(0));
    EXPECT_EQ(load->GetCurrentState(), FEMemcardAutoLoadStateManager::kStateCreating);
    EXPECT_TRUE(mRec.Has("create profile 1"));
    EXPECT_FALSE(mRec.Has("find career"));
    // Must come before the child exits, because Start() reads the loaded mark at that moment.
    // Without it the profile would be searched for a second time.
    Profile()->SetLoaded(true);
    Child::sLast->ExitFlow(kMCExitDone);
    EXPECT_TRUE(mRec.Has("find career"));
    EXPECT_EQ(load->GetFile(), Career());
    // A creation that did not succeed ends the boot load.
    Inject(new OnFindEntriesDoneTask(0));
    // Any code other than kMCExitDone is turned into kMCExitFailed while creating.
    Child::sLast->ExitFlow(kMCExitCreatedUnsaved);
    EXPECT_TRUE(Left(kMCExitFailed));
}

TEST_F(AutoLoadFlow, OneCareerLoadsUnaskedAndBothLoadedEndsTheBootLoad) {
    // With the profile already in, the first search is for the career.
    Profile()->SetLoaded(true);
    mRec.SetEntries({"02"});
    FEMemcardAutoLoadStateManager* load = Boot();
    Inject(new OnFindEntriesDoneTask(0));
    EXPECT_EQ(load->GetCurrentState(), FEMemcardAutoLoadStateManager::kStateLoading);
    // The entry name 02 has become the career's file name C02 before the load begins.
    EXPECT_STREQ(Career()->GetFilename(), "C02");
    EXPECT_FALSE(mRec.Has("yesno CDD5243D"));
    // The load child issues its load after this result, so the order of the injected tasks
    // matters.
    Inject(new OnSetMonitorDoneTask(0, 0));
    EXPECT_TRUE(mRec.Has("load career"));
    // Both files are now loaded, so the Start() that follows the child's exit ends the flow
    // instead of searching again.
    Career()->SetLoaded(true); // the manager's load took it
    Inject(new OnLoadDoneTask("C02"));
    EXPECT_TRUE(Left(kMCExitDone));
}

TEST_F(AutoLoadFlow, TwoCareersOpenTheTreeOnTheNextTick) {
    Profile()->SetLoaded(true);
    // Two entries for a career skip the message used for profiles and lead to the tree.
    mRec.SetEntries({"01", "02"});
    FEMemcardAutoLoadStateManager* load = Boot();
    Inject(new OnFindEntriesDoneTask(0));
    EXPECT_EQ(load->GetCurrentState(), FEMemcardAutoLoadStateManager::kStateTreePending);
    EXPECT_EQ(load->GetMCChild(), nullptr) << "not inside the search's result";
    // The tick pushes the tree, clears the pending flag and lifts the curtain, which the next
    // three checks confirm.
    mRoot.OnScreenTick();
    EXPECT_TRUE(mRec.Has("tree career 2"));
    EXPECT_TRUE(mRec.Has("curtain off"));
    EXPECT_FALSE(load->IsTreePending());
    // A career loaded from the tree: both files are in, the boot load ends.
    Career()->SetLoaded(true);
    // A different code from kMCExitDone, yet accepted in the tree state; the flow itself then
    // leaves with kMCExitDone.
    Child::sLast->ExitFlow(kMCExitCareerLoaded);
    EXPECT_TRUE(Left(kMCExitDone));
}

// Covers both ways out of the message: the button handler forwards to the back handler, so the
// outcome has to be the same.
TEST_F(AutoLoadFlow, TwoProfilesAreToldAndEitherAnswerLoadsTheFirst) {
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        Reset();
        mRec.mEntries.clear();
        // Order matters: the entry at index 0 is the one loaded, here giving the file name
        // PNEWEST.
        mRec.mEntries.emplace_back("NEWEST", 0, 0);
        mRec.mEntries.emplace_back("OLDER", 0, 0);
        mRec.mFound = 2;
        FEMemcardAutoLoadStateManager* load = Boot();
        Inject(new OnFindEntriesDoneTask(0));
        EXPECT_TRUE(mRec.Has("ok 30076B00"));
        EXPECT_FALSE(mRoot.IsGameMode(25) && load->GetCurrentState() == FEMemcardAutoLoadStateManager::kStateCreating);
        if (back) mRoot.OnPadBack();
        else mRoot.OnButtonPressed(kButton[0]);
        EXPECT_EQ(load->GetCurrentState(), FEMemcardAutoLoadStateManager::kStateLoading);
        EXPECT_STREQ(Profile()->GetFilename(), "PNEWEST");
    }
}

// The two rounds make the load child leave with different codes, 6 and 2. Neither is kMCExitDone,
// so the boot load reports the same failure for both.
TEST_F(AutoLoadFlow, ALoadEndingWithoutTheFileEndsTheBootLoadWithTwo) {
    Profile()->SetLoaded(true);
    mRec.SetEntries({"01"});
    for (int how : {0, 1}) {
        SCOPED_TRACE(how);
        Reset();
        Boot();
        Inject(new OnFindEntriesDoneTask(0));
        if (how == 0) Inject(new OnCardRemovedTask); // the load leaves with 6
        else Inject(new OnFailedTask(1, 26));        // and with 2
        EXPECT_TRUE(Left(kMCExitFailed));
    }
}

class AutosaveFlow : public MemcardFlows {
protected:
    void SetUp() override {
        MemcardFlows::SetUp();
        gMCFlowMakers.mAutosave = nullptr;
        // The option on and both files loaded are what Start() demands before it saves; a test
        // that wants no save has to take one of them away.
        mRec.mAutosaveOption = 1;
        Profile()->SetLoaded(true);
        Career()->SetLoaded(true);
    }
    // The cast holds while the autosave flow is the current child, so call it after Begin() and
    // before the flow has left.
    FEMemcardAutoSaveStateManager* Autosave() { return static_cast<FEMemcardAutoSaveStateManager*>(mFlow->GetMCChild()); }
};

TEST_F(AutosaveFlow, ModeZeroSavesWhatThisFlowHasNotSaved) {
    Profile()->OnSaveDone("PACE"); // saved earlier in this run of the flow
    Begin(1);
    // The profile is loaded and already saved, so Start() passes over it.
    EXPECT_EQ(Autosave()->GetFile(), Career());
    // Together these checks cover the silent path: icon, one drawn frame, then the save.
    EXPECT_TRUE(mRec.Has("push Autosave_Overlay.fng 104"));
    EXPECT_TRUE(mRec.Has("mini frame"));
    EXPECT_TRUE(mRec.Has("save career silent"));
    // The file is marked before the result is injected. In the other order Start() would find the
    // career unsaved and save it again.
    Career()->OnSaveDone("C01");
    Inject(new OnSaveDoneTask("C01"));
    EXPECT_FALSE(mRec.Has("save profile silent"));
    EXPECT_TRUE(mRec.Has("unload Autosave_Overlay.fng"));
    EXPECT_TRUE(Left(kMCExitDone));
    // Nothing saved yet: the profile, then the career.
    Reset();
    // Takes back the saved marks left by the first half, so that both files are due again.
    Profile()->OnExitFlow();
    Career()->OnExitFlow();
    Begin(1);
    EXPECT_TRUE(mRec.Has("save profile silent"));
    Profile()->OnSaveDone("PACE");
    Inject(new OnSaveDoneTask("PACE"));
    EXPECT_TRUE(mRec.Has("save career silent"));
}

// Round 0 switches the option off; round 1 leaves it on and sets the just-loaded mark. Each reason
// must be enough on its own to prevent the save.
TEST_F(AutosaveFlow, TheOptionOffOrAJustLoadedFileSavesNothing) {
    for (int why : {0, 1}) {
        SCOPED_TRACE(why);
        Reset();
        mRec.mAutosaveOption = why == 0 ? 0 : 1;
        mGame->SetDidJustLoad(why == 1);
        Begin(3);
        EXPECT_TRUE(Left(kMCExitDone));
        EXPECT_FALSE(mRec.Has("save profile silent"));
        // In round 1 this shows that Start() used up the mark.
        EXPECT_FALSE(mGame->GetDidJustLoad());
    }
}

TEST_F(AutosaveFlow, TheEnableQuestionBackSavesNormallyYesSwitchesAutosaveOn) {
    // Makes the flow ask before it saves.
    mRec.mVove = true;
    Begin(3);
    EXPECT_EQ(Autosave()->GetCurrentState(), FEMemcardAutoSaveStateManager::kStateEnableQuestion);
    EXPECT_TRUE(mRec.Has("yesno EC56D63E"));
    // Back reaches the console variant: the option drops to 0 and a normal save child starts, with
    // no autosave-off message in between.
    mRoot.OnPadBack();
    EXPECT_EQ(mRec.mAutosaveOption, 0);
    EXPECT_EQ(Autosave()->GetCurrentState(), FEMemcardAutoSaveStateManager::kStateSaveChild);
    Inject(new OnSetMonitorDoneTask(0, 0));
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    EXPECT_TRUE(mRec.Has("save profile")) << "a save with the library's messages";
    Inject(new OnSaveDoneTask("PACE"));
    Inject(new OnSetAutosaveDoneTask(0, 0, 1));
    CloseDialog();
    // The library still wants autosave enabled here, but the option is 0, so leaving adds no
    // enable step.
    EXPECT_TRUE(Left(kMCExitDone));
    // Yes: autosave goes on through the enable step, then the silent save.
    Reset();
    // The first half switched the option off; left at 0, Start() would leave before asking.
    mRec.mAutosaveOption = 1;
    Begin(3);
    mRoot.OnButtonPressed(kButton[1]);
    EXPECT_TRUE(mRec.Has("show messages"));
    EXPECT_EQ(Autosave()->GetCurrentState(), FEMemcardAutoSaveStateManager::kStateEnableAfterConsent);
    // Changed before the enable result arrives, because the flow checks it again after consent and
    // would otherwise repeat the question.
    mRec.mVove = false;
    mRec.mOpen = false;
    Inject(new OnSetAutosaveDoneTask(0, 0, 1));
    EXPECT_TRUE(mRec.Has("save profile silent"));
}

TEST_F(AutosaveFlow, ADialogInARacePausesItAndLeavingUnpauses) {
    mRec.mGameFlow = FEMemcardAutoSaveStateManager::kGameFlowRacing;
    Begin(3);
    FEMemcardAutoSaveStateManager* save = Autosave();
    EXPECT_FALSE(mRec.Has("pause")) << "a silent save needs no pause";
    // The failure opens the autosave-off dialog, and showing it is what requests the pause.
    Inject(new OnFailedTask(1, 26));
    EXPECT_TRUE(mRec.Has("ok B04DA4AD"));
    EXPECT_EQ(mRec.Count("pause"), 1);
    EXPECT_TRUE(save->IsPauseRequested());
    // One answer does three things: it turns the option off, leaves the flow and gives the pause
    // back.
    mRoot.OnButtonPressed(kButton[0]);
    EXPECT_EQ(mRec.mAutosaveOption, 0);
    EXPECT_TRUE(mRec.Has("unpause request"));
    CloseDialog();
    EXPECT_TRUE(Left(kMCExitDone));
    // Already paused, or outside a race: no pause of its own.
    for (int flow : {3, 6}) {
        Reset();
        // Set again in each round, because the answer given above had switched it off and no save
        // would be tried.
        mRec.mAutosaveOption = 1;
        mRec.mGameFlow = flow;
        mRec.mPaused = flow == 6;
        Begin(3);
        Inject(new OnFailedTask(1, 26));
        EXPECT_FALSE(mRec.Has("pause")) << flow;
    }
}

} // namespace
} // namespace Uq::Memcard
