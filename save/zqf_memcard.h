// The game's side of the memory-card manager: which save files exist and how
// their entries are named, and every result the library reports turned into
// a task command queued under command id 20000, where the memory-card task
// queue hands it to the active memory-card flow one at a time.
#pragma once
#include "foundation/joylog/joylog.h"
#include "save/memcard/memcard_interface.h"
#include "save/memcard_file.h"
#include "sim/iface/dal_interface.h"

#include <string>
#include <vector>

namespace Uq::Memcard {

// The active memory-card flow as the task commands see it. Each handler
// must end with ZqfMemcardInterface::TaskDone() once the result is dealt
// with; the next result runs only then.
class IMCStateManager {
public:
    virtual void OnShowMessage(const char16_t* text, u32 choices, const char16_t* const* labels) = 0;
    virtual void OnClearMessage() = 0;
    virtual void OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) = 0;
    virtual void OnSaveCheckDone(int result, int status) = 0;
    virtual void OnSaveDone(const char* name) = 0;
    virtual void OnLoadDone(const char* name) = 0;
    virtual void OnDeleteDone(const char* name) = 0;
    virtual void OnFindEntriesDone(int status) = 0;
    virtual void OnFailed(int result, int status) = 0;
    virtual void OnCardChanged(int result, int status) = 0;
    virtual void OnCardChecked(const TovimcIface::CardInfo& info) = 0;
    virtual void OnCardRemoved() = 0;
    virtual void OnSetAutosaveDone(int result, int status, int state) = 0;
    virtual void OnSetActiveCardDone(int result, int status) = 0;
    virtual void OnSetMonitorDone(int status, int state) = 0;
    virtual ~IMCStateManager() = default;
};

// A library message's own copy: the text and one label per choice.
struct MemcardMessage {
    u32 mChoices = 0;
    std::u16string mText;
    std::vector<std::u16string> mLabels;
    std::vector<const char16_t*> mLabelPointers;
    MemcardMessage(const char16_t* text, u32 choices, const char16_t* const* labels);
};

// The task commands: each keeps its own copy of what the library reported
// (names and records are copied, never the library's pointers).
class MemcardTask : public DLCommandObject {
public:
    // In progress; the active flow gets the result, or without one the
    // result is dropped (TaskDone at once). Nothing touches the command after.
    void Execute() final;

protected:
    virtual void Run(IMCStateManager& flow) = 0;
};

class OnShowMessageTask : public MemcardTask {
public:
    explicit OnShowMessageTask(MemcardMessage* message) : mMessage(message) {}
    ~OnShowMessageTask() override { delete mMessage; }
    void Run(IMCStateManager& f) override {
        f.OnShowMessage(mMessage->mText.c_str(), mMessage->mChoices, mMessage->mLabelPointers.data());
    }
    MemcardMessage* mMessage;
};
class OnClearMessageTask : public MemcardTask {
    void Run(IMCStateManager& f) override { f.OnClearMessage(); }
};
class OnBootupCheckDoneTask : public MemcardTask {
public:
    OnBootupCheckDoneTask(int status, const TovimcIface::BootupCheckResults& r) : mStatus(status), mResults(r) {}
    void Run(IMCStateManager& f) override { f.OnBootupCheckDone(mStatus, mResults); }
    int mStatus;
    TovimcIface::BootupCheckResults mResults;
};
class OnResultStatusTask : public MemcardTask {
public:
    OnResultStatusTask(int result, int status) : mResult(result), mStatus(status) {}
    int mResult, mStatus;
};
class OnSaveCheckDoneTask : public OnResultStatusTask {
public:
    using OnResultStatusTask::OnResultStatusTask;
    void Run(IMCStateManager& f) override { f.OnSaveCheckDone(mResult, mStatus); }
};
class OnFailedTask : public OnResultStatusTask {
public:
    using OnResultStatusTask::OnResultStatusTask;
    void Run(IMCStateManager& f) override { f.OnFailed(mResult, mStatus); }
};
class OnCardChangedTask : public OnResultStatusTask {
public:
    using OnResultStatusTask::OnResultStatusTask;
    void Run(IMCStateManager& f) override { f.OnCardChanged(mResult, mStatus); }
};
class OnSetActiveCardDoneTask : public OnResultStatusTask {
public:
    using OnResultStatusTask::OnResultStatusTask;
    void Run(IMCStateManager& f) override { f.OnSetActiveCardDone(mResult, mStatus); }
};
class OnNameTask : public MemcardTask {
public:
    explicit OnNameTask(const char* name) : mName(name ? name : "") {}
    std::string mName;
};
class OnSaveDoneTask : public OnNameTask {
public:
    using OnNameTask::OnNameTask;
    void Run(IMCStateManager& f) override { f.OnSaveDone(mName.c_str()); }
};
class OnLoadDoneTask : public OnNameTask {
public:
    using OnNameTask::OnNameTask;
    void Run(IMCStateManager& f) override { f.OnLoadDone(mName.c_str()); }
};
class OnDeleteDoneTask : public OnNameTask {
public:
    using OnNameTask::OnNameTask;
    void Run(IMCStateManager& f) override { f.OnDeleteDone(mName.c_str()); }
};
class OnFindEntriesDoneTask : public MemcardTask {
public:
    explicit OnFindEntriesDoneTask(int status) : mStatus(status) {}
    void Run(IMCStateManager& f) override { f.OnFindEntriesDone(mStatus); }
    int mStatus;
};
class OnCardCheckedTask : public MemcardTask {
public:
    explicit OnCardCheckedTask(const TovimcIface::CardInfo& info) : mInfo(info) {}
    void Run(IMCStateManager& f) override { f.OnCardChecked(mInfo); }
    TovimcIface::CardInfo mInfo;
};
class OnCardRemovedTask : public MemcardTask {
    void Run(IMCStateManager& f) override { f.OnCardRemoved(); }
};
class OnSetAutosaveDoneTask : public MemcardTask {
public:
    OnSetAutosaveDoneTask(int result, int status, int state) : mResult(result), mStatus(status), mAutosave(state) {}
    void Run(IMCStateManager& f) override { f.OnSetAutosaveDone(mResult, mStatus, mAutosave); }
    int mResult, mStatus, mAutosave;
};
class OnSetMonitorDoneTask : public MemcardTask {
public:
    OnSetMonitorDoneTask(int status, int state) : mStatus(status), mMonitor(state) {}
    void Run(IMCStateManager& f) override { f.OnSetMonitorDone(mStatus, mMonitor); }
    int mStatus, mMonitor;
};

class ZqfMemcardInterface {
public:
    static constexpr int kCommandId = 20000;
    static constexpr int kDalAutosave = 5047; // the options' autosave switch
    static constexpr int kNumSaveTypes = 2;
    static constexpr u32 kGameTitleFull = 0x0B9B97A1u;
    static constexpr u32 kGameTitleShort = 0xFAB1E830u;
    static constexpr u32 kSecondBannerComment = 0x5DFD6218u;
    static constexpr u32 kBootComment = 0x04D5F9E0u;

    static ZqfMemcardInterface* sInstance;
    // Makes the single instance on first use.
    static ZqfMemcardInterface* CreateInstance();
    ZqfMemcardInterface();
    ~ZqfMemcardInterface();

    // The profile file for type 0, the career file for 1, nothing else.
    IMemcardFile* GetIMemcardFile(int type);
    IMemcardFile* GetCurrentlyActiveProfile() { return &mProfile; }
    IMemcardFile* GetCurrentlyActiveCareer() { return &mCareer; }
    int GetNumSaveTypes() const { return kNumSaveTypes; }
    int GetNumBootCheckSaveTypes() const { return 2; }
    // The first save type whose prefix starts name (case ignored), or -2.
    int GetSaveTypeFromEntryName(const char* name);
    void InitWSaveTypeNames() {
        mProfile.InitWSaveTypeName();
        mCareer.InitWSaveTypeName();
    }
    bool IsMemcardEnabled() const;
    bool IsMemcardVersioningEnabled() const { return false; }
    // The autosave option (data id 5047) is served and on.
    bool IsAutoSaveEnabled() const;
    // A loaded file's game version is one this game reads (data id 19011).
    static bool GetGameVersionValid(int version);
    void DefaultAllData() {
        mProfile.ResetToDefault();
        mCareer.ResetToDefault();
    }

    // The active flow; null: every result is dropped.
    IMCStateManager* GetMCStateManager() const { return mStateManager; }
    void SetMCStateManager(IMCStateManager* flow) { mStateManager = flow; }
    bool GetDidJustLoad() const { return mDidJustLoad; }
    void SetDidJustLoad(bool loaded) { mDidJustLoad = loaded; }
    // The event last highlighted in a race day's event list: its index in a
    // custom race day, its event key in any other.
    u32 GetLastEvent() const { return mLastEvent; }
    void SetLastEvent(u32 event) { mLastEvent = event; }
    // The finished task leaves the queue and the next one starts.
    static void TaskDone();

    // The input log's memory-card channel. While capturing, every result the
    // manager passes on is recorded (its tag, then its arguments; a loaded
    // file's header and data block too), and each pump and each operation of
    // the manager ends with the marker 0; while replaying, the manager never
    // calls the library and the recorded results take its place, so a replay
    // reads and writes no save file.
    static constexpr JoylogChannel kJoylogChannel = JOYLOG_CHANNEL_MEMORY_CARD;
    static bool IsLogReplaying() { return Joylog::IsReplaying(); }
    static bool IsCapturing() { return Joylog::IsCapturing(); }
    // Replays recorded results until the marker (or the log's end).
    void OnUpdateLogReplay();
    void OnUpdateCapture();
    // One recorded result handed to the manager as the library would; answers
    // its tag (0: the marker, or the log has ended).
    int ReplayJoyOp();
    // A tag beyond the library's own: the request to go back to the system menu.
    static constexpr int kTagReturnToMenu = 21;

    // Results from the memory-card manager.
    void OnShowMessage(const char16_t* text, u32 choices, const char16_t* const* labels);
    void OnClearMessage();
    void OnExitFlow();
    void OnBootupCheckDone(int status, const TovimcIface::BootupCheckResults& results);
    void OnSaveCheckDone(int result, int status);
    void OnSaveDone(const char* name);
    void OnLoadDone(const char* name);
    void OnDeleteDone(const char* name);
    void OnFindEntriesDone(int status);
    void OnFailed(int result, int status);
    void OnCardChanged(int result, int status);
    void OnCardChecked(const TovimcIface::CardInfo& info);
    void OnCardRemoved();
    void OnSetAutosaveDone(int result, int status, int state);
    void OnSetActiveCardDone(int result, int status);
    void OnSetMonitorDone(int status, int state);
    // Recorded only: the manager acts on them itself and no flow hears them.
    void OnLoadReady(const char* name, u32 headerSize, u32 dataSize);
    // With the bytes the library loaded into file's buffers (none: sizes 0).
    void OnCheckLoadedData(const IMemcardFile* file);
    void OnClearEntries();
    void OnFoundEntry(const TovimcIface::EntryInfo& entry);
    void OnRetry(int status);
    void OnReturnToMenuScreen(int result, int status);
    // A request refused while another ran (the refusal is the operation's
    // own record): a failure for the flow; the running request keeps its file.
    void OnRefused();

private:
    static void Queue(DLCommandObject* task);
    void EmulateMemoryCardLibrary(int tag);

    MemcardProfile mProfile;
    MemcardCareer mCareer;
    IMCStateManager* mStateManager = nullptr;
    bool mDidJustLoad = false;
    u32 mLastEvent = 0;
};

} // namespace Uq::Memcard
