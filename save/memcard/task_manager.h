// The library's task manager: every public request becomes a short list of
// steps run one at a time on the implementation, and ends in exactly one
// callback to the game. It also writes the console's save banner after the
// first successful save and picks the guideline messages a task hides.
// Main thread only: requests come from the game, completions from the
// implementation's Update.
#pragma once
#include "save/memcard/memcard_interface.h"

#include <string>
#include <vector>

namespace TovimcIface {

// The game's side of a finished request.
class ITaskResults {
public:
    virtual void BootupCheckDone(int status, const BootupCheckResults& results) = 0;
    virtual void SaveDone(const char* name) = 0;
    virtual void LoadDone(const char* name) = 0;
    virtual void DeleteDone(const char* name) = 0;
    virtual void FoundEntry(const EntryInfo& entry) = 0;
    virtual void ClearEntries() = 0;
    virtual void FindEntriesDone(int status) = 0;
    virtual void Retry(int status) = 0;
    virtual void Failed(int result, int status) = 0;
    virtual void CardChecked(const CardInfo& info) = 0;
    virtual void SetAutosaveDone(int result, int status, int state) = 0;
    virtual void ReturnToMenuScreen(int result, int status) = 0;
    virtual ~ITaskResults() = default;
};

// The console's save banner: the images the banner file is built from.
struct REVIconDataInfo {
    static constexpr unsigned kMaxIcons = 8;
    u32 mIconCount = 1;
    const u8* mIcons[kMaxIcons] = {};
    u32 mSpeeds[kMaxIcons] = {};
    u32 mWord = 0;
    u32 mAnimationType = 0;
};
struct REVSaveBanner {
    static constexpr unsigned kBannerBytes = 24576; // 192 x 64, the banner's pixel format
    static constexpr unsigned kIconBytes = 4608;    // 48 x 48
    static constexpr unsigned kCommentChars = 32;
    const char16_t* mTitle = nullptr;
    const char16_t* mComment = nullptr;
    const REVIconDataInfo* mIcons = nullptr;
    const u8* mBanner = nullptr;
    void Clear() { *this = REVSaveBanner(); }
};

// The banner file's layout: a 160-byte head (magic, flags, icon speeds, the
// two comment lines), the banner image, then the icons.
struct SaveBannerFile {
    static constexpr char kName[] = "banner.bin";
    static constexpr u32 kMagic = 0x5749424Eu; // "WIBN"
    static constexpr unsigned kHead = 160;
    static constexpr unsigned kMaxSize = kHead + REVSaveBanner::kBannerBytes + 8 * REVSaveBanner::kIconBytes;
    static constexpr u8 kPermission = 0x34;
    static constexpr u32 kAnimatedFlag = 0x10;
    // Builds the file in out (kMaxSize bytes); answers the bytes to write.
    static unsigned Build(const REVSaveBanner& banner, u8* out);
    // Blocks NANDCheck is asked for.
    static u32 BlocksFor(u32 icons) { return icons <= 1 ? 2 : icons <= 5 ? 3 : 4; }
};

struct LoadInfo {
    char mName[64] = {};
    const char16_t* mWName = nullptr;
    const char16_t* mWType = nullptr;
    u8* mHeader = nullptr;
    u8* mData = nullptr;
    u32 mHeaderSize = 0, mDataSize = 0;
    bool mPresent = false;
    void Init(const char* name);
};

struct McTask {
    enum Type : u32 {
        kEmpty = 0,
        kCardCheck = 1,
        kBootupCheck = 2,
        kSave = 8,
        kLoad = 16,
        kDelete = 32,
        kFindEntries = 64,
        kSetAutosave = 128,
    };
    u32 mType = kEmpty;
    int mCard = kCardActive;
    // boot-up check
    const BootupCheckParams* mParams = nullptr;
    int mStatus = -1;
    BootupCheckResults mResults;
    // save, delete, autosave, search: the name or pattern (copied)
    char mName[65] = {};
    const char16_t* mWName = nullptr;
    const u8* mHeader = nullptr;
    const u8* mData = nullptr;
    const SaveInfo* mSaveInfo = nullptr;
    // load
    std::vector<LoadInfo> mLoads;
    unsigned mNext = 0, mDone = 0;
    bool mLoadedAny = false;
    // autosave
    int mState = 0, mRequestCount = 0;
    SaveReq** mRequests = nullptr;
    void Clear() { *this = McTask(); }
};

class TaskManager : public ITaskSteps {
public:
    static constexpr unsigned kTasks = 3;

    TaskManager(ITaskResults* game) : mGame(game) {}
    // The implementation is made after the manager (it takes it as its steps).
    void SetImplementation(MemcardInterfaceImpl* impl) { mImpl = impl; }
    void SetSaveBanner(const REVSaveBanner* banner) { mBanner = banner; }

    // Requests. Each answers false, with the game's Failed(1, -1) already
    // sent, when another request is still running.
    bool BootupCheck(const BootupCheckParams* params, int count, const char* const* names);
    bool CheckCard(int card);
    bool Save(const char* name, const u8* header, const u8* data, const SaveInfo* info);
    // Buffers null: the game is asked for them once the file's sizes are known.
    bool Load(const char* name, u8* header, u32 headerSize, u8* data, u32 dataSize);
    bool FindEntries(const char* pattern);
    bool Delete(const char* name);
    bool SetAutosave(int state, int count, SaveReq** requests, const char* name, int card);

    // Starts a step that could not start when it was due (the implementation
    // was busy); the manager's update runs it after the library's.
    void Update();

    // ITaskSteps
    void CompleteTask(int result, int status, void* data) override;
    void FoundEntry(const EntryInfo& entry) override;
    void ClearEntries() override;
    u32 FilterGuidelinesMessage(u32 message, int status) override;

    u32 MainType() const { return mMainType; }
    bool IsIdle() const { return mMainType == 0; }
    const CardInfo& GetCardInfo() const { return mCardInfo; }
    // A missing image or a refused space check: what was not written, and why.
    const std::string& GetBannerError() const { return mBannerError; }

private:
    McTask* Begin(u32 type);
    void Advance() { ++mIndex; }
    void Clear() {
        if (mMainType != McTask::kBootupCheck) mMainType = 0;
    }
    void StartTask();
    void RunNext();
    void BootLoadFailed(McTask& t, int result, int status);
    void WriteSaveBanner();

    MemcardInterfaceImpl* mImpl = nullptr;
    ITaskResults* mGame;
    const REVSaveBanner* mBanner = nullptr;
    McTask mTasks[kTasks];
    u32 mIndex = 0;
    u32 mMainType = 0;
    int mBootStatus = -1;
    BootupCheckResults mBootResults;
    u8 mOldMessages[2] = {};
    bool mDeletedSomething = false;
    u32 mLastMessage = 0;
    bool mSeen62 = false;
    CardInfo mCardInfo;
    bool mStarted = false;   // the current entry runs on the implementation
    u32 mGeneration = 0;     // bumped by every new request
    std::string mBannerError;
};

} // namespace TovimcIface
