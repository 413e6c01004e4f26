/*
 * Public calls fill entries of a three-slot list, which RunNext and StartTask hand to the
 * implementation one at a time; CompleteTask takes each outcome, moves the index or leaves it for
 * another try, and reports to the game. Three values carry the state: mMainType says which request
 * owns the list, mStarted whether the current entry is running, and mGeneration whether a callback
 * replaced the list. The boot-up check chains check, search and loads, and FoundEntry marks the
 * files worth loading in between. SetImplementation has to come before the first request. A
 * successful save also builds the banner file and writes it to the console's storage.
 */
#include "save/memcard/task_manager.h"

#include "platform/nand/nand.h"
#include "save/memcard/card_words.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace TovimcIface {

namespace {

using CardWords::Put32;
// High byte first whatever the host's byte order: 0x001B is stored as 00 then 1B.
void Put16(u8* p, u32 v) { p[0] = u8(v >> 8), p[1] = u8(v); }

// Cuts a long name to size - 1 characters and always terminates it; a null name becomes an empty
// one.
void CopyTaskName(char* out, unsigned size, const char* name) {
    std::snprintf(out, size, "%s", name ? name : "");
}

// A wide comment line of the banner, cut to its 32 characters (the last one
// stays the terminator).
void PutLine(u8* out, const char16_t* text) {
    // A null text writes nothing, and a short one leaves the rest of the line as it was, so the
    // caller must have zeroed the buffer for the terminator to be there.
    for (unsigned i = 0; text && i + 1 < REVSaveBanner::kCommentChars && text[i]; ++i) Put16(out + 2 * i, text[i]);
}

} // namespace

// The result covers the icons in use, not the whole buffer: with one icon it is 160 + 24576 + 4608
// = 29344 bytes. out must hold kMaxSize bytes, since all of it is zeroed first.
unsigned SaveBannerFile::Build(const REVSaveBanner& banner, u8* out) {
    std::memset(out, 0, kMaxSize);
    const REVIconDataInfo* icons = banner.mIcons;
    // The cap keeps the icon loops inside the arrays and the output inside kMaxSize.
    const u32 count = icons ? std::min<u32>(icons->mIconCount, REVIconDataInfo::kMaxIcons) : 0;
    Put32(out, kMagic);
    Put32(out + 4, icons && icons->mAnimationType == 2 ? kAnimatedFlag : 0);
    u32 speeds = 0;
    for (u32 i = 0; i < count; ++i) {
        // Each icon takes two bits, the first icon the lowest, with 1 and 3 swapped and any other
        // value stored as 2. Speeds 1, 2, 3 give 3 | 2 << 2 | 1 << 4 = 0x1B. Eight icons fill
        // exactly the 16 bits written below.
        const u32 s = icons->mSpeeds[i] == 1 ? 3 : icons->mSpeeds[i] == 3 ? 1 : 2;
        speeds |= s << (2 * i);
    }
    Put16(out + 8, speeds);
    PutLine(out + 32, banner.mTitle);
    // The title takes bytes 32 to 95 and this line bytes 96 to 159, which ends the head at kHead.
    PutLine(out + 32 + 2 * REVSaveBanner::kCommentChars, banner.mComment);
    u8* p = out + kHead;
    if (banner.mBanner) std::memcpy(p, banner.mBanner, REVSaveBanner::kBannerBytes);
    p += REVSaveBanner::kBannerBytes;
    // A missing image still takes its place, left zeroed, so the icons after it keep their
    // offsets.
    for (u32 i = 0; i < count; ++i, p += REVSaveBanner::kIconBytes)
        if (icons->mIcons[i]) std::memcpy(p, icons->mIcons[i], REVSaveBanner::kIconBytes);
    return unsigned(p - out);
}

void LoadInfo::Init(const char* name) {
    *this = LoadInfo();
    CopyTaskName(mName, sizeof mName, name);
}

// Answers the entry for the caller to fill before it calls RunNext, or null when the request is
// refused. A request that joins a boot-up check leaves mMainType and mGeneration alone, so it runs
// as part of the check, and Clear does not end the check when that step completes.
McTask* TaskManager::Begin(u32 type) {
    if (mMainType == McTask::kBootupCheck && type != McTask::kBootupCheck) {
        // The check keeps its own steps; a request joins behind them when
        // the list has room.
        for (u32 i = mIndex + 1; i < kTasks; ++i) {
            if (mTasks[i].mType != McTask::kEmpty) continue;
            mTasks[i].Clear();
            mTasks[i].mType = type;
            return &mTasks[i];
        }
    }
    if (mMainType != 0) {
        // A second request would take over the running one's steps: it is
        // refused so that the one running still ends with its own result.
        mGame->Failed(1, -1);
        return nullptr;
    }
    for (McTask& t : mTasks) t.Clear();
    mIndex = 0;
    mMainType = type;
    mStarted = false;
    // CompleteTask and StartTask compare this across a callback to learn that the list now belongs
    // to another request.
    ++mGeneration;
    mTasks[0].mType = type;
    return &mTasks[0];
}

// The names are copied, but params is kept as a pointer and read again if the check is retried, so
// it must stay valid until the request ends.
bool TaskManager::BootupCheck(const BootupCheckParams* params, int count, const char* const* names) {
    // Tested ahead of Begin, so the entry Begin answers below cannot be null.
    if (mMainType != 0) {
        mGame->Failed(1, -1);
        return false;
    }
    McTask* t = Begin(McTask::kBootupCheck);
    t->mParams = params;
    t->mStatus = -1;
    t->mResults.Clear();
    mBootStatus = -1;
    mBootResults.Clear();
    mSeen62 = false;
    // With names given all three entries are taken, and no other request can join behind the
    // check; without them two are free. The search runs first because Init leaves each file marked
    // absent until FoundEntry sees it.
    if (count > 0 && names) {
        mTasks[1].mType = McTask::kFindEntries;
        CopyTaskName(mTasks[1].mName, sizeof mTasks[1].mName, "*");
        mTasks[2].mType = McTask::kLoad;
        mTasks[2].mLoads.resize(size_t(count));
        for (int i = 0; i < count; ++i) mTasks[2].mLoads[size_t(i)].Init(names[i]);
    }
    RunNext();
    return true;
}

bool TaskManager::CheckCard(int card) {
    McTask* t = Begin(McTask::kCardCheck);
    if (!t) return false;
    t->mCard = card;
    RunNext();
    return true;
}

// Only the name is copied. The header, data and info pointers are passed on each time the step
// starts, retries included, so the buffers must outlive the request. True means the request was
// accepted, not that the save succeeded.
bool TaskManager::Save(const char* name, const u8* header, const u8* data, const SaveInfo* info) {
    McTask* t = Begin(McTask::kSave);
    if (!t) return false;
    CopyTaskName(t->mName, sizeof t->mName, name);
    t->mHeader = header;
    t->mData = data;
    t->mSaveInfo = info;
    RunNext();
    return true;
}

bool TaskManager::Load(const char* name, u8* header, u32 headerSize, u8* data, u32 dataSize) {
    McTask* t = Begin(McTask::kLoad);
    if (!t) return false;
    t->mLoads.resize(1);
    LoadInfo& l = t->mLoads[0];
    l.Init(name);
    l.mHeader = header;
    l.mData = data;
    l.mHeaderSize = headerSize;
    l.mDataSize = dataSize;
    // The caller names the file it wants: only a boot-up check's loads wait
    // for the search to find theirs.
    l.mPresent = true;
    RunNext();
    return true;
}

bool TaskManager::FindEntries(const char* pattern) {
    McTask* t = Begin(McTask::kFindEntries);
    if (!t) return false;
    CopyTaskName(t->mName, sizeof t->mName, pattern);
    RunNext();
    return true;
}

bool TaskManager::Delete(const char* name) {
    McTask* t = Begin(McTask::kDelete);
    if (!t) return false;
    CopyTaskName(t->mName, sizeof t->mName, name);
    RunNext();
    return true;
}

bool TaskManager::SetAutosave(int state, int count, SaveReq** requests, const char* name, int card) {
    McTask* t = Begin(McTask::kSetAutosave);
    if (!t) return false;
    t->mState = state;
    t->mRequestCount = count;
    t->mRequests = requests;
    CopyTaskName(t->mName, sizeof t->mName, name);
    t->mCard = card;
    RunNext();
    return true;
}

void TaskManager::StartTask() {
    McTask& t = mTasks[mIndex];
    mOldMessages[0] = mOldMessages[1] = 0;
    // Set before the implementation is called, because CompleteTask ignores a completion that
    // arrives while this is false.
    mStarted = true;
    switch (t.mType) {
    // A card check that joined a boot-up check runs on the active card, not on the one in its
    // entry.
    case McTask::kCardCheck: mImpl->CheckCard(mMainType == McTask::kCardCheck ? t.mCard : kCardActive); break;
    case McTask::kBootupCheck: mImpl->BootupCheck(*t.mParams); break;
    case McTask::kSave: mImpl->Save(t.mName, t.mHeader, t.mData, t.mSaveInfo); break;
    case McTask::kLoad: {
        // Files the search did not find are done without a load.
        while (t.mNext < t.mLoads.size() && !t.mLoads[t.mNext].mPresent) ++t.mNext, ++t.mDone;
        // The end of the list is found here, not in CompleteTask, so a single load passes through
        // StartTask a second time to report LoadDone. If no file was loaded, nothing is reported.
        if (t.mNext >= t.mLoads.size()) {
            mStarted = false;
            const bool loaded = t.mLoadedAny;
            char name[64];
            // A local copy, because a request made inside LoadDone clears the entries, and this
            // one with them.
            CopyTaskName(name, sizeof name, t.mName); // the last file loaded
            t.mLoads.clear();
            Advance();
            Clear();
            const u32 generation = mGeneration;
            if (loaded) mGame->LoadDone(name);
            if (generation == mGeneration) RunNext();
            break;
        }
        const LoadInfo& l = t.mLoads[t.mNext];
        mImpl->Load(l.mName, l.mHeader, l.mHeaderSize, l.mData, l.mDataSize);
        break;
    }
    case McTask::kDelete: mImpl->Delete(t.mName); break;
    case McTask::kFindEntries: mImpl->FindEntries(t.mName); break;
    case McTask::kSetAutosave: mImpl->SetAutosave(t.mState, t.mRequestCount, t.mRequests, t.mName, t.mCard); break;
    default: mStarted = false; break;
    }
}

// Starts the current entry if nothing runs and the implementation is free; if it is busy, Update
// tries again later. An empty entry or the end of the list finishes the request.
void TaskManager::RunNext() {
    if (mIndex < kTasks && mTasks[mIndex].mType != McTask::kEmpty) {
        if (!mStarted && mImpl->CurrentOperation() == kOpNone) StartTask();
        return;
    }
    if (mMainType == McTask::kBootupCheck) {
        // Cleared before the callback, so the game can begin its next request from inside
        // BootupCheckDone.
        mMainType = 0;
        mGame->BootupCheckDone(mBootStatus, mBootResults);
    } else {
        mMainType = 0;
    }
}

void TaskManager::Update() {
    if (mMainType != 0 && !mStarted) RunNext();
}

// Sorts a failed boot-up load three ways. Status 1, 3, 4 or 6, or result 2 with status 2, drops
// the remaining files; status 2 with another result steps back from the loads to the search, index
// 2 to 1; anything else skips just this file.
void TaskManager::BootLoadFailed(McTask& t, int result, int status) {
    if (status == 1 || status == 3 || status == 4 || status == 6 || (result == 2 && status == 2)) {
        t.mLoads.clear(); // the medium is gone or unusable: the other files are not tried
        Advance();
    } else if (status == 2) {
        for (LoadInfo& l : t.mLoads) l.mPresent = false;
        t.mNext = t.mDone = 0;
        if (mIndex > 0) --mIndex; // the search runs again and marks what it finds
    } else {
        ++t.mNext, ++t.mDone; // this file is skipped; the next one is tried
    }
}

// A step that succeeds or finally fails advances the index and releases the list before the game
// is told, so a callback may begin a new request. Result 3 leaves the index alone, and the RunNext
// at the end starts the same step again.
void TaskManager::CompleteTask(int result, int status, void* data) {
    if (mIndex >= kTasks || !mStarted) return; // nothing of ours runs
    McTask& t = mTasks[mIndex];
    mStarted = false;
    const u32 generation = mGeneration;
    const bool boot = mMainType == McTask::kBootupCheck;
    switch (t.mType) {
    case McTask::kCardCheck:
        if (result == 3) {
            mGame->Retry(status);
            break;
        }
        if (data) mCardInfo = *static_cast<const CardInfo*>(data);
        Advance();
        Clear();
        mGame->CardChecked(mCardInfo);
        break;
    case McTask::kBootupCheck:
        mBootStatus = status;
        if (data) mBootResults = *static_cast<const BootupCheckResults*>(data);
        // Later steps of the check then work on the card it settled on.
        if (mBootResults.mCard != kCardActive) mImpl->SetActiveCard(mBootResults.mCard);
        if (result == 4) {
            mGame->ReturnToMenuScreen(4, status);
            // With the search and the loads emptied, RunNext finds no further step and reports
            // BootupCheckDone with this status.
            if (status != 0) mTasks[1].Clear(), mTasks[2].Clear();
        }
        Advance();
        break;
    case McTask::kSave:
        if (result == 3) {
            mGame->Retry(status);
            break;
        }
        Advance();
        Clear();
        if (result == 0) {
            // Copied out of the entry before the callback, which may begin a request that clears
            // it.
            char name[65];
            CopyTaskName(name, sizeof name, t.mName);
            WriteSaveBanner();
            mGame->SaveDone(name);
        } else if (result == 4) {
            mGame->ReturnToMenuScreen(4, status);
        } else {
            mGame->Failed(result, status);
        }
        break;
    case McTask::kLoad:
        if (result == 3) {
            mGame->Retry(status);
            // A retry during the boot-up check goes back to the first file, not the one that
            // stopped.
            if (boot) t.mNext = t.mDone = 0;
            break;
        }
        if (result == 0) {
            t.mLoadedAny = true;
            CopyTaskName(t.mName, sizeof t.mName, t.mLoads[t.mNext].mName);
            ++t.mNext, ++t.mDone;
            break; // the next file starts below; the last one reports LoadDone
        }
        if (boot) {
            BootLoadFailed(t, result, status);
            break;
        }
        t.mLoads.clear();
        Advance();
        Clear();
        mGame->Failed(result, status);
        break;
    case McTask::kDelete:
        if (result == 3) {
            mGame->Retry(status);
            break;
        }
        if (result == 2) mDeletedSomething = true;
        Advance();
        Clear();
        if (result == 0) {
            char name[65];
            CopyTaskName(name, sizeof name, t.mName);
            mGame->DeleteDone(name);
        } else {
            mGame->Failed(result, status);
        }
        break;
    case McTask::kFindEntries:
        if (result == 3) {
            mGame->Retry(status);
            // The retry goes back to the card check itself, not just to the search.
            if (boot) mIndex = 0;
            break;
        }
        Advance();
        if (boot) {
            // A failed search does not stop the check: its status replaces the check's own, and
            // the loads follow for the files already marked present.
            if (result != 0) mBootStatus = status;
            break;
        }
        Clear();
        if (result == 0) mGame->FindEntriesDone(status);
        else mGame->Failed(result, status);
        break;
    case McTask::kSetAutosave: {
        if (result == 3) {
            mGame->Retry(status);
            break;
        }
        // The state travels as a number in the pointer itself, which is never dereferenced; null
        // means the requested state is reported.
        const int state = data ? int(reinterpret_cast<intptr_t>(data)) : t.mState;
        Advance();
        Clear();
        if (result == 4) mGame->ReturnToMenuScreen(4, status);
        else mGame->SetAutosaveDone(result, status, state);
        break;
    }
    default: break;
    }
    if (generation != mGeneration) return; // a callback began a new request, which runs already
    RunNext();
}

// During a boot-up check the entries go to the load list and not to the game. Names match without
// regard to case, and every load with that name is marked.
void TaskManager::FoundEntry(const EntryInfo& entry) {
    if (mMainType == McTask::kBootupCheck) {
        for (McTask& t : mTasks) {
            if (t.mType != McTask::kLoad) continue;
            for (LoadInfo& l : t.mLoads)
                if (strncasecmp(l.mName, entry.mName, MemcardInterfaceImpl::kNameChars) == 0) l.mPresent = true;
        }
        return;
    }
    mGame->FoundEntry(entry);
}

void TaskManager::ClearEntries() {
    if (mMainType == McTask::kFindEntries) mGame->ClearEntries();
}

// Answers a mask of bits to hide, where zero hides nothing. In a boot-up check status 12 gives
// 0x9000 and any other 0x1000, and 0x2000 is added once message 62 has been seen.
u32 TaskManager::FilterGuidelinesMessage(u32 message, int status) {
    u32 hide = 0;
    if (mMainType == McTask::kBootupCheck) {
        hide = status == 12 ? 0x9000u : 0x1000u;
        if (mSeen62) hide |= 0x2000u;
        // Noted after the mask is made, so the first message 62 does not hide its own bit.
        if (message == 62) mSeen62 = true;
    } else if (mMainType >= 4 && mMainType <= 128 && (mMainType & (mMainType - 1)) == 0) {
        if (message == 49 && mLastMessage == 49) hide = 0x4u;
    }
    mLastMessage = message;
    return hide;
}

// Leaves an existing banner untouched: any status but "does not exist" ends it here. A failure
// does not change the save's result, as SaveDone follows either way.
void TaskManager::WriteSaveBanner() {
    if (mBanner == nullptr) return; // the game gave no banner
    char home[kNandMaxPath];
    if (NANDGetHomeDir(home) != kNandOk || NANDChangeDir(home) != kNandOk) return;
    NANDStatus status;
    if (NANDGetStatus(SaveBannerFile::kName, &status) != kNandNoExists) return;
    const REVIconDataInfo* icons = mBanner->mIcons;
    if (mBanner->mBanner == nullptr || icons == nullptr || icons->mIconCount == 0 || icons->mIcons[0] == nullptr) {
        mBannerError = "save banner not written: no banner or icon image";
        return;
    }
    // Starts as a refusal, so only an explicit zero from the check lets the write go on.
    u32 answer = 1;
    if (NANDCheck(SaveBannerFile::BlocksFor(icons->mIconCount), 1, &answer) != kNandOk || answer != 0) {
        mBannerError = "save banner not written: no room for it";
        return;
    }
    std::vector<u8> buffer(SaveBannerFile::kMaxSize);
    const unsigned size = SaveBannerFile::Build(*mBanner, buffer.data());
    if (NANDCreate(SaveBannerFile::kName, SaveBannerFile::kPermission, 0) != kNandOk) return;
    NANDFileInfo file;
    if (NANDOpen(SaveBannerFile::kName, &file, kNandWrite) != kNandOk) return;
    const s32 wrote = NANDWrite(&file, buffer.data(), size);
    NANDClose(&file);
    // A short banner would never be written again: it goes, and the next
    // save tries once more.
    if (wrote != s32(size)) {
        NANDDelete(SaveBannerFile::kName);
        mBannerError = "save banner not written: the write failed";
    }
}

} // namespace TovimcIface
