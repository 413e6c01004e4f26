// The asynchronous file system: devices (a driver and a worker thread each)
// execute queued operations in priority order, lower values first. Callers get
// an operation id at once, then poll, wait or install a callback, and must
// always collect the result with FILESYS_completeop. Names are routed to a
// device by prefix ("dvd:"); names without one walk the search path.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/memory/allocator.h"
#include "foundation/syslib/device_driver.h"
#include "foundation/syslib/list_single.h"
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/thread.h"
#include "platform/os_types.h"

// The options: thirteen 32-bit words, copied by byte count. The allocator slot
// is a 32-bit address (allocator objects are static data or heap blocks, both
// below 4 GB).
struct FILESYSOPTS {
    u32 mSize;                                   // bytes of the record: 52
    Ptr32<Uq::Allocator::IAllocator> mAllocator; // all memory of the file system
    u32 mNumHandles;                             // open files; also the disc driver's file records
    u32 mNumOperations;
    u32 mNumSearchPaths;
    u32 mSearchPathSize;                         // bytes of the search-path text
    u32 mNumDevices;
    u32 mStackSize;                              // bytes, per worker
    u32 mUnused9;
    u32 mUnused10;
    u32 mLargeReadPiece;                         // bytes, the largest piece of a large read
    u32 mFileAlignment;                          // bytes, for buffers that ask for alignment
    u32 mUnused13;
};
static_assert(sizeof(FILESYSOPTS) == 52 && offsetof(FILESYSOPTS, mAllocator) == 4 &&
              offsetof(FILESYSOPTS, mLargeReadPiece) == 40 && offsetof(FILESYSOPTS, mFileAlignment) == 44);
constexpr u32 kFileSysOptsSize = sizeof(FILESYSOPTS);

extern FILESYSOPTS gFileSysOpts;       // the options FILE_init uses
extern Uq::TagValuePair FileAlignTvp;  // {alignment tag, word 12} for loaders' allocations

struct FILEDEVICE;
struct FILEOPERATION;

// An open file. The owner is the handle whose position follows the medium's
// actual position: itself, or the open file that holds this file's data.
struct FILESYSHANDLE : ToviStd::ListSingleNode<FILESYSHANDLE> {
    FILESYSHANDLE* mOwner;
    long mDriverHandle;
    FILEDEVICE* mDevice;            // whose worker runs this handle's operations
    ToviFile::DeviceDriver* mDriver;
    s64 mSize;                      // from the driver when the handle was made
    s64 mPosition;                  // kept on the owner
};

// A device: a driver and, unless synchronous, a worker thread running its queue.
struct FILEDEVICE : ToviStd::ListSingleNode<FILEDEVICE> {
    int mRunning;
    int mQuit;
    FILEOPERATION* mCurrent;                 // executing now, null when none
    ToviStd::ListSingle<FILEOPERATION> mPending;   // in key order
    ToviStd::ListSingle<FILEOPERATION> mCompleted; // newest first
    ToviSystem::Mutex mMutex;                // the queues and mCurrent
    SIGNAL mWork;                            // set whenever an operation is queued
    ToviSystem::Mutex mAtomic;               // serialises FILESYS_atomic callers
    THREAD mThread;
    void* mStack;                            // owned, from the options' allocator
    SIGNAL mCompletion;                      // set after every completed operation
    s32 mPriorityLimit;                      // the worker starts only operations at or below it
    int mSynchronous;                        // no worker: queued on device 0
    int mStarted;
    ToviFile::DeviceDriver* mDriver;

    void Start(); // on first use
};

typedef void (*FILEOPcallback)(int opId, int status, void* user);

// Status values of finished operations.
constexpr int kFileOpPending = 0;
constexpr int kFileOpDone = 1;
constexpr int kFileOpCancelled = -1;
constexpr int kFileOpFailed = -2;
constexpr int kFileOpUnknown = -3;

// Open modes: 1 reads; bit 16 makes a probe (opened and closed at once).
constexpr unsigned kFileModeRead = 1;
constexpr unsigned kFileModeProbe = 0x10000;
constexpr unsigned kFileModeExists = 0x30001;
constexpr unsigned kFileModeQuickInfo = 0x20001;

// The state block's size for the current options (records hold native
// pointers here, so the block is larger than the console's).
int FILE_overhead();
// memory null: the block is allocated under "File System". 1 when running
// (also when already running); 0, after a report, when memory is too small or
// no allocator is set.
int FILE_init(void* memory, int size);
void FILE_restore();
// Both copy as many bytes as the caller's first word gives, but never more
// than the 52 bytes of the record.
void FILE_getopts(FILESYSOPTS* opts);
void FILE_setopts(const FILESYSOPTS* opts);
bool FILE_isinitialised();

// "dvd:x" selects the device of that prefix (any case; null when none is
// active); "\x" or "/x" the device of the first search-path entry; anything
// else device 0, whose opens walk the search path.
FILEDEVICE* FILE_nametodevice(const char* name);
int FILE_exists(const char* name);
s64 FILE_size(const char* name); // 0 when the file cannot be opened

namespace ToviFile {
// The device's index, or -1 (reported) when every device record is taken.
// Flag bit 0: synchronous (no worker; its operations run on device 0's).
int AddDevice(DeviceDriver* driver, unsigned flags);
void RemoveDevice(unsigned index);
// Entries separated by ";"; a text longer than the buffer is refused (the
// path stays as it was) and entries beyond the table are dropped, reported.
void SetSearchPath(const char* path);
void AddSearchLocation(const char* location, bool atFront);
int GetNumSearchPaths();
const char* GetSearchPath(int index); // null beyond the entries
// Opens on the calling thread, no operation queued. 1, or 0 with both outputs 0.
int GetInfoFastByName(const char* name, unsigned mode, s64& location, s64& size);
int GetInfoFastByHandle(FILESYSHANDLE* handle, s64& location, s64& size);
int GetDeviceIndex(const FILEDEVICE* device);
FILEDEVICE* GetDevice(int index); // null for an index beyond the table
} // namespace ToviFile

// Operations: an id, or 0 when no operation record is free.
int FILESYS_exists(const char* name, int priority, void* user);
int FILESYS_open(const char* name, unsigned mode, int priority, void* user);
int FILESYS_close(FILESYSHANDLE* h, int priority, void* user);
int FILESYS_read(FILESYSHANDLE* h, int offset, void* buffer, int size, int priority, void* user);
int FILESYS_readlarge(FILESYSHANDLE* h, s64 offset, void* buffer, s64 size, int priority, void* user);
int FILESYS_write(FILESYSHANDLE* h, int offset, const void* buffer, int size, int priority, void* user);
int FILESYS_size(FILESYSHANDLE* h, int priority, void* user);

// 0 while pending or executing; 1 done, -2 failed, -1 cancelled; -3 when the
// device holds no such operation (never submitted, already completed, or the device not running).
int FILESYS_opstatus(int op);
// Waits until the operation has finished; its status. On the main thread each
// pass runs the synchronous tasks and sleeps 1 ms.
int FILESYS_waitop(int op);
// Takes a finished operation off its device and releases it: its result (0
// when it is not among the finished ones).
s64 FILESYS_completeop64(int op);
int FILESYS_completeop(int op);
// Pending or executing: the worker will call fn. Finished: fn is called now.
void FILESYS_callbackop(int op, FILEOPcallback fn);
void FILESYS_priorityop(int op, int priority); // pending operations only
// Runs fn while the device's worker starts only operations of at most this priority.
int FILESYS_atomic(int (*fn)(int priority, void* arg), FILEDEVICE* device, int priority, void* arg);

FILESYSHANDLE* FILESYS_opensync(const char* name, unsigned mode, int priority);
s64 FILESYS_readsync(FILESYSHANDLE* h, int offset, void* buffer, int size, int priority);
s64 FILESYS_writesync(FILESYSHANDLE* h, int offset, const void* buffer, int size, int priority);
s64 FILESYS_sizesync(FILESYSHANDLE* h, int priority);
int FILESYS_closesync(FILESYSHANDLE* h, int priority);
int FILESYS_existssync(const char* name, int priority);
