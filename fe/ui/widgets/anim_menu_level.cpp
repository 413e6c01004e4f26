// The animated menu's columns: a plain level of choices with its highlight,
// entry animation, look-ahead preview and transition, and an options level
// that shows each setting's value and edits it in place.
#include "fe/ui/widgets/anim_menu.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/anim_menu_internal.h"

#include <cstring>
#include <strings.h>

namespace {

// Fills, highlights and animates a column of rows by starting scripts on package objects. Messages
// enter at NotificationMessage; moves go through SetHighlighted, which tells the flow chain and
// picks up a preview set during that call. Animated steps set the menu busy until a later message,
// such as the last row's reveal or a transition's end, clears it. Object names count rows from 1,
// mIndex from 0 with -1 for none; mIndex, mHighlighted and mCount must stay in step with mNodes.
// The options level shares this path but hands input to its slider or drop-down during an edit.
constexpr u32 kColumnA = 0x6E64174A, kColumnB = 0x5161F04F;
constexpr u32 kPreviewColumnA = 0x1EC25508, kPreviewColumnB = 0x20F70A78;
constexpr u32 kPreviewColumn = 0x9DD95AA8; // SUB_MENU_MASTER
constexpr u32 kPreviewBacking = 0xDCF3E0C1;
constexpr u32 kHighlightBar = 0xAD7704AB;     // HIGHLIGHT_POSITION
constexpr u32 kHighlightPointer = 0x20848A71; // HIGHLIGHT_BASE
// A script hash, run on kHighlightPointer; the hashes around it name objects.
constexpr u32 kPointerHighlighted = 0xFC651E20;
constexpr u32 kLookAheadIndicator = 0x8324DF29;
constexpr u32 kOptionsColumnA = 0xF7128860, kOptionsColumnB = 0x1C4D2F9C;
constexpr u32 kOptionsPreviewBacking = 0x882F7985;
constexpr int kSoundCancel = 2, kSoundGreyed = 18;
constexpr int kSelectButton = FEStateManager::kGenericButton;

void CloneInto(const bTList<FETreeDataNode>* from, bTList<FETreeDataNode>& to) {
    if (from == nullptr) return;
    // The list object itself is the end mark, so the walk stops when it comes back to the list's
    // own address.
    for (FETreeDataNode* n = from->GetHead(); n != static_cast<const bNode*>(from); n = n->GetNext())
        to.AddTail(FETreeDataNodeFactory::CloneDataNode(n));
}

// Text printed unchanged into a string object (or every string of a group).
void PrintLevelText(FEObject* object, const char* text) {
    if (object == nullptr) return;
    char16_t wide[FETreeDataNode::kValueStringSize];
    int n = 0;
    // Null text prints as an empty string, and long text is cut to leave room for the terminator.
    // The unsigned cast keeps a byte such as 0xE9 at 0x00E9; a signed char would widen it to
    // 0xFFE9.
    for (; text && text[n] && n < FETreeDataNode::kValueStringSize - 1; ++n) wide[n] = static_cast<unsigned char>(text[n]);
    wide[n] = 0;
    if (object->mType == FE_Group) {
        // Looks at the group's direct children only; a string in a group inside this one is not
        // reached.
        for (FEObject* c = static_cast<FEGroup*>(object)->GetFirstChild(); c; c = static_cast<FEObject*>(c->GetNext()))
            if (c->mType == FE_String) FE::String::SetString(c, wide);
        return;
    }
    if (object->mType == FE_String) FE::String::SetString(object, wide);
}

// Can be null, so callers test the result before they tell the flow chain anything.
FEStateManager* Flow() { return FEManager::mInstance; }

} // namespace

// ---- Plain level ----------------------------------------------------------------

FEAnimMenuLevel::FEAnimMenuLevel(const bTList<FETreeDataNode>* nodes, FEAnimMenu* menu) : mMenu(menu) {
    // The level works on clones, so removing or refreshing a row here leaves the caller's list as
    // it was.
    CloneInto(nodes, mNodes);
    mCount = mNodes.CountElements();
}

// Rebuilds a level from saved state. A saved index outside the rows gives no highlighted node; a
// forced SetHighlighted later turns that index into 0, or -1 for an empty level.
FEAnimMenuLevel::FEAnimMenuLevel(const FEAnimMenuLevelStateData* state, FEAnimMenu* menu) : mMenu(menu) {
    CloneInto(&state->mNodes, mNodes);
    mCount = mNodes.CountElements();
    mIndex = state->mHighlightedIndex;
    mHighlighted = mIndex >= 0 && mIndex < mCount ? mNodes.GetNode(mIndex) : nullptr;
}

// Returns a new object with its own clones of the nodes, which the caller must delete. Later
// changes to the level do not reach it.
FEAnimMenuLevelStateData* FEAnimMenuLevel::GetStateData() const {
    auto* s = new FEAnimMenuLevelStateData;
    CloneInto(&mNodes, s->mNodes);
    s->mHighlightedIndex = mIndex;
    return s;
}

const char* FEAnimMenuLevel::Package() const { return mMenu->GetPackageName(); }
FEObject* FEAnimMenuLevel::Row(const char* format, int row) const { return AnimMenu::Find(Package(), format, row); }
FEObject* FEAnimMenuLevel::Obj(u32 hash) const { return AnimMenu::Find(Package(), hash); }

float FEAnimMenuLevel::GetHighlightedValue() const { return mHighlighted ? mHighlighted->mValue : -1.0f; }

// Moves the highlight to a 0-based index. Unforced, it refuses an index outside the rows or equal
// to the present one, which is why a one-row level stays silent. Forced, it runs again on the same
// index, as the end of an entry or transition needs.
void FEAnimMenuLevel::SetHighlighted(int index, bool forced) {
    if (!forced && (index < 0 || index >= mCount || index == mIndex)) return;
    if (index < 0 || index >= mCount) index = mCount > 0 ? 0 : -1; // a forced index past the rows
    // Must come before mIndex changes, since it finds the old row's objects through mIndex.
    UnhighlightCurNode();
    // The sound follows the change of index, not the pad: with 3 rows, down from index 2 wraps to
    // 0 and plays kSoundUp. A forced call on the same index plays neither.
    if (index < mIndex) FESound::Play(kSoundUp);
    else if (index > mIndex) FESound::Play(kSoundDown);
    mIndex = index;
    mHighlighted = index >= 0 ? mNodes.GetNode(index) : nullptr;
    HighlightCurNode();
    // The old preview goes before the flow chain is told, because a handler may set the new row's
    // preview inside OnOptionHighlighted; deleting afterwards would drop that one.
    mMenu->DeletePreviewLevel();
    if (Flow() && mHighlighted) Flow()->OnOptionHighlighted(u32(mHighlighted->mId));
    // True here when a handler just supplied a preview.
    if (mMenu->GetPreview()) {
        for (FEObject* column : {Obj(kPreviewColumn), AnimMenu::Find(Package(), "OPTION_MASTER")}) AnimMenu::MarkForRender(column);
        AnimMenu::RunShow(Obj(kHighlightPointer), "APPEAR");
        AnimMenu::Run(Obj(FEAnimMenu::kSubDelay), "Delay");
    }
    ShowHighlighter();
    // Ends the busy state that Enter(true) began, so pad input is taken again.
    mMenu->SetBusy(false);
}

// Steps one row with wrap-around; a direction of 0 counts as forward. An empty level gives 0,
// which an unforced SetHighlighted then refuses.
int FEAnimMenuLevel::GetNextIndex(int direction) const {
    if (mCount <= 0) return 0;
    const int sign = direction >= 0 ? 1 : -1;
    // Adding mCount corrects the negative remainder: with 3 rows at index 0 going up, -1 % 3 is
    // -1, plus 3 is 2, the last row.
    return ((mIndex + sign) % mCount + mCount) % mCount;
}

// The package object is the only record of a disabled row: a visible grey object means disabled,
// and a row with none counts as enabled.
bool FEAnimMenuLevel::IsCurrentNodeEnabled() const {
    if (mHighlighted == nullptr) return false;
    const FEObject* grey = Row("ITEM_DATA_GREY_%d", mIndex + 1);
    return grey == nullptr || (grey->mFlags & FE::kFlagHidden) != 0;
}

void FEAnimMenuLevel::SetNodeText(int row, const char* format, const FETreeDataNode* node) {
    FEObject* label = Row(format, row);
    // With no usable hash the label is printed as it stands; otherwise the string object gets the
    // language hash.
    if (node->mLabelHash == FETreeDataNode::kNoLabelHash || node->mLabelHash == 0) PrintLevelText(label, node->mLabel);
    else FE::String::SetLanguageHash(label, node->mLabelHash);
}

// Writes the labels and starts the column's script for this row count. With 3 nodes, rows 1 to 3
// get text and a visible base, the bases of later rows are hidden, and both groups run APPEAR_3 or
// STATIC_3. The format's prefix picks the current column or the preview.
void FEAnimMenuLevel::PopulateLabels(const char* format, u32 groupA, u32 groupB, bool appear) {
    // Every filled row shows its base; the bases a longer column left go.
    const char* base = std::strncmp(format, "SUB_", 4) == 0 ? "SUB_ITEM_BASE_%d" : "ITEM_BASE_%d";
    FETreeDataNode* n = mNodes.GetHead();
    for (int row = 1; row <= kRows; ++row) {
        // Once the nodes run out, n stays on the end mark, so each later row is unfilled too.
        const bool filled = n != mNodes.EndOfList();
        if (filled) {
            SetNodeText(row, format, n);
            n = n->GetNext();
        }
        AnimMenu::Show(Row(base, row), filled);
    }
    for (u32 group : {groupA, groupB}) {
        FEObject* g = Obj(group);
        AnimMenu::RunN(g, appear ? "APPEAR_%d" : "STATIC_%d", mCount);
        AnimMenu::Show(g, true);
    }
}

// With appear, the rows stay hidden and the menu busy until RevealRow has seen the last one;
// without it, the rows show at once and input stays open.
void FEAnimMenuLevel::Enter(bool appear) {
    HideAllNodes();
    PopulateLabels("ITEM_GROUP_%d", kColumnA, kColumnB, appear);
    mMenu->SetBusy(appear);
    if (!appear) ShowAllNodes();
}

// Leaves the ITEM_BASE objects alone; PopulateLabels decides those.
void FEAnimMenuLevel::HideAllNodes() {
    for (int row = 1; row <= kRows; ++row)
        for (const char* f : {"ITEM_GROUP_%d", "ITEM_DATA_%d", "ITEM_DATA_GREY_%d", "LOOK_AHEAD_%d"}) AnimMenu::Show(Row(f, row), false);
}

void FEAnimMenuLevel::ShowAllNodes() {
    for (int row = 1; row <= mCount && row <= kRows; ++row) {
        AnimMenu::RunShow(Row("ITEM_GROUP_%d", row), "SHOW");
        FEObject* data = Row("ITEM_DATA_%d", row);
        AnimMenu::Run(data, "SHOW");
        // Every row ends unhighlighted, so a caller that wants a highlight sets it after this, as
        // OnTransitionComplete does.
        AnimMenu::RunShow(data, "UNHIGHLIGHT");
    }
}

void FEAnimMenuLevel::HideAllPreviewNodes() {
    for (int row = 1; row <= kRows; ++row) AnimMenu::Show(Row("SUB_ITEM_GROUP_%d", row), false);
}

// Answers one reveal message. An unfilled row runs the same scripts but is left hidden and makes
// no sound.
void FEAnimMenuLevel::RevealRow(int row) {
    const bool filled = row <= mCount;
    if (filled) FESound::Play("SOUND_COMMON_EXP_TREE_DRAW");
    FEObject* group = Row("ITEM_GROUP_%d", row);
    AnimMenu::Run(group, "SHOW");
    AnimMenu::Show(group, filled);
    // A row that has an ITEM_DATA_GREY object gets it shown here, and IsCurrentNodeEnabled then
    // reads that row as disabled.
    for (const char* f : {"ITEM_BASE_%d", "ITEM_DATA_GREY_%d", "ITEM_DATA_%d"}) {
        FEObject* o = Row(f, row);
        AnimMenu::Run(o, "APPEAR");
        AnimMenu::Show(o, filled);
    }
    // The package reveals rows 1 to 9 only: a longer level ends its entry
    // with the ninth, or it would stay busy and take no input.
    if (row == (mCount < kRows ? mCount : kRows)) SetHighlighted(mIndex, true);
}

void FEAnimMenuLevel::HighlightCurNode() {
    if (mIndex < 0) return;
    const int row = mIndex + 1;
    AnimMenu::Run(Row("ITEM_DATA_%d", row), "HIGHLIGHT");
    AnimMenu::Run(Row("ITEM_DATA_GREY_%d", row), "HIGHLIGHT");
    // The bar has one script per row position, so index 0 runs POS1.
    AnimMenu::RunN(Obj(kHighlightBar), "POS%d", row);
    AnimMenu::Run(Obj(kHighlightPointer), kPointerHighlighted);
    // Hidden on each move; OnEnterPreview shows it again if the new row has a preview.
    AnimMenu::Show(Obj(kLookAheadIndicator), false);
}

void FEAnimMenuLevel::UnhighlightCurNode() {
    if (mIndex < 0) return;
    const int row = mIndex + 1;
    for (const char* f : {"ITEM_UNHIGHLIGHT_%d", "ITEM_DATA_%d", "ITEM_DATA_GREY_%d"}) AnimMenu::Run(Row(f, row), "UNHIGHLIGHT");
    AnimMenu::Show(Row("LOOK_AHEAD_%d", row), false);
}

// Swaps the highlighted node for a clone of the given one, which stays the caller's. One node goes
// in and one out, so mCount and mIndex hold.
void FEAnimMenuLevel::RefreshHighlighted(const FETreeDataNode* node) {
    if (mHighlighted == nullptr || node == nullptr) return;
    FETreeDataNode* clone = FETreeDataNodeFactory::CloneDataNode(node);
    // The old node must still be linked here, as it marks the place for the clone.
    clone->AddBefore(mHighlighted);
    delete mNodes.Remove(mHighlighted);
    mHighlighted = clone;
    SetNodeText(mIndex + 1, "ITEM_GROUP_%d", clone);
}

bool FEAnimMenuLevel::RemoveNodesWithText(const char* text) {
    if (text == nullptr) return false;
    bool removed = false;
    for (FETreeDataNode* n = mNodes.GetHead(); n != mNodes.EndOfList();) {
        // Read before the delete, after which n can't be followed.
        FETreeDataNode* next = n->GetNext();
        if (n->mLabel && strcasecmp(n->mLabel, text) == 0) {
            // Cleared so that it does not point at a deleted node; a forced SetHighlighted(mIndex)
            // finds a node again.
            if (n == mHighlighted) mHighlighted = nullptr;
            delete mNodes.Remove(n);
            --mCount;
            removed = true;
        }
        n = next;
    }
    // Pulls the index back to the last row: removing "B" from A and B at index 1 leaves one row
    // and index 0. With no rows left it becomes -1.
    if (removed && mIndex >= mCount) mIndex = mCount - 1;
    return removed;
}

// Fills the look-ahead column and places it beside the given 1-based row. The row groups start
// hidden and appear in ShowPreviewRows.
void FEAnimMenuLevel::EnterPreview(int row, bool show) {
    FEObject* column = Obj(kPreviewColumn);
    AnimMenu::RunN(column, "SUB_POS_%d", row);
    AnimMenu::RunShow(Obj(kPreviewBacking), "SHOW");
    HideAllPreviewNodes();
    PopulateLabels("SUB_ITEM_GROUP_%d", kPreviewColumnA, kPreviewColumnB, true);
    AnimMenu::Show(column, show);
}

// The flag has no effect for a plain level; the options level uses it to choose between a delayed
// and an immediate reveal.
void FEAnimMenuLevel::ShowPreviewRows(bool) {
    for (int row = 1; row <= mCount && row <= kRows; ++row) {
        AnimMenu::Run(Row("SUB_ITEM_REVEAL_%d", row), "Delay");
        AnimMenu::RunShow(Row("SUB_ITEM_GROUP_%d", row), "SHOW");
        AnimMenu::RunShow(Row("SUB_ITEM_DATA_%d", row), "APPEAR");
        AnimMenu::RunShow(Row("SUB_ITEM_BASE_%d", row), "APPEAR");
    }
}

void FEAnimMenuLevel::HidePreview() {
    for (int row = 1; row <= kRows; ++row) {
        AnimMenu::Show(Row("SUB_LOOK_AHEAD_%d", row), false);
        AnimMenu::Show(Row("SUB_ITEM_GROUP_%d", row), false);
    }
    AnimMenu::Show(Obj(kPreviewColumn), false);
    AnimMenu::Show(Obj(kPreviewBacking), false);
}

void FEAnimMenuLevel::OnEnterPreview() {
    if (mMenu->GetPreview() == nullptr) return;
    AnimMenu::RunShow(Obj(kLookAheadIndicator), "SHOW");
    AnimMenu::RunShow(Row("LOOK_AHEAD_%d", mIndex + 1), "SHOW");
}

// Input stays blocked until OnTransitionComplete clears the busy flag.
void FEAnimMenuLevel::Transition() {
    mMenu->SetBusy(true);
    FEObject* column = Obj(kPreviewColumn);
    AnimMenu::RunShow(column, "Transition");
}

void FEAnimMenuLevel::OnTransitionComplete() {
    // The column moved into the current one: its rows show there now.
    AnimMenu::Show(Obj(kPreviewColumn), false);
    AnimMenu::Show(Obj(kPreviewBacking), false);
    HideAllPreviewNodes();
    // Virtual, so an options level fills its own objects here through PopulateOptions.
    Enter(false);
    // Forced, because the index may not have changed; this also tells the flow chain and so can
    // bring up the next preview.
    SetHighlighted(mIndex, true);
    mMenu->SetBusy(false);
}

void FEAnimMenuLevel::Select() {
    // Also false when nothing is highlighted, so mHighlighted can be used without a test further
    // down.
    if (!IsCurrentNodeEnabled()) {
        FESound::Play(kSoundGreyed);
        return;
    }
    // The column leaves only when there is a preview to take its place; otherwise the rows stay
    // and just the flow chain is told.
    if (mMenu->GetPreview()) {
        AnimMenu::Run(Obj(kHighlightBar), "HIDE");
        for (u32 group : {kColumnA, kColumnB}) AnimMenu::RunN(Obj(group), "LEAVE_%d", mCount);
        HideAllNodes();
    }
    if (Flow()) Flow()->OnOptionSelected(u32(mHighlighted->mId), kSelectButton);
}

void FEAnimMenuLevel::NotificationMessage(u32 message, FEObject*, u32, u32) {
    if (message == FEAnimMenu::kPadUp) {
        SetHighlighted(GetNextIndex(-1), false);
    } else if (message == FEAnimMenu::kPadDown) {
        SetHighlighted(GetNextIndex(1), false);
    } else if (message == FEAnimMenu::kTransitionComplete) {
        OnTransitionComplete();
    } else if (message == FEAnimMenu::kPreviewRows) {
        // Reveal messages are the base plus a 1-based row: base + 3 reveals row 3. The test
        // accepts base + 1 to base + kRows.
        ShowPreviewRows(true);
    } else if (message > FEAnimMenu::kRowRevealBase && message <= FEAnimMenu::kRowRevealBase + kRows) {
        RevealRow(int(message - FEAnimMenu::kRowRevealBase));
    }
}

// ---- Options level ----------------------------------------------------------------

FEAnimMenuOptionsLevel::FEAnimMenuOptionsLevel(const bTList<FETreeDataNode>* nodes, FEAnimMenu* menu)
    : FEAnimMenuLevel(nodes, menu), mDropdown(new FEAnimMenuDropdown(menu->GetPackageName())),
      mSlider(new FEAnimMenuSlider(menu->GetPackageName())) {}

FEAnimMenuOptionsLevel::FEAnimMenuOptionsLevel(const FEAnimMenuLevelStateData* state, FEAnimMenu* menu)
    : FEAnimMenuLevel(state, menu), mDropdown(new FEAnimMenuDropdown(menu->GetPackageName())),
      mSlider(new FEAnimMenuSlider(menu->GetPackageName())) {}

// The level owns both editors for its whole life, whether or not an edit was ever opened.
FEAnimMenuOptionsLevel::~FEAnimMenuOptionsLevel() {
    delete mDropdown;
    delete mSlider;
}

// During a slider edit the live value is returned, though the node keeps the old one until Select
// accepts it.
float FEAnimMenuOptionsLevel::GetHighlightedValue() const {
    if (mEdit == kSliderEdit) return mSlider->GetValue();
    return FEAnimMenuLevel::GetHighlightedValue();
}

void FEAnimMenuOptionsLevel::SetNodeText(int row, const char* format, const FETreeDataNode* node) {
    FEAnimMenuLevel::SetNodeText(row, format, node);
    // Prints an empty string when there is no value text, so that an earlier level's value does
    // not stay in the row.
    PrintLevelText(Row("OPTION_DATA_%d", row), node->mValueString ? node->mValueString : "");
}

void FEAnimMenuOptionsLevel::Enter(bool) { PopulateOptions(false); }

void FEAnimMenuOptionsLevel::PopulateOptions(bool appear) {
    int row = 1;
    for (FETreeDataNode* n = mNodes.GetHead(); n != mNodes.EndOfList() && row <= kRows; n = n->GetNext(), ++row)
        SetNodeText(row, "OPTION_HEADER_%d", n);
    for (u32 group : {kOptionsColumnA, kOptionsColumnB}) AnimMenu::RunN(Obj(group), appear ? "APPEAR_%d" : "STATIC_%d", mCount);
    // After an animated fill the menu is busy until the kOptionsPreviewRows branch of
    // NotificationMessage clears it.
    mMenu->SetBusy(appear);
}

void FEAnimMenuOptionsLevel::EnterPreview(int row, bool show) {
    FEObject* master = AnimMenu::Find(Package(), "OPTION_MASTER");
    AnimMenu::RunN(master, "SUB_OPTION_POS_%d", row);
    AnimMenu::Run(Obj(kOptionsPreviewBacking), "SHOW");
    AnimMenu::Show(master, show);
    PopulateOptions(true);
}

void FEAnimMenuOptionsLevel::ShowPreviewRows(bool reveal) {
    for (int row = 1; row <= mCount && row <= kRows; ++row) {
        AnimMenu::Run(Row("OPTION_ITEM_REVEAL_%d", row), reveal ? "Delay" : "HIDE");
        AnimMenu::Run(Row("OPTION_GROUP_%d", row), "SHOW");
        AnimMenu::Run(Row("ITEM_OPTION_DIMMER_%d", row), "HIDE");
    }
}

void FEAnimMenuOptionsLevel::HidePreview() {
    for (int row = 1; row <= kRows; ++row) {
        AnimMenu::Run(Row("OPTION_GROUP_%d", row), "HIDE");
        AnimMenu::Run(Row("OPTION_DATA_BASE_%d", row), "UNHIGHLIGHT");
    }
    if (mIndex >= 0) AnimMenu::Run(Row("OPTION_DATA_%d", mIndex + 1), "UNHIGHLIGHT");
    AnimMenu::Run(AnimMenu::Find(Package(), "OPTION_MASTER"), "HIDE");
    AnimMenu::Run(Obj(kOptionsPreviewBacking), "HIDE");
}

void FEAnimMenuOptionsLevel::Minimize(int row) {
    mMenu->SetBusy(true);
    UnhighlightCurNode();
    AnimMenu::RunN(AnimMenu::Find(Package(), "OPTION_MASTER"), "MINIMISE_TRANSITION_%d", row);
}

void FEAnimMenuOptionsLevel::Transition() {
    mMenu->SetBusy(true);
    // False skips the reveal delay, so the rows are already uncovered while the column moves.
    ShowPreviewRows(false);
    AnimMenu::RunShow(AnimMenu::Find(Package(), "OPTION_MASTER"), "Transition");
}

void FEAnimMenuOptionsLevel::HighlightCurNode() {
    if (mIndex < 0) return;
    AnimMenu::Run(Row("OPTION_DATA_BASE_%d", mIndex + 1), "HIGHLIGHT");
    AnimMenu::Run(Row("OPTION_DATA_%d", mIndex + 1), "HIGHLIGHT");
}

void FEAnimMenuOptionsLevel::UnhighlightCurNode() {
    if (mIndex < 0) return;
    AnimMenu::Run(Row("OPTION_DATA_BASE_%d", mIndex + 1), "UNHIGHLIGHT");
    AnimMenu::Run(Row("OPTION_DATA_%d", mIndex + 1), "UNHIGHLIGHT");
}

void FEAnimMenuOptionsLevel::SetDim(bool dim) {
    for (int row = 1; row <= mCount && row <= kRows; ++row)
        if (row != mIndex + 1) AnimMenu::Run(Row("ITEM_OPTION_DIMMER_%d", row), dim ? "SHOW" : "HIDE");
}

// Prepares the edit before an editor opens. The caller must have checked mHighlighted.
void FEAnimMenuOptionsLevel::EnterEdit() {
    mSavedValue = mHighlighted->mValue;
    mMenu->SetPreviewEnabled(false);
    SetDim(true);
    UnhighlightCurNode();
    if (Flow()) Flow()->OnOptionSelected(u32(mHighlighted->mId), kSelectButton);
}

void FEAnimMenuOptionsLevel::ResetEditMode() {
    // Reset before the flow chain is told, so that GetHighlightedValue reads the node and not the
    // slider. Callers therefore write the node's value before they call this.
    mEdit = kNotEditing;
    SetDim(false);
    mMenu->SetPreviewEnabled(true);
    HighlightCurNode();
    if (Flow() && mHighlighted) Flow()->OnWidgetValueChanged(u32(mHighlighted->mId), float(mHighlighted->mOptionId));
}

// Puts the old value back first, then reports it through ResetEditMode, because slider steps have
// already been reported while the edit was open.
void FEAnimMenuOptionsLevel::CancelEdit() {
    if (mHighlighted) mHighlighted->mValue = mSavedValue;
    if (mEdit == kDropdownEdit) mDropdown->Cancel();
    else if (mEdit == kSliderEdit) mSlider->Cancel();
    ResetEditMode();
    FESound::Play(kSoundCancel);
}

void FEAnimMenuOptionsLevel::Select() {
    if (mEdit == kSliderEdit || mEdit == kDropdownEdit) {
        // The first select opens an edit and the second lands here to accept it. The drop-down
        // answers with the chosen item's value as an integer, not its index.
        const float value = mEdit == kSliderEdit ? mSlider->Accept() : float(mDropdown->Accept());
        mHighlighted->mValue = value;
        ResetEditMode();
        return;
    }
    if (mHighlighted == nullptr) return;
    EnterEdit();
    const int row = mIndex + 1;
    if (mHighlighted->mNodeType == FETreeDataNode::kSlider) {
        const auto* s = static_cast<const FETreeSliderDataNode*>(mHighlighted);
        mEdit = kSliderEdit;
        mSlider->Show(s->mId, s->mOptionId, row, s->mValue, s->mMin, s->mMax, s->mStep);
    } else if (mHighlighted->mNodeType == FETreeDataNode::kList) {
        const auto* l = static_cast<const FETreeListDataNode*>(mHighlighted);
        mEdit = kDropdownEdit;
        mDropdown->Show(row, int(l->mValue), &l->mItems);
    }
}

// During an edit the pad goes to the open editor alone, so up and down can't move the level's
// highlight.
void FEAnimMenuOptionsLevel::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    if (mEdit == kSliderEdit) {
        mSlider->NotificationMessage(message);
    } else if (mEdit == kDropdownEdit) {
        mDropdown->NotificationMessage(message);
    } else {
        FEAnimMenuLevel::NotificationMessage(message, object, param1, param2);
        if (message == FEAnimMenu::kOptionsTransitionComplete) OnTransitionComplete();
        else if (message == FEAnimMenu::kOptionsPreviewRows) {
            ShowPreviewRows(true);
            mMenu->SetBusy(false);
        }
    }
    // Runs after the editor has had the message, and ends the edit without leaving the level.
    if (message == FEAnimMenu::kPadBack && mEdit != kNotEditing) CancelEdit();
}
