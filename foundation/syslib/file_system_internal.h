// Inside foundation/syslib only: the file system's state block, its operation
// records and the helpers shared by its files.
#pragma once
#include "foundation/syslib/file_system.h"

// An operation. Records come from the state block's fixed free list, never
// from the heap; the kinds below are built in place in a record slot.
struct FILEOPERATION : ToviStd::ListSingleNode<FILEOPERATION> {
    u32 mId;
    u8 mCancelled;
    s8 mStatus;            // kFileOpPending, kFileOpDone or kFileOpFailed
    u8 mPriority;          // lower runs first
    FILESYSHANDLE* mHandle;
    void* mUser;
    FILEOPcallback mCallback;
    s64 mOffset;           // reads and writes: file offset; open: the mode
    s64 mRemaining;        // reads and writes: bytes left
    s64 mResult;           // exist and size: the result
    u8* mBuffer;
    char* mName;           // open and exist: the operation's own copy, from the options' allocator
    int mNameSize;
    s64 mTransferred;
    FILEDEVICE* mCreatedFor; // the device named by the id's low byte

    virtual ~FILEOPERATION();
    virtual void Exec() = 0;
    virtual s64 Complete(); // the result handed to FILESYS_completeop64
    virtual void Cancel();
};

// Room for the largest kind of operation.
constexpr int kFileOperationSlotSize = 160;

struct FileOpSlot {
    FileOpSlot* mListNext; // the free list
    alignas(16) unsigned char mBytes[kFileOperationSlotSize];
};

struct FileSysInfo {
    ToviSystem::Mutex mOpListMutex;
    ToviStd::ListSingle<FileOpSlot> mFreeOps;
    ToviSystem::Mutex mHandleMutex;
    ToviStd::ListSingle<FILESYSHANDLE> mFreeHandles;
    ToviSystem::Mutex mCounterMutex;
    u32 mOpCounter;                 // 1 to 65,535
    ToviStd::ListSingle<FILEDEVICE> mFreeDevices;
    ToviStd::ListSingle<FILEDEVICE> mActiveDevices;
    char** mSearchPaths;            // options word 5 entries
    int mNumSearchPaths;
    char* mSearchText;              // options word 6 bytes
    FileOpSlot* mOps;
    FILESYSHANDLE* mHandles;
    FILEDEVICE* mDevices;
    FILESYSOPTS mOpts;              // as they were at FILE_init
    void* mBlock;
    int mBlockSize;
    bool mOwnsBlock;
};

extern FileSysInfo* gpFileSysInfo; // null while the file system is not running

namespace FileSysInternal {

// Operation ids: counter * 256 + the index of the device the operation was made for.
u32 GetNextOpId(int deviceIndex);
FILEDEVICE* DeviceOfId(int op);    // null for an index beyond the table
FILEDEVICE* QueueOf(FILEDEVICE* d); // device 0 for a synchronous device
void AddToQueue(FILEOPERATION* op);
// Inserts by key; the device mutex must be held.
void InsertByKey(FILEDEVICE* d, FILEOPERATION* op);
void ReleaseOperation(FILEOPERATION* op);

// Makes a handle for name (the search path for device 0). found tells whether
// any driver opened it; a probe mode, or no free handle, gives a null handle.
FILESYSHANDLE* NewHandle(const char* name, unsigned mode, FILEDEVICE* device, bool* found);
void DeleteHandle(FILESYSHANDLE* h);

// The worker of one device (its FILEDEVICE as the argument).
int DeviceThreadProc(void* device);

void* Alloc(int size, const char* name, int alignment = 0);
void Free(void* p, int size);

} // namespace FileSysInternal
