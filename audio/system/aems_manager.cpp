// Module-bank places in the game's audio memory: 32-byte aligned blocks (the
// voices read embedded samples by DMA), named for the memory reports; and the
// in-game sample bank's load.
#include "audio/system/aems_manager.h"

#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "sndlib/bank/snd_bank.h"

UqXAemsManager* gAEMSMgr = nullptr;

namespace {
UqXAemsManager sManager;
} // namespace

void InitAEMSMgr() { gAEMSMgr = &sManager; }
bool IsAEMSMgrInitialized() { return gAEMSMgr != nullptr; }

void* UqXAemsManager::ResidentAllocCB(AemsDef::ModuleBank*, int size, int) { return AsyncResidentAllocCB(size); }

void* UqXAemsManager::AsyncResidentAllocCB(int size) {
    constexpr int kFlags = bMallocAlignFlags(32);
    // A bank that does not fit is refused (-6), never the end of the program.
    if (size <= 0 || size > bLargestMalloc(kFlags)) return nullptr;
    return bMallocNamed(size, "AUD:AemsResident", __LINE__, kFlags);
}

void UqXAemsManager::FreeResident(void* place) { bFree(place); }

void UqXAemsManager::SetLoadCallback(SoundLoadCallback callback, void* param) {
    mCallback = callback;
    mParam = param;
}

void UqXAemsManager::Update() {
    if (mLoading || !mCallback) return;
    // Cleared first: the callback may start the next phase's load.
    SoundLoadCallback cb = mCallback;
    mCallback = nullptr;
    cb(mParam);
}

void UqXAemsManager::ResetBankLoadParams() {
    for (int& n : m_RequiredSlots) n = 0;
}

void UqXAemsManager::FreeBank() {
    if (mBankHandle >= 0) SNDbankremove(mBankHandle);
    mBankHandle = -1;
    if (mBankData) bFree(mBankData);
    mBankData = nullptr;
    mBankSize = 0;
    mBankLoaded = false;
}

namespace {
void InGameBankRead(void*, int status, void*) {
    if (gAEMSMgr) gAEMSMgr->BankRead(status);
}
} // namespace

void UqXAemsManager::BankRead(int status) {
    mLoading = false;
    if (mAbandoned) {
        mAbandoned = false;
        FreeBank();
        return;
    }
    SNDBANKFAULT fault;
    if (status != 0) {
        OSReport("%s: the sound bank could not be read; the race runs without it\n", kInGameSoundBank);
        FreeBank();
    } else if (!SNDBANK_check(mBankData, static_cast<u32>(mBankSize), &fault)) {
        OSReport("%s @0x%X: %s; the race runs without it\n", kInGameSoundBank, static_cast<unsigned>(fault.mOffset),
                 fault.mText);
        FreeBank();
    } else if (SNDbankadd(&mBankHandle, static_cast<BANKVER5*>(mBankData)) < 0) {
        OSReport("%s: no free sound bank slot; the race runs without it\n", kInGameSoundBank);
        mBankHandle = -1;
        FreeBank();
    } else {
        mBankLoaded = true;
        OSReport("game audio: %s loaded as sound bank %d (%d patches)\n", kInGameSoundBank, mBankHandle,
                 BankPatchCount(static_cast<BANKVER5*>(mBankData)));
    }
    // The phase's callback at once, on the main thread as the audio frame
    // would make it: waiting for the next frame would start every race a
    // frame later than its load allows.
    Update();
}

void UqXAemsManager::LoadCommonIngameFiles() {
    if (mLoading || mBankData) {
        mAbandoned = false; // a read let go by an unload is wanted again
        return;
    }
    const int size = bFileSize(kInGameSoundBank);
    if (size <= 0) {
        OSReport("%s: no such sound bank; the race runs without it\n", kInGameSoundBank);
        return;
    }
    mBankData = bMallocNamed(size, "In-game sound bank", __LINE__, bMallocAlignFlags(32));
    mBankSize = size;
    mLoading = true;
    AddQueuedFile(mBankData, kInGameSoundBank, 0, size, InGameBankRead, nullptr, nullptr);
}

void UqXAemsManager::UnloadSndData(int) {
    if (mLoading) {
        mAbandoned = true;
        return;
    }
    FreeBank();
}
