/*
 * Carries the memory-card library's results and messages to the innermost memory-card flow and the
 * player's answers back to the library. A result enters through an On... method, follows mMCChild
 * down to the flow that has no memory-card child, runs that flow's Handle... hook and ends the
 * task. Calls to the dialogs, packages, options and memory-card manager go through the one
 * installed MCFlowServices, whose default methods are defined here. A message with choices sets
 * mDialogUp and mAwaitingChoice; while mDialogUp is set, ExitFlow only records the request, and
 * HandleScreenDestructed can carry it out once the dialog closes unanswered.
 */
#include "save/flows/mc_state_manager.h"

#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/flows/options_flow.h"
#include "fe/ui/widgets/keyboard_screen.h"
#include "foundation/base/bstring.h"
#include "save/fe_career.h"
#include "save/user_profile.h"
#include "sim/events/event.h"
#include "sim/events/moment_events.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "save/memcard_manager.h"
#include "save/memcard_savable.h"

#include <cstring>

namespace Uq::Memcard {

namespace {

MCFlowServices sDefaultServices;
// Points at the default from the start and is never set to null, so Get can dereference it without
// a test.
MCFlowServices* sServices = &sDefaultServices;

// Null while there is no manager. The wrappers below test for that: commands then do nothing, and
// queries return 0, false or null.
MemcardManager* Manager() { return MemcardManager::spInstance; }

// A key without a text gives an empty string, so the dialogs are never handed a null text.
const char* Packed(u32 key) {
    const char* text = Localizer::LocalizerManager::GetPackedString(key, true);
    return text ? text : "";
}

// A tree menu as the file-tree flows use it: the main menu's (modes 0-2) or
// the hub screen's (mode 3), each with its own help.
class AnimMenuTree : public MCTreeScreen {
public:
    // The list lives only for this call. That works because the menu keeps clones, so nothing may
    // hold on to a node from it afterwards.
    void AddLevel(const MCTreeLabels& labels) override {
        bTList<FETreeDataNode> list;
        Fill(labels, list);
        mMenu->AddLevel(&list);
    }
    void SetPreview(const MCTreeLabels& labels) override {
        bTList<FETreeDataNode> list;
        Fill(labels, list);
        mMenu->SetPreview(&list);
    }
    void DeletePreviewLevel() override { mMenu->DeletePreviewLevel(); }
    int GetOptionHighlighted() const override { return mMenu->GetOptionHighlighted(); }
    void ResetHighlighted() override { mMenu->ResetHighlighted(); }
    void SetTitle(const char* text) override { mMenu->SetTitle(text); }
    void Notify(u32 message) override { mMenu->NotificationMessage(message, nullptr, 0, 0); }
    void SetInputEnabled(bool enabled) override { mMenu->SetTreeInputEnabled(enabled); }
    const char* GetPackageName() const override { return mMenu->GetPackageName(); }

private:
    // The menu clones the nodes it is handed; the list's own go with it.
    static void Fill(const MCTreeLabels& labels, bTList<FETreeDataNode>& list) {
        // The node's number is the label's index, which keeps menu positions and MCTreeLabels
        // positions the same. An empty label set gives an empty list.
        for (int i = 0; i < labels.mCount; ++i) list.AddTail(new FETreeDataNode(i, labels.mText[i], -1, 0xFFFFFFFFu));
    }

public:
    // Not owned. GetTreeScreen sets it anew on each successful call, and the methods above use it
    // without a null test, so an adapter is only good while the screen it was fetched for is up.
    FEAnimMenu* mMenu = nullptr;
};

// The casts below hold only because GetTreeScreen gives this adapter nothing but
// FeMainMenu::mInstance; another kind of FEAnimMenu must not be put in mMenu.
class MainMenuTree final : public AnimMenuTree {
public:
    void ShowBHelp(bool show) override { static_cast<FeMainMenu*>(mMenu)->ShowBHelp(show); }
    void ShowYHelp(bool show) override { static_cast<FeMainMenu*>(mMenu)->ShowYHelp(show); }
};

// The hub screen's menu (it registers itself for the options too); it shows
// no back help of its own.
class HubTree final : public AnimMenuTree {
public:
    void ShowBHelp(bool) override {}
    void ShowYHelp(bool show) override {
        // Asks for the screen again instead of going through mMenu, as the y help belongs to the
        // hub screen and not to its menu; with no screen up the call is dropped.
        if (FEOptionsHubScreen::spInstance) FEOptionsHubScreen::spInstance->ShowYHelp(show);
    }
};

} // namespace

// With kMax at 4, the fifth call returns false and leaves the labels and the count as they were. A
// null label still takes a slot, as an empty text, so later labels keep their index.
bool MCTreeLabels::Add(const char* label) {
    if (mCount >= kMax) return false;
    bSafeStrCpy(mText[mCount++], label ? label : "", kChars);
    return true;
}

// ---- The running game's services --------------------------------------------------

MCFlowServices& MCFlowServices::Get() { return *sServices; }
// Only the pointer is kept: the caller owns the object and must keep it alive until another is
// installed or null brings the default back.
void MCFlowServices::Install(MCFlowServices* services) { sServices = services ? services : &sDefaultServices; }

void MCFlowServices::ShowDialog(const char16_t* text, const char16_t* b1, const char16_t* b2, const char16_t* b3) {
    FEDialogScreen::ShowDialog(text, b1, b2, b3, false);
}
void MCFlowServices::ShowTextDialog(u32 text) { FEDialogScreen::ShowDialog(Packed(text), nullptr, nullptr, nullptr, false); }
void MCFlowServices::ShowOk(u32 text) { FEDialogScreen::ShowOk(Packed(text)); }
void MCFlowServices::ShowYesNo(u32 text) { FEDialogScreen::ShowYesNo(Packed(text)); }
bool MCFlowServices::IsDialogOpen() const { return FEDialogScreen::GetInstance() != nullptr; }
u32 MCFlowServices::GetDialogButtonHash(int i) const { return FEDialogScreen::GetButtonHash(i); }

// A key of 0 becomes a null label in its own place; the later buttons are not moved up. Keys b1 =
// 0 and b2 = K pass null first and K's text second.
void MCFlowServices::ShowKeyedDialog(u32 text, u32 b1, u32 b2, u32 b3) {
    auto label = [](u32 key) -> const char* { return key ? Localize::GetLocalizedString(key) : nullptr; };
    FEDialogScreen::ShowDialog(Localize::GetLocalizedString(text), label(b1), label(b2), label(b3), false);
}
// Acts on the dialog that is open now, so it has to follow the call that shows the dialog; with
// none open it does nothing.
void MCFlowServices::SetDialogInitialOption(int button) {
    if (FEDialogScreen* d = FEDialogScreen::GetInstance()) d->SetInitialOption(button);
}
// Tests for the key first, so a missing text comes back empty instead of as whatever the lookup
// gives for an unknown key.
const char* MCFlowServices::Text(u32 key) const {
    return Localize::DoesStringExist(key) ? Localize::GetLocalizedString(key) : "";
}

void MCFlowServices::ShowKeyboard(const char* suggested, u32 title, unsigned maxLength) {
    FEDialogScreen::ShowKeyboard(0x8F095FD5u, KEYBOARD_MODE_UPPER, suggested, Text(title), maxLength, false, 0);
}
bool MCFlowServices::IsKeyboardOpen() const { return FEKeyboard::GetInstance() != nullptr; }
const char* MCFlowServices::GetTypedText() const {
    const char* t = FEKeyboardInput::GetInterface() ? FEKeyboardInput::GetInterface()->GetString() : nullptr;
    return t ? t : "";
}

// Gives back a static adapter, shared by all callers of the same kind, so the caller must not
// delete it. Modes 0 to 2 need the main menu and mode 3 the hub screen with its tree menu; any
// other mode, or a screen that is not up, gives null.
MCTreeScreen* MCFlowServices::GetTreeScreen(int mode) {
    if (mode == 3) {
        FEAnimMenu* menu = FEOptionsHubScreen::spInstance ? FEOptionsHubScreen::spInstance->GetTreeMenu() : nullptr;
        if (menu == nullptr) return nullptr;
        static HubTree sHubTree;
        // Refreshed on each call, because the static adapter outlives the screen and would
        // otherwise keep the menu of an earlier one.
        sHubTree.mMenu = menu;
        return &sHubTree;
    }
    // The career map's tree menu (mode 4) is not in the game yet.
    if (mode < 0 || mode > 2 || FeMainMenu::mInstance == nullptr) return nullptr;
    static MainMenuTree sTree;
    sTree.mMenu = FeMainMenu::mInstance;
    return &sTree;
}
// The text is passed as an argument and not as the format, so a name typed by the player is not
// itself the format string. Null prints as an empty text.
void MCFlowServices::PrintText(const char* package, u32 object, const char* text) {
    FE::String::Printf(package, object, "{0:s}", {FE::String::LocArg::Text(text ? text : "")});
}
void MCFlowServices::PrintText(const char* package, const char* object, const char* text) {
    PrintText(package, FEHashUpper(object), text);
}
void MCFlowServices::SetObjectVisible(const char* package, u32 object, bool visible) {
    FE::Object::SetVisibility(FE::Object::FindObject(package, object), visible);
}
void MCFlowServices::RunObjectScript(const char* package, const char* object, const char* script) {
    FE::Object::SetScript(FE::Object::FindObject(package, FEHashUpper(object)), FEHashUpper(script), true);
}
void MCFlowServices::PlaySound(int sound) { FESound::Play(sound); }

const char* MCFlowServices::GetPackageInControl() const {
    const FEPackage* p = cFEng::Get().FindPackageWithControl();
    return p ? p->GetName() : nullptr;
}
bool MCFlowServices::PackageHasControl(const char* name) const {
    const char* p = GetPackageInControl();
    return p && name && std::strcmp(p, name) == 0;
}
void MCFlowServices::PopErrorPackage() { cFEng::Get().PopErrorPackage(); }
bool MCFlowServices::IsPackagePushed(const char* name) const { return cFEng::Get().IsPackagePushed(name); }
void MCFlowServices::PushOverlay(const char* name, int priority) { cFEng::Get().PushNoControlPackage(name, priority, 0); }
void MCFlowServices::UnloadOverlay(const char* name) { cFEng::Get().PopNoControlPackage(name); }
void MCFlowServices::QueuePackageMessage(u32 message, const char* package) {
    cFEng::Get().QueuePackageMessage(message, package, nullptr);
}

// Needs both the enabled setting and a live manager; either one missing counts as disabled.
bool MCFlowServices::IsMemcardEnabled() const { return MemcardManager::IsMemcardEnabled() && Manager() != nullptr; }
void MCFlowServices::OnStartFlow() {
    if (Manager()) Manager()->OnStartFlow();
}
void MCFlowServices::ShowMessages(bool show) {
    if (Manager()) Manager()->ShowMessages(show);
}
void MCFlowServices::BootupCheck() {
    if (Manager()) Manager()->BootupCheck();
}
void MCFlowServices::FindAllEntries(IMemcardFile* file) {
    if (Manager()) Manager()->FindAllEntries(file, false);
}
// The manager lists every kind it found; a flow counts the kind it searched for.
int MCFlowServices::GetFoundCount() const {
    int n = 0;
    while (GetFoundEntry(n)) ++n;
    return n;
}
// The index counts only entries of the current file's save type. With a career as the current file
// and career, profile, career in the list, 0 gives the first, 1 the third and 2 null. Without a
// current file no entry is skipped. The pointer is borrowed from the manager's list, so it must
// not be deleted or kept once the list changes.
const MemcardEntry* MCFlowServices::GetFoundEntry(int i) const {
    const MemcardManager* m = Manager();
    if (m == nullptr || i < 0) return nullptr;
    const IMemcardFile* current = m->GetCurrentFile();
    for (const auto& e : m->GetEntries()) {
        if (current && e->mSaveType != current->GetFileSaveType()) continue;
        // The index goes down only on a matching entry; the match that finds it at 0 is the one
        // asked for.
        if (i-- == 0) return e.get();
    }
    return nullptr;
}
int MCFlowServices::GetLastStatus() const { return Manager() ? Manager()->GetLastStatus() : 0; }
unsigned MCFlowServices::GetMaxFilenameLength() const { return 8; }
void MCFlowServices::ClearEntries() {
    if (Manager()) Manager()->ClearEntries();
}
void MCFlowServices::Save(IMemcardFile* file, bool silent) {
    if (Manager()) Manager()->Save(file, silent);
}
void MCFlowServices::Load(IMemcardFile* file, bool silent) {
    if (Manager()) Manager()->Load(file, silent);
}
void MCFlowServices::Delete(IMemcardFile* file) {
    if (Manager()) Manager()->Delete(file);
}
void MCFlowServices::SetAutosave(int state) {
    if (Manager()) Manager()->SetAutosave(state);
}
void MCFlowServices::SetMonitor(int state) {
    if (Manager()) Manager()->SetMonitor(state);
}
bool MCFlowServices::VoveToEnableAutosave() const { return Manager() && Manager()->VoveToEnableAutosave(); }
void MCFlowServices::MessageDone(int choice) {
    if (Manager()) Manager()->MessageDone(choice);
}
// Exactly one of the two is told: the interface is called directly only when there is no manager.
void MCFlowServices::OnExitFlow() {
    if (Manager()) Manager()->OnExitFlow();
    // Without a manager the interface still lets go of the flow.
    else if (ZqfMemcardInterface::sInstance) ZqfMemcardInterface::sInstance->OnExitFlow();
}
void MCFlowServices::TaskDone() { ZqfMemcardInterface::TaskDone(); }
bool MCFlowServices::GetGameVersionValid(int version) const { return ZqfMemcardInterface::GetGameVersionValid(version); }
// Either sign is enough. When the flag is already set, AbortLoad is not called.
bool MCFlowServices::IsLoadRejected() const { return IMemcardSavable::sAbortLoad || IMemcardSavable::AbortLoad(); }

// GetInt returns nonzero when the request was handled and puts the value in its second argument;
// an unhandled request reads as autosave off.
int MCFlowServices::GetAutosaveOption() const {
    int on = 0;
    return gTheDALManager.GetInt(ZqfMemcardInterface::kDalAutosave, on) != 0 ? on : 0;
}
void MCFlowServices::SetAutosaveOption(int on) { gTheDALManager.SetInt(ZqfMemcardInterface::kDalAutosave, on, -1, -1, -1); }
int MCFlowServices::GameFlowState() const { return gFEManagerCalls.mGameFlowState ? gFEManagerCalls.mGameFlowState() : 0; }
// The front-end manager takes no pause requests back yet: the pause the
// autosave flow asks for comes with it.
void MCFlowServices::OnUnpauseRequest() {}
void MCFlowServices::VerifyHeap() { bVerifyPoolIntegrity(0); }

// Starts from -1 so that an unhandled request can be told from a real level of 0. Without a
// front-end manager player 0 is asked for.
int MCFlowServices::GetAssistLevel() const {
    int level = -1;
    const int player = FEManager::mInstance ? FEManager::mInstance->GetControllingPlayer() : 0;
    return gTheDALManager.GetInt(kDalAssistLevel, level, player, -1, -1) != 0 ? level : -1;
}
void MCFlowServices::SetAssistLevel(int level) { gTheDALManager.SetInt(kDalAssistLevel, level, 0, -1, -1); }
void MCFlowServices::SetProfileName(const char* name) {
    if (UserProfile* p = UserProfile::Get()) p->SetName(name);
}
const char* MCFlowServices::GetProfileName() const { return UserProfile::Get() ? UserProfile::Get()->GetProfileName() : ""; }
void MCFlowServices::SetCareerName(const char* name) {
    if (FE::Career::FECareer* c = FE::Career::FECareer::sInstance)
        bSafeStrCpy(c->mCareerName, name ? name : "", FE::Career::FECareer::kNameSize);
}
int MCFlowServices::GetCareerCompletion() const {
    int v = 0;
    return gTheDALManager.GetInt(kDalCareerCompletion, v) != 0 ? v : 0;
}
// The text is emptied before the request, so an unhandled one leaves an empty string, and the last
// byte is zeroed after it, so a text that fills the buffer still ends. With a size of 1 only the
// terminator fits; at 0 or less the buffer is not touched.
void MCFlowServices::GetCareerLocation(char* text, int size) const {
    if (size <= 0) return;
    text[0] = 0;
    gTheDALManager.GetString(kDalCareerLocation, text, size);
    text[size - 1] = 0;
}
void MCFlowServices::MiniMainLoop() {
    if (gSaveFileCalls.mMiniMainLoop) gSaveFileCalls.mMiniMainLoop();
}
bool MCFlowServices::IsGamePaused() const { return DALPauseStates::IsPaused(); }
void MCFlowServices::RequestPause() {
    if (FEManager::mInstance) FEManager::mInstance->OnPauseRequest(kPauseForMemcard, true, 0);
}
void MCFlowServices::RequestUnPause() { DALPauseStates::RequestUnPause(); }
// The event is built in place in memory taken from the general queue, so there is no delete here.
// When the queue gives no memory, the event is dropped silently.
void MCFlowServices::FireBlackCurtainOff() {
    void* at = EventSys::Event::Allocate(sizeof(EMagicBlackCurtainOff), EventSys::kQueueGeneral);
    if (at) new (at) EMagicBlackCurtainOff({}, {}, EventSys::DynamicData{});
}

// Buttons count from 0, so index 1 is the second. It reads the open dialog and must be asked
// before that dialog closes; afterwards the answer is no.
bool IsYesButton(u32 hash) {
    const MCFlowServices& s = MCFlowServices::Get();
    return s.IsDialogOpen() && hash == s.GetDialogButtonHash(1);
}
IMemcardFile* ActiveProfileFile() {
    return ZqfMemcardInterface::sInstance ? ZqfMemcardInterface::sInstance->GetCurrentlyActiveProfile() : nullptr;
}
IMemcardFile* ActiveCareerFile() {
    return ZqfMemcardInterface::sInstance ? ZqfMemcardInterface::sInstance->GetCurrentlyActiveCareer() : nullptr;
}

// ---- The flow base --------------------------------------------------------------

MCStateManager::MCStateManager(FEStateManager* parent, int entryPoint) : FEStateManager(parent, entryPoint) {}
MCStateManager::~MCStateManager() = default;

// Each result goes down to the innermost memory-card flow; the flow that
// handles it ends the task, so the next queued result runs after it.
#define KL_MC_ROUTE(call, hook)                                                                                        \
    if (mMCChild) {                                                                                                    \
        mMCChild->call;                                                                                                \
        return;                                                                                                        \
    }                                                                                                                  \
    PopBackdrop();                                                                                                     \
    hook;                                                                                                              \
    Services().TaskDone()

// The child test comes before the hook. A result passed down returns at once, so the task is ended
// once, by the innermost flow, and a child pushed from within the hook does not get the result
// that caused it.
void MCStateManager::OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) {
    KL_MC_ROUTE(OnBootupCheckDone(status, results), HandleBootupCheckDone(status, results));
}
void MCStateManager::OnCardChanged(int result, int status) {
    KL_MC_ROUTE(OnCardChanged(result, status), HandleCardChanged(result, status));
}
void MCStateManager::OnCardChecked(const TovimcIface::CardInfo& info) {
    KL_MC_ROUTE(OnCardChecked(info), HandleCardChecked(info));
}
void MCStateManager::OnCardRemoved() { KL_MC_ROUTE(OnCardRemoved(), HandleCardRemoved()); }
void MCStateManager::OnDeleteDone(const char* name) { KL_MC_ROUTE(OnDeleteDone(name), HandleDeleteDone(name)); }
void MCStateManager::OnFailed(int result, int status) { KL_MC_ROUTE(OnFailed(result, status), HandleFailed(result, status)); }
void MCStateManager::OnFindEntriesDone(int status) {
    KL_MC_ROUTE(OnFindEntriesDone(status), HandleFindEntriesDone(status));
}
void MCStateManager::OnLoadDone(const char* name) { KL_MC_ROUTE(OnLoadDone(name), HandleLoadDone(name)); }
void MCStateManager::OnSaveDone(const char* name) { KL_MC_ROUTE(OnSaveDone(name), HandleSaveDone(name)); }
void MCStateManager::OnSaveCheckDone(int result, int status) {
    KL_MC_ROUTE(OnSaveCheckDone(result, status), HandleSaveCheckDone(result, status));
}
void MCStateManager::OnSetActiveCardDone(int result, int status) {
    KL_MC_ROUTE(OnSetActiveCardDone(result, status), HandleSetActiveCardDone(result, status));
}
void MCStateManager::OnSetAutosaveDone(int result, int status, int autosave) {
    KL_MC_ROUTE(OnSetAutosaveDone(result, status, autosave), HandleSetAutosaveDone(result, status, autosave));
}
void MCStateManager::OnSetMonitorDone(int status, int monitor) {
    KL_MC_ROUTE(OnSetMonitorDone(status, monitor), HandleSetMonitorDone(status, monitor));
}
#undef KL_MC_ROUTE

// The message hooks end the task themselves.
void MCStateManager::OnShowMessage(const char16_t* text, u32 count, const char16_t* const* options) {
    // A parent returns here without ending the task, since the child's own hook does so. An
    // override of HandleShowMessage or HandleClearMessage has to call TaskDone or the base
    // version.
    if (mMCChild) return mMCChild->OnShowMessage(text, count, options);
    PopBackdrop();
    HandleShowMessage(text, count, options);
}

void MCStateManager::OnClearMessage() {
    if (mMCChild) return mMCChild->OnClearMessage();
    PopBackdrop();
    HandleClearMessage();
}

// The innermost flow alone decides; a parent's own answer is not asked for while it has a
// memory-card child, and the default answer is no.
bool MCStateManager::OnUnplugMessageAllowed() {
    if (mMCChild) return mMCChild->OnUnplugMessageAllowed();
    return HandleIsUnplugMessageAllowed();
}

void MCStateManager::HandleShowMessage(const char16_t* text, u32 count, const char16_t* const* options) {
    MCFlowServices& s = Services();
    // The pause package would hide the message: it goes first.
    if (s.PackageHasControl(kPausePackage)) s.PopErrorPackage();
    // Takes the icon's overlay down before the dialog opens, so the two are not up together.
    HideAutosaveIcon();
    // A message without choices leaves both flags alone: no answer is owed to the library, and the
    // message does not hold back ExitFlow.
    if (count != 0) mDialogUp = mAwaitingChoice = true;
    // Set for messages with and without choices, so that HandleScreenDestructed can tell a library
    // message from any other screen that closes.
    mMessageShown = true;
    const char16_t* option[3] = {};
    // At most three choices are shown, so a count of 5 uses the first three. Places past the count
    // stay null, which means no button; with a count of 2 the third is null.
    for (u32 i = 0; i < 3 && i < count; ++i) option[i] = options ? options[i] : nullptr;
    // Both are this flow's own virtuals and do nothing by default; a flow that must stop the game
    // overrides the pair.
    if (IsPauseNeeded()) RequestPause();
    if (FEStateManager::sTrace) {
        // Plain letters for the trace; others as '?'.
        char plain[160] = {};
        // The bound keeps the last of the 160 bytes zero: at most 159 characters are copied and
        // the text always ends.
        for (unsigned i = 0; text && text[i] && i + 1 < sizeof plain; ++i)
            plain[i] = text[i] >= 0x20 && text[i] < 0x7F ? char(text[i]) : text[i] == u'\n' ? ' ' : '?';
        OSReport("fe: memory-card message \"%s\" with %u choices\n", plain, unsigned(count));
    }
    s.ShowDialog(text, option[0], option[1], option[2]);
    s.TaskDone();
}

void MCStateManager::HandleClearMessage() { Services().TaskDone(); }

// Ignores a press unless a dialog is open and a choice is owed, so a second press reports nothing.
// The hash is translated against the open dialog, so this must run before the dialog is closed.
void MCStateManager::OnMessageDone(u32 buttonHash) {
    if (!IsMemcardDialogUp() || !mAwaitingChoice) return;
    // Cleared before the answer goes out, so that closing the dialog later does not report a
    // second one. mMessageShown stays set, and HandleScreenDestructed still ends the task.
    mDialogUp = mAwaitingChoice = false;
    Services().MessageDone(int(TranslateButtonHash(buttonHash)));
}

// The result is the button's index plus one, which leaves 0 free for no match: the hash of the
// button at index 1 gives 2. If two buttons share a hash, the first wins.
u32 MCStateManager::TranslateButtonHash(u32 hash) const {
    const MCFlowServices& s = Services();
    if (!s.IsDialogOpen()) return 0;
    for (int i = 0; i < 3; ++i)
        if (s.GetDialogButtonHash(i) == hash) return u32(i + 1);
    return 0;
}

bool MCStateManager::IsMemcardDialogUp() const { return Services().IsDialogOpen() && mAwaitingChoice; }

// Screens that close while no library message is shown are ignored. After an answered message only
// the task is ended; the block for an unanswered one is skipped.
void MCStateManager::HandleScreenDestructed() {
    if (!mMessageShown) return;
    mMessageShown = false;
    if (mAwaitingChoice) {
        // Closed without an answer: the library hears the stored choice.
        mAwaitingChoice = mDialogUp = false;
        // The stored choice is used once and then goes back to 0, so it cannot answer a later
        // message.
        Services().MessageDone(mMessageChoice);
        mMessageChoice = 0;
        // An exit held back by the dialog is carried out here with the code stored at the time.
        // The flags are already clear, so ExitFlow no longer stops at mDialogUp.
        if (mExitRequested) ExitFlow(mExitCode);
    }
    Services().TaskDone();
}

// The request is recorded first and kept even when the dialog blocks the exit. For example,
// ExitFlow(2) with a choice open stores 2 and returns; if the dialog closes unanswered, the flow
// exits with 2.
void MCStateManager::ExitFlow() {
    mExitRequested = true;
    if (mDialogUp) return;
    Exit(true);
}

void MCStateManager::ExitFlow(int exitCode) {
    // The code is stored before the call, as ExitFlow() may leave at once. That call is virtual,
    // so a flow that overrides only the version without a code covers both.
    mExitCode = exitCode;
    ExitFlow();
}

// The child is recorded before the push, so a result that arrives while the push is running
// already goes to it. The pointer must name a live flow or be null, as results are passed on with
// no other test.
void MCStateManager::PushMCChildManager(MCStateManager* child, int state) {
    mMCChild = child;
    PushChildManager(child, state);
}

void MCStateManager::SwitchMCChildManager(MCStateManager* child, int state) {
    SwitchChildManager(child, state, 1);
    // Set after the switch, so whatever ending the previous child does to this pointer, the new
    // child is the one that gets the results.
    mMCChild = child;
}

// The flag makes repeated calls harmless. It is set even when the overlay is already pushed, so a
// later HideAutosaveIcon unloads that overlay too.
void MCStateManager::ShowAutosaveIcon() {
    if (mAutosaveIconShown) return;
    mAutosaveIconShown = true;
    MCFlowServices& s = Services();
    if (s.IsPackagePushed(kAutosaveOverlayPackage)) return;
    // The null package sends the show message to the front end itself, and it is queued before the
    // overlay is pushed.
    s.QueuePackageMessage(kMsgAutosaveOverlayShow, nullptr);
    s.PushOverlay(kAutosaveOverlayPackage, kAutosaveOverlayPriority);
}

// Works only after ShowAutosaveIcon has set the flag. If the overlay is already gone, just the
// flag is cleared and no message is sent.
void MCStateManager::HideAutosaveIcon() {
    if (!mAutosaveIconShown) return;
    mAutosaveIconShown = false;
    MCFlowServices& s = Services();
    if (!s.IsPackagePushed(kAutosaveOverlayPackage)) return;
    // The hide message goes to the package in control, not to the overlay. With none in control it
    // is skipped, but the overlay is unloaded all the same.
    if (const char* top = s.GetPackageInControl()) s.QueuePackageMessage(kMsgAutosaveOverlayHide, top);
    s.UnloadOverlay(kAutosaveOverlayPackage);
}

} // namespace Uq::Memcard
