// The one object through which the game uses the memory-card library: it
// owns the library (back end, implementation, task manager) and what the
// library takes from the game (allocator, thread, mutex, message texts,
// the banner and icon), starts operations on a save file, keeps the entries
// a search found, and hands every result to the game's memory-card
// interface. Pumped each frame through data id 19015; main thread only.
#pragma once
#include "save/memcard/locale_file.h"
#include "save/memcard/task_manager.h"
#include "save/memcard_file.h"

#include <memory>
#include <string>
#include <vector>

namespace Tovimc {
class Interface;
}

// What the manager takes from the front end, installed from above: the
// localised text of a string key (empty, or null from it: the manager's
// own English).
// mReadFile: a whole disc file (empty: the file layer's).
struct GMemcardManagerCalls {
    const char* (*mLocalized)(u32 key) = nullptr;
    bool (*mReadFile)(const char* name, std::vector<u8>& out) = nullptr;
};
inline constinit GMemcardManagerCalls gMemcardManagerCalls;

namespace Uq::Memcard {

class MemcardThread;
class MemcardMutex;
class ZqfMemcardInterface;

// One save file found on the card, its name without the type prefix.
struct MemcardEntry {
    char mName[13] = {};
    int mSaveType = 0;
    u16 mYear = 2000, mMonth = 1, mUnused = 0, mDay = 1, mHour = 0, mMinute = 0, mSecond = 0, mLast = 0;
    MemcardEntry(const char* name, int type, u32 seconds);
    bool operator>(const MemcardEntry& o) const;
    static bool SortByDate(const MemcardEntry* a, const MemcardEntry* b) { return *a > *b; }
    static bool SortByName(const MemcardEntry* a, const MemcardEntry* b);
};

class MemcardManager : public TovimcIface::IGameInterface, public TovimcIface::ITaskResults {
public:
    static constexpr unsigned kGameTitleChars = 64;
    static constexpr char kMessageFile[] = "MEMCARD/LOCALE_%s.loc";
    static constexpr char kMexicanMessageFile[] = "MEMCARD/LOCALE_%s_SPANISH.loc";
    static constexpr char kEnglishMessageFile[] = "MEMCARD/LOCALE_ENGLISH.loc";
    static constexpr char kBannerFile[] = "MEMCARD/banner.raw";
    static constexpr char kIconFile[] = "MEMCARD/icon1.raw";
    static constexpr int kLanguageMexican = 10;

    static MemcardManager* spInstance;
    static void Init();
    static void Shutdown();
    static bool IsMemcardEnabled();
    // True while the library exists and the console must not be reset.
    static bool IsCardBusy();
    static const char16_t* StaticGetTovimcMsg(int id);

    MemcardManager();
    ~MemcardManager() override;

    // Makes the library once (the game interface first).
    void InitTovimemcard();
    // The library's texts in language (named languageName by the front end);
    // English when that file is missing. Answers the file read, or "" when
    // none could be.
    std::string LoadTovimcMessages(int language, const char* languageName);
    const char16_t* GetTovimcMsg(int id) const;

    // Each frame: the library (the back end's passes are the main loop's, or
    // its thread's), then any step due.
    void Update(unsigned long ms);
    // The disc-error task's pump while it waits for a busy card or shows its
    // screen. It runs at once, except while capturing: the task runs at
    // sync-task and file-wait times, which a replay does not meet at the same
    // points (and a replay's card is never busy), so a capture owes the pump
    // to the next Update, whose record then holds its results; the replay
    // reads them there in the same order. A replay has nothing to pump.
    void UpdateWhileWaiting(unsigned long ms);
    static constexpr int kMaxOwedPumps = 8; // a long wait is not served in one burst
    int GetOwedPumps() const { return mOwedPumps; }

    // Operations on a save file. Each answers false when it could not start;
    // a failure result has then been queued.
    bool Save(IMemcardFile* file, bool silent);
    bool Load(IMemcardFile* file, bool silent);
    bool Delete(IMemcardFile* file);
    bool FindEntries(IMemcardFile* file);
    // Every entry of the game (all kinds); the file is the current one.
    bool FindAllEntries(IMemcardFile* file, bool silent);
    // Switches the library's autosave on (1) or off (0); the result comes as
    // OnSetAutosaveDone.
    bool SetAutosave(int state);
    // Card monitoring on (1) or off (0); answered with OnSetMonitorDone(0, state).
    void SetMonitor(int state);
    // The player wants autosave and the library has not switched it on.
    bool VoveToEnableAutosave() const;
    bool IsAutosaveEnabled() const { return mAutosaveEnabled; }
    void OnStartFlow() {}
    bool BootupCheck();
    void MessageDone(int choice);
    void OnExitFlow();

    void ShowMessages(bool show);
    void ShowAutosaveErrorMsgsOnly();
    void ShowAutoLoadErrorMsgsOnly();
    void HideMessagesByDefault();

    u32 GetDataVersionNumber() const { return mDataVersion; }
    void SetDataVersionNumber(u32 v) { mDataVersion = v; }
    bool GetReturnToMenu() const { return mReturnToMenu; }
    void SetDoNotDefaultData(bool on) { mDoNotDefault = on; }
    const std::vector<std::unique_ptr<MemcardEntry>>& GetEntries() const { return mEntries; }
    int GetFoundCount() const { return mFoundCount; }
    int GetLastStatus() const { return mLastStatus; }
    int GetUpdates() const { return mUpdates; } // frames that ran the library
    TovimcIface::MemcardInterfaceImpl* GetLibrary() const { return mLibrary.get(); }
    TovimcIface::TaskManager* GetTaskManager() const { return mTasks.get(); }
    // What went wrong reading the banner or the icon ("" when both were read).
    const std::string& GetBannerError() const { return mBannerError; }
    // The file of the operation in progress (null between operations).
    IMemcardFile* GetCurrentFile() const { return mCurrent; }
    // True from the first sight of an input-log replay on: the library is
    // then never called (nor made), so the save directory is not touched;
    // the log's results take its place.
    bool IsLogReplaying();

    // IGameInterface
    void ShowMessage(const char16_t* text, int answerCount, const char16_t* const* answers) override;
    void ClearMessage() override;
    bool LoadReady(const char* name, u32 headerSize, u32 dataSize, u8** header, u8** data) override;
    bool CheckLoadedData(const char* name, const u8* data) override;
    void CardRemoved() override;
    // ITaskResults
    void BootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) override;
    void SaveDone(const char* name) override;
    void LoadDone(const char* name) override;
    void DeleteDone(const char* name) override;
    void FoundEntry(const TovimcIface::EntryInfo& entry) override;
    void ClearEntries() override;
    void FindEntriesDone(int status) override;
    void Retry(int status) override;
    void Failed(int result, int status) override;
    void CardChecked(const TovimcIface::CardInfo& info) override;
    void SetAutosaveDone(int result, int status, int state) override;
    void ReturnToMenuScreen(int result, int status) override;

private:
    void AddMemcardEntry(const TovimcIface::EntryInfo& entry);
    // True, with a failure result queued, while another operation runs: the
    // running one keeps its file.
    bool Refused();
    bool Find(IMemcardFile* file, const char* pattern);
    // The end of an operation in the input log: while replaying, the results
    // the captured operation produced at once; then its answer.
    bool EndOperation(bool started);
    void CreateGameInfo();

    ZqfMemcardInterface* mGame = nullptr;
    bool mInitialised = false;
    u32 mDataVersion = 0;
    IMemcardFile* mCurrent = nullptr;
    std::vector<std::unique_ptr<MemcardEntry>> mEntries;
    int mFoundCount = 0;
    bool mAutosaveEnabled = false;
    int mLastStatus = 0;
    int mUpdates = 0;
    int mOwedPumps = 0;           // capture: the disc-error task's pumps the next Update runs first
    unsigned long mOwedMs = 0;
    bool mDoNotDefault = false;
    bool mReturnToMenu = false;
    bool mReplayRun = false;
    char16_t mGameTitle[kGameTitleChars] = {};
    char16_t mSecondComment[kGameTitleChars] = {};
    MemcardThread* mThread = nullptr;
    MemcardMutex* mMutex = nullptr;
    Tovimc::Interface* mBackEnd = nullptr;
    std::unique_ptr<TovimcIface::TaskManager> mTasks;
    std::unique_ptr<TovimcIface::MemcardInterfaceImpl> mLibrary;
    std::vector<u16> mLocaleData;
    std::unique_ptr<Core::Locale> mLocale;
    std::vector<u8> mBannerImage, mIconImage;
    TovimcIface::REVIconDataInfo mIcons;
    TovimcIface::REVSaveBanner mSaveBanner;
    std::string mBannerError;
};

} // namespace Uq::Memcard
