/*
 * Turns a save-flow request into a library task and carries the results back to the save file and
 * the game. A file operation passes Refused, keeps its file in mCurrent, hands the work to mTasks
 * and ends in EndOperation. Update later pumps the library, whose callbacks, from LoadReady to the
 * Done methods, find the file through mCurrent. InitTovimemcard has to run first, as it makes the
 * game interface and the library. While the input log replays, the library is left out and answers
 * and results come from the log, so a capture and its replay must make the same log calls in the
 * same order.
 */
#include "save/memcard_manager.h"

#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/memcard_savable.h"
#include "save/memcard_thread.h"
#include "save/save_startup.h"
#include "save/zqf_memcard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Uq::Memcard {

MemcardManager* MemcardManager::spInstance = nullptr;

namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// 2000 is a leap year through the 400 rule, 2100 is not, as it divides by 100 but not by 400.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A text into a wide buffer of n characters, always terminated.
void Widen(char16_t* out, unsigned n, const char* text) {
    // The index outlives the loop because it marks where the end goes. A null text gives an empty
    // string, and n must be at least 1. The u8 cast stops a byte such as 0xE9 from being
    // sign-extended to 0xFFE9 where char is signed.
    unsigned i = 0;
    for (; text && text[i] && i + 1 < n; ++i) out[i] = char16_t(u8(text[i]));
    out[i] = 0;
}

// A whole disc file, or empty when it is missing.
bool ReadDiscFile(const char* name, std::vector<u8>& out) {
    // An installed reader replaces the file layer altogether; its failure is not followed by a try
    // at the disc.
    if (gMemcardManagerCalls.mReadFile) return gMemcardManagerCalls.mReadFile(name, out);
    int size = 0;
    void* p = bGetFile(name, &size, 0);
    if (p == nullptr) return false;
    // The bytes are copied so that the file layer's block can be freed here and the vector alone
    // owns the data. A file of no bytes still counts as read.
    out.assign(static_cast<const u8*>(p), static_cast<const u8*>(p) + size);
    bFree(p);
    return true;
}

const char* Localized(u32 key, const char* fallback) {
    // Only a null text brings the fallback; an empty string from the front end is kept.
    const char* text = gMemcardManagerCalls.mLocalized ? gMemcardManagerCalls.mLocalized(key) : nullptr;
    return text ? text : fallback;
}

} // namespace

// seconds counts from 2000-01-01 00:00:00. For 366 * 86400 + 3661, days is 366 and rest 3661,
// which is 01:01:01; the year 2000 takes all 366 days, leaving 2001-01-01. A name longer than 12
// characters is cut to fit mName.
MemcardEntry::MemcardEntry(const char* name, int type, u32 seconds) : mSaveType(type) {
    std::snprintf(mName, sizeof mName, "%s", name ? name : "");
    u32 days = seconds / 86400;
    const u32 rest = seconds % 86400;
    mHour = u16(rest / 3600), mMinute = u16(rest % 3600 / 60), mSecond = u16(rest % 60);
    int year = 2000;
    while (days >= u32(IsLeap(year) ? 366 : 365)) days -= IsLeap(year) ? 366 : 365, ++year;
    int month = 0;
    // days is now less than the year's length, so the loop stops before month reaches 12. With 59
    // days left in 2000, January takes 31 and the remaining 28 is under February's 29: the 29th of
    // February. In 2001 the same 59 gives the 1st of March.
    for (;; ++month) {
        const u32 length = u32(kDaysInMonth[month] + (month == 1 && IsLeap(year) ? 1 : 0));
        if (days < length) break;
        days -= length;
    }
    mYear = u16(year), mMonth = u16(month + 1), mDay = u16(days + 1);
}

bool MemcardEntry::operator>(const MemcardEntry& o) const {
    const u16 a[] = {mYear, mMonth, mDay, mHour, mMinute, mSecond, mLast};
    const u16 b[] = {o.mYear, o.mMonth, o.mDay, o.mHour, o.mMinute, o.mSecond, o.mLast};
    // The ranges are passed as b, then a: "b is less than a" is "a is greater than b". The fields
    // run from year down to second, so the first difference decides, and equal dates give false.
    return std::lexicographical_compare(b, b + 7, a, a + 7);
}

bool MemcardEntry::SortByName(const MemcardEntry* a, const MemcardEntry* b) { return std::strcmp(a->mName, b->mName) <= 0; }

// Makes only the object; the library waits for InitTovimemcard. A second call keeps the existing
// instance.
void MemcardManager::Init() {
    if (spInstance == nullptr) spInstance = new MemcardManager;
}

void MemcardManager::Shutdown() {
    delete spInstance;
    spInstance = nullptr;
}

// The leading :: reaches the global switch; without it the name would mean this method.
bool MemcardManager::IsMemcardEnabled() { return ::IsMemcardEnabled != 0; }

bool MemcardManager::IsCardBusy() {
    // A replay that made no library is never busy here.
    return spInstance && spInstance->mLibrary && !spInstance->mLibrary->IsResettable();
}

// Static because the library takes a plain function pointer, which carries no object; the instance
// is looked up at each call.
const char16_t* MemcardManager::StaticGetTovimcMsg(int id) { return spInstance ? spInstance->GetTovimcMsg(id) : nullptr; }

MemcardManager::MemcardManager() = default;

// The order follows who points at whom: the library was given the task manager and the back end,
// and the back end was given the thread and the mutex. Each user goes before what it uses. The
// game interface is not released here.
MemcardManager::~MemcardManager() {
    mLibrary.reset();
    mTasks.reset();
    if (mBackEnd) mBackEnd->Release();
    if (mThread) mThread->Release();
    if (mMutex) mMutex->Release();
    if (spInstance == this) spInstance = nullptr;
}

void MemcardManager::InitTovimemcard() {
    // LoadTovimcMessages comes through here at each language load, so later calls must do nothing.
    // The flag is also set when a replay returns early below, so that manager stays without a
    // library.
    if (mInitialised) return;
    mInitialised = true;
    mGame = ZqfMemcardInterface::CreateInstance();
    Widen(mGameTitle, kGameTitleChars, Localized(ZqfMemcardInterface::kGameTitleFull, "Kerbline"));
    Widen(mSecondComment, kGameTitleChars, Localized(ZqfMemcardInterface::kSecondBannerComment, ""));
    // The images are read as in any run (the disc's reads are the log's too).
    CreateGameInfo();
    // A replay makes no library: its results come from the log, and the
    // flash memory's folder is neither made nor cleaned.
    if (IsLogReplaying()) return;
    Tovimc::SystemInterface system;
    system.mAllocator = MemcardAlloc::GetDefaultAllocator();
    system.mGetMessage = &StaticGetTovimcMsg;
    // Plain pointers, given up through Release in the destructor rather than deleted.
    mThread = new MemcardThread;
    mMutex = new MemcardMutex;
    system.mThread = mThread;
    system.mMutex = mMutex;
    mBackEnd = Tovimc::REVInterface::CreateInstance(system);
    TovimcIface::GameInfo info;
    // At most the first 32 characters of the title go to the library, though mGameTitle holds up
    // to 63.
    for (unsigned i = 0; i < 32 && mGameTitle[i]; ++i) info.mTitle[i] = mGameTitle[i];
    info.mFlag = 1;
    // The task manager and the library need each other. The task manager is made first without its
    // library, the library receives it, and SetImplementation then closes the circle.
    mTasks = std::make_unique<TovimcIface::TaskManager>(this);
    mLibrary = std::make_unique<TovimcIface::MemcardInterfaceImpl>(mBackEnd, this, mTasks.get(), info);
    mTasks->SetImplementation(mLibrary.get());
    // With a banner error the task manager gets null, and saves go ahead without writing a banner.
    mTasks->SetSaveBanner(mBannerError.empty() ? &mSaveBanner : nullptr);
}

// Reads both images and points mSaveBanner at them. mBannerError doubles as the result: it is
// empty exactly when the banner can be used.
void MemcardManager::CreateGameInfo() {
    mBannerError.clear();
    const bool banner = ReadDiscFile(kBannerFile, mBannerImage);
    // The icon is read even when the banner has failed, so the two reads are the same in either
    // case.
    const bool icon = ReadDiscFile(kIconFile, mIconImage);
    // The banner file copies exactly these sizes: shorter images would be
    // read past their end.
    if (!banner) mBannerError = std::string(kBannerFile) + ": missing";
    else if (mBannerImage.size() < TovimcIface::REVSaveBanner::kBannerBytes)
        mBannerError = std::string(kBannerFile) + ": shorter than the banner's 24,576 bytes";
    else if (!icon) mBannerError = std::string(kIconFile) + ": missing";
    else if (mIconImage.size() < TovimcIface::REVSaveBanner::kIconBytes)
        mBannerError = std::string(kIconFile) + ": shorter than the icon's 4,608 bytes";
    if (!mBannerError.empty()) {
        OSReport("memcard: %s; no save banner is written\n", mBannerError.c_str());
        return;
    }
    // Any bytes are pixels, but an image with no pixel set is most likely a
    // file that lost its content: said, and written as it is.
    auto blank = [](const std::vector<u8>& v) { return std::all_of(v.begin(), v.end(), [](u8 b) { return b == 0; }); };
    if (blank(mBannerImage)) OSReport("memcard: %s: a blank image\n", kBannerFile);
    if (blank(mIconImage)) OSReport("memcard: %s: a blank image\n", kIconFile);
    mIcons = TovimcIface::REVIconDataInfo();
    // From here on mIcons and mSaveBanner hold addresses inside this object's own buffers.
    // Resizing an image vector afterwards would leave them pointing at freed memory.
    mIcons.mIcons[0] = mIconImage.data();
    mSaveBanner.Clear();
    mSaveBanner.mTitle = mGameTitle;
    mSaveBanner.mComment = mSecondComment;
    mSaveBanner.mIcons = &mIcons;
    mSaveBanner.mBanner = mBannerImage.data();
}

std::string MemcardManager::LoadTovimcMessages(int language, const char* languageName) {
    InitTovimemcard();
    // The old locale goes before the buffer it was built on. If no text can be read below, mLocale
    // stays null and GetTovimcMsg answers null.
    mLocale.reset();
    mLocaleData.clear();
    mGame->InitWSaveTypeNames();
    char path[96];
    // Language 10 named MEXICAN gives MEMCARD/LOCALE_MEXICAN_SPANISH.loc, language 3 named FRENCH
    // gives MEMCARD/LOCALE_FRENCH.loc. A null or empty name becomes ENGLISH.
    std::snprintf(path, sizeof path, language == kLanguageMexican ? kMexicanMessageFile : kMessageFile,
                  languageName && languageName[0] ? languageName : "ENGLISH");
    std::vector<u8> bytes;
    if (!ReadDiscFile(path, bytes)) {
        // path is overwritten so that the reports and the answer name the file really read.
        std::snprintf(path, sizeof path, "%s", kEnglishMessageFile);
        if (!ReadDiscFile(path, bytes)) {
            OSReport("memcard: %s: missing; the memory card's messages have no text\n", path);
            return "";
        }
    }
    // An empty file was still found, so its path is answered and not "", but no locale is made.
    if (bytes.empty()) {
        OSReport("memcard: %s: empty; the memory card's messages have no text\n", path);
        return path;
    }
    // Rounded up to whole 16-bit units: 5 bytes need 3, the last half staying zero. The locale is
    // told the true byte count.
    mLocaleData.assign((bytes.size() + 1) / 2, 0);
    std::memcpy(mLocaleData.data(), bytes.data(), bytes.size());
    mLocale = std::make_unique<Core::Locale>(mLocaleData.data(), u32(bytes.size()), path, 0);
    // A file of the right form that holds no language has no text either.
    if (mLocale->IsValid() && mLocale->GetState(Core::kLocaleLanguages) <= 0)
        OSReport("memcard: %s: holds no language; the memory card's messages have no text\n", path);
    return path;
}

const char16_t* MemcardManager::GetTovimcMsg(int id) const { return mLocale ? mLocale->GetString(id) : nullptr; }

// Once a replay has been seen the answer stays true for this manager's life, even after the log
// ends, so the library is not called halfway through a run.
bool MemcardManager::IsLogReplaying() {
    if (ZqfMemcardInterface::IsLogReplaying()) mReplayRun = true;
    return mReplayRun;
}

void MemcardManager::Update(unsigned long ms) {
    if (!IsMemcardEnabled() || mGame == nullptr) return;
    // A replay gets its results from the log at the point where the library would have run, and
    // counts the frame in mUpdates in the same way.
    if (IsLogReplaying()) {
        ++mUpdates;
        mGame->OnUpdateLogReplay();
        // A replay captured again records what it replayed.
        mGame->OnUpdateCapture();
        return;
    }
    if (!mLibrary) return;
    // The owed pumps first, as they were asked for before this one; their
    // results are recorded as they come, and the group ends once, below.
    for (; mOwedPumps > 0; --mOwedPumps) {
        ++mUpdates;
        mLibrary->Update(int(mOwedMs));
        mTasks->Update();
    }
    // The library runs before the task manager, here as in the owed pumps. OnUpdateCapture follows
    // once, after the whole group, so all of the group's results fall into one record.
    ++mUpdates;
    mLibrary->Update(int(ms));
    mTasks->Update();
    mGame->OnUpdateCapture();
}

void MemcardManager::UpdateWhileWaiting(unsigned long ms) {
    if (!IsMemcardEnabled() || mGame == nullptr || IsLogReplaying()) return;
    if (!ZqfMemcardInterface::IsCapturing()) return Update(ms);
    if (mLibrary == nullptr) return;
    // Only the latest time is kept, and each owed pump runs with it.
    mOwedMs = ms;
    // Twenty requests between two frames leave 8 owed, and the next Update then runs 9 pumps, its
    // own included.
    if (mOwedPumps < kMaxOwedPumps) ++mOwedPumps;
}

// The results come before the answer, in the capture and in the replay alike. AddOrGetData records
// started in a capture; in a replay it gives back the recorded answer, whatever was passed in.
bool MemcardManager::EndOperation(bool started) {
    if (mGame) {
        if (IsLogReplaying()) mGame->OnUpdateLogReplay();
        mGame->OnUpdateCapture();
    }
    return Joylog::AddOrGetData(started ? 1u : 0u, 8, ZqfMemcardInterface::kJoylogChannel) != 0;
}

void MemcardManager::ShowMessages(bool show) {
    if (!mLibrary) return;
    // All groups are set first and 0x1000 is hidden after; the other way round, showing the
    // messages would bring that group back.
    mLibrary->SetMessage(show ? TovimcIface::kMessageDefault : TovimcIface::kMessageHide, 0xFFFFFFFFu);
    HideMessagesByDefault();
}

void MemcardManager::HideMessagesByDefault() {
    if (mLibrary) mLibrary->SetMessage(TovimcIface::kMessageHide, 0x1000u);
}

void MemcardManager::ShowAutosaveErrorMsgsOnly() {
    if (!mLibrary) return;
    // With 0x1000 from the call below, the hidden groups add up to 0x1701. The other groups keep
    // the setting they had.
    for (u32 m : {0x1u, 0x100u, 0x400u, 0x200u}) mLibrary->SetMessage(TovimcIface::kMessageHide, m);
    HideMessagesByDefault();
}

void MemcardManager::ShowAutoLoadErrorMsgsOnly() {
    if (!mLibrary) return;
    // These groups add up to 0x7001; groups outside that mask are left as they were.
    for (u32 m : {0x1u, 0x1000u, 0x2000u, 0x4000u}) mLibrary->SetMessage(TovimcIface::kMessageHide, m);
    HideMessagesByDefault();
}

// Every operation is one record of the input log's memory-card channel:
// whether it was refused, the results it produced at once, its answer. A
// replay runs the operation's own part (the file builds its buffers) but
// never the library's.
bool MemcardManager::Save(IMemcardFile* file, bool silent) {
    // Refused makes one log entry and EndOperation makes the closing one, so even an early return
    // has to go through EndOperation. A bare return false would put a replay out of step.
    if (Refused()) return EndOperation(false);
    mCurrent = file;
    const bool replaying = IsLogReplaying();
    if (file == nullptr || (!mLibrary && !replaying)) return EndOperation(false);
    if (silent) ShowAutosaveErrorMsgsOnly();
    else ShowMessages(true);
    // SaveData builds the buffers and runs in a replay too. If it fails, Failed reports at once; a
    // replay skips that call because EndOperation delivers the recorded failure, which would
    // otherwise be heard twice.
    if (!file->SaveData()) {
        // Nothing to write: the flow still hears how the save ended.
        if (!replaying) Failed(1, -1);
        return EndOperation(false);
    }
    // The buffers are fetched only after SaveData has built them. In a replay the test stops at
    // replaying, which matters because mTasks may be null.
    const bool started = replaying || mTasks->Save(file->GetFilename(), file->GetHeaderBuffer(),
                                                   file->GetDataBuffer(), file->GetSaveInfo());
    return EndOperation(started);
}

bool MemcardManager::Load(IMemcardFile* file, bool silent) {
    if (Refused()) return EndOperation(false);
    mCurrent = file;
    // Cleared before the load starts, so an abort left from an earlier one does not touch it.
    IMemcardSavable::sAbortLoad = false;
    const bool replaying = IsLogReplaying();
    if (file == nullptr || (!mLibrary && !replaying)) return EndOperation(false);
    if (silent) ShowAutoLoadErrorMsgsOnly();
    else ShowMessages(true);
    // No buffers are handed over here. The library asks for them through LoadReady once it knows
    // the sizes.
    return EndOperation(replaying || mTasks->Load(file->GetFilename(), nullptr, 0, nullptr, 0));
}

bool MemcardManager::Delete(IMemcardFile* file) {
    if (Refused()) return EndOperation(false);
    mCurrent = file;
    const bool replaying = IsLogReplaying();
    if (file == nullptr || (!mLibrary && !replaying)) return EndOperation(false);
    return EndOperation(replaying || mTasks->Delete(file->GetFilename()));
}

// Without a file the search takes every name, and mCurrent becomes null.
bool MemcardManager::FindEntries(IMemcardFile* file) { return Find(file, file ? file->GetFilename() : "*"); }

// Every entry of the game whatever its kind; the found entries still count
// for the file's kind by their prefixes.
bool MemcardManager::FindAllEntries(IMemcardFile* file, bool) { return Find(file, "*"); }

bool MemcardManager::Find(IMemcardFile* file, const char* pattern) {
    if (Refused()) return EndOperation(false);
    mCurrent = file;
    const bool replaying = IsLogReplaying();
    if (!mLibrary && !replaying) return EndOperation(false);
    // Cleared only once the request is accepted, so a refused search leaves the last list
    // standing.
    mEntries.clear();
    mFoundCount = 0;
    return EndOperation(replaying || mTasks->FindEntries(pattern));
}

bool MemcardManager::SetAutosave(int state) {
    if (Refused()) return EndOperation(false);
    const bool replaying = IsLogReplaying();
    // mCurrent is left alone, as no save file takes part.
    return EndOperation(replaying || (mLibrary && mTasks->SetAutosave(state, 0, nullptr, nullptr, -1)));
}

// The console watches no card insertion of its own: monitoring is granted at
// once, without the library, so a replay answers the same.
void MemcardManager::SetMonitor(int state) {
    if (mGame) mGame->OnSetMonitorDone(0, state);
}

bool MemcardManager::VoveToEnableAutosave() const { return mGame && mGame->IsAutoSaveEnabled() && !mAutosaveEnabled; }

bool MemcardManager::Refused() {
    // A replay has no library to ask: the capture's answer is taken.
    const bool busy = mTasks && !mTasks->IsIdle();
    // In a replay without a task manager busy is false and the recorded answer decides. In a
    // capture this entry opens the operation's record.
    if (Joylog::AddOrGetData(busy ? 1u : 0u, 8, ZqfMemcardInterface::kJoylogChannel) == 0) return false;
    if (mGame) mGame->OnRefused();
    return true;
}

bool MemcardManager::BootupCheck() {
    if (Refused()) return EndOperation(false);
    // The check's own parameters wait for the flows; an empty name list
    // checks the device only.
    static TovimcIface::BootupCheckParams params;
    // The parameters are static because the task manager is given their address, which must stay
    // valid after this call returns.
    params.mName = "*";
    params.mCard = TovimcIface::kCardFlash;
    const bool replaying = IsLogReplaying();
    return EndOperation(replaying || (mLibrary && mTasks->BootupCheck(&params, 0, nullptr)));
}

void MemcardManager::MessageDone(int choice) {
    if (mLibrary) mLibrary->MessageDone(choice);
}

void MemcardManager::OnExitFlow() {
    if (mGame) {
        // The files are told before the shared state is cleared, the game interface after. The
        // autosave and return-to-menu flags outlive the flow.
        for (int t = 0; t < mGame->GetNumSaveTypes(); ++t)
            if (IMemcardFile* f = mGame->GetIMemcardFile(t)) f->OnExitFlow();
    }
    mCurrent = nullptr;
    mEntries.clear();
    mFoundCount = 0;
    if (mGame) mGame->OnExitFlow();
    mLastStatus = 0;
    mDoNotDefault = false;
}

void MemcardManager::ShowMessage(const char16_t* text, int answerCount, const char16_t* const* answers) {
    // A negative count is raised to 0 first; converted directly, -1 would become 4294967295
    // choices.
    if (mGame) mGame->OnShowMessage(text, u32(std::max(answerCount, 0)), answers);
}

void MemcardManager::ClearMessage() {
    if (mGame) mGame->OnClearMessage();
}

// The request is passed on before any check, so a refused one is known to the game too. header and
// data are written only on success: a profile asked for with 64 and 999 bytes is turned down and
// both pointers keep their values.
bool MemcardManager::LoadReady(const char* name, u32 headerSize, u32 dataSize, u8** header, u8** data) {
    if (mGame) mGame->OnLoadReady(name, headerSize, dataSize);
    if (mCurrent) {
        if (!mCurrent->GetDataOk(int(headerSize), int(dataSize))) return false;
        if (!mCurrent->CreateDataBuffers()) return false;
        *header = mCurrent->GetHeaderBuffer();
        *data = mCurrent->GetDataBuffer();
        return true;
    }
    return false;
}

bool MemcardManager::CheckLoadedData(const char*, const u8* data) {
    // The bytes the library loaded go into the log, so a replay loads them
    // without the file.
    if (mGame) mGame->OnCheckLoadedData(mCurrent);
    return mCurrent && data && mCurrent->CheckLoadedData(reinterpret_cast<const char*>(data));
}

void MemcardManager::CardRemoved() {
    mLastStatus = 3;
    // With the flag off, VoveToEnableAutosave can ask for autosave again.
    mAutosaveEnabled = false;
    if (mGame) mGame->OnCardRemoved();
}

void MemcardManager::BootupCheckDone(int status, const TovimcIface::BootupCheckResults& results) {
    mLastStatus = status;
    if (mGame) mGame->OnBootupCheckDone(status, results);
}

void MemcardManager::SaveDone(const char* name) {
    if (mCurrent) mCurrent->OnSaveDone(name);
    if (mGame) mGame->OnSaveDone(name);
}

void MemcardManager::LoadDone(const char* name) {
    if (mCurrent) {
        // The records are filled before the file and the game hear of the load, so a flow that
        // reacts to the result finds the new values.
        mCurrent->LoadData();
        mCurrent->OnLoadDone(name);
    }
    if (mGame) mGame->OnLoadDone(name);
}

void MemcardManager::DeleteDone(const char* name) {
    if (mCurrent) mCurrent->OnDeleteDone(name);
    if (mGame) mGame->OnDeleteDone(name);
}

void MemcardManager::FoundEntry(const TovimcIface::EntryInfo& entry) {
    // The game hears of each entry, also of those AddMemcardEntry leaves out.
    if (mGame) mGame->OnFoundEntry(entry);
    AddMemcardEntry(entry);
}

void MemcardManager::AddMemcardEntry(const TovimcIface::EntryInfo& entry) {
    if (mGame == nullptr) return;
    const int type = mGame->GetSaveTypeFromEntryName(entry.mName);
    IMemcardFile* file = mGame->GetIMemcardFile(type);
    if (file == nullptr) return;
    const unsigned prefix = file->GetFilenamePrefixLength();
    // A name that is only its prefix has nothing to show and is skipped. With one-letter prefixes
    // PABC is kept as ABC, P is dropped, and X1 has already left above because no file has its
    // type.
    if (std::strlen(entry.mName) <= prefix) return;
    ++mFoundCount;
    // The seconds are given as 0, so each entry is dated 2000-01-01.
    mEntries.push_back(std::make_unique<MemcardEntry>(entry.mName + prefix, type, 0));
}

void MemcardManager::ClearEntries() {
    mEntries.clear();
    mFoundCount = 0;
    if (mGame) mGame->OnClearEntries();
}

void MemcardManager::FindEntriesDone(int status) {
    mLastStatus = status;
    // The file gets the count before the game hears the end of the search, so a flow can read it
    // there.
    if (mCurrent) mCurrent->mFoundCount = mFoundCount;
    if (mGame) mGame->OnFindEntriesDone(status);
}

void MemcardManager::Retry(int status) {
    if (mGame) mGame->OnRetry(status);
    mLastStatus = status;
}

// Called by the task manager and, when a save has nothing to write, directly by Save. The status
// is stored before the game is told, so a flow asking for it sees this failure's.
void MemcardManager::Failed(int result, int status) {
    if (mCurrent) mCurrent->OnFailed();
    mLastStatus = status;
    if (mGame) mGame->OnFailed(result, status);
}

void MemcardManager::CardChecked(const TovimcIface::CardInfo& info) {
    if (mGame) mGame->OnCardChecked(info);
}

void MemcardManager::SetAutosaveDone(int result, int status, int state) {
    mLastStatus = status;
    // Any state other than 1 counts as off.
    mAutosaveEnabled = state == 1;
    if (mGame) mGame->OnSetAutosaveDone(result, status, state);
}

void MemcardManager::ReturnToMenuScreen(int result, int status) {
    if (mGame) mGame->OnReturnToMenuScreen(result, status);
    mLastStatus = status;
    // Nothing in this class clears the flag again: GetReturnToMenu stays true until the manager is
    // destroyed.
    mReturnToMenu = true;
}

} // namespace Uq::Memcard
