// The sound-data manager: the listing of at most 48 sound-data files the
// game's phases and sound objects ask for, loaded one at a time through the
// queued files into fixed bank slots or the audio pool, registered with the
// sound library in place, each requester told once all of its files are in,
// and the phase's callback made in the first audio frame in which nothing is
// left to load. It also loads the nine event systems once, at start-up.
#pragma once
#include "foundation/base/data_fault.h"
#include "sim/attrib/attrib.h"
#include "sndlib/aems/module_bank.h"

class SndBase;
class UqXCar;

typedef void (*SoundLoadCallback)(void* param);

// The least form's engine voices play this sample bank; it is listed with
// the common in-game files, ahead of them.
constexpr const char* kInGameSoundBankName = "INGAME.BNK";
constexpr const char* kInGameSoundBankPath = "SOUND\\INGAME.BNK"; // in reports

enum eSNDDATAPATH : int {
    eSNDPATH_SOUND = 0, eSNDPATH_ENGINE, eSNDPATH_ENGINE_QNT, eSNDPATH_EVTSYS, eSNDPATH_FE, eSNDPATH_GLOBAL,
    eSNDPATH_IG_GLOBAL, eSNDPATH_NOS, eSNDPATH_WSDATA, eSNDPATH_SKIDS, eSNDPATH_SPEECH, eSNDPATH_TURBO,
    eSNDPATH_SHIFTING, eSNDPATH_FXEDIT, eSNDPATH_SPLICER, eSNDPATH_BLOWER, eSNDPATH_DAMAGE, eSNDPATH_NIS,
    eSNDPATH_COUNT
};
extern const char* const g_DataPaths[eSNDPATH_COUNT];

// 5 is raw data; 6, this program's own, a sample bank (the engine voices');
// every other value a module bank, handled as 0 once its load starts.
enum eSNDDATATYPE : int { eSNDDATATYPE_MODULEBANK = 0, eSNDDATATYPE_RAW = 5, eSNDDATATYPE_SAMPLEBANK = 6 };

enum eBANK_SLOT_TYPE : int {
    eBANK_SLOT_NONE = -1,
    eBANK_SLOT_PLAYER_AEMS_ENGINE = 0, eBANK_SLOT_PLAYER_QNTA_ENGINE, eBANK_SLOT_PLAYER_QNTD_ENGINE,
    eBANK_SLOT_AI_AEMS_ENGINE, eBANK_SLOT_AI_QNTA_ENGINE, eBANK_SLOT_AI_QNTD_ENGINE, eBANK_SLOT_PLAYER_SWTN,
    eBANK_SLOT_PLAYER_DAMAGE, eBANK_SLOT_PLAYER_RAD_DAMAGE, eBANK_SLOT_PLAYER_GEARS,
    eBANK_SLOT_PLAYER_FORCEDINDUCTION, eBANK_SLOT_PLAYER_NOS,
};
const char* GetSlotName(eBANK_SLOT_TYPE type);

struct stAssetDescription {
    eSNDDATATYPE mDataType = eSNDDATATYPE_MODULEBANK;
    Attrib::StringKey mFileName;
    eSNDDATAPATH mPath = eSNDPATH_SOUND;
    bool mTop = false; // from the audio pool's top end
};

// One request: equal to another when the requester and the file's key are.
struct stSndAssetQueue {
    stAssetDescription mAsset;
    SndBase* mOwner = nullptr; // null for phase loads; not owned
    UqXCar* mCar = nullptr;    // not owned
    bool operator==(const stSndAssetQueue& o) const {
        return mOwner == o.mOwner && mAsset.mFileName.GetHash() == o.mAsset.mFileName.GetHash();
    }
};

struct stSndDataLoadParams;

struct stBankSlot {
    eBANK_SLOT_TYPE mType = eBANK_SLOT_NONE;
    int mBudget = 0; // recorded only
    u8* mBuffer = nullptr; // from the audio pool, owned by the slot
    u8* mNextFree = nullptr;
    int mCapacity = 0;
    int mShare = 0;
    int mZero = 0;
    u8 mNumber = 0;
    stSndDataLoadParams* mOccupant = nullptr; // the listing entry loaded into it
};

struct stSndDataLoadParams {
    static constexpr int kMaxResident = 4;
    static constexpr int kMaxCarRefs = 6;
    stAssetDescription mAsset;
    int mMemKind = 3;
    stBankSlot* mSlot = nullptr;
    void* mData = nullptr; // owned when there is no slot
    int mZero = 0;
    int mSize = 0;
    int mBankHandle = -1;
    bool mLoaded = false;
    bool mComplete = false;
    void* mResident[kMaxResident] = {}; // blocks the entry owns, freed at unload
    int mNumResident = 0;
    UqXCar* mCarRefs[kMaxCarRefs] = {}; // the car audio states using it
    int mNumCarRefs = 0;
    int mLoadTimes[2] = {};
};

class UqXAemsManager {
public:
    static constexpr int kSlotTypes = 12;
    static constexpr int kMaxAssets = 48;
    static constexpr int kMaxSlots = 48;
    static constexpr int kMaxRequests = 256;
    static constexpr int kEventSystems = 9;
    static constexpr int kPathSize = 128;
    static const int m_SlotSizes[kSlotTypes];

    // For SNDAEMS_addmodulebank: the bank stays where it was read (the slot
    // buffer or the entry's block); a slot's next free byte moves past it.
    static void* ResidentAllocCB(AemsDef::ModuleBank* bank, int size, int totalsize);
    // For SNDAEMS_asyncloadmodulebank and its memory form: `size` bytes of
    // the main heap, 32-byte aligned; null when they cannot be had.
    static void* AsyncResidentAllocCB(int size);
    static void FreeResident(void* place);

    // Queues the event systems the audio settings name, then resets the batch.
    void Init();
    void InitSPUram() { mSPUBudget = -2; }
    void QueueFileLoad(const stSndAssetQueue& request, eBANK_SLOT_TYPE slot);
    // One step of the loader, once an audio frame.
    void Update();
    bool AreResourceLoadsPending() const;
    int IsAssetInList(Attrib::StringKey name) const;
    int IsAssetLoaded(Attrib::StringKey name) const;
    bool AssetNeedsInit(const stSndAssetQueue& request) const;
    void UnloadSndData(Attrib::StringKey name);
    // Only a complete entry is unloaded.
    void UnloadSndData(int index);
    // Everything listed goes: the read under way is waited for, complete
    // entries are unloaded and the rest dropped.
    void UnloadAll();
    void ResetBankLoadParams();
    void ClearAssetList();
    void SetLoadCallback(SoundLoadCallback callback, void* param);
    bool HasLoadCallback() const { return mCallback != nullptr; }
    // The common in-game files of the audio settings, in their order.
    void LoadCommonIngameFiles();
    // The least form's engine sample bank, the in-game phase's own file.
    void LoadInGameSampleBank();

    void InitializeSlots();
    void DestroySlots();
    void RegisterSlots(eBANK_SLOT_TYPE type, int count, int share, int bytes);
    stBankSlot* GetFreeSlot(eBANK_SLOT_TYPE type);
    bool AreSlotsMade() const { return mNumSlots > 0; }
    int GetNumSlots() const { return mNumSlots; }
    const stBankSlot& GetSlot(int i) const { return mSlots[i]; }

    // The request queue.
    void DeleteRefToAsset(Attrib::StringKey name);
    void DeleteRefToAsset(const SndBase* owner);
    int GetNumRequests() const { return mNumRequests; }

    // The listing.
    int GetNumListedAssets() const { return mNumAssets; }
    const stSndDataLoadParams& GetAsset(int i) const { return mAssets[i]; }
    int GetLastStartedIndex() const { return mLastStarted; }

    // The event systems; null for one left out.
    int GetNumEventSystems() const { return mNumEvtSysListed; }
    const void* GetEventSystem(int index) const { return index >= 0 && index < kEventSystems ? mEvtSys[index] : nullptr; }
    bool IsEventSystemSubscribed(int index) const { return index >= 0 && index < kEventSystems && mEvtSysSubscribed[index]; }

    // The least form's sample bank: its handle (-1 when not registered).
    int GetInGameBankHandle() const;
    bool IsInGameBankLoaded() const { return GetInGameBankHandle() >= 0; }

    // Files whose reads were started, in order, with their folders (for the
    // trace and the end-to-end tests): at most kMaxAssets kept, then counted.
    int GetReadsStarted() const { return mReadsStarted; }
    const char* GetReadName(int i) const { return i >= 0 && i < kReadLog ? mReadLog[i] : ""; }
    int GetCallbacksMade() const { return mCallbacksMade; }

    // The path a file of the listing is read from, built safely into `out`
    // (kPathSize bytes): false, with why, for a name that would leave its folder.
    static bool BuildPath(eSNDDATAPATH folder, const char* name, char* out, const char** why);

    int m_RequiredSlots[kSlotTypes] = {};

    // Read completions (queued-file callbacks).
    static void DataLoadCB(void* manager, int status, void*);
    static void EvtSysLoadCallback(void* index, int status, void*);
    void AddEventSystem(int index, eSNDDATAPATH folder, const char* name);
    void SubscribeEventSys();

    // Tests only: everything back to the start, the pool's blocks forgotten.
    void ResetForTests();

private:
    static constexpr int kReadLog = 64;

    int AddBankListing(const stSndAssetQueue& request);
    void RemoveBankListing(int index);
    void SetupNextLoad();
    int InitiateLoad();
    void AddAemsBank(stSndDataLoadParams& e);
    void RemoveAEMSBank(stSndDataLoadParams& e);
    void RemoveRequestsEqualTo(const stSndAssetQueue& request);
    void RemoveRequestAt(int i);
    void LetReadGo(stSndDataLoadParams& e);
    void CacheHandles();
    void CompleteCurrent();
    void FinishBatch();
    void DestroySlotList();
    void FreeEntryMemory(stSndDataLoadParams& e);

    SoundLoadCallback mCallback = nullptr;
    void* mParam = nullptr;
    char mPath[kPathSize] = {};
    int mLastStarted = -1;
    int mNumAssets = 0;
    stBankSlot mSlots[kMaxSlots];
    int mNumSlots = 0;
    int mSPUBudget = -2;
    stSndAssetQueue mRequests[kMaxRequests];
    int mNumRequests = 0;
    bool mRequestsFullReported = false;
    void* mEvtSys[kEventSystems] = {}; // images from the audio pool, kept for the program's life
    int mEvtSysSizes[kEventSystems] = {};
    bool mEvtSysSubscribed[kEventSystems] = {};
    char mEvtSysNames[kEventSystems][kPathSize] = {};
    int mNumEvtSysQueued = 0;
    int mNumEvtSysListed = 0;
    int mLastEvtSysLoaded = -1;
    stSndDataLoadParams* mCurrent = nullptr;
    stSndDataLoadParams* mUnloading = nullptr;
    bool mReadInFlight = false;
    bool mDraining = false; // an unload waits for the read under way
    // A read let go while in flight: its destination is freed when it
    // completes, since the file layer still writes into it until then.
    bool mReadAbandoned = false;
    void* mAbandonedBlock = nullptr;
    bool mAbandonedFromAudioPool = false;
    stSndDataLoadParams mAssets[kMaxAssets];
    char mReadLog[kReadLog][kPathSize] = {};
    int mReadsStarted = 0;
    int mCallbacksMade = 0;
};

// Development switch: no bank slots are made and requests take none.
extern int DISABLE_SLOT_LOADING;

// Made by InitAEMSMgr; null before.
extern UqXAemsManager* gAEMSMgr;
void InitAEMSMgr();
bool IsAEMSMgrInitialized();
// A phase asset: no requester, no slot.
void g_LoadSndAsset(Attrib::StringKey name, eSNDDATAPATH folder, eSNDDATATYPE type);
void LoadCommonIngameFiles();
void SubscribeEventSys();
