// Resource files: chunk bundles read asynchronously, optionally decompressed,
// handed chunk by chunk to their loaders and unloaded again. The per-frame
// service completes at most one file, strictly in creation order, so that
// chunk loading of several bundles never stalls one frame.
#pragma once
#include "foundation/base/list.h"

#include <cstddef>

struct bChunk;

typedef void (*ResourceFileCallback)(void* param);

// Flag bits of a resource file.
enum : int {
    kResourceFlagTopOfPool = 2,    // allocate from the top of the pool
    kResourceFlagFreeAfterLoad = 4, // free the data once its chunks are loaded
    kResourceFlagCompressed = 8,   // a compressed block, decompressed after reading
    kResourceFlagStreamingPool = 16, // the buffer may be moved by the streaming pool's defragmentation
};
constexpr int kResourceTypeMem2 = 1; // the only type this layer distinguishes
constexpr int kResourceDefaultAllocFlags = 0x2000; // pool 0, 128-byte alignment

// From the slot pool "ResourceFileSlotPool" (the record holds native
// pointers, so it is larger than the console's record).
class ResourceFile : public bTNode<ResourceFile> {
public:
    ResourceFile(const char* name, int type, int flags, int priority, int sizeOverride);
    ~ResourceFile();
    static void* operator new(size_t size); // a slot; stops when the pool is exhausted
    static void operator delete(void* p);

    void SetAllocationParams(int flags, const char* name);
    // Reads only size bytes at offset of the file (a stream pack's resource
    // region), named by its place in messages about its chunks. A region the
    // file does not hold, or one too small for a chunk, is reported and loads
    // nothing. Before BeginLoading.
    void SetFileRegion(unsigned offset, unsigned size);
    // Reads into the caller's memory (not freed with the record): the anim player's scene block.
    void SetBuffer(void* buffer) {
        mBuffer = buffer;
        mOwnsMemory = buffer == nullptr;
    }
    void BeginLoading(ResourceFileCallback callback, void* param);
    void ChangeFilenameForHotChunking(const char* name);
    // The car loader's pair for moving a loaded file: forget (not free) the
    // buffer after unloading its chunks; take new chunks and load them.
    void ManualUnload();
    void ManualReload(bChunk* chunks);
    static void DefragmentFunction(void* newAddress, void* oldAddress, int size);

    bool IsComplete() const { return mLoaded && mFinished; }
    const char* GetFilename() const { return mFilename; }
    int GetType() const { return mType; }
    int GetFlags() const { return mFlags; }
    void* GetBuffer() const { return mBuffer; }
    int GetSize() const { return mSize; }
    int GetAllocationFlags() const { return mAllocFlags; }
    // A checksum of the bundle's bytes as read (decompressed where packed),
    // taken before its loaders ran: loaders write native addresses into the
    // pointer slots, which move with the binary's layout and not with the data.
    // 0 until the file has loaded.
    unsigned GetContentChecksum() const { return mContentChecksum; }

    // Internal steps, public for the service.
    void LoadResourceIfFileTransferFinished();
    void CallCallback();

private:
    void AllocateMemory(bool temporary);
    void FreeMemory();
    void CleanupLoadedResource();
    static void FileTransferCallback(void* self);

    bool mOwnsMemory = true;
    int mType;
    int mFlags;
    int mPriority;
    [[maybe_unused]] int mSizeOverride; // the size the request named; no load reads it yet
    unsigned mFileOffset = 0; // where the read starts in the file
    const char* mFilename = nullptr;  // shared string; the hot-chunking name once changed
    const char* mReadName = nullptr;  // shared string: the file read, for messages about its data
    const char* mAllocName = nullptr; // shared string
    int mAllocFlags = kResourceDefaultAllocFlags;
    int mTransfersInFlight = 0;
    int mFinished = 0;
    int mLoaded = 0;
    ResourceFileCallback mCallback = nullptr;
    void* mCallbackParam = nullptr;
    void* mBuffer = nullptr;
    int mSize = 0;
    unsigned mContentChecksum = 0;
};

constexpr int kResourceFileRecords = 80;
constexpr int kMaxDelayedResourceCallbacks = 8;

extern bList ResourceFileList; // oldest first
extern int NumResourcesBeingLoaded;
extern int CurrentlyHotChunking;

void InitResourceLoader(); // the slot pool of 80 records
bool IsResourceLoaderInitialized();
ResourceFile* CreateResourceFile(const char* name, int type, int flags, int priority = 0, int sizeOverride = 0);
// A resource file over size bytes at offset of the file (SetFileRegion).
ResourceFile* CreateResourceFileRegion(const char* name, int type, int flags, unsigned offset, unsigned size);
ResourceFile* LoadResourceFile(const char* name, int type, int flags, ResourceFileCallback callback, void* param,
                               int priority = 0, int sizeOverride = 0);
// Services until the file is complete, then unloads its chunks and frees it. Null is ignored.
void UnloadResourceFile(ResourceFile* file);
int ServiceResourceLoading(); // -> files still loading
bool IsResourceLoadingComplete();
void WaitForResourceLoadingComplete();
void SetDelayedResourceCallback(ResourceFileCallback callback, void* param, bool nonRecursive);
// The newest listed file of that name (ignoring case) / of that type, or null.
ResourceFile* FindResourceFile(const char* name);
ResourceFile* FindResourceFile(int type);
bool IsCurrentlyHotChunking();
// "BCHUNK_NULL" for id 0 (bit 31 ignored), else "BCHUNK_0x%08X" (one of four rotating buffers).
const char* GetChunkName(unsigned id);

// Tests only: forgets every record (their memory goes with the heap reset).
void ResourceLoaderResetForTests();
