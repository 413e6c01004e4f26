// The memory-card flows' test stand-in: a recorder for the front end and the
// memory-card manager (every dialog, package and manager call is noted; a
// dialog is open from its request until the test closes it, its screen
// going away), a root flow that keeps the exit codes, and the fixture that
// hands the library's results to the flows as task commands through the
// memory-card task queue.
#pragma once
#include "save/flows/fe_memcard_state_manager.h"
#include "save/flows/memcard_op_flows.h"

#include "data/dal_manager.h"
#include "save/memcard_file.h"
#include "save/memcard_manager.h"
#include "save/memcard_savable.h"
#include "save/save_startup.h"
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Uq::Memcard {
namespace {

// Three different hashes, one for each button slot of a dialog. GetDialogButtonHash hands them out
// by index and the flows take index 1 as yes, so a test answers yes by pressing kButton[1]
// (0xB0772).
constexpr u32 kButton[3] = {0xB0771u, 0xB0772u, 0xB0773u};

// The digits are padded to eight, so a log entry has one fixed spelling: 0xB0771 gives "000B0771".
std::string Hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// Save type 0 reads "profile" and every other type reads "career", so a log line names the file
// without showing a pointer.
const char* Kind(const IMemcardFile* file) {
    if (file == nullptr) return "none";
    return file->GetFileSaveType() == 0 ? "profile" : "career";
}

// A tree menu that notes what the file tree does to it.
struct TreeRecorder : MCTreeScreen {
    // Null until Recorder::GetTreeScreen points it at the recorder's own log, and Note needs it
    // set. Sharing that log keeps the tree's notes in one order with the dialog and manager calls.
    std::vector<std::string>* mLog = nullptr;
    std::vector<std::string> mLevel, mPreview; // the labels handed over last
    // A test sets this to choose the row that the flow will find highlighted. ResetHighlighted
    // puts it back to 0 and leaves no note.
    int mHighlighted = 0;
    bool mInput = true;
    void Note(const std::string& s) { mLog->push_back(s); }
    // The labels become owned strings, so a test can still compare them once the caller's
    // MCTreeLabels is gone. Only the first mCount texts are read.
    static std::vector<std::string> Copy(const MCTreeLabels& l) {
        return std::vector<std::string>(l.mText, l.mText + l.mCount);
    }
    void AddLevel(const MCTreeLabels& l) override {
        mLevel = Copy(l);
        Note("level " + std::to_string(l.mCount));
    }
    void SetPreview(const MCTreeLabels& l) override {
        mPreview = Copy(l);
        Note("preview " + std::to_string(l.mCount));
    }
    // Only the log shows this call: mPreview keeps the labels of the last SetPreview, so a test
    // for the removal has to look for the note.
    void DeletePreviewLevel() override { Note("delete preview"); }
    int GetOptionHighlighted() const override { return mHighlighted; }
    void ResetHighlighted() override { mHighlighted = 0; }
    void SetTitle(const char* text) override { Note(std::string("title ") + text); }
    void ShowBHelp(bool show) override { Note(show ? "b help on" : "b help off"); }
    void ShowYHelp(bool show) override { Note(show ? "y help on" : "y help off"); }
    void Notify(u32 message) override {
        char b[16];
        std::snprintf(b, sizeof b, "%08X", message);
        Note(std::string("notify ") + b);
    }
    // Kept as state and not logged; a test reads mInput to learn what was asked last.
    void SetInputEnabled(bool enabled) override { mInput = enabled; }
    const char* GetPackageName() const override { return "FeMainMenu.fng"; }
};

struct Recorder : MCFlowServices {
    // One list in call order. Tests compare whole entries against it, so changing the wording of a
    // note changes what they must look for.
    std::vector<std::string> mLog;
    // Set by Open and cleared by the fixture's CloseDialog or Reset. A button press alone does not
    // clear it, which lets a test press a button and then see the flow wait for the screen to go.
    bool mOpen = false;
    bool mEnabled = true;
    // While false, the enable-autosave flow in mode 0 leaves without asking for anything; a test
    // sets it to see "autosave 1" requested.
    bool mVove = false;
    bool mVersionValid = true;
    bool mRejected = false;
    int mAutosaveOption = 0;
    int mGameFlow = 3;
    int mFound = 0;
    int mTasksDone = 0;
    std::string mInControl;
    std::vector<std::string> mPushed;

    void Note(const std::string& s) { mLog.push_back(s); }
    // No count is kept: a dialog opened over another leaves mOpen true, and one CloseDialog closes
    // both.
    void Open(const std::string& s) {
        mOpen = true;
        Note(s);
    }
    // Only the number of buttons that have a text is noted, not the wording: two texts and a null
    // third give "dialog 2".
    void ShowDialog(const char16_t*, const char16_t* b1, const char16_t* b2, const char16_t* b3) override {
        Open("dialog " + std::to_string(int(b1 != nullptr) + int(b2 != nullptr) + int(b3 != nullptr)));
    }
    void ShowTextDialog(u32 text) override { Open("text " + Hex(text)); }
    void ShowOk(u32 text) override { Open("ok " + Hex(text)); }
    void ShowYesNo(u32 text) override { Open("yesno " + Hex(text)); }
    bool IsDialogOpen() const override { return mOpen; }
    // With no dialog open, or an index outside 0 to 2, the hash is 0, so a press can only match a
    // button while the dialog is up.
    u32 GetDialogButtonHash(int i) const override { return mOpen && i >= 0 && i < 3 ? kButton[i] : 0; }
    const char* GetPackageInControl() const override { return mInControl.empty() ? nullptr : mInControl.c_str(); }
    // The note is made before the name is cleared, because it carries the name of the package
    // being popped.
    void PopErrorPackage() override {
        Note("pop error " + mInControl);
        mInControl.clear();
    }
    bool IsPackagePushed(const char* name) const override {
        return std::find(mPushed.begin(), mPushed.end(), name) != mPushed.end();
    }
    void PushOverlay(const char* name, int priority) override {
        mPushed.push_back(name);
        Note(std::string("push ") + name + " " + std::to_string(priority));
    }
    void UnloadOverlay(const char* name) override {
        // Removes every entry of that name, so after one unload IsPackagePushed is false even if
        // the overlay was pushed twice.
        mPushed.erase(std::remove(mPushed.begin(), mPushed.end(), name), mPushed.end());
        Note(std::string("unload ") + name);
    }
    void QueuePackageMessage(u32 message, const char* package) override {
        Note("message " + Hex(message) + " " + (package ? package : "all"));
    }
    bool IsMemcardEnabled() const override { return mEnabled; }
    void OnStartFlow() override { Note("start flow"); }
    void ShowMessages(bool show) override { Note(show ? "show messages" : "hide messages"); }
    void BootupCheck() override { Note("bootup check"); }
    void FindAllEntries(IMemcardFile* file) override { Note(std::string("find ") + Kind(file)); }
    int GetFoundCount() const override { return mFound; }
    void Save(IMemcardFile* file, bool silent) override { Note(std::string("save ") + Kind(file) + (silent ? " silent" : "")); }
    void Load(IMemcardFile* file, bool silent) override {
        // The " header" ending comes from the file's skip flag at the moment of the call, so it
        // shows only if the flow set the flag before asking for the load. A header-only load of a
        // profile reads "load profile silent header".
        Note(std::string("load ") + Kind(file) + (silent ? " silent" : "") + (file && file->GetLoadSkip() ? " header" : ""));
    }
    void Delete(IMemcardFile* file) override { Note(std::string("delete ") + Kind(file)); }
    void SetAutosave(int state) override { Note("autosave " + std::to_string(state)); }
    void SetMonitor(int state) override { Note("monitor " + std::to_string(state)); }
    bool VoveToEnableAutosave() const override { return mVove; }
    void MessageDone(int choice) override { Note("answer " + std::to_string(choice)); }
    // The note comes first, then the real interface is told as well, if there is one, so its own
    // bookkeeping still runs under test.
    void OnExitFlow() override {
        Note("exit flow");
        if (ZqfMemcardInterface::sInstance) ZqfMemcardInterface::sInstance->OnExitFlow();
    }
    // Counting does not replace the call: the interface's static TaskDone still runs after it.
    void TaskDone() override {
        ++mTasksDone;
        ZqfMemcardInterface::TaskDone();
    }
    bool GetGameVersionValid(int) const override { return mVersionValid; }
    bool IsLoadRejected() const override { return mRejected; }
    int GetAutosaveOption() const override { return mAutosaveOption; }
    // Only a call from a flow leaves a note. A test that assigns mAutosaveOption directly sets the
    // starting value silently.
    void SetAutosaveOption(int on) override {
        mAutosaveOption = on;
        Note("autosave option " + std::to_string(on));
    }
    int GameFlowState() const override { return mGameFlow; }
    void OnUnpauseRequest() override { Note("unpause"); }
    void VerifyHeap() override {}
    // What the creation, tree, auto-load and autosave flows ask for.
    std::vector<MemcardEntry> mEntries; // the last search's entries of the searched kind
    std::vector<std::string> mTexts;    // the texts Text() handed out (kept alive)
    int mLastStatus = 0;
    int mAssist = 1;
    bool mKeyboardOpen = false;
    std::string mTyped;
    std::string mProfileName;
    char mCareerName[32] = {};
    bool mPaused = false;
    bool mTreeUp = false;
    TreeRecorder mTree;

    // Replaces the list and keeps mFound equal to its size. Setting mFound alone would report a
    // count for which GetFoundEntry has no entries.
    void SetEntries(std::initializer_list<const char*> names) {
        mEntries.clear();
        for (const char* n : names) mEntries.emplace_back(n, 1, 0);
        mFound = int(mEntries.size());
    }
    // A button key of 0 counts as no button: text 0x12 with keys 5, 7 and 0 gives "dialog 00000012
    // 2".
    void ShowKeyedDialog(u32 text, u32 b1, u32 b2, u32 b3) override {
        Open("dialog " + Hex(text) + " " + std::to_string(int(b1 != 0) + int(b2 != 0) + int(b3 != 0)));
    }
    void SetDialogInitialOption(int button) override { Note("initial " + std::to_string(button)); }
    // The text of a key is its hex digits, so a test can see which it was.
    const char* Text(u32 key) const override {
        auto* self = const_cast<Recorder*>(this);
        self->mTexts.push_back(Hex(key));
        if (self->mTexts.size() > 64) self->mTexts.erase(self->mTexts.begin());
        return self->mTexts.back().c_str();
    }
    // The keyboard stays open until the test clears mKeyboardOpen or calls Reset. What the player
    // typed comes from mTyped, not from the suggested text.
    void ShowKeyboard(const char* suggested, u32 title, unsigned maxLength) override {
        mKeyboardOpen = true;
        Note(std::string("keyboard ") + suggested + " " + Hex(title) + " " + std::to_string(maxLength));
    }
    bool IsKeyboardOpen() const override { return mKeyboardOpen; }
    const char* GetTypedText() const override { return mTyped.c_str(); }
    // Connects the tree to the log before handing it out. With mTreeUp false the flow gets null,
    // as if the screen were not there yet.
    MCTreeScreen* GetTreeScreen(int) override {
        mTree.mLog = &mLog;
        return mTreeUp ? &mTree : nullptr;
    }
    void PrintText(const char*, u32 object, const char* text) override { Note("print " + Hex(object) + " " + text); }
    void PrintText(const char*, const char* object, const char* text) override {
        Note(std::string("print ") + object + " " + text);
    }
    void SetObjectVisible(const char*, u32 object, bool visible) override {
        Note((visible ? "show " : "hide ") + Hex(object));
    }
    void RunObjectScript(const char*, const char* object, const char* script) override {
        Note(std::string("script ") + object + " " + script);
    }
    void PlaySound(int sound) override { Note("sound " + std::to_string(sound)); }
    // The bound is the size of mEntries, not mFound, so an index past the list gives null even if
    // a test raised mFound by hand.
    const MemcardEntry* GetFoundEntry(int i) const override {
        return i >= 0 && i < int(mEntries.size()) ? &mEntries[size_t(i)] : nullptr;
    }
    int GetLastStatus() const override { return mLastStatus; }
    unsigned GetMaxFilenameLength() const override { return 8; }
    void ClearEntries() override { Note("clear entries"); }
    int GetAssistLevel() const override { return mAssist; }
    void SetAssistLevel(int level) override {
        mAssist = level;
        Note("assist " + std::to_string(level));
    }
    void SetProfileName(const char* name) override { mProfileName = name; }
    const char* GetProfileName() const override { return mProfileName.c_str(); }
    // Cut to fit: at most 31 characters and the terminator are kept.
    void SetCareerName(const char* name) override { std::snprintf(mCareerName, sizeof mCareerName, "%s", name); }
    int GetCareerCompletion() const override { return 42; }
    void GetCareerLocation(char* text, int size) const override { std::snprintf(text, size_t(size), "Docks"); }
    void MiniMainLoop() override { Note("mini frame"); }
    bool IsGamePaused() const override { return mPaused; }
    void RequestPause() override { Note("pause"); }
    // Worded differently from OnUnpauseRequest's "unpause" so that the two calls can be told
    // apart. Neither this nor RequestPause changes mPaused; the test does that.
    void RequestUnPause() override { Note("unpause request"); }
    void FireBlackCurtainOff() override { Note("curtain off"); }

    // Matches a whole entry, not a part of one: "save profile" is not found when the log holds
    // "save profile silent".
    bool Has(const std::string& s) const { return std::find(mLog.begin(), mLog.end(), s) != mLog.end(); }
    int Count(const std::string& s) const { return int(std::count(mLog.begin(), mLog.end(), s)); }
};

// Points at the running test's mRec from SetUp to TearDown. Child uses it because a flow is made
// through a plain function pointer that has no room for a recorder.
Recorder* sRecorder = nullptr;

// The flow that starts the memory-card flow: it records the exit codes.
class Root : public FEStateManager {
public:
    Root() : FEStateManager(nullptr) {}
    void Start() override {}
    // Every code is kept, so a flow that reports twice is caught as well as one that reports
    // wrongly.
    void HandleChildFlowDone(int code) override { mCodes.push_back(code); }
    std::vector<int> mCodes;
};

// A memory-card flow not under test here (auto-load, autosave, create, tree):
// it notes how it was made and waits for the test to end it.
class Child : public MCStateManager {
public:
    Child(FEStateManager* parent, const char* name, IMemcardFile* file, int mode)
        : MCStateManager(parent, mode), mName(name), mFile(file) {
        // The newest child made, which is how a test gets hold of a flow that the code under test
        // created, to check it or end it.
        sLast = this;
    }
    const char* GetFlowName() const override { return mName; }
    void Start() override {
        // Notes the name, the file kind and the entry mode: an autosave flow made for the profile
        // in mode 0 gives "autosave profile 0".
        if (sRecorder) sRecorder->Note(std::string(mName) + " " + Kind(mFile) + " " + std::to_string(mEntryPoint));
    }
    void HandleSaveDone(const char*) override { sRecorder->Note(std::string(mName) + " heard save"); }
    // The pointer is kept, not a copy, so the name must outlive the flow; MakeChild passes string
    // literals.
    const char* mName;
    IMemcardFile* mFile;
    static Child* sLast;
};
Child* Child::sLast = nullptr;

// The makers are plain function pointers and carry no data, so the name is chosen at compile time:
// each N gives its own function, and MakeChild<2> makes a "create" flow.
template <int N>
MCStateManager* MakeChild(FEStateManager* parent, IMemcardFile* file, int mode) {
    static const char* const names[] = {"autoload", "autosave", "create", "tree"};
    return new Child(parent, names[N], file, mode);
}

class MemcardFlows : public ::testing::Test {
protected:
    void SetUp() override {
        const EventSys::InitParameters p = EventSys::DefaultParameters();
        EventSys::Init(&p);
        // The manager is global and outlives a single test, so only the first test to find it not
        // ready initialises it.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        mEnabled = IsMemcardEnabled;
        IsMemcardEnabled = 1; // the task queue runs results only then
        sRecorder = &mRec;
        MCFlowServices::Install(&mRec);
        // Starts from default makers so that nothing set by an earlier test stays, then puts in
        // the recording ones.
        gMCFlowMakers = MCFlowMakers{};
        gMCFlowMakers.mAutoLoad = &MakeChild<0>;
        gMCFlowMakers.mAutosave = &MakeChild<1>;
        gMCFlowMakers.mCreate = &MakeChild<2>;
        gMCFlowMakers.mTree = &MakeChild<3>;
        mGame = new ZqfMemcardInterface;
        Child::sLast = nullptr;
        // These are static and would otherwise carry over from one test to the next.
        WiiMemcardStateManager::sAutoloadComplete = WiiMemcardStateManager::sBootcheckSuccessful = false;
        WiiMemcardStateManager::sBootLoadOn = true; // the flows' own boot load, as the console runs it
    }
    void TearDown() override {
        // The flows go first, while the recorder, the services and the interface they may still
        // call exist. The pieces are taken away only after that.
        Reset();
        EventSys::ClearQueues(-1);
        IsMemcardEnabled = mEnabled;
        delete mGame;
        gMCFlowMakers = MCFlowMakers{};
        MCFlowServices::Install(nullptr);
        sRecorder = nullptr;
        WiiMemcardStateManager::sAutoloadComplete = WiiMemcardStateManager::sBootcheckSuccessful = false;
        WiiMemcardStateManager::sBootLoadOn = false;
    }
    // The flow becomes a child of mRoot, so its exit code arrives in mRoot.mCodes. mFlow is a
    // plain pointer that Reset does not clear; do not use it after Reset until the next Begin.
    FEMemcardStateManager* Begin(int entry) {
        mFlow = FEMemcardStateManager::CreateInstance(&mRoot, entry);
        mRoot.PushChildManager(mFlow, 1);
        return mFlow;
    }
    // A library result as the manager hands it on: a task command of the queue.
    static void Inject(DLCommandObject* task) { gTheDALManager.HandleCommand(task, ZqfMemcardInterface::kCommandId); }
    // The open dialog's screen goes away.
    void CloseDialog() {
        // The flag must fall before the flows are told. A flow that is leaving asks IsDialogOpen
        // again at that point and would otherwise go on waiting for the same dialog.
        mRec.mOpen = false;
        mRoot.OnScreenDestructed();
    }
    // Between the cases of a test: the flows gone (those that left wait in
    // the event queue), nothing recorded, no dialog open.
    void Reset() {
        mRoot.DeleteChildManagers(false);
        EventSys::Flush(EventSys::kQueueGeneral);
        mRoot.mCodes.clear();
        mRec.mLog.clear();
        mRec.mOpen = false;
        mRec.mKeyboardOpen = false;
    }
    IMemcardFile* Profile() { return mGame->GetCurrentlyActiveProfile(); }
    IMemcardFile* Career() { return mGame->GetCurrentlyActiveCareer(); }
    // True only if exactly one code came and it is this one; no code yet, or a second one, makes
    // it false.
    bool Left(int code) const { return mRoot.mCodes == std::vector<int>{code}; }

    Recorder mRec;
    // Declared after mRec and so destroyed before it.
    Root mRoot;
    ZqfMemcardInterface* mGame = nullptr;
    FEMemcardStateManager* mFlow = nullptr;
    int mEnabled = 0;
};

} // namespace
} // namespace Uq::Memcard
