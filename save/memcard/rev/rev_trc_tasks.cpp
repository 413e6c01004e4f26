// The certification tasks: state machines over the driver, one step per pass
// of the task thread. They check the medium and the space, ask the player in
// the fixed texts of the locale file (message 27) and wait for the answers,
// which come back as user messages. A step that can go on at once does so in
// the same pass; a step waits (returns) for a sub-task, an answer, the
// message timer, or the collection of what it posted.
#include "save/memcard/rev/rev_interface.h"

#include "platform/nand/nand.h"

#include <cstring>

namespace Tovimc {

namespace {

// Buttons, packed lowest byte first as the text messages take them.
constexpr int Buttons(int a, int b = 0) { return a | (b << 8); }
constexpr int kBack = 50, kYes = 41, kNo = 40, kGoOn = 42, kOk = 43, kRetry = 44;
constexpr int kLoadDelete = 52, kLoadKeep = 47, kDelete = 53;
// The answer bits each question offers (their first and second answers).
constexpr u32 kAsk5 = 0x5, kAsk204 = 0x204, kAskC0 = 0xC0, kAsk24 = 0x24;
// Each pair splits its mask above into the lower bit for the first answer and the higher bit for
// the second: 0x204 is 0x4 and 0x200. A mask and its pair have to change together, or a valid
// reply would match neither case.
constexpr u32 kFirst5 = 0x1, kSecond5 = 0x4, kFirst204 = 0x4, kSecond204 = 0x200;
constexpr u32 kFirstC0 = 0x40, kSecondC0 = 0x80, kFirst24 = 0x4, kSecond24 = 0x20;

constexpr char kBannerName[] = "banner.bin";
constexpr char16_t kNoText[] = {char16_t(8), 0}; // stands for a missing save text

// The end message of a certification task uses the task's own id as its message id, so those ids
// must agree between the two enums. The listing is the exception and ends with kMsgListDone.
u32 TrcMessage(TaskID id) { return id == kTaskTrcListFiles ? u32(kMsgListDone) : u32(id); }

const char16_t* OrNoText(const char16_t* s) { return s ? s : kNoText; }

int UnitWord(u32 blocks) { return blocks == 1 ? TextId::kBlockWord : TextId::kBlocksWord; }

// Only selects the final state; the task is not ended here. Its kStateFinal case does that,
// usually in the same pass because the callers continue their loop.
void Finish(REVTask& t) { t.mState = kStateFinal; }

// Moving to a state also resets the sub-state unless one is given. States such as 63, 82 and 110
// rely on this, since they take sub-state 0 to mean that their text has not been put up yet.
// Assigning mState alone keeps the old sub-state.
void Go(REVTask& t, s32 state, s32 sub = 0) {
    t.mState = state;
    t.mSubState = sub;
}

// The guard bounds the states a step runs through at once.
constexpr int kStatesPerStep = 32;

} // namespace

// Has to follow LC_msg, which starts from a fresh record and would wipe these three fields. A
// question asked halfway through a task therefore carries the result and status the task has at
// that moment.
void REVInterface::Stamp(REVTask& task) {
    mTaskMsg.mResult = u32(task.mResult);
    mTaskMsg.mStatus = u32(task.mStatus);
    mTaskMsg.mCard = task.mCard;
}

// Tells the upper layer that a file is open, or that it is its turn to write, read or verify. The
// message says success and ready whatever the task's own fields hold, since it is posted on the
// path where nothing has failed.
void REVInterface::PostFile(TaskTrc& task, u32 id, OpenFileDescriptor handle, const char* name) {
    SetMessage(mTaskMsg, id, kTaskSuccess, kStatusReady);
    mTaskMsg.mCard = task.mCard;
    mTaskMsg.mHandle = handle;
    mTaskMsg.mName = name;
}

// The caller marks its sub-state and returns; StepTrc then holds the task back until the timer has
// expired, so the driver call comes in a later pass. The text has no buttons, and no answer is
// awaited.
void REVInterface::ShowProgress(TaskTrc& task, int textId) {
    LC_msg(mTaskMsg, textId, 0);
    Stamp(task);
    mMsgTimer.Set(0); // its default: the text stays up 3 s before the work
}

// Reads the reply once and clears it, so a second call finds nothing; callers keep the value in a
// local when they test it more than once. In a save with options 0x204, reply 11 gives 0x200 and
// reply 12 gives ~0, while 0 is left to mean that no reply has come yet.
u32 REVInterface::Answer(REVTask& task, u32 options) {
    if (mUserMsg == kReplyCleared) return 0;
    const u32 bit = ConvertUmsgToOption(mUserMsg, options, task.mId);
    mUserMsg = kReplyCleared;
    return bit == 0 ? ~0u : bit; // ~0: an answer that is none of the offered
}

// mMountedByTask says that a mount made for this task is still in force. Clearing it makes a
// second call do nothing, which the start-up check needs: it unmounts after each device, and
// FinishTrc calls this again at the end.
void REVInterface::UnmountOwn(TaskTrc& task) {
    if (!task.mMountedByTask) return;
    mpDriver->Unmount(task.mCard);
    task.mMountedByTask = 0;
}

// There is one mount sub-task object, shared by all parents. Its result stays readable in
// mTaskTrcMount after it has ended, until the next start, and that is how the parent learns the
// outcome. The parent must return after this call, because it is suspended until the sub-task
// ends.
void REVInterface::StartMount(TaskTrc& parent) {
    mTaskTrcMount.Init(false);
    mTaskTrcMount.mCard = parent.mCard;
    mTaskTrcMount.mParent = parent.mId;
    mTaskManager.StartTask(&mTaskTrcMount);
}

// result and status are the input of the sub-task, which judges them and writes its verdict into
// the same two fields. The parent must read them from mTaskShowCardStatus afterwards, not from the
// values it passed in.
void REVInterface::StartCardStatus(TaskTrc& parent, u32 result, s32 status) {
    mTaskShowCardStatus.Init(false);
    mTaskShowCardStatus.mCard = parent.mCard;
    mTaskShowCardStatus.mParent = parent.mId;
    mTaskShowCardStatus.mResult = s32(result);
    mTaskShowCardStatus.mStatus = status;
    mTaskManager.StartTask(&mTaskShowCardStatus);
}

// report decides who judges the files that match the name: with it, each one is posted to the
// upper layer, as the start-up check wants; without it, only an exact name counts. The sub-task
// fills in the need itself for the start-up check and the save, while the save check writes its
// totals after this call.
void REVInterface::StartCheckSpace(TaskTrc& parent, const FileInfo& info, bool report) {
    TaskTrcCheckSpace& c = mTaskTrcCheckSpace;
    c.Init(report);
    c.mCard = parent.mCard;
    c.SetFile(info);
    c.mParent = parent.mId;
    mTaskManager.StartTask(&c);
}

// The common end of the certification tasks: undo the mount, leave the task manager, and post the
// end message if the task reports at all. SetMessage resets the whole record, so values beyond
// result, status and card have to be added after this call.
void REVInterface::FinishTrc(TaskTrc& task) {
    UnmountOwn(task);
    End(task);
    if (!task.mReport) return;
    SetMessage(mTaskMsg, TrcMessage(task.mId), u32(task.mResult), task.mStatus);
    mTaskMsg.mCard = task.mCard;
}

// The id alone selects the cast, so a task must carry the id that belongs to its concrete type.
// The four sub-tasks are dispatched ahead of the timer check and so are not delayed by a text that
// is being held up.
void REVInterface::StepTrc(TaskTrc& task) {
    switch (task.mId) {
    case kTaskTrcMount: UpdateTaskTrcMount(static_cast<TaskTrcSub&>(task)); return;
    case kTaskTrcFormat: UpdateTaskTrcFormat(static_cast<TaskTrcSub&>(task)); return;
    case kTaskShowCardStatusMsg: UpdateTaskShowCardStatusMessage(static_cast<TaskTrcSub&>(task)); return;
    case kTaskTrcCheckSpace: UpdateTaskTrcCheckSpace(static_cast<TaskTrcCheckSpace&>(task)); return;
    default: break;
    }
    // The public tasks wait while an in-progress text must stay up.
    if (!mMsgTimer.IsExpired()) return;
    switch (task.mId) {
    case kTaskTrcStartGame: UpdateTaskTrcStartGame(static_cast<TaskTrcStartGame&>(task)); return;
    case kTaskTrcCardExists:
    case kTaskTrcGetCardInfo: UpdateTaskTrcCardInfo(static_cast<TaskTrcCardInfo&>(task)); return;
    case kTaskTrcSaveCheck: UpdateTaskTrcSaveCheck(static_cast<TaskTrcSaveFile&>(task)); return;
    case kTaskTrcSaveFile: UpdateTaskTrcSaveFile(static_cast<TaskTrcSaveFile&>(task)); return;
    case kTaskTrcLoadFile: UpdateTaskTrcLoadFile(static_cast<TaskTrcLoadFile&>(task)); return;
    case kTaskTrcDeleteFile: UpdateTaskTrcDeleteFile(static_cast<TaskFile&>(task)); return;
    case kTaskTrcListFiles: UpdateTaskTrcListFiles(static_cast<TaskTrcListFiles&>(task)); return;
    default: return;
    }
}

// The sub-tasks.

void REVInterface::UpdateTaskTrcMount(TaskTrcSub& t) {
    if (t.mState == 0) {
        t.mResult = kTaskNotFinished;
        t.mStatus = kStatusNone;
        // Tries up to three times within the pass. A definite answer changes the state and so ends
        // the loop; any other driver result is simply asked again. If all three tries bring
        // nothing definite, the state stays 0 and the next pass tries again.
        for (int i = 0; i < 3 && t.mState == 0; ++i) {
            switch (mpDriver->CardExists(t.mCard)) {
            case kDriverReady: t.mState = 101; break;
            case kDriverWrongDevice: t.mResult = kTaskFailed, t.mStatus = kStatusWrongDevice, Finish(t); break;
            case kDriverNoCard: t.mResult = kTaskFailed, t.mStatus = kStatusNoDevice, Finish(t); break;
            default: break;
            }
        }
    }
    if (t.mState == 101) {
        // Drops a reply left over from before the mount, so that it cannot answer a question asked
        // later.
        mUserMsg = kReplyCleared;
        switch (mpDriver->Mount(t.mCard)) {
        case kDriverReady: t.mResult = kTaskSuccess, t.mStatus = kStatusReady; break;
        case kDriverWrongDevice: t.mResult = kTaskFailed, t.mStatus = kStatusWrongDevice; break;
        case kDriverNoCard: t.mResult = kTaskFailed, t.mStatus = kStatusNoDevice; break;
        case kDriverIoError:
        case kDriverOther: t.mResult = kTaskFailed, t.mStatus = kStatusIoError; break;
        // The medium is unmounted here because the parents set mMountedByTask only after a
        // success, so UnmountOwn would not do it for them.
        case kDriverBroken:
        case kDriverEncoding:
            t.mResult = kTaskFailed, t.mStatus = kStatusDamagedMedium;
            mpDriver->Unmount(t.mCard);
            break;
        default: break;
        }
        Finish(t);
    }
    if (t.mState == kStateFinal) End(t);
}

// The flash memory cannot be formatted by a game: the request fails at once
// as a damaged medium, so its parent goes on instead of waiting for ever.
void REVInterface::UpdateTaskTrcFormat(TaskTrcSub& t) {
    t.mResult = kTaskFailed;
    t.mStatus = kStatusDamagedMedium;
    End(t);
}

// Turns the outcome of a mount into a verdict for the parent. A medium that is ready or merely
// full becomes kTaskSuccess, an earlier refusal or restart passes through unchanged, an I/O error
// is put to the player, and a damaged medium is handed to the format sub-task.
void REVInterface::UpdateTaskShowCardStatusMessage(TaskTrcSub& t) {
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            if (t.mResult == kTaskDeclined || t.mResult == kTaskStartOver) {
                Finish(t);
                continue;
            }
            mUserMsg = kReplyCleared;
            t.mState = 5;
            if (t.mStatus == kStatusIoError) {
                LC_msg(mTaskMsg, TextId::kIoError, Buttons(kRetry, kBack));
                Stamp(t);
                return;
            }
            // Statuses 8 to 11 mean that the medium can be read but lacks room. That is no fault
            // of the medium, and the space check raises it later with its own texts.
            if (t.mStatus == kStatusReady || (t.mStatus >= kStatusSystemBlocks && t.mStatus <= kStatusTitleFiles)) {
                t.mResult = kTaskSuccess;
                Finish(t);
                continue;
            }
            if (t.mStatus == kStatusDamagedMedium) t.mState = 67;
            continue;
        case 5: {
            const u32 a = Answer(t, kAsk5);
            // Without an answer yet, a device that has gone ends the question with kTaskStartOver,
            // so the parent is not held by a text about a medium that is no longer there.
            if (a == 0) {
                if (t.mStatus != kStatusNoDevice && mpDriver->CardExists(t.mCard) == kDriverNoCard) {
                    t.mResult = kTaskStartOver, t.mStatus = kStatusNoDevice;
                    Finish(t);
                    continue;
                }
                return;
            }
            if (a == kFirst5) t.mResult = kTaskStartOver;
            else if (a == kSecond5) t.mResult = kTaskDeclined;
            Finish(t);
            continue;
        }
        case 67:
            t.mState = 68;
            mTaskTrcFormat.Init(false);
            mTaskTrcFormat.mCard = t.mCard;
            mTaskTrcFormat.mParent = t.mParent;
            mTaskManager.StartTask(&mTaskTrcFormat);
            return;
        case 68:
            t.mResult = mTaskTrcFormat.mResult;
            t.mStatus = mTaskTrcFormat.mStatus;
            Finish(t);
            continue;
        case kStateFinal: End(t); return;
        default: return;
        }
    }
}

// Works out the room still missing for a write: take the need from the parent, walk the files that
// match the name and credit those to be replaced, add the banner if it does not exist, then ask
// the driver. kTaskSuccess means that the check could be made, not that there is room; mStatus
// tells that.
void REVInterface::UpdateTaskTrcCheckSpace(TaskTrcCheckSpace& t) {
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            // A save check matches neither branch on purpose: its totals cover every file of the
            // request and were written by the parent, so they must be left as they are.
            if (t.mParent == kTaskTrcStartGame) {
                t.mBlocksNeeded = mTaskTrcStartGame.mBlocksNeeded;
                t.mFilesNeeded = mTaskTrcStartGame.mFilesNeeded;
            } else if (t.mParent == kTaskTrcSaveFile) {
                t.mBlocksNeeded = mpDriver->GetFileBlocks(t.mCard, &t.mInfo, nullptr);
                t.mFilesNeeded = 1;
            }
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            t.mSectorSize = mpDriver->GetSectorSize(t.mCard);
            t.mState = 19;
            continue;
        case 19: {
            int blocks = 0, files = 0;
            if (mpDriver->GetFreeCardSpace(t.mCard, &blocks, &files) != kDriverReady) {
                t.mResult = kTaskStartOver, t.mStatus = kStatusOther;
                Finish(t);
                continue;
            }
            t.mFreeBlocks = u32(blocks);
            t.mFreeFiles = u32(files);
            const REVMessage& found = Find(t.mCard, t.mName, true);
            t.mState = s32(found.mStatus) == kStatusFileNotFound ? 25 : 14;
            continue;
        }
        case 14: {
            const bool same = std::strcmp(mFindName, t.mName) == 0;
            // Remembers that a file of exactly this name exists. The save and the save check read
            // it afterwards to decide whether to ask about replacing the file.
            if (same) t.mSameName = 1;
            // With reporting on, the match is posted and the walk stops in state 5 until the upper
            // layer answers kReplyOurs or kReplyNotOurs. Without it, only the file of the exact
            // name is credited, and other matches are passed over.
            if (t.mReport) {
                mTaskMsg = mFindResult;
                mTaskMsg.mId = kMsgSpaceCheckEntry;
                mUserMsg = kReplyCleared;
                t.mState = 5;
                return;
            }
            t.mState = same ? 111 : 12;
            continue;
        }
        case 5:
            if (mUserMsg == kReplyNotOurs) t.mState = 12;
            else if (mUserMsg == kReplyOurs) t.mState = 111;
            else return;
            mUserMsg = kReplyCleared;
            continue;
        case 111:
            // Rounds the file up to whole sectors: with sectors of 16,384 bytes, a file of 20,000
            // counts as 2. The test in the divisor prevents a division by zero when the sector
            // size is 0.
            t.mMatchBlocks += (mFindResult.mLength + t.mSectorSize - 1) / (t.mSectorSize ? t.mSectorSize : 1);
            ++t.mMatchFiles;
            t.mState = 12;
            continue;
        case 12: {
            const REVMessage& found = Find(t.mCard, t.mName, false);
            t.mState = s32(found.mStatus) == kStatusFileNotFound ? 25 : 14;
            continue;
        }
        case 25: {
            // Replaced files give their room back, so only the difference is needed: 5 blocks with
            // 2 matched leave 3. The comparison keeps the result at 0 when the old files are
            // larger than the new need, where the unsigned subtraction would wrap round to a huge
            // number.
            t.mBlocksNeeded = t.mBlocksNeeded > t.mMatchBlocks ? t.mBlocksNeeded - t.mMatchBlocks : 0;
            t.mFilesNeeded = t.mFilesNeeded > t.mMatchFiles ? t.mFilesNeeded - t.mMatchFiles : 0;
            if (CheckCard(t.mCard)) {
                t.mResult = kTaskStartOver, t.mStatus = kStatusNoDevice;
                Finish(t);
                continue;
            }
            NANDStatus banner;
            // Comes after the subtraction so that room credited for old files cannot swallow the
            // banner: a need already reduced to 0 becomes 2 blocks and 1 file. Results other than
            // kNandNoExists add nothing.
            if (NANDGetStatus(kBannerName, &banner) == kNandNoExists) {
                t.mBlocksNeeded += 2; // the banner still to be written
                t.mFilesNeeded += 1;
            }
            // The flags start as true, so a query that fails without setting any of them falls
            // through to the last branch. When several kinds of room are short, the order of the
            // tests decides which one is shown: the console's before the title's, and blocks
            // before files.
            bool sysBlocks = true, sysFiles = true, titleBlocks = true, titleFiles = true;
            t.mResult = kTaskSuccess;
            if (mpDriver->IsSufficientSpace(t.mBlocksNeeded, t.mFilesNeeded, &sysBlocks, &sysFiles, &titleBlocks,
                                            &titleFiles)) {
                t.mStatus = kStatusReady;
            } else if (!sysBlocks) {
                t.mStatus = kStatusSystemBlocks;
            } else if (!sysFiles) {
                t.mStatus = kStatusSystemFiles;
            } else if (!titleBlocks) {
                t.mStatus = kStatusTitleBlocks;
            } else if (!titleFiles) {
                t.mStatus = kStatusTitleFiles;
            } else {
                // The space query itself failed: no shortage to show, and no room proven.
                t.mResult = kTaskFailed, t.mStatus = kStatusOther;
            }
            Finish(t);
            continue;
        }
        case kStateFinal: End(t); return;
        default: return;
        }
    }
}

// The space messages: 8 and 9 name the console's shortage, 10 and 11 the
// title's (the start-up check's texts or the save's).
void REVInterface::ShowSpace(TaskTrc& task, s32 status, u32 blocks, bool saving) {
    const FileInfo& f = task.mId == kTaskTrcStartGame ? mTaskTrcStartGame.mInfo : mTaskTrcSaveFile.mInfo;
    const char16_t* first = f.mSaveText1;
    if (task.mId == kTaskTrcSaveFile && first == nullptr) first = f.mSaveText2;
    // Cleared before the question goes out, so that SpaceQuestion cannot take an older reply for
    // the answer to this text.
    mUserMsg = kReplyCleared;
    switch (status) {
    case kStatusSystemBlocks:
        LC_msg(mTaskMsg, TextId::kConsoleLacksBlocks, Buttons(kBack, kGoOn), f.mTitle, int(blocks), UnitWord(blocks));
        break;
    case kStatusSystemFiles: LC_msg(mTaskMsg, TextId::kConsoleLacksFiles, Buttons(kBack, kGoOn), f.mTitle); break;
    case kStatusTitleBlocks:
        LC_msg(mTaskMsg, saving ? TextId::kSaveLacksTitleBlocks : TextId::kStartLacksTitleBlocks, Buttons(kBack), first,
               f.mDisplayName, blocks, UnitWord(blocks));
        break;
    default:
        LC_msg(mTaskMsg, saving ? TextId::kSaveLacksTitleFiles : TextId::kStartLacksTitleFiles, Buttons(kBack), first,
               f.mDisplayName);
        break;
    }
    Stamp(task);
}

// Sub-states 5 and 6 after a space message: the first answer ends with
// first; the second asks for confirmation (text 34), whose answers end with
// 2 or 4. False while the step waits.
bool REVInterface::SpaceQuestion(TaskTrc& t, s32 first, bool restartWhenGone) {
    // Looked at on every call but acted on only when there is no answer, so a reply already given
    // still counts if the device has just gone.
    const bool gone = mpDriver->CardExists(t.mCard) == kDriverNoCard || CheckCard(t.mCard);
    if (t.mSubState == 5) {
        const u32 a = Answer(t, kAsk204);
        if (a == 0) {
            if (!gone) return false;
            // The start-up check restarts itself from state 0, while the save and the save check
            // end with kTaskStartOver and leave the restart to their caller.
            if (restartWhenGone) {
                Go(t, 0);
            } else {
                t.mResult = kTaskStartOver, t.mStatus = kStatusNoDevice;
                Finish(t);
            }
            return true;
        }
        if (a == kSecond204) {
            // The second answer is not final. The confirmation takes the place of the question,
            // and false makes the caller return so that the text can be collected before its own
            // answer is read in sub-state 6.
            LC_msg(mTaskMsg, TextId::kConfirm, Buttons(kYes, kNo));
            Stamp(t);
            t.mSubState = 6;
            return false;
        }
        if (a == kFirst204) t.mResult = first;
        Finish(t);
        return true;
    }
    const u32 a = Answer(t, kAskC0);
    if (a == 0) {
        if (!gone) return false;
        // During the confirmation a lost device restarts the task whatever restartWhenGone says;
        // the flag matters only for the first question.
        Go(t, 0);
        return true;
    }
    if (a == kFirstC0) t.mResult = kTaskDeclined;
    else if (a == kSecondC0) t.mResult = kTaskSecondAnswer;
    Finish(t);
    return true;
}

// Start game: mount, then one space check with the game's whole need; a
// shortage asks whether to go on without saving.
void REVInterface::UpdateTaskTrcStartGame(TaskTrcStartGame& t) {
    // The path is mount in 101, space in 25, record in 21 and verdict in 95. State 21 stores the
    // outcome by channel and can send the task back to 101 for a second device, so that 95 has the
    // outcomes of both to choose from.
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            t.mCard = t.mFirst;
            Go(t, 101);
            continue;
        case 101:
            if (t.mSubState == 0) {
                UnmountOwn(t);
                // Set before the mount starts because the same case is entered again when the
                // sub-task has ended. Any sub-state but 0 then means that mTaskTrcMount holds a
                // result to read.
                t.mSubState = 105;
                StartMount(t);
                return;
            }
            switch (mTaskTrcMount.mResult) {
            case kTaskSuccess: t.mMountedByTask = 1, Go(t, 25); continue;
            case kTaskDeclined:
                t.mResult = mTaskTrcMount.mResult, t.mStatus = mTaskTrcMount.mStatus;
                Finish(t);
                continue;
            case kTaskStartOver: Go(t, 0); continue;
            // A failed mount does not end the task. Its status is recorded for this channel in
            // state 21, and the other device may still turn out to be ready.
            default:
                t.mMountedByTask = 0;
                if (mTaskTrcMount.mStatus == kStatusDeviceBack) {
                    Go(t, 0);
                } else {
                    t.mStatus = mTaskTrcMount.mStatus;
                    Go(t, 21);
                }
                continue;
            }
        case 25:
            if (t.mSubState == 0) {
                t.mSubState = 26;
                StartCheckSpace(t, t.mInfo, true);
                return;
            }
            t.mStatus = mTaskTrcCheckSpace.mStatus;
            // A shortage also arrives as kTaskSuccess, with its kind in mStatus. It is recorded
            // like a ready device, and state 95 turns it into a question only if no device is
            // ready.
            if (mTaskTrcCheckSpace.mResult == kTaskStartOver) Go(t, 0);
            else if (mTaskTrcCheckSpace.mResult == kTaskSuccess) Go(t, 21);
            else t.mResult = kTaskFailed, Finish(t);
            continue;
        case 21: {
            UnmountOwn(t);
            const u32 ch = Channel(t.mCard);
            if (ch < 4) t.mChannelStatus[ch] = t.mStatus;
            if (t.mAlsoCheck && ch == 0) {
                // The channel sits in the card id from bit 16 up, so this names channel 1. Since
                // ch is then no longer 0, the next visit to this state goes on to 95 instead of
                // mounting once more.
                t.mCard = 1u << 16;
                Go(t, 101);
            } else {
                Go(t, 95);
            }
            continue;
        }
        case 95:
            switch (t.mSubState) {
            case 0: {
                // The lowest ready channel from the first device's up wins, so a shortage on one
                // device is not shown when another has room. The break leaves only this for loop,
                // which is why the state is tested again after it.
                for (u32 ch = Channel(t.mFirst); ch < 4; ++ch)
                    if (t.mChannelStatus[ch] == kStatusReady) {
                        t.mCard = ch << 16;
                        t.mStatus = kStatusReady;
                        t.mResult = kTaskSuccess;
                        Finish(t);
                        break;
                    }
                if (t.mState == kStateFinal) continue;
                t.mCard = t.mFirst;
                // When channel 0 had no device but channel 1 has some other outcome, the player is
                // told about channel 1, where there is something to act on. kStatusNone does not
                // count as an outcome.
                if (t.mChannelStatus[0] == kStatusNoDevice && t.mChannelStatus[1] != kStatusNoDevice &&
                    t.mChannelStatus[1] != kStatusNone)
                    t.mCard = 1u << 16;
                const u32 ch = Channel(t.mCard);
                if (ch >= 4) {
                    // No device at all (the request named none): nothing
                    // to show a status for, and no answer will come.
                    t.mResult = kTaskFailed, t.mStatus = kStatusWrongDevice;
                    Finish(t);
                    continue;
                }
                const s32 status = t.mChannelStatus[ch];
                if (status >= kStatusSystemBlocks && status <= kStatusTitleFiles) {
                    // Maps statuses 8 to 11 to sub-states 29 to 32: kStatusTitleBlocks, 10, gives
                    // 31. The cases for 29 to 32 take the 29 off again to get the status back, so
                    // the two must stay in step.
                    t.mSubState = 29 + (status - kStatusSystemBlocks);
                    continue;
                }
                t.mSubState = 2;
                StartCardStatus(t, u32(t.mResult), status);
                return;
            }
            case 2: {
                const s32 r = mTaskShowCardStatus.mResult;
                if (r == kTaskStartOver) {
                    Go(t, 0);
                } else if (r == kTaskFailed) {
                    const u32 ch = Channel(t.mCard);
                    if (ch < 4) t.mChannelStatus[ch] = mTaskShowCardStatus.mStatus;
                    t.mSubState = 0;
                } else {
                    t.mResult = r;
                    t.mStatus = mTaskShowCardStatus.mStatus;
                    if (r == kTaskSuccess) {
                        mpDriver->Unmount(t.mCard);
                        Go(t, 0);
                    } else {
                        Finish(t);
                    }
                }
                continue;
            }
            case 29:
            case 30:
            case 31:
            case 32:
                ShowSpace(t, kStatusSystemBlocks + (t.mSubState - 29),
                          REVDriver::ConvertToExternalBlockSize(mTaskTrcCheckSpace.mBlocksNeeded), false);
                t.mSubState = 5;
                return;
            case 5:
            case 6:
                if (!SpaceQuestion(t, kTaskDeclined, true)) return;
                continue;
            default: return;
            }
        case kStateFinal: FinishTrc(t); return;
        default: return;
        }
    }
}

// Card exists and get card info: mount, tell the card's status, and for the
// info read the free space.
void REVInterface::UpdateTaskTrcCardInfo(TaskTrcCardInfo& t) {
    // Two requests share these states and part in state 2: once the card is known to be good, the
    // card check is finished, while the info request goes on to 22 for the free space.
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            t.mState = 123;
            StartMount(t);
            return;
        case 123:
            t.mState = 2;
            StartCardStatus(t, u32(mTaskTrcMount.mResult), mTaskTrcMount.mStatus);
            return;
        case 2:
            t.mResult = mTaskShowCardStatus.mResult;
            t.mStatus = mTaskShowCardStatus.mStatus;
            if (t.mResult == kTaskSuccess) {
                t.mMountedByTask = 1;
                if (t.mId == kTaskTrcCardExists) Finish(t);
                else t.mState = 22;
            } else if (t.mResult == kTaskFailed) {
                mTaskTrcMount.mResult = t.mResult;
                mTaskTrcMount.mStatus = t.mStatus;
                t.mState = 123;
            } else if (t.mStatus == kStatusNoDevice) {
                Go(t, 103);
            } else {
                Finish(t);
            }
            continue;
        case 22: {
            int blocks = 0, files = 0;
            if (mpDriver->GetFreeCardSpace(t.mCard, &blocks, &files) == kDriverReady) {
                t.mFreeBlocks = u32(blocks), t.mFreeFiles = u32(files);
                t.mStatus = kStatusReady;
            }
            Finish(t);
            continue;
        }
        case 103: Remount(t); return;
        case kStateFinal:
            FinishTrc(t);
            // The two counts go in after FinishTrc because its SetMessage resets the record.
            // Without mReport nothing was posted, and mTaskMsg must be left alone.
            if (t.mId == kTaskTrcGetCardInfo && t.mReport) {
                mTaskMsg.mValue1 = t.mFreeBlocks;
                mTaskMsg.mValue2 = t.mFreeFiles;
            }
            return;
        default: return;
        }
    }
}

// State 103: mount again after the device went; the task ends with status 2
// when it is back.
void REVInterface::Remount(TaskTrc& t) {
    // The first visit starts the mount and the second judges it. mResult is not touched, so the
    // task ends with the result it already had and only the status tells whether the device is
    // back. A mount that worked is recorded, so that FinishTrc undoes it.
    if (t.mSubState == 0) {
        UnmountOwn(t);
        t.mSubState = 19;
        StartMount(t);
        return;
    }
    if (mTaskTrcMount.mStatus == kStatusReady) {
        t.mMountedByTask = 1;
        t.mStatus = kStatusDeviceBack;
    } else {
        t.mStatus = mTaskTrcMount.mStatus;
    }
    Finish(t);
}

// State 118: tell the player the device is gone, then mount again.
void REVInterface::DeviceLost(TaskTrc& t) {
    // The callers enter with Go(t, 118), so the sub-state is 0 on the first visit and the status
    // sub-task is started. On the second visit its verdict is taken over, and Go clears the
    // sub-state again, which Remount needs in order to start its own mount.
    if (t.mSubState != 1) {
        t.mSubState = 1;
        StartCardStatus(t, kTaskNotFinished, kStatusNoDevice);
        return;
    }
    t.mResult = mTaskShowCardStatus.mResult;
    t.mStatus = mTaskShowCardStatus.mStatus;
    Go(t, 103);
}

// The opening phase shared by the save, load, delete and list tasks and the save check. Sub-state
// 0 starts the mount, 123 passes its outcome to the status sub-task, and 2 acts on the verdict.
// False means that a sub-task was started and the caller must return; true means that the state or
// sub-state has moved and the caller's loop can go on.
bool REVInterface::MountPhase(TaskTrc& t, s32 next) {
    switch (t.mSubState) {
    case 0:
        t.mSubState = 123;
        StartMount(t);
        return false;
    case 123:
        t.mSubState = 2;
        StartCardStatus(t, u32(mTaskTrcMount.mResult), mTaskTrcMount.mStatus);
        return false;
    default: {
        const s32 r = mTaskShowCardStatus.mResult;
        if (r == kTaskFailed) {
            mTaskTrcMount.mResult = r;
            mTaskTrcMount.mStatus = mTaskShowCardStatus.mStatus;
            t.mMountedByTask = 0;
            t.mSubState = 123;
            return true;
        }
        if (r == kTaskSuccess) {
            t.mMountedByTask = 1;
            Go(t, next);
            return true;
        }
        t.mMountedByTask = 0;
        // In a save check a declined card text becomes kTaskSuccess. The other tasks hand the
        // verdict on as it is.
        t.mResult = (t.mId == kTaskTrcSaveCheck && r == kTaskDeclined) ? s32(kTaskSuccess) : r;
        t.mStatus = mTaskShowCardStatus.mStatus;
        Finish(t);
        return true;
    }
    }
}

// The save check: the space of every file the upper layer will write, and a
// question when one of them would replace a file.
void REVInterface::UpdateTaskTrcSaveCheck(TaskTrcSaveFile& t) {
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            Go(t, 101);
            continue;
        case 101:
            if (!MountPhase(t, 25)) return;
            continue;
        case 25:
            switch (t.mSubState) {
            case 0:
                t.mSubState = 26;
                // The totals are written after this call because Init runs inside it, and before
                // the return because the sub-task takes its first step only afterwards.
                StartCheckSpace(t, t.mInfo, false);
                // The request's own totals, not this one file's.
                mTaskTrcCheckSpace.mBlocksNeeded = t.mBlocksNeeded;
                mTaskTrcCheckSpace.mFilesNeeded = t.mFilesNeeded;
                return;
            case 26: {
                const TaskTrcCheckSpace& c = mTaskTrcCheckSpace;
                t.mStatus = c.mStatus;
                if (c.mResult == kTaskStartOver) {
                    t.mResult = kTaskStartOver, Finish(t);
                } else if (c.mResult == kTaskSuccess && c.mStatus == kStatusReady) {
                    if (c.mSameName) Go(t, 63);
                    else t.mResult = kTaskSuccess, Finish(t);
                } else if (c.mResult == kTaskSuccess) {
                    t.mSubState = 33;
                } else {
                    t.mResult = kTaskFailed, Finish(t);
                }
                continue;
            }
            case 33: {
                // Shows the need of the whole request, not the figure that the sub-task reduced by
                // the files to be replaced.
                const u32 blocks = REVDriver::ConvertToExternalBlockSize(t.mBlocksNeeded);
                ShowSpace(t, t.mStatus, blocks, true);
                t.mSubState = 5;
                return;
            }
            case 5:
            case 6:
                // The first answer to a shortage ends the check with kTaskSuccess, whereas the
                // save passes kTaskDeclined at the same point.
                if (!SpaceQuestion(t, kTaskSuccess, false)) return;
                continue;
            default: return;
            }
        case 63: {
            // The device is looked at before the answer, the other way round from SpaceQuestion:
            // if it has gone, the task goes to 118 even when a reply is waiting.
            if (CheckCard(t.mCard)) {
                Go(t, 118);
                continue;
            }
            if (t.mSubState == 0) {
                Ask(t, 64, TextId::kSaveCheckExists, Buttons(kYes, kNo));
                return;
            }
            const u32 a = Answer(t, kAskC0);
            if (a == kSecondC0) t.mResult = kTaskSuccess, t.mStatus = kStatusReady, Finish(t);
            else if (a == kFirstC0) t.mResult = kTaskDeclined, t.mStatus = kStatusReady, Finish(t);
            else return; // no answer yet, or none of the two offered
            continue;
        }
        case 118: DeviceLost(t); return;
        case 103: Remount(t); return;
        case kStateFinal: FinishTrc(t); return;
        default: return;
        }
    }
}

// The save: mount, space for the file itself, the overwrite question, the
// notice, the in-progress text for its minimum time, then the file open for
// the upper layer's writes, and the close.
void REVInterface::UpdateTaskTrcSaveFile(TaskTrcSaveFile& t) {
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            Go(t, 101);
            continue;
        case 101:
            if (!MountPhase(t, 25)) return;
            continue;
        case 25:
            switch (t.mSubState) {
            case 0:
                t.mSubState = 26;
                StartCheckSpace(t, t.mInfo, false);
                return;
            case 26: {
                const TaskTrcCheckSpace& c = mTaskTrcCheckSpace;
                t.mStatus = c.mStatus;
                if (c.mResult == kTaskStartOver) {
                    t.mResult = kTaskStartOver, Finish(t);
                } else if (c.mResult == kTaskSuccess && c.mStatus == kStatusReady) {
                    // The notice in 110 comes in both cases. State 63 is put in front of it only
                    // when a file would be replaced, and its second answer leads on to 110.
                    Go(t, c.mSameName ? 63 : 110);
                } else if (c.mResult == kTaskSuccess) {
                    t.mSubState = 33;
                } else {
                    t.mResult = kTaskFailed, Finish(t);
                }
                continue;
            }
            case 33:
                // Uses the sub-task's figure, which has the replaced file taken off and a missing
                // banner added, so the player sees what really has to be freed for this one file.
                ShowSpace(t, t.mStatus, REVDriver::ConvertToExternalBlockSize(mTaskTrcCheckSpace.mBlocksNeeded), true);
                t.mSubState = 5;
                return;
            case 5:
            case 6:
                if (!SpaceQuestion(t, kTaskDeclined, false)) return;
                continue;
            default: return;
            }
        case 63: {
            if (CheckCard(t.mCard)) {
                Go(t, 118);
                continue;
            }
            if (t.mSubState == 0) {
                Ask(t, 64, TextId::kSaveExists, Buttons(kYes, kNo), t.mInfo.mTitle, OrNoText(t.mInfo.mSaveText1),
                       t.mInfo.mSaveText2);
                return;
            }
            const u32 a = Answer(t, kAskC0);
            if (a == kSecondC0) Go(t, 110);
            else if (a == kFirstC0) t.mResult = kTaskDeclined, t.mStatus = kStatusReady, Finish(t);
            else return;
            continue;
        }
        case 110:
            if (CheckCard(t.mCard)) {
                Go(t, 118);
                continue;
            }
            if (t.mSubState == 0) {
                Ask(t, 111, TextId::kSaveNotice, Buttons(kOk));
                return;
            }
            // Any reply goes on, even one that is not among the offered bits, because Answer gives
            // 0 only while nothing has come. The notice has a single button, so there is nothing
            // to tell apart.
            if (Answer(t, kAsk5) == 0) return;
            Go(t, 82);
            continue;
        case 82:
            // The first visit only puts the text up. The open below runs in a later pass, after
            // the timer check in StepTrc has let the task through again.
            if (t.mSubState == 0) {
                ShowProgress(t, TextId::kSaving);
                t.mSubState = 82;
                return;
            }
            // Cleared first, so that the task does not keep an earlier handle if the open fails
            // without setting one.
            t.mHandle = nullptr;
            switch (mpDriver->OpenFile(t.mCard, &t.mInfo, kOpenWrite, &t.mHandle)) {
            case kDriverReady:
                PostFile(t, kMsgOpen, t.mHandle, t.mName);
                Go(t, 69);
                // Ends the pass although the next state is already chosen: state 69 fills the same
                // mTaskMsg and would overwrite the open message before the upper layer has
                // collected it.
                return;
            case kDriverNoCard: t.mStatus = kStatusNoDevice; break;
            case kDriverIoError: t.mStatus = kStatusIoError; break;
            default: t.mStatus = kStatusOther; break;
            }
            Go(t, 3);
            continue;
        case 69: {
            if (t.mSubState == 0) {
                // The upper layer answers kMsgWriteNow by starting basic write tasks, which
                // suspend this one and all use mTaskWrite. A failure left there by an earlier save
                // would otherwise end this one as soon as sub-state 70 is entered.
                mTaskWrite.mResult = kTaskNotFinished; // only this save's writes count
                PostFile(t, kMsgWriteNow, t.mHandle, nullptr);
                mUserMsg = kReplyCleared;
                t.mSubState = 70;
                return;
            }
            // Tested ahead of the reply, so a failed write is acted on even if kReplyWritesDone
            // has already arrived. Only the status is taken over; the result is settled by the
            // player's answer in state 3.
            if (mTaskWrite.mResult == kTaskFailed) {
                // A failed write is never committed: the close drops the
                // file, so the previous save stays whole, and the player is
                // told of the write's own failure.
                t.mStatus = mTaskWrite.mStatus;
                mpDriver->CloseFile(t.mHandle);
                t.mHandle = nullptr;
                Go(t, 3);
                continue;
            }
            if (mUserMsg != kReplyWritesDone) return;
            mUserMsg = kReplyCleared;
            t.mResult = kTaskSuccess;
            // A save counts as done only when the close succeeds too. If it fails after good
            // writes, the result set just above is taken back and state 3 shows the failure.
            const DriverResult r = mpDriver->CloseFile(t.mHandle);
            t.mHandle = nullptr;
            if (r == kDriverReady) {
                t.mStatus = kStatusReady;
                Finish(t);
                continue;
            }
            t.mResult = kTaskNotFinished;
            t.mStatus = r == kDriverNoCard ? kStatusNoDevice : r == kDriverIoError ? kStatusIoError : kStatusOther;
            Go(t, 3);
            continue;
        }
        case 3:
            if (t.mSubState == 0) {
                // mStatus still holds the cause from the open, the write or the close, and here it
                // picks the text. It also decides, after the answer, whether the device is mounted
                // again.
                Ask(t, 5, t.mStatus == kStatusIoError ? TextId::kIoError : TextId::kSaveFailed, Buttons(kBack));
                return;
            }
            if (t.mSubState == 5) {
                const u32 a = Answer(t, kAsk204);
                if (a == 0) {
                    // A device that goes away does not end this question. The changed status is
                    // kept until the answer comes and then sends the task to 103 instead of
                    // straight to its end.
                    if (CheckCard(t.mCard)) t.mStatus = kStatusNoDevice;
                    return;
                }
                if (a == kSecond204) {
                    LC_msg(mTaskMsg, TextId::kConfirm, Buttons(kYes, kNo));
                    Stamp(t);
                    t.mSubState = 6;
                    return;
                }
                t.mResult = kTaskDeclined;
            } else {
                const u32 a = Answer(t, kAskC0);
                if (a == 0) return;
                t.mResult = a == kSecondC0 ? kTaskSecondAnswer : kTaskDeclined;
            }
            if (t.mStatus == kStatusNoDevice) Go(t, 103);
            else Finish(t);
            continue;
        case 118: DeviceLost(t); return;
        case 103: Remount(t); return;
        case kStateFinal: FinishTrc(t); return;
        default: return;
        }
    }
}

// The load: mount, notice, the in-progress text, the file open for the
// upper layer's reads, its verdict on the data, and for damaged data the
// offer to delete the file.
void REVInterface::UpdateTaskTrcLoadFile(TaskTrcLoadFile& t) {
    // The common way out of the questions below: with the device gone, a new mount is tried first
    // and its outcome replaces the status; otherwise the task finishes with what it has.
    const auto endOrRemount = [&] {
        if (t.mStatus == kStatusNoDevice) Go(t, 103);
        else Finish(t);
    };
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            Go(t, 101);
            continue;
        case 101:
            if (!MountPhase(t, 100)) return;
            continue;
        case 100:
            if (CheckCard(t.mCard)) {
                Go(t, 118);
                continue;
            }
            if (t.mSubState == 0) {
                Ask(t, 1, TextId::kLoadNotice, Buttons(kOk));
                return;
            }
            if (Answer(t, kAsk5) == 0) return;
            Go(t, 82);
            continue;
        case 82:
            if (t.mSubState == 0) {
                ShowProgress(t, TextId::kLoading);
                t.mSubState = 82;
                return;
            }
            t.mHandle = nullptr;
            switch (mpDriver->OpenFile(t.mCard, &t.mInfo, kOpenRead, &t.mHandle)) {
            case kDriverReady:
                PostFile(t, kMsgOpen, t.mHandle, t.mName);
                Go(t, 78);
                // As in the save, the pass ends so that the open message is collected before state
                // 78 posts kMsgReadNow in the same record.
                return;
            case kDriverNoFile: t.mStatus = kStatusFileNotFoundIo; break;
            case kDriverNoCard: t.mStatus = kStatusNoDevice; break;
            case kDriverIoError: t.mStatus = kStatusIoError; break;
            case kDriverBroken: t.mStatus = kStatusDamagedFile; break;
            default: t.mStatus = kStatusOther; break;
            }
            Go(t, 114);
            continue;
        case 78: {
            if (t.mSubState == 0) {
                // All basic reads share this object, so a failure from an earlier load has to be
                // wiped before this one waits in sub-state 78.
                mTaskRead.mResult = kTaskNotFinished; // only this load's reads count
                PostFile(t, kMsgReadNow, t.mHandle, nullptr);
                mUserMsg = kReplyCleared;
                t.mSubState = 78;
                return;
            }
            // kTaskNotFinished means that no read has ended since the reset and kTaskSuccess that
            // the last one went well. Neither ends the load, and every other result is a failure.
            const bool readFailed = mTaskRead.mResult != kTaskSuccess && mTaskRead.mResult != kTaskNotFinished;
            if (readFailed) {
                // The read's own failure is what the player is told; the data
                // is not offered for checking.
                t.mStatus = mTaskRead.mStatus;
                mpDriver->CloseFile(t.mHandle);
                t.mHandle = nullptr;
                Go(t, 114);
                continue;
            }
            if (mUserMsg != kReplyReadsDone) return;
            mUserMsg = kReplyCleared;
            // Closed before the data is judged, so a failed close goes to 114 and the upper layer
            // is not asked to verify.
            const DriverResult r = mpDriver->CloseFile(t.mHandle);
            t.mHandle = nullptr;
            if (r == kDriverReady) {
                t.mStatus = kStatusReady;
                Go(t, 80);
                continue;
            }
            t.mStatus = r == kDriverNoCard    ? kStatusNoDevice
                        : r == kDriverIoError ? kStatusIoError
                                              : kStatusOther;
            Go(t, 114);
            continue;
        }
        case 80:
            if (t.mSubState == 0) {
                // The file is already closed, so the upper layer judges what it has read into its
                // own memory; the message carries neither handle nor name. The reply decides
                // between success and the damaged-file question.
                PostFile(t, kMsgVerify, nullptr, nullptr);
                mUserMsg = kReplyCleared;
                t.mSubState = 80;
                return;
            }
            if (mUserMsg == kReplyDataGood) {
                t.mResult = kTaskSuccess, t.mStatus = kStatusReady;
                Finish(t);
            } else if (mUserMsg == kReplyDataBad) {
                t.mStatus = kStatusDamagedFile;
                Go(t, 114);
            } else {
                return;
            }
            // Cleared only after both comparisons, which need the reply. While neither verdict has
            // come, the return above skips this and the step keeps waiting.
            mUserMsg = kReplyCleared;
            continue;
        case 114:
            if (t.mSubState == 0) {
                t.mResult = kTaskFailed;
                if (t.mStatus == kStatusFileNotFoundIo) {
                    LC_msg(mTaskMsg, TextId::kLoadMissing, Buttons(kRetry, kLoadDelete),
                           OrNoText(t.mInfo.mSaveText1), t.mInfo.mSaveText2);
                } else if (t.mStatus == kStatusIoError) {
                    LC_msg(mTaskMsg, TextId::kIoError, Buttons(kRetry, kLoadDelete));
                } else {
                    // Whatever is neither a missing file nor an I/O error is treated as a damaged
                    // file from here on. The code that reads the answer tests this value to know
                    // which pair of bits goes with the text shown: kAsk24 for the damaged file,
                    // kAsk5 for the other two.
                    t.mStatus = kStatusDamagedFile;
                    LC_msg(mTaskMsg, TextId::kLoadDamaged, Buttons(kLoadDelete, kLoadKeep));
                }
                Stamp(t);
                mUserMsg = kReplyCleared;
                t.mSubState = 115;
                return;
            }
            if (t.mStatus == kStatusDamagedFile) {
                const u32 a = Answer(t, kAsk24);
                if (a == 0) {
                    if (CheckCard(t.mCard)) Go(t, 118);
                    else return;
                    continue;
                }
                // The second answer does not delete at once: state 88 asks again, and only its own
                // second answer leads to the delete in 90.
                if (a == kSecond24) {
                    Go(t, 88);
                    continue;
                }
                if (a != kFirst24) return;
                t.mResult = kTaskDeclined;
            } else {
                const u32 a = Answer(t, kAsk5);
                if (a == 0) {
                    if (CheckCard(t.mCard)) t.mStatus = kStatusNoDevice;
                    return;
                }
                if (a == kFirst5) t.mResult = kTaskStartOver;
                else if (a == kSecond5) t.mResult = kTaskDeclined;
                else return;
            }
            endOrRemount();
            continue;
        case 88:
            if (CheckCard(t.mCard)) {
                Go(t, 118);
                continue;
            }
            if (t.mSubState == 0) {
                Ask(t, 89, TextId::kDeleteQuestion, Buttons(kLoadDelete, kLoadKeep));
                return;
            }
            // Each case returns or continues the outer loop, and none may leave the switch:
            // control would then fall into state 90 below, which starts deleting.
            switch (Answer(t, kAsk24)) {
            case 0: return;
            case kFirst24: t.mResult = kTaskDeclined, endOrRemount(); continue;
            case kSecond24: Go(t, 90); continue;
            default: return;
            }
        case 90:
            if (t.mSubState == 0) {
                ShowProgress(t, TextId::kDeleting);
                t.mSubState = 90;
                return;
            }
            switch (mpDriver->DeleteFile(t.mCard, &t.mInfo)) {
            case kDriverReady:
                // Deleting the damaged file still ends the load with kTaskFailed, since nothing
                // was loaded. kStatusDamagedDeleted lets the caller tell this from a load that
                // left the file in place.
                t.mStatus = kStatusDamagedDeleted, t.mResult = kTaskFailed;
                Finish(t);
                continue;
            case kDriverIoError: t.mStatus = kStatusIoError; break;
            default: t.mStatus = kStatusOther; break;
            }
            Go(t, 116);
            continue;
        case 116:
            if (t.mSubState == 0) {
                if (t.mStatus == kStatusIoError) LC_msg(mTaskMsg, TextId::kIoError, Buttons(kRetry, kLoadDelete));
                else Ask(t, 117, TextId::kDeleteFailed, Buttons(kRetry, kDelete));
                return;
            }
            switch (Answer(t, kAsk5)) {
            case 0: return;
            case kFirst5: t.mResult = kTaskStartOver; break;
            case kSecond5: t.mResult = kTaskDeclined; break;
            default: return;
            }
            endOrRemount();
            continue;
        case 118: DeviceLost(t); return;
        case 103: Remount(t); return;
        case kStateFinal: FinishTrc(t); return;
        default: return;
        }
    }
}

// Delete: mount, the question, the in-progress text, the delete (the banner
// goes with the last save).
void REVInterface::UpdateTaskTrcDeleteFile(TaskFile& t) {
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            Go(t, 101);
            continue;
        case 101:
            // There is no space check here; a successful mount leads straight to the question in
            // 88.
            if (!MountPhase(t, 88)) return;
            continue;
        case 88:
            if (CheckCard(t.mCard)) {
                Go(t, 118);
                continue;
            }
            if (t.mSubState == 0) {
                Ask(t, 89, TextId::kDeleteQuestion, Buttons(kDelete, kLoadKeep));
                return;
            }
            // As in the load, no case may leave this switch, because state 90 follows directly.
            // Only the second answer deletes; the first ends the task as declined with the file
            // untouched.
            switch (Answer(t, kAsk24)) {
            case 0: return;
            case kSecond24: Go(t, 90); continue;
            case kFirst24: t.mResult = kTaskDeclined, t.mStatus = kStatusReady, Finish(t); continue;
            default: return;
            }
        case 90:
            if (t.mSubState == 0) {
                // Sub-state 90 marks that the text is up. The delete itself waits for a later
                // pass, when the timer has expired.
                ShowProgress(t, TextId::kDeleting);
                t.mSubState = 90;
                return;
            }
            switch (mpDriver->DeleteFile(t.mCard, &t.mInfo)) {
            case kDriverReady: t.mResult = kTaskSuccess, t.mStatus = kStatusReady, Finish(t); continue;
            case kDriverIoError: t.mResult = kTaskFailed, t.mStatus = kStatusIoError; break;
            // A missing device and a missing file get the same status at this point. They are told
            // apart in state 116, where CheckCard can change the status to kStatusNoDevice while
            // the question is open.
            case kDriverNoCard:
            case kDriverNoFile: t.mResult = kTaskFailed, t.mStatus = kStatusFileNotFoundIo; break;
            default: t.mResult = kTaskFailed, t.mStatus = kStatusOther; break;
            }
            Go(t, 116);
            continue;
        case 116:
            if (t.mSubState == 0) {
                Ask(t, 117, t.mStatus == kStatusIoError ? TextId::kIoError : TextId::kDeleteFailed,
                       Buttons(kRetry, kDelete));
                return;
            }
            // Tests the raw reply, so Answer is called only once something has come. Its second
            // answer declines, and anything else, including a reply that was not offered, counts
            // as starting over.
            if (mUserMsg == kReplyCleared) {
                if (CheckCard(t.mCard)) t.mStatus = kStatusNoDevice;
                return;
            }
            t.mResult = Answer(t, kAsk5) == kSecond5 ? kTaskDeclined : kTaskStartOver;
            if (t.mStatus == kStatusNoDevice) Go(t, 103);
            else Finish(t);
            continue;
        case 118: DeviceLost(t); return;
        case 103: Remount(t); return;
        case kStateFinal: FinishTrc(t); return;
        default: return;
        }
    }
}

// The listing: one matching entry per step (message 28), each collected
// before the next; the banner is never among them.
void REVInterface::UpdateTaskTrcListFiles(TaskTrcListFiles& t) {
    for (int guard = 0; guard < kStatesPerStep; ++guard) {
        switch (t.mState) {
        case 0:
            t.mMountedByTask = 0;
            t.mResult = kTaskNotFinished;
            t.mStatus = kStatusNone;
            t.mCount = 0;
            Go(t, 101);
            continue;
        case 101:
            // Taken ahead of MountPhase, which would also move on to 13 but would not set mListing
            // or the result. From here on the listing counts as a success, even if no file
            // matches.
            if (t.mSubState == 2 && mTaskShowCardStatus.mResult == kTaskSuccess) {
                t.mMountedByTask = 1;
                t.mListing = 1;
                t.mResult = kTaskSuccess;
                Go(t, 13);
                continue;
            }
            if (!MountPhase(t, 13)) return;
            continue;
        case 13: {
            // Sub-state 0 asks for the first match and 12 for the one after it. The mount phase
            // enters with 0, so each listing begins a new search.
            const REVMessage& found = Find(t.mCard, t.mName, t.mSubState == 0);
            if (s32(found.mStatus) == kStatusFileNotFound) {
                if (t.mSubState == 0) t.mStatus = kStatusFileNotFound;
                Finish(t);
                continue;
            }
            ++t.mCount;
            mTaskMsg = found;
            // Marks that a first entry has been found, so the next call goes on from it and
            // running out of files then simply ends the list. The return leaves the entry in
            // mTaskMsg to be collected before the search continues.
            t.mSubState = 12;
            return;
        }
        case kStateFinal:
            if (t.mListing && CheckCard(t.mCard)) t.mState = 0; // it ends all the same
            // An empty listing keeps kTaskSuccess and differs only by its status: with no entry
            // counted it ends as kStatusFileNotFoundIo, with one or more as kStatusReady. A task
            // that failed or was declined during the mount keeps the status it has.
            if (t.mResult == kTaskSuccess) t.mStatus = t.mCount > 0 ? kStatusReady : kStatusFileNotFoundIo;
            FinishTrc(t);
            return;
        default: return;
        }
    }
}

} // namespace Tovimc
