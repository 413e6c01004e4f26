// Front-end and in-game sound banks. The in-game sample bank is read whole
// through the queued files (their completions pass through the input log, so
// a replay registers it on the same frame), checked, then registered with the
// sound library in place.
#include "audio/sound_banks.h"
#include "audio/game_audio.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/system/snd_system.h"

namespace {

// Reads one sample bank into memory it owns, checks it there and registers that same memory with
// the sound library; the front end's data is just a flag. sInGame carries the state from
// LoadAemsInGame through the queued read's completion in InGameBankRead to UnloadAemsInGame. A
// load that fails still ends in Finish, so it counts as loaded and the game goes on with a bank
// handle of -1.
bool sFrontEnd = false;

struct InGameBank {
    bool mLoaded = false;
    bool mLoading = false;
    bool mUnloadAsked = false; // unloaded while its read was in flight
    void* mData = nullptr;     // owned, from the main pool
    int mSize = 0;
    int mHandle = -1;          // the library's bank handle, -1 when not registered
    SoundLoadCallback mCallback = nullptr;
    void* mParam = nullptr;
} sInGame;

// The bank is removed before its memory is freed, because the library uses it in place. A handle
// of -1 and null data are skipped, so a second call does nothing.
void FreeInGameBank() {
    if (sInGame.mHandle >= 0) SNDbankremove(sInGame.mHandle);
    sInGame.mHandle = -1;
    if (sInGame.mData) bFree(sInGame.mData);
    sInGame.mData = nullptr;
    sInGame.mSize = 0;
}

void Finish() {
    sInGame.mLoading = false;
    sInGame.mLoaded = true;
    // Copied and cleared before the call, so a callback that unloads and loads again does not have
    // its new callback wiped on return.
    SoundLoadCallback cb = sInGame.mCallback;
    sInGame.mCallback = nullptr;
    if (cb) cb(sInGame.mParam);
}

void InGameBankRead(void*, int status, void*) {
    // The postponed free: the buffer had to outlive the read that was filling it.
    if (sInGame.mUnloadAsked) {
        sInGame.mUnloadAsked = false;
        sInGame.mLoading = false;
        FreeInGameBank();
        return;
    }
    SNDBANKFAULT fault;
    if (status != 0) {
        OSReport("%s: the sound bank could not be read; the race runs without it\n", kInGameSoundBank);
        FreeInGameBank();
    } else if (!SNDBANK_check(sInGame.mData, static_cast<u32>(sInGame.mSize), &fault)) {
        OSReport("%s @0x%X: %s; the race runs without it\n", kInGameSoundBank, static_cast<unsigned>(fault.mOffset),
                 fault.mText);
        FreeInGameBank();
    } else if (SNDbankadd(&sInGame.mHandle, static_cast<BANKVER5*>(sInGame.mData)) < 0) {
        OSReport("%s: no free sound bank slot; the race runs without it\n", kInGameSoundBank);
        // Nothing was added, so the handle must be -1 or FreeInGameBank would remove a bank that
        // is not ours.
        sInGame.mHandle = -1;
        FreeInGameBank();
    } else {
        OSReport("game audio: %s loaded as sound bank %d (%d patches)\n", kInGameSoundBank, sInGame.mHandle,
                 BankPatchCount(static_cast<BANKVER5*>(sInGame.mData)));
    }
    Finish();
}

} // namespace

void LoadAemsFrontEnd(SoundLoadCallback callback, void* param) {
    sFrontEnd = true;
    if (callback) callback(param);
}
void UnloadAemsFrontEnd() { sFrontEnd = false; }

void LoadAemsInGame(SoundLoadCallback callback, void* param) {
    if (IsSoundEnabled != 1 || !Snd::System::IsInited() || sInGame.mLoading || sInGame.mLoaded) {
        if (IsSoundEnabled == 1 && sInGame.mLoading) {
            sInGame.mCallback = callback; // the load already running calls this one back
            sInGame.mParam = param;
            return;
        }
        // With sound off, the library down or the bank already in, there is nothing to wait for:
        // the callback runs before this returns.
        sInGame.mLoaded = true;
        if (callback) callback(param);
        return;
    }
    sInGame.mCallback = callback;
    sInGame.mParam = param;
    int size = bFileSize(kInGameSoundBank);
    if (size <= 0) {
        OSReport("%s: no such sound bank; the race runs without it\n", kInGameSoundBank);
        Finish();
        return;
    }
    sInGame.mData = bMallocNamed(size, "In-game sound bank", __LINE__, bMallocAlignFlags(32));
    if (!sInGame.mData) {
        OSReport("%s: no memory for the sound bank (%d bytes); the race runs without it\n", kInGameSoundBank, size);
        Finish();
        return;
    }
    sInGame.mSize = size;
    // Size and flag are set before queueing, since the completion checks the size and clears the
    // flag.
    sInGame.mLoading = true;
    AddQueuedFile(sInGame.mData, kInGameSoundBank, 0, size, InGameBankRead, nullptr, nullptr);
}

void UnloadAemsInGame() {
    sInGame.mLoaded = false;
    if (sInGame.mLoading) {
        sInGame.mUnloadAsked = true;
        sInGame.mCallback = nullptr;
        return;
    }
    FreeInGameBank();
}

void InitializeSoundLoad() {}
bool AreAemsFrontEndLoaded() { return sFrontEnd; }
bool AreAemsInGameLoaded() { return sInGame.mLoaded; }
int GetInGameSoundBankHandle() { return sInGame.mHandle; }
