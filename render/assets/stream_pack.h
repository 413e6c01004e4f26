// Stream packs: one disc file of many separately loadable assets of one kind
// (solids or textures) behind a small header. The loader opens a pack in
// three phases, loads and releases entries by name hash with reference
// counts, inflates compressed entries and moves entry blocks when their pool
// is compacted. What an entry holds is left to the kind's callbacks.
#pragma once
#include "foundation/base/list.h"
#include "render/assets/stream_pack_format.h"

class eStreamingPack;
class eStreamPackLoader;
struct bChunk;
class DefragFixer;

typedef void (*eStreamPackCallback)(void* param);

// What the stream-pack loader asks of the layers above the renderer: the
// game flow's resource files and delayed callbacks, and the track streamer's
// movable user memory. Filled by the program's wiring or by tests; an empty
// entry is skipped (a delayed callback then runs at once, a resource region
// is not loaded).
struct StreamPackHooks {
    void (*mSetDelayedResourceCallback)(eStreamPackCallback fn, void* param) = nullptr; // runs at the next service
    int (*mServiceResourceLoading)() = nullptr; // the file queue is serviced when empty
    // A resource file over [offset, offset + size) of the file, its chunks loaded when it arrives;
    // done(param) runs then. Returns the file's handle, null when it cannot be made.
    void* (*mCreateResourceRegion)(const char* fileName, u32 offset, u32 size, int allocFlags, const char* label,
                                   eStreamPackCallback done, void* param) = nullptr;
    void (*mUnloadResourceRegion)(void* file) = nullptr;     // waits for it, unloads its chunks, frees it
    void* (*mResourceRegionBuffer)(void* file) = nullptr;    // its buffer, for memory listings
    void (*mSetUserMemoryIsDefragmentable)(void* block, void (*move)(void* newAddress, void* oldAddress, int size)) = nullptr;
    void (*mSetUserMemoryIsLoaded)(void* block) = nullptr;
    void (*mRefreshAllRenderInfo)(int) = nullptr;        // every car re-finds its solids and textures
};
inline constinit StreamPackHooks gStreamPackHooks;

// Phase 1: in, the file and its first read; out, where the header chunk lies.
struct eStreamingPackHeaderLoadingInfoPhase1 {
    const char* mFileName;
    u8* mFirstRead;
    u32 mReadSize;
    u32 mFileSize;
    u32 mHeaderChunkOffset; // out
    u32 mRegionSize;        // out: the header chunk's payload size + 16
};

// Phase 2: in, the header chunk region; out, the entry table and the kind's data.
struct eStreamingPackHeaderLoadingInfoPhase2 {
    const char* mFileName;
    u8* mHeaderChunks;
    u32 mHeaderChunkOffset, mRegionSize, mFileSize;
    bool mAlreadySwapped; // the header chunk's own 8 bytes were swapped in phase 1
    eStreamingPack* mPack;
    eStreamingEntry* mEntries = nullptr; // out
    int mNumEntries = 0;
    void* mKindData[2] = {};   // solid list header, texture pack header
    u32 mResourceOffset = 0;   // out: the resource region; size 0 for none
    u32 mResourceSize = 0;
};

// A kind's callbacks. The phases return false to refuse a header they found
// damaged (after reporting it): the pack is then not opened.
typedef void (*eStreamEntryCallback)(bChunk* data, eStreamingEntry* entry, eStreamingPack* pack);
typedef bool (*eStreamPhase1Callback)(eStreamingPackHeaderLoadingInfoPhase1* info);
typedef bool (*eStreamPhase2Callback)(eStreamingPackHeaderLoadingInfoPhase2* info);
typedef void (*eStreamPackUnloadingCallback)(eStreamingPack* pack);

// One open pack file; from "eStreamingPackSlotPool" (64 records).
class eStreamingPack : public bTNode<eStreamingPack> {
public:
    static constexpr int kMaxPacks = 64;
    static void* operator new(size_t size) noexcept; // zero-filled; null when the pool is full
    static void operator delete(void* p);

    // Appends the header block and the resource file's buffer; the new count.
    int GetHeaderMemoryEntries(void** blocks, int n) const;

    const char* mFileName; // a shared string
    s16 mMemoryPoolNum;
    struct HeaderLoading* mHeaderLoading; // while the header loads; owned
    int mHeaderReady;
    u32 mFileSize;
    u32 mHeaderChunkOffset;
    int mHeaderChunksSize;
    u8* mHeaderChunks; // owned, used in place for the pack's life
    void* mResourceFile;
    eStreamingEntry* mEntries; // inside mHeaderChunks
    int mNumEntries;
    int mReadsInFlight;
    int mNumLoadedEntries;
    int mLoadedBytes;
    int mOpenCount;
    void* mSolidListHeader;
    void* mTexturePackHeader;
    eStreamPackLoader* mLoader;
};

// One load request in flight; 64 of them.
struct eStreamingPackLoadTable {
    s8 mMemoryPoolNum;
    s8 mFallbackMemoryPoolNum; // negative: none
    u8 mInUse;
    int mReadsOutstanding; // a request may start more than 255 reads
    int mReadsFailed;
    eStreamPackCallback mCallback;
    void* mParam;
    eStreamPackLoader* mLoader;
};
constexpr int kNumQueuedLoadingTables = 64;
extern eStreamingPackLoadTable QueuedLoadingTables[kNumQueuedLoadingTables];

class eStreamPackLoader {
public:
    eStreamPackLoader(int alignment, eStreamEntryCallback loaded, eStreamEntryCallback unloaded,
                      eStreamPhase1Callback phase1, eStreamPhase2Callback phase2, eStreamPackUnloadingCallback unloading);
    ~eStreamPackLoader();

    eStreamingPack* CreateStreamingPack(const char* fileName, eStreamPackCallback callback, void* param, int memoryPool);
    int DeleteStreamingPack(const char* fileName);
    void LoadStreamingEntry(const u32* hashes, int count, eStreamPackCallback callback, void* param, int memoryPool,
                            int fallbackMemoryPool);
    void UnloadStreamingEntry(const u32* hashes, int count);
    void UnloadStreamingEntry(u32 hash, eStreamingPack* pack);
    void UnloadAllStreamingEntries(const char* fileName);
    int TestLoadStreamingEntry(const u32* hashes, int count, int memoryPool, int fallbackMemoryPool);
    bool IsLoading(const char* fileName);
    void WaitForLoadingToFinish(const char* fileName);

    eStreamingPack* GetLoadedStreamingPack(const char* fileName);
    eStreamingPack* GetLoadedStreamingPack(u32 hash);
    eStreamingEntry* GetStreamingEntry(u32 hash);
    eStreamingEntry* GetStreamingEntry(u32 hash, eStreamingPack* pack);
    int GetMemoryEntries(const u32* hashes, int count, void** blocks, int n);
    u8* GetAlignedChunkDataPtr(void* block) const;
    eStreamingPackLoadTable* GetStreamPackLoadingTable();
    int DefragmentAllocation(void* newAddress, void* oldAddress, int size, void* (*move)(void*, const void*, int));

    // The block of an entry (null when it has none).
    static void* GetEntryBlock(const eStreamingEntry* entry, const eStreamingPack* pack);
    // While a request's callback runs: how many of its reads failed; -1 when
    // the request was never started (all load tables busy) or, for a pack's
    // callback, when its header could not be read or was refused.
    static int GetCallbackFailures() { return sCallbackFailures; }
    static int sCallbackFailures; // set only around a callback

    int GetNumPacks() const { return mNumPacks; }
    int GetNumLoadedEntries() const { return mNumLoadedEntries; }
    int GetLoadedBytes() const { return mLoadedBytes; }
    bTList<eStreamingPack>& GetPacks() { return mPacks; }

    // Internal steps, public for the read completions.
    void Phase1(eStreamingPack* pack, u8* firstRead, int readSize);
    void Phase2(eStreamingPack* pack);
    void Phase3(eStreamingPack* pack);
    void FailHeader(eStreamingPack* pack);
    void EntryArrived(eStreamingEntry* entry, bool failed, eStreamingPackLoadTable* table);

private:
    friend void StreamPacksResetForTests();
    void StartEntry(eStreamingPack* pack, eStreamingEntry* entry, eStreamingPackLoadTable* table);
    void InternalUnloadStreamingEntry(eStreamingPack* pack, eStreamingEntry* entry);
    void DestroyPack(eStreamingPack* pack);
    eStreamingPack* FindPackOfEntry(const eStreamingEntry* entry);
    void BringToFront(eStreamingPack* pack);

    int mAlignment;
    eStreamEntryCallback mEntryLoaded, mEntryUnloaded;
    eStreamPhase1Callback mPhase1;
    eStreamPhase2Callback mPhase2;
    eStreamPackUnloadingCallback mPackUnloading;
    bTList<eStreamingPack> mPacks; // most recently used first
    int mNumPacks = 0;
    int mNumLoadedEntries = 0;
    int mLoadedBytes = 0;
};

// The one pool number in which a compressed entry's read buffer may stay (0
// until global loading has finished; 7 then).
extern int AllowCompressedStreamingTexturesInThisPoolNum;

extern eStreamPackLoader StreamingSolidPackLoader;   // entry data at 32 bytes
extern eStreamPackLoader StreamingTexturePackLoader; // entry data at 128 bytes

void InitStreamingPacks();
void DetectMicroPause(unsigned startTick, const char* format, ...) __attribute__((format(printf, 2, 3)));
void* MyOverlappedMemCpy(void* dst, const void* src, int size);
// The relocation callback of every entry block: moves it and repairs the pointers into it.
void GlobalStreamPackLoaderDefragmentAllocation(void* newAddress, void* oldAddress, int size);

// The phase-1 callback both kinds share: finds the header chunk in the first read.
bool StreamingPackPhase1(eStreamingPackHeaderLoadingInfoPhase1* info);

bool eLoadStreamingSolidPack(const char* fileName, eStreamPackCallback callback, void* param, int memoryPool);
void eUnloadStreamingSolidPack(const char* fileName);
void eWaitForStreamingSolidPackLoading(const char* fileName);
void eLoadStreamingSolid(const u32* hashes, int count, eStreamPackCallback callback, void* param, int memoryPool,
                         int fallbackMemoryPool);
void eUnloadStreamingSolid(const u32* hashes, int count);
bool eLoadStreamingTexturePack(const char* fileName, eStreamPackCallback callback, void* param, int memoryPool);
void eUnloadStreamingTexturePack(const char* fileName);
void eWaitForStreamingTexturePackLoading(const char* fileName);
void eLoadStreamingTexture(const u32* hashes, int count, eStreamPackCallback callback, void* param, int memoryPool,
                           int fallbackMemoryPool);
void eUnloadStreamingTexture(const u32* hashes, int count);
void eUnloadAllStreamingTextures(const char* fileName);

// Tests only: closes every pack without callbacks and frees the load tables.
void StreamPacksResetForTests();
