// Inside foundation/files only: the file layer's records, lock and pool.
#pragma once
#include "foundation/base/bmutex.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/slot_pool.h"

extern bMutex bFileMutex;           // the callback lists, the counts and the slot pool
extern SlotPool* bFileSlotPool;     // "bFile System", null until bInitFileSystem

// One read in flight: pending while its file-system operation runs, then
// completed (moved by a worker), then serviced and freed on the main thread.
struct bFileCallbackEntry : bTNode<bFileCallbackEntry> {
    bFile* mFile;
    void* mBuffer;
    int mPosition;
    int mSize;
    void (*mCallback)(void* param); // may be null
    void* mParam;
    FILESYSHANDLE* mExtraHandle;    // a second open of the file, closed after the read
    int mTransferred;               // bytes the device delivered; 0 until the read ran

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);
};

// A read handle kept open after its file was closed (least recently used first).
class CachedToviFileHandle : public bTNode<CachedToviFileHandle> {
public:
    // A new cached handle with one reference; the oldest unused ones beyond 4 are closed first.
    static CachedToviFileHandle* Add(FILESYSHANDLE* handle, int size, const char* name);
    // Exact, case-sensitive match of the names; moves the handle to the recent end.
    static CachedToviFileHandle* FindByName(const char* name);
    static void FlushUnusedHandle(const char* name);
    static void FlushAllUnused();
    // Closes the file-system handle asynchronously and frees the record (not in use only).
    static void Remove(CachedToviFileHandle* cached);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    static bList HandleList;
    static int NumInstances;
    static constexpr int kMaxUnused = 4;

    int mRefCount;
    FILESYSHANDLE* mHandle;
    int mSize;
    const char* mName; // a shared string
};

// Completes an asynchronous close (the result is not needed).
void AsyncCloseFileCallback(int op, int status, void* user);

void* bFileSlotAlloc(size_t size);
void bFileSlotFree(void* p);
void bForgetMemoryFiles();
