/*
 * Walks the player through making a new profile or career file, as a state machine driven by task
 * results, buttons and the keyboard. States entered with ChangeState do their work in
 * HandleStateChange, dialog states put up their question or notice in HandleShowDialog, and the
 * input and result handlers pick the next state from mCurrentState. The usual path is search, name
 * entry for a profile, Create, SaveOrFinish and ExitFlow. mCurrent is the file being made and
 * mRequested the one asked for; when a career needs a profile first they differ, and ExitFlow runs
 * Start again for the career.
 */
#include "save/flows/memcard_create_flow.h"

#include "foundation/base/bstring.h"
#include "save/flows/memcard_op_flows.h"
#include "save/memcard_file.h"
#include "save/memcard_manager.h"
#include "save/zqf_memcard.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Uq::Memcard {

namespace {

constexpr u32 kCreateConfirmButtons[2] = {0x1A294DADu, 0x8098A54Cu};

} // namespace

bool IsAcceptableTypedName(const char* name, unsigned maxLength) {
    if (name == nullptr || name[0] == 0) return false;
    unsigned n = 0;
    for (const char* p = name; *p; ++p, ++n) {
        const char c = *p;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        // The length test runs on the character at index n, so a name of exactly maxLength passes:
        // with a limit of 8, EIGHT_8X reaches its terminator with n at 8 and is accepted, while a
        // ninth character is refused.
        if (!ok || n >= maxLength) return false;
    }
    return true;
}

// Both pointers start on the same file. Start may move mCurrent to the profile, and ExitFlow sets
// it back to mRequested.
FEMemcardCreateStateManager::FEMemcardCreateStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mCurrent(file), mRequested(file) {}

FEMemcardCreateStateManager* FEMemcardCreateStateManager::CreateInstance(FEStateManager* parent, IMemcardFile* file,
                                                                         int mode) {
    return new FEMemcardCreateStateManager(parent, file, mode);
}

// The status is read afresh at each call, so the answer can change between the search and the
// save.
bool FEMemcardCreateStateManager::UsableCard() const {
    const int status = Services().GetLastStatus();
    return status == 0 || status == 9;
}
bool FEMemcardCreateStateManager::CanEnableAutosave() const { return UsableCard(); }
bool FEMemcardCreateStateManager::ShowAutoSavePromptsInCreateFlow() const { return IsProfile() && UsableCard(); }
// A career is saved here only in boot mode; in the other mode it leaves created but unsaved.
bool FEMemcardCreateStateManager::SaveInCreateFlow() const {
    return (mEntryPoint == kModeBoot || IsProfile()) && UsableCard();
}

void FEMemcardCreateStateManager::ResetToDefault() {
    if (mCurrent == nullptr) return;
    mCurrent->ResetToDefault();
    mCurrent->SetLoaded(true);
    mCurrent->SetValid(false);
}

// The first test matches only while a profile is made on behalf of a career. Once ExitFlow has
// moved mCurrent to the career, IsProfile is false and the last pair of texts applies.
u32 FEMemcardCreateStateManager::GetConfirmCreateMsgHash() const {
    if (mRequested && mRequested->GetFileSaveType() == 1 && IsProfile()) return 0x5836B63Au;
    const bool loaded = mCurrent && mCurrent->IsLoaded();
    if (IsProfile()) return loaded ? 0x8B705270u : 0x03910E7Fu;
    return loaded ? 0x22C42871u : 0x7C90E034u;
}
u32 FEMemcardCreateStateManager::GetContinueWithoutSaving() const { return IsProfile() ? 0x2277B4EDu : 0x50676163u; }
u32 FEMemcardCreateStateManager::GetNoFreeSlotsMsgHash() const {
    return IsProfile() ? kTextNoFreeProfileSlot : kTextNoFreeCareerSlot;
}
int FEMemcardCreateStateManager::GetMaxNumberOfEntries() const { return IsProfile() ? 1 : MemcardCareer::kSlots; }

void FEMemcardCreateStateManager::Start() {
    // Start runs again for a restart and for the career after the profile, so an exit code left by
    // the earlier pass is cleared.
    mExitCode = kMCExitDone;
    IMemcardFile* profile = ActiveProfileFile();
    // On the second pass Create has already marked the profile loaded, so mCurrent stays on the
    // career. Without that mark the flow would turn back to the profile.
    if (mRequested && mRequested->GetFileSaveType() == 1 && profile && !profile->IsLoaded()) mCurrent = profile;
    if (mContinuing && Services().GetLastStatus() != 0) {
        // No usable card for the career after the new profile: it is played
        // without a file, under the first slot's name.
        Services().SetCareerName("01");
        if (IMemcardFile* career = ActiveCareerFile()) career->SetLoaded(true);
        ExitFlow(kMCExitCreatedUnsaved);
        return;
    }
    if (ShowCreateConfirmation()) ShowDialog(kStateConfirm);
    else ChangeState(kStateSearch);
}

void FEMemcardCreateStateManager::HandleStateChange() {
    MCFlowServices& s = Services();
    switch (mCurrentState) {
    case kStateNameEntry: {
        const unsigned length = s.GetMaxFilenameLength() & 0xFFFFu;
        // The room counts the terminator and never exceeds the buffer: a limit of 8 gives 9, and a
        // limit of 40 gives 32, which keeps 31 characters of the suggested name.
        const unsigned room = length + 1 < sizeof mName ? length + 1 : unsigned(sizeof mName);
        std::snprintf(mName, room, "%s", s.Text(kTextSuggestedName));
        HideAutosaveIcon();
        if (!s.IsKeyboardOpen()) s.ShowKeyboard(mName, kTextKeyboardTitle, length);
        break;
    }
    case kStateRestart: Start(); break;
    case kStateCreate: Create(); break;
    case kStateEmptyNameTyped: ShowDialog(kStateEmptyName); break;
    case kStateSearch:
        // Boot mode starts no search, so the found entries must already be there from one that ran
        // before this flow.
        if (mEntryPoint == kModeBoot) ChangeState(kStateSearchDone);
        else s.FindAllEntries(mCurrent);
        break;
    case kStateSearchDone:
        // One found profile already reaches the profile limit, so the notice comes up before the
        // player is asked for a name.
        if (s.GetFoundCount() >= GetMaxNumberOfEntries()) ShowDialog(kStateNoFreeSlot);
        else if (ShowAutoSavePromptsInCreateFlow()) ShowDialog(kStateFirstWarning);
        else ChangeState(IsProfile() ? kStateNameEntry : kStateCreate);
        break;
    case kStateBackToConfirm: ShowDialog(kStateConfirm); break;
    case kStateBackToContinue: ShowDialog(kStateContinueQuestion); break;
    case kStateSaveOrFinish: SaveOrFinish(); break;
    default: break;
    }
}

void FEMemcardCreateStateManager::Create() {
    MCFlowServices& s = Services();
    if (mCurrent == nullptr) {
        ExitFlow(kMCExitFailed);
        return;
    }
    ResetToDefault();
    if (IsProfile()) {
        const char* typed = s.GetTypedText();
        // Autosave stays off until SaveOrFinish has checked the card again.
        s.SetAutosaveOption(0);
        s.SetProfileName(typed);
        mCurrent->SetLoaded(true);
        mCurrent->ResetAutosaveTrackingVars();
        mCurrent->InitFilename(typed);
        if (ShowAssistDialogInCreateFlow()) ShowDialog(kStateAssist);
        else ChangeState(kStateSaveOrFinish);
        return;
    }
    mCurrent->SetLoaded(true);
    mCurrent->ResetAutosaveTrackingVars();
    std::vector<const char*> taken;
    // Collects the names in use until GetFoundEntry returns null. The vector holds pointers, not
    // copies, so the names must stay valid through the InitCareerFileName call.
    for (int i = 0; const MemcardEntry* e = s.GetFoundEntry(i); ++i) taken.push_back(e->mName);
    // The cast relies on the profile branch having returned above: what gets here is taken to be a
    // career.
    if (!static_cast<MemcardCareer*>(mCurrent)->InitCareerFileName(taken)) {
        ShowDialog(kStateNoFreeSlot);
        return;
    }
    s.SetCareerName(mCurrent->GetNonPrefixFilename());
    // The state given with the child is what HandleChildFlowDone tests when the child ends; from
    // there the flow reaches SaveOrFinish just as the else branch does.
    if (s.GetLastStatus() == 0)
        PushMCChildManager(FEMemcardFindOldEntriesStateManager::CreateInstance(this), kStateFindOldEntries);
    else ChangeState(kStateSaveOrFinish);
}

void FEMemcardCreateStateManager::SaveOrFinish() {
    MCFlowServices& s = Services();
    if (SaveInCreateFlow()) {
        if (IsProfile()) s.SetAutosaveOption(1);
        PushMCChildManager(FEMemcardSaveStateManager::CreateInstance(this, mCurrent, 3), kStateSaving);
        return;
    }
    // With the default rules this point is reached by a career outside boot mode, or by a file on
    // an unusable card. On a usable card the career leaves the autosave option as it was.
    if (!CanEnableAutosave()) s.SetAutosaveOption(0);
    else if (IsProfile()) s.SetAutosaveOption(1);
    ExitFlow(kMCExitCreatedUnsaved);
}

void FEMemcardCreateStateManager::HandleShowDialog() {
    MCFlowServices& s = Services();
    // ExitFlow will not leave while this is set, so the default case below clears it again for a
    // state that has no dialog.
    mDialogUp = true;
    // The icon belongs to the two autosave warnings and stays up from the first to the second.
    if (mCurrentState != kStateFirstWarning && mCurrentState != kStateSecondWarning) HideAutosaveIcon();
    switch (mCurrentState) {
    case kStateAssist:
        s.ShowKeyedDialog(kTextAssistQuestion, kTextAssistOptions[0], kTextAssistOptions[1], kTextAssistOptions[2]);
        break;
    case kStateFirstWarning:
        ShowAutosaveIcon();
        s.ShowOk(kTextFirstAutosaveWarning);
        break;
    case kStateSecondWarning: s.ShowOk(kTextSecondAutosaveWarning); break;
    case kStateAutosaveOff: s.ShowOk(kTextAutosaveOff); break;
    case kStateConfirm:
        // The same condition picks the special text in GetConfirmCreateMsgHash, so the text and
        // its buttons must change together.
        if (mRequested && mRequested->GetFileSaveType() == 1 && IsProfile())
            s.ShowKeyedDialog(GetConfirmCreateMsgHash(), kCreateConfirmButtons[0], kCreateConfirmButtons[1], 0);
        else s.ShowYesNo(GetConfirmCreateMsgHash());
        break;
    case kStateContinueQuestion: s.ShowYesNo(GetContinueWithoutSaving()); break;
    case kStateEmptyName: s.ShowOk(kTextEmptyName); break;
    case kStateNoFreeSlot: s.ShowOk(GetNoFreeSlotsMsgHash()); break;
    default: mDialogUp = false; break;
    }
}

// The initial option is set once the dialog's screen has been built. A level outside 0 to 2 leaves
// the screen's own choice.
void FEMemcardCreateStateManager::HandleScreenConstructed(MenuScreen*) {
    if (mCurrentState != kStateAssist) return;
    const int level = Services().GetAssistLevel();
    if (level >= 0 && level <= 2) Services().SetDialogInitialOption(level);
}

void FEMemcardCreateStateManager::HandleButtonPressed(u32 hash) {
    // Cleared before the switch, because the exits below end in ExitFlow, which returns early
    // while a dialog is marked as up.
    mDialogUp = false;
    if (IsMemcardDialogUp()) return OnMessageDone(hash);
    MCFlowServices& s = Services();
    switch (mCurrentState) {
    case kStateAssist: {
        const int level = hash == s.GetDialogButtonHash(0) ? 0 : hash == s.GetDialogButtonHash(1) ? 1 : 2;
        s.SetAssistLevel(level);
        PopForward(kStateSaveOrFinish);
        break;
    }
    case kStateFirstWarning:
        if (ShowSecondAutosaveWarning()) ShowDialog(kStateSecondWarning);
        else ChangeState(kStateNameEntry);
        break;
    case kStateSecondWarning: ChangeState(kStateNameEntry); break;
    case kStateAutosaveOff:
    case kStateEmptyName:
    case kStateNoFreeSlot: HandlePadBack(); break;
    case kStateConfirm:
        if (IsYesButton(hash)) ChangeState(kStateSearch);
        else HandlePadBack();
        break;
    case kStateContinueQuestion:
        // Yes ends the whole flow: ExitFlow treats this state as final even when a career is still
        // waiting behind the profile.
        if (IsYesButton(hash)) ExitFlow(kMCExitFailed);
        else HandlePadBack();
        break;
    default: break;
    }
}

// The keyboard's accept. Only a name the card can carry goes on; anything
// else brings the notice and then the keyboard again.
void FEMemcardCreateStateManager::HandlePadButton(int button) {
    if (button != 5 || mCurrentState != kStateNameEntry) return;
    MCFlowServices& s = Services();
    s.PlaySound(kSoundAccept);
    const char* typed = s.GetTypedText();
    if (!IsAcceptableTypedName(typed, s.GetMaxFilenameLength() & 0xFFFFu)) PopForward(kStateEmptyNameTyped);
    else PopForward(kStateCreate);
}

void FEMemcardCreateStateManager::HandlePadBack() {
    mDialogUp = false;
    switch (mCurrentState) {
    case kStateFirstWarning:
    case kStateSecondWarning:
        if (ShowCreateConfirmation()) ShowDialog(kStateConfirm);
        else ExitFlow(kMCExitFailed);
        break;
    case kStateAutosaveOff:
        Services().SetAutosaveOption(0);
        ExitFlow(kMCExitCreatedUnsaved);
        break;
    case kStateConfirm:
        if (ShowContinueWithoutSaving()) PopBack(kStateBackToContinue);
        else ExitFlow(kMCExitFailed);
        break;
    case kStateContinueQuestion: PopBack(kStateBackToConfirm); break;
    case kStateNameEntry:
        // Restart goes back through Start, which asks the confirmation again.
        if (ShowCreateConfirmation()) PopForward(kStateRestart);
        else ExitFlow(kMCExitFailed);
        break;
    case kStateEmptyName: PopBack(kStateNameEntry); break;
    case kStateNoFreeSlot: ExitFlow(kMCExitFailed); break;
    default: break;
    }
}

void FEMemcardCreateStateManager::HandleFindEntriesDone(int) {
    // A result that arrives in another state is ignored, so a late answer cannot pull the flow
    // back to the end of the search.
    if (mCurrentState == kStateSearch) ChangeState(kStateSearchDone);
}

void FEMemcardCreateStateManager::HandleFailed(int, int) {
    // A failed search counts as an empty card.
    if (mCurrentState == kStateSearch) {
        ChangeState(kStateSearchDone);
        return;
    }
    mExitCode = kMCExitFailed;
    ShowDialog(kStateAutosaveOff);
}

void FEMemcardCreateStateManager::HandleChildFlowDone(int code) {
    // Cleared first because the next step may push a new child: SaveOrFinish can start the save,
    // and that pointer must not be wiped afterwards.
    mMCChild = nullptr;
    if (mCurrentState == kStateSaving) {
        if (code == kMCExitDone) {
            ExitFlow(kMCExitDone);
        } else {
            mExitCode = kMCExitCreatedUnsaved;
            ShowDialog(kStateAutosaveOff);
        }
    } else if (mCurrentState == kStateFindOldEntries) {
        ChangeState(kStateSaveOrFinish);
    }
}

void FEMemcardCreateStateManager::ExitFlow() {
    HideAutosaveIcon();
    // Recorded before the early return, so that an exit asked for under an open dialog is
    // remembered.
    mExitRequested = true;
    if (mDialogUp) return;
    // The types differ while a profile (0) is being made for a career (1). A failure or the
    // continue question still ends the flow at that point.
    const bool same = mCurrent == nullptr || mRequested == nullptr ||
                      mCurrent->GetFileSaveType() == mRequested->GetFileSaveType();
    if (same || mCurrentState == kStateContinueQuestion || mExitCode == kMCExitFailed) {
        Exit(true);
        return;
    }
    // The profile is made: on with the career the flow was asked for.
    mExitRequested = false;
    // Set before Start, which reads it to decide whether the career is played without a file. Both
    // file pointers are equal from here on, so the next ExitFlow leaves.
    mContinuing = true;
    mCurrent = mRequested;
    Start();
}

FEMemcardFindOldEntriesStateManager* FEMemcardFindOldEntriesStateManager::CreateInstance(FEStateManager* parent) {
    return new FEMemcardFindOldEntriesStateManager(parent);
}

void FEMemcardFindOldEntriesStateManager::ExitFlow() {
    if (mMessageKept && Services().IsDialogOpen()) {
        mMessageKept = false;
        PopBack(5);
        return;
    }
    MCStateManager::ExitFlow();
}

} // namespace Uq::Memcard
