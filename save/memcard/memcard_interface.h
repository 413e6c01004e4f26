// The memory-card library's public side: the records the game exchanges with
// it, the translation of the back end's results and statuses, and the
// implementation that turns the back end's messages into the write, read and
// verify sequences of a save file, answers the console's guideline messages
// the game has hidden and shows the rest. Runs on the main thread; the back
// end's task thread only posts messages.
#pragma once
#include "save/memcard/tovimc_backend.h"
#include "save/memcard/tovimc_system.h"

namespace TovimcIface {

// The library's file header in front of every save file (big-endian in the file).
struct FileHeader {
    static constexpr u32 kMagic = 0x4D433032u; // "MC02"
    static constexpr unsigned kSize = 28;
    u32 mMagic = 0;
    u32 mAllocatedSize = 0;
    u32 mHeaderSize = 0;
    u32 mDataSize = 0;
    u32 mHeaderSum = 0;
    u32 mDataSum = 0;
    u32 mSelfSum = 0;
    void Clear() { *this = FileHeader(); }
    void Write(u8 out[kSize]) const;
    void Read(const u8 in[kSize]);
};

struct SaveInfo {
    u32 mPermission = 0;
    char16_t* mComment = nullptr; // owned by the file that made it
    u32 mHeaderSize = 0;
    u32 mDataSize = 0;
    const char16_t* mTypeName = nullptr;
    const char16_t* mDisplayName = nullptr;
    u32 mWord = 0;
    void Clear() { *this = SaveInfo(); }
};

struct SaveReq {
    int mCount = 0;
    SaveInfo* mInfo = nullptr;
};

struct BootupCheckParams {
    const char* mName = nullptr; // the file-name pattern of the game's files
    int mOnePattern = 0;
    int mRequestCount = 0;
    SaveReq** mRequests = nullptr;
    int mCard = 0;
    const char16_t* mComment = nullptr;
};

struct BootupCheckResults {
    int mCard = -1;
    bool mDataFound = false;
    u32 mBlocksNeeded = 0; // only when the card lacks space
    void Clear() { *this = BootupCheckResults(); }
};

struct CardInfo {
    int mCard = -1;
    int mStatus = -1;
    u32 mValue1 = 0, mValue2 = 0;
    void Clear() { *this = CardInfo(); }
};

struct EntryInfo {
    char mName[13] = {};
    u32 mFlags = 8; // 8: the file holds nothing
    u32 mSize = 0;
    u32 mContentSize = 0; // file size less the library header, at least 0
    void Clear() { *this = EntryInfo(); }
};

struct GameInfo {
    char16_t mTitle[33] = {};
    u32 mWord = 0;
    u8 mFlag = 0;
    const void* mBanner = nullptr;
};

enum CardId : int { kCardActive = -1, kCard16 = 16, kCard256 = 256, kCardFlash = 4096 };

// Back-end results and statuses in the public form.
int TranslateResult(u32 backEnd);
int TranslateStatus(u32 backEnd);
Tovimc::CardID ToBackEndCard(int publicCard); // -1 stays the "active card" marker
int ToPublicCard(Tovimc::CardID card);

// The game's side (the memory-card manager).
class IGameInterface {
public:
    virtual void ShowMessage(const char16_t* text, int answerCount, const char16_t* const* answers) = 0;
    virtual void ClearMessage() = 0;
    // Buffers for a file of these sizes; false refuses the file.
    virtual bool LoadReady(const char* name, u32 headerSize, u32 dataSize, u8** header, u8** data) = 0;
    // True when the loaded data block is bad.
    virtual bool CheckLoadedData(const char* name, const u8* data) = 0;
    virtual void CardRemoved() = 0;
    virtual ~IGameInterface() = default;
};

// Where a finished step goes: the library's task manager.
class ITaskSteps {
public:
    virtual void CompleteTask(int result, int status, void* data) = 0;
    virtual void FoundEntry(const EntryInfo& entry) = 0;
    virtual void ClearEntries() = 0;
    // Group bits to hide; status in the public form.
    virtual u32 FilterGuidelinesMessage(u32 message, int status) = 0;
    virtual ~ITaskSteps() = default;
};

enum Operation : u32 {
    kOpNone = 0,
    kOpCardCheck = 1,
    kOpBootupCheck = 2,
    kOpSaveCheck = 4,
    kOpSave = 8,
    kOpLoad = 16,
    kOpDelete = 32,
    kOpFindEntries = 64,
    kOpAutosave = 128,
};

enum MessageState : int { kMessageDefault = 0, kMessageHide = 1, kMessageForce = 2 };

class MemcardInterfaceImpl {
public:
    static constexpr unsigned kNameChars = 12;

    MemcardInterfaceImpl(Tovimc::Interface* backEnd, IGameInterface* game, ITaskSteps* steps, const GameInfo& info);

    // Steps started by the task manager.
    void BootupCheck(const BootupCheckParams& params);
    void CheckCard(int card);
    void SetActiveCard(int card);
    void SaveCheck(const char* name, int count, SaveReq** requests);
    // A name of more than 12 characters is refused (the step ends failed).
    void Save(const char* name, const u8* header, const u8* data, const SaveInfo* info);
    // Buffers of the game's own, of the sizes given; null: the game is
    // asked for them (LoadReady) once the file's header is read.
    void Load(const char* name, u8* header, u32 headerSize, u8* data, u32 dataSize);
    void Delete(const char* name);
    void FindEntries(const char* pattern);
    void SetAutosave(int state, int count, SaveReq** requests, const char* name, int card);
    u32 CalcSaveSize(const SaveInfo& info);

    // Every frame: collects one back-end message; answers the current operation.
    u32 Update(int ms);
    void MessageDone(int choice);
    void SetMessage(MessageState state, u32 mask);
    bool IsResettable() const { return mResettable; }

    u32 HiddenGroups() const { return mHidden; }
    u32 ForcedGroups() const { return mForced; }
    u32 CurrentOperation() const { return mOperation; }
    const FileHeader& GetFileHeader() const { return mFileHeader; }

private:
    void HandleCardCheck(const Tovimc::REVMessage& m);
    void HandleBootup(const Tovimc::REVMessage& m);
    void HandleSave(const Tovimc::REVMessage& m);
    void HandleLoad(const Tovimc::REVMessage& m);
    void HandleDelete(const Tovimc::REVMessage& m);
    void HandleFind(const Tovimc::REVMessage& m);
    void HandleAutosave(const Tovimc::REVMessage& m);
    void Guidelines(const Tovimc::REVMessage& m);
    void ClearShownMessage();
    // A final message: the console may be reset again, and a shown message goes.
    void EndOperation();
    void Complete(const Tovimc::REVMessage& m, void* data);
    void DisableAutosave();
    void FailLoad(unsigned offset, const char* fault);
    void SetName(const char* name);
    Tovimc::CardID Card(int publicCard) const;

    Tovimc::Interface* mBackEnd;
    IGameInterface* mGame;
    ITaskSteps* mSteps;
    char16_t mTitle[33] = {};
    u8 mGameFlag = 0;
    Tovimc::CardID mActiveCard = Tovimc::kCardFlash;
    Tovimc::CardID mAutosaveCard = Tovimc::kCardNone;
    bool mAutosaveActive = false;
    u32 mOperation = kOpNone;
    int mDeleteMode = 0;
    int mChoice = 0;
    bool mMessageShown = false;
    u32 mHidden = 0, mForced = 0;
    bool mResettable = true;
    CardInfo mCardInfo;
    BootupCheckResults mBootResults;
    u32 mBlocksNeeded = 0, mFileCount = 0;
    char mPattern[kNameChars + 1] = {};
    char mPattern2[kNameChars + 1] = {};
    u32 mLoadedFileSize = 0;
    EntryInfo mEntry;
    u32 mBlockSize = 16384;
    char mName[kNameChars + 1] = {};
    Tovimc::FileInfo mFileInfo;
    Tovimc::StartGameInfo mStartInfo;
    Tovimc::OpenFileDescriptor mHandle = nullptr;
    FileHeader mFileHeader;
    u8 mRawHeader[FileHeader::kSize] = {};
    const u8* mSaveHeader = nullptr; // the caller's, while a save runs
    const u8* mSaveData = nullptr;
    u8* mHeader = nullptr; // the load's buffers (the caller's or the game's)
    u8* mData = nullptr;
    u32 mHeaderCap = 0, mDataCap = 0;
    int mStep = 0; // of the write or read sequence
    u32 mStepBytes = 0;
    bool mCorrupt = false;
    bool mFound = false;
    bool mGameCheck = false;
};

} // namespace TovimcIface
