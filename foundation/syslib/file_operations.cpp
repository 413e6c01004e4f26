// File-system operations: the kinds of operation, ids, the priority queues,
// the device worker loop, and the calls that submit, watch and complete them.
#include "foundation/syslib/file_system_internal.h"

#include "foundation/base/bstring.h"
#include "foundation/syslib/mem.h"
#include "foundation/syslib/synctask.h"
#include "platform/os_report.h"

#include <cstddef>
#include <new>

namespace {

using FileSysInternal::AddToQueue;

// Stands in as the callback of a new operation, so the worker and Cancel can call mCallback
// without a null check.
void NoCallback(int, int, void*) {}

// Device 0 is the first record FILE_init adds. It takes names without a device prefix and runs the
// queue for synchronous devices.
FILEDEVICE* Device0() { return ToviFile::GetDevice(0); }

// The acquire load pairs with the release store in DeviceThreadProc or Start. Once it reads
// non-zero, the mutexes and signals made by Start can be used.
bool IsRunning(const FILEDEVICE* d) { return d && __atomic_load_n(&d->mRunning, __ATOMIC_ACQUIRE) != 0; }

// A missing file is still a successful query: the status is kFileOpDone with result 0. Compare
// OpenOperation, which ends as kFileOpFailed.
struct ExistOperation : FILEOPERATION {
    void Exec() override {
        bool found;
        FileSysInternal::NewHandle(mName, kFileModeExists, mCreatedFor, &found);
        mResult = found ? 1 : 0;
        mStatus = kFileOpDone;
    }
    s64 Complete() override { return mResult; }
};

// The result has two meanings: the handle's address as an integer, or plain 1 when the file was
// found but no handle was kept. FILESYS_opensync has to tell them apart before it casts.
struct OpenOperation : FILEOPERATION {
    void Exec() override {
        bool found;
        // SubmitNamed stores the open mode in mOffset, since an open has no use for an offset.
        unsigned mode = static_cast<unsigned>(mOffset);
        mHandle = FileSysInternal::NewHandle(mName, mode, mCreatedFor, &found);
        // A probe finds the file without keeping a handle.
        mResult = mHandle ? static_cast<s64>(reinterpret_cast<uintptr_t>(mHandle)) : (found ? 1 : 0);
        mStatus = found ? kFileOpDone : kFileOpFailed;
    }
    s64 Complete() override {
        // The caller gets 0 for a cancelled open and so could never close the handle. It is given
        // back here, or it would stay out of the free list.
        if (mCancelled && mHandle) {
            FileSysInternal::DeleteHandle(mHandle);
            return 0;
        }
        return mResult;
    }
};

// Exec only marks the operation's turn in the queue. The driver handle is closed in Complete, on
// the thread that calls FILESYS_completeop, so a close that is never completed never closes.
struct CloseOperation : FILEOPERATION {
    void Exec() override { mStatus = kFileOpDone; }
    s64 Complete() override {
        FileSysInternal::DeleteHandle(mHandle);
        return 1;
    }
    // A close cannot be cancelled: it stays queued and runs in its turn, because dropping it would
    // leave the handle open.
    void Cancel() override {}
};

// One piece per execution; pieces after the first compete again by priority.
struct ReadOperation : FILEOPERATION {
    bool mLarge = false;

    void Exec() override {
        FILESYSHANDLE* owner = mHandle->mOwner;
        ToviFile::DeviceDriver* driver = mHandle->mDriver;
        // The position belongs to the owner handle, which several handles may share, so each piece
        // seeks to its own offset first. Another operation may have moved the position between two
        // pieces.
        owner->mPosition = driver->Seek(mHandle->mDriverHandle, mOffset, 0, owner->mDriver, owner->mDriverHandle);
        s64 piece = mRemaining;
        if (mLarge && piece > static_cast<s64>(gpFileSysInfo->mOpts.mLargeReadPiece))
            piece = gpFileSysInfo->mOpts.mLargeReadPiece;
        unsigned long optimal = driver->GetOptimalReadSize();
        // The driver's optimal size caps the piece for small and large reads alike; 0 means the
        // driver sets no limit.
        if (optimal != 0 && static_cast<s64>(optimal) < piece) piece = static_cast<s64>(optimal);
        // A negative size would become a huge unsigned count in the Read call. As 0 it reads
        // nothing, and the test below then ends the operation.
        if (piece < 0) piece = 0;
        unsigned long got = driver->Read(mHandle->mDriverHandle, mBuffer, static_cast<unsigned long>(piece), owner->mDriver,
                                         owner->mDriverHandle);
        s64 n = static_cast<s64>(got) > piece ? piece : static_cast<s64>(got); // a driver never gives more than asked
        mOffset += n;
        mBuffer += n;
        mTransferred += n;
        mRemaining -= n;
        // Only a full piece leads to another one; a short read means the data has ended and
        // finishes the operation with what it got. With a piece limit of 32768, a read of 100000
        // bytes runs four times: three pieces of 32768, then 1696.
        if (mRemaining > 0 && n == piece && piece > 0) {
            // mStatus stays kFileOpPending, which tells the worker not to move the operation to
            // the completed list. The id is unchanged too, so newer requests of the same priority
            // stay behind it and a lower priority number can go first.
            AddToQueue(this);
            return;
        }
        mStatus = kFileOpDone;
    }
    // Gives the bytes really read over all pieces, which may be fewer than were asked for.
    s64 Complete() override { return mTransferred; }
};

// Unlike a read, a write is not split: the whole buffer goes to the driver in one call and holds
// the worker until that returns.
struct WriteOperation : FILEOPERATION {
    void Exec() override {
        FILESYSHANDLE* owner = mHandle->mOwner;
        ToviFile::DeviceDriver* driver = mHandle->mDriver;
        // Writes that follow each other need no seek. After 100 bytes at offset 0 the position is
        // 100, so a write at offset 100 goes straight to the driver.
        if (mOffset != owner->mPosition)
            owner->mPosition = driver->Seek(mHandle->mDriverHandle, mOffset, 0, owner->mDriver, owner->mDriverHandle);
        unsigned long n = driver->Write(mHandle->mDriverHandle, mBuffer, static_cast<unsigned long>(mRemaining),
                                        owner->mDriver, owner->mDriverHandle);
        owner->mPosition += static_cast<s64>(n);
        mResult = static_cast<s64>(n);
        mStatus = kFileOpDone;
    }
    s64 Complete() override { return mResult; }
};

// Reports the size that NewHandle took from the driver at open time; the driver is not asked
// again.
struct SizeOperation : FILEOPERATION {
    void Exec() override {
        mResult = mHandle->mSize;
        mStatus = kFileOpDone;
    }
    s64 Complete() override { return mResult; }
};

// Operations are built in place in fixed-size slots, so a larger kind would run over the next
// slot. Add each new kind to this check.
static_assert(sizeof(ExistOperation) <= kFileOperationSlotSize && sizeof(OpenOperation) <= kFileOperationSlotSize &&
              sizeof(CloseOperation) <= kFileOperationSlotSize && sizeof(ReadOperation) <= kFileOperationSlotSize &&
              sizeof(WriteOperation) <= kFileOperationSlotSize && sizeof(SizeOperation) <= kFileOperationSlotSize);

// Sort key with the priority in the top byte and the id's counter below it; the device byte is
// masked out. Priority 100 and id 0x501 give 0x64000500. Lower keys run first, so a smaller number
// is more urgent and equal priorities keep the order of their counters.
u32 KeyOf(const FILEOPERATION* op) { return (static_cast<u32>(op->mPriority) << 24) + (op->mId & 0x00FFFF00u); }

// The caller must hold the mutex of the device that owns the list, as the worker changes these
// lists at the same time.
FILEOPERATION* FindById(const ToviStd::ListSingle<FILEOPERATION>& list, u32 id) {
    for (FILEOPERATION* op = list.Head(); op; op = ToviStd::ListSingle<FILEOPERATION>::Next(op))
        if (op->mId == id) return op;
    return nullptr;
}

// A new record of the given kind, made for device `d`; its device is started.
template <class Kind>
Kind* NewOperation(FILEDEVICE* d, int priority, void* user) {
    FileSysInfo* info = gpFileSysInfo;
    // Returns null before FILE_init or when all slots are taken; the submitting calls turn that
    // into operation id 0.
    if (!info) return nullptr;
    if (!d) d = Device0();
    info->mOpListMutex.Lock();
    FileOpSlot* slot = info->mFreeOps.RemoveHead();
    // The lock is dropped before the Start calls below, which take this same mutex.
    info->mOpListMutex.Unlock();
    if (!slot) return nullptr;
    Kind* op = new (slot->mBytes) Kind();
    // The id carries the index of the device asked for, even if device 0 will do the work.
    // DeviceOfId followed by QueueOf leads back to the right queue.
    op->mId = FileSysInternal::GetNextOpId(ToviFile::GetDeviceIndex(d));
    op->mPriority = static_cast<u8>(priority);
    op->mUser = user;
    op->mCallback = NoCallback;
    op->mCreatedFor = d;
    d->Start();
    // For a synchronous device the queue is that of device 0, whose worker must run as well. For
    // other devices this second call returns at once.
    FileSysInternal::QueueOf(d)->Start();
    return op;
}

bool CopyName(FILEOPERATION* op, const char* name) {
    int size = bStrLen(name) + 1;
    // The name is copied because the worker reads it later, when the caller's buffer may be gone.
    // The size is kept because Free needs it.
    op->mName = static_cast<char*>(FileSysInternal::Alloc(size, "File System"));
    op->mNameSize = size;
    MEM_copy(op->mName, name ? name : "", size);
    return true;
}

template <class Kind>
int SubmitNamed(const char* name, unsigned mode, int priority, void* user) {
    Kind* op = NewOperation<Kind>(FILE_nametodevice(name), priority, user);
    if (!op) return 0;
    CopyName(op, name);
    op->mOffset = mode;
    AddToQueue(op);
    return static_cast<int>(op->mId);
}

template <class Kind>
Kind* NewForHandle(FILESYSHANDLE* h, int priority, void* user) {
    // A handle that DeleteHandle has cleared has no device, so it is refused here.
    if (!h || !h->mDevice) return nullptr;
    Kind* op = NewOperation<Kind>(h->mDevice, priority, user);
    if (op) op->mHandle = h;
    return op;
}

} // namespace

FILEOPERATION::~FILEOPERATION() = default;
s64 FILEOPERATION::Complete() { return 0; }

// Marks the operation cancelled and finishes it without running it.
void FILEOPERATION::Cancel() {
    FILEDEVICE* d = FileSysInternal::QueueOf(mCreatedFor);
    d->mMutex.Lock();
    // Only an operation still in the pending list can be cancelled. One that the worker has taken
    // is no longer there, so the call changes nothing and sends no callback.
    bool pending = d->mPending.Remove(this);
    if (pending) {
        mCancelled = 1;
        // A cancelled operation still has to be completed by its id; only that gives its slot and
        // name back.
        d->mCompleted.AddHead(this);
    }
    FILEOPcallback callback = mCallback;
    d->mMutex.Unlock();
    if (!pending) return;
    callback(static_cast<int>(mId), kFileOpCancelled, mUser);
    SIGNAL_set(&d->mCompletion);
}

namespace FileSysInternal {

// Builds an id from a 16-bit counter and the device index in the low byte: counter 5 on device 1
// gives 5 * 256 + 1 = 1281. The counter runs from 1 to 65535 and goes back to 1, so no id is 0,
// the value that means failure, and all fit in a positive int.
u32 GetNextOpId(int deviceIndex) {
    FileSysInfo* info = gpFileSysInfo;
    info->mCounterMutex.Lock();
    u32 counter = info->mOpCounter++;
    if (info->mOpCounter >= 65536) info->mOpCounter = 1;
    info->mCounterMutex.Unlock();
    return counter * 256 + static_cast<u32>(deviceIndex & 0xFF);
}

FILEDEVICE* DeviceOfId(int op) { return ToviFile::GetDevice(op & 0xFF); }

// Synchronous devices have no worker of their own, so their operations are queued on device 0.
// Every call that looks up an operation must go through here, or it would search the wrong lists.
FILEDEVICE* QueueOf(FILEDEVICE* d) { return d && d->mSynchronous ? Device0() : d; }

// Keeps mPending sorted by rising key; the caller holds the mutex. An equal key goes behind those
// already there, and a null `after` puts the operation at the head.
void InsertByKey(FILEDEVICE* d, FILEOPERATION* op) {
    u32 key = KeyOf(op);
    FILEOPERATION* after = nullptr;
    for (FILEOPERATION* cur = d->mPending.Head(); cur && KeyOf(cur) <= key; cur = ToviStd::ListSingle<FILEOPERATION>::Next(cur))
        after = cur;
    d->mPending.InsertAfter(after, op);
}

void AddToQueue(FILEOPERATION* op) {
    FILEDEVICE* d = QueueOf(op->mCreatedFor);
    d->mMutex.Lock();
    InsertByKey(d, op);
    d->mMutex.Unlock();
    // Wakes the worker, which sleeps on mWork when it finds nothing it may run.
    SIGNAL_set(&d->mWork);
}

void ReleaseOperation(FILEOPERATION* op) {
    FileSysInfo* info = gpFileSysInfo;
    if (op->mName) Free(op->mName, op->mNameSize);
    // The destructor runs first, while the slot still belongs to this operation. After AddHead
    // another thread may take the slot and build a new operation in it.
    op->~FILEOPERATION();
    // The operation lies at mBytes inside its slot, so stepping back by that offset finds the
    // slot.
    FileOpSlot* slot = reinterpret_cast<FileOpSlot*>(reinterpret_cast<u8*>(op) - offsetof(FileOpSlot, mBytes));
    info->mOpListMutex.Lock();
    info->mFreeOps.AddHead(slot);
    info->mOpListMutex.Unlock();
}

int DeviceThreadProc(void* arg) {
    FILEDEVICE* d = static_cast<FILEDEVICE*>(arg);
    __atomic_store_n(&d->mRunning, 1, __ATOMIC_RELEASE);
    // Start waits on mCompletion until mRunning is set, so the flag must be stored before this
    // signal.
    SIGNAL_set(&d->mCompletion);
    while (!__atomic_load_n(&d->mQuit, __ATOMIC_ACQUIRE)) {
        d->mMutex.Lock();
        FILEOPERATION* op = d->mPending.Head();
        // Looking at the head is enough: the list is sorted, so if the head is over the limit set
        // by FILESYS_atomic, the rest are too.
        if (op && static_cast<s32>(op->mPriority) <= d->mPriorityLimit) {
            d->mPending.RemoveHead();
            // Removal and mCurrent change under one lock, so FILESYS_opstatus finds the operation
            // in one place or the other.
            d->mCurrent = op;
        } else {
            op = nullptr;
            d->mCurrent = nullptr;
        }
        d->mMutex.Unlock();
        if (!op) {
            SIGNAL_wait(&d->mWork);
            continue;
        }
        if (!op->mCancelled) op->Exec();
        if (op->mStatus == kFileOpPending && !op->mCancelled) continue; // queued again for its next piece
        d->mMutex.Lock();
        d->mCompleted.AddHead(op);
        d->mCurrent = nullptr;
        // The callback's arguments are copied under the lock. Once it is released, another thread
        // may complete the operation and free its slot.
        FILEOPcallback callback = op->mCallback;
        int id = static_cast<int>(op->mId);
        int status = op->mCancelled ? kFileOpCancelled : op->mStatus;
        void* user = op->mUser;
        d->mMutex.Unlock();
        // Called without the mutex, so a callback may itself use the FILESYS calls. It runs on the
        // worker thread and holds up the queue until it returns. The finished status can already
        // be seen before the callback has run.
        callback(id, status, user);
        SIGNAL_set(&d->mCompletion);
    }
    __atomic_store_n(&d->mRunning, 0, __ATOMIC_RELEASE);
    return 0;
}

} // namespace FileSysInternal

int FILESYS_exists(const char* name, int priority, void* user) {
    return SubmitNamed<ExistOperation>(name, kFileModeExists, priority, user);
}

// Returns an operation id, not a handle. The handle comes from FILESYS_completeop64 once the
// operation is done.
int FILESYS_open(const char* name, unsigned mode, int priority, void* user) {
    return SubmitNamed<OpenOperation>(name, mode, priority, user);
}

int FILESYS_close(FILESYSHANDLE* h, int priority, void* user) {
    CloseOperation* op = NewForHandle<CloseOperation>(h, priority, user);
    if (!op) return 0;
    AddToQueue(op);
    return static_cast<int>(op->mId);
}

// The buffer is not copied: it must stay valid until the operation has finished, since the worker
// writes into it piece by piece.
int FILESYS_readlarge(FILESYSHANDLE* h, s64 offset, void* buffer, s64 size, int priority, void* user) {
    ReadOperation* op = NewForHandle<ReadOperation>(h, priority, user);
    if (!op) return 0;
    op->mLarge = true;
    op->mOffset = offset;
    op->mRemaining = size;
    op->mBuffer = static_cast<u8*>(buffer);
    AddToQueue(op);
    return static_cast<int>(op->mId);
}

int FILESYS_read(FILESYSHANDLE* h, int offset, void* buffer, int size, int priority, void* user) {
    ReadOperation* op = NewForHandle<ReadOperation>(h, priority, user);
    if (!op) return 0;
    op->mOffset = offset;
    op->mRemaining = size;
    op->mBuffer = static_cast<u8*>(buffer);
    AddToQueue(op);
    return static_cast<int>(op->mId);
}

int FILESYS_write(FILESYSHANDLE* h, int offset, const void* buffer, int size, int priority, void* user) {
    WriteOperation* op = NewForHandle<WriteOperation>(h, priority, user);
    if (!op) return 0;
    op->mOffset = offset;
    op->mRemaining = size;
    op->mBuffer = static_cast<u8*>(const_cast<void*>(buffer));
    AddToQueue(op);
    return static_cast<int>(op->mId);
}

int FILESYS_size(FILESYSHANDLE* h, int priority, void* user) {
    SizeOperation* op = NewForHandle<SizeOperation>(h, priority, user);
    if (!op) return 0;
    AddToQueue(op);
    return static_cast<int>(op->mId);
}

// An id that has been completed is in none of the lists, so it gives kFileOpUnknown, as does an id
// that never existed.
int FILESYS_opstatus(int op) {
    if (op == 0) return kFileOpUnknown;
    FILEDEVICE* d = FileSysInternal::QueueOf(FileSysInternal::DeviceOfId(op));
    if (!IsRunning(d)) return kFileOpUnknown;
    u32 id = static_cast<u32>(op);
    d->mMutex.Lock();
    int status = kFileOpUnknown;
    if ((d->mCurrent && d->mCurrent->mId == id) || FindById(d->mPending, id)) {
        status = kFileOpPending;
    } else if (FILEOPERATION* done = FindById(d->mCompleted, id)) {
        status = done->mCancelled ? kFileOpCancelled : done->mStatus;
    }
    d->mMutex.Unlock();
    return status;
}

// Waits until the operation is no longer pending but does not release it; the caller still has to
// complete it.
int FILESYS_waitop(int op) {
    if (op == 0) return kFileOpUnknown;
    FILEDEVICE* d = FileSysInternal::QueueOf(FileSysInternal::DeviceOfId(op));
    if (!IsRunning(d)) return kFileOpUnknown;
    for (;;) {
        int status = FILESYS_opstatus(op);
        if (status != kFileOpPending) return status;
        // On the thread this test picks out, the wait polls and keeps running sync tasks, so work
        // that depends on them can go on. Other threads sleep on the signal.
        if (THREAD_iscurrent(nullptr)) {
            SYNCTASK_run();
            THREAD_yield(1);
        } else {
            // The signal is set for any operation finished on this device, so the loop checks the
            // status again after each wake.
            SIGNAL_wait(&d->mCompletion);
        }
    }
}

s64 FILESYS_completeop64(int op) {
    if (op == 0) return 0;
    FILEDEVICE* d = FileSysInternal::QueueOf(FileSysInternal::DeviceOfId(op));
    if (!IsRunning(d)) return 0;
    d->mMutex.Lock();
    FILEOPERATION* done = FindById(d->mCompleted, static_cast<u32>(op));
    // Taking the operation off the list under the lock lets just one caller complete it; a second
    // call with the same id gets 0. An operation still pending also gives 0 and stays queued.
    if (done) d->mCompleted.Remove(done);
    d->mMutex.Unlock();
    if (!done) return 0;
    // Runs outside the lock, as a close calls into the driver here.
    s64 result = done->Complete();
    FileSysInternal::ReleaseOperation(done);
    return result;
}

// Narrows the result to int. A handle address or a size above 2147483647 needs
// FILESYS_completeop64.
int FILESYS_completeop(int op) { return static_cast<int>(FILESYS_completeop64(op)); }

void FILESYS_callbackop(int op, FILEOPcallback fn) {
    if (op == 0 || !fn) return;
    FILEDEVICE* d = FileSysInternal::QueueOf(FileSysInternal::DeviceOfId(op));
    if (!IsRunning(d)) return;
    u32 id = static_cast<u32>(op);
    d->mMutex.Lock();
    FILEOPERATION* live = d->mCurrent && d->mCurrent->mId == id ? d->mCurrent : FindById(d->mPending, id);
    // The worker reads mCallback under this same mutex when it finishes the operation, so a
    // callback set here is the one it will call.
    if (live) {
        live->mCallback = fn;
        d->mMutex.Unlock();
        return;
    }
    FILEOPERATION* done = FindById(d->mCompleted, id);
    int status = done ? (done->mCancelled ? kFileOpCancelled : done->mStatus) : 0;
    void* user = done ? done->mUser : nullptr;
    d->mMutex.Unlock();
    // The operation had already finished, so the callback runs now, on the caller's thread and
    // outside the lock.
    if (done) fn(op, status, user);
}

void FILESYS_priorityop(int op, int priority) {
    if (op == 0) return;
    FILEDEVICE* d = FileSysInternal::QueueOf(FileSysInternal::DeviceOfId(op));
    if (!IsRunning(d)) return;
    d->mMutex.Lock();
    FILEOPERATION* pending = FindById(d->mPending, static_cast<u32>(op));
    if (pending) {
        // The operation is taken out and inserted again because the priority is part of the sort
        // key. Changing it in place would break the order that InsertByKey and the worker rely on.
        d->mPending.Remove(pending);
        pending->mPriority = static_cast<u8>(priority);
        FileSysInternal::InsertByKey(d, pending);
    }
    d->mMutex.Unlock();
    // The new priority may bring the operation under the current limit, so a sleeping worker has
    // to look again.
    if (pending) SIGNAL_set(&d->mWork);
}

// Runs fn while the device starts only operations whose priority number is at most `priority`. One
// already running is not interrupted. If fn waits for an operation with a higher number, it waits
// for ever, because the worker will not take it.
int FILESYS_atomic(int (*fn)(int priority, void* arg), FILEDEVICE* device, int priority, void* arg) {
    FILEDEVICE* d = FileSysInternal::QueueOf(device ? device : Device0());
    if (!d || !fn) return 0;
    d->Start();
    // Held for the whole call, so that two callers cannot save and restore each other's limit.
    d->mAtomic.Lock();
    d->mMutex.Lock();
    s32 previous = d->mPriorityLimit;
    d->mPriorityLimit = priority;
    d->mMutex.Unlock();
    int result = fn(priority, arg);
    d->mMutex.Lock();
    d->mPriorityLimit = previous;
    d->mMutex.Unlock();
    // Operations held back by the limit may run again, and the worker could be asleep.
    SIGNAL_set(&d->mWork);
    d->mAtomic.Unlock();
    return result;
}

namespace {
s64 RunSync(int op) {
    if (op == 0) return 0;
    FILESYS_waitop(op);
    return FILESYS_completeop64(op);
}
} // namespace

FILESYSHANDLE* FILESYS_opensync(const char* name, unsigned mode, int priority) {
    int op = FILESYS_open(name, mode, priority, nullptr);
    if (op == 0) return nullptr;
    FILESYS_waitop(op);
    // The status has to be read before completion, which releases the record and makes the id
    // unknown.
    int status = FILESYS_opstatus(op);
    s64 result = FILESYS_completeop64(op);
    // A found probe has the result 1, which is not a handle and must not be cast to one.
    if (status != kFileOpDone || (mode & kFileModeProbe)) return nullptr;
    return reinterpret_cast<FILESYSHANDLE*>(static_cast<uintptr_t>(result));
}

s64 FILESYS_readsync(FILESYSHANDLE* h, int offset, void* buffer, int size, int priority) {
    // Goes through the large read, so more urgent requests can run between the pieces.
    return RunSync(FILESYS_readlarge(h, offset, buffer, size, priority, nullptr));
}

s64 FILESYS_writesync(FILESYSHANDLE* h, int offset, const void* buffer, int size, int priority) {
    return RunSync(FILESYS_write(h, offset, buffer, size, priority, nullptr));
}

s64 FILESYS_sizesync(FILESYSHANDLE* h, int priority) { return RunSync(FILESYS_size(h, priority, nullptr)); }

int FILESYS_closesync(FILESYSHANDLE* h, int priority) { return RunSync(FILESYS_close(h, priority, nullptr)) != 0; }

int FILESYS_existssync(const char* name, int priority) { return RunSync(FILESYS_exists(name, priority, nullptr)) != 0; }

int FILE_exists(const char* name) { return FILESYS_existssync(name, 100); }

// Opens, measures and closes the file under one limit of 100, so less urgent requests on that
// device wait. The inner calls use 100 and 99, which the limit lets through. A file that cannot be
// opened gives 0.
s64 FILE_size(const char* name) {
    struct Query {
        const char* mName;
        s64 mSize;
    } query = {name, 0};
    FILEDEVICE* d = FILE_nametodevice(name);
    // The lambda captures nothing, so that it converts to a plain function pointer; its data
    // travels through `arg`.
    FILESYS_atomic([](int, void* arg) -> int {
        Query* q = static_cast<Query*>(arg);
        FILESYSHANDLE* h = FILESYS_opensync(q->mName, kFileModeRead, 100);
        if (!h) return 0;
        q->mSize = FILESYS_sizesync(h, 99);
        FILESYS_closesync(h, 99);
        return 1;
    }, d, 100, &query);
    return query.mSize;
}
