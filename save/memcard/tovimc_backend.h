// The library's abstract back end: requests recorded on the main thread and
// carried out by the back end's own task thread, which posts what happens as
// messages the public side collects once a frame and answers with
// SendMessage. The console's flash-memory back end implements it; tests
// drive the public side through a scripted one.
#pragma once
#include "platform/os_types.h"

namespace Tovimc {

// The back end's device id: channel in the high half (3 the flash memory).
typedef u32 CardID;
constexpr CardID kCardFlash = 0x30000u;
constexpr CardID kCardNone = 0xFFFFFFFFu;

typedef void* OpenFileDescriptor;

struct FileInfo {
    const char* mName = nullptr; // at most 12 characters
    u32 mSize = 0;               // content bytes, the library's file header included
    const char16_t* mTitle = nullptr;
    u32 mPermission = 0;
    const char16_t* mSaveText1 = nullptr;
    const char16_t* mSaveText2 = nullptr;
    u8 mFlag = 0;
    const char16_t* mDisplayName = nullptr;
};

struct StartGameInfo {
    FileInfo mFile;
    u32 mBlocksNeeded = 0;
    CardID mCard = kCardNone;
    u8 mFlag = 0;
    u32 mFileCount = 0;
};

// What the back end posts (its ids, results and statuses, before the public
// side translates them).
enum LibMessage : u32 {
    kMsgNone = 0,
    kMsgStartGame = 1,
    kMsgCardExistsDone = 2,
    kMsgCardInfo = 3,
    kMsgLoadDone = 4,
    kMsgSaveCheckDone = 5,
    kMsgSaveDone = 6,
    kMsgDeleteDone = 7,
    kMsgListDone = 8,
    kMsgCardExists = 10,
    kMsgGetCardInfo = 11,
    kMsgFindEnd = 14,
    kMsgOpen = 15,
    kMsgClose = 16,
    kMsgDelete = 17,
    kMsgSetAttribute = 18,
    kMsgSeek = 19,
    kMsgRead = 20,
    kMsgWrite = 21,
    kMsgFlush = 22,
    kMsgMount = 23,
    kMsgUnmount = 24,
    kMsgSpaceCheckEntry = 26,
    kMsgGuidelines = 27,
    kMsgEntryFound = 28,
    kMsgReadNow = 29,
    kMsgWriteNow = 30,
    kMsgVerify = 31,
};

struct REVMessage {
    u32 mId = kMsgNone;
    u32 mResult = 0;
    u32 mStatus = 0;
    u32 mTextId = 0; // guideline messages: the message number
    const char16_t* mText = nullptr;
    u32 mOptionCount = 0;
    u32 mOptionIds[4] = {};
    const char16_t* mOptions[4] = {};
    CardID mCard = 0;
    // Per message: free blocks and files (3, 11); entry name, stored length
    // (26, 28); handle, file name, bytes read or written (15, 20, 21).
    u32 mValue1 = 0, mValue2 = 0;
    const char* mName = nullptr;
    u32 mLength = 0;
    OpenFileDescriptor mHandle = nullptr;
};

enum UserMessage : int {
    kReplyCleared = 0,
    kReplyWritesDone = 1,
    kReplyReadsDone = 2,
    kReplyOurs = 3,
    kReplyNotOurs = 4,
    kReplyDataGood = 6,
    kReplyDataBad = 7,
    kReplyDismissed = 8,
    kReplyFirstAnswer = 10,
};

class Interface {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual void TrcStartGame(const StartGameInfo& info) = 0;
    virtual void TrcCardExists(CardID card) = 0;
    virtual void TrcGetCardInfo(CardID card) = 0;
    virtual void TrcLoadFile(CardID card, const FileInfo& info) = 0;
    virtual void TrcSaveFile(CardID card, const FileInfo& info, int saveType, u32 blocks, u32 files) = 0;
    virtual void TrcDeleteFile(CardID card, const FileInfo& info) = 0;
    virtual void TrcListFiles(CardID card, const FileInfo& info, int listType) = 0;
    virtual void Read(OpenFileDescriptor handle, void* buffer, u32 length) = 0;
    virtual void Write(OpenFileDescriptor handle, const void* buffer, u32 length) = 0;
    virtual void Seek(OpenFileDescriptor handle, u32 offset, int from) = 0;
    virtual void FindFile(CardID card, const char* directory, const char* pattern) = 0;
    // The next posted message, or null; ms: milliseconds since the last call.
    virtual const REVMessage* GetMessage(int ms) = 0;
    virtual void SendMessage(UserMessage reply, int value) = 0;
    virtual u32 GetBlockSize(CardID card) = 0;
    // Blocks the described file takes on the card, the back end's own head included.
    virtual u32 CalcFileBlocks(CardID card, const FileInfo& info) = 0;
    virtual ~Interface() = default;
    virtual void Mount(CardID card) = 0;
    virtual void Unmount(CardID card) = 0;
    virtual bool CheckForAutosaveCardRemoval() = 0;
    virtual void ResetAutosaveCardDetection() = 0;
    virtual void ClearTask() = 0;
};

} // namespace Tovimc
