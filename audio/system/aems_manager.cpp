// The sound-data manager: the listing and its request queue, bank slots, one
// load at a time with its completion through the input log, registration in
// place, unloading, and the event systems' load and subscription.
#include "audio/system/aems_manager.h"

#include "audio/system/audiosystem_format.h"
#include "audio/system/csis_bindings.h"
#include "audio/system/uqx_sound.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "foundation/base/bmutex.h"
#include "platform/os_report.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/csis/csis.h"
#include "sndlib/music/path.h"

#include <cstdio>
#include <cstring>
#include <new>

// Null until InitAEMSMgr runs; the free functions that forward to the manager test it and do
// nothing before then. The static callbacks reach the manager through it as well, except
// DataLoadCB, which gets it as its parameter.
UqXAemsManager* gAEMSMgr = nullptr;
// When nonzero, InitializeSlots makes no slots and QueueFileLoad turns a request for a slot into
// one without, so the file gets its own block from the audio memory manager.
int DISABLE_SLOT_LOADING = 0;

// Indexed by eSNDDATAPATH, so the order must follow that enum. Each entry ends in a backslash
// because BuildPath appends the file name directly behind it.
const char* const g_DataPaths[eSNDPATH_COUNT] = {
    "sound\\",         "sound\\Engine\\", "sound\\Engine\\QNT\\", "sound\\evt_sys\\", "sound\\FE\\",
    "sound\\Global\\", "sound\\IG_Global\\", "sound\\NOS\\",       "sound\\WSData\\",  "sound\\Skids\\",
    "sound\\Speech\\", "sound\\Turbo\\",  "sound\\Shifting\\",    "sound\\FXEdit\\",  "sound\\Splicer\\",
    "sound\\Blower\\", "sound\\Damage\\", "sound\\NIS\\"};

// Bytes per slot, indexed by eBANK_SLOT_TYPE in the same order as kSlotNames. A size of 0 still
// makes a slot, but one with no buffer and a capacity of 0, so InitiateLoad turns away whatever
// file is put in it.
const int UqXAemsManager::m_SlotSizes[kSlotTypes] = {153600, 106496, 106496, 153600, 108544, 0,
                                                     53248,  73728,  24576,  40960,  137216, 86016};

namespace {

// The manager lives beside the listing it points into; it is made once.
alignas(UqXAemsManager) unsigned char sManagerStorage[sizeof(UqXAemsManager)];

// Must stay in the order of eBANK_SLOT_TYPE, as GetSlotName indexes it directly; the names appear
// only in reports.
constexpr const char* kSlotNames[UqXAemsManager::kSlotTypes] = {
    "eBANK_SLOT_PLAYER_AEMS_ENGINE", "eBANK_SLOT_PLAYER_QNTA_ENGINE", "eBANK_SLOT_PLAYER_QNTD_ENGINE",
    "eBANK_SLOT_AI_AEMS_ENGINE",     "eBANK_SLOT_AI_QNTA_ENGINE",     "eBANK_SLOT_AI_QNTD_ENGINE",
    "eBANK_SLOT_PLAYER_SWTN",        "eBANK_SLOT_PLAYER_DAMAGE",      "eBANK_SLOT_PLAYER_RAD_DAMAGE",
    "eBANK_SLOT_PLAYER_GEARS",       "eBANK_SLOT_PLAYER_FORCEDINDUCTION", "eBANK_SLOT_PLAYER_NOS"};

const Attrib::Instance* MainAudioSettings() { return g_pUqXSound ? g_pUqXSound->GetAudioSettings() : nullptr; }

// Element `index` of a string array of the main audio settings, or null.
const Attrib::StringKey* SettingName(u32 key, unsigned index) {
    const Attrib::Instance* s = MainAudioSettings();
    if (!s) return nullptr;
    const auto* name = static_cast<const Attrib::StringKey*>(s->GetAttributePointer(key, index));
    return name && name->IsNotEmpty() ? name : nullptr;
}

// A missing settings object or attribute counts as length 0, so loops over the array simply do not
// run.
unsigned SettingLength(u32 key) {
    const Attrib::Instance* s = MainAudioSettings();
    if (!s) return 0;
    const Attrib::Attribute a = s->Get(key);
    return a.IsValid() ? a.GetLength() : 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

void InitAEMSMgr() {
    // Built in static storage by placement new, so no heap is needed. A second call keeps the
    // existing manager and its state.
    if (!gAEMSMgr) gAEMSMgr = new (sManagerStorage) UqXAemsManager;
}
bool IsAEMSMgrInitialized() { return gAEMSMgr != nullptr; }

const char* GetSlotName(eBANK_SLOT_TYPE type) {
    return type >= 0 && type < UqXAemsManager::kSlotTypes ? kSlotNames[type] : "unknown bankslot type";
}

// The request names no requester, so nobody's InitSFX is called when the file is in; completion is
// seen through the batch callback instead. No slot is asked for either.
void g_LoadSndAsset(Attrib::StringKey name, eSNDDATAPATH folder, eSNDDATATYPE type) {
    if (!gAEMSMgr) return;
    stSndAssetQueue r;
    r.mAsset.mDataType = type;
    r.mAsset.mFileName = name;
    r.mAsset.mPath = folder;
    gAEMSMgr->QueueFileLoad(r, eBANK_SLOT_NONE);
}

void LoadCommonIngameFiles() {
    if (gAEMSMgr) gAEMSMgr->LoadCommonIngameFiles();
}

void SubscribeEventSys() {
    if (gAEMSMgr) gAEMSMgr->SubscribeEventSys();
}

// ---- Paths ------------------------------------------------------------------------

// Names come from the audio settings, which are data: a name may only name a
// file inside its folder. Separators are made the disc's, and an absolute
// name, a drive, an empty component or "." / ".." is refused, as is a path
// that does not fit the 128-byte buffer.
bool UqXAemsManager::BuildPath(eSNDDATAPATH folder, const char* name, char* out, const char** why) {
    // On every refusal `out` is left as an empty string and `why`, if given, points at a literal
    // that needs no freeing. A caller can therefore print the reason without owning it.
    const char* reason = nullptr;
    out[0] = '\0';
    // A colon is refused anywhere in the name, not just after a drive letter.
    if (folder < 0 || folder >= eSNDPATH_COUNT) reason = "no such sound folder";
    else if (!name || !*name) reason = "no file name";
    else if (IsSeparator(name[0]) || std::strchr(name, ':')) reason = "an absolute name";
    if (reason) {
        if (why) *why = reason;
        return false;
    }
    const int folderLength = int(std::strlen(g_DataPaths[folder]));
    std::memcpy(out, g_DataPaths[folder], size_t(folderLength) + 1);
    int n = folderLength;
    const char* component = name;
    // Copies and checks in one pass; the terminator ends the last component just as a separator
    // ends the others. In the Skids folder "a/b.abk" becomes "sound\Skids\a\b.abk", while "a//b"
    // and "a/" are refused for an empty component. "..x" passes, since only components of exactly
    // one or two dots are barred.
    for (const char* p = name;; ++p) {
        if (*p && !IsSeparator(*p)) {
            // Stops at n = 127, which keeps the last of the 128 bytes for the terminator written
            // at the end.
            if (n >= kPathSize - 1) {
                reason = "the path is longer than 127 bytes";
                break;
            }
            out[n++] = *p;
            continue;
        }
        const int length = int(p - component);
        if (length == 0 || (length == 1 && component[0] == '.') || (length == 2 && component[0] == '.' && component[1] == '.')) {
            reason = length == 0 ? "an empty path component" : "a '.' or '..' component";
            break;
        }
        if (!*p) break;
        if (n >= kPathSize - 1) {
            reason = "the path is longer than 127 bytes";
            break;
        }
        out[n++] = '\\';
        component = p + 1;
    }
    if (reason) {
        out[0] = '\0';
        if (why) *why = reason;
        return false;
    }
    out[n] = '\0';
    return true;
}

// ---- Resident memory ----------------------------------------------------------------

void* UqXAemsManager::ResidentAllocCB(AemsDef::ModuleBank* bank, int size, int) {
    // The bank is registered where it was read: its resident part is the image.
    if (gAEMSMgr && gAEMSMgr->mCurrent && gAEMSMgr->mCurrent->mSlot) {
        stBankSlot& s = *gAEMSMgr->mCurrent->mSlot;
        // The mark moves only while the total fits the slot: with a capacity of 24576, a request
        // for 20000 moves it and a further 5000 does not. The slot's start is returned in both
        // cases.
        if (size > 0 && s.mNextFree + size <= s.mBuffer + s.mCapacity) s.mNextFree += size;
        return s.mBuffer;
    }
    return bank;
}

void* UqXAemsManager::AsyncResidentAllocCB(int size) {
    constexpr int kFlags = bMallocAlignFlags(32);
    // A bank that does not fit is refused (-6), never the end of the program.
    if (size <= 0 || size > bLargestMalloc(kFlags)) return nullptr;
    return bMallocNamed(size, "AUD:AemsResident", __LINE__, kFlags);
}

// Counterpart of AsyncResidentAllocCB: the block came from bMallocNamed, not gAudioMemoryManager,
// so it must go back through bFree.
void UqXAemsManager::FreeResident(void* place) { bFree(place); }

// ---- Event systems --------------------------------------------------------------------

void UqXAemsManager::Init() {
    // Names beyond kEventSystems are ignored; a shorter list is reported once here and again for
    // each index it leaves unnamed.
    mNumEvtSysListed = int(SettingLength(AudioSystemKeys::kEvtSys));
    if (mNumEvtSysListed < kEventSystems)
        OSReport("sound data: the audio settings name %d event systems of %d; the rest are left out\n", mNumEvtSysListed,
                 kEventSystems);
    for (int i = 0; i < kEventSystems; ++i) {
        const Attrib::StringKey* name = i < mNumEvtSysListed ? SettingName(AudioSystemKeys::kEvtSys, unsigned(i)) : nullptr;
        if (!name) {
            OSReport("sound data: event system %d is not named by the audio settings; it is left out\n", i);
            continue;
        }
        AddEventSystem(i, eSNDPATH_EVTSYS, name->GetString());
    }
    // Clears the listing, requests and slots only. The event system reads queued above are not
    // tracked by mReadInFlight, so this does not let them go.
    ResetBankLoadParams();
}

void UqXAemsManager::AddEventSystem(int index, eSNDDATAPATH folder, const char* name) {
    // An index that already holds an image is left alone, so a system is not read twice over the
    // same entry.
    if (index < 0 || index >= kEventSystems || mEvtSys[index]) return;
    // The path is built straight into the member array because the callback and SubscribeEventSys
    // need it for their reports long after this call returns.
    char* path = mEvtSysNames[index];
    const char* why = nullptr;
    if (!BuildPath(folder, name, path, &why)) {
        OSReport("sound data: event system %d \"%s\": %s; it is left out\n", index, name ? name : "", why);
        return;
    }
    const int size = bFileSize(path);
    if (size <= 0) {
        OSReport("sound data: %s: no such event system; it is left out\n", path);
        return;
    }
    void* image = gAudioMemoryManager.AllocateMemory(size, path, false);
    if (!image) return;
    // Recorded before the read is queued: the callback ignores an index whose image pointer is
    // null, and SubscribeEventSys needs the size for its check.
    mEvtSys[index] = image;
    mEvtSysSizes[index] = size;
    if (UqXSound::IsTracing()) OSReport("sound data: read %s\n", path);
    AddQueuedFile(image, path, 0, size, &EvtSysLoadCallback, reinterpret_cast<void*>(intptr_t(mNumEvtSysQueued)), nullptr);
    ++mNumEvtSysQueued;
}

void UqXAemsManager::EvtSysLoadCallback(void* param, int status, void*) {
    UqXAemsManager* m = gAEMSMgr;
    const int index = int(intptr_t(param));
    if (!m || index < 0 || index >= kEventSystems || !m->mEvtSys[index]) return;
    // A failed read gives its memory back and clears the pointer, which is how the other methods
    // see that the system is absent.
    if (status != 0) {
        OSReport("sound data: %s: the event system could not be read; it is left out\n", m->mEvtSysNames[index]);
        gAudioMemoryManager.FreeMemory(m->mEvtSys[index]);
        m->mEvtSys[index] = nullptr;
        return;
    }
    // SubscribeEventSys takes no index; it works on whichever system was recorded here last, so
    // this must be set before the call.
    m->mLastEvtSysLoaded = index;
    m->SubscribeEventSys();
}

void UqXAemsManager::SubscribeEventSys() {
    const int index = mLastEvtSysLoaded;
    // Also reachable from outside through the free function, hence the guards: a system already
    // subscribed, dropped or not yet read makes this a no-op, as does sound being off.
    if (IsSoundEnabled != 1 || index < 0 || index >= kEventSystems || !mEvtSys[index] || mEvtSysSubscribed[index]) return;
    DataFault fault;
    // The check is given the size of the file as read and must come before Subscribe, which is
    // handed only the pointer. On failure the image is freed and the pointer cleared, so a later
    // call returns at the guards.
    if (!Csis::System::CheckBlock(mEvtSys[index], u32(mEvtSysSizes[index]), &fault)) {
        OSReport("sound data: %s @0x%X: %s; the event system is left out\n", mEvtSysNames[index], unsigned(fault.mOffset),
                 fault.mText);
        gAudioMemoryManager.FreeMemory(mEvtSys[index]);
        mEvtSys[index] = nullptr;
        return;
    }
    // A block that declares nothing (a zero-filled file reads as one) would
    // subscribe silently and leave every class of its system unbound.
    if (Csis::System::IsEmptyBlock(mEvtSys[index])) {
        OSReport("sound data: %s: the event system declares no functions, classes or globals; it is left out\n",
                 mEvtSysNames[index]);
        gAudioMemoryManager.FreeMemory(mEvtSys[index]);
        mEvtSys[index] = nullptr;
        return;
    }
    Csis::System::Lock();
    Csis::System::Subscribe(mEvtSys[index]);
    Csis::System::Unlock();
    mEvtSysSubscribed[index] = true;
}

// ---- Requests and the listing ----------------------------------------------------------

void UqXAemsManager::QueueFileLoad(const stSndAssetQueue& request, eBANK_SLOT_TYPE slotType) {
    // A file already listed is not listed or loaded again; only the request is added, and the slot
    // type asked for is ignored. If the file is already complete, the next Update finds the
    // request satisfied.
    if (IsAssetInList(request.mAsset.mFileName) < 0) {
        if (DISABLE_SLOT_LOADING) slotType = eBANK_SLOT_NONE;
        stBankSlot* slot = nullptr;
        if (slotType != eBANK_SLOT_NONE) {
            // The slot is found before anything is listed, so a refusal leaves no entry behind.
            // The requester then loses all its requests, since it could never have its full set of
            // files.
            slot = GetFreeSlot(slotType);
            if (!slot) {
                if (request.mOwner) DeleteRefToAsset(request.mOwner);
                return;
            }
        }
        // A full listing refuses the asset and its requester, as a missing file does.
        if (mNumAssets >= kMaxAssets) {
            OSReport("sound data: %s: the listing holds %d files already; it is not loaded\n",
                     request.mAsset.mFileName.GetString(), kMaxAssets);
            if (request.mOwner) DeleteRefToAsset(request.mOwner);
            return;
        }
        const int index = AddBankListing(request);
        if (slot) {
            // Entry and slot point at each other. RemoveBankListing moves entries in the array and
            // repairs the slot's side, so code that moves an entry must keep both links in step.
            slot->mOccupant = &mAssets[index];
            mAssets[index].mSlot = slot;
        }
    }
    // By now the asset is listed and will still load; only the notice to its requester is dropped.
    // The report is made once, until ResetBankLoadParams clears the flag.
    if (mNumRequests >= kMaxRequests) {
        if (!mRequestsFullReported)
            OSReport("sound data: more than %d requests wait; %s is not told when it is in\n", kMaxRequests,
                     request.mAsset.mFileName.GetString());
        mRequestsFullReported = true;
        return;
    }
    mRequests[mNumRequests++] = request;
}

int UqXAemsManager::AddBankListing(const stSndAssetQueue& request) {
    const int index = mNumAssets;
    mAssets[index] = stSndDataLoadParams();
    mAssets[index].mAsset = request.mAsset;
    ++mNumAssets;
    return index;
}

// Closes the gap by moving later entries down one, repairing the two kinds of pointer into the
// array: slot occupants and mCurrent. It does not free memory or remove a bank, and the caller
// must clear mCurrent first if it is the entry going away, or it would then point at the next one.
void UqXAemsManager::RemoveBankListing(int index) {
    if (index < 0 || index >= kMaxAssets) return;
    mAssets[index] = stSndDataLoadParams();
    for (int i = index; i + 1 < kMaxAssets; ++i) {
        mAssets[i] = mAssets[i + 1];
        if (mAssets[i].mSlot) mAssets[i].mSlot->mOccupant = &mAssets[i];
        if (mCurrent == &mAssets[i + 1]) mCurrent = &mAssets[i];
    }
    mAssets[kMaxAssets - 1] = stSndDataLoadParams();
    // Keeps mLastStarted on the same entry after the shift. With entry 2 started last, removing
    // entry 0 makes it 1; removing entry 4 leaves it at 2.
    if (index <= mLastStarted) --mLastStarted;
    if (mNumAssets > 0) --mNumAssets;
}

// Identity is the hash of the file name alone. The folder and data type play no part, so the same
// name asked for from two folders counts as one asset.
int UqXAemsManager::IsAssetInList(Attrib::StringKey name) const {
    for (int i = 0; i < mNumAssets; ++i)
        if (mAssets[i].mAsset.mFileName.GetHash() == name.GetHash()) return i;
    return -1;
}

// Returns an index, not a truth value: 0 is a loaded asset and -1 means not listed or not
// complete.
int UqXAemsManager::IsAssetLoaded(Attrib::StringKey name) const {
    const int i = IsAssetInList(name);
    return i >= 0 && mAssets[i].mComplete ? i : -1;
}

// True when the requester waits for nothing but this request. If it waits for A and B and A comes
// in first, B's request makes this false; once A's are removed, B's arrival makes it true, and
// InitSFX is called then.
bool UqXAemsManager::AssetNeedsInit(const stSndAssetQueue& request) const {
    for (int i = 0; i < mNumRequests; ++i)
        if (mRequests[i].mOwner == request.mOwner && !(mRequests[i] == request)) return false;
    return true;
}

void UqXAemsManager::RemoveRequestAt(int i) {
    for (int k = i; k + 1 < mNumRequests; ++k) mRequests[k] = mRequests[k + 1];
    --mNumRequests;
}

void UqXAemsManager::RemoveRequestsEqualTo(const stSndAssetQueue& request) {
    const stSndAssetQueue copy = request; // the argument may lie in the queue
    // Goes backwards because RemoveRequestAt shifts later requests down; going forwards would skip
    // the one after each removal.
    for (int i = mNumRequests - 1; i >= 0; --i)
        if (mRequests[i] == copy) RemoveRequestAt(i);
}

// Every requester of the asset loses all of its requests. There is no bound
// on the requesters: each one found is dropped before the next is looked for.
void UqXAemsManager::DeleteRefToAsset(Attrib::StringKey name) {
    for (;;) {
        int first = -1;
        for (int i = 0; i < mNumRequests && first < 0; ++i)
            if (mRequests[i].mAsset.mFileName.GetHash() == name.GetHash()) first = i;
        if (first < 0) return;
        const stSndAssetQueue request = mRequests[first];
        RemoveRequestsEqualTo(request);
        // A phase's requests have no requester to drop them all for.
        if (request.mOwner) DeleteRefToAsset(request.mOwner);
    }
}

void UqXAemsManager::DeleteRefToAsset(const SndBase* owner) {
    for (int i = mNumRequests - 1; i >= 0; --i)
        if (mRequests[i].mOwner == owner) RemoveRequestAt(i);
}

// ---- Loading -------------------------------------------------------------------------------

bool UqXAemsManager::AreResourceLoadsPending() const {
    // Entries up to mLastStarted have been started. With three assets, 2 means none is left to
    // start and 1 means one is; an empty listing has -1 against -1 and is not pending.
    return mCurrent != nullptr || mReadInFlight || mLastStarted < mNumAssets - 1;
}

void UqXAemsManager::SetLoadCallback(SoundLoadCallback callback, void* param) {
    mCallback = callback;
    mParam = param;
}

void UqXAemsManager::Update() {
    // Satisfied requests, each requester told once its last file is in.
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < mNumRequests; ++i) {
            if (IsAssetLoaded(mRequests[i].mAsset.mFileName) < 0) continue;
            // Copied, and AssetNeedsInit asked, before the removal: afterwards this position holds
            // another request or none. InitSFX comes last, when the queue is consistent again.
            const stSndAssetQueue request = mRequests[i];
            const bool tell = request.mOwner && AssetNeedsInit(request);
            RemoveRequestsEqualTo(request);
            if (tell) request.mOwner->InitSFX();
            found = true;
            break;
        }
    }
    // A completion not yet noticed (the read callback notices its own).
    if (mCurrent && mCurrent->mLoaded) CompleteCurrent();
    if (!mCurrent) {
        SetupNextLoad();
        if (!mCurrent) FinishBatch();
    }
}

void UqXAemsManager::CacheHandles() {
    Csis::CacheHandlesMAIN_AEMS();
    Csis::CacheHandlesENGINES_AEMS2();
    Csis::CacheHandlesAEMS_AUDIO_CG();
    Csis::CacheHandlesENVIRO_AEMS();
    Csis::CacheHandleFX_TURBO_01();
    Csis::CacheHandlesFE_AEMS();
    Csis::CacheHandleAEMS_StichCollision();
    Csis::CacheHandleAEMS_StichWoosh();
}

// Starts the next entry that can be loaded, dropping those that cannot. It leaves mCurrent null
// when nothing could be started, which callers take as the sign to try FinishBatch.
void UqXAemsManager::SetupNextLoad() {
    for (;;) {
        mCurrent = nullptr;
        // A read let go still lands in its memory: the next one waits for it.
        if (mReadInFlight || mDraining) return;
        if (mLastStarted >= mNumAssets - 1) return;
        ++mLastStarted;
        mCurrent = &mAssets[mLastStarted];
        if (InitiateLoad() >= 0) return;
        stSndDataLoadParams& e = *mCurrent;
        mCurrent = nullptr;
        DeleteRefToAsset(e.mAsset.mFileName);
        // The slot is emptied before the entry goes, or it would stay occupied by whatever moves
        // into this place in the array.
        if (e.mSlot) {
            e.mSlot->mOccupant = nullptr;
            e.mSlot->mNextFree = e.mSlot->mBuffer;
        }
        // Removal also steps mLastStarted back, so the next turn reaches the entry that moved
        // down. If entry 2 of 5 fails, mLastStarted becomes 1, and the increment brings it to 2,
        // formerly entry 3.
        RemoveBankListing(mLastStarted);
    }
}

// Returns 0 once the read is queued and a negative value for a file that cannot be loaded. The
// refusals come before any memory is allocated or any read is marked, so SetupNextLoad has only
// the slot and listing to undo.
int UqXAemsManager::InitiateLoad() {
    stSndDataLoadParams& e = *mCurrent;
    const char* name = e.mAsset.mFileName.GetString();
    const char* why = nullptr;
    // mPath is shared by all loads. Since one read runs at a time, it still names the right file
    // when DataLoadCB and AddAemsBank report on it.
    if (!BuildPath(e.mAsset.mPath, name, mPath, &why)) {
        OSReport("sound data: \"%s\": %s; it is not loaded\n", name, why);
        return -1;
    }
    const int size = bFileSize(mPath);
    if (size <= 0) {
        OSReport("sound data: %s: no such file; it is not loaded\n", mPath);
        return -1;
    }
    if (e.mAsset.mDataType != eSNDDATATYPE_RAW && e.mAsset.mDataType != eSNDDATATYPE_SAMPLEBANK)
        e.mAsset.mDataType = eSNDDATATYPE_MODULEBANK;
    e.mMemKind = 3;
    QueuedFileParams params;
    params.mPriority = QueuedFileDefaultPriority - 2;
    void* destination = nullptr;
    if (e.mSlot) {
        if (size > e.mSlot->mCapacity) {
            OSReport("sound data: %s: %d bytes do not fit its %s slot of %d; it is not loaded\n", mPath, size,
                     GetSlotName(e.mSlot->mType), e.mSlot->mCapacity);
            return -4;
        }
        destination = e.mSlot->mBuffer;
    } else {
        if (AudioMemoryPool == int(0xFFFFFFFFu) || bLargestMalloc(AudioMemoryPool) < size) {
            OSReport("sound data: %s: no room for its %d bytes; it is not loaded\n", mPath, size);
            return -4;
        }
        e.mData = gAudioMemoryManager.AllocateMemory(size, name, e.mAsset.mTop);
        destination = e.mData;
    }
    e.mSize = size;
    // Set before the read is queued, because DataLoadCB clears it; set afterwards, it could stay
    // up for a read that had already ended and block all later loads.
    mReadInFlight = true;
    // Only the first kReadLog paths are kept, while mReadsStarted goes on counting.
    if (mReadsStarted < kReadLog) std::snprintf(mReadLog[mReadsStarted], kPathSize, "%s", mPath);
    ++mReadsStarted;
    if (UqXSound::IsTracing()) OSReport("sound data: read %s\n", mPath);
    AddQueuedFile(destination, mPath, 0, size, &DataLoadCB, this, &params);
    return 0;
}

void UqXAemsManager::DataLoadCB(void* self, int status, void*) {
    UqXAemsManager& m = *static_cast<UqXAemsManager*>(self);
    m.mReadInFlight = false;
    if (m.mReadAbandoned) {
        // Unloaded while it was read: only its memory is left to give back.
        m.mReadAbandoned = false;
        if (m.mAbandonedFromAudioPool) gAudioMemoryManager.FreeMemory(m.mAbandonedBlock);
        m.mAbandonedBlock = nullptr;
        return;
    }
    // Past this point the read belongs to a listed entry. An abandoned one returned above without
    // starting another file; the next Update does that.
    if (!m.mCurrent) return;
    stSndDataLoadParams& e = *m.mCurrent;
    if (status != 0) {
        // A file that shrank under the reader: listed as in, with nothing registered.
        OSReport("sound data: %s: the read failed; it is left without sound\n", m.mPath);
    } else if (e.mAsset.mDataType <= 2 || e.mAsset.mDataType == eSNDDATATYPE_SAMPLEBANK) {
        m.AddAemsBank(e);
    } else if (e.mAsset.mPath == eSNDPATH_WSDATA) {
        // Kept raw for the music flow, which reads it later: a damaged map is
        // reported now, while the file it came from is known.
        DataFault fault;
        const void* image = e.mSlot ? static_cast<const void*>(e.mSlot->mBuffer) : e.mData;
        if (!PATH_checkmapfile(image, u32(e.mSize), &fault))
            OSReport("sound data: %s @0x%X: %s; the music map is not usable\n", m.mPath, unsigned(fault.mOffset),
                     fault.mText);
    }
    // Set even when the read or registration failed. The file then counts as in, so its requesters
    // are told and the batch can finish instead of waiting for it forever.
    e.mLoaded = true;
    // Noticed at once, as the audio frame would: waiting for the next frame
    // would start every race a frame later than its load allows.
    m.CompleteCurrent();
}

void UqXAemsManager::CompleteCurrent() {
    if (!mCurrent) return;
    // Asked only once the read has ended, so a capture records 1; a replay's
    // 0 holds the file back until a later frame's answer.
    const unsigned recorded = Joylog::AddOrGetData(mCurrent->mLoaded ? 1u : 0u, 8, JOYLOG_CHANNEL_SOUND_LOADING);
    mCurrent->mComplete = recorded != 0 && mCurrent->mLoaded;
    // With a recorded 0 the entry stays current and loaded, and nothing new starts. Update sees
    // mLoaded and asks again each frame until the answer is nonzero.
    if (!mCurrent->mComplete) return;
    SetupNextLoad();
    if (!mCurrent) FinishBatch();
}

void UqXAemsManager::FinishBatch() {
    // The batch is over only when nothing is current, in flight, draining, being unloaded or yet
    // to start. Update calls this on every idle frame, so the missing callback is what stops it
    // from firing twice.
    if (mCurrent || mUnloading || mDraining || mReadInFlight || mLastStarted < mNumAssets - 1 || !mCallback) return;
    CacheHandles();
    // Cleared first: the callback may start the next phase's load.
    SoundLoadCallback cb = mCallback;
    void* param = mParam;
    mCallback = nullptr;
    mParam = nullptr;
    ++mCallbacksMade;
    if (UqXSound::IsTracing()) OSReport("sound data: batch of %d files in\n", mNumAssets);
    cb(param);
}

// Registers the image where it lies, so that memory must stay put until RemoveAEMSBank. A refusal
// is only reported; the entry remains listed and is still marked loaded by DataLoadCB.
void UqXAemsManager::AddAemsBank(stSndDataLoadParams& e) {
    void* image = e.mSlot ? static_cast<void*>(e.mSlot->mBuffer) : e.mData;
    if (e.mAsset.mDataType == eSNDDATATYPE_SAMPLEBANK) {
        // Named as the disc's writer names it, as the reports always have.
        const char* name = kInGameSoundBankPath;
        SNDBANKFAULT fault;
        if (!SNDBANK_check(image, u32(e.mSize), &fault)) {
            OSReport("%s @0x%X: %s; the race runs without it\n", name, unsigned(fault.mOffset), fault.mText);
        } else if (SNDbankadd(&e.mBankHandle, static_cast<BANKVER5*>(image)) < 0) {
            OSReport("%s: no free sound bank slot; the race runs without it\n", name);
            e.mBankHandle = -1;
        } else {
            OSReport("game audio: %s loaded as sound bank %d (%d patches)\n", name, e.mBankHandle,
                     BankPatchCount(static_cast<BANKVER5*>(image)));
        }
        return;
    }
    DataFault fault;
    const int handle = SNDAEMS_addmodulebank(static_cast<AemsDef::ModuleBank*>(image), u32(e.mSize),
                                             e.mAsset.mFileName.GetString(), 0, &ResidentAllocCB, &fault);
    if (handle >= 0) {
        e.mBankHandle = handle;
        return;
    }
    e.mBankHandle = -1;
    if (handle == kSndErrArg)
        OSReport("sound data: %s @0x%X: %s; the bank is left out\n", mPath, unsigned(fault.mOffset), fault.mText);
    else OSReport("sound data: %s: the sound library refused the bank (%d); it is left out\n", mPath, handle);
}

// Must run before the entry's memory is freed, as the bank is used in place. Resetting the handle
// to -1 makes a second call harmless.
void UqXAemsManager::RemoveAEMSBank(stSndDataLoadParams& e) {
    if (e.mBankHandle < 0) return;
    if (e.mAsset.mDataType == eSNDDATATYPE_SAMPLEBANK) SNDbankremove(e.mBankHandle);
    else SNDAEMS_removemodulebank(e.mBankHandle);
    e.mBankHandle = -1;
}

// Finds the bank by its data type, not its name, and only once it is complete; otherwise -1.
int UqXAemsManager::GetInGameBankHandle() const {
    for (int i = 0; i < mNumAssets; ++i)
        if (mAssets[i].mAsset.mDataType == eSNDDATATYPE_SAMPLEBANK && mAssets[i].mComplete) return mAssets[i].mBankHandle;
    return -1;
}

// ---- Unloading ---------------------------------------------------------------------------------

void UqXAemsManager::UnloadSndData(Attrib::StringKey name) {
    const int i = IsAssetInList(name);
    if (i >= 0) UnloadSndData(i);
}

void UqXAemsManager::FreeEntryMemory(stSndDataLoadParams& e) {
    // An entry owns either mData or a slot, never both from one load. Its own block is freed, but
    // a slot's buffer is only zeroed and marked empty, ready for the next bank of that type.
    if (e.mData) gAudioMemoryManager.FreeMemory(e.mData);
    e.mData = nullptr;
    if (e.mSlot) {
        stBankSlot& s = *e.mSlot;
        s.mOccupant = nullptr;
        s.mNextFree = s.mBuffer;
        if (s.mBuffer) std::memset(s.mBuffer, 0, size_t(s.mCapacity));
        e.mSlot = nullptr;
    }
    for (int r = e.mNumResident - 1; r >= 0; --r) FreeResident(e.mResident[r]);
    e.mNumResident = 0;
}

void UqXAemsManager::UnloadSndData(int index) {
    if (index < 0 || index >= kMaxAssets || index >= mNumAssets) return;
    stSndDataLoadParams& e = mAssets[index];
    // Entries still waiting or being read are left alone here; UnloadAll and DestroySlotList deal
    // with those themselves.
    if (!e.mComplete) return;
    mUnloading = &e;
    e.mLoaded = e.mComplete = false;
    RemoveAEMSBank(e);
    FreeEntryMemory(e);
    // Cleared before the listing closes up, or mCurrent would be left on the entry that moves into
    // this place.
    if (mCurrent == &e) mCurrent = nullptr;
    RemoveBankListing(index);
    mUnloading = nullptr;
}

// The memory the read lands in becomes the abandoned read's, freed when it
// completes: a slot gives up its buffer (and is left without one).
void UqXAemsManager::LetReadGo(stSndDataLoadParams& e) {
    // mReadInFlight stays set, so SetupNextLoad starts nothing until DataLoadCB has freed the
    // block. That is why one mAbandonedBlock is enough. The flag below is true for both cases, as
    // slot buffers and separate blocks both come from gAudioMemoryManager.
    mReadAbandoned = true;
    mAbandonedFromAudioPool = true;
    if (e.mSlot) {
        mAbandonedBlock = e.mSlot->mBuffer;
        e.mSlot->mBuffer = e.mSlot->mNextFree = nullptr;
        e.mSlot->mCapacity = 0;
        e.mSlot->mOccupant = nullptr;
        e.mSlot = nullptr;
    } else {
        mAbandonedBlock = e.mData;
        e.mData = nullptr;
    }
    mCurrent = nullptr;
}

void UqXAemsManager::UnloadAll() {
    // The read under way lands in memory about to be freed: it ends first,
    // and nothing new starts meanwhile.
    mDraining = true;
    while (mReadInFlight) {
        ServiceQueuedFiles();
        if (mReadInFlight) bThreadYield(8);
    }
    mDraining = false;
    // Works on entry 0 until none is left, since each removal moves the rest down.
    while (mNumAssets > 0) {
        stSndDataLoadParams& e = mAssets[0];
        if (e.mComplete) {
            UnloadSndData(0);
            continue;
        }
        if (mReadInFlight && mCurrent == &e) LetReadGo(e);
        if (mCurrent == &e) mCurrent = nullptr;
        FreeEntryMemory(e);
        RemoveBankListing(0);
    }
    mCurrent = nullptr;
    mLastStarted = -1;
}

void UqXAemsManager::ResetBankLoadParams() {
    // A read still under way lands in memory nothing lists any more.
    if (mCurrent && mReadInFlight && !mReadAbandoned) LetReadGo(*mCurrent);
    mCurrent = nullptr;
    mLastStarted = -1;
    mNumAssets = 0;
    mNumRequests = 0;
    mRequestsFullReported = false;
    DestroySlots();
}

void UqXAemsManager::ClearAssetList() {
    // Blanks the entries only; the counts, slots and memory stay as they were.
    for (stSndDataLoadParams& e : mAssets) e = stSndDataLoadParams();
}

// ---- Bank slots ------------------------------------------------------------------------------------

void UqXAemsManager::InitializeSlots() {
    if (DISABLE_SLOT_LOADING) return;
    // DestroySlotList keeps the m_RequiredSlots counts that the loop below reads. DestroySlots
    // would zero them, and no slot would be made.
    DestroySlotList();
    for (int type = 0; type < kSlotTypes; ++type)
        RegisterSlots(eBANK_SLOT_TYPE(type), m_RequiredSlots[type], 0, m_SlotSizes[type]);
}

void UqXAemsManager::RegisterSlots(eBANK_SLOT_TYPE type, int count, int share, int bytes) {
    for (int n = 0; n < count; ++n) {
        if (mNumSlots >= kMaxSlots) {
            OSReport("sound data: more than %d bank slots asked for; %s %d is not made\n", kMaxSlots, GetSlotName(type), n);
            return;
        }
        stBankSlot& s = mSlots[mNumSlots];
        s = stBankSlot();
        s.mType = type;
        s.mShare = share;
        s.mBudget = mSPUBudget - share;
        s.mBuffer = bytes > 0 ? static_cast<u8*>(gAudioMemoryManager.AllocateMemory(bytes, "", false)) : nullptr;
        s.mNextFree = s.mBuffer;
        // A slot whose allocation failed gets capacity 0, so a file assigned to it is refused by
        // InitiateLoad instead of being read through a null pointer.
        s.mCapacity = s.mBuffer ? bytes : 0;
        s.mNumber = u8(n);
        ++mNumSlots;
    }
}

stBankSlot* UqXAemsManager::GetFreeSlot(eBANK_SLOT_TYPE type) {
    for (int i = 0; i < mNumSlots; ++i)
        if (mSlots[i].mType == type && !mSlots[i].mOccupant) return &mSlots[i];
    return nullptr;
}

void UqXAemsManager::DestroySlots() {
    DestroySlotList();
    for (int& n : m_RequiredSlots) n = 0;
}

void UqXAemsManager::DestroySlotList() {
    // Occupants are moved out in this first pass and buffers freed in the second, so no listed
    // entry keeps a pointer to a freed slot. Unloading shifts the listing, but RemoveBankListing
    // updates the occupants of the slots still to come.
    for (int i = 0; i < mNumSlots; ++i) {
        stBankSlot& s = mSlots[i];
        if (!s.mOccupant) continue;
        stSndDataLoadParams& e = *s.mOccupant;
        if (e.mComplete) {
            UnloadSndData(e.mAsset.mFileName);
        } else {
            // Still listed: its read (if any) must not land in a freed buffer.
            const bool inFlight = mReadInFlight && mCurrent == &e;
            // Takes the buffer out of the slot, so the pass below does not free it under the read.
            if (inFlight) LetReadGo(e);
            else {
                s.mOccupant = nullptr;
                // Without a slot, an entry not yet started is later loaded into its own block.
                e.mSlot = nullptr;
            }
        }
    }
    for (int i = 0; i < mNumSlots; ++i) {
        gAudioMemoryManager.FreeMemory(mSlots[i].mBuffer);
        mSlots[i] = stBankSlot();
    }
    mNumSlots = 0;
}

// ---- The common in-game files ---------------------------------------------------------------------

void UqXAemsManager::LoadInGameSampleBank() {
    g_LoadSndAsset(Attrib::StringKey(kInGameSoundBankName), eSNDPATH_SOUND, eSNDDATATYPE_SAMPLEBANK);
}

void UqXAemsManager::LoadCommonIngameFiles() {
    using namespace AudioSystemKeys;
    // A name missing from the settings is skipped without a report. The files are listed, and so
    // read, in the order of the calls below.
    auto one = [](u32 key, unsigned element, eSNDDATAPATH folder, eSNDDATATYPE type) {
        if (const Attrib::StringKey* name = SettingName(key, element)) g_LoadSndAsset(*name, folder, type);
    };
    auto all = [&one](u32 key, eSNDDATAPATH folder) {
        const unsigned n = SettingLength(key);
        for (unsigned i = 0; i < n; ++i) one(key, i, folder, eSNDDATATYPE(4));
    };
    one(kCommonBanks, 1, eSNDPATH_GLOBAL, eSNDDATATYPE(4));
    all(kAEMSMiscBanks, eSNDPATH_IG_GLOBAL);
    one(kIGGlobalBank, 0, eSNDPATH_IG_GLOBAL, eSNDDATATYPE(4));
    all(kAEMSStitchBanks, eSNDPATH_IG_GLOBAL);
    g_LoadSndAsset(Attrib::StringKey("FX_SCRAPE.abk"), eSNDPATH_DAMAGE, eSNDDATATYPE(3));
    one(kIGGlobalBank2, 0, eSNDPATH_IG_GLOBAL, eSNDDATATYPE(4));
    one(kSkidBank, 0, eSNDPATH_SKIDS, eSNDDATATYPE(4));
    // Asked for as raw data, a type InitiateLoad leaves as it is instead of turning it into a
    // module bank.
    one(kWSDataFile, 0, eSNDPATH_WSDATA, eSNDDATATYPE_RAW);
}

void UqXAemsManager::ResetForTests() {
    // Rebuilt at the same address, so gAEMSMgr stays valid while the state returns to that of a
    // new manager.
    this->~UqXAemsManager();
    new (this) UqXAemsManager;
}
