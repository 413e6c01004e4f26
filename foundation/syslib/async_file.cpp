// The whole-file loader's callback chain: open (priority 100), then size,
// reads and close at 99, each step submitted from the previous one's
// completion on a device worker.
#include "foundation/syslib/async_file.h"

#include "foundation/syslib/file_system_internal.h"
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/thread.h"

#include <atomic>
#include <new>

namespace {

// Loads whole files in the background through a chain of file operations, each started from the
// completion callback of the one before. A fixed array of requests is set up once; a load takes
// one from a mutex-protected free queue, and release waits for the chain to end, hands over the
// buffer and puts the request back. While a chain runs, its callbacks own the request's working
// fields, and the atomic operation id and done flag are what the waiting thread watches. Each path
// through the chain ends in Finish, which lets release return.
constexpr int kOpenPriority = 100;
constexpr int kChainPriority = 99;
// An address that stands for no buffer yet. Release also uses it to recognise a load that never
// got as far as allocating.
u8* const kBufferToAllocate = reinterpret_cast<u8*>(1);

struct LoadRequest {
    u32 mId;                    // 0 while free
    LoadRequest* mNext;    // free queue
    s64 mBytesRead;
    u8* mBuffer;                // kBufferToAllocate until the size is known
    std::atomic<int> mOp;       // in flight, 0 when none
    std::atomic<bool> mDone;    // the chain has ended
    FILESYSHANDLE* mHandle;
    s64 mOffset;
    // Holds the load flags only until SizeDone, which reads them for the allocation and then
    // stores the file size here.
    s64 mFlags;                 // the load flags, then the bytes still to read
    u8* mWrite;
    s64 mSize;                  // of the buffer
};

LoadRequest* sRequests = nullptr;
int sNumRequests = 0;
int sArrayFlags = 0;
LoadRequest* sFreeHead = nullptr;
LoadRequest* sFreeTail = nullptr;
ToviSystem::Mutex sFreeMutex;
u32 sCounter = 0;

// Sets the done flag last, because release may recycle the request as soon as it sees the flag.
void Finish(LoadRequest* r) {
    r->mOp.store(0);
    r->mDone.store(true);
}

// The next step's id is stored before its callback is installed, so the
// callback (which may run at once when the operation has already finished,
// on another device's worker) always finds it.
void Chain(LoadRequest* r, int op, FILEOPcallback fn) {
    if (op == 0) { // no operation record: the chain ends with what it has
        Finish(r);
        return;
    }
    r->mOp.store(op);
    FILESYS_callbackop(op, fn);
}

void CloseDone(int op, int, void* user) {
    FILESYS_completeop(op);
    Finish(static_cast<LoadRequest*>(user));
}

// Clears the handle before the close is submitted, since the request may be finished and reused
// once the operation has been chained.
void Close(LoadRequest* r) {
    FILESYSHANDLE* h = r->mHandle;
    r->mHandle = nullptr;
    Chain(r, FILESYS_close(h, kChainPriority, r), CloseDone);
}

void LoadReadDone(int op, int, void* user);

void ReadNext(LoadRequest* r) {
    const s64 piece = static_cast<s64>(gpFileSysInfo->mOpts.mLargeReadPiece);
    // Asks for the smaller of what remains and one piece. With 2.5 pieces left, the requests are
    // one piece, one piece and a half.
    const s64 n = r->mFlags < piece ? r->mFlags : piece;
    int op = FILESYS_readlarge(r->mHandle, r->mOffset, r->mWrite, n, kChainPriority, r);
    // The file is open by now, so a read that cannot be submitted still goes through Close instead
    // of finishing directly.
    if (op == 0) {
        Close(r);
        return;
    }
    Chain(r, op, LoadReadDone);
}

// A piece shorter than the large-read piece is the last.
void LoadReadDone(int op, int, void* user) {
    LoadRequest* r = static_cast<LoadRequest*>(user);
    const s64 n = FILESYS_completeop64(op);
    r->mBytesRead += n;
    r->mWrite += n;
    // When the size is an exact multiple of the piece, the last full read does not end the chain.
    // ReadNext then asks for 0 bytes, and either no operation or a short result leads to the
    // close.
    if (n < static_cast<s64>(gpFileSysInfo->mOpts.mLargeReadPiece)) {
        Close(r);
        return;
    }
    r->mOffset += n;
    r->mFlags -= n;
    ReadNext(r);
}

void SizeDone(int op, int, void* user) {
    LoadRequest* r = static_cast<LoadRequest*>(user);
    const s64 size = FILESYS_completeop64(op);
    // Must be read before mFlags is overwritten with the size below.
    const int flags = static_cast<int>(r->mFlags);
    // The hints form a linked list on the stack: name, then alignment if asked for, then high end
    // if asked for. Each optional entry is skipped by linking past it, and the list need only last
    // for the Alloc call.
    Uq::TagValuePair high = {Uq::kTagHighEnd, 1, nullptr};
    Uq::TagValuePair align = {Uq::kTagAlignment, FileAlignTvp.mValue, (flags & ASYNCFILE_HIGH_END) ? &high : nullptr};
    Uq::TagValuePair hints = {Uq::kTagName, reinterpret_cast<uintptr_t>("ASYNCFILE BUF"),
                              (flags & ASYNCFILE_ALIGN) ? &align : ((flags & ASYNCFILE_HIGH_END) ? &high : nullptr)};
    r->mSize = size;
    r->mBuffer = static_cast<u8*>(gpFileSysInfo->mOpts.mAllocator->Alloc(static_cast<unsigned long>(size), hints));
    r->mWrite = r->mBuffer;
    r->mFlags = size;
    r->mOffset = 0;
    ReadNext(r);
}

void LoadOpenDone(int op, int, void* user) {
    LoadRequest* r = static_cast<LoadRequest*>(user);
    r->mHandle = reinterpret_cast<FILESYSHANDLE*>(static_cast<uintptr_t>(FILESYS_completeop64(op)));
    // Nothing was opened, so there is nothing to close. The buffer mark stays in place and release
    // reports a null buffer with size 0.
    if (!r->mHandle) {
        Finish(r);
        return;
    }
    if (r->mBuffer == kBufferToAllocate) {
        int size = FILESYS_size(r->mHandle, kChainPriority, r);
        // No size operation could be submitted, but the file is open and has to be closed.
        if (size == 0) Close(r);
        else Chain(r, size, SizeDone);
        return;
    }
    ReadNext(r);
}

// Takes from the head while PutFree adds at the tail, so a released request is reused as late as
// possible.
LoadRequest* TakeFree() {
    sFreeMutex.Lock();
    LoadRequest* r = sFreeHead;
    if (r) {
        sFreeHead = r->mNext;
        // When the last entry leaves, the tail must be cleared too, or PutFree would append to a
        // request that is in use.
        if (!sFreeHead) sFreeTail = nullptr;
        r->mNext = nullptr;
    }
    sFreeMutex.Unlock();
    return r;
}

void PutFree(LoadRequest* r) {
    sFreeMutex.Lock();
    // Clearing the id makes the old one fail the comparison in release from here on.
    r->mId = 0;
    r->mNext = nullptr;
    if (sFreeTail) sFreeTail->mNext = r;
    else sFreeHead = r;
    sFreeTail = r;
    sFreeMutex.Unlock();
}

} // namespace

void ASYNCFILE_init(int count, int flags) {
    // A second call does nothing while the array exists, and the file system must be running
    // because its allocator supplies the memory.
    if (sRequests || count < 1 || count > kAsyncFileMaxRequests || !gpFileSysInfo) return;
    const int bytes = count * static_cast<int>(sizeof(LoadRequest));
    Uq::TagValuePair high = {Uq::kTagHighEnd, 1, nullptr};
    Uq::TagValuePair align = {Uq::kTagAlignment, FileAlignTvp.mValue, (flags & ASYNCFILE_HIGH_END) ? &high : nullptr};
    Uq::TagValuePair hints = {Uq::kTagName, reinterpret_cast<uintptr_t>("ASYNCFILE"),
                              (flags & ASYNCFILE_ALIGN) ? &align : ((flags & ASYNCFILE_HIGH_END) ? &high : nullptr)};
    sRequests = static_cast<LoadRequest*>(gpFileSysInfo->mOpts.mAllocator->Alloc(static_cast<unsigned long>(bytes), hints));
    sNumRequests = count;
    sArrayFlags = flags;
    // Comes before the loop, as PutFree locks this mutex.
    sFreeMutex.Create();
    sFreeHead = sFreeTail = nullptr;
    for (int i = 0; i < count; ++i) {
        // The allocator returns raw memory, so each request is constructed in place before it is
        // queued.
        new (&sRequests[i]) LoadRequest();
        PutFree(&sRequests[i]);
    }
}

// Expects that no load is still running, because the callbacks hold pointers into this array.
void ASYNCFILE_restore() {
    if (!sRequests) return;
    for (int i = 0; i < sNumRequests; ++i) sRequests[i].~LoadRequest();
    if (gpFileSysInfo)
        gpFileSysInfo->mOpts.mAllocator->Free(sRequests, static_cast<unsigned long>(sNumRequests) * sizeof(LoadRequest));
    sRequests = nullptr;
    sNumRequests = 0;
    sFreeHead = sFreeTail = nullptr;
}

int ASYNCFILE_load(const char* name, int flags) {
    if (!sRequests || !name) return 0;
    LoadRequest* r = TakeFree();
    if (!r) return 0;
    const int index = static_cast<int>(r - sRequests);
    sFreeMutex.Lock();
    // The low 8 bits of an id are the array index and the rest is a counter: the first load on
    // request 3 gets 256 + 3 = 259. The counter makes ids differ between uses of the same request.
    sCounter += 256;
    // After wrapping, a counter of 0 with index 0 would give id 0, which means free or failed.
    if (sCounter == 0) sCounter = 256;
    r->mId = sCounter | static_cast<u32>(index);
    sFreeMutex.Unlock();
    r->mBytesRead = 0;
    r->mBuffer = kBufferToAllocate;
    r->mHandle = nullptr;
    r->mOffset = 0;
    r->mFlags = flags;
    r->mWrite = nullptr;
    r->mSize = 0;
    r->mDone.store(false);
    // Reset before the open is submitted, so that release does not see the state of the request's
    // previous use.
    r->mOp.store(0);
    int op = FILESYS_open(name, kFileModeRead, kOpenPriority, r);
    if (op == 0) {
        // No callback was installed, so the request can go straight back to the queue.
        PutFree(r);
        return 0;
    }
    const int id = static_cast<int>(r->mId);
    Chain(r, op, LoadOpenDone);
    return id;
}

int ASYNCFILE_release(int id, void** buffer, int* size) {
    const int index = id & 0xFF;
    // Besides bad indexes, this rejects ids whose request has been released or reused, since the
    // stored id no longer matches.
    if (!sRequests || id == 0 || index >= sNumRequests || sRequests[index].mId != static_cast<u32>(id)) return -1;
    LoadRequest* r = &sRequests[index];
    // Each wait covers one step only. When it returns, the callback may have stored the next
    // operation, so the loop reads both fields again until the chain has ended.
    while (!r->mDone.load()) {
        if (int op = r->mOp.load()) FILESYS_waitop(op);
        // A finished step whose callback is still starting the next one: a moment more.
        if (!r->mDone.load()) THREAD_yield(1);
    }
    // A load whose open failed still returns 1; the caller tells it by the null buffer. A buffer
    // handed out here belongs to the caller, who gives it back with ASYNCFILE_freebuffer.
    const bool loaded = r->mBuffer != kBufferToAllocate;
    if (buffer) *buffer = loaded ? r->mBuffer : nullptr;
    if (size) *size = loaded ? static_cast<int>(r->mBytesRead) : 0;
    PutFree(r);
    return 1;
}

void ASYNCFILE_freebuffer(void* buffer, int size) {
    if (buffer && gpFileSysInfo) gpFileSysInfo->mOpts.mAllocator->Free(buffer, static_cast<unsigned long>(size));
}
