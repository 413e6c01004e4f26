// The option tree and the animated tree menu over the sample disc's menu
// layout: the tree's table and nodes, the menu's pad handling and preview,
// its levels' highlight, entry and edits, and the drop-down and slider.
#include "fe/engine/fe_keyboard_input.h"
#include "fe/ui/widgets/anim_menu.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "data/dal_manager.h"
#include "tools/fng/fng_menu_packages.h"

#include <functional>
#include <map>

namespace {

using WidgetTest::sSounds;

// Drives the real menu over a generated package and checks what it does to objects, sounds and the
// flow chain. The fixture pushes a RecordingFlow under the manager, which logs each report and
// hands back child lists as previews. No animation is waited for: tests send the messages the
// package would send, so their order matters, with row reveals before pad input and completion
// messages after a move. Sounds and records pile up, so tests clear them just before the step they
// measure.
constexpr const char* kMenuPackage = "TestMenu.fng";

// Hears what the menu tells the flow chain; offers the children it was
// given for a highlighted id as the preview.
class RecordingFlow : public FEStateManager {
public:
    explicit RecordingFlow(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    // Sets the preview from inside the callback, the moment at which SetHighlighted expects it:
    // the old preview is already deleted and the new one is looked for next.
    void HandleOptionHighlighted(u32 id) override {
        mHighlighted.push_back(int(id));
        auto c = mChildren.find(int(id));
        if (mMenu && c != mChildren.end()) mMenu->SetPreview(c->second);
    }
    void HandleOptionSelected(u32 id, int) override { mSelected.push_back(int(id)); }
    void HandleWidgetValueChanged(u32 id, float) override {
        mChanged.push_back(int(id));
        // Reads the value at the moment of the report, which lets a test check that the node was
        // updated before the flow was told.
        mChangedValues.push_back(mMenu ? mMenu->GetCurOptionValue() : -1.0f);
    }
    FEAnimMenu* mMenu = nullptr;
    // Borrowed lists that live in the test body; each must last as long as its row can still be
    // highlighted.
    std::map<int, const bTList<FETreeDataNode>*> mChildren;
    std::vector<int> mHighlighted, mSelected, mChanged;
    std::vector<float> mChangedValues;
};

// With kNoLabelHash the label text itself is printed, so these rows need no language entry.
FETreeDataNode* Standard(int id, const char* label) { return new FETreeDataNode(id, label, 0, FETreeDataNode::kNoLabelHash); }

// Builds a list node whose item i reads "CHOICE i" and is worth i * 10: 3 items give the values 0,
// 10 and 20. The node starts on the item whose value matches, if there is one.
FETreeListDataNode* List(int id, float value, int items) {
    bTList<FETreeOptionItem> choices;
    for (int i = 0; i < items; ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "CHOICE %d", i);
        choices.AddTail(new FETreeOptionItem(text, float(i * 10)));
    }
    return new FETreeListDataNode(id, "LIST", 5000 + id, value, &choices, FETreeDataNode::kNoLabelHash);
}

class AnimMenuTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        // mExtra is read only here, so a test that sets it must tear down and set up again.
        Load(kltools::FngAnimMenuDescription(kMenuPackage) + mExtra, kMenuPackage, 8, "FONT_ZQF_BODY");
        ASSERT_NE(Find("ITEM_DATA_1"), nullptr);
        FEManager::SetPlayersJoystickPort(0, 0);
        mFlow = new RecordingFlow(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mFlow, 99);
        ScreenConstructorData data{kMenuPackage, cFEng::Get().FindLoadedPackage(kMenuPackage), 0};
        mMenu = new FEAnimMenu(&data);
        // Must be set before a level is entered, or the flow would record highlights without
        // offering previews.
        mFlow->mMenu = mMenu;
    }
    // Leaves mMenu and mFlow pointing at what was torn down. A test that calls this midway must
    // call SetUp, which replaces both, before it uses them.
    void TearDown() override {
        delete mMenu;
        FEManager::mInstance->DeleteChildManagers(false);
        WidgetTest::Fixture::TearDown();
    }
    // A root level of the nodes, its rows revealed as the package would.
    void Root(bTList<FETreeDataNode>& nodes) {
        mMenu->SetRootLevel(&nodes);
        const int n = nodes.CountElements();
        // The last of these reveals highlights the first row and ends the busy state. It stops at
        // 9, like the package: 12 nodes still get 9 reveals.
        for (int row = 1; row <= n && row <= 9; ++row) Send(FEAnimMenu::kRowRevealBase + u32(row));
    }
    void Send(u32 message) { mMenu->NotificationMessage(message, nullptr, 1, 0); }
    bool Runs(const char* object, const char* script) const { return FE::Object::IsScriptSet(Find(object), FEHashUpper(script)); }
    bool Visible(const char* object) const {
        const FEObject* o = Find(object);
        // A missing object counts as not visible, so a false result does not prove that the object
        // exists.
        return o && !(o->mFlags & FE::kFlagHidden);
    }
    // Down onto the highlighted row's preview, through the package's delay.
    void ForwardInto() {
        Send(FEAnimMenu::kSubDelay);
        Send(FEAnimMenu::kPreviewRows);
        Send(FEAnimMenu::kOptionsPreviewRows);
        // The forward move needs the preview's rows revealed first and is finished by the
        // completion messages after it.
        Send(FEAnimMenu::kPadRight);
        Send(FEAnimMenu::kTransitionComplete);
        Send(FEAnimMenu::kOptionsTransitionComplete);
    }
    std::string mExtra;
    RecordingFlow* mFlow = nullptr;
    FEAnimMenu* mMenu = nullptr;
};

// ---- The option tree --------------------------------------------------------------------

std::vector<int> Ids(const bTList<FETreeDataNode>& list) {
    std::vector<int> ids;
    // The list's own address marks its end, so an empty list gives no ids.
    for (FETreeDataNode* n = list.GetHead(); n != static_cast<const bNode*>(&list); n = n->GetNext()) ids.push_back(n->mId);
    return ids;
}

TEST_F(AnimMenuTest, TreeRowsByParent) {
    struct Case {
        int mParent;
        std::vector<int> mIds;
    };
    // The ids are compared in table order, not sorted: 134 comes before 133. Parents 1 and 9999
    // check that a row without children and an unknown row both give an empty list.
    const Case cases[] = {
        {23, {24, 26, 27, 28}}, {114, {131, 132, 134, 133, 137, 138}}, {1, {}}, {9999, {}}, {24, {107, 108, 110}}};
    for (const Case& c : cases) {
        bTList<FETreeDataNode> list;
        FETreeData::GetChildren(c.mParent, &list);
        EXPECT_EQ(Ids(list), c.mIds) << "parent " << c.mParent;
        // Of these parents only 114 holds settings, so it alone must count as an options list; the
        // empty lists must not.
        EXPECT_EQ(FETreeData::IsOptionsList(&list), c.mParent == 114) << c.mParent;
    }
    bTList<FETreeDataNode> audio;
    FETreeData::GetChildren(114, &audio);
    std::vector<int> kinds, options;
    for (FETreeDataNode* n = audio.GetHead(); n != audio.EndOfList(); n = n->GetNext()) {
        kinds.push_back(n->mNodeType);
        options.push_back(n->mOptionId);
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(options, (std::vector<int>{5015, 5019, 5008, 5011, 5013, 5068}));
    // An unknown id gives null from one call and -1 from the other.
    EXPECT_EQ(FETreeData::GetDataNode(9999), nullptr);
    EXPECT_EQ(FETreeData::GetParentID(9999), -1);
    EXPECT_EQ(FETreeData::GetParentID(131), 114);
    FETreeDataNode* career = FETreeData::GetDataNode(24);
    ASSERT_NE(career, nullptr);
    EXPECT_EQ(career->mLabelHash, bStringHash("MAIN_CAREER"));
    // The looked-up node belongs to the caller.
    delete career;
}

TEST_F(AnimMenuTest, TreeNodeValuesAndWidths) {
    auto* text = static_cast<FEString*>(Find("OPTION_DATA_1"));
    ASSERT_NE(text, nullptr);
    // A value no item has: no value text, the widest item's width ("CHOICE 0", 8 wide glyphs).
    FETreeListDataNode* unmatched = List(1, 55.0f, 3);
    EXPECT_EQ(unmatched->mValueString, nullptr);
    EXPECT_FLOAT_EQ(unmatched->GetDataWidth(text), 8.0f * 8.0f);
    // 10 is the value of item 1, hence "CHOICE 1".
    FETreeListDataNode* matched = List(2, 10.0f, 3);
    EXPECT_STREQ(matched->mValueString, "CHOICE 1");
    FETreeDataNode* plain = Standard(3, "PLAIN");
    EXPECT_FLOAT_EQ(plain->GetDataWidth(text), 0.0f);
    // A cloned list keeps its items and its text.
    FETreeDataNode* clone = FETreeDataNodeFactory::CloneDataNode(matched);
    EXPECT_STREQ(clone->mValueString, "CHOICE 1");
    EXPECT_EQ(static_cast<FETreeListDataNode*>(clone)->mItems.CountElements(), 3);
    // An option that answers only as an integer reads that integer.
    ASSERT_TRUE(gTheDALManager.ServeInt(5999, 3));
    EXPECT_FLOAT_EQ(FETreeDataNodeFactory::GetOptionValue(5999), 3.0f);
    // The option manager is global, so the served value is taken back before other tests run.
    gTheDALManager.Unserve(5999);
    for (FETreeDataNode* n : {static_cast<FETreeDataNode*>(unmatched), static_cast<FETreeDataNode*>(matched), plain, clone}) delete n;
}

// ---- The menu ---------------------------------------------------------------------------

TEST_F(AnimMenuTest, PadHandlingAtTheRootAndOnRowsWithoutChildren) {
    bTList<FETreeDataNode> root;
    for (int i = 1; i <= 3; ++i) root.AddTail(Standard(i, "ROW"));
    Root(root);
    EXPECT_FALSE(mMenu->IsBusy());
    EXPECT_TRUE(Runs("ITEM_DATA_1", "HIGHLIGHT"));
    EXPECT_TRUE(Visible("ITEM_GROUP_3"));
    sSounds.clear();
    // Both buttons mean back, and the root level has nothing to go back to.
    for (u32 m : {FEAnimMenu::kPadBack, FEAnimMenu::kPadLeft}) Send(m);
    EXPECT_TRUE(sSounds.empty()) << "back at the root plays nothing";
    EXPECT_EQ(mMenu->GetDepth(), 1);
    // These rows have no preview, so a forward press only makes a sound and selects nothing.
    Send(FEAnimMenu::kPadRight);
    EXPECT_EQ(sSounds, (std::vector<int>{23}));
    EXPECT_EQ(mMenu->GetDepth(), 1);
    EXPECT_TRUE(mFlow->mSelected.empty());
    sSounds.clear();
    // Accept needs no preview: the flow chain hears the selection although the menu stays where it
    // is.
    Send(FEAnimMenu::kPadAccept);
    EXPECT_EQ(mFlow->mSelected, (std::vector<int>{1}));
    EXPECT_EQ(sSounds, (std::vector<int>{1}));
}

TEST_F(AnimMenuTest, DisabledRowsAndBusyInput) {
    // The grey object must be in the package before it is loaded, which is why the fixture is
    // rebuilt below.
    mExtra = "object Image \"ITEM_DATA_GREY_2\"\n  OP 9000 hash:\"ITEM_DATA_GREY_2\" 0 1\n";
    TearDown();
    SetUp();
    bTList<FETreeDataNode> root, children;
    for (int i = 1; i <= 3; ++i) root.AddTail(Standard(i, "ROW"));
    children.AddTail(Standard(10, "CHILD"));
    // Set after SetUp, which made a new flow; an entry put in earlier would be lost with the old
    // one.
    mFlow->mChildren[2] = &children;
    // Calls the menu directly, since Root would send the reveals and end the busy state under
    // test.
    mMenu->SetRootLevel(&root);
    ASSERT_TRUE(mMenu->IsBusy());
    Send(FEAnimMenu::kPadDown);
    EXPECT_EQ(mMenu->GetOptionHighlighted(), -1) << "input while the rows animate in is dropped";
    for (int row = 1; row <= 3; ++row) Send(FEAnimMenu::kRowRevealBase + u32(row));
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 1) << "the package's reveals still arrive";
    // The reveal showed the grey object of row 2: the row is disabled.
    Send(FEAnimMenu::kPadDown);
    ASSERT_EQ(mMenu->GetOptionHighlighted(), 2);
    // Row 2 does have children on offer, so the refusals below come from the grey object and not
    // from a missing preview.
    ASSERT_NE(mMenu->GetPreview(), nullptr);
    sSounds.clear();
    Send(FEAnimMenu::kPadRight);
    EXPECT_EQ(sSounds, (std::vector<int>{23}));
    EXPECT_TRUE(mFlow->mSelected.empty());
    EXPECT_EQ(mMenu->GetDepth(), 1);
    sSounds.clear();
    Send(FEAnimMenu::kPadAccept);
    // 18 comes from the level's Select, which stops there; the accept sound, 1, still follows it.
    EXPECT_EQ(sSounds, (std::vector<int>{18, 1})) << "a greyed row only sounds";
    EXPECT_TRUE(mFlow->mSelected.empty());
}

TEST_F(AnimMenuTest, ForwardBackAndTheMinimisedOptionsColumn) {
    bTList<FETreeDataNode> root, plain, options;
    root.AddTail(Standard(1, "PLAIN"));
    root.AddTail(Standard(2, "SETTINGS"));
    plain.AddTail(Standard(10, "A"));
    plain.AddTail(Standard(11, "B"));
    options.AddTail(List(20, 0.0f, 2));
    mFlow->mChildren = {{1, &plain}, {2, &options}};
    Root(root);
    ASSERT_NE(mMenu->GetPreview(), nullptr);
    // Id 1 is highlighted after Root, so the plain list is the preview being entered.
    ForwardInto();
    EXPECT_EQ(mMenu->GetDepth(), 2);
    // Going forward also reports the row as selected.
    EXPECT_EQ(mFlow->mSelected, (std::vector<int>{1}));
    // The end of the transition highlights the first row of the new level.
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 10);
    Send(FEAnimMenu::kPadBack);
    EXPECT_EQ(mMenu->GetDepth(), 1);
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 1);
    // Moves the root to "SETTINGS", whose children are an options list.
    Send(FEAnimMenu::kPadDown);
    ForwardInto();
    ASSERT_EQ(mMenu->GetDepth(), 2);
    ASSERT_TRUE(mMenu->GetCurrentLevel()->IsOptionsLevel());
    Send(FEAnimMenu::kPadBack);
    EXPECT_EQ(mMenu->GetDepth(), 1);
    ASSERT_NE(mMenu->GetPreview(), nullptr) << "the options column stays, minimised";
    EXPECT_TRUE(mMenu->GetPreview()->IsOptionsLevel());
    // The number is the parent's 1-based row: "SETTINGS" is at index 1, so 2.
    EXPECT_TRUE(Runs("OPTION_MASTER", "MINIMISE_TRANSITION_2"));
}

TEST_F(AnimMenuTest, TitleFitting) {
    FEObject* backing = Find("UNDER_TITLE");
    float w0 = 0.0f, h0 = 0.0f, left0 = 0.0f, top0 = 0.0f;
    // The size and corner are read before the first title as the baseline for both cases.
    FE::Object::GetSize(backing, w0, h0);
    FE::Object::GetTopLeft(backing, left0, top0);
    mMenu->SetTitle("AB");
    float w = 0.0f, h = 0.0f;
    FE::Object::GetSize(backing, w, h);
    EXPECT_FLOAT_EQ(w, w0) << "a short title leaves the backing";
    mMenu->SetTitle("A TITLE FAR LONGER THAN ITS BACKING IS");
    float textRight = 0.0f, y = 0.0f, backRight = 0.0f, left = 0.0f, top = 0.0f;
    FE::Object::GetBottomRight(Find("TITLE_TEXT"), textRight, y);
    FE::Object::GetBottomRight(backing, backRight, y);
    FE::Object::GetTopLeft(backing, left, top);
    // The backing is to end 10 units past the text's right edge.
    EXPECT_NEAR(backRight, textRight + 10.0f, 0.01f);
    EXPECT_NEAR(left, left0, 0.01f) << "widened to the right only";
    EXPECT_STREQ(mMenu->GetTitle(), "A TITLE FAR LONGER THAN ITS BACKING IS");
}

TEST_F(AnimMenuTest, RemovingRowsAndSavedState) {
    bTList<FETreeDataNode> root, children;
    // The count is read before the node is added, so the ids run from 1 to 4.
    for (const char* l : {"ONE", "TWO", "THREE", "FOUR"}) root.AddTail(Standard(int(root.CountElements()) + 1, l));
    children.AddTail(Standard(10, "A"));
    children.AddTail(Standard(11, "B"));
    mFlow->mChildren[2] = &children;
    Root(root);
    Send(FEAnimMenu::kPadDown);
    ForwardInto();
    // Puts the highlight on id 11, so the saved state has to carry an index other than the
    // default.
    Send(FEAnimMenu::kPadDown);
    mMenu->SetTitle("SAVED");
    FEAnimMenuStateData* state = mMenu->GetStateData();
    ScreenConstructorData data{kMenuPackage, cFEng::Get().FindLoadedPackage(kMenuPackage), 0};
    // A second menu over the same package, filled from the state alone; the flow still points at
    // the first menu.
    auto* again = new FEAnimMenu(&data);
    again->Init(state);
    EXPECT_EQ(again->CountLevels(), 2);
    // Proves that the row within the level was restored as well as the levels.
    EXPECT_EQ(again->GetOptionHighlighted(), 11);
    EXPECT_STREQ(again->GetTitle(), "SAVED");
    delete again;
    // The state is a separate copy that the test owns.
    delete state;
    // The highlighted row of the current level removed: the highlight goes to the last row.
    mMenu->RemoveNodesWithText("b");
    EXPECT_EQ(mMenu->GetCurrentLevel()->GetCount(), 1);
    // Index 1 is past the single row left, so it falls back to 0, which is id 10.
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 10);
}

TEST_F(AnimMenuTest, ARefreshedRowTakesItsOldRowsPlaceInTheLevel) {
    bTList<FETreeDataNode> root;
    for (const char* l : {"ONE", "TWO", "THREE"}) root.AddTail(Standard(int(root.CountElements()) + 1, l));
    Root(root);
    Send(FEAnimMenu::kPadDown);
    FETreeDataNode* fresh = Standard(2, "TWO AGAIN");
    mMenu->RefreshCurrentNodeData(fresh);
    // The level holds a clone, so the caller's node can go at once.
    delete fresh;
    FEAnimMenuLevel* level = mMenu->GetCurrentLevel();
    // The replacement must sit between its neighbours, not at the end of the list.
    EXPECT_EQ(Ids(level->GetNodes()), (std::vector<int>{1, 2, 3}));
    EXPECT_STREQ(level->GetHighlightedNode()->mLabel, "TWO AGAIN");
    // The level walks its rows as before (the old row is gone from it).
    Send(FEAnimMenu::kPadDown);
    // Reaching id 3 and then id 1 shows that the links on both sides of the new node hold.
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 3);
    Send(FEAnimMenu::kPadUp);
    Send(FEAnimMenu::kPadUp);
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 1);
}

// ---- Levels -----------------------------------------------------------------------------

TEST_F(AnimMenuTest, LevelWrapsAndOneRowLevels) {
    struct Case {
        int mRows;
        std::vector<u32> mMoves;
        int mExpectId;
        std::vector<int> mSounds;
    };
    // Sound 5 goes with a rising index and 6 with a falling one, whichever button was pressed.
    // Three downs over 3 rows go 0, 1, 2, 0 and sound 5, 5, 6; one up from index 0 lands on 2 and
    // sounds 5. With one row the next index equals the present one, so nothing happens.
    const Case cases[] = {
        {3, {FEAnimMenu::kPadDown, FEAnimMenu::kPadDown, FEAnimMenu::kPadDown}, 1, {5, 5, 6}},
        {3, {FEAnimMenu::kPadUp}, 3, {5}},
        {1, {FEAnimMenu::kPadUp, FEAnimMenu::kPadDown}, 1, {}},
    };
    for (const Case& c : cases) {
        delete mMenu;
        ScreenConstructorData data{kMenuPackage, cFEng::Get().FindLoadedPackage(kMenuPackage), 0};
        // The flow must follow the new menu, or its callbacks would use the deleted one.
        mMenu = mFlow->mMenu = new FEAnimMenu(&data);
        bTList<FETreeDataNode> root;
        for (int i = 1; i <= c.mRows; ++i) root.AddTail(Standard(i, "ROW"));
        Root(root);
        // Entering the level highlights its first row, so what that recorded is dropped before the
        // moves.
        sSounds.clear();
        mFlow->mHighlighted.clear();
        for (u32 m : c.mMoves) Send(m);
        EXPECT_EQ(mMenu->GetOptionHighlighted(), c.mExpectId) << c.mRows;
        EXPECT_EQ(sSounds, c.mSounds) << c.mRows;
        if (c.mRows == 1) {
            EXPECT_TRUE(mFlow->mHighlighted.empty()) << "a one-row level tells nobody";
        }
    }
}

TEST_F(AnimMenuTest, TwelveNodesShowNineRows) {
    bTList<FETreeDataNode> root;
    for (int i = 1; i <= 12; ++i) root.AddTail(Standard(i, "ROW"));
    Root(root);
    EXPECT_TRUE(Visible("ITEM_BASE_9"));
    EXPECT_TRUE(Visible("ITEM_GROUP_9"));
    // The package has no tenth row, so rows 10 to 12 have no objects to show.
    EXPECT_EQ(Find("ITEM_GROUP_10"), nullptr);
    // The ninth reveal must end the entry although 12 nodes exist.
    EXPECT_FALSE(mMenu->IsBusy());
    // Eleven steps from index 0 reach index 11, which is id 12.
    for (int i = 0; i < 11; ++i) Send(FEAnimMenu::kPadDown);
    EXPECT_EQ(mMenu->GetOptionHighlighted(), 12) << "rows past nine still take the highlight";
}

TEST_F(AnimMenuTest, OptionsEditsCancelAndStore) {
    bTList<FETreeDataNode> root, options;
    root.AddTail(Standard(1, "SETTINGS"));
    // Starts at 0.5 in a range of 0 to 1 with steps of 0.25, so one press right gives 0.75.
    options.AddTail(new FETreeSliderDataNode(30, "VOLUME", 5015, 0.5f, 0.0f, 1.0f, 0.25f, "50", FETreeDataNode::kNoLabelHash));
    options.AddTail(List(31, 10.0f, 3));
    mFlow->mChildren[1] = &options;
    Root(root);
    ForwardInto();
    ASSERT_TRUE(mMenu->GetCurrentLevel()->IsOptionsLevel());
    auto* level = static_cast<FEAnimMenuOptionsLevel*>(mMenu->GetCurrentLevel());
    // Back during a slider edit: the old value is back and still reported.
    Send(FEAnimMenu::kPadAccept);
    ASSERT_EQ(level->GetEditState(), FEAnimMenuOptionsLevel::kSliderEdit);
    Send(FEAnimMenu::kPadRight);
    EXPECT_FLOAT_EQ(mMenu->GetCurOptionValue(), 0.75f);
    // The step to 0.75 was reported as well; clearing it leaves just the report made by the
    // cancel.
    mFlow->mChanged.clear();
    mFlow->mChangedValues.clear();
    Send(FEAnimMenu::kPadBack);
    EXPECT_EQ(level->GetEditState(), FEAnimMenuOptionsLevel::kNotEditing);
    EXPECT_FLOAT_EQ(level->GetHighlightedNode()->mValue, 0.5f);
    EXPECT_EQ(mFlow->mChanged, (std::vector<int>{30}));
    // The value read during the report is already the old one, so the node was restored before the
    // flow was told.
    EXPECT_FLOAT_EQ(mFlow->mChangedValues.at(0), 0.5f);
    EXPECT_EQ(mMenu->GetDepth(), 2) << "the back ended the edit, not the level";
    // A drop-down edit stores the chosen item's whole value.
    Send(FEAnimMenu::kPadDown);
    Send(FEAnimMenu::kPadAccept);
    ASSERT_EQ(level->GetEditState(), FEAnimMenuOptionsLevel::kDropdownEdit);
    // The value 10 matches the second item, so the list opens at index 1.
    EXPECT_EQ(level->GetDropdown()->GetIndex(), 1) << "opened on the current value";
    Send(FEAnimMenu::kPadDown);
    Send(FEAnimMenu::kPadAccept);
    // One step down picks item 2, worth 20; the node stores that value, not the index.
    EXPECT_FLOAT_EQ(level->GetHighlightedNode()->mValue, 20.0f);
    EXPECT_EQ(level->GetEditState(), FEAnimMenuOptionsLevel::kNotEditing);
}

// ---- Editors ----------------------------------------------------------------------------

TEST_F(AnimMenuTest, SliderBoundsStepsAndFill) {
    // Used without a level around it; its steps still reach the flow chain.
    FEAnimMenuSlider slider(kMenuPackage);
    struct Case {
        float mValue, mMin, mMax, mStep;
        u32 mMove;
        float mExpect;
        int mSound;
    };
    // The first two cases start at a limit and stay there with the end sounds, 23 and 22. The
    // others step past a limit and are held to it: 0.9 + 0.25 is 1.15 and becomes 1, 0.1 - 0.25 is
    // -0.15 and becomes 0.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 0.1f, FEAnimMenu::kPadRight, 1.0f, 23},
        {0.0f, 0.0f, 1.0f, 0.1f, FEAnimMenu::kPadLeft, 0.0f, 22},
        {0.9f, 0.0f, 1.0f, 0.25f, FEAnimMenu::kPadRight, 1.0f, 8},
        {0.1f, 0.0f, 1.0f, 0.25f, FEAnimMenu::kPadLeft, 0.0f, 7},
    };
    for (const Case& c : cases) {
        slider.Show(7, 5015, 1, c.mValue, c.mMin, c.mMax, c.mStep);
        sSounds.clear();
        mFlow->mChanged.clear();
        slider.NotificationMessage(c.mMove);
        EXPECT_FLOAT_EQ(slider.GetValue(), c.mExpect) << c.mValue;
        EXPECT_EQ(sSounds, (std::vector<int>{c.mSound})) << c.mValue;
        EXPECT_EQ(mFlow->mChanged, (std::vector<int>{7})) << "every step is told, also at the ends";
        slider.Hide();
    }
    FEObject* bar = Find("SLIDER_BACKING_1");
    FEObject* fill = Find("SLIDER_HANDLE_1");
    // 25 in a range of 0 to 100 is a quarter, so the fill is a quarter of the bar's width.
    slider.Show(7, 5015, 1, 25.0f, 0.0f, 100.0f, 5.0f);
    float bw = 0, bh = 0, fw = 0, fh = 0, bl = 0, bt = 0, fl = 0, ft = 0;
    FE::Object::GetSize(bar, bw, bh);
    FE::Object::GetSize(fill, fw, fh);
    FE::Object::GetTopLeft(bar, bl, bt);
    FE::Object::GetTopLeft(fill, fl, ft);
    EXPECT_NEAR(fw, bw * 0.25f, 0.01f);
    EXPECT_NEAR(fl, bl, 0.01f) << "the fill grows from the bar's left edge";
    // Minimum equals maximum, so the fraction would divide by zero; the fill must be 0 wide
    // instead.
    slider.Show(7, 5015, 1, 3.0f, 3.0f, 3.0f, 1.0f);
    FE::Object::GetSize(fill, fw, fh);
    EXPECT_FLOAT_EQ(fw, 0.0f) << "an empty range shows an empty fill";
    slider.Hide();
}

TEST_F(AnimMenuTest, DropdownWindowAndUnmatchedValue) {
    FEAnimMenuDropdown dropdown(kMenuPackage);
    FETreeListDataNode* eight = List(1, 0.0f, 8);
    // The eight items are worth 0 to 70, so 999 matches none of them.
    dropdown.Show(2, 999, &eight->mItems);
    EXPECT_EQ(dropdown.GetIndex(), 0) << "a value no item has opens on the first";
    for (int slot = 1; slot <= 5; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, "LIST_OPTION_TEXT_1_%d", slot);
        EXPECT_TRUE(Visible(name)) << slot;
    }
    auto text = [&](int slot) {
        char name[32];
        std::snprintf(name, sizeof name, "LIST_OPTION_TEXT_1_%d", slot);
        const auto* s = static_cast<const FEString*>(Find(name));
        std::string out;
        // Narrowing each character is enough here, since the choices are plain ASCII.
        for (const char16_t* c = s->mString.GetString(); c && *c; ++c) out += char(*c);
        return out;
    };
    EXPECT_EQ(text(1), "CHOICE 0");
    // Six steps reach index 6. With 5 slots the window must then start at 6 - 4 = 2, so the slots
    // read "CHOICE 2" to "CHOICE 6".
    for (int i = 0; i < 6; ++i) dropdown.NotificationMessage(FEAnimMenu::kPadDown);
    EXPECT_EQ(dropdown.GetIndex(), 6);
    EXPECT_EQ(dropdown.GetTop(), 2) << "the window scrolled with the choice";
    EXPECT_EQ(text(1), "CHOICE 2");
    EXPECT_EQ(text(5), "CHOICE 6");
    // Accept gives the item's value, 6 * 10, not its index or its slot.
    EXPECT_EQ(dropdown.Accept(), 60);
    delete eight;
}

} // namespace

