// The resource loader's records, their reading and completion, the delayed
// callbacks, and the chunk loaders of this layer (collision packs, colour cubes).
#include "main/flow/resource_file.h"

#include "foundation/base/bmutex.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/bfile.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/queued_file.h"
#include "foundation/joylog/joylog.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"
#include "world/region_services.h"

#include <algorithm>

// Reads bundles in the background and hands their chunks to the loaders. CreateResourceFile puts a
// record at the end of ResourceFileList, BeginLoading reserves memory and queues the read, and the
// read's callback only lowers a counter. The rest happens in ServiceResourceLoading: it runs the
// delayed callbacks, services the reads, then takes the first incomplete record through
// decompression, chunk loading and its callback. One pass completes at most one file, so it has to
// be called until nothing is left, as WaitForResourceLoadingComplete does. NumResourcesBeingLoaded
// counts the files begun but not yet complete.
bList ResourceFileList;
int NumResourcesBeingLoaded = 0;
int CurrentlyHotChunking = 0;

namespace {

SlotPool* sResourceFilePool = nullptr;

struct DelayedCallback {
    ResourceFileCallback mFunction;
    void* mParam;
};
DelayedCallback DelayedResourceCallbacks[kMaxDelayedResourceCallbacks];
int NumDelayedResourceCallbacks = 0;
// Holds what callbacks register during a drain with nonRecursive set. In the first list a callback
// that registers itself again would run in the same drain, without end; from here it waits for the
// next service.
DelayedCallback DelayedResourceCallbacksNonRecursive[kMaxDelayedResourceCallbacks];
int NumDelayedResourceCallbacksNonRecursive = 0;
bool CallingDelayedResourceCallbacks = false;

void Append(DelayedCallback* list, int& count, ResourceFileCallback f, void* p, const char* which) {
    if (count >= kMaxDelayedResourceCallbacks)
        OSPanic(__FILE__, __LINE__, "%s: more than %d delayed resource callbacks", which, kMaxDelayedResourceCallbacks);
    list[count++] = {f, p};
}

ResourceFile* Next(ResourceFile* f) { return f->GetNext(); }
ResourceFile* First() { return static_cast<ResourceFile*>(ResourceFileList.GetHead()); }
ResourceFile* Last() { return static_cast<ResourceFile*>(ResourceFileList.GetTail()); }
bool IsEnd(const ResourceFile* f) { return f == static_cast<const bNode*>(ResourceFileList.EndOfList()); }

// The CRC the state word folds everything else with.
unsigned ContentChecksum(const void* bytes, int size) {
    if (!bytes || size <= 0) return 0;
    return ~JoylogCrcUpdate(kJoylogCrcStart, static_cast<const u8*>(bytes), size);
}

} // namespace

void InitResourceLoader() {
    if (!sResourceFilePool)
        sResourceFilePool = bNewSlotPool(sizeof(ResourceFile), kResourceFileRecords, "ResourceFileSlotPool", 0);
}

bool IsResourceLoaderInitialized() { return sResourceFilePool != nullptr; }

void ResourceLoaderResetForTests() {
    ResourceFileList.InitList();
    NumResourcesBeingLoaded = 0;
    NumDelayedResourceCallbacks = 0;
    NumDelayedResourceCallbacksNonRecursive = 0;
    CallingDelayedResourceCallbacks = false;
    sResourceFilePool = nullptr;
}

void* ResourceFile::operator new(size_t) {
    InitResourceLoader();
    void* slot = bOMalloc(sResourceFilePool);
    if (!slot) OSPanic(__FILE__, __LINE__, "ResourceFileSlotPool: all %d resource file records in use", kResourceFileRecords);
    return slot;
}

void ResourceFile::operator delete(void* p) {
    if (p) bFree(sResourceFilePool, p);
}

ResourceFile::ResourceFile(const char* name, int type, int flags, int priority, int sizeOverride)
    : mType(type), mFlags(flags), mPriority(priority), mSizeOverride(sizeOverride) {
    mFilename = bAllocateSharedString(name);
    mReadName = bAllocateSharedString(name);
    mAllocName = bAllocateSharedString(name);
    int size = bFileSize(name);
    // A size of 0 marks a file with nothing to read. A missing file or one of 5 bytes still goes
    // through BeginLoading, completes empty and gets its callback, so a chain of loads does not
    // stop at it.
    mSize = size < 8 ? 0 : size;
    // The game carries on without the file; say which one it lacks.
    if (size < 0) OSReport("warning: %s is missing; nothing is loaded from it\n", name);
    else if (size < 8) OSReport("warning: %s holds %d bytes, too few for a bundle; nothing is loaded from it\n", name, size);
    if (mSize != 0 && sizeOverride != 0) mSize = sizeOverride;
}

ResourceFile::~ResourceFile() {
    // The unloaders walk the chunks, so they run before the memory goes. A file loaded with
    // kResourceFlagFreeAfterLoad has no buffer left by now and skips both.
    if (mBuffer) {
        UnloadChunks(static_cast<bChunk*>(mBuffer), mSize, mFilename);
        FreeMemory();
    }
    bFreeSharedString(mFilename);
    bFreeSharedString(mReadName);
    bFreeSharedString(mAllocName);
}

void ResourceFile::SetAllocationParams(int flags, const char* name) {
    mAllocFlags = flags;
    const char* old = mAllocName;
    mAllocName = bAllocateSharedString(name);
    bFreeSharedString(old);
}

void ResourceFile::SetFileRegion(unsigned offset, unsigned size) {
    if (mSize == 0) return; // missing or too short: already reported
    const unsigned fileSize = unsigned(mSize);
    // The offset is compared first, so fileSize - offset cannot wrap below zero. In a file of 100
    // bytes, 8 bytes at 92 fit, while at 96 only 4 remain and the region is refused. The last test
    // keeps the size within an int.
    if (size < 8 || offset > fileSize || size > fileSize - offset || size > 0x7FFFFFFFu) {
        OSReport("warning: %s holds no %u-byte region at 0x%X (the file has %u bytes); nothing is loaded from it\n",
                 mFilename, size, offset, fileSize);
        mSize = 0;
        return;
    }
    mFileOffset = offset;
    mSize = int(size);
    char name[300];
    bSNPrintf(name, int(sizeof name), "%s (region at 0x%X)", mFilename, offset);
    const char* old = mReadName;
    mReadName = bAllocateSharedString(name);
    bFreeSharedString(old);
}

// BeginLoading reads from mFilename, so this is called after it, as the region loader does for its
// second bundle. mReadName keeps the name for messages about the data read.
void ResourceFile::ChangeFilenameForHotChunking(const char* name) {
    const char* old = mFilename;
    mFilename = bAllocateSharedString(name);
    bFreeSharedString(old);
}

void ResourceFile::AllocateMemory(bool temporary) {
    if (mSize == 0) return;
    int flags = mAllocFlags;
    if (mFlags & kResourceFlagTopOfPool) flags |= BMALLOC_LOW_END;
    int pool = flags & 0x1F;
    if (temporary) flags |= BMALLOC_LOW_END;
    if (!temporary && mType == kResourceTypeMem2) {
        pool = bMemoryGetPoolRevMEM2();
        flags = (flags & ~0x1F) | pool;
    }
    // Temporary compressed images always go to the top of the main pool.
    if (temporary && pool != 0) {
        pool = 0;
        flags &= ~0x1F;
    }
    // The low five bits choose the pool: with no block there large enough for mSize, clearing them
    // falls back to pool 0, the main one.
    if (pool != 0 && bLargestMalloc(flags) < mSize) flags &= ~0x1F;
    mBuffer = bMalloc(mSize, flags);
}

void ResourceFile::FreeMemory() {
    if (mOwnsMemory && mBuffer) bFree(mBuffer);
    mBuffer = nullptr;
}

void ResourceFile::FileTransferCallback(void* self) { --static_cast<ResourceFile*>(self)->mTransfersInFlight; }

void ResourceFile::BeginLoading(ResourceFileCallback callback, void* param) {
    mCallback = callback;
    mCallbackParam = param;
    // Counted even when there is nothing to read: the service skips the list at a count of 0, and
    // an empty file would then get no callback.
    ++NumResourcesBeingLoaded;
    if (!mBuffer) AllocateMemory((mFlags & kResourceFlagCompressed) != 0);
    if (mSize == 0) return; // completes empty at the next service
    // Raised before the read is queued, so that a callback arriving at once cannot take the
    // counter below 0.
    ++mTransfersInFlight;
    QueuedFileParams params;
    params.mPriority = mPriority;
    AddQueuedFile(mBuffer, mFilename, int(mFileOffset), mSize, &FileTransferCallback, this, &params);
}

void ResourceFile::LoadResourceIfFileTransferFinished() {
    if (mLoaded || mTransfersInFlight > 0) return;
    // Offsets in messages about the chunks are of the decompressed bundle when there is one.
    char decompressed[300];
    const char* dataName = mReadName;
    if ((mFlags & kResourceFlagCompressed) && mBuffer && mSize >= int(sizeof(LZHeader))) {
        LZHeader* header = static_cast<LZHeader*>(mBuffer);
        LZByteSwapHeader(header);
        if (LZValidHeader(header)) {
            void* packed = mBuffer;
            int packedSize = mSize;
            // The size comes from the file: it must be one the memory can give.
            const int largest = std::max(bLargestMalloc(bMemoryGetPoolRevMEM2()), bLargestMalloc(0));
            if (header->mUncompressedSize > unsigned(largest))
                OSPanic(__FILE__, __LINE__, "%s @0x8: compressed block claims %u bytes uncompressed, more than the %d "
                        "the memory can give", mReadName, header->mUncompressedSize, largest);
            mSize = int(header->mUncompressedSize);
            // AllocateMemory overwrites mBuffer, so the compressed block is held by packed until
            // it is decoded. Both blocks exist at once: 1 MB packed and 3 MB unpacked need 4 MB
            // for that time.
            mBuffer = nullptr;
            if (mSize != 0) {
                AllocateMemory(false);
                LZStatus s = LZDecompressChecked(static_cast<unsigned char*>(packed), unsigned(packedSize),
                                                 static_cast<unsigned char*>(mBuffer), unsigned(mSize));
                if (!s.Ok())
                    OSPanic(__FILE__, __LINE__, "%s @0x%X: compressed block cannot be decoded: %s", mReadName,
                            unsigned(s.mFault.mOffset), s.mFault.mText);
            }
            bFree(packed);
            bSNPrintf(decompressed, int(sizeof decompressed), "%s (decompressed)", mReadName);
            dataName = decompressed;
        }
    }
    // Bundles are little-endian like the host: the swap keeps its detection and finds nothing to do.
    if (mBuffer) EndianSwapChunksIfNeeded(static_cast<bChunk*>(mBuffer), mSize, dataName);
    // Taken after the swap and before the loaders, which may change the chunks in place or hand
    // back another block and size.
    mContentChecksum = ContentChecksum(mBuffer, mSize);
    bChunk* chunks = static_cast<bChunk*>(mBuffer);
    LoadTempPermChunks(&chunks, &mSize, mAllocFlags, dataName);
    mBuffer = chunks;
    mLoaded = 1;
    if (!mFinished) CleanupLoadedResource();
}

void ResourceFile::CleanupLoadedResource() {
    if (mFlags & kResourceFlagFreeAfterLoad) {
        FreeMemory();
        mSize = 0;
    }
    mFinished = 1;
}

void ResourceFile::CallCallback() {
    if (mCallback) mCallback(mCallbackParam);
}

// Unhooks the chunks but neither frees the block nor clears mSize. ManualReload measures its new
// chunks with that size, so they must fill the same number of bytes.
void ResourceFile::ManualUnload() {
    if (mBuffer) UnloadChunks(static_cast<bChunk*>(mBuffer), mSize, mFilename);
    mBuffer = nullptr;
}

void ResourceFile::ManualReload(bChunk* chunks) {
    mBuffer = chunks;
    // The new chunks are unloaded data again: their bytes are what the file now holds.
    mContentChecksum = ContentChecksum(mBuffer, mSize);
    if (mBuffer) LoadChunks(chunks, mSize, mFilename);
}

void ResourceFile::DefragmentFunction(void* newAddress, void* oldAddress, int size) {
    for (ResourceFile* f = First(); !IsEnd(f); f = Next(f)) {
        if (f->mBuffer != oldAddress) continue;
        f->mBuffer = newAddress;
        MoveChunks(static_cast<bChunk*>(newAddress), static_cast<bChunk*>(oldAddress), size, f->mFilename);
        return;
    }
}

ResourceFile* CreateResourceFile(const char* name, int type, int flags, int priority, int sizeOverride) {
    ResourceFile* file = new ResourceFile(name, type, flags, priority, sizeOverride);
    // List order is completion order. Begin the record before the next service, which takes one
    // with no transfer in flight as already read.
    ResourceFileList.AddTail(file);
    return file;
}

ResourceFile* CreateResourceFileRegion(const char* name, int type, int flags, unsigned offset, unsigned size) {
    ResourceFile* file = CreateResourceFile(name, type, flags);
    file->SetFileRegion(offset, size);
    return file;
}

ResourceFile* LoadResourceFile(const char* name, int type, int flags, ResourceFileCallback callback, void* param,
                               int priority, int sizeOverride) {
    ResourceFile* file = CreateResourceFile(name, type, flags, priority, sizeOverride);
    file->BeginLoading(callback, param);
    return file;
}

void UnloadResourceFile(ResourceFile* file) {
    if (!file) return;
    // A read still in flight would write into freed memory and call back on a deleted record, so
    // the file is first brought to completion. Other files' callbacks can run in here as well.
    while (!file->IsComplete()) {
        ServiceResourceLoading();
        if (!file->IsComplete()) bThreadYield(1);
    }
    file->bNode::Remove();
    delete file;
}

int ServiceResourceLoading() {
    CallingDelayedResourceCallbacks = true;
    while (NumDelayedResourceCallbacks > 0) {
        // Copied out and removed before the call, because the callback may append to this list.
        // The count is read again each time, so what it appends runs in this same drain.
        DelayedCallback c = DelayedResourceCallbacks[0];
        for (int i = 1; i < NumDelayedResourceCallbacks; ++i) DelayedResourceCallbacks[i - 1] = DelayedResourceCallbacks[i];
        --NumDelayedResourceCallbacks;
        c.mFunction(c.mParam);
    }
    CallingDelayedResourceCallbacks = false;
    for (int i = 0; i < NumDelayedResourceCallbacksNonRecursive; ++i)
        DelayedResourceCallbacks[i] = DelayedResourceCallbacksNonRecursive[i];
    NumDelayedResourceCallbacks = NumDelayedResourceCallbacksNonRecursive;
    NumDelayedResourceCallbacksNonRecursive = 0;

    ServiceQueuedFiles();

    if (NumResourcesBeingLoaded > 0) {
        for (ResourceFile* f = First(); !IsEnd(f); f = Next(f)) {
            if (f->IsComplete()) continue;
            f->LoadResourceIfFileTransferFinished();
            if (f->IsComplete()) {
                // Lowered before the callback, so a load begun inside it is counted on its own.
                // The callback may also unload f, as the loop leaves without touching it again.
                --NumResourcesBeingLoaded;
                f->CallCallback();
            }
            // Only the first incomplete file is looked at. One behind it waits even when its read
            // ended sooner, which is why a file's callback also means that the files begun and
            // created before it are in.
            break;
        }
    }
    return NumResourcesBeingLoaded;
}

bool IsResourceLoadingComplete() { return NumResourcesBeingLoaded == 0 && NumDelayedResourceCallbacks == 0; }

// A callback that registers itself again on every run keeps this from returning.
void WaitForResourceLoadingComplete() {
    ServiceResourceLoading();
    while (!IsResourceLoadingComplete()) {
        bThreadYield(8);
        ServiceResourceLoading();
    }
}

void SetDelayedResourceCallback(ResourceFileCallback callback, void* param, bool nonRecursive) {
    if (nonRecursive && CallingDelayedResourceCallbacks)
        Append(DelayedResourceCallbacksNonRecursive, NumDelayedResourceCallbacksNonRecursive, callback, param,
               "SetDelayedResourceCallback");
    else
        Append(DelayedResourceCallbacks, NumDelayedResourceCallbacks, callback, param, "SetDelayedResourceCallback");
}

// Searches from the newest record back, so when a name is loaded twice the later file is found.
ResourceFile* FindResourceFile(const char* name) {
    for (ResourceFile* f = Last(); !IsEnd(f); f = f->GetPrev())
        if (bStrICmp(f->GetFilename(), name) == 0) return f;
    return nullptr;
}

ResourceFile* FindResourceFile(int type) {
    for (ResourceFile* f = Last(); !IsEnd(f); f = f->GetPrev())
        if (f->GetType() == type) return f;
    return nullptr;
}

bool IsCurrentlyHotChunking() { return CurrentlyHotChunking != 0; }

const char* GetChunkName(unsigned id) {
    // Four buffers take turns, so one message can hold four names; the fifth call writes over the
    // first. An id of 0x80000000 counts as null too, since the top bit is masked off.
    static char sNames[4][20];
    static int sNext = 0;
    if ((id & 0x7FFFFFFFu) == 0) return "BCHUNK_NULL";
    char* out = sNames[sNext];
    sNext = (sNext + 1) & 3;
    bSNPrintf(out, 20, "BCHUNK_0x%08X", id);
    return out;
}

// Chunk loaders of this layer.
namespace {

constexpr unsigned kChunkColourCube = 0x17006;

// This and the unloader only claim the chunk by its id; the data stays in the bundle and nothing
// is set up or taken down.
int LoaderColourCube(bChunk* chunk) { return chunk->GetID() == kChunkColourCube; }
int UnloaderColourCube(bChunk* chunk) { return chunk->GetID() == kChunkColourCube; }

bChunkFallback sColourCubeSlot(kFallbackColourCube, &LoaderColourCube, &UnloaderColourCube);

} // namespace
