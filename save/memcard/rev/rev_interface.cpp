/*
 * Runs memory-card requests as tasks kept in a stack, with one message slot between the stepping
 * side and the collecting side. A request fills its own task object through Request, and StartTask
 * puts it on top. ThreadPass hands the top task to Step, which calls the driver, maps its result
 * to a card status, ends the task and posts. GetMessage empties the slot, and until then no
 * further step runs. The stack, the slot and the player's reply are shared under mInterfaceMutex,
 * which a pass holds for its whole step.
 */
#include "save/memcard/rev/rev_interface.h"

#include "save/memcard/tovimc_utils.h"

#include <cstring>
#include <initializer_list>

namespace Tovimc {

bool REVInterface::sStepped = false;
REVInterface* REVInterface::sCurrent = nullptr;

namespace {

// Holds a mutex for the length of a scope. A null mutex is accepted and nothing is locked, which
// covers a system that supplies no mutex.
class Hold {
public:
    explicit Hold(IMutex* m) : mMutex(m) {
        if (mMutex) mMutex->Lock();
    }
    ~Hold() {
        if (mMutex) mMutex->Unlock();
    }
    // A copy would unlock the same mutex a second time when it went out of scope.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    IMutex* mMutex;
};

// Copies at most n characters and then writes the terminator, so out must have room for n + 1.
// With n = 36, a 40-character name keeps its first 36 and the terminator lands in out[36]. A null
// in gives an empty string.
void CopyName(char* out, const char* in, unsigned n) {
    unsigned i = 0;
    for (; in && in[i] && i < n; ++i) out[i] = in[i];
    out[i] = '\0';
}

// A driver result and the card status it becomes for one task.
struct StatusOf {
    int mDriver;
    s32 mStatus;
};

// status: the pair's status, else other; result: 0 for driver result 0, else the preset.
void MapStatus(REVTask& task, DriverResult r, std::initializer_list<StatusOf> pairs, s32 other) {
    // The fallback goes in first and a matching pair replaces it. The result is touched only on
    // success, so the caller must have set the failure value beforehand, as Step does.
    task.mStatus = other;
    for (const StatusOf& p : pairs)
        if (p.mDriver == int(r)) task.mStatus = p.mStatus;
    if (r == kDriverReady) task.mResult = kTaskSuccess;
}

// The message a task's end posts.
u32 DoneMessage(TaskID id) {
    switch (id) {
    case kTaskTrcStartGame: return kMsgStartGame;
    case kTaskTrcCardExists: return kMsgCardExistsDone;
    case kTaskTrcGetCardInfo: return kMsgCardInfo;
    case kTaskTrcLoadFile: return kMsgLoadDone;
    case kTaskTrcSaveCheck: return kMsgSaveCheckDone;
    case kTaskTrcSaveFile: return kMsgSaveDone;
    case kTaskTrcDeleteFile: return kMsgDeleteDone;
    case kTaskTrcListFiles: return kMsgListDone;
    case kTaskCardExists: return kMsgCardExists;
    case kTaskGetCardInfo: return kMsgGetCardInfo;
    case kTaskMount: return kMsgMount;
    case kTaskUnmount: return kMsgUnmount;
    case kTaskOpen: return kMsgOpen;
    case kTaskClose: return kMsgClose;
    case kTaskDelete: return kMsgDelete;
    case kTaskSeek: return kMsgSeek;
    case kTaskRead: return kMsgRead;
    case kTaskWrite: return kMsgWrite;
    case kTaskFlush: return kMsgFlush;
    case kTaskSetAttribute: return kMsgSetAttribute;
    case kTaskFind: return kMsgFindEnd;
    default: return kMsgNone;
    }
}

} // namespace

// Prepares a task object for reuse, since each kind of request has one object that serves again
// and again. The sub-state and the manager are left to StartTask. Fields added by derived tasks
// are not reset here, so the requests set those themselves.
void REVTask::Init(bool report) {
    mCard = 0;
    mReport = report ? 1 : 0;
    mState = 0;
    mResult = kTaskNotFinished;
    mStatus = kStatusNone;
}

void TaskTrc::Init(bool report) {
    // Clear is virtual, so a derived task's own fields are wiped here too. Parameters must
    // therefore be filled in after Init, never before it.
    Clear();
    REVTask::Init(report);
}

void TaskTrc::Clear() {
    mWord = 0;
    mMountedByTask = mSecond = 0;
}

// Puts task on top of the stack. If a load starts a mount, the load goes to mSuspended[0], mDepth
// becomes 1 and the mount is current; ending the mount brings the load back with mDepth 0.
// Starting the task that is already current pushes nothing and just begins it again.
bool TaskManager::StartTask(REVTask* task) {
    if (mCurrent && mCurrent != task) {
        if (mDepth >= kDepth) {
            // Replacing the current task would lose it and every task below it.
            task->mResult = kTaskFailed;
            task->mStatus = kStatusOther;
            task->mState = kStateFinal;
            return false;
        }
        mSuspended[mDepth++] = mCurrent;
    } else if (mCurrent == task && IsPublicTrcTask(task->mId)) {
        --mPublicTrcTasks; // restarted in place, counted once
    }
    task->mManager = this;
    // Only the started task goes back to state 0. A suspended one keeps its state and sub-state,
    // and so resumes where it stopped.
    task->mState = task->mSubState = 0;
    mCurrent = task;
    if (IsPublicTrcTask(task->mId)) ++mPublicTrcTasks;
    return true;
}

// The pop does not look at which task is passed; the argument serves only the count of public
// tasks. Callers must pass the current task, or a different one would be dropped from the top.
// With nothing suspended, no task is current afterwards.
void TaskManager::EndTask(REVTask* task) {
    mCurrent = mDepth > 0 ? mSuspended[--mDepth] : nullptr;
    if (task && IsPublicTrcTask(task->mId) && mPublicTrcTasks > 0) --mPublicTrcTasks;
}

REVInterface::REVInterface(const SystemInterface& system) : InterfaceImp(system) {
    mMsgTimer.mDefault = 3;
    // The driver has to exist before the block calculator is set up below, because GetBlockSize
    // asks it for the sector size.
    mpDriver = new REVDriver(system);
    mInterfaceMutex = mMutex ? mMutex->CreateInstance() : nullptr;
    mInterfaceThread = mThread ? mThread->CreateInstance() : nullptr;
    mBlockCalculator.Init(mpDriver, GetBlockSize(kCardFlash));
    // Must come before Begin: the new thread reads sCurrent once as it starts, and would leave its
    // loop at once on finding null.
    sCurrent = this;
    // Without a thread, whether by choice or because the system supplies none, mThreadStarted
    // stays false and RunFramePasses does the stepping.
    if (!sStepped && mInterfaceThread) {
        mInterfaceThread->SetStackSize(kStackSize);
        mInterfaceThread->Begin(&REVInterface::TaskThread);
        mInterfaceThread->SetPriority(-2);
        mThreadStarted = true;
    }
}

REVInterface::~REVInterface() {
    {
        // The inner scope gives the mutex back before the wait below. A thread blocked in
        // ThreadPass on this mutex could otherwise never reach its exit test.
        Hold hold(mInterfaceMutex);
        mExitThread = true;
    }
    // The thread must be finished before the mutex and the driver go, because its last pass may
    // still be using both.
    if (mThreadStarted) mInterfaceThread->WaitForEnd(0);
    if (mInterfaceThread) mInterfaceThread->Release();
    if (mInterfaceMutex) mInterfaceMutex->Release();
    delete mpDriver;
    if (sCurrent == this) sCurrent = nullptr;
}

Interface* REVInterface::CreateInstance(const SystemInterface& system) {
    // The allocator is set before the back end is built, and is set again on a call that only adds
    // a reference.
    SetMemAllocator(system.mAllocator);
    if (gInterface) {
        gInterface->AddRef();
        return gInterface;
    }
    gInterface = new REVInterface(system);
    return gInterface;
}

// The flag is tested between passes, so a step that has begun always completes before the thread
// ends.
int REVInterface::TaskThread(void* thread) {
    REVInterface* self = sCurrent;
    while (self && !self->mExitThread) {
        self->ThreadPass();
        static_cast<IThread*>(thread)->Sleep(kPassMs);
    }
    return 0;
}

// Turns frame time into whole passes and carries the remainder over. Frames of 16.7 ms give 3
// passes with 1.7 ms left, then 3 with 3.4 ms left, then 4 with 0.1 ms left. It does nothing when
// a thread is running, so a task is never stepped from both sides.
void REVInterface::RunFramePasses(float frameMs) {
    REVInterface* self = sCurrent;
    if (self == nullptr || self->mThreadStarted) return;
    self->mPassBank += frameMs;
    while (self->mPassBank >= float(kPassMs)) {
        self->mPassBank -= float(kPassMs);
        self->ThreadPass();
    }
}

void REVInterface::ThreadPass() {
    Hold hold(mInterfaceMutex);
    REVTask* task = mTaskManager.mCurrent;
    // A waiting message lives in mTaskMsg itself, so another step now would overwrite it before it
    // was collected.
    if (mpNewTaskMsg != nullptr || task == nullptr) return;
    // Starting from an empty message lets the test after the step tell whether anything was
    // posted. A silent step leaves the slot free, and the next pass can go straight on.
    mTaskMsg = REVMessage();
    Step(*task);
    if (mTaskMsg.mId != kMsgNone) mpNewTaskMsg = &mTaskMsg;
}

// The order is fixed: Init resets the task, fill adds the parameters, and StartTask makes it
// current. fill runs before this returns, so the callers' lambdas may capture their arguments by
// reference. Both locks are taken in the same order for every request, and a request waits while a
// pass is inside a driver call.
template <class Fill>
void REVInterface::Request(REVTask& task, Fill fill) {
    Hold own(GetMutex());
    Hold hold(mInterfaceMutex);
    task.Init(true);
    fill();
    if (mTaskManager.StartTask(&task)) return;
    // Refused: the request ends failed at once, told as its own end is.
    if (mpNewTaskMsg == nullptr) {
        SetMessage(mTaskMsg, DoneMessage(task.mId), u32(task.mResult), task.mStatus);
        mTaskMsg.mCard = task.mCard;
        mpNewTaskMsg = &mTaskMsg;
    }
}

// A task started without reporting leaves the message empty, so ThreadPass posts nothing, even if
// the step fills in further fields afterwards. Steps add such fields after this call.
void REVInterface::Post(REVTask& task, u32 message) {
    if (!task.mReport) return;
    SetMessage(mTaskMsg, message, u32(task.mResult), task.mStatus);
    mTaskMsg.mCard = task.mCard;
}

// Steps end a task before posting for it. That is fine because Post reads only the task it is
// given, and the resumed task is not stepped until the message has been collected.
void REVInterface::End(REVTask& task) { mTaskManager.EndTask(&task); }

void REVInterface::Step(REVTask& task) {
    // The cast relies on these ids belonging to objects derived from TaskTrc. An id added to this
    // range for a basic task would be cast to the wrong type.
    if (task.mId <= kTaskTrcFormat || task.mId == kTaskTrcCheckSpace || task.mId == kTaskShowCardStatusMsg) {
        StepTrc(static_cast<TaskTrc&>(task));
        return;
    }
    // Failure is the preset for the basic tasks, and MapStatus turns it into success on driver
    // result 0. Apart from find, each of them finishes within this one step.
    task.mResult = kTaskFailed;
    task.mStatus = kStatusNone;
    switch (task.mId) {
    case kTaskCardExists: {
        // The question counts as answered even when no usable card is there. Driver result 3 gives
        // kStatusNoDevice with kTaskSuccess; only a result outside 0, 2 and 3 ends as kTaskFailed.
        task.mResult = kTaskSuccess;
        const DriverResult r = mpDriver->CardExists(task.mCard);
        MapStatus(task, r, {{0, kStatusReady}, {2, kStatusWrongDevice}, {3, kStatusNoDevice}}, kStatusOther);
        if (task.mStatus == kStatusOther) task.mResult = kTaskFailed;
        End(task);
        Post(task, kMsgCardExists);
        return;
    }
    case kTaskGetCardInfo: {
        int blocks = 0, files = 0;
        const DriverResult r = mpDriver->GetFreeCardSpace(task.mCard, &blocks, &files);
        // The result is success whatever the driver says, so the receiver has to look at the
        // status to know whether the two counts hold.
        task.mResult = kTaskSuccess;
        task.mStatus = r == kDriverReady ? kStatusReady : kStatusOther;
        End(task);
        Post(task, kMsgGetCardInfo);
        mTaskMsg.mValue1 = u32(blocks);
        mTaskMsg.mValue2 = u32(files);
        return;
    }
    case kTaskMount:
        MapStatus(task, mpDriver->Mount(task.mCard),
                  {{0, kStatusReady}, {2, kStatusWrongDevice}, {3, kStatusNoDevice}, {6, kStatusDamagedMedium},
                   {13, kStatusDamagedMedium}, {16, kStatusIoError}},
                  kStatusOther);
        End(task);
        Post(task, kMsgMount);
        return;
    case kTaskUnmount:
        // A driver result not listed here leaves kStatusNone, so the failure is seen in the task's
        // result and not in its status. Open, close and seek fall back the same way.
        MapStatus(task, mpDriver->Unmount(task.mCard), {{0, kStatusReady}, {3, kStatusNoDevice}, {15, kStatusOther}},
                  kStatusNone);
        End(task);
        Post(task, kMsgUnmount);
        return;
    case kTaskOpen: {
        TaskOpen& t = static_cast<TaskOpen&>(task);
        // The task object is reused, so the handle of an earlier open is cleared before the driver
        // is called.
        t.mHandle = nullptr;
        MapStatus(t, mpDriver->OpenFile(t.mCard, &t.mInfo, t.mMode, &t.mHandle),
                  {{0, kStatusReady}, {3, kStatusNoDevice}, {4, kStatusFileNotFound}, {5, kStatusIoError},
                   {6, kStatusDamagedFile}, {15, kStatusOther}},
                  kStatusNone);
        End(t);
        Post(t, kMsgOpen);
        mTaskMsg.mHandle = t.mHandle;
        // This points into the task's own buffer. GetMessage makes the copy that the caller sees.
        mTaskMsg.mName = t.mName;
        return;
    }
    case kTaskClose:
    case kTaskFlush: {
        TaskHandle& t = static_cast<TaskHandle&>(task);
        if (t.mId == kTaskClose) {
            MapStatus(t, mpDriver->CloseFile(t.mHandle), {{0, kStatusReady}, {3, kStatusNoDevice}, {15, kStatusOther}},
                      kStatusNone);
        } else {
            MapStatus(t, mpDriver->FlushWriteBuffer(t.mHandle), {{0, kStatusReady}}, kStatusOther);
        }
        End(t);
        Post(t, DoneMessage(t.mId));
        return;
    }
    case kTaskRead:
    case kTaskWrite: {
        TaskTransfer& t = static_cast<TaskTransfer&>(task);
        int moved = 0;
        const bool read = t.mId == kTaskRead;
        const DriverResult r = read ? mpDriver->ReadFile(t.mHandle, t.mBuffer, t.mLength, &moved)
                                    : mpDriver->WriteFile(t.mHandle, t.mBuffer, t.mLength, &moved);
        if (read) {
            MapStatus(t, r,
                      {{0, kStatusReady}, {3, kStatusNoDevice}, {4, kStatusFileNotFoundIo}, {5, kStatusIoError},
                       {6, kStatusDamagedFile}, {8, kStatusNoEntry}, {10, kStatusNoPermission}, {11, kStatusPastEnd}},
                      kStatusOther);
        } else {
            MapStatus(t, r,
                      {{0, kStatusReady}, {3, kStatusNoDevice}, {4, kStatusFileNotFoundIo}, {5, kStatusIoError},
                       {8, kStatusNoEntry}, {10, kStatusNoPermission}, {11, kStatusPastEnd}},
                      kStatusOther);
        }
        // The count is passed on for a failed transfer as well. A read reports it in mValue1 and a
        // write in mValue2.
        t.mDone = u32(moved);
        End(t);
        Post(t, read ? kMsgRead : kMsgWrite);
        mTaskMsg.mHandle = t.mHandle;
        if (read) mTaskMsg.mValue1 = u32(moved);
        else mTaskMsg.mValue2 = u32(moved);
        return;
    }
    case kTaskSeek: {
        TaskSeek& t = static_cast<TaskSeek&>(task);
        MapStatus(t, mpDriver->Seek(t.mHandle, t.mOffset, t.mFrom), {{0, kStatusReady}, {11, kStatusPastEnd}},
                  kStatusNone);
        End(t);
        Post(t, kMsgSeek);
        return;
    }
    case kTaskDelete: {
        TaskNamed& t = static_cast<TaskNamed&>(task);
        FileInfo info;
        info.mName = t.mName;
        MapStatus(t, mpDriver->DeleteFile(t.mCard, &info),
                  {{0, kStatusReady}, {3, kStatusNoDevice}, {4, kStatusFileNotFound}, {5, kStatusIoError},
                   {10, kStatusNoPermission}},
                  kStatusOther);
        End(t);
        Post(t, kMsgDelete);
        return;
    }
    case kTaskSetAttribute: {
        TaskNamed& t = static_cast<TaskNamed&>(task);
        MapStatus(t, mpDriver->SetAttributes(t.mCard, t.mName, t.mAttribute),
                  {{0, kStatusReady}, {3, kStatusNoDevice}, {4, kStatusFileNotFound}, {10, kStatusNoPermission}},
                  kStatusOther);
        End(t);
        Post(t, kMsgSetAttribute);
        return;
    }
    case kTaskFind: UpdateTaskFindFile(static_cast<TaskNamed&>(task)); return;
    default: return; // ids without a task
    }
}

// Looks for the next entry that matches the pattern, passing over the others within one call. The
// result starts as not found and keeps that status if the driver runs out of entries. The returned
// reference and its name belong to members that the next call overwrites.
const REVMessage& REVInterface::Find(CardID card, const char* pattern, bool first) {
    mFindResult = REVMessage();
    std::memset(mFindName, 0, sizeof mFindName);
    SetMessage(mFindResult, kMsgEntryFound, kTaskSuccess, kStatusFileNotFound);
    mFindResult.mCard = card;
    for (DriverResult r = first ? mpDriver->FindFirst(card, &mFindInfo) : mpDriver->FindNext(); r == kDriverReady;
         r = mpDriver->FindNext()) {
        if (!TovimcUtils::Wildcard(mFindInfo.mName, pattern)) continue;
        mFindResult.mStatus = u32(kStatusReady);
        // The name goes to a buffer apart from the task's mName, which holds the pattern and is
        // needed for the following entries.
        CopyName(mFindName, mFindInfo.mName, kTaskNameChars);
        mFindResult.mName = mFindName;
        mFindResult.mLength = mFindInfo.mLength;
        mFindResult.mValue1 = mFindInfo.mWord1;
        break;
    }
    return mFindResult;
}

// Delivers one entry per step: state 0 asks for the first, state 12 for the next. With two
// matches, two steps each post an entry, and a third finds nothing and falls through to the final
// state, posting kMsgFindEnd with kStatusReady. With no match, the first step already posts the
// end, with kStatusFileNotFound.
void REVInterface::UpdateTaskFindFile(TaskNamed& task) {
    if (task.mState == 0 || task.mState == 12) {
        const REVMessage& found = Find(task.mCard, task.mName, task.mState == 0);
        if (s32(found.mStatus) == kStatusFileNotFound) {
            task.mState = kStateFinal;
        } else {
            ++task.mCount;
            task.mState = 12;
            if (task.mReport) mTaskMsg = found;
            return;
        }
    }
    if (task.mState == kStateFinal) {
        task.mResult = kTaskSuccess;
        task.mStatus = task.mCount > 0 ? kStatusReady : kStatusFileNotFound;
        End(task);
        Post(task, kMsgFindEnd);
    }
}

// Returns null when nothing waits. Otherwise the pointer refers to mCollected, which stays
// unchanged until the next call, even though later steps reuse mTaskMsg. Freeing the slot at the
// end is what lets the next step run.
const REVMessage* REVInterface::GetMessage(int ms) {
    Hold hold(mInterfaceMutex);
    if (mMsgTimer.IsRunning()) mMsgTimer.Add(ms);
    mCollected = REVMessage();
    if (mpNewTaskMsg == nullptr) return nullptr;
    mCollected = mTaskMsg;
    // The entry name is the task's buffer, which the next step reuses: the
    // collector gets a copy of its own.
    if (mCollected.mName) {
        CopyName(mCollectedName, mCollected.mName, kTaskNameChars);
        mCollected.mName = mCollectedName;
    }
    mpNewTaskMsg = nullptr;
    return &mCollected;
}

// The reply is only stored here; a later step of the waiting task acts on it. A newer reply
// replaces one not yet read.
void REVInterface::SendMessage(UserMessage reply, int) {
    Hold hold(mInterfaceMutex);
    mUserMsg = reply;
    if (reply == kReplyDismissed) mMsgTimer.Stop();
}

// Counts the set bits of options from the lowest up and returns the one the reply names. Options
// 0x13 lose bit 0x10 unless the task is kTaskTrcStartGame, leaving 0x03: the second answer gives
// 0x02 and the third gives 0. For kTaskTrcStartGame the third gives 0x10. Replies beyond the
// fourth answer give 0.
u32 REVInterface::ConvertUmsgToOption(UserMessage reply, u32 options, TaskID task) {
    if (task != kTaskTrcStartGame) options &= ~0x10u;
    const int wanted = int(reply) - int(kReplyFirstAnswer);
    if (wanted < 0 || wanted > 3) return 0;
    int n = 0;
    for (u32 bit = 1; bit != 0; bit <<= 1) {
        if (!(options & bit)) continue;
        if (n++ == wanted) return bit;
    }
    return 0;
}

void REVInterface::ClearTask() {
    Hold hold(mInterfaceMutex);
    // The card to unmount is read from the current task, so this has to happen before the stack is
    // emptied. No end messages are posted for the dropped tasks, and a waiting message is
    // discarded.
    if (mTaskManager.mCurrent) mpDriver->Unmount(mTaskManager.mCurrent->mCard);
    mpNewTaskMsg = nullptr;
    mTaskMsg = REVMessage();
    while (mTaskManager.mCurrent) mTaskManager.EndTask(mTaskManager.mCurrent);
}

// False means that no task is left, not that everything has been collected: the last task ends
// before its message is picked up.
bool REVInterface::IsBusy() {
    Hold hold(mInterfaceMutex);
    return mTaskManager.mCurrent != nullptr;
}

// This and the next three calls answer at once from the driver, without a task or a message.
u32 REVInterface::GetBlockSize(CardID card) { return mpDriver->GetSectorSize(card); }

u32 REVInterface::CalcFileBlocks(CardID card, const FileInfo& info) { return mpDriver->GetFileBlocks(card, &info, nullptr); }

// True only when a card was seen earlier and is now gone. A card that was never there does not
// count as removed.
bool REVInterface::CheckForAutosaveCardRemoval() { return !mpDriver->IsCardPresent() && mpDriver->WasCardPresent(); }

void REVInterface::ResetAutosaveCardDetection() { mpDriver->ResetWasCardPresent(); }

// The requests.

void REVInterface::TrcStartGame(const StartGameInfo& info) {
    Request(mTaskTrcStartGame, [&] {
        TaskTrcStartGame& t = mTaskTrcStartGame;
        t.SetFile(info.mFile);
        t.mCard = t.mFirst = info.mCard;
        t.mBlocksNeeded = info.mBlocksNeeded;
        t.mAlsoCheck = info.mFlag;
        t.mFilesNeeded = info.mFileCount;
    });
}
void REVInterface::TrcCardExists(CardID card) {
    Request(mTaskTrcCardExists, [&] { mTaskTrcCardExists.mCard = card; });
}
void REVInterface::TrcGetCardInfo(CardID card) {
    Request(mTaskTrcGetCardInfo, [&] {
        mTaskTrcGetCardInfo.mCard = card;
        // Init does not reset these two, and the object still holds the counts of the previous
        // request.
        mTaskTrcGetCardInfo.mFreeBlocks = mTaskTrcGetCardInfo.mFreeFiles = 0;
    });
}
void REVInterface::TrcLoadFile(CardID card, const FileInfo& info) {
    Request(mTaskTrcLoadFile, [&] {
        mTaskTrcLoadFile.mCard = card;
        mTaskTrcLoadFile.SetFile(info);
        mTaskTrcLoadFile.mHandle = nullptr;
    });
}
void REVInterface::TrcSaveFile(CardID card, const FileInfo& info, int saveType, u32 blocks, u32 files) {
    Request(mTaskTrcSaveFile, [&] {
        TaskTrcSaveFile& t = mTaskTrcSaveFile;
        // One task object serves both kinds, told apart by the id, which must be set before
        // StartTask looks at it. saveType 1 gives the save with both needs at 0; any other value,
        // say with blocks 4 and files 1, gives the check with 4 and 1.
        t.mId = saveType == 1 ? kTaskTrcSaveFile : kTaskTrcSaveCheck;
        t.mCard = card;
        t.SetFile(info);
        t.mHandle = nullptr;
        t.mBlocksNeeded = saveType == 1 ? 0 : blocks;
        t.mFilesNeeded = saveType == 1 ? 0 : files;
    });
}
void REVInterface::TrcDeleteFile(CardID card, const FileInfo& info) {
    Request(mTaskTrcDeleteFile, [&] {
        mTaskTrcDeleteFile.mCard = card;
        mTaskTrcDeleteFile.SetFile(info);
    });
}
void REVInterface::TrcListFiles(CardID card, const FileInfo& info, int) {
    Request(mTaskTrcListFiles, [&] {
        mTaskTrcListFiles.mCard = card;
        mTaskTrcListFiles.SetFile(info);
        mTaskTrcListFiles.mCount = 0;
        mTaskTrcListFiles.mListing = 0;
    });
}
void REVInterface::CardExists(CardID card) {
    Request(mTaskCardExists, [&] {
        mTaskCardExists.mCard = card;
        mTaskCardExists.mFlag = 0;
    });
}
void REVInterface::GetCardInfo(CardID card) {
    Request(mTaskGetCardInfo, [&] { mTaskGetCardInfo.mCard = card; });
}
void REVInterface::Mount(CardID card) {
    Request(mTaskMount, [&] { mTaskMount.mCard = card; });
}
void REVInterface::Unmount(CardID card) {
    Request(mTaskUnmount, [&] { mTaskUnmount.mCard = card; });
}
void REVInterface::OpenFile(CardID card, const FileInfo& info, FileOpenMode mode) {
    Request(mTaskOpen, [&] {
        mTaskOpen.mCard = card;
        // This copies the caller's name pointer along with the rest, so the name is then copied
        // and the pointer turned to the task's own buffer.
        mTaskOpen.mInfo = info;
        CopyName(mTaskOpen.mName, info.mName, kNandMaxName);
        mTaskOpen.mInfo.mName = mTaskOpen.mName;
        mTaskOpen.mMode = mode;
        mTaskOpen.mHandle = nullptr;
    });
}
void REVInterface::CloseFile(OpenFileDescriptor handle) {
    Request(mTaskClose, [&] {
        // Requests that work on a handle name no card, so kCardFlash is filled in; it is also what
        // the posted message carries.
        mTaskClose.mCard = kCardFlash;
        mTaskClose.mHandle = handle;
    });
}
void REVInterface::Flush(OpenFileDescriptor handle) {
    Request(mTaskFlush, [&] {
        mTaskFlush.mCard = kCardFlash;
        mTaskFlush.mHandle = handle;
    });
}
void REVInterface::Read(OpenFileDescriptor handle, void* buffer, u32 length) {
    Request(mTaskRead, [&] {
        mTaskRead.mCard = kCardFlash;
        mTaskRead.mHandle = handle;
        // Only the pointer is kept. The buffer must stay valid until the end message arrives, for
        // a write as well as for a read.
        mTaskRead.mBuffer = buffer;
        mTaskRead.mLength = length;
        mTaskRead.mDone = 0;
    });
}
void REVInterface::Write(OpenFileDescriptor handle, const void* buffer, u32 length) {
    Request(mTaskWrite, [&] {
        mTaskWrite.mCard = kCardFlash;
        mTaskWrite.mHandle = handle;
        mTaskWrite.mBuffer = const_cast<void*>(buffer); // only read by the write
        mTaskWrite.mLength = length;
        mTaskWrite.mDone = 0;
    });
}
void REVInterface::Seek(OpenFileDescriptor handle, u32 offset, int from) {
    Request(mTaskSeek, [&] {
        mTaskSeek.mCard = kCardFlash;
        mTaskSeek.mHandle = handle;
        // The unsigned offset is taken as signed, which allows a move backwards: 0xFFFFFFF0
        // becomes -16.
        mTaskSeek.mOffset = s32(offset);
        mTaskSeek.mFrom = SeekFrom(from);
    });
}
// The directory argument is not used. The name is copied and cut at 36 characters.
void REVInterface::DeleteFile(CardID card, const char*, const char* name) {
    Request(mTaskDelete, [&] {
        mTaskDelete.mCard = card;
        CopyName(mTaskDelete.mName, name, kTaskNameChars);
    });
}
void REVInterface::SetFileAttribute(CardID card, const char*, const char* name, FileAttribute attribute) {
    Request(mTaskSetAttribute, [&] {
        mTaskSetAttribute.mCard = card;
        CopyName(mTaskSetAttribute.mName, name, kTaskNameChars);
        mTaskSetAttribute.mAttribute = attribute;
    });
}
void REVInterface::FindFile(CardID card, const char*, const char* pattern) {
    Request(mTaskFind, [&] {
        mTaskFind.mCard = card;
        // The pattern is held in mName, where each step of the find reads it again.
        CopyName(mTaskFind.mName, pattern, kTaskNameChars);
        // The final status depends on this count, so one left over from an earlier find would
        // report entries that were not found.
        mTaskFind.mCount = 0;
    });
}

} // namespace Tovimc
