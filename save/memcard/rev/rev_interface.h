// The memory-card library's console back end. Public requests (main thread)
// only record a task and make it current; the task thread advances the
// current task one step per pass, calling the NAND driver, and posts what the
// step reports as one message, which the main thread collects once a frame
// (GetMessage) before the next step runs. The player's answers come back
// through SendMessage. A task started by another suspends it until it ends.
//
// Two ways to run the passes: a thread of the back end's own (one pass, then
// a 5 ms sleep), or, in a run on the virtual clock, passes tied to frame
// time (RunFramePasses: one per 5 ms of it, at a fixed point of the frame),
// so a headless run repeats exactly.
#pragma once
#include "save/memcard/rev/rev_driver.h"
#include "save/memcard/rev/rev_message.h"
#include "save/memcard/tovimc_interface_imp.h"

#include <atomic>

namespace Tovimc {

enum TaskID : u32 {
    kTaskNone = 0,
    kTaskTrcStartGame = 1,
    kTaskTrcCardExists = 2,
    kTaskTrcGetCardInfo = 3,
    kTaskTrcLoadFile = 4,
    kTaskTrcSaveCheck = 5,
    kTaskTrcSaveFile = 6,
    kTaskTrcDeleteFile = 7,
    kTaskTrcListFiles = 10,
    kTaskTrcMount = 11,
    kTaskTrcFormat = 12,
    kTaskCardExists = 14,
    kTaskGetCardInfo = 15,
    kTaskMount = 16,
    kTaskUnmount = 17,
    kTaskOpen = 20,
    kTaskClose = 21,
    kTaskDelete = 22,
    kTaskSeek = 23,
    kTaskRead = 24,
    kTaskWrite = 25,
    kTaskFlush = 26,
    kTaskSetAttribute = 27,
    kTaskFind = 29,
    kTaskTrcCheckSpace = 33,
    kTaskShowCardStatusMsg = 34,
};

constexpr s32 kStateFinal = 125;
constexpr unsigned kTaskNameChars = 36;

class TaskManager;

class REVTask {
public:
    explicit REVTask(TaskID id) : mId(id) {}
    virtual void Init(bool report);
    virtual ~REVTask() = default;

    TaskManager* mManager = nullptr;
    TaskID mId;
    s32 mState = 0, mSubState = 0;
    CardID mCard = 0;
    u8 mReport = 0;
    s32 mResult = kTaskNotFinished;
    s32 mStatus = kStatusNone;
};

class TaskTrc : public REVTask {
public:
    using REVTask::REVTask;
    void Init(bool report) override;
    virtual void Clear();
    u32 mWord = 0;
    u8 mMountedByTask = 0;
    u8 mSecond = 0;
};

// The certification tasks' own fields. A request's file description is
// copied with its name (the caller's may be gone before the step runs); its
// texts stay the caller's, which keeps them for the game's life.
struct TaskFile : TaskTrc {
    using TaskTrc::TaskTrc;
    void SetFile(const FileInfo& info) {
        mInfo = info;
        unsigned i = 0;
        for (; info.mName && info.mName[i] && i < kTaskNameChars; ++i) mName[i] = info.mName[i];
        mName[i] = '\0';
        mInfo.mName = mName;
    }
    FileInfo mInfo;
    char mName[kTaskNameChars + 1] = {};
};
struct TaskTrcSub : TaskTrc {
    using TaskTrc::TaskTrc;
    TaskID mParent = kTaskNone;
};
struct TaskTrcCheckSpace : TaskFile {
    TaskTrcCheckSpace() : TaskFile(kTaskTrcCheckSpace) {}
    void Clear() override {
        TaskFile::Clear();
        mSectorSize = mFreeBlocks = mMatchBlocks = mBlocksNeeded = 0;
        mFreeFiles = mMatchFiles = mFilesNeeded = 0;
        mSameName = 0;
    }
    TaskID mParent = kTaskNone;
    u32 mSectorSize = 0, mFreeBlocks = 0, mMatchBlocks = 0, mBlocksNeeded = 0;
    u32 mFreeFiles = 0, mMatchFiles = 0, mFilesNeeded = 0;
    u8 mSameName = 0;
};
struct TaskTrcStartGame : TaskFile {
    TaskTrcStartGame() : TaskFile(kTaskTrcStartGame) {}
    // Every channel starts unknown: a channel never checked is never taken as ready.
    void Clear() override {
        TaskFile::Clear();
        for (s32& s : mChannelStatus) s = kStatusNone;
    }
    u32 mBlocksNeeded = 0;
    CardID mFirst = kCardFlash;
    u8 mAlsoCheck = 0;
    u32 mFilesNeeded = 0;
    s32 mChannelStatus[4] = {kStatusNone, kStatusNone, kStatusNone, kStatusNone};
};
struct TaskTrcCardInfo : TaskTrc {
    using TaskTrc::TaskTrc;
    u32 mFreeBlocks = 0, mFreeFiles = 0;
};
struct TaskTrcSaveFile : TaskFile {
    TaskTrcSaveFile() : TaskFile(kTaskTrcSaveFile) {}
    OpenFileDescriptor mHandle = nullptr;
    u32 mBlocksNeeded = 0, mFilesNeeded = 0;
};
struct TaskTrcLoadFile : TaskFile {
    TaskTrcLoadFile() : TaskFile(kTaskTrcLoadFile) {}
    OpenFileDescriptor mHandle = nullptr;
};
struct TaskTrcListFiles : TaskFile {
    TaskTrcListFiles() : TaskFile(kTaskTrcListFiles) {}
    u32 mCount = 0;
    u8 mListing = 0;
};

// The basic tasks' parameters. A file description and a name are copied into
// the task: the caller's may be gone before the step runs.
struct TaskOpen : REVTask {
    TaskOpen() : REVTask(kTaskOpen) {}
    FileInfo mInfo;
    char mName[kNandMaxName + 1] = {};
    FileOpenMode mMode = kOpenRead;
    OpenFileDescriptor mHandle = nullptr;
};
struct TaskHandle : REVTask {
    using REVTask::REVTask;
    OpenFileDescriptor mHandle = nullptr;
};
struct TaskTransfer : REVTask {
    using REVTask::REVTask;
    OpenFileDescriptor mHandle = nullptr;
    void* mBuffer = nullptr;
    u32 mLength = 0;
    u32 mDone = 0;
};
struct TaskSeek : REVTask {
    TaskSeek() : REVTask(kTaskSeek) {}
    OpenFileDescriptor mHandle = nullptr;
    s32 mOffset = 0;
    SeekFrom mFrom = kSeekStart;
};
struct TaskNamed : REVTask {
    using REVTask::REVTask;
    char mName[kTaskNameChars + 1] = {};
    FileAttribute mAttribute = 0;
    u32 mCount = 0; // a find's entries
};
struct TaskCardExists : REVTask {
    TaskCardExists() : REVTask(kTaskCardExists) {}
    u8 mFlag = 0;
};

class TaskManager {
public:
    static constexpr int kDepth = 16;
    static bool IsPublicTrcTask(TaskID id) { return (id >= 1 && id <= 7) || id == kTaskTrcListFiles; }
    // Makes task current, suspending the current one. With 16 suspended the
    // task is refused (false; it ends failed) and the current one goes on.
    virtual bool StartTask(REVTask* task);
    // The most recently suspended task becomes current again.
    virtual void EndTask(REVTask* task);
    virtual void UpdateCurrentTask() {}
    virtual ~TaskManager() = default;

    REVTask* mCurrent = nullptr;
    REVTask* mSuspended[kDepth] = {};
    int mDepth = 0;
    int mPublicTrcTasks = 0;
};

class REVInterface : public InterfaceImp {
public:
    static constexpr unsigned kStackSize = 4096;
    static constexpr int kPassMs = 5;

    explicit REVInterface(const SystemInterface& system);
    ~REVInterface() override;

    // Passes follow frame time instead of a thread: set before the back end is made.
    static void SetSteppedPasses(bool stepped) { sStepped = stepped; }
    static bool GetSteppedPasses() { return sStepped; }
    // The frame's share of passes for the current back end (none: nothing).
    static void RunFramePasses(float frameMs);
    // One pass of the task thread: the current task's step, unless a posted
    // message waits. Tests run passes singly.
    void ThreadPass();

    // Tovimc::Interface
    void TrcStartGame(const StartGameInfo& info) override;
    void TrcCardExists(CardID card) override;
    void TrcGetCardInfo(CardID card) override;
    void TrcLoadFile(CardID card, const FileInfo& info) override;
    void TrcSaveFile(CardID card, const FileInfo& info, int saveType, u32 blocks, u32 files) override;
    void TrcDeleteFile(CardID card, const FileInfo& info) override;
    void TrcListFiles(CardID card, const FileInfo& info, int listType) override;
    void Read(OpenFileDescriptor handle, void* buffer, u32 length) override;
    void Write(OpenFileDescriptor handle, const void* buffer, u32 length) override;
    void Seek(OpenFileDescriptor handle, u32 offset, int from) override;
    void FindFile(CardID card, const char* directory, const char* pattern) override;
    const REVMessage* GetMessage(int ms) override;
    void SendMessage(UserMessage reply, int value) override;
    u32 GetBlockSize(CardID card) override;
    u32 CalcFileBlocks(CardID card, const FileInfo& info) override;
    void Mount(CardID card) override;
    void Unmount(CardID card) override;
    bool CheckForAutosaveCardRemoval() override;
    void ResetAutosaveCardDetection() override;
    void ClearTask() override;

    // The back end's further requests.
    void CardExists(CardID card);
    void GetCardInfo(CardID card);
    void OpenFile(CardID card, const FileInfo& info, FileOpenMode mode);
    void CloseFile(OpenFileDescriptor handle);
    void DeleteFile(CardID card, const char* directory, const char* name);
    void Flush(OpenFileDescriptor handle);
    void SetFileAttribute(CardID card, const char* directory, const char* name, FileAttribute attribute);
    bool IsBusy();
    BlockCalculatorImp* GetBlockCalculator() { return &mBlockCalculator; }
    bool CheckCard(CardID) const { return !mpDriver->IsCardPresent(); } // never on the flash memory

    // The n-th offered answer's bit for user message 10 + n - 1, or 0.
    static u32 ConvertUmsgToOption(UserMessage reply, u32 options, TaskID task);

    REVDriver* GetDriver() const { return mpDriver; }
    MessageTimer& GetMessageTimer() { return mMsgTimer; }
    TaskManager& GetTaskManager() { return mTaskManager; }
    UserMessage GetUserMessage() const { return mUserMsg; }

    // Creates the one back end (or takes a reference on it).
    static Interface* CreateInstance(const SystemInterface& system);

private:
    static int TaskThread(void* thread);
    // Records a request: under the interface's own mutex, the task gets its
    // parameters and becomes current.
    template <class Fill>
    void Request(REVTask& task, Fill fill);
    void Step(REVTask& task);
    void Post(REVTask& task, u32 message);
    void End(REVTask& task);
    const REVMessage& Find(CardID card, const char* pattern, bool first);
    void UpdateTaskFindFile(TaskNamed& task);
    // The certification tasks (rev_trc_tasks.cpp).
    void StepTrc(TaskTrc& task);
    void UpdateTaskTrcMount(TaskTrcSub& task);
    void UpdateTaskTrcFormat(TaskTrcSub& task);
    void UpdateTaskShowCardStatusMessage(TaskTrcSub& task);
    void UpdateTaskTrcCheckSpace(TaskTrcCheckSpace& task);
    void UpdateTaskTrcStartGame(TaskTrcStartGame& task);
    void UpdateTaskTrcCardInfo(TaskTrcCardInfo& task);
    void UpdateTaskTrcSaveCheck(TaskTrcSaveFile& task);
    void UpdateTaskTrcSaveFile(TaskTrcSaveFile& task);
    void UpdateTaskTrcLoadFile(TaskTrcLoadFile& task);
    void UpdateTaskTrcDeleteFile(TaskFile& task);
    void UpdateTaskTrcListFiles(TaskTrcListFiles& task);
    void StartMount(TaskTrc& parent);
    void StartCardStatus(TaskTrc& parent, u32 result, s32 status);
    void StartCheckSpace(TaskTrc& parent, const FileInfo& info, bool report);
    // The mount phase shared by load, save, delete and list: true once mounted.
    bool MountPhase(TaskTrc& task, s32 next);
    void DeviceLost(TaskTrc& task);
    void Remount(TaskTrc& task);
    void UnmountOwn(TaskTrc& task);
    void FinishTrc(TaskTrc& task);
    // Text message 27 carrying the task's result, status and device.
    void Stamp(REVTask& task);
    // A question: its text, the task's result and status, and the wait for
    // the answer in sub-state sub.
    template <class... Values>
    void Ask(REVTask& task, s32 sub, int textId, int buttons, Values... values) {
        LC_msg(mTaskMsg, textId, buttons, values...);
        Stamp(task);
        mUserMsg = kReplyCleared;
        task.mSubState = sub;
    }
    void ShowProgress(TaskTrc& task, int textId);
    // What the upper layer is told of the open file (messages 15, 29, 30, 31).
    void PostFile(TaskTrc& task, u32 id, OpenFileDescriptor handle, const char* name);
    // The answer waiting (0 none), as the offered bit of options.
    u32 Answer(REVTask& task, u32 options);
    void ShowSpace(TaskTrc& task, s32 status, u32 blocks, bool saving);
    bool SpaceQuestion(TaskTrc& task, s32 first, bool restartWhenGone);

    REVDriver* mpDriver = nullptr;
    TaskManager mTaskManager;
    TaskTrcStartGame mTaskTrcStartGame;
    TaskTrcCardInfo mTaskTrcCardExists{kTaskTrcCardExists}, mTaskTrcGetCardInfo{kTaskTrcGetCardInfo};
    TaskTrcLoadFile mTaskTrcLoadFile;
    TaskTrcSaveFile mTaskTrcSaveFile;
    TaskFile mTaskTrcDeleteFile{kTaskTrcDeleteFile};
    TaskTrcListFiles mTaskTrcListFiles;
    TaskTrcSub mTaskTrcMount{kTaskTrcMount}, mTaskTrcFormat{kTaskTrcFormat},
        mTaskShowCardStatus{kTaskShowCardStatusMsg};
    TaskTrcCheckSpace mTaskTrcCheckSpace;
    TaskCardExists mTaskCardExists;
    REVTask mTaskGetCardInfo{kTaskGetCardInfo}, mTaskMount{kTaskMount}, mTaskUnmount{kTaskUnmount};
    TaskOpen mTaskOpen;
    TaskHandle mTaskClose{kTaskClose}, mTaskFlush{kTaskFlush};
    TaskNamed mTaskDelete{kTaskDelete}, mTaskSetAttribute{kTaskSetAttribute}, mTaskFind{kTaskFind};
    TaskSeek mTaskSeek;
    TaskTransfer mTaskRead{kTaskRead}, mTaskWrite{kTaskWrite};

    REVMessage mTaskMsg;            // what the current step posts
    REVMessage* mpNewTaskMsg = nullptr; // &mTaskMsg while a posted message waits
    REVMessage mCollected;          // the message GetMessage hands out
    char mCollectedName[kTaskNameChars + 1] = {}; // its entry name, the main thread's own copy
    UserMessage mUserMsg = kReplyCleared;
    std::atomic<bool> mExitThread{false};
    MessageTimer mMsgTimer;
    BlockCalculatorImp mBlockCalculator;
    REVMessage mFindResult;
    char mFindName[kTaskNameChars + 1] = {};
    FindInfoStruct mFindInfo;

    IMutex* mInterfaceMutex = nullptr; // gInterfaceMutex: the step, the posted message, the answer
    IThread* mInterfaceThread = nullptr;
    bool mThreadStarted = false;
    float mPassBank = 0.0f; // frame ms not yet run as passes

    static bool sStepped;
    static REVInterface* sCurrent; // the back end whose thread or passes run
};

} // namespace Tovimc
