// The file layer: opening, reading through callback entries, closing, and
// the service that runs completed reads' callbacks on the main thread.
#include "foundation/files/bfile_internal.h"
#include "foundation/files/memory_file_format.h"

#include "foundation/base/bstring.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/files/disc_error.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/mem.h"
#include "foundation/syslib/synctask.h"
#include "platform/host_files.h"
#include "platform/os_report.h"

#include <new>

bMutex bFileMutex;
SlotPool* bFileSlotPool = nullptr;
bList bFileList;
int bFileNumInstances = 0;
bList bFile::PendingCallbackList;
bList bFile::CompletedCallbackList;
int bFile::TotalNumPendingCallbacks = 0;

namespace {

constexpr int kBFileSlotCount = 68;
constexpr size_t Largest(size_t a, size_t b) { return a > b ? a : b; }
constexpr int kBFileSlotSize =
    static_cast<int>(Largest(Largest(sizeof(bFile), sizeof(CachedToviFileHandle)), sizeof(bFileCallbackEntry)));

bool IsWriteMode(int mode) { return mode == BFILE_OPEN_APPEND || mode == BFILE_OPEN_WRITE; }

} // namespace

void* bFileSlotAlloc(size_t size) {
    if (!bFileSlotPool || size > static_cast<size_t>(kBFileSlotSize)) return nullptr;
    bFileMutex.Lock();
    void* p = bOMalloc(bFileSlotPool);
    bFileMutex.Unlock();
    return p;
}

void bFileSlotFree(void* p) {
    if (!p) return;
    bFileMutex.Lock();
    bFree(bFileSlotPool, p);
    bFileMutex.Unlock();
}

void* bFile::operator new(size_t size) noexcept { return bFileSlotAlloc(size); }
void bFile::operator delete(void* p) { bFileSlotFree(p); }
void* bFileCallbackEntry::operator new(size_t size) noexcept { return bFileSlotAlloc(size); }
void bFileCallbackEntry::operator delete(void* p) { bFileSlotFree(p); }

void bInitFileSystem() {
    if (bFileSlotPool) return;
    bFileMutex.Create();
    bFileSlotPool = bNewSlotPool(kBFileSlotSize, kBFileSlotCount, "bFile System", 0);
    // A test fixture that resets the heap would otherwise leave the pool's pointer into freed memory.
    bMemoryAddResetHookForTests(bFileSystemResetForTests);
}

unsigned bFileGetFilenameHash(const char* name) {
    unsigned h = 0xFFFFFFFFu;
    for (const char* p = name; p && *p; ++p) {
        char c = bFoldUpper(*p);
        if (c == '/') c = '\\';
        h = h * 33u + static_cast<unsigned char>(c);
    }
    return h;
}

bool bFileNameIsSafe(const char* name, const char** fault) {
    *fault = nullptr;
    if (!name || !*name) *fault = "no name";
    else if (name[0] == '/' || name[0] == '\\') *fault = "an absolute name";
    else if (bStrChr(name, ':')) *fault = "a device prefix";
    else {
        const char* p = name;
        while (*p) {
            const char* start = p;
            while (*p && *p != '/' && *p != '\\') ++p;
            if (p - start == 2 && start[0] == '.' && start[1] == '.') *fault = "\"..\" would leave the disc";
            if (*p) ++p;
        }
    }
    return *fault == nullptr;
}

int bFileSystemOpenMode(int mode, bool exists) {
    switch (mode) {
    case BFILE_OPEN_READ: return 1;
    case BFILE_OPEN_WRITE: return 6;
    case BFILE_OPEN_APPEND: return exists ? 0 : 2;
    default: return 1;
    }
}

bFile::bFile(const char* name, int mode)
    : mOpenMode(mode), mSize(-1), mPosition(0), mHandle(nullptr), mCached(nullptr), mCloseRequested(false),
      mNumPendingReads(0), mName(bAllocateSharedString(name)), mWriteFilePosition(0), mWriteCount(0),
      mWriteBufferSize(0), mWriteBuffer(nullptr), mHostFile(-1) {
    bFileMutex.Lock();
    bFileList.AddTail(this);
    ++bFileNumInstances;
    bFileMutex.Unlock();
    if (!mName) return; // the name cannot be kept: the file counts as not found
    if (IsWriteMode(mode)) {
        bFileMutex.Lock();
        CachedToviFileHandle::FlushUnusedHandle(name);
        bFileMutex.Unlock();
        mWriteBufferSize = kFileWriteBufferSize;
        mWriteBuffer = static_cast<u8*>(bMalloc(mWriteBufferSize, 0));
    }
    if (mode == BFILE_OPEN_READ) {
        bFileMutex.Lock();
        CachedToviFileHandle* cached = CachedToviFileHandle::FindByName(name);
        if (cached) {
            ++cached->mRefCount;
            mCached = cached;
            mHandle = cached->mHandle;
            mSize = cached->mSize;
        }
        bFileMutex.Unlock();
        if (cached) return;
    }
    if (MemoryFileEntry* e = FindMemoryFileEntry(name)) {
        mSize = static_cast<int>(e->mFileSize);
        return;
    }
    OpenLowLevel(name);
    if (mSize >= 0 && mode == BFILE_OPEN_APPEND) mPosition = mSize;
    if (mHandle && mode == BFILE_OPEN_READ) MaybeAddCachedHandle();
}

void bFile::OpenLowLevel(const char* name) {
    if (mOpenMode == BFILE_OPEN_READ) {
        s64 location, size;
        if (ToviFile::GetInfoFastByName(name, kFileModeRead, location, size)) mSize = static_cast<int>(size);
        return;
    }
    if (IsWriteMode(mOpenMode)) {
        bool exists = false;
        if (mOpenMode == BFILE_OPEN_APPEND) {
            s32 probe = PlatformHostFileOpen(name, kHostFileRead);
            exists = probe >= 0;
            PlatformHostFileClose(probe);
        }
        mHostFile = PlatformHostFileOpen(name, bFileSystemOpenMode(mOpenMode, exists));
        if (mHostFile >= 0) mSize = static_cast<int>(PlatformHostFileSize(mHostFile));
        return;
    }
    mHandle = FILESYS_opensync(name, static_cast<unsigned>(bFileSystemOpenMode(mOpenMode, true)), kFileReadPriority);
    if (mHandle) mSize = static_cast<int>(FILESYS_sizesync(mHandle, kFileReadPriority));
}

void bFile::MaybeAddCachedHandle() {
    if (!mHandle || mCached || mOpenMode != BFILE_OPEN_READ || !mName) return;
    mCached = CachedToviFileHandle::Add(mHandle, mSize, mName);
}

bFile::~bFile() {
    if (mWriteBuffer) {
        FlushWriteBuffer();
        bFree(mWriteBuffer);
    }
    if (mHostFile >= 0) PlatformHostFileClose(mHostFile);
    bFileMutex.Lock();
    if (mCached) {
        --mCached->mRefCount; // the cache keeps the handle
    } else if (mHandle) {
        int op = FILESYS_close(mHandle, kFileReadPriority, nullptr);
        FILESYS_callbackop(op, AsyncCloseFileCallback);
    }
    bFileList.Remove(this);
    --bFileNumInstances;
    bFileMutex.Unlock();
    bFreeSharedString(mName);
}

namespace {
int sReadTransferred = 0; // main thread: the read whose callback is running
void RunReadCallback(void (*callback)(void*), void* param, int transferred) {
    if (!callback) return;
    int outer = sReadTransferred;
    sReadTransferred = transferred;
    callback(param);
    sReadTransferred = outer;
}
} // namespace

int bAsyncReadTransferred() { return sReadTransferred; }

void bFile::ReadAsync(void* buffer, int size, void (*callback)(void*), void* param) {
    int available = mSize - mPosition;
    if (available < 0) available = 0;
    if (size < 0) size = 0;
    if (size > available) size = available;
    if (mHostFile >= 0) { // written files are not read back
        RunReadCallback(callback, param, 0);
        return;
    }
    MemoryFileEntry* e = FindMemoryFileEntry(mName);
    if (e && mPosition < static_cast<int>(e->mPresent)) {
        int present = static_cast<int>(e->mPresent) - mPosition;
        int asked = size; // the filler stands for the absent bytes: the read is whole
        if (size > present) {
            MEM_fill(static_cast<u8*>(buffer) + present, 0x21212121u, size - present);
            size = present;
        }
        MEM_copy(buffer, e->mData.Get() + mPosition, size);
        mPosition += size;
        RunReadCallback(callback, param, asked);
        return;
    }
    bFileMutex.Lock();
    bFileCallbackEntry* entry = new bFileCallbackEntry;
    if (!entry) {
        bFileMutex.Unlock();
        OSReport("bFile: no callback entry free for a read of %s; nothing read\n", mName);
        RunReadCallback(callback, param, 0);
        return;
    }
    entry->mFile = this;
    entry->mBuffer = buffer;
    entry->mPosition = mPosition;
    entry->mSize = size;
    entry->mCallback = callback;
    entry->mParam = param;
    entry->mExtraHandle = nullptr;
    entry->mTransferred = 0;
    PendingCallbackList.AddTail(entry);
    ++TotalNumPendingCallbacks;
    ++mNumPendingReads;
    int op;
    if (!mHandle) {
        op = FILESYS_open(mName, static_cast<unsigned>(bFileSystemOpenMode(mOpenMode, true)), kFileReadPriority, entry);
        FILESYS_callbackop(op, CallbackFunctionOpen);
    } else {
        op = FILESYS_read(mHandle, entry->mPosition, buffer, size, kFileReadPriority, entry);
        FILESYS_callbackop(op, CallbackFunctionRead);
    }
    if (op == 0) { // no operation record: the entry is delivered with nothing read
        PendingCallbackList.Remove(entry);
        CompletedCallbackList.AddTail(entry);
    }
    mPosition += size;
    bFileMutex.Unlock();
}

// Under bFileMutex: hands a finished read to the main thread's completed list
// and closes the extra handle a read opened when another had opened the file first.
static void DeliverReadEntry(bFileCallbackEntry* entry) {
    bFile::PendingCallbackList.Remove(entry);
    bFile::CompletedCallbackList.AddTail(entry);
    if (entry->mExtraHandle) {
        int close = FILESYS_close(entry->mExtraHandle, kFileReadPriority, nullptr);
        FILESYS_callbackop(close, AsyncCloseFileCallback);
        entry->mExtraHandle = nullptr;
    }
}

void bFile::CallbackFunctionOpen(int op, int, void* user) {
    auto* entry = static_cast<bFileCallbackEntry*>(user);
    auto* h = reinterpret_cast<FILESYSHANDLE*>(FILESYS_completeop64(op));
    bFileMutex.Lock();
    bFile* f = entry->mFile;
    if (h) {
        if (!f->mHandle) f->mHandle = h;
        else entry->mExtraHandle = h; // another read opened the file first
    }
    int read = 0;
    if (f->mHandle) {
        read = FILESYS_read(f->mHandle, entry->mPosition, entry->mBuffer, entry->mSize, kFileReadPriority, entry);
        FILESYS_callbackop(read, CallbackFunctionRead);
    }
    if (read == 0) {
        DeliverReadEntry(entry);
    }
    bFileMutex.Unlock();
}

void bFile::CallbackFunctionRead(int op, int, void* user) {
    auto* entry = static_cast<bFileCallbackEntry*>(user);
    bFileMutex.Lock();
    int transferred = FILESYS_completeop(op);
    entry->mTransferred = transferred > 0 ? transferred : 0;
    DeliverReadEntry(entry);
    bFileMutex.Unlock();
}

void bFile::HandleCompletedCallbacks() {
    bFileMutex.Lock();
    while (!CompletedCallbackList.IsEmpty()) {
        auto* entry = static_cast<bFileCallbackEntry*>(CompletedCallbackList.RemoveHead());
        bFile* f = entry->mFile;
        --f->mNumPendingReads;
        --TotalNumPendingCallbacks;
        f->MaybeAddCachedHandle();
        bool remove = f->mCloseRequested && f->mNumPendingReads == 0;
        if (entry->mCallback) {
            void (*callback)(void*) = entry->mCallback;
            void* param = entry->mParam;
            int transferred = entry->mTransferred;
            bFileMutex.Unlock();
            RunReadCallback(callback, param, transferred);
            bFileMutex.Lock();
        }
        delete entry;
        if (remove) delete f;
    }
    bFileMutex.Unlock();
}

bFile* bOpen(const char* name, int mode, int) {
    bInitFileSystem();
    const char* fault;
    if (!bFileNameIsSafe(name, &fault)) {
        OSReport("bFile: refused \"%s\": %s\n", name ? name : "(null)", fault);
        return nullptr;
    }
    bFile* f = new bFile(name, mode);
    if (!f) return nullptr;
    if (!f->mName) OSReport("bFile: \"%s\" not opened: the shared string pool cannot hold its name\n", name);
    if (f->mSize < 0) {
        delete f;
        return nullptr;
    }
    return f;
}

void bClose(bFile* f) {
    if (!f) return;
    bFileMutex.Lock();
    bool now = f->mNumPendingReads == 0;
    if (!now) f->mCloseRequested = true;
    bFileMutex.Unlock();
    if (now) delete f;
}

void bReadAsync(bFile* f, void* buffer, int size, void (*callback)(void*), void* param) {
    if (!f || f->mSize < 0) return;
    f->ReadAsync(buffer, size, callback, param);
}

int bRead(bFile* f, void* buffer, int size) {
    if (!f) return 0;
    f->ReadAsync(buffer, size, nullptr, nullptr);
    while (!bIsAsyncDone(f)) bThreadYield(8);
    return 1;
}

void bSeek(bFile* f, int offset, int origin) {
    if (!f) return;
    s64 position;
    switch (origin) {
    case 0: position = offset; break;
    case 1: position = static_cast<s64>(f->mSize) - offset; break;
    case 2: position = static_cast<s64>(f->mPosition) + offset; break;
    default: return;
    }
    s64 end = f->mSize > 0 ? f->mSize : 0;
    if (position < 0) position = 0;
    if (position > end) position = end;
    f->mPosition = static_cast<int>(position);
}

int bFileSize(bFile* f) { return f && f->mSize > 0 ? f->mSize : 0; }

int bFileSize(const char* name) {
    bFile* f = bOpen(name, BFILE_OPEN_READ, 0);
    if (!f) return -1;
    int size = f->mSize;
    bClose(f);
    return size;
}

int bFileExists(const char* name) {
    bFile* f = bOpen(name, BFILE_OPEN_READ, 0);
    if (!f) return 0;
    int size = f->mSize;
    bClose(f);
    return size + 1;
}

void* bGetFile(const char* name, int* size, int allocFlags) {
    if (size) *size = 0;
    bFile* f = bOpen(name, BFILE_OPEN_READ, 0);
    if (!f) return nullptr;
    int n = f->mSize;
    int flags = allocFlags;
    if (((flags >> BMALLOC_ALIGN_SHIFT) & BMALLOC_ALIGN_MASK) == 0) flags |= bMallocAlignFlags(128);
    void* block = bMalloc(n, flags);
    bRead(f, block, n);
    bClose(f);
    if (size) *size = n;
    return block;
}

int bIsAsyncDone(bFile* f) {
    bServiceFileSystem();
    bFileMutex.Lock();
    bool done = f ? f->mNumPendingReads == 0 : bFile::TotalNumPendingCallbacks == 0;
    bFileMutex.Unlock();
    return done ? 1 : 0;
}

void bWaitUntilAsyncDone(bFile* f) {
    while (!bIsAsyncDone(f)) bThreadYield(8);
}

void bServiceFileSystem() {
    if (bFile::TotalNumPendingCallbacks > 0) {
        SYNCTASK_run();
        bFile::HandleCompletedCallbacks();
    }
    DVDErrorTask(nullptr, 0);
}

void bSyncTaskRun() { SYNCTASK_run(); }

void bFileSystemResetForTests() {
    bFileList.InitList();
    bFileNumInstances = 0;
    bFile::PendingCallbackList.InitList();
    bFile::CompletedCallbackList.InitList();
    bFile::TotalNumPendingCallbacks = 0;
    CachedToviFileHandle::HandleList.InitList();
    CachedToviFileHandle::NumInstances = 0;
    bForgetMemoryFiles();
    if (bFileSlotPool) bDeleteSlotPool(bFileSlotPool);
    bFileSlotPool = nullptr;
}
