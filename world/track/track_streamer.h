// The track streamer: keeps the sections of the track around up to two
// streaming positions in one memory pool. Each frame it works out the zone
// each position is in or about to reach, the wanted set of sections, frees
// what nobody wants, reserves memory for what is missing, reads it from the
// stream file in priority order with at most two reads in flight, and hands
// each loaded section's chunks to their loaders. Other subsystems borrow the
// pool as user memory. One instance, TheTrackStreamer.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/mem_ops.h"
#include "foundation/math/bvector.h"
#include "world/track/track_streamer_format.h"

class TSMemoryPool;
struct bChunk;
struct TSMemoryNode;

// Section numbers: letter index (A = 1 .. Z = 26) x 100 + k.
constexpr int ScenerySectionLODOffset = 10;
inline int GetScenerySectionNumber(int letter, int k) { return (letter - 'A' + 1) * 100 + k; }
inline int GetScenerySectionLetter(int section) { return section / 100 + 0x40; }
inline bool IsLODScenerySectionNumber(int section) {
    const int k = section % 100;
    return k >= ScenerySectionLODOffset && k < 2 * ScenerySectionLODOffset;
}
// Split screen on this platform: Y sections become W sections, X sections U sections.
int Get2PlayerSectionNumber(int section);
// "PC" keeps every section; the others move the 'Y' and 'X' letters.
int Get2PlayerSectionNumber(int section, const char* platformName);
// The inverse, for 0 to 2,799; a number no section maps to is returned as it is.
// The first call's platform builds the table for all later calls.
int Get1PlayerSectionNumber(int section, const char* platformName);
// The section whose outline a section uses; on this platform the section itself.
int GetBoundarySectionNumber(int section, const char* platformName);
// "%c%d" of the letter and number % 100; "--" for 0 or less. buf holds at least 8.
void GetScenerySectionName(char* buf, int section);
const char* GetScenerySectionName(int section); // one of four rotating buffers

// Calls the streamer makes of higher subsystems, filled from above; an empty entry is skipped.
struct TrackStreamerHooks {
    int (*ServiceResourceLoading)();                                     // the game flow's resource service
    void (*SetDelayedResourceCallback)(void (*fn)(void*), void* param); // runs fn at the next resource service
    bool (*IsRacing)();             // the game flow is in its racing state
    int (*GetWallClockFrame)();     // main-loop frames so far
    // The race's enabled section numbers; the count written.
    int (*GetEnabledRaceSpecificSections)(short* out, int room);
    void (*SetGridStartPos)(const bVector3& simPosition); // the collision grid's start, when a grid exists
};
extern TrackStreamerHooks gTrackStreamerHooks;

class TrackStreamer {
public:
    static constexpr int kMaxStreamingPositions = 2;
    static constexpr int kMaxCurrentSections = 256;
    static constexpr int kMaxJettisoned = 64;
    static constexpr int kNumCallbackRecords = 6;
    static constexpr int kMaxActivateCallbacks = 4;
    static constexpr int kMaxKeepSections = 4;
    static constexpr int kMaxReadsInFlight = 2;
    static constexpr int kFileNameSize = 64;
    static constexpr int kSectionListRoom = 384;
    static constexpr int kVisibleTableBits = 2800;
    static constexpr float kFarJump = 30.0f;        // metres between zone boundaries that count as far loading
    static constexpr float kMaxPredictSpeed = 178.8109f; // m/s; faster positions are not predicted
    static constexpr int kJettisonMargin = 16384;
    static constexpr int kMaxHoleFillingMoves = 16; // per allocation pass
    static constexpr int kMaxPlannedMoves = 128;

    enum eLoadingPhase {
        LOADING_IDLE = 0,
        ALLOCATING_TEXTURE_SECTIONS = 1,
        LOADING_TEXTURE_SECTIONS = 2,
        ALLOCATING_GEOMETRY_SECTIONS = 3,
        LOADING_GEOMETRY_SECTIONS = 4,
        ALLOCATING_REGULAR_SECTIONS = 5,
        LOADING_REGULAR_SECTIONS = 6,
    };
    enum ForceDefragMode { DEFRAG_AS_NEEDED = 0, DEFRAG_COMPACT_DOWN = 1, DEFRAG_COMPACT_UP = 2 };

    struct CallbackParams : public bNode {
        void (*mCallback)(void*);
        void* mParam;
        int mSize;               // the deferred make-space request's size
        ForceDefragMode mMode;
    };

    struct StreamingPositionEntry {
        bVector3 mPosition; // render space
        bVector3 mVelocity;
        bVector3 mDirection;
        bVector2 mPosition2;
        bVector2 mVelocity2;
        bVector2 mDirection2;
        bVector2 mBarPosition; // loading-bar snapshot
        bVector2 mBarVelocity;
        bool mEnabled;
        s16 mCurrentZone; // drivable section; 0 none, -1 disabled
    };

    struct HoleMovement {
        s32 mSource;
        s32 mDestination;
        s32 mSize;
        s32 mUnused;
        TrackStreamingSection* mSection; // null for user memory
        void (*mMove)(void* newAddress, void* oldAddress, int size);
        char mName[32];
    };

    TrackStreamer();
    TrackStreamer(const TrackStreamer&) = delete;
    TrackStreamer& operator=(const TrackStreamer&) = delete;

    // Chunks 0x34110 to 0x34113; 0 for other ids.
    int Loader(bChunk* chunk);
    int Unloader(bChunk* chunk);

    // Region and pool.
    void InitMemoryPool(int size);
    // streamFileName must name a region file under TRACKS\ (see the .cpp); another is refused.
    void InitRegion(const char* streamFileName, bool splitScreen);
    void CloseRegion();
    void UnloadEverything();
    void ClearCurrentZones();
    const char* GetRegionFileName() const { return mFileNames[TrackStreamerData::kStreamFileSlot]; }

    // Streaming positions (render space). Index 0 or 1; another is ignored.
    void SetStreamingPosition(int index, const bVector3* position);
    void PredictStreamingPosition(int index, const bVector3* position, const bVector3* velocity, const bVector3* direction,
                                  bool unused);
    void ClearStreamingPositions();
    const StreamingPositionEntry& GetStreamingPositionEntry(int index) const { return mPositions[index]; }
    bool HasStreamingPosition(int index) const {
        return index >= 0 && index < kMaxStreamingPositions && mPositions[index].mEnabled;
    }

    // Services.
    void ServiceGameState();
    void ServiceNonGameState();
    void RefreshLoading();
    void DisableZoneSwitching(const char* reason);
    void EnableZoneSwitching();
    bool IsLoadingInProgress();
    bool AreAllSectionsActivated();
    bool IsFarLoadingInProgress();
    void BlockUntilLoadingComplete();
    void WaitForCurrentLoadingToComplete();
    bool CheckLoadingBar();
    // Null when all six records are pending (counted in GetNumRefusedCallbacks).
    CallbackParams* SetLoadingCallback(void (*fn)(void*), void* param);
    void AddSectionActivateCallback(void (*fn)(int section, bool activated));
    void RemoveSectionActivateCallback(void (*fn)(int section, bool activated));
    void NotifySectionActivation(int section, bool activated);
    TrackStreamingSection* FindSection(int number);
    int GetCombinedSectionNumber(int number);
    int GetSectionToActivate(int) { return 0; }
    void HandleSectionActivation() {}
    void SetKeepSection(int index, int section); // index 0-3; 0 clears

    // Internal steps, public for the world's tests and the memory policy.
    void HandleZoneSwitching();
    void DetermineCurrentZones(s16* newZones);
    int GetPredictedZone(const StreamingPositionEntry& entry);
    void SwitchZones(const s16* newZones);
    void DetermineStreamingSections();
    void RemoveCurrentStreamingSections();
    // False (counted) when the wanted list is full.
    bool AddCurrentStreamingSections(short* list, int count, int position);
    int GetLoadingPriority(TrackStreamingSection* section, const StreamingPositionEntry& entry, bool assumeMoving);
    void AssignLoadingPriority();
    void CalculateLoadingBacklog();
    void HandleLoading();
    void SetLoadingPhase(int phase);
    void StartLoadingSections();
    void LoadSection(TrackStreamingSection* section);
    void LoadDiscBundle(DiscBundleSection* bundle);
    void ActivateSection(TrackStreamingSection* section);
    void UnactivateSection(TrackStreamingSection* section);
    void UnloadSection(TrackStreamingSection* section);
    bool WillUnloadBlock(TrackStreamingSection* section);
    void FinishedLoading();
    static void SectionLoadedCallback(void* section, int status, void* extra);
    static void DiscBundleLoadedCallback(void* bundle, int status, void* extra);

    // Memory policy (track_streamer_memory.cpp).
    void FreeSectionMemory();
    int AllocateSectionMemory(int* outNeeded);
    bool HandleMemoryAllocation();
    int UnloadLeastRecentlyUsedSection();
    TrackStreamingSection* ChooseSectionToJettison();
    bool JettisonSection(TrackStreamingSection* section); // false (counted) when the list is full
    bool JettisonLeastImportantSection();
    void UnJettisonSections();
    int BuildHoleMovements(HoleMovement* moves, int maxMoves, int method, int largestNeeded, int* outCost, int maxCost);
    bool DoHoleFilling(int largestNeeded);
    bool MakeSpaceInPool(int size, bool mayJettison, ForceDefragMode mode);
    void MakeSpaceInPool(int size, void (*fn)(void*), void* param, ForceDefragMode mode);
    void ReadyToMakeSpaceInPool();
    static void ReadyToMakeSpaceInPoolBridge(void* streamer);
    void* AllocateUserMemory(int size, const char* name, int alignOffset);
    void FreeUserMemory(void* p);
    bool IsUserMemory(void* p) const;
    void SetUserMemoryIsDefragmentable(void* block, void (*move)(void* newAddress, void* oldAddress, int size));
    void SetUserMemoryIsLoaded(void* block);
    int CountUserAllocations(const char** outBlockingName, bool* outBlockingLoading);
    int GetMemoryPoolSize();

    // Read-outs.
    int GetNumSections() const { return mNumSections; }
    TrackStreamingSection* GetSection(int i) { return &mSections[i]; }
    int GetNumCurrentSections() const { return mNumCurrentSections; }
    TrackStreamingSection* GetCurrentSection(int i) { return mCurrentSections[i]; }
    int GetNumJettisoned() const { return mNumJettisonedSections; }
    TrackStreamingSection* GetJettisoned(int i) { return mJettisonedSections[i]; }
    int GetLoadingPhase() const { return mLoadingPhase; }
    float GetLoadingBacklog() const { return mLoadingBacklog; }
    int GetNumReadsInFlight() const { return mNumSectionsLoading; }
    int GetNumSectionsLoaded() const { return mNumSectionsLoaded; }
    int GetNumSectionsActivated() const { return mNumSectionsActivated; }
    int GetNumSectionsOutOfMemory() const { return mNumSectionsOutOfMemory; }
    int GetNumHoleMoves() const { return mNumSectionsMoved; }
    bool IsFarLoading() const { return mFarLoadingFlag; }
    bool IsSplitScreen() const { return mSplitScreen; }
    bool IsLoadingBarWanted() const { return mLoadingBarWanted; }
    bool IsVisibleBitSet(int number) const { return mCurrentVisibleSectionTable.IsSet(number); }
    int GetNumDiscBundles() const;
    TSMemoryPool* GetMemoryPool() const { return mMemoryPool; }
    // Overflows refused: wanted entries, jettison entries, loading callbacks.
    int GetNumRefusedWanted() const { return mNumRefusedWanted; }
    int GetNumRefusedJettisons() const { return mNumRefusedJettisons; }
    int GetNumRefusedCallbacks() const { return mNumRefusedCallbacks; }
    int GetNumRenderWaits() const { return mNumRenderWaits; }
    // Tests only: unloads everything, frees the pool and starts afresh, as at static construction.
    void ResetForTests();

private:
    void DeactivateUnwanted(bool (*letterTest)(int letter), bool* any);
    void WaitForRenderingOncePerFrame();
    bool ValidateSectionExtents(const char* file);
    void ChangeFileName(const char* file);
    TrackStreamingSection* SectionOfNode(TSMemoryNode* node) const;

    TrackStreamingSection* mSections = nullptr;
    int mNumSections = 0;
    DiscBundleSection* mDiscBundlesBegin = nullptr;
    DiscBundleSection* mDiscBundlesEnd = nullptr;
    u32* mInfo = nullptr;
    int mNumBarriers = 0;
    bVector2* mBarriers = nullptr;
    int mNumSectionsLoaded = 0;
    int mNumSectionsLoading = 0;
    int mNumSectionsActivated = 0;
    int mNumSectionsOutOfMemory = 0;
    int mNumSectionsMoved = 0;
    char mFileNames[2][kFileNameSize] = {};
    bool mSplitScreen = false;
    bool mLoadingBarWanted = false;
    StreamingPositionEntry mPositions[kMaxStreamingPositions] = {};
    int mLoadingPhase = 0;
    float mLoadingBacklog = 0.0f;
    bool mAllocationStoppedEarly = false;
    bool mFarLoadingFlag = false;
    int mNumJettisonedSections = 0;
    TrackStreamingSection* mJettisonedSections[kMaxJettisoned] = {};
    bool mZoneSwitchingRequested = false;
    bool mZoneSwitchingDisabled = false;
    const char* mZoneSwitchingDisabledReason = "";
    int mLastWaitUntilRenderingDoneFrame = -1;
    bool mSkipNextHandleLoad = false;
    int mNumCurrentSections = 0;
    TrackStreamingSection* mCurrentSections[kMaxCurrentSections] = {};
    u32 mMemoryPoolBase = 0;
    int mMemoryPoolSize = 0;
    int mUserAllocations = 0;
    TSMemoryPool* mMemoryPool = nullptr; // lives for the rest of the run once made
    bool mDefragmenting = false;
    bBitTable mCurrentVisibleSectionTable;
    bList mCallbacks;     // pending, in the order queued
    bList mFreeCallbacks;
    int mNumCallbacks = 0;
    CallbackParams mCallbackRecords[kNumCallbackRecords];
    s16 mKeepSections[kMaxKeepSections] = {};
    int mNumActivateCallbacks = 0;
    void (*mActivateCallbacks[kMaxActivateCallbacks])(int, bool) = {};
    int mNumRefusedWanted = 0;
    int mNumRefusedJettisons = 0;
    int mNumRefusedCallbacks = 0;
    int mNumRenderWaits = 0;
};

extern TrackStreamer TheTrackStreamer;
extern int ForceHoleFillerMethod; // -1: choose automatically
