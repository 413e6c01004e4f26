// The animated tree menu itself: its levels as a list, the look-ahead
// preview, the pad handling, the nav bar, the title fitting and the saved
// state a flow rebuilds it from.
#include "fe/ui/widgets/anim_menu.h"

#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/anim_menu_internal.h"
#include "sim/attrib/attrib.h"

#include <cstring>

// Sets the rebuild flag and drops the renderer's cached copy of the object, so a stale cached
// drawing is not reused. A null object is skipped, so the result of a Find can be passed straight
// in.
void AnimMenu::MarkForRender(FEObject* object) {
    if (object == nullptr) return;
    object->mFlags |= FE::kFlagRebuild;
    if (cFEngRender::mInstance) cFEngRender::mInstance->RemoveCachedRender(object);
}

namespace {

// Returns a new[] copy with its terminator, or null for null text. Whoever holds the copy must
// release it with delete[], as SetTitle and both destructors here do.
char* CopyTitle(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

FEAnimMenuStateData::~FEAnimMenuStateData() {
    delete mPreview;
    delete[] mTitle;
    // mLevels deletes its states
}

FEAnimMenu::FEAnimMenu(ScreenConstructorData* data) : MenuScreen(data) {}

// The sound templates go first: they sit on a stack owned by FESound, which outlives this menu, so
// what the menu pushed must be taken off here.
FEAnimMenu::~FEAnimMenu() {
    PopAllSoundTemplates();
    delete mPreview;
    mPreview = nullptr;
    delete[] mTitle;
    while (FEAnimMenuLevel* l = mLevels.RemoveHead()) delete l;
}

// ---- Levels --------------------------------------------------------------------

FEAnimMenuLevel* FEAnimMenu::MakeLevel(const bTList<FETreeDataNode>* nodes) {
    if (FETreeData::IsOptionsList(nodes)) return new FEAnimMenuOptionsLevel(nodes, this);
    return new FEAnimMenuLevel(nodes, this);
}

// Null when there are no levels, so callers test the result before using it.
FEAnimMenuLevel* FEAnimMenu::GetCurrentLevel() const { return mLevels.IsEmpty() ? nullptr : mLevels.GetTail(); }

// The level must already be in the list, because the name comes from the count less one: the first
// level gives "expanding_tree_0", the third "expanding_tree_2". The push is counted even when
// there is no sound object, which keeps one count per level.
void FEAnimMenu::PushSoundTemplate() {
    char name[32];
    std::snprintf(name, sizeof name, "expanding_tree_%d", mLevels.CountElements() - 1);
    if (FESound::mInstance) FESound::mInstance->PushSoundTemplate(Attrib::StringToKey(name));
    ++mTemplatesPushed;
}

// The count stops the menu from popping a template it did not push.
void FEAnimMenu::PopSoundTemplate() {
    if (mTemplatesPushed == 0) return;
    if (FESound::mInstance) FESound::mInstance->PopSoundTemplate();
    --mTemplatesPushed;
}

void FEAnimMenu::PopAllSoundTemplates() {
    while (mTemplatesPushed > 0) PopSoundTemplate();
}

void FEAnimMenu::AddLevelToLevelList(FEAnimMenuLevel* level) {
    mLevels.AddTail(level);
    // The list grows before the push because PushSoundTemplate numbers its template from the new
    // count.
    mDepth = mLevels.CountElements();
    PushSoundTemplate();
}

// Ownership passes to the caller, which must delete the level or keep it as the preview. mDepth is
// deliberately left at the old value: UpdateNavBar compares it with the new count to see that the
// menu got shallower.
FEAnimMenuLevel* FEAnimMenu::RemoveLevelFromLevelList() {
    PopSoundTemplate();
    return mLevels.RemoveTail();
}

// The first call builds the menu and plays its appearance. Later calls swap only the root and
// leave deeper levels in place. The root is made as a plain level here, without asking MakeLevel.
void FEAnimMenu::SetRootLevel(const bTList<FETreeDataNode>* nodes) {
    FEAnimMenuLevel* level = new FEAnimMenuLevel(nodes, this);
    if (mLevels.IsEmpty()) {
        AddLevelToLevelList(level);
        AnimMenu::Run(AnimMenu::Find(mPackageName, kTreeFrame), "POS1");
        level->Enter(true);
        cFEng::Get().QueuePackageMessage(FEHashUpper("APPEAR"), mPackageName, nullptr);
        return;
    }
    // One level replaces another, so the depth and the number of pushed sound templates stay right
    // without being touched. Enter is not called on this path.
    delete mLevels.RemoveHead();
    mLevels.AddHead(level);
}

// The first offer wins: a second one is dropped until GoForward takes the preview or
// DeletePreviewLevel removes it. The new level is entered later, when kSubDelay reaches
// ShowPreview.
void FEAnimMenu::SetPreview(const bTList<FETreeDataNode>* nodes) {
    if (nodes == nullptr || nodes->IsEmpty() || mPreview || !mPreviewEnabled) return;
    mPreview = MakeLevel(nodes);
}

void FEAnimMenu::DeletePreviewLevel() {
    if (mPreview == nullptr) return;
    // The rows must be hidden while the level still exists, since the base level's destructor is
    // defaulted and hides nothing.
    mPreview->HidePreview();
    delete mPreview;
    mPreview = nullptr;
}

// Turns the preview into the current level. Ownership moves from mPreview to the list, so mPreview
// is cleared without a delete; otherwise the level would be freed twice.
void FEAnimMenu::GoForward() {
    if (mPreview == nullptr) return;
    FEAnimMenuLevel* next = mPreview;
    next->Transition();
    AddLevelToLevelList(next);
    mPreview = nullptr;
    UpdateNavBar(false);
}

void FEAnimMenu::GoBack() {
    // The root is never removed, which also guarantees that a current level is left after the
    // removal below.
    if (mLevels.CountElements() < 2) return;
    // The old preview has to go first, because the level being left may take over mPreview.
    DeletePreviewLevel();
    FEAnimMenuLevel* gone = RemoveLevelFromLevelList();
    FEAnimMenuLevel* current = GetCurrentLevel();
    if (gone->IsOptionsLevel()) {
        // An options column stays beside its row, minimised, as the preview.
        mPreview = gone;
        // Highlight indices count from 0 and package rows from 1, so index 3 is row 4.
        gone->Minimize(current->GetHighlightedIndex() + 1);
        current->ShowHighlighter();
    } else {
        delete gone;
        // A plain level is gone for good, so the level beneath is entered again and its highlight
        // forced, even though the index is unchanged.
        current->Enter(false);
        current->SetHighlighted(current->GetHighlightedIndex(), true);
    }
    UpdateNavBar(false);
}

float FEAnimMenu::GetCurOptionValue() const {
    const FEAnimMenuLevel* l = GetCurrentLevel();
    return l ? l->GetHighlightedValue() : -1.0f;
}

// Gives -1 both when there is no level and when the current level has nothing highlighted.
int FEAnimMenu::GetOptionHighlighted() const {
    const FEAnimMenuLevel* l = GetCurrentLevel();
    return l ? l->GetHighlightedId() : -1;
}

void FEAnimMenu::RefreshCurrentNodeData(const FETreeDataNode* node) {
    if (FEAnimMenuLevel* l = GetCurrentLevel()) l->RefreshHighlighted(node);
}

// Rebuilds the current level from new nodes and keeps the highlight index. The old level is
// deleted before the new one clones its nodes, so the list passed in must not be the old level's
// own. Removing and adding also swaps the sound template for one with the same number. With no
// levels, the new one becomes the first, at index 0.
void FEAnimMenu::RefreshCurrentLevel(const bTList<FETreeDataNode>* nodes, bool forced) {
    FEAnimMenuLevel* old = GetCurrentLevel();
    const int index = old ? old->GetHighlightedIndex() : 0;
    if (old) delete RemoveLevelFromLevelList();
    FEAnimMenuLevel* level = MakeLevel(nodes);
    AddLevelToLevelList(level);
    level->Enter(false);
    level->SetHighlighted(index, forced);
}

void FEAnimMenu::ResetHighlighted() {
    if (FEAnimMenuLevel* l = GetCurrentLevel()) l->SetHighlighted(l->GetHighlightedIndex(), true);
}

void FEAnimMenu::RemoveNodesWithText(const char* text) {
    FEAnimMenuLevel* current = GetCurrentLevel();
    // Every level is filtered, but only the current one is on show as the active column, so only
    // it is entered again, with the highlight on its last remaining row.
    for (FEAnimMenuLevel* l = mLevels.GetHead(); l != mLevels.EndOfList(); l = l->GetNext()) {
        if (!l->RemoveNodesWithText(text) || l != current) continue;
        l->Enter(false);
        l->SetHighlighted(l->GetCount() - 1, true);
    }
    if (mPreview && mPreview->RemoveNodesWithText(text) && current)
        mPreview->EnterPreview(current->GetHighlightedIndex() + 1, true);
}

// ---- Nav bar and title ------------------------------------------------------------

void FEAnimMenu::UpdateNavBar(bool appear) {
    const int n = mLevels.CountElements();
    // mDepth still holds the earlier depth after a removal. Going from 3 levels to 2 hides
    // LOOK_BACK_3 before mDepth becomes 2.
    if (n < mDepth) AnimMenu::Show(AnimMenu::Find(mPackageName, "LOOK_BACK_%d", mDepth), false);
    mDepth = n;
    cFEng::Get().QueuePackageMessage(AnimMenu::NameHash("GOTO%d", n), mPackageName, nullptr);
    FEObject* frame = AnimMenu::Find(mPackageName, kTreeFrame);
    if (n <= 1) {
        AnimMenu::Run(frame, "POS1");
        AnimMenu::Show(AnimMenu::Find(mPackageName, "LOOK_BACK_%d", 1), false);
    } else {
        AnimMenu::MarkForRender(frame);
        // The frame has two places: POS1 for the root alone and POS2 for any greater depth, so the
        // number here is fixed and not the level count.
        AnimMenu::RunN(frame, "POS%d", 2);
        AnimMenu::RunShow(AnimMenu::Find(mPackageName, "LOOK_BACK_%d", 1), appear ? "APPEAR" : "SHOW");
        AnimMenu::RunShow(AnimMenu::Find(mPackageName, "LOOK_BACK_%d", n), "SHOW");
    }
    FEObject* hint = AnimMenu::Find(mPackageName, kUpDownHint);
    const FEAnimMenuLevel* current = GetCurrentLevel();
    // With fewer than two rows there is nothing to move to, so the up and down hint is hidden.
    // When the menu is appearing with more rows, the hint is left as it is.
    if (current && current->GetCount() < 2) AnimMenu::Run(hint, "HIDE");
    else if (!appear) AnimMenu::Run(hint, "SHOW");
}

void FEAnimMenu::SetTitle(const char* text) {
    char* copy = CopyTitle(text);
    delete[] mTitle;
    mTitle = copy;
    FEObject* title = AnimMenu::Find(mPackageName, kTitleText);
    FEObject* backing = AnimMenu::Find(mPackageName, kTitleBacking);
    // The text is stored by now, but if either object is missing neither is changed.
    if (title == nullptr || backing == nullptr) return;
    // Plain text is written only when no real label hash is set. With one, the title object
    // already has its string from SetTitleHash.
    if (mTitleHash == 0 || mTitleHash == FETreeDataNode::kNoLabelHash) {
        char16_t wide[128];
        int n = 0;
        // At most 127 characters fit before the terminator. The cast through unsigned char keeps
        // bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
        for (; text && text[n] && n < 127; ++n) wide[n] = static_cast<unsigned char>(text[n]);
        wide[n] = 0;
        FE::String::SetString(title, wide);
    }
    // The title's right edge is measured with its font: an unmeasurable one
    // leaves the backing as it is.
    constexpr float kUnmeasured = -1.0e30f;
    float textRight = kUnmeasured, y = 0.0f;
    FE::Object::GetBottomRight(title, textRight, y);
    if (textRight == kUnmeasured) return;
    float backLeft = 0.0f, backTop = 0.0f, backRight = 0.0f;
    FE::Object::GetTopLeft(backing, backLeft, backTop);
    FE::Object::GetBottomRight(backing, backRight, y);
    // The backing only ever grows. With its right edge at 300 and the text ending at 295, the gap
    // of 5 is below the margin of 10, so the width gains (295 - 300) + 10 = 5.
    if (backRight - textRight >= kTitleMargin) return;
    float w = 0.0f, h = 0.0f;
    FE::Object::GetSize(backing, w, h);
    FE::Object::SetSize(backing, w + (textRight - backRight) + kTitleMargin, h);
    // The left edge read before the resize is set again, so the added width goes to the right.
    FE::Object::SetTopLeftX(backing, backLeft);
}

void FEAnimMenu::SetTitleHash(u32 hash) {
    // The hash must be stored before SetTitle runs, because SetTitle uses it to decide whether to
    // write the text itself.
    mTitleHash = hash;
    FE::String::SetLanguageHash(AnimMenu::Find(mPackageName, kTitleText), hash);
    SetTitle(Localize::GetLocalizedString(hash));
}

// ---- State ------------------------------------------------------------------------

FEAnimMenuStateData* FEAnimMenu::GetStateData() const {
    // Takes a deep snapshot: levels, preview and title are copies, so it can outlive the menu.
    // mBusy and the template count are left out; Init pushes the templates again as it adds
    // levels.
    auto* s = new FEAnimMenuStateData;
    // The list object itself marks the end; it is compared as a const bNode because this method is
    // const.
    for (FEAnimMenuLevel* l = mLevels.GetHead(); l != static_cast<const bNode*>(&mLevels); l = l->GetNext())
        s->mLevels.AddTail(l->GetStateData());
    s->mPreview = mPreview ? mPreview->GetStateData() : nullptr;
    s->mDepth = mDepth;
    s->mPreviewEnabled = mPreviewEnabled;
    s->mTreeInputEnabled = mTreeInputEnabled;
    s->mTitleHash = mTitleHash;
    s->mTitle = CopyTitle(mTitle);
    return s;
}

// Reads the state without taking ownership. Levels are appended to those present, so it is meant
// for a menu that has none. A null state changes nothing.
void FEAnimMenu::Init(const FEAnimMenuStateData* s) {
    if (s == nullptr) return;
    for (FEAnimMenuLevelStateData* l = s->mLevels.GetHead(); l != static_cast<const bNode*>(&s->mLevels); l = l->GetNext())
        AddLevelToLevelList(new FEAnimMenuLevel(l, this));
    if (s->mPreview) {
        delete mPreview;
        mPreview = new FEAnimMenuLevel(s->mPreview, this);
    }
    mDepth = s->mDepth;
    mPreviewEnabled = s->mPreviewEnabled;
    mTreeInputEnabled = s->mTreeInputEnabled;
    FEAnimMenuLevel* current = GetCurrentLevel();
    // The current level is entered before the preview, which is placed beside the current level's
    // highlighted row.
    if (current) current->Enter(true);
    if (mPreview && current) mPreview->EnterPreview(current->GetHighlightedIndex() + 1, true);
    // The hash is preferred because it looks the title up in the language now in use; the saved
    // text serves only when there was no hash.
    if (s->mTitleHash != 0) SetTitleHash(s->mTitleHash);
    else if (s->mTitle) SetTitle(s->mTitle);
    UpdateNavBar(true);
}

// ---- Messages ---------------------------------------------------------------------

void FEAnimMenu::ShowPreview() {
    FEAnimMenuLevel* current = GetCurrentLevel();
    if (mPreview == nullptr || current == nullptr) return;
    mPreview->EnterPreview(current->GetHighlightedIndex() + 1, true);
    current->OnEnterPreview();
}

void FEAnimMenu::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    FEAnimMenuLevel* current = GetCurrentLevel();
    // This gates only the pad messages. The others must pass while the menu is busy, since
    // kLevelReentered is what clears mBusy here.
    const bool input = mTreeInputEnabled && !mBusy;
    switch (message) {
    case kPadUp:
    case kPadDown:
        if (!input) return;
        MenuScreen::NotificationMessage(message, object, param1, param2);
        if (current) current->NotificationMessage(message, object, param1, param2);
        return;
    case kPadRight:
        if (!input) return;
        MenuScreen::NotificationMessage(message, object, param1, param2);
        // With previews off a value is being edited, so the press belongs to the level and its
        // editor instead of moving through the tree.
        if (!mPreviewEnabled) {
            if (current) current->NotificationMessage(message, object, param1, param2);
        } else if (mPreview && current && current->IsCurrentNodeEnabled()) {
            // The row is selected while this level is still current; GoForward then puts the
            // preview on top. GoForward does nothing if no preview is left after the selection.
            current->Select();
            GoForward();
            FESound::Play(kSoundRight);
        } else {
            FESound::Play(kSoundBlockedRight);
        }
        return;
    case kPadAccept: {
        if (!input || current == nullptr || current->GetHighlightedNode() == nullptr) return;
        MenuScreen::NotificationMessage(message, object, param1, param2);
        // The level may re-offer a preview when it selects (the flow answers).
        const bool enabled = current->IsCurrentNodeEnabled();
        // The enabled state is read before Select, which may change the row, while mPreview is
        // tested after it, so a preview offered during the selection is entered at once. A
        // disabled row is still selected but never stepped into.
        current->Select();
        if (mPreviewEnabled && mPreview && enabled) {
            GoForward();
            FESound::Play(kSoundRight);
        } else {
            FESound::Play(kSoundAccept);
        }
        return;
    }
    case kPadLeft:
    case kPadBack:
        if (!input) return;
        MenuScreen::NotificationMessage(message, object, param1, param2);
        if (!mPreviewEnabled) {
            // While editing, left and back go to the level. Otherwise they step out, and at the
            // root they do nothing more and make no sound here.
            if (current) current->NotificationMessage(message, object, param1, param2);
        } else if (mLevels.CountElements() >= 2) {
            GoBack();
            FESound::Play(kSoundLeft);
        }
        return;
    case kSubDelay:
        ShowPreview();
        return;
    case kLevelReentered:
        if (current) {
            current->Enter(false);
            current->HighlightCurNode();
            current->OnEnterPreview();
        }
        // Cleared even when there is no current level, so pad input cannot stay blocked.
        mBusy = false;
        return;
    case kPreviewRows:
    case kOptionsPreviewRows:
        // These messages concern the preview's rows, so they go to the preview and not to the
        // current level.
        if (mPreview) mPreview->NotificationMessage(message, object, param1, param2);
        return;
    default:
        MenuScreen::NotificationMessage(message, object, param1, param2);
        if (current) current->NotificationMessage(message, object, param1, param2);
        return;
    }
}
