/*
 * Lets the player browse the careers or profile found on the memory card and hands the chosen one
 * to a child flow that loads, saves, deletes or reads its details. HandleStateChange starts the
 * work of a state, and the matching completion callback picks the next one. Monitoring is switched
 * on first, then the card is searched, then the list is built: as an added menu level, or at boot
 * on a pushed screen. ExitFlow leads back out by switching monitoring off and closing the added
 * level, and the final exit waits for a screen tick.
 */
#include "save/flows/memcard_tree_flow.h"

#include "fe/engine/fe_object_api.h"
#include "fe/engine/localizer.h"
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

constexpr const char* kTreeFileInfoGroup = "FILE_INFO_GROUP";

} // namespace

FEMemcardTreeStateManager::FEMemcardTreeStateManager(FEStateManager* parent, IMemcardFile* file, int mode)
    : MCStateManager(parent, mode), mFile(file) {}

FEMemcardTreeStateManager* FEMemcardTreeStateManager::CreateInstance(FEStateManager* parent, IMemcardFile* file,
                                                                     int mode) {
    return new FEMemcardTreeStateManager(parent, file, mode);
}

bool FEMemcardTreeStateManager::IsCareer() const { return mFile && mFile->GetFileSaveType() == 1; }

// A null file counts as type -1, which matches neither career (1) nor profile (0), so this and the
// next three text getters return 0.
u32 FEMemcardTreeStateManager::GetLoadTitleHash() const {
    const int t = mFile ? mFile->GetFileSaveType() : -1;
    return t == 1 ? 0x7BFA1320u : t == 0 ? 0x0B6392FFu : 0u;
}
u32 FEMemcardTreeStateManager::GetExitWithoutLoadHash() const {
    const int t = mFile ? mFile->GetFileSaveType() : -1;
    return t == 1 ? 0xED2BE874u : t == 0 ? 0xA2D012D3u : 0u;
}
u32 FEMemcardTreeStateManager::GetNoSaveDataFound() const {
    const int t = mFile ? mFile->GetFileSaveType() : -1;
    return t == 1 ? 0xB217E1C4u : t == 0 ? 0xA0783CFCu : 0u;
}
u32 FEMemcardTreeStateManager::GetTooManyMsgHash() const {
    const int t = mFile ? mFile->GetFileSaveType() : -1;
    return t == 1 ? 0x5CEF63AFu : t == 0 ? 0xAE5EF241u : 0u;
}
// The limit is also how many rows can be opened. A null file or another type gives 0, so nothing
// is listed for it.
int FEMemcardTreeStateManager::GetMaxNumberOfEntries() const {
    const int t = mFile ? mFile->GetFileSaveType() : -1;
    return t == 1 ? MemcardCareer::kSlots : t == 0 ? 1 : 0;
}

// Caps the search result at the limit. With three profiles found and a limit of 1 this is 1, so
// the list still works after the player dismisses the too-many message.
int FEMemcardTreeStateManager::Listed() const {
    const int n = Services().GetFoundCount(), m = GetMaxNumberOfEntries();
    return n < m ? n : m;
}

// Null means that the row holds no existing save. Callers rely on this both to refuse a bad index
// and to recognise the new-slot row, which sits just past the listed entries.
const char* FEMemcardTreeStateManager::EntryName(int i) const {
    if (i < 0 || i >= Listed()) return nullptr;
    const MemcardEntry* e = Services().GetFoundEntry(i);
    return e ? e->mName : nullptr;
}

// Row numbers must stay equal to entry numbers, because a selected row is looked up with
// EntryName. A missing name therefore ends the list instead of being skipped, which would shift
// the later rows.
void FEMemcardTreeStateManager::AddEntryLabels(MCTreeLabels& labels) const {
    const MCFlowServices& s = Services();
    for (int i = 0; i < Listed(); ++i) {
        const char* name = EntryName(i);
        if (name == nullptr) break;
        // Holds 26 characters and the terminator; a longer label is cut. The cut affects the
        // display alone, since files are opened by the entry's name and not by its label.
        char label[27];
        if (IsCareer()) std::snprintf(label, sizeof label, "%s %s", s.Text(kTextCareerLabel), name);
        else bSafeStrCpy(label, name, sizeof label);
        labels.Add(label);
    }
}

void FEMemcardTreeStateManager::BuildRoot() {
    MCTreeLabels labels;
    AddEntryLabels(labels);
    if (MCTreeScreen* screen = Screen()) screen->AddLevel(labels);
}

void FEMemcardTreeStateManager::BuildPreview() {
    MCTreeLabels labels;
    AddEntryLabels(labels);
    // The extra row gets the index Listed(). With two careers listed, rows 0 and 1 are saves and
    // row 2 is the new slot, for which EntryName(2) returns null.
    if (IsCareer() && IsSaveMode() && labels.mCount < GetMaxNumberOfEntries()) labels.Add(Services().Text(kTextNewSlot));
    if (MCTreeScreen* screen = Screen()) screen->SetPreview(labels);
}

void FEMemcardTreeStateManager::QueueToScreen(const char* message) {
    if (MCTreeScreen* screen = Screen()) Services().QueuePackageMessage(FE::String::HashString("%s", message), screen->GetPackageName());
}

void FEMemcardTreeStateManager::HideFileInfo() {
    if (MCTreeScreen* screen = Screen()) Services().RunObjectScript(screen->GetPackageName(), kTreeFileInfoGroup, "HIDE");
}

void FEMemcardTreeStateManager::SetInput(bool enabled) {
    if (MCTreeScreen* screen = Screen()) screen->SetInputEnabled(enabled);
}

// Also the restart point of a refresh, so it resets the level count and the details flag before
// monitoring is switched on again.
void FEMemcardTreeStateManager::Start() {
    mPreviewLevels = 0;
    if (IsCareer() && Screen()) QueueToScreen("HIDE_EXPANDED");
    mDetailsShown = false;
    SetupHelp();
    ChangeState(kStateMonitorOn);
}

// Closing a level the flow added goes through the menu's own animation; its
// end comes back as a highlight.
void FEMemcardTreeStateManager::Close(int afterState) {
    // A negative afterState means leave the flow. With no added level there is no closing
    // animation and so no highlight to wait for, and the next step is taken at once.
    MCTreeScreen* screen = Screen();
    if (screen && mPreviewLevels > 0) screen->Notify(kMsgCloseLevel);
    else if (afterState < 0) ExitFlow();
    else ChangeState(afterState);
}

void FEMemcardTreeStateManager::HandleStateChange() {
    MCFlowServices& s = Services();
    switch (mCurrentState) {
    case kStateClosing: Close(-1); break;
    case kStateRefreshClosing: Close(kStateMonitorOffRefresh); break;
    case kStateSearching:
        // At boot the auto-load's search is still in the manager: no second one.
        if (mEntryPoint == kModeBoot && s.GetFoundCount() > 0) {
            HandleFindEntriesDone(s.GetLastStatus());
        } else {
            SetInput(false);
            s.FindAllEntries(mFile);
        }
        break;
    case kStateBuild:
        SetInput(true);
        if (mEntryPoint == kModeBoot) {
            mBuilding = true;
            // An open dialog has to be popped first, and the pop carries the follow-up state.
            // Without a dialog there is nothing to pop, so the state is changed directly.
            if (s.IsDialogOpen()) PopBack(kStatePushOwnScreen);
            else ChangeState(kStatePushOwnScreen);
        } else {
            if (s.IsDialogOpen()) PopBack(kStateBuildPreview);
            else ChangeState(kStateBuildPreview);
        }
        break;
    case kStateDropOwnScreen:
        // The state names itself as the follow-up of the pop, so it is entered again until
        // mScreenCount reaches 0, and then the flow starts over.
        if (mScreenCount > 0) PopBack(kStateDropOwnScreen);
        else Start();
        break;
    case kStatePushOwnScreen: Push(kOwnMenuPackage, kStateOwnScreenWait); break;
    case kStateMonitorOn:
        SetInput(false);
        s.SetMonitor(1);
        break;
    case kStateMonitorOffLeave:
    case kStateMonitorOffRefresh:
        SetInput(false);
        // The entries are dropped before monitoring goes off, for leaving and refreshing alike.
        // HandleSetMonitorDone tells the two apart by the current state.
        s.ClearEntries();
        s.ShowMessages(true);
        s.SetMonitor(0);
        break;
    case kStateBuildPreview:
        BuildPreview();
        mPreviewLevels = 1;
        // Set before the level is opened, so that the highlight which follows can clear it. Until
        // then the details and delete buttons are ignored.
        mBuilding = true;
        if (MCTreeScreen* screen = Screen()) screen->Notify(kMsgOpenPreview);
        ChangeState(kStateBrowsing);
        break;
    default: break;
    }
}

void FEMemcardTreeStateManager::HandleSetMonitorDone(int status, int monitor) {
    SetInput(true);
    switch (mCurrentState) {
    case kStateMonitorOn:
        // Both a clean status and monitoring reported as on are needed before the search. When
        // monitoring is switched off, the result is not examined and the flow carries on either
        // way.
        if (status == 0 && monitor == 1) ChangeState(kStateSearching);
        else ExitFlow(kMCExitFailed);
        break;
    case kStateMonitorOffLeave: ChangeState(kStateClosing); break;
    case kStateMonitorOffRefresh:
        if (mEntryPoint == kModeBoot && mScreenCount > 0) PopBack(kStateDropOwnScreen);
        else Start();
        break;
    default: break;
    }
}

void FEMemcardTreeStateManager::HandleFindEntriesDone(int) {
    mDeleting = false;
    MCFlowServices& s = Services();
    const int n = s.GetFoundCount(), m = GetMaxNumberOfEntries();
    // The state is set before the dialog is shown, because the button handlers use it to tell
    // which dialog was answered. mDialogUp makes ExitFlow wait for that answer.
    if (n > m) {
        ChangeState(kStateTooMany);
        mDialogUp = true;
        s.ShowOk(GetTooManyMsgHash());
    } else if (n == m && ShowMaxSaveFilesReached() && (mEntryPoint == kModeHubSave || mEntryPoint == kModeMapSave)) {
        ChangeState(kStateMaxFiles);
        mDialogUp = true;
        s.ShowOk(kTextMaxFiles);
    } else if (n == 0 && (mEntryPoint == kModeLoad || mEntryPoint == kModeBoot)) {
        ChangeState(kStateNoData);
        mDialogUp = true;
        s.ShowOk(GetNoSaveDataFound());
    } else {
        ChangeState(kStateBuild);
    }
    SetupHelp();
}

void FEMemcardTreeStateManager::HandleScreenConstructed(MenuScreen*) {
    // Other screens may be constructed while this flow runs; only the one it pushed itself is
    // filled in.
    if (mCurrentState != kStateOwnScreenWait) return;
    MCFlowServices& s = Services();
    // At boot the list is the root of its own screen and not an added level, so Close has no
    // animation to wait for.
    mPreviewLevels = 0;
    BuildRoot();
    if (MCTreeScreen* screen = Screen()) {
        screen->SetTitle(s.Text(GetLoadTitleHash()));
        screen->ShowBHelp(true);
        s.PrintText(screen->GetPackageName(), kHintObject, s.Text(kTextTreeHint));
        s.SetObjectVisible(screen->GetPackageName(), kBootHiddenObject, false);
    }
    mBuilding = false;
    ChangeState(kStateBrowsing);
    SetupHelp();
}

void FEMemcardTreeStateManager::HandleEnterComplete() {
    if (mEntryPoint != kModeBoot) return;
    MCTreeScreen* screen = Screen();
    if (screen == nullptr) return;
    MCFlowServices& s = Services();
    screen->ResetHighlighted();
    screen->ShowBHelp(true);
    s.PrintText(screen->GetPackageName(), kHintObject, s.Text(kTextTreeHint));
    s.QueuePackageMessage(kMsgBootMenuShown, screen->GetPackageName());
    s.SetObjectVisible(screen->GetPackageName(), kBootHiddenObject, true);
    screen->ShowBHelp(true);
}

void FEMemcardTreeStateManager::HandleOptionHighlighted(u32) {
    MCTreeScreen* screen = Screen();
    // In the closing states a highlight means that the level's closing animation has ended, not
    // that the player moved. The count drops from 1 to 0, the level is deleted and the flow moves
    // on.
    if (mCurrentState == kStateClosing) {
        if (--mPreviewLevels <= 0 && screen) {
            screen->DeletePreviewLevel();
            ExitFlow();
        }
    } else if (mCurrentState == kStateRefreshClosing) {
        if (--mPreviewLevels <= 0 && screen) screen->DeletePreviewLevel();
        ChangeState(kStateMonitorOffRefresh);
    } else {
        SetupExpandedInfo();
    }
    mBuilding = false;
    // Moving to another row hides the expanded details and clears the flag, so that the details
    // button works again for the new row.
    if (Screen()) QueueToScreen("HIDE_EXPANDED");
    mDetailsShown = false;
    if (mCurrentState == kStateBrowsing) SetupHelp();
}

void FEMemcardTreeStateManager::HandleOptionSelected(u32 index, int) {
    if (mCurrentState != kStateBrowsing) return;
    // Input stays off while the child flow runs and comes back in HandleChildFlowDone. Every early
    // return below has to switch it on again itself, or the menu would stop responding.
    SetInput(false);
    const int i = int(index);
    if (mEntryPoint == kModeLoad || mEntryPoint == kModeBoot) {
        // Only a listed name is ever opened.
        const char* name = EntryName(i);
        if (name == nullptr || mFile == nullptr || !mFile->InitFilename(name)) {
            SetInput(true);
            return;
        }
        PushMCChildManager(new FEMemcardLoadStateManager(this, mFile, 0), kStateLoading);
        return;
    }
    if (!IsSaveMode() || mFile == nullptr) {
        SetInput(true);
        return;
    }
    MCFlowServices& s = Services();
    if (IsCareer()) {
        bool named;
        if (const char* name = EntryName(i)) {
            named = mFile->InitFilename(name); // overwrite that slot
        } else {
            // This is the new-slot row: the names in use are passed along when the file name for
            // the new career is made. The cast is valid because IsCareer has checked the save
            // type.
            std::vector<const char*> taken;
            for (int k = 0; k < Listed(); ++k) taken.push_back(EntryName(k));
            named = static_cast<MemcardCareer*>(mFile)->InitCareerFileName(taken);
        }
        if (!named) {
            SetInput(true);
            return;
        }
        // Done after the file has been named and before the save flow starts, so the career in use
        // carries the name of the slot being written.
        s.SetCareerName(mFile->GetNonPrefixFilename());
    } else if (!mFile->InitFilename(s.GetProfileName())) {
        SetInput(true);
        return;
    }
    PushMCChildManager(FEMemcardSaveStateManager::CreateInstance(this, mFile, 4), kStateSaving);
}

void FEMemcardTreeStateManager::HandlePadButton(int button) {
    MCFlowServices& s = Services();
    MCTreeScreen* screen = Screen();
    if (button == 4) {
        // The details of the highlighted career, read from its header.
        if (!IsCareer() || mCurrentState != kStateBrowsing || mExitRequested || mEntryPoint < 0 ||
            mEntryPoint > kModeMapSave || screen == nullptr || mBuilding || mDetailsShown)
            return;
        const char* name = EntryName(screen->GetOptionHighlighted());
        if (name == nullptr) return;
        s.PlaySound(kSoundDetails);
        SetInput(false);
        if (!mFile->InitFilename(name)) {
            SetInput(true);
            return;
        }
        PushMCChildManager(new FEMemcardLoadStateManager(this, mFile, FEMemcardLoadStateManager::kModeHeaderOnly),
                           kStateDetails);
    } else if (button == 5) {
        if (mEntryPoint != kModeLoad || screen == nullptr || mBuilding || mCurrentState != kStateBrowsing ||
            mExitRequested)
            return;
        const char* name = EntryName(screen->GetOptionHighlighted());
        if (name == nullptr) return;
        s.PlaySound(kSoundDelete);
        SetInput(false);
        // mFile needs no null check here: a null file gives a limit of 0, so EntryName would have
        // returned null above.
        if (!mFile->InitFilename(name)) {
            SetInput(true);
            return;
        }
        // Outlasts the deleting state: it is cleared when the next search finishes, and until then
        // HandleIsGameMode keeps answering yes to mode 24.
        mDeleting = true;
        PushMCChildManager(new FEMemcardDeleteStateManager(this, mFile, 0), kStateDeleting);
    }
}

void FEMemcardTreeStateManager::HandlePadLeft(u32) {
    // Left closes the added level like the back button. At boot the list is the root level, and
    // back would raise the leave question instead.
    if (mCurrentState == kStateBrowsing && mEntryPoint != kModeBoot) HandlePadBack();
}

void FEMemcardTreeStateManager::HandlePadBack() {
    mDialogUp = false;
    // An exit that was requested while a dialog was up is resumed here, once the player has
    // dismissed the dialog.
    if (mExitRequested) {
        ExitFlow();
        return;
    }
    switch (mCurrentState) {
    case kStateBrowsing:
        if (mEntryPoint == kModeBoot) {
            ShowDialog(kStateLeaveQuestion);
        } else {
            // The level is deleted at once, without the closing animation. The count must drop
            // with it, from 1 to 0, or Close would later wait for the highlight of a level that is
            // gone.
            --mPreviewLevels;
            if (MCTreeScreen* screen = Screen()) screen->DeletePreviewLevel();
            ExitFlow(kMCExitFailed);
        }
        break;
    case kStateTooMany:
    // Both messages are notices and do not end the flow: the list is built after them, capped by
    // Listed().
    case kStateMaxFiles: PopBack(kStateBuild); break;
    case kStateLeaveQuestion: PopBack(kStateBrowsing); break;
    case kStateNoData: ExitFlow(kMCExitFailed); break;
    default: break;
    }
}

void FEMemcardTreeStateManager::HandleButtonPressed(u32 hash) {
    mDialogUp = false;
    // A message of the memory-card layer takes the button first; the flow's own dialogs are
    // handled when none is up.
    if (IsMemcardDialogUp()) return OnMessageDone(hash);
    switch (mCurrentState) {
    case kStateTooMany:
    case kStateMaxFiles:
    case kStateNoData: HandlePadBack(); break;
    case kStateLeaveQuestion:
        if (IsYesButton(hash)) ExitFlow(kMCExitFailed);
        else HandlePadBack();
        break;
    default: break;
    }
}

void FEMemcardTreeStateManager::HandleShowDialog() {
    mDialogUp = true;
    MCFlowServices& s = Services();
    switch (mCurrentState) {
    case kStateTooMany: s.ShowOk(GetTooManyMsgHash()); break;
    case kStateMaxFiles: s.ShowOk(kTextMaxFiles); break;
    case kStateLeaveQuestion: s.ShowYesNo(GetExitWithoutLoadHash()); break;
    case kStateNoData: s.ShowOk(GetNoSaveDataFound()); break;
    // States without a dialog take the flag back, since leaving it set would hold up ExitFlow for
    // an answer that cannot come.
    default: mDialogUp = false; break;
    }
}

void FEMemcardTreeStateManager::HandleChildFlowDone(int code) {
    mMCChild = nullptr;
    SetInput(true);
    switch (mCurrentState) {
    case kStateDetails:
        // The expanded part is shown after a successful header read only. A changed card ends the
        // flow, while other results return to the list.
        if (Screen() && code == kMCExitDone) QueueToScreen("SHOW_EXPANDED");
        SetupExpandedInfo();
        mDetailsShown = true;
        if (code == kMCExitCardChanged) ExitFlow(kMCExitCardChanged);
        else ChangeState(kStateBrowsing);
        return;
    case kStateLoading:
        // A loaded career leaves with a code of its own, so the parent can tell it from a loaded
        // profile, which passes on the child's plain done code.
        if (IsCareer() && code == kMCExitDone) {
            ExitFlow(kMCExitCareerLoaded);
            return;
        }
        break;
    default: break;
    }
    // Cancelling returns to the list only if the last card operation reported status 0. Everything
    // else, a finished save or delete included, ends the flow with the child's code.
    if (code == kMCExitCancelled && Services().GetLastStatus() == 0) ChangeState(kStateBrowsing);
    else ExitFlow(code);
}

// Runs more than once per exit. The first call outside a dialog switches monitoring off; after
// that the closing state calls it again, and this time it marks the exit as pending. With a dialog
// up it just records the request, and HandlePadBack calls it again.
void FEMemcardTreeStateManager::ExitFlow() {
    HideFileInfo();
    mExitRequested = true;
    Services().ClearEntries();
    if (mDialogUp) return;
    if (mCurrentState == kStateClosing) mExitPending = true;
    else ChangeState(kStateMonitorOffLeave);
}

// The exit is put off to a tick because ExitFlow can be called from inside a highlight handler
// that goes on using the flow's members and screen afterwards. Clearing the flag first makes the
// exit run once.
void FEMemcardTreeStateManager::HandleScreenTick() {
    if (!mExitPending) return;
    mExitPending = false;
    Exit(true);
}

void FEMemcardTreeStateManager::HandleFlowDone() {
    if (mEntryPoint != kModeBoot) HideFileInfo();
}

void FEMemcardTreeStateManager::HandleCardRemoved() {
    // Once leaving has begun, card events and failures are ignored, so they cannot restart the
    // exit or replace its code.
    if (!mExitRequested) ExitFlow(kMCExitCardChanged);
}
void FEMemcardTreeStateManager::HandleCardChanged(int, int) {
    if (!mExitRequested) ExitFlow(kMCExitCardChanged);
}
void FEMemcardTreeStateManager::HandleFailed(int, int) {
    if (!mExitRequested) ExitFlow(kMCExitFailed);
}

bool FEMemcardTreeStateManager::HandleIsGameMode(int mode) const {
    const int st = mCurrentState, m = mEntryPoint;
    // Modes 24, 25 and 26 are the ones the delete, load and save flows answer to. The tree answers
    // for a running child and also for its own purpose: opened for loading, it says yes to 25
    // while browsing but no while deleting.
    if (mode == 24) return st == kStateDeleting || mDeleting;
    if (mode == 25) {
        if (st == kStateLoading || st == kStateDetails) return true;
        if (m == kModeBoot) return true;
        return m == kModeLoad && st != kStateDeleting;
    }
    if (mode == 26) {
        if (st == kStateSaving) return true;
        return IsSaveMode() && st != kStateLoading && st != kStateDetails;
    }
    return false;
}

void FEMemcardTreeStateManager::SetupHelp() {
    MCFlowServices& s = Services();
    MCTreeScreen* screen = Screen();
    if (screen == nullptr) return;
    if (mEntryPoint == kModeLoad) {
        // With nothing found there is nothing to delete, so the help is left as it was.
        if (s.GetFoundCount() < 1) return;
        screen->ShowYHelp(true);
        for (u32 object : kDeleteHelpObjects) s.PrintText(screen->GetPackageName(), object, s.Text(kTextDeleteHelp));
    } else {
        screen->ShowYHelp(false);
    }
}

void FEMemcardTreeStateManager::SetupExpandedInfo() {
    MCFlowServices& s = Services();
    MCTreeScreen* screen = Screen();
    if (screen == nullptr) return;
    const int i = screen->GetOptionHighlighted();
    // Details exist for a listed career only. On the new-slot row, or for a profile, the entry
    // stays null and the information group is hidden.
    const MemcardEntry* e = i >= 0 && i < Listed() && IsCareer() ? s.GetFoundEntry(i) : nullptr;
    const char* package = screen->GetPackageName();
    if (e == nullptr) {
        s.RunObjectScript(package, kTreeFileInfoGroup, "HIDE");
        return;
    }
    FE::String::SNPrintf(mEntryLine, sizeof mEntryLine, "%s %s", s.Text(kTextCareerLabel), e->mName);
    const int seconds = e->mHour * 3600 + e->mMinute * 60 + e->mSecond;
    char time[48], date[48], stamp[64], completion[64], location[64];
    Localizer::LocalizerManager::FormatTime(time, sizeof time, seconds / 3600, seconds / 60 % 60, seconds % 60, 0, 0);
    Localizer::LocalizerManager::FormatDate(date, sizeof date, e->mDay, e->mMonth, e->mYear);
    FE::String::SNPrintf(stamp, sizeof stamp, "%s %s", time, date);
    // The name and time stamp come from the search entry, but completion and location come from
    // the services, so the header read must come before the expanded part is shown.
    FE::String::LocSNPrintf(completion, sizeof completion, s.Text(kTextCompletion),
                            {FE::String::LocArg::Int(s.GetCareerCompletion())});
    s.GetCareerLocation(location, sizeof location);
    s.RunObjectScript(package, kTreeFileInfoGroup, "SHOW");
    s.PrintText(package, "TIME_STAMP", stamp);
    s.PrintText(package, "HUB_LOCATION", location);
    s.PrintText(package, "COMPLETE_GROUP_TEXT", completion);
    s.PrintText(package, "FONT_ZQF_BODY_3", "");
    // The slot's own line has an object of its own: the time stamp stays.
    s.PrintText(package, "FILE_NAME_TEXT", mEntryLine);
}

} // namespace Uq::Memcard
