// The sound-data manager: the queue of sound data each game phase loads, the
// place of module banks in the game's memory, and the phase's callback, made
// in the first audio frame in which all of its data is in. So far the one
// file it loads is the in-game sample bank, which the cars' engine voices play.
#pragma once
#include "sndlib/aems/module_bank.h"

typedef void (*SoundLoadCallback)(void* param);

// The in-game sample bank on the disc.
constexpr const char* kInGameSoundBank = "SOUND\\INGAME.BNK";

class UqXAemsManager {
public:
    static constexpr int kSlotTypes = 12;
    static constexpr int kMaxAssets = 48;

    // For SNDAEMS_addmodulebank: `size` bytes of the module part and embedded
    // bank headers; null when the audio memory cannot hold them.
    static void* ResidentAllocCB(AemsDef::ModuleBank* bank, int size, int totalsize);
    // For SNDAEMS_asyncloadmodulebank and its memory form: `size` bytes.
    static void* AsyncResidentAllocCB(int size);
    // Gives back a place either callback handed out, once its bank is removed.
    static void FreeResident(void* place);

    void Init() { mInitialized = true; }
    void InitSPUram() {}
    // The load queue; runs the phase's callback once nothing is pending.
    void Update();
    bool AreResourceLoadsPending() const { return mLoading; }
    void SetLoadCallback(SoundLoadCallback callback, void* param);
    bool HasLoadCallback() const { return mCallback != nullptr; }

    void InitializeSlots() { mSlotsMade = true; }
    void DestroySlots() { mSlotsMade = false; }
    bool AreSlotsMade() const { return mSlotsMade; }
    void ResetBankLoadParams();
    void ClearAssetList() {}
    // The common in-game files: the in-game sample bank, read through the
    // queued files (their completions go through the input log, so a replay
    // registers it on the same frame), checked, then registered in place.
    void LoadCommonIngameFiles();
    // The bank, loaded or in flight, unless an unload let its read go.
    int GetNumListedAssets() const { return mBankData != nullptr && !mAbandoned ? 1 : 0; }
    // The first listed asset; a read in flight is let go (its completion frees it).
    void UnloadSndData(int index);

    int GetInGameBankHandle() const { return mBankHandle; } // -1 when not registered
    bool IsInGameBankLoaded() const { return mBankLoaded; }

    int m_RequiredSlots[kSlotTypes] = {};

    // The queued read's completion.
    void BankRead(int status);

private:
    void FreeBank();

    bool mInitialized = false;
    bool mSlotsMade = false;
    SoundLoadCallback mCallback = nullptr;
    void* mParam = nullptr;
    bool mLoading = false;
    bool mAbandoned = false; // unloaded while its read was in flight
    bool mBankLoaded = false;
    void* mBankData = nullptr; // owned, from the main pool
    int mBankSize = 0;
    int mBankHandle = -1;
};

// Made by InitAEMSMgr; null before.
extern UqXAemsManager* gAEMSMgr;
void InitAEMSMgr();
bool IsAEMSMgrInitialized();
