// The stream-pack loader: packs opened over queued reads in three phases,
// entries read one block each in file order per pack, counted references,
// decompression on arrival, releases deferred while a read is in flight, and
// the move of entry blocks when the track streamer compacts its pool.
#include "render/assets/stream_pack.h"

#include "foundation/base/bmutex.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/mem_ops.h"
#include "foundation/base/ptr32.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/base/ticker.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/solid.h"
#include "render/assets/stream_pack_header.h"
#include "render/render_sync.h"

#include <cstring>
#include <initializer_list>
#include <new>


// Opens packs through Phase1, Phase2 and Phase3, then loads their entries on request, with the
// queued-read callbacks carrying a pack or an entry from one step to the next. LoadStreamingEntry
// takes a table from this array, StartEntry counts reads into it, and EntryArrived counts them off
// and runs the request's callback after the last one. Reference counts decide when
// UnloadStreamingEntry may give a block back, and a release during a read is left for EntryArrived
// to finish. Entry records must stay in place until their reads arrive, so DeleteStreamingPack
// waits before it calls DestroyPack.
eStreamingPackLoadTable QueuedLoadingTables[kNumQueuedLoadingTables];
// AllocateReadBlock and TestLoadStreamingEntry compare a request's pool with this number: on a
// match a compressed read buffer may go in that pool, otherwise pool 0 is tried. With 0 here and a
// request for pool 7, the buffer is tried in pool 0; with 7 here, in pool 7.
int AllowCompressedStreamingTexturesInThisPoolNum = 0;
// Holds a meaningful value just while Call is running a callback: 0 for success, the number of
// failed reads for a request, or -1 when a header failed or no load table was free.
int eStreamPackLoader::sCallbackFailures = 0;

// State needed between CreateStreamingPack and the end of the open. Phase3 or FailHeader copies
// it, frees it and runs mCallback from the copy.
struct HeaderLoading {
    // The smaller of the file size and kFirstReadSize, so the first read does not run past the end
    // of a short file.
    int mFirstReadSize;
    int mHeaderPresent; // the region was inside the first read
    eStreamPackCallback mCallback;
    void* mParam;
};

namespace {

// Created on first use by InitStreamingPacks; operator new draws pack records from it and operator
// delete returns them.
SlotPool* sPackPool = nullptr;
constexpr int kBlockAlign = bMallocAlignFlags(128); // every pack and entry block

// Where an entry's block lives: the record's own 4-byte slot, as in the file
// layout (heap blocks lie below 4 GB).
void* EntryBlock(const eStreamingEntry* e) { return reinterpret_cast<void*>(uintptr_t(e->mMemoryBlock)); }
// Goes through Ptr32 so that the slot holds the same 32-bit form that EntryBlock widens again.
// Whoever replaces a block must free the old one, as this just overwrites the slot.
void SetEntryBlock(eStreamingEntry* e, void* block) {
    Ptr32<void> slot;
    slot.Set(block);
    e->mMemoryBlock = slot.Raw();
}

// A pool number outside the range counts as no room, so a fallback of -1 simply fails. The
// comparison is strict: a request for 1000 bytes needs a largest free block of at least 1001.
bool Fits(int pool, int size, int flags) {
    if (pool < 0 || pool >= BMALLOC_MAX_POOLS) return false;
    return bLargestMalloc(pool | flags) > size;
}

// Runs a caller's callback with its failure count readable.
void Call(eStreamPackCallback callback, void* param, int failures) {
    if (!callback) return;
    // Callbacks can nest, for instance when one starts a load that completes at once. If the outer
    // callback runs with 2 failures and an inner one with 0, restoring the saved value lets the
    // outer still read 2 afterwards.
    const int saved = eStreamPackLoader::sCallbackFailures;
    eStreamPackLoader::sCallbackFailures = failures;
    callback(param);
    eStreamPackLoader::sCallbackFailures = saved;
}

// The caller's callback, run at the next resource service.
struct DelayedCall {
    eStreamPackCallback mCallback;
    void* mParam;
    int mFailures;
};
void RunDelayedCall(void* p) {
    // Copied out and freed before the call, so the record is gone whatever the callback goes on to
    // do.
    const DelayedCall call = *static_cast<DelayedCall*>(p);
    bFree(p);
    Call(call.mCallback, call.mParam, call.mFailures);
}
// Used for requests that end inside LoadStreamingEntry itself, so that with the hook installed the
// caller gets its callback after that function has returned. The record is on the heap because it
// has to outlive this frame.
void CallLater(eStreamPackCallback callback, void* param, int failures) {
    if (!callback) return;
    DelayedCall* call = static_cast<DelayedCall*>(bMalloc(sizeof(DelayedCall), 0));
    *call = {callback, param, failures};
    if (gStreamPackHooks.mSetDelayedResourceCallback) gStreamPackHooks.mSetDelayedResourceCallback(RunDelayedCall, call);
    else RunDelayedCall(call); // no game flow to defer to
}

// Registers GlobalStreamPackLoaderDefragmentAllocation as the function to call when the block is
// to be moved. It finds the owner by comparing block addresses, so the address given here must be
// the one stored in the entry, not the aligned data pointer.
void MarkMovable(void* block) {
    if (gStreamPackHooks.mSetUserMemoryIsDefragmentable)
        gStreamPackHooks.mSetUserMemoryIsDefragmentable(block, GlobalStreamPackLoaderDefragmentAllocation);
}
// EntryArrived calls this for the block that will hold the final data. Blocks of failed or
// released reads are freed without passing through here, except an in-place block whose
// decompression failed.
void MarkLoaded(void* block) {
    if (gStreamPackHooks.mSetUserMemoryIsLoaded) gStreamPackHooks.mSetUserMemoryIsLoaded(block);
}

void FirstReadDone(void* param, int status, void* extra);
void RegionReadDone(void* param, int status, void* extra);
void EntryReadDone(void* param, int status, void* extra);
void ResourceRegionDone(void* param);

} // namespace

// Being noexcept, it may return null, and the new expression then yields null without running a
// constructor. CreateStreamingPack relies on that to report that the records have run out.
void* eStreamingPack::operator new(size_t) noexcept {
    if (!sPackPool) InitStreamingPacks();
    void* p = sPackPool->Malloc();
    if (p) std::memset(p, 0, sizeof(eStreamingPack));
    return p;
}
void eStreamingPack::operator delete(void* p) {
    if (p) sPackPool->Free(p);
}

// Appends to blocks from index n and returns the new count, so calls can be chained over several
// packs. It adds up to two pointers and checks no limit: the caller must leave room for them.
int eStreamingPack::GetHeaderMemoryEntries(void** blocks, int n) const {
    if (mHeaderChunks) blocks[n++] = mHeaderChunks;
    if (mResourceFile && gStreamPackHooks.mResourceRegionBuffer)
        if (void* b = gStreamPackHooks.mResourceRegionBuffer(mResourceFile)) blocks[n++] = b;
    return n;
}

void InitStreamingPacks() {
    // The tables are emptied on each call, while the pool is made just once. A call with requests
    // pending would lose their callbacks and read counts.
    std::memset(QueuedLoadingTables, 0, sizeof(QueuedLoadingTables));
    if (!sPackPool) sPackPool = bNewSlotPool(int(sizeof(eStreamingPack)), eStreamingPack::kMaxPacks, "eStreamingPackSlotPool", 0);
}

void DetectMicroPause(unsigned, const char*, ...) {}

// Gives bOverlappedMemCpy the signature DefragmentAllocation expects of its move function. Overlap
// matters because a block may slide by less than its own size: 0x4000 bytes moved down by 0x1000
// share 0x3000 bytes with their old place.
void* MyOverlappedMemCpy(void* dst, const void* src, int size) {
    bOverlappedMemCpy(dst, src, unsigned(size));
    return dst;
}

eStreamPackLoader::eStreamPackLoader(int alignment, eStreamEntryCallback loaded, eStreamEntryCallback unloaded,
                                     eStreamPhase1Callback phase1, eStreamPhase2Callback phase2,
                                     eStreamPackUnloadingCallback unloading)
    : mAlignment(alignment), mEntryLoaded(loaded), mEntryUnloaded(unloaded), mPhase1(phase1), mPhase2(phase2),
      mPackUnloading(unloading) {}

eStreamPackLoader::~eStreamPackLoader() {
    // At exit: the records go back without anything being unloaded.
    while (!mPacks.IsEmpty()) mPacks.RemoveHead();
}

// Rounds up to a multiple of mAlignment, which must be a power of two for the mask to work. With
// 32, 0x1004 becomes 0x1020 and 0x1020 stays as it is. Reads, decompression and the entry
// callbacks use this address, while bFree needs the block's own.
u8* eStreamPackLoader::GetAlignedChunkDataPtr(void* block) const {
    const uintptr_t a = uintptr_t(mAlignment);
    return reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(block) + a - 1) & ~(a - 1));
}

void* eStreamPackLoader::GetEntryBlock(const eStreamingEntry* entry, const eStreamingPack*) { return EntryBlock(entry); }

// Changes the list order, so a loop over mPacks has to stop once it has called this, as the two
// look-ups below do by returning.
void eStreamPackLoader::BringToFront(eStreamingPack* pack) {
    mPacks.Remove(pack);
    mPacks.AddHead(pack);
}

// Compares names exactly, so a different spelling of the same path counts as another pack. A hit
// moves the pack to the front, which also makes it the first one searched by hash.
eStreamingPack* eStreamPackLoader::GetLoadedStreamingPack(const char* fileName) {
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext())
        if (std::strcmp(p->mFileName, fileName) == 0) {
            BringToFront(p);
            return p;
        }
    return nullptr;
}

// When two packs hold the same hash, the one nearer the front wins, and that depends on which was
// used last. Callers that must reach a particular pack's entry pass the pack to GetStreamingEntry
// instead.
eStreamingPack* eStreamPackLoader::GetLoadedStreamingPack(u32 hash) {
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext())
        if (GetStreamingEntry(hash, p)) {
            BringToFront(p);
            return p;
        }
    return nullptr;
}

// Unlike GetLoadedStreamingPack, this leaves the list order alone.
eStreamingEntry* eStreamPackLoader::GetStreamingEntry(u32 hash) {
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext())
        if (eStreamingEntry* e = GetStreamingEntry(hash, p)) return e;
    return nullptr;
}

// Binary search, so mEntries must be sorted by ascending mNameHash. For hashes 10, 20, 30 a search
// for 25 goes to lo = 2, then hi = 2, and finds 30 there, so it returns null.
eStreamingEntry* eStreamPackLoader::GetStreamingEntry(u32 hash, eStreamingPack* pack) {
    if (!pack->mEntries) return nullptr;
    int lo = 0, hi = pack->mNumEntries; // the first entry whose hash is not below
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (pack->mEntries[mid].mNameHash < hash) lo = mid + 1;
        else hi = mid;
    }
    // For a hash above the last one lo ends at mNumEntries, so the bound must be tested before the
    // record is read.
    return lo < pack->mNumEntries && pack->mEntries[lo].mNameHash == hash ? &pack->mEntries[lo] : nullptr;
}

// By the record's address rather than its hash: two packs may hold one hash.
eStreamingPack* eStreamPackLoader::FindPackOfEntry(const eStreamingEntry* entry) {
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext())
        if (p->mEntries && entry >= p->mEntries && entry < p->mEntries + p->mNumEntries) return p;
    return nullptr;
}

// Claims a free slot and resets it first, so counts and callback start from nothing. The slots are
// shared by the loaders, and mLoader is how EntryReadDone gets back to the right one. Returns null
// when no slot is free.
eStreamingPackLoadTable* eStreamPackLoader::GetStreamPackLoadingTable() {
    for (eStreamingPackLoadTable& t : QueuedLoadingTables)
        if (!t.mInUse) {
            t = {};
            t.mInUse = 1;
            t.mLoader = this;
            return &t;
        }
    return nullptr;
}

// Opening ---------------------------------------------------------------------

eStreamingPack* eStreamPackLoader::CreateStreamingPack(const char* fileName, eStreamPackCallback callback, void* param,
                                                       int memoryPool) {
    if (eStreamingPack* open = GetLoadedStreamingPack(fileName)) {
        ++open->mOpenCount;
        return open;
    }
    const int fileSize = bFileSize(fileName);
    // Also catches the negative size that stands for a missing file; the branch below just picks
    // the message.
    if (fileSize < int(StreamPackData::kMinFileSize)) {
        if (fileSize < 0) OSReport("%s: stream pack not opened: the file is missing\n", fileName);
        else OSReport("%s: stream pack not opened: %d bytes, fewer than a pack's %d\n", fileName, fileSize, int(StreamPackData::kMinFileSize));
        return nullptr;
    }
    eStreamingPack* pack = new eStreamingPack;
    if (!pack) {
        OSReport("%s: stream pack not opened: all %d pack records in use\n", fileName, eStreamingPack::kMaxPacks);
        return nullptr;
    }
    // Owned by the pack until Phase3 or FailHeader frees it.
    HeaderLoading* h = static_cast<HeaderLoading*>(bMalloc(sizeof(HeaderLoading), 0));
    h->mFirstReadSize = fileSize < int(StreamPackData::kFirstReadSize) ? fileSize : int(StreamPackData::kFirstReadSize);
    h->mHeaderPresent = 0;
    h->mCallback = callback;
    h->mParam = param;
    pack->mFileName = bAllocateSharedString(fileName);
    pack->mMemoryPoolNum = s16(memoryPool);
    pack->mOpenCount = 1;
    pack->mHeaderLoading = h;
    pack->mFileSize = u32(fileSize);
    pack->mLoader = this;
    // The pack must be listed and counted before the read is queued, because a read that fails at
    // once runs FailHeader, which takes it off the list and lowers the count.
    mPacks.AddTail(pack);
    ++mNumPacks;
    void* firstRead = bMalloc(h->mFirstReadSize, kBlockAlign);
    // The buffer travels as the extra argument, since the pack has no field for it. FirstReadDone
    // frees it on failure and Phase1 frees it otherwise.
    AddQueuedFile2(firstRead, pack->mFileName, 0, h->mFirstReadSize, FirstReadDone, pack, firstRead, nullptr);
    // A read the queue could not take has failed already and taken the pack with it.
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext())
        if (p == pack) return pack;
    return nullptr;
}

namespace {
// Runs when the first read ends, possibly still inside CreateStreamingPack. After FailHeader the
// pack is deleted, so nothing may touch it.
void FirstReadDone(void* param, int status, void* extra) {
    eStreamingPack* pack = static_cast<eStreamingPack*>(param);
    u8* firstRead = static_cast<u8*>(extra);
    if (status != 0) {
        OSReport("%s: stream pack header could not be read\n", pack->mFileName);
        bFree(firstRead);
        pack->mLoader->FailHeader(pack);
        return;
    }
    pack->mLoader->Phase1(pack, firstRead, pack->mHeaderLoading->mFirstReadSize);
}
// Needs no buffer argument: the region already belongs to the pack as mHeaderChunks, and
// FailHeader frees it from there.
void RegionReadDone(void* param, int status, void*) {
    eStreamingPack* pack = static_cast<eStreamingPack*>(param);
    if (status != 0) {
        OSReport("%s: stream pack header could not be read\n", pack->mFileName);
        pack->mLoader->FailHeader(pack);
        return;
    }
    pack->mLoader->Phase2(pack);
}
void ResourceRegionDone(void* param) {
    eStreamingPack* pack = static_cast<eStreamingPack*>(param);
    pack->mLoader->Phase3(pack);
}
} // namespace

// Locates the header from the first bytes alone. On failure the offset and region size in info are
// left unset, so the caller must not use them.
bool StreamingPackPhase1(eStreamingPackHeaderLoadingInfoPhase1* info) {
    DataFault fault;
    StreamPackHeaderPlace place{}; // set on success; GCC cannot see that through the call inlined in a batch
    if (!FindStreamPackHeader(info->mFirstRead, info->mReadSize, info->mFileSize, &place, &fault)) {
        OSReport("%s @0x%llX: stream pack refused: %s\n", info->mFileName, (unsigned long long)fault.mOffset, fault.mText);
        return false;
    }
    info->mHeaderChunkOffset = place.mOffset;
    info->mRegionSize = place.mRegionSize;
    return true;
}

// Gives the header region a block of its own and lets the first-read buffer go. The region is
// copied when the first read covers it and read separately when it does not.
void eStreamPackLoader::Phase1(eStreamingPack* pack, u8* firstRead, int readSize) {
    eStreamingPackHeaderLoadingInfoPhase1 info{pack->mFileName, firstRead, u32(readSize), pack->mFileSize, 0, 0};
    if (!mPhase1(&info)) {
        bFree(firstRead);
        FailHeader(pack);
        return;
    }
    const int size = int(info.mRegionSize);
    const int pool = pack->mMemoryPoolNum;
    // Pool 0 is the last resort: a named pool is used if the region fits there, otherwise the
    // allocation goes to pool 0 without a test.
    u8* region = static_cast<u8*>(pool != 0 && Fits(pool, size, kBlockAlign) ? bMalloc(size, pool | kBlockAlign)
                                                                            : bMalloc(size, kBlockAlign));
    // The whole region must lie inside the first read. An offset of 512 with a region of 1024 ends
    // at 1536, so a read of 2048 bytes covers it and one of 1500 does not. The sum is taken in 64
    // bits so that it cannot wrap.
    const bool present = u64(info.mHeaderChunkOffset) + info.mRegionSize <= u64(readSize);
    if (present) std::memcpy(region, firstRead + info.mHeaderChunkOffset, size_t(size));
    // Phase2 passes this on as mAlreadySwapped, so it has to be set before either path leads
    // there.
    pack->mHeaderLoading->mHeaderPresent = present;
    bFree(firstRead);
    // From here the pack owns the region, and FailHeader or DestroyPack frees it.
    pack->mHeaderChunks = region;
    pack->mHeaderChunksSize = size;
    pack->mHeaderChunkOffset = info.mHeaderChunkOffset;
    if (present) Phase2(pack);
    else AddQueuedFile2(region, pack->mFileName, int(info.mHeaderChunkOffset), size, RegionReadDone, pack, nullptr, nullptr);
}

// Turns the region into usable entry and kind data through mPhase2. The entry pointers are set
// just on success, and until then GetStreamingEntry treats the pack as having no entries.
void eStreamPackLoader::Phase2(eStreamingPack* pack) {
    eStreamingPackHeaderLoadingInfoPhase2 info;
    info.mFileName = pack->mFileName;
    info.mHeaderChunks = pack->mHeaderChunks;
    info.mHeaderChunkOffset = pack->mHeaderChunkOffset;
    info.mRegionSize = u32(pack->mHeaderChunksSize);
    info.mFileSize = pack->mFileSize;
    info.mAlreadySwapped = pack->mHeaderLoading->mHeaderPresent != 0;
    info.mPack = pack;
    if (!mPhase2(&info)) {
        FailHeader(pack);
        return;
    }
    pack->mEntries = info.mEntries;
    pack->mNumEntries = info.mNumEntries;
    pack->mSolidListHeader = info.mKindData[0];
    pack->mTexturePackHeader = info.mKindData[1];
    // The resource region is optional. If one is created, ResourceRegionDone continues with
    // Phase3; if there is none, or the hook returns null, the open finishes here without it.
    if (info.mResourceSize != 0 && gStreamPackHooks.mCreateResourceRegion) {
        const int pool = pack->mMemoryPoolNum;
        const int flags = (pool != 0 && Fits(pool, int(info.mResourceSize), kBlockAlign) ? pool : 0) | kBlockAlign;
        char label[96];
        bSNPrintf(label, int(sizeof(label)), "%s: StrmHdrRes", pack->mFileName);
        pack->mResourceFile = gStreamPackHooks.mCreateResourceRegion(pack->mFileName, info.mResourceOffset,
                                                                    info.mResourceSize, flags, label,
                                                                    ResourceRegionDone, pack);
        if (pack->mResourceFile) return;
    }
    Phase3(pack);
}

void eStreamPackLoader::Phase3(eStreamingPack* pack) {
    HeaderLoading* h = pack->mHeaderLoading;
    // Set before the callback, so that IsLoading no longer counts the header as pending when the
    // caller is told.
    pack->mHeaderReady = 1;
    pack->mHeaderLoading = nullptr;
    // Copied so that the record can be freed first; the callback may then delete the pack without
    // leaving it behind.
    const HeaderLoading done = *h;
    bFree(h);
    Call(done.mCallback, done.mParam, 0);
}

// A header that could not be read or was refused: no pack remains, and the
// caller learns it through its callback.
void eStreamPackLoader::FailHeader(eStreamingPack* pack) {
    // Serves failures of either read and of either phase. The callback comes last, with -1, when
    // the pack is off the list and its record is free, so a callback may try to open the same file
    // again.
    HeaderLoading* h = pack->mHeaderLoading;
    const HeaderLoading done = *h;
    bFree(h);
    pack->mHeaderLoading = nullptr;
    if (pack->mHeaderChunks) bFree(pack->mHeaderChunks);
    mPacks.Remove(pack);
    --mNumPacks;
    bFreeSharedString(pack->mFileName);
    delete pack;
    Call(done.mCallback, done.mParam, -1);
}

// Entries -----------------------------------------------------------------------

namespace {
// One request item, linked into a list for sorting. The nodes lie in a single array from bMalloc,
// so they are constructed in place and unlinked rather than deleted one by one.
struct LoadEntryInfo : bTNode<LoadEntryInfo> {
    eStreamingPack* mPack;
    eStreamingEntry* mEntry;
    u32 mFileOffset;
};
// Packs by record address, then file offset: one pack's reads go out in file order.
int LoadEntryInOrder(LoadEntryInfo* a, LoadEntryInfo* b) {
    if (a->mPack != b->mPack) return a->mPack < b->mPack;
    return a->mFileOffset <= b->mFileOffset;
}

// Gathers the request's entries in reading order into infos (room for count).
void GatherEntries(eStreamPackLoader* loader, const u32* hashes, int count, LoadEntryInfo* infos,
                   bTList<LoadEntryInfo>* list) {
    // A hash found in no listed pack is skipped, so the list can be shorter than count. The
    // look-up also moves packs to the front, but the items hold pointers and do not depend on that
    // order.
    for (int i = 0; i < count; ++i) {
        eStreamingPack* pack = loader->GetLoadedStreamingPack(hashes[i]);
        if (!pack) continue;
        eStreamingEntry* e = loader->GetStreamingEntry(hashes[i], pack);
        LoadEntryInfo* info = new (&infos[i]) LoadEntryInfo;
        info->mPack = pack;
        info->mEntry = e;
        info->mFileOffset = e->mFileOffset;
        list->AddTail(info);
    }
    list->Sort(LoadEntryInOrder);
}
void ForgetEntries(bTList<LoadEntryInfo>* list) {
    while (!list->IsEmpty()) list->RemoveHead(); // the records live in the caller's array
}
} // namespace

// Starts the reads and returns without waiting. A hash given twice takes two references and so
// needs two releases.
void eStreamPackLoader::LoadStreamingEntry(const u32* hashes, int count, eStreamPackCallback callback, void* param,
                                           int memoryPool, int fallbackMemoryPool) {
    eStreamingPackLoadTable* table = GetStreamPackLoadingTable();
    if (!table) {
        // Dropping the request would leave its caller waiting for ever.
        OSReport("stream packs: all %d load tables busy; a request of %d entries fails\n", kNumQueuedLoadingTables, count);
        CallLater(callback, param, -1);
        return;
    }
    table->mMemoryPoolNum = s8(memoryPool);
    table->mFallbackMemoryPoolNum = s8(fallbackMemoryPool);
    table->mCallback = callback;
    table->mParam = param;
    // Held while the reads start: a read the queue fails at once completes
    // inside AddQueuedFile2, and must not finish the request under the loop.
    ++table->mReadsOutstanding;
    if (count > 0) {
        LoadEntryInfo* infos = static_cast<LoadEntryInfo*>(bMalloc(int(sizeof(LoadEntryInfo)) * count, 0));
        bTList<LoadEntryInfo> list;
        GatherEntries(this, hashes, count, infos, &list);
        for (LoadEntryInfo* i = list.GetHead(); i != list.EndOfList(); i = i->GetNext()) StartEntry(i->mPack, i->mEntry, table);
        ForgetEntries(&list);
        bFree(infos);
    }
    // Zero here means that nothing is left to wait for: no entry needed a read, or the reads have
    // already completed. Otherwise EntryArrived finishes the request.
    if (--table->mReadsOutstanding == 0) {
        // Saved before the table is cleared for reuse; callback and param are still at hand as
        // arguments.
        const int failures = table->mReadsFailed;
        *table = {};
        CallLater(callback, param, failures);
    }
}

namespace {
// Where an entry's read buffer goes (3, step 2); the flags include the end and the alignment.
void* AllocateReadBlock(const eStreamingEntry* e, int size, int pool, int fallback) {
    if (e->mFlags & eStreamingEntry::kCompressed) {
        const int tried = pool == AllowCompressedStreamingTexturesInThisPoolNum ? pool : 0;
        if (Fits(tried, size, kBlockAlign)) return bMalloc(size, tried | kBlockAlign);
        return bMalloc(size, BMALLOC_LOW_END | kBlockAlign);
    }
    if (Fits(pool, size, BMALLOC_LOW_END | kBlockAlign)) return bMalloc(size, pool | BMALLOC_LOW_END | kBlockAlign);
    if (fallback >= 0 && Fits(fallback, size, kBlockAlign)) return bMalloc(size, fallback | kBlockAlign);
    return bMalloc(size, BMALLOC_LOW_END | kBlockAlign);
}
// Stored data gets mAlignment spare bytes so that the data pointer can be rounded up: 1000 stored
// bytes with alignment 32 need 1032. In-place data needs its full loaded size from the start,
// because it expands inside the read buffer; it gets no spare bytes and relies on kBlockAlign to
// place the data at the block's start.
int ReadBlockSize(const eStreamingEntry* e, int alignment) {
    if (e->mFlags & eStreamingEntry::kCompressedInPlace) return int(e->mLoadedSize);
    return int(e->mStoredSize) + alignment;
}
} // namespace

// Takes one reference and starts a read just when the entry has none under way and is not loaded.
// An entry already referenced adds nothing to the table's outstanding reads.
void eStreamPackLoader::StartEntry(eStreamingPack* pack, eStreamingEntry* e, eStreamingPackLoadTable* table) {
    if (e->mRefCount != 0) {
        // The count stops at 0xFFFF instead of wrapping to 0, which would make a loaded entry look
        // unloaded.
        if (e->mRefCount != 0xFFFF) ++e->mRefCount;
        return;
    }
    if (e->mFlags & eStreamingEntry::kReleasedWhileReading) {
        // Revived: still counted by the pack since its read began.
        e->mFlags &= u8(~eStreamingEntry::kReleasedWhileReading);
        // No second read and no new counts: the read in flight still belongs to the table that
        // started it. With the flag cleared, EntryArrived treats the data as wanted again.
        e->mRefCount = 1;
        return;
    }
    void* block = AllocateReadBlock(e, ReadBlockSize(e, mAlignment), table->mMemoryPoolNum, table->mFallbackMemoryPoolNum);
    SetEntryBlock(e, block);
    MarkMovable(block);
    // The reference, both read counts and kReading must be in place before the read is queued,
    // because EntryArrived may run inside AddQueuedFile2 and undo them.
    e->mRefCount = 1;
    ++pack->mReadsInFlight;
    ++table->mReadsOutstanding;
    e->mFlags |= eStreamingEntry::kReading;
    AddQueuedFile2(GetAlignedChunkDataPtr(block), pack->mFileName, int(e->mFileOffset), int(e->mStoredSize), EntryReadDone, e,
                   table, nullptr);
    // Added after queuing, yet the sum comes out right when the read fails at once: EntryArrived
    // takes the pack's count from 0 to -1 and this brings it back to 0. The byte count works the
    // same way.
    ++pack->mNumLoadedEntries;
    pack->mLoadedBytes += int(e->mStoredSize);
}

namespace {
// The entry is the parameter and the table the extra argument; the pack is found again from the
// entry's address.
void EntryReadDone(void* param, int status, void* extra) {
    eStreamingPackLoadTable* table = static_cast<eStreamingPackLoadTable*>(extra);
    table->mLoader->EntryArrived(static_cast<eStreamingEntry*>(param), status != 0, table);
}
} // namespace

// Finishes one read: decompress if needed, hand the data to mEntryLoaded or drop it, then count
// the read off for both pack and request. Each failure leads to the same clean-up, which returns
// the entry to its unloaded state.
void eStreamPackLoader::EntryArrived(eStreamingEntry* e, bool failed, eStreamingPackLoadTable* table) {
    // Depends on the pack still being listed, as the result is used without a test.
    // DeleteStreamingPack keeps this true by waiting for reads before it destroys a pack.
    eStreamingPack* pack = FindPackOfEntry(e);
    BringToFront(pack);
    e->mFlags &= u8(~eStreamingEntry::kReading);
    const char* fault = failed ? "could not be read" : nullptr;
    void* block = EntryBlock(e);
    u8* data = GetAlignedChunkDataPtr(block);
    // A released entry is not decompressed, since its block is freed a few lines further down.
    if (!fault && !(e->mFlags & eStreamingEntry::kReleasedWhileReading)) {
        if (e->mFlags & eStreamingEntry::kCompressedInPlace) {
            const unsigned start = bGetTicker();
            // The block was sized to mLoadedSize by ReadBlockSize, so the expanded data fits in
            // the same buffer and the entry keeps its block.
            if (!DecompressInPlace(data, int(e->mLoadedSize), int(e->mStoredSize), true)) fault = "does not decompress in place";
            DetectMicroPause(start, "Decompress %s", pack->mFileName);
            MarkLoaded(block);
        } else if (e->mFlags & eStreamingEntry::kCompressed) {
            LZHeader* lz = reinterpret_cast<LZHeader*>(data);
            // Must come before the checks, which read the header's sizes.
            LZByteSwapHeader(lz);
            // The stored size bounds what the decoder may read; the loaded size what it writes.
            const int size = int(e->mLoadedSize) + mAlignment;
            if (!LZValidHeader(lz) || lz->mUncompressedSize != e->mLoadedSize || lz->mCompressedSize > e->mStoredSize)
                fault = "has a compressed block that does not match its entry";
            else if (!Fits(table->mMemoryPoolNum, size, BMALLOC_LOW_END | kBlockAlign) &&
                     !Fits(table->mFallbackMemoryPoolNum, size, BMALLOC_LOW_END | kBlockAlign) &&
                     !Fits(0, size, BMALLOC_LOW_END | kBlockAlign))
                fault = "does not fit in memory once decompressed";
            else {
                // Picks in the same order as the test above: requested pool, fallback, then 0. The
                // test has shown that one of them has room, so reaching 0 here means that pool 0
                // fits.
                int pool = 0;
                if (Fits(table->mMemoryPoolNum, size, BMALLOC_LOW_END | kBlockAlign)) pool = table->mMemoryPoolNum;
                else if (table->mFallbackMemoryPoolNum >= 0 && Fits(table->mFallbackMemoryPoolNum, size, BMALLOC_LOW_END | kBlockAlign))
                    pool = table->mFallbackMemoryPoolNum;
                void* inflated = bMalloc(size, pool | BMALLOC_LOW_END | kBlockAlign);
                MarkLoaded(inflated);
                // The decoded length must match the entry exactly. On a mismatch just the new
                // buffer is freed here; the read buffer is still in the entry's slot and goes with
                // the fault clean-up.
                if (u32(LZDecompress(data, GetAlignedChunkDataPtr(inflated))) != e->mLoadedSize) {
                    bFree(inflated);
                    fault = "does not decompress";
                } else {
                    // The compressed buffer goes once the copy is complete, and the slot is
                    // changed with it so that a later unload or move finds the new block.
                    bFree(block);
                    block = inflated;
                    SetEntryBlock(e, block);
                    data = GetAlignedChunkDataPtr(block);
                }
            }
        } else {
            MarkLoaded(block);
        }
    }
    if (fault) {
        // The block goes and the entry is unloaded: its requesters learn it from the callback.
        OSReport("%s: stream entry 0x%08X %s\n", pack->mFileName, e->mNameHash, fault);
        bFree(EntryBlock(e));
        e->mMemoryBlock = 0;
        // Drops the references of any other requesters too, so a later release finds 0 and does
        // nothing, and a later request starts a fresh read.
        e->mRefCount = 0;
        e->mFlags &= u8(~eStreamingEntry::kReleasedWhileReading);
        --pack->mNumLoadedEntries;
        pack->mLoadedBytes -= int(e->mStoredSize);
        ++table->mReadsFailed;
    } else {
        // The loader's totals count arrived entries, while the pack's have counted this one since
        // its read started. That is why the fault path lowers the pack's totals alone.
        ++mNumLoadedEntries;
        mLoadedBytes += int(e->mStoredSize);
        if (e->mFlags & eStreamingEntry::kReleasedWhileReading) {
            // The flag stays set during this call so that mEntryUnloaded is skipped: mEntryLoaded
            // has not run for this data. It is cleared afterwards.
            InternalUnloadStreamingEntry(pack, e);
            e->mFlags &= u8(~eStreamingEntry::kReleasedWhileReading);
        } else {
            mEntryLoaded(reinterpret_cast<bChunk*>(data), e, pack);
        }
    }
    // Lowered after mEntryLoaded, so the pack still counts as loading while its callback runs.
    --pack->mReadsInFlight;
    if (--table->mReadsOutstanding == 0) {
        // Copied out and the table cleared before the call, so a callback that starts another load
        // can take this slot.
        const eStreamPackCallback callback = table->mCallback;
        void* param = table->mParam;
        const int failures = table->mReadsFailed;
        *table = {};
        Call(callback, param, failures);
    }
}

// Frees the block and takes the entry off both sets of totals. The entry must have arrived,
// because the loader's totals are raised just at arrival; mEntryUnloaded runs first, while the
// data is still there.
void eStreamPackLoader::InternalUnloadStreamingEntry(eStreamingPack* pack, eStreamingEntry* e) {
    void* block = EntryBlock(e);
    if (!(e->mFlags & eStreamingEntry::kReleasedWhileReading))
        mEntryUnloaded(reinterpret_cast<bChunk*>(GetAlignedChunkDataPtr(block)), e, pack);
    bFree(block);
    e->mMemoryBlock = 0;
    --pack->mNumLoadedEntries;
    pack->mLoadedBytes -= int(e->mStoredSize);
    --mNumLoadedEntries;
    mLoadedBytes -= int(e->mStoredSize);
}

// Gives back one reference and unloads at zero. Hash 0 is ignored, and without a pack the first
// listed one holding the hash is used.
void eStreamPackLoader::UnloadStreamingEntry(u32 hash, eStreamingPack* pack) {
    if (hash == 0) return;
    if (!pack) pack = GetLoadedStreamingPack(hash);
    if (!pack) return;
    eStreamingEntry* e = GetStreamingEntry(hash, pack);
    if (!e || e->mRefCount == 0) return; // a release too many must not wrap the count
    if (--e->mRefCount > 0) return;
    eWaitUntilRenderingDone(); // the graphics processor may still read the data
    if (e->mFlags & eStreamingEntry::kReading) {
        // The block is the target of a read in flight and cannot be freed yet. EntryArrived sees
        // the flag and frees it, unless StartEntry revives the entry first.
        e->mFlags |= eStreamingEntry::kReleasedWhileReading;
        return;
    }
    InternalUnloadStreamingEntry(pack, e);
}

void eStreamPackLoader::UnloadStreamingEntry(const u32* hashes, int count) {
    for (int i = 0; i < count; ++i) UnloadStreamingEntry(hashes[i], nullptr);
}

// Releases a pack's entries whatever their counts. Entries still being read are just marked and go
// when their reads arrive.
void eStreamPackLoader::UnloadAllStreamingEntries(const char* fileName) {
    eStreamingPack* pack = GetLoadedStreamingPack(fileName);
    if (!pack || !pack->mEntries) return;
    for (int i = 0; i < pack->mNumEntries; ++i) {
        eStreamingEntry* e = &pack->mEntries[i];
        if (e->mMemoryBlock == 0 || e->mRefCount == 0) continue;
        // Forced to 1 so that a single release unloads: an entry with 5 references goes to 1 and
        // then to 0. The pack is passed along because another pack may hold the same hash.
        e->mRefCount = 1;
        UnloadStreamingEntry(e->mNameHash, pack);
    }
}

// Closes one open; the pack goes when the last is closed. Returns 0 if no pack has the name,
// otherwise 1. It may block while reads finish.
int eStreamPackLoader::DeleteStreamingPack(const char* fileName) {
    eStreamingPack* pack = GetLoadedStreamingPack(fileName);
    if (!pack) return 0;
    if (--pack->mOpenCount > 0) return 1;
    // A pack still loading would be freed under its reads: finish them first.
    if (!pack->mHeaderReady || pack->mReadsInFlight > 0) {
        // The open is counted again for the length of the wait, since callbacks run from there.
        // Afterwards the pack is looked up by name, because FailHeader may have deleted the
        // record.
        ++pack->mOpenCount;
        WaitForLoadingToFinish(fileName);
        pack = GetLoadedStreamingPack(fileName);
        if (!pack) return 1; // its header failed meanwhile
        --pack->mOpenCount;
    }
    UnloadAllStreamingEntries(fileName);
    // Entries released while reading arrive and go; none remain in flight now.
    if (pack->mReadsInFlight > 0) WaitForLoadingToFinish(fileName);
    DestroyPack(pack);
    return 1;
}

// Expects no reads in flight and no loaded entries. mPackUnloading runs first, while the header
// region it may need still exists; the region, the resource file and the name follow, and then the
// record.
void eStreamPackLoader::DestroyPack(eStreamingPack* pack) {
    if (mPackUnloading) mPackUnloading(pack);
    mPacks.Remove(pack);
    if (pack->mHeaderChunks) bFree(pack->mHeaderChunks);
    if (pack->mResourceFile && gStreamPackHooks.mUnloadResourceRegion) gStreamPackHooks.mUnloadResourceRegion(pack->mResourceFile);
    bFreeSharedString(pack->mFileName);
    delete pack;
    --mNumPacks;
}

// A null name asks about the packs as a whole. A pack counts as loading until Phase3 has run and
// its entry reads have arrived.
bool eStreamPackLoader::IsLoading(const char* fileName) {
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext()) {
        if (fileName && std::strcmp(p->mFileName, fileName) != 0) continue;
        if (!p->mHeaderReady || p->mReadsInFlight > 0) return true;
    }
    return false;
}

// Has to service the queue itself, since the completions that end the wait are delivered from
// there. Callbacks therefore run inside this call, and packs may be gone when it returns.
void eStreamPackLoader::WaitForLoadingToFinish(const char* fileName) {
    while (IsLoading(fileName)) {
        bThreadYield(8);
        if (gStreamPackHooks.mServiceResourceLoading) gStreamPackHooks.mServiceResourceLoading();
        else ServiceQueuedFiles();
    }
}

// Appends the blocks from index n and returns the new count; entries without a block are skipped.
// The caller must leave room for up to count more pointers.
int eStreamPackLoader::GetMemoryEntries(const u32* hashes, int count, void** blocks, int n) {
    for (int i = 0; i < count; ++i) {
        eStreamingEntry* e = GetStreamingEntry(hashes[i]);
        if (e && e->mMemoryBlock) blocks[n++] = EntryBlock(e);
    }
    return n;
}

// Rehearses a load without reading: it allocates what the entries would need, frees it again and
// returns the bytes that did not fit, 0 if they did. Nothing else may use the slots of these
// entries meanwhile, since they hold the trial blocks.
int eStreamPackLoader::TestLoadStreamingEntry(const u32* hashes, int count, int memoryPool, int fallbackMemoryPool) {
    if (count <= 0) return 0;
    LoadEntryInfo* infos = static_cast<LoadEntryInfo*>(bMalloc(int(sizeof(LoadEntryInfo)) * count, 0));
    bTList<LoadEntryInfo> list;
    GatherEntries(this, hashes, count, infos, &list);
    int shortfall = 0, mainShortfall = 0;
    auto considered = [](LoadEntryInfo* i, u32* previous) {
        const eStreamingEntry* e = i->mEntry;
        // Skips what a load would not read again, and repeats. Sorting puts equal hashes of one
        // pack side by side, so comparing with the previous hash is enough. Since previous starts
        // at 0, an entry with hash 0 is skipped as well.
        if (e->mRefCount != 0 || (e->mFlags & eStreamingEntry::kReading) || e->mNameHash == *previous) return false;
        *previous = e->mNameHash;
        return true;
    };
    // The test's blocks are kept in the entries' own slots between passes.
    u32 previous = 0;
    // First pass: the read buffers are held at the same time, as if no read had arrived yet.
    for (LoadEntryInfo* i = list.GetHead(); i != list.EndOfList(); i = i->GetNext()) {
        if (!considered(i, &previous)) continue;
        eStreamingEntry* e = i->mEntry;
        const int size = ReadBlockSize(e, mAlignment);
        const bool compressed = (e->mFlags & eStreamingEntry::kCompressed) != 0;
        const int preferred = compressed ? (memoryPool == AllowCompressedStreamingTexturesInThisPoolNum ? memoryPool : 0)
                                         : memoryPool;
        void* block = nullptr;
        if (Fits(preferred, size, kBlockAlign)) block = bMalloc(size, preferred | kBlockAlign);
        else if (!compressed && fallbackMemoryPool >= 0 && Fits(fallbackMemoryPool, size, kBlockAlign))
            block = bMalloc(size, fallbackMemoryPool | kBlockAlign);
        else if (Fits(0, size, kBlockAlign)) block = bMalloc(size, kBlockAlign);
        if (!block) {
            shortfall += size;
            // Counted apart because a shortage charged to pool 0 ends in the panic below, while
            // one in another pool is just returned to the caller.
            if (preferred == 0) mainShortfall += size;
        }
        SetEntryBlock(e, block);
    }
    // Second pass: the decompressed blocks. previous restarts so that the same items are picked as
    // before.
    previous = 0;
    for (LoadEntryInfo* i = list.GetHead(); i != list.EndOfList(); i = i->GetNext()) {
        if (!considered(i, &previous) || !(i->mEntry->mFlags & eStreamingEntry::kCompressed)) continue;
        eStreamingEntry* e = i->mEntry;
        void* readBuffer = EntryBlock(e);
        const int size = int(e->mLoadedSize) + mAlignment;
        void* block = nullptr;
        if (Fits(memoryPool, size, BMALLOC_LOW_END | kBlockAlign)) block = bMalloc(size, memoryPool | BMALLOC_LOW_END | kBlockAlign);
        else if (fallbackMemoryPool >= 0 && Fits(fallbackMemoryPool, size, BMALLOC_LOW_END | kBlockAlign))
            block = bMalloc(size, fallbackMemoryPool | BMALLOC_LOW_END | kBlockAlign);
        if (!block) {
            shortfall += size;
            if (memoryPool == 0) mainShortfall += size;
        }
        SetEntryBlock(e, block);
        // Freed after the larger block was tried, because EntryArrived also holds both while it
        // decompresses.
        if (readBuffer) bFree(readBuffer);
    }
    // Third pass: frees what is left and sets the slots back to 0, so that the entries look
    // unloaded again.
    previous = 0;
    for (LoadEntryInfo* i = list.GetHead(); i != list.EndOfList(); i = i->GetNext()) {
        if (!considered(i, &previous)) continue;
        if (void* b = EntryBlock(i->mEntry)) bFree(b);
        i->mEntry->mMemoryBlock = 0;
    }
    ForgetEntries(&list);
    bFree(infos);
    if (mainShortfall != 0)
        OSPanic(__FILE__, __LINE__, "stream packs: the main pool is %d bytes short of loading %d entries", mainShortfall, count);
    return shortfall;
}

// Relocation --------------------------------------------------------------------

int eStreamPackLoader::DefragmentAllocation(void* newAddress, void* oldAddress, int size,
                                            void* (*move)(void*, const void*, int)) {
    // Looks for the entry whose block starts at oldAddress. Returns 1 once it has been moved and 0
    // if this loader does not own the block, which lets the caller try the other loader.
    for (eStreamingPack* p = mPacks.GetHead(); p != mPacks.EndOfList(); p = p->GetNext()) {
        if (!p->mEntries) continue;
        for (int i = 0; i < p->mNumEntries; ++i) {
            eStreamingEntry* e = &p->mEntries[i];
            if (e->mMemoryBlock == 0 || EntryBlock(e) != oldAddress) continue;
            // The order matters: the unload callback needs the data at its old address, the load
            // callback at its new one. The reference count and totals stay as they are, since the
            // entry remains loaded.
            mEntryUnloaded(reinterpret_cast<bChunk*>(GetAlignedChunkDataPtr(oldAddress)), e, p);
            void* moved = move(newAddress, oldAddress, size);
            SetEntryBlock(e, moved);
            mEntryLoaded(reinterpret_cast<bChunk*>(GetAlignedChunkDataPtr(moved)), e, p);
            BringToFront(p);
            return 1;
        }
    }
    return 0;
}

// Moves one block for whichever loader owns it. The texture loader is asked first, and the solid
// loader just when that finds no match.
void GlobalStreamPackLoaderDefragmentAllocation(void* newAddress, void* oldAddress, int size) {
    const intptr_t delta = static_cast<u8*>(newAddress) - static_cast<u8*>(oldAddress);
    // While this is not zero, eSolidNotifyTextureLoading treats an unload as a move and shifts
    // texture pointers by it, and ignores the matching load. A block going from 0x3000 to 0x1000
    // gives -0x2000.
    ChunkMovementOffset = int(delta);
    gDefragFixer.Init();
    gDefragFixer.Add(oldAddress, u32(size), delta);
    if (!StreamingTexturePackLoader.DefragmentAllocation(newAddress, oldAddress, size, MyOverlappedMemCpy))
        StreamingSolidPackLoader.DefragmentAllocation(newAddress, oldAddress, size, MyOverlappedMemCpy);
    // Must return to 0 before any ordinary load or unload, or eSolidNotifyTextureLoading would go
    // on treating those as moves.
    ChunkMovementOffset = 0;
    eFixupReplacementTextureTables();
    if (gStreamPackHooks.mRefreshAllRenderInfo) gStreamPackHooks.mRefreshAllRenderInfo(0);
    gDefragFixer.Init();
}

// Tests only ------------------------------------------------------------------

void StreamPacksResetForTests() {
    // Drops the records without unloading or freeing, so it belongs with a heap reset. The next
    // pack allocation finds no pool and makes a new one through InitStreamingPacks.
    for (eStreamPackLoader* l : {&StreamingSolidPackLoader, &StreamingTexturePackLoader}) {
        bTList<eStreamingPack>& packs = l->GetPacks();
        while (!packs.IsEmpty()) packs.RemoveHead();
        l->mNumPacks = l->mNumLoadedEntries = l->mLoadedBytes = 0;
    }
    std::memset(QueuedLoadingTables, 0, sizeof(QueuedLoadingTables));
    sPackPool = nullptr; // its memory goes with the heap reset
}

// The solid kind: its callbacks are the solid loader's.

eStreamPackLoader StreamingSolidPackLoader(32, SolidLoadedStreamingEntryCallback, SolidUnloadedStreamingEntryCallback,
                                           StreamingPackPhase1, SolidLoadingStreamingPackPhase2, SolidUnloadingStreamingPack);

// True means that the pack was already open or that its open has begun, not that its entries can
// be used yet; the callback of a new open reports how it ended.
bool eLoadStreamingSolidPack(const char* fileName, eStreamPackCallback callback, void* param, int memoryPool) {
    return StreamingSolidPackLoader.CreateStreamingPack(fileName, callback, param, memoryPool) != nullptr;
}
void eUnloadStreamingSolidPack(const char* fileName) { StreamingSolidPackLoader.DeleteStreamingPack(fileName); }
void eWaitForStreamingSolidPackLoading(const char* fileName) { StreamingSolidPackLoader.WaitForLoadingToFinish(fileName); }
// Takes references on entries of solid packs that are open; each one is given back through
// eUnloadStreamingSolid.
void eLoadStreamingSolid(const u32* hashes, int count, eStreamPackCallback callback, void* param, int memoryPool,
                         int fallbackMemoryPool) {
    StreamingSolidPackLoader.LoadStreamingEntry(hashes, count, callback, param, memoryPool, fallbackMemoryPool);
}
void eUnloadStreamingSolid(const u32* hashes, int count) { StreamingSolidPackLoader.UnloadStreamingEntry(hashes, count); }
