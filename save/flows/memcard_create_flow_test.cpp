// The creation of profiles and careers over the recording stand-in: the
// name, the assist level, the save, and what an unusable card or a full one
// does.
#include "save/flows/memcard_create_flow.h"
#include "save/flows/memcard_flows_test_support.h"

#include <string>

namespace Uq::Memcard {
namespace {

// Runs the real creation flow and its save child against the recorder. Entry 12 asks for a profile
// and entry 13 for a career; in both the creation flow is the outermost flow's direct child.
class CreateFlow : public MemcardFlows {
protected:
    void SetUp() override {
        MemcardFlows::SetUp();
        gMCFlowMakers.mCreate = nullptr; // the game's own creation
    }
    // The cast holds only while the outermost flow's child is the creation flow, so this is called
    // after Begin with entry 12 or 13.
    FEMemcardCreateStateManager* Create() { return static_cast<FEMemcardCreateStateManager*>(mFlow->GetMCChild()); }
    // The profile's search comes back empty and the autosave warning (when
    // shown) is dismissed: the keyboard is up.
    FEMemcardCreateStateManager* ToKeyboard(int entry) {
        Begin(entry);
        FEMemcardCreateStateManager* create = Create();
        Inject(new OnFindEntriesDoneTask(0));
        // On an unusable card the warning is skipped and the keyboard is already up, so both paths
        // end in the same state.
        if (create->GetCurrentState() == FEMemcardCreateStateManager::kStateFirstWarning) {
            mRoot.OnButtonPressed(kButton[0]);
            CloseDialog();
        }
        EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateNameEntry);
        return create;
    }
    // The player accepts a name; the keyboard's screen goes.
    void Type(const char* name) {
        // The name is set before the button, because HandlePadButton reads the typed text as soon
        // as the accept arrives.
        mRec.mTyped = name;
        mRoot.OnPadButton(5);
        // HandleStateChange opens no keyboard while one is reported open, so leaving this set
        // would suppress the reopening after a refused name.
        mRec.mKeyboardOpen = false;
        CloseDialog();
    }
    // The save child's library answers: monitoring off, autosave off, saved.
    void SaveGoesThrough(const char* name) {
        // The order matters: the save flow ignores an autosave answer that comes before the
        // monitoring one.
        Inject(new OnSetMonitorDoneTask(0, 0));
        Inject(new OnSetAutosaveDoneTask(0, 0, 0));
        Inject(new OnSaveDoneTask(name));
    }
};

// Follows one creation flow through two passes. The profile pass ends with its save, ExitFlow sees
// type 0 against the requested type 1, and the career pass begins in the same object.
TEST_F(CreateFlow, ACareerWithoutAProfileMakesTheProfileFirstInTheSameFlow) {
    mRec.mFound = 0;
    Begin(13);
    FEMemcardCreateStateManager* create = Create();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->GetCurrentFile(), Profile());
    EXPECT_TRUE(mRec.Has("find profile"));
    Inject(new OnFindEntriesDoneTask(0));
    // The first autosave warning comes with the icon.
    EXPECT_TRUE(mRec.Has("ok B398C053"));
    EXPECT_TRUE(create->IsAutosaveIconShown());
    mRoot.OnButtonPressed(kButton[0]);
    EXPECT_TRUE(mRec.Has("keyboard DE2F0F6F 91681B6C 8"));
    Type("ACE_7");
    EXPECT_EQ(mRec.mProfileName, "ACE_7");
    // The file name carries a P in front of the typed name, while the profile name is kept without
    // it.
    EXPECT_STREQ(Profile()->GetFilename(), "PACE_7");
    EXPECT_TRUE(Profile()->IsLoaded());
    EXPECT_TRUE(mRec.Has("dialog 2B01FEEC 3"));
    mRoot.OnButtonPressed(kButton[1]);
    EXPECT_EQ(mRec.mAssist, 1);
    CloseDialog();
    // Create turned the option off and SaveOrFinish turned it on, so 1 here shows that the second
    // step ran.
    EXPECT_EQ(mRec.mAutosaveOption, 1);
    EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateSaving);
    SaveGoesThrough("PACE_7");
    EXPECT_TRUE(mRec.Has("save profile"));
    // On with the career, in the same flow.
    EXPECT_TRUE(create->IsContinuing());
    EXPECT_EQ(create->GetCurrentFile(), Career());
    EXPECT_TRUE(mRec.Has("find career"));
    Inject(new OnFindEntriesDoneTask(0));
    // No entries were found, so the first career name is free: the file is C01, and the career
    // name drops the prefix.
    EXPECT_STREQ(Career()->GetFilename(), "C01");
    EXPECT_STREQ(mRec.mCareerName, "01");
    EXPECT_TRUE(Career()->IsLoaded());
    EXPECT_TRUE(Left(kMCExitCreatedUnsaved)); // asked for from the menu, the career is not saved here
}

TEST_F(CreateFlow, TheAssistLevelIsTheButtonsPlaceAnyOtherButtonGivesTwo) {
    // The last hash matches no button and falls through to level 2, the same as the third button.
    const struct {
        u32 mHash;
        int mLevel;
    } rows[] = {{kButton[0], 0}, {kButton[1], 1}, {kButton[2], 2}, {0x12345678u, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mLevel);
        Reset();
        // Level 1 is set beforehand so that the highlight check has a known answer, independent of
        // the button pressed later.
        mRec.mAssist = 1;
        FEMemcardCreateStateManager* create = ToKeyboard(12);
        Type("ACE");
        // The current level is the one highlighted.
        create->OnScreenConstructed(nullptr);
        EXPECT_TRUE(mRec.Has("initial 1"));
        mRoot.OnButtonPressed(r.mHash);
        EXPECT_EQ(mRec.mAssist, r.mLevel);
    }
}

TEST_F(CreateFlow, BackingOutOfTheKeyboardLeavesWithTwo) {
    FEMemcardCreateStateManager* create = ToKeyboard(12);
    // No confirmation is shown by default, so back at the keyboard ends the flow. Create has not
    // run yet, which is why the profile is still not loaded.
    mRoot.OnPadBack();
    EXPECT_EQ(create->GetExitCode(), kMCExitFailed);
    EXPECT_TRUE(Left(kMCExitFailed));
    EXPECT_FALSE(Profile()->IsLoaded());
}

TEST_F(CreateFlow, OnlyANameTheCardCanCarryGoesOn) {
    // Covers an empty name, a slash, dots, nine characters against the limit of 8, and a space.
    for (const char* name : {"", "A/B", "..", "NINECHARS", "A B"}) {
        SCOPED_TRACE(name);
        Reset();
        FEMemcardCreateStateManager* create = ToKeyboard(12);
        Type(name);
        EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateEmptyName);
        EXPECT_TRUE(mRec.Has("ok 9467F974"));
        EXPECT_FALSE(Profile()->IsLoaded());
        // Dismissed, the keyboard comes back.
        mRoot.OnButtonPressed(kButton[0]);
        CloseDialog();
        EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateNameEntry);
        // One opening comes from ToKeyboard and one after the notice was dismissed.
        EXPECT_EQ(mRec.Count("keyboard DE2F0F6F 91681B6C 8"), 2);
    }
    EXPECT_TRUE(IsAcceptableTypedName("EIGHT_8X", 8));
    EXPECT_FALSE(IsAcceptableTypedName(nullptr, 8));
}

TEST_F(CreateFlow, AProfileIsSavedOnlyOnAUsableCard) {
    const struct {
        int mStatus;
        bool mSaved;
    } rows[] = {{0, true}, {9, true}, {3, false}, {26, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mStatus);
        Reset();
        mRec.mLastStatus = r.mStatus;
        // Starts at 1, so the 0 expected on an unusable card must have been written by the flow.
        mRec.mAutosaveOption = 1;
        FEMemcardCreateStateManager* create = ToKeyboard(12);
        EXPECT_EQ(mRec.Has("ok B398C053"), r.mSaved) << "the warnings come only with a usable card";
        Type("ACE");
        mRoot.OnButtonPressed(kButton[0]);
        CloseDialog();
        if (r.mSaved) {
            EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateSaving);
            EXPECT_EQ(mRec.mAutosaveOption, 1);
        } else {
            // Switching monitoring off is the save flow's first call, so its absence shows that no
            // save was begun.
            EXPECT_FALSE(mRec.Has("monitor 0"));
            EXPECT_EQ(create->GetExitCode(), kMCExitCreatedUnsaved);
            EXPECT_EQ(mRec.mAutosaveOption, 0);
            EXPECT_TRUE(Profile()->IsLoaded());
        }
    }
}

TEST_F(CreateFlow, AFailedSaveTellsAutosaveIsOffAndLeavesWithThree) {
    FEMemcardCreateStateManager* create = ToKeyboard(12);
    Type("ACE");
    mRoot.OnButtonPressed(kButton[0]);
    CloseDialog();
    // The failure below belongs to the save child, which first puts autosave back and then ends
    // with a code other than kMCExitDone. That code brings up the notice here.
    Inject(new OnSetMonitorDoneTask(0, 0));
    Inject(new OnSetAutosaveDoneTask(0, 0, 0));
    Inject(new OnFailedTask(1, 26));
    Inject(new OnSetAutosaveDoneTask(0, 0, 1)); // the save flow puts autosave back
    EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateAutosaveOff);
    EXPECT_TRUE(mRec.Has("ok B04DA4AD"));
    mRoot.OnButtonPressed(kButton[0]);
    EXPECT_EQ(mRec.mAutosaveOption, 0);
    EXPECT_EQ(create->GetExitCode(), kMCExitCreatedUnsaved);
}

TEST_F(CreateFlow, AFullCardShowsTheNoFreeSlotNoticeAndLeavesWithTwo) {
    for (int entry : {12, 13}) {
        SCOPED_TRACE(entry);
        Reset();
        // Without a loaded profile, entry 13 would make the profile first and show the profile's
        // notice instead of the career's.
        if (entry == 13) Profile()->SetLoaded(true);
        mRec.mFound = entry == 12 ? 1 : 3;
        Begin(entry);
        FEMemcardCreateStateManager* create = Create();
        Inject(new OnFindEntriesDoneTask(0));
        EXPECT_TRUE(mRec.Has(entry == 12 ? "ok AD810259" : "ok 41F38747"));
        mRoot.OnButtonPressed(kButton[0]);
        EXPECT_EQ(create->GetExitCode(), kMCExitFailed);
    }
}

TEST_F(CreateFlow, AtBootTheNewCareerIsSavedAndANewProfileOnABadCardLeavesTheCareerUnnamedSlotOne) {
    // Mode 1: the auto-load has just searched, so no search of its own.
    Profile()->SetLoaded(true);
    // Entry 22 serves as a host: a child is pushed onto its outermost flow, so the test can choose
    // the file and mode directly.
    FEMemcardStateManager* outer = Begin(22);
    auto* create = FEMemcardCreateStateManager::CreateInstance(outer, Career(), FEMemcardCreateStateManager::kModeBoot);
    outer->PushMCChildManager(create, FEMemcardStateManager::kStateIdle);
    EXPECT_FALSE(mRec.Has("find career"));
    // Pushing the child runs it this far at once: no search, a child for old entries that ends
    // immediately, then the save.
    EXPECT_EQ(create->GetCurrentState(), FEMemcardCreateStateManager::kStateSaving);
    SaveGoesThrough("C01");
    EXPECT_TRUE(mRec.Has("save career"));
    EXPECT_EQ(create->GetExitCode(), kMCExitDone);
    // A profile made on a card that then failed: the career is played as slot 01.
    Reset();
    Profile()->SetLoaded(false);
    // Status 3 lets the profile be made but not saved. ExitFlow then runs Start for the career,
    // which leaves without a second search.
    mRec.mLastStatus = 3;
    outer = Begin(22);
    create = FEMemcardCreateStateManager::CreateInstance(outer, Career(), FEMemcardCreateStateManager::kModeAsked);
    outer->PushMCChildManager(create, FEMemcardStateManager::kStateIdle);
    Inject(new OnFindEntriesDoneTask(0));
    Type("ACE");
    mRoot.OnButtonPressed(kButton[0]);
    CloseDialog();
    EXPECT_STREQ(mRec.mCareerName, "01");
    EXPECT_TRUE(Career()->IsLoaded());
    EXPECT_EQ(create->GetExitCode(), kMCExitCreatedUnsaved);
    EXPECT_EQ(outer->GetMCChild(), nullptr);
}

} // namespace
} // namespace Uq::Memcard
