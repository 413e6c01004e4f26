// The save-file tree over the recording stand-in: what it lists, what the
// player's choices start, and how it leaves.
#include "save/flows/memcard_flows_test_support.h"
#include "save/flows/memcard_auto_flows.h"
#include "save/flows/memcard_create_flow.h"
#include "save/flows/memcard_tree_flow.h"
#include "tools/loc/loc_samples.h"

#include <string>
#include <vector>

namespace Uq::Memcard {
namespace {

// Drives the real save-file tree with injected task results and pad events, then checks its state,
// its child flow and what the recorder logged. Open brings a tree as far as its search result, the
// tests make the player's choice, and FinishLeaving plays out the way back to the parent. The
// order matters: the monitoring answer comes before the search answer, and a tree on its way out
// waits for monitoring to be off before it goes. Tests that run several cases in one body call
// Reset between them and take a fresh tree pointer from Open.
class TreeFlow : public MemcardFlows {
protected:
    void SetUp() override {
        MemcardFlows::SetUp();
        // Cleared after the base set-up, so that a maker set there cannot replace the tree. Open
        // casts the child without a check, which holds only while the child is the real class.
        gMCFlowMakers.mTree = nullptr; // the game's own tree
        mRec.mTreeUp = true;
    }
    // The tree of a main-menu entry point, its monitoring on and its search done.
    FEMemcardTreeStateManager* Open(int entry) {
        // In these tests 25 loads a profile, 26 saves the career and 27 loads a career.
        Begin(entry);
        auto* tree = static_cast<FEMemcardTreeStateManager*>(mFlow->GetMCChild());
        EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateMonitorOn);
        // The second argument is the monitoring state reached: 1 is on, 0 is off or refused.
        Inject(new OnSetMonitorDoneTask(0, 1));
        Inject(new OnFindEntriesDoneTask(0));
        // The level's opening animation ends with a highlight.
        if (tree->GetCurrentState() == FEMemcardTreeStateManager::kStateBrowsing) mRoot.OnOptionHighlighted(0);
        // The tree is not necessarily browsing here: with no entries, or too many, it is showing a
        // notice and got no highlight.
        return tree;
    }
    // Monitoring off, the level closed (when the tree closes one), the next
    // tick: the tree has gone.
    void FinishLeaving() {
        // The log may already hold an earlier close message, so only a rise in the count shows
        // that this exit closed a level and needs the highlight that ends its animation.
        const int closes = mRec.Count("notify 911AB364");
        Inject(new OnSetMonitorDoneTask(0, 0));
        if (mRec.Count("notify 911AB364") > closes) mRoot.OnOptionHighlighted(0);
        mRoot.OnScreenTick();
    }
};

TEST_F(TreeFlow, SavingTheCareerOffersEachSlotAndANewOneWithTheNextName) {
    mRec.SetEntries({"01", "02"});
    FEMemcardTreeStateManager* tree = Open(26);
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    // Two slots out of a maximum of three leave room, so the new-slot node follows them as index
    // 2.
    const std::vector<std::string> nodes = {"F11632B6 01", "F11632B6 02", "FEE4EF9E"};
    EXPECT_EQ(mRec.mTree.mPreview, nodes);
    EXPECT_TRUE(mRec.Has("notify 406415E3"));
    // With "01" and "02" taken the next name is "03"; the file name puts a C before it, while the
    // career name stays bare.
    mRoot.OnOptionSelected(2, 0);
    EXPECT_STREQ(Career()->GetFilename(), "C03");
    EXPECT_STREQ(mRec.mCareerName, "03");
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateSaving);
    ASSERT_NE(tree->GetMCChild(), nullptr);
    EXPECT_STREQ(tree->GetMCChild()->GetFlowName(), "FEMemcardSaveStateManager");
    // An existing slot is overwritten under its own name.
    Reset();
    // The entries are not set again: this step relies on the two slots above outlasting Reset, so
    // that index 1 is still "02".
    tree = Open(26);
    mRoot.OnOptionSelected(1, 0);
    EXPECT_STREQ(Career()->GetFilename(), "C02");
    // A full card offers no new slot; a load lists no new slot either.
    Reset();
    mRec.SetEntries({"01", "02", "03"});
    Open(26);
    EXPECT_EQ(mRec.mTree.mPreview.size(), 3u);
    Reset();
    mRec.SetEntries({"01", "02"});
    Open(27);
    EXPECT_EQ(mRec.mTree.mPreview.size(), 2u);
}

TEST_F(TreeFlow, LoadingACareerEndsWithFourAProfileWithOne) {
    for (int entry : {27, 25}) {
        SCOPED_TRACE(entry);
        Reset();
        mRec.mEntries.clear();
        // Career entries carry 1 as their second value and profile entries 0, matching the file
        // that the entry point loads.
        mRec.mEntries.emplace_back(entry == 27 ? "01" : "ACE", entry == 27 ? 1 : 0, 0);
        // The tree lists by the found count, so it has to be set by hand when entries are added
        // directly.
        mRec.mFound = 1;
        FEMemcardTreeStateManager* tree = Open(entry);
        mRoot.OnOptionSelected(0, 0);
        EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateLoading);
        EXPECT_STREQ((entry == 27 ? Career() : Profile())->GetFilename(), entry == 27 ? "C01" : "PACE");
        // This monitoring answer belongs to the running load, not to the tree's exit. The tree
        // turns monitoring off for itself only after the load is done, and FinishLeaving answers
        // that second request.
        Inject(new OnSetMonitorDoneTask(0, 0));
        Inject(new OnLoadDoneTask("X"));
        EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateMonitorOffLeave);
        EXPECT_TRUE(mRec.Has("clear entries"));
        FinishLeaving();
        EXPECT_TRUE(Left(entry == 27 ? kMCExitCareerLoaded : kMCExitDone));
    }
}

TEST_F(TreeFlow, OnlyListedEntriesAreOpenedOrDeleted) {
    mRec.SetEntries({"01"});
    FEMemcardTreeStateManager* tree = Open(27);
    mRoot.OnOptionSelected(3, 0); // no such node
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    EXPECT_EQ(tree->GetMCChild(), nullptr);
    // Input left off after a refused choice would strand the player, as no child is there to turn
    // it on again.
    EXPECT_TRUE(mRec.mTree.mInput);
    // Pad buttons act on the node the screen reports as highlighted, so the bad index is planted
    // there: 2, with one entry listed.
    mRec.mTree.mHighlighted = 2;
    mRoot.OnPadButton(5);
    mRoot.OnPadButton(4);
    EXPECT_EQ(tree->GetMCChild(), nullptr);
    EXPECT_FALSE(mRec.Has("sound 11"));
}

TEST_F(TreeFlow, DeleteOnlyWhenLoadingDetailsOnlyForCareers) {
    struct Case {
        int mEntry, mButton;
        bool mStarts;
        const char* mChild;
    };
    // Button 5 deletes and button 4 opens the details. The details expect the load flow as their
    // child because they come from reading the file's header.
    const Case cases[] = {
        {27, 5, true, "FEMemcardDeleteStateManager"}, {25, 5, true, "FEMemcardDeleteStateManager"},
        {26, 5, false, nullptr},                      {27, 4, true, "FEMemcardLoadStateManager"},
        {26, 4, true, "FEMemcardLoadStateManager"},   {25, 4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.mEntry) + " button " + std::to_string(c.mButton));
        Reset();
        mRec.mEntries.clear();
        mRec.mEntries.emplace_back(c.mEntry == 25 ? "ACE" : "01", c.mEntry == 25 ? 0 : 1, 0);
        mRec.mFound = 1;
        FEMemcardTreeStateManager* tree = Open(c.mEntry);
        mRoot.OnPadButton(c.mButton);
        if (c.mStarts) {
            ASSERT_NE(tree->GetMCChild(), nullptr);
            EXPECT_STREQ(tree->GetMCChild()->GetFlowName(), c.mChild);
        } else {
            EXPECT_EQ(tree->GetMCChild(), nullptr);
        }
    }
}

TEST_F(TreeFlow, TheDetailsKeepTheTimeStampAndTheSlotLineApart) {
    mRec.SetEntries({"02"});
    FEMemcardTreeStateManager* tree = Open(27);
    // Emptied so that the checks below see only what the details print, not the output of opening
    // the tree.
    mRec.mLog.clear();
    mRoot.OnPadButton(4);
    EXPECT_TRUE(mRec.Has("sound 12"));
    EXPECT_TRUE(mRec.Has("load career silent header"));
    Inject(new OnLoadDoneTask("C02"));
    // The same task that ends a real load by leaving must bring a details load back to browsing.
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    EXPECT_TRUE(tree->IsDetailsShown());
    int stamps = 0;
    for (const std::string& line : mRec.mLog)
        if (line.rfind("print TIME_STAMP ", 0) == 0) ++stamps;
    EXPECT_EQ(stamps, 1) << "the slot's line goes elsewhere";
    EXPECT_TRUE(mRec.Has("print FILE_NAME_TEXT F11632B6 02"));
    EXPECT_TRUE(mRec.Has("print HUB_LOCATION Docks"));
    EXPECT_TRUE(mRec.Has("script FILE_INFO_GROUP SHOW"));
}

TEST_F(TreeFlow, AtBootTheAutoLoadsSearchIsReusedAndLeavingIsAsked) {
    mRec.SetEntries({"01", "02"});
    // Built and pushed by hand, since the boot mode is not what an entry point used by Open gives.
    auto* tree = new FEMemcardTreeStateManager(Begin(22), Career(), FEMemcardTreeStateManager::kModeBoot);
    mFlow->PushMCChildManager(tree, FEMemcardStateManager::kStateIdle);
    Inject(new OnSetMonitorDoneTask(0, 1));
    EXPECT_FALSE(mRec.Has("find career")) << "no second search";
    // The boot tree runs on its own menu, so it cannot fill a level until that screen reports that
    // it has been constructed.
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateOwnScreenWait);
    tree->HandleScreenConstructed(nullptr);
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    // The nodes go into the level itself here, whereas the main-menu trees above fill a preview.
    EXPECT_EQ(mRec.mTree.mLevel.size(), 2u);
    EXPECT_TRUE(mRec.Has("title 7BFA1320"));
    // Back asks first; back again (or no) browses on; yes leaves with 2.
    mRoot.OnPadBack();
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateLeaveQuestion);
    EXPECT_TRUE(mRec.Has("yesno ED2BE874"));
    mRoot.OnPadBack();
    CloseDialog();
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    mRoot.OnPadBack();
    // The second button is yes; only this answer moves the tree on to leaving.
    mRoot.OnButtonPressed(kButton[1]);
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateMonitorOffLeave);
    Inject(new OnSetMonitorDoneTask(0, 0));
    mRoot.OnScreenTick();
    EXPECT_EQ(mFlow->GetMCChild(), nullptr);
    EXPECT_EQ(tree->GetExitCode(), kMCExitFailed);
}

TEST_F(TreeFlow, NoticesAndFailures) {
    // Nothing to load: the notice, and dismissing it leaves with 2.
    mRec.SetEntries({});
    FEMemcardTreeStateManager* tree = Open(27);
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateNoData);
    EXPECT_TRUE(mRec.Has("ok B217E1C4"));
    mRoot.OnButtonPressed(kButton[0]);
    CloseDialog();
    FinishLeaving();
    EXPECT_TRUE(Left(kMCExitFailed));
    // More than the card may hold: the notice, then the first three listed.
    Reset();
    mRec.SetEntries({"01", "02", "03", "04"});
    tree = Open(27);
    EXPECT_TRUE(mRec.Has("ok 5CEF63AF"));
    mRoot.OnButtonPressed(kButton[0]);
    CloseDialog();
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    // The limit cuts the list from four to three, so "04" is not offered.
    EXPECT_EQ(mRec.mTree.mPreview.size(), 3u);
    // Monitoring refused, the card pulled, a failed task.
    for (int what : {0, 1, 2}) {
        // Case 0 refuses monitoring, so no search result is injected; cases 1 and 2 fail after a
        // good search. Only the pulled card has an exit code of its own.
        Reset();
        mRec.SetEntries({"01"});
        Begin(27);
        if (what == 0) {
            Inject(new OnSetMonitorDoneTask(0, 0));
        } else {
            Inject(new OnSetMonitorDoneTask(0, 1));
            Inject(new OnFindEntriesDoneTask(0));
            if (what == 1) Inject(new OnCardRemovedTask);
            else Inject(new OnFailedTask(1, 26));
        }
        FinishLeaving();
        EXPECT_TRUE(Left(what == 1 ? kMCExitCardChanged : kMCExitFailed)) << what;
    }
}

TEST_F(TreeFlow, ACancelledChildAfterAGoodSearchBrowsesOn) {
    mRec.SetEntries({"01"});
    Career()->SetLoaded(true); // loading asks before replacing it
    FEMemcardTreeStateManager* tree = Open(27);
    mRoot.OnOptionSelected(0, 0);
    EXPECT_TRUE(mRec.Has("yesno CDD5243D"));
    mRoot.OnPadBack();
    CloseDialog();
    EXPECT_EQ(tree->GetCurrentState(), FEMemcardTreeStateManager::kStateBrowsing);
    // No code has reached the root, so the cancelled load ended the child alone and not the whole
    // flow.
    EXPECT_TRUE(mRoot.mCodes.empty());
}

// Every text the tree, the creation and the boot load show has its English.
TEST(MemcardFlowTexts, TheSampleLanguageCarriesEveryText) {
    const std::vector<kltools::SampleLanguage> languages = kltools::SampleLanguages();
    ASSERT_FALSE(languages.empty());
    const u32 keys[] = {0x7BFA1320u, 0x0B6392FFu, 0xED2BE874u, 0xA2D012D3u, 0xB217E1C4u, 0xA0783CFCu, 0x5CEF63AFu,
                        0xAE5EF241u, kTextMaxFiles, kTextCareerLabel, kTextNewSlot, kTextTreeHint, kTextDeleteHelp,
                        kTextCompletion, kTextAssistQuestion, kTextAssistOptions[0], kTextAssistOptions[1],
                        kTextAssistOptions[2], kTextSuggestedName, kTextKeyboardTitle, kTextEmptyName,
                        kTextFirstAutosaveWarning, kTextSecondAutosaveWarning, kTextAutosaveConfirm,
                        kTextNoFreeCareerSlot, kTextNoFreeProfileSlot, kTextSeveralProfiles, 0x8098A54Cu};
    // The " = " in the pattern makes sure that the key is defined, not merely mentioned.
    for (u32 key : keys) EXPECT_NE(languages[0].mGlobal.find("0x" + Hex(key) + " = "), std::string::npos) << Hex(key);
    // The suggested name is one the keyboard hands on.
    const std::string& g = languages[0].mGlobal;
    const size_t at = g.find("0x" + Hex(kTextSuggestedName) + " = ");
    ASSERT_NE(at, std::string::npos);
    // Skips the key: 2 characters for "0x", 8 hex digits and 3 for " = " make 13. The text then
    // runs to the end of its line.
    const size_t from = at + 13, to = g.find('\n', from);
    EXPECT_TRUE(IsAcceptableTypedName(g.substr(from, to - from).c_str(), 8));
}

} // namespace
} // namespace Uq::Memcard
