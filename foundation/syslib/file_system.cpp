// The file system's state block, options, devices, search path and handles.
#include "foundation/syslib/file_system_internal.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/syslib/dvd_driver.h"
#include "foundation/syslib/mem.h"
#include "foundation/syslib/timer.h"
#include "platform/os_report.h"

#include <new>

// Defaults used until FILE_setopts replaces them. FILE_init takes a copy, so later changes do not
// reach a running file system.
FILESYSOPTS gFileSysOpts = {kFileSysOptsSize, {}, 8, 128, 2, 1024, 3, 4096, 0, 0, 32768, 128, 0};
Uq::TagValuePair FileAlignTvp = {Uq::kTagAlignment, 128, nullptr};
// Null until FILE_init has built the block and again after FILE_restore; the calls here test it to
// see if the system is up.
FileSysInfo* gpFileSysInfo = nullptr;
NullFileDriver nulldrv;

namespace {

// The buffer in NewHandle is one byte longer, for the terminator.
constexpr int kMaxHandleName = 259; // "entry/name" built for a search-path open
constexpr const char* kBlockName = "File System";

// Rounds up to a multiple of `a`: 37 with 16 gives 48, and 32 stays 32.
int FsAlignUp(int n, int a) { return (n + a - 1) / a * a; }

struct FsLayout {
    int mSearchTable, mSearchText, mOps, mHandles, mDevices, mTotal;
};

// Works out where each table starts in the single block: state, search path pointers, search path
// text, operations, handles, devices. FILE_overhead and FILE_init both use it, so the size asked
// for and the size used agree. The offsets are multiples of 16 where records begin, which helps
// only if the block itself is 16-byte aligned.
FsLayout LayoutFor(const FILESYSOPTS& o) {
    FsLayout l;
    int at = FsAlignUp(static_cast<int>(sizeof(FileSysInfo)), 16);
    l.mSearchTable = at;
    at += static_cast<int>(sizeof(char*) * o.mNumSearchPaths);
    l.mSearchText = at;
    at += static_cast<int>(o.mSearchPathSize);
    at = FsAlignUp(at, 16);
    l.mOps = at;
    at += static_cast<int>(sizeof(FileOpSlot) * o.mNumOperations);
    at = FsAlignUp(at, 16);
    l.mHandles = at;
    at += static_cast<int>(sizeof(FILESYSHANDLE) * o.mNumHandles);
    at = FsAlignUp(at, 16);
    l.mDevices = at;
    at += static_cast<int>(sizeof(FILEDEVICE) * o.mNumDevices);
    l.mTotal = at + static_cast<int>(o.mNumDevices) + 16; // a byte per device and alignment slack, as the console's
    return l;
}

} // namespace

namespace ToviFile {

// The name must include the colon, as in "dvd:", because FILE_nametodevice compares it with the
// prefix up to and including the colon.
DeviceDriver::DeviceDriver(const char* name) { bSafeStrCpy(mName, name, kDeviceNameSize); }
DeviceDriver::~DeviceDriver() = default;
int DeviceDriver::Init() { return 1; }
void DeviceDriver::Restore() {}
// The base versions report that nothing was done, so a read-only driver need not override them.
unsigned long DeviceDriver::Write(long, const void*, unsigned long, DeviceDriver*, long) { return 0; }
s64 DeviceDriver::QueryLocation(long) { return 0; }
int DeviceDriver::Remove(const char*) { return 0; }
s64 DeviceDriver::Getspace() { return 0; }
const char* DeviceDriver::GetName() { return mName; }
// Zero means no preferred size, and ReadOperation then does not shorten its pieces.
unsigned long DeviceDriver::GetOptimalReadSize() { return 0; }

} // namespace ToviFile

namespace FileSysInternal {

void* Alloc(int size, const char* name, int alignment) {
    // Before FILE_init the allocator comes from the global options, afterwards from the copy the
    // system was started with.
    Uq::Allocator::IAllocator* a = gpFileSysInfo ? gpFileSysInfo->mOpts.mAllocator.Get() : gFileSysOpts.mAllocator.Get();
    Uq::TagValuePair align = {Uq::kTagAlignment, static_cast<uintptr_t>(alignment), nullptr};
    // The name tag comes first and links to the alignment tag only when an alignment was asked
    // for. Both live on the stack, which is enough for the length of the call.
    Uq::TagValuePair hints = {Uq::kTagName, reinterpret_cast<uintptr_t>(name), alignment > 0 ? &align : nullptr};
    return a->Alloc(static_cast<unsigned long>(size), hints);
}

void Free(void* p, int size) {
    if (!p) return;
    Uq::Allocator::IAllocator* a = gpFileSysInfo ? gpFileSysInfo->mOpts.mAllocator.Get() : gFileSysOpts.mAllocator.Get();
    a->Free(p, static_cast<unsigned long>(size));
}

// Opens a file through the driver and wraps it in a handle record. A null return alone does not
// mean failure: `found` is true with no handle for a probe, and false when the file is missing or
// no record is free.
FILESYSHANDLE* NewHandle(const char* name, unsigned mode, FILEDEVICE* device, bool* found) {
    FileSysInfo* info = gpFileSysInfo;
    *found = false;
    if (!info || !name) return nullptr;
    long location = 0;
    long dh = -1;
    FILEDEVICE* opened = nullptr;
    // Device 0 means that the name had no device of its own, so the search path is tried in order
    // and the first entry that opens wins.
    if (ToviFile::GetDeviceIndex(device) == 0) {
        char full[kMaxHandleName + 1];
        for (int i = 0; i < info->mNumSearchPaths && dh == -1; ++i) {
            const char* entry = info->mSearchPaths[i];
            FILEDEVICE* d = FILE_nametodevice(entry);
            // An entry that leads back to device 0 has no real device to open from, so it is
            // passed over.
            if (!d || ToviFile::GetDeviceIndex(d) == 0) continue;
            // The 1 is for the slash. With the entry "dvd:" a name of 254 characters just fits (4
            // + 1 + 254 = 259); with 255 this entry is skipped and the next one tried.
            if (bStrLen(entry) + 1 + bStrLen(name) > kMaxHandleName) {
                OSReport("file system: \"%s/\" and a name of %d characters are longer than %d; not opened: \"%.60s...\"\n",
                         entry, bStrLen(name), kMaxHandleName, name);
                continue;
            }
            bSNPrintf(full, sizeof(full), "%s/%s", entry, name);
            // The driver's Init has to run before its first Open, and the device found through the
            // search path may not have been used yet.
            d->Start();
            dh = d->mDriver->Open(full, static_cast<int>(mode), &location);
            if (dh != -1) opened = d;
        }
    } else {
        device->Start();
        dh = device->mDriver->Open(name, static_cast<int>(mode), &location);
        if (dh != -1) opened = device;
    }
    if (dh == -1) return nullptr;
    *found = true;
    if (mode & kFileModeProbe) {
        // A probe only wants to know that the file exists, so the driver's handle is closed at
        // once and no record is used.
        opened->mDriver->Close(dh);
        return nullptr;
    }
    info->mHandleMutex.Lock();
    FILESYSHANDLE* h = info->mFreeHandles.RemoveHead();
    info->mHandleMutex.Unlock();
    if (!h) {
        // Without a record nobody could close the driver's handle later, so it is closed here.
        opened->mDriver->Close(dh);
        OSReport("file system: no free file handle for \"%s\" (%u in use)\n", name, info->mOpts.mNumHandles);
        *found = false;
        return nullptr;
    }
    h->mDriverHandle = dh;
    h->mDevice = opened;
    h->mDriver = opened->mDriver;
    h->mSize = opened->mDriver->Getsize(dh);
    h->mPosition = 0;
    // A plain file is its own owner, so reads and writes can always go through mOwner.
    h->mOwner = h;
    // A non-zero location from the driver is the address of another handle that holds the data.
    // Operations then queue on that handle's device and share its position, while mDriver stays
    // the driver that opened the file.
    if (location != 0) {
        h->mOwner = reinterpret_cast<FILESYSHANDLE*>(location);
        h->mDevice = h->mOwner->mDevice;
    }
    return h;
}

void DeleteHandle(FILESYSHANDLE* h) {
    FileSysInfo* info = gpFileSysInfo;
    if (!h || !info) return;
    if (h->mDriver) h->mDriver->Close(h->mDriverHandle);
    // Cleared before it joins the free list, since the list link is kept in the record itself and
    // a later clear would wipe it.
    MEM_clear(h, sizeof(*h));
    info->mHandleMutex.Lock();
    info->mFreeHandles.AddHead(h);
    info->mHandleMutex.Unlock();
}

} // namespace FileSysInternal

// The block size FILE_init needs with the present options. Ask again after FILE_setopts, as the
// counts in the options change it.
int FILE_overhead() { return LayoutFor(gFileSysOpts).mTotal; }

bool FILE_isinitialised() { return gpFileSysInfo != nullptr; }

// The caller sets mSize first, and no more than that is written, so a caller with a shorter
// structure gets only the leading fields.
void FILE_getopts(FILESYSOPTS* opts) {
    if (!opts) return;
    u32 want = opts->mSize;
    if (want > kFileSysOptsSize) {
        MEM_clear(opts, static_cast<int>(kFileSysOptsSize));
        want = kFileSysOptsSize;
    }
    MEM_copy(opts, &gFileSysOpts, static_cast<int>(want));
}

void FILE_setopts(const FILESYSOPTS* opts) {
    if (!opts) return;
    u32 size = opts->mSize;
    if (size > kFileSysOptsSize) size = kFileSysOptsSize;
    // A shorter structure does not keep the old values of the fields it lacks: they become zero.
    if (size < kFileSysOptsSize) MEM_clear(&gFileSysOpts, static_cast<int>(kFileSysOptsSize));
    MEM_copy(&gFileSysOpts, opts, static_cast<int>(size));
    FileAlignTvp.mValue = gFileSysOpts.mFileAlignment;
}

// Builds the whole system in one block, either the caller's or one from the options' allocator. If
// it is already running, the call returns 1 and ignores its arguments.
int FILE_init(void* memory, int size) {
    if (gpFileSysInfo) return 1;
    const FILESYSOPTS opts = gFileSysOpts;
    FsLayout l = LayoutFor(opts);
    bool owns = memory == nullptr;
    if (owns) {
        if (!opts.mAllocator) {
            OSReport("FILE_init: no allocator in the options\n");
            return 0;
        }
        memory = opts.mAllocator->Alloc(static_cast<unsigned long>(l.mTotal),
                                        Uq::TagValuePair{Uq::kTagName, reinterpret_cast<uintptr_t>(kBlockName), nullptr});
        size = l.mTotal;
    } else if (size < l.mTotal || reinterpret_cast<uintptr_t>(memory) % 16 != 0) {
        OSReport("FILE_init: the block at %p (%d bytes) is too small or not 16-byte aligned; %d needed\n", memory, size,
                 l.mTotal);
        return 0;
    }
    MEM_clear(memory, l.mTotal);
    u8* base = static_cast<u8*>(memory);
    FileSysInfo* info = new (base) FileSysInfo();
    // From here on the system works from this copy; the table sizes must keep matching the layout
    // worked out from it.
    info->mOpts = opts;
    info->mBlock = memory;
    info->mBlockSize = size;
    info->mOwnsBlock = owns;
    info->mSearchPaths = reinterpret_cast<char**>(base + l.mSearchTable);
    info->mSearchText = reinterpret_cast<char*>(base + l.mSearchText);
    info->mOps = reinterpret_cast<FileOpSlot*>(base + l.mOps);
    info->mHandles = reinterpret_cast<FILESYSHANDLE*>(base + l.mHandles);
    info->mDevices = reinterpret_cast<FILEDEVICE*>(base + l.mDevices);

    info->mOpListMutex.Create();
    info->mHandleMutex.Create();
    // Added in index order, so the first device taken from the free list below gets index 0.
    for (u32 i = 0; i < opts.mNumOperations; ++i) info->mFreeOps.AddTail(new (&info->mOps[i]) FileOpSlot());
    for (u32 i = 0; i < opts.mNumHandles; ++i) info->mFreeHandles.AddTail(new (&info->mHandles[i]) FILESYSHANDLE());
    for (u32 i = 0; i < opts.mNumDevices; ++i) info->mFreeDevices.AddTail(new (&info->mDevices[i]) FILEDEVICE());
    // Starts at 1 because a counter of 0 on device 0 would make the id 0, which means failure.
    info->mOpCounter = 1;
    info->mCounterMutex.Create();
    // Set before the devices are added, because AddDevice and SetSearchPath work through this
    // pointer.
    gpFileSysInfo = info;

    // Must be the first device added: index 0 is treated elsewhere as the search path and as the
    // queue of synchronous devices.
    ToviFile::AddDevice(&nulldrv, 0);
    ToviFile::AddDevice(&RevDvd_fdd, 0);
    // Has to follow the device above, so that the lookup of the first entry below finds it.
    ToviFile::SetSearchPath("dvd:");
    if (info->mNumSearchPaths > 0) {
        if (FILEDEVICE* d = FILE_nametodevice(info->mSearchPaths[0])) d->Start();
    }
    SYSTEM_addexit(FILE_restore);
    return 1;
}

void FILE_restore() {
    FileSysInfo* info = gpFileSysInfo;
    if (!info) return;
    while (FILEDEVICE* d = info->mActiveDevices.Head()) ToviFile::RemoveDevice(static_cast<unsigned>(d - info->mDevices));
    // The devices are removed before this, which ends their workers, so no worker can still be
    // using these mutexes.
    info->mOpListMutex.Destroy();
    info->mHandleMutex.Destroy();
    info->mCounterMutex.Destroy();
    // The state lies inside the block being freed, so what the last step needs is copied out
    // before the destructor runs.
    void* block = info->mBlock;
    int blockSize = info->mBlockSize;
    bool owns = info->mOwnsBlock;
    Uq::Allocator::IAllocator* a = info->mOpts.mAllocator.Get();
    info->~FileSysInfo();
    // Cleared only now, because RemoveDevice and Free above still reach the state through it.
    gpFileSysInfo = nullptr;
    if (owns && a) a->Free(block, static_cast<unsigned long>(blockSize));
}

// Starts the device on first use; later calls return at once. It returns only when the worker is
// running, so the caller may use the queue straight away.
void FILEDEVICE::Start() {
    FileSysInfo* info = gpFileSysInfo;
    if (__atomic_load_n(&mRunning, __ATOMIC_ACQUIRE) || !info) return;
    // No thread and no signals are made for a synchronous device; its operations run on the worker
    // of device 0.
    if (mSynchronous) {
        __atomic_store_n(&mRunning, 1, __ATOMIC_RELEASE);
        mStarted = 1;
        mDriver->Init();
        return;
    }
    info->mOpListMutex.Lock();
    if (__atomic_load_n(&mRunning, __ATOMIC_ACQUIRE)) { // another thread started it while we waited
        info->mOpListMutex.Unlock();
        return;
    }
    mMutex.Create();
    SIGNAL_create(&mWork);
    SIGNAL_create(&mCompletion);
    mAtomic.Create();
    mCurrent = nullptr;
    // Priorities are stored in a byte, so 255 lets every operation through.
    mPriorityLimit = 255;
    mQuit = 0;
    // Init comes before the thread is made, so the worker never meets a driver that is not set up.
    mDriver->Init();
    mStarted = 1;
    int stackSize = static_cast<int>(info->mOpts.mStackSize);
    mStack = FileSysInternal::Alloc(stackSize, kBlockName, 32);
    if (!THREAD_create(&mThread, FileSysInternal::DeviceThreadProc, this, mStack, stackSize, 1)) {
        OSPanic(__FILE__, __LINE__, "file system: the worker of device \"%s\" cannot be created", mDriver->GetName());
    }
    while (!__atomic_load_n(&mRunning, __ATOMIC_ACQUIRE)) SIGNAL_wait(&mCompletion);
    // The mutex is held until the worker reports in, so two threads cannot both create one. The
    // worker sets mRunning before doing anything else and does not need this mutex for that.
    info->mOpListMutex.Unlock();
}

namespace ToviFile {

// Returns the index of the new device, or -1. The driver is kept by pointer and must outlive the
// device; its Init is left to Start.
int AddDevice(DeviceDriver* driver, unsigned flags) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || !driver) return -1;
    FILEDEVICE* d = info->mFreeDevices.RemoveHead();
    if (!d) {
        OSReport("file system: no device record free for \"%s\" (%u devices)\n", driver->GetName(), info->mOpts.mNumDevices);
        return -1;
    }
    // RemoveDevice destroys and clears a record, so it is constructed afresh each time it is used.
    new (d) FILEDEVICE();
    d->mDriver = driver;
    // Bit 0 of the flags makes the device synchronous.
    d->mSynchronous = (flags & 1) ? 1 : 0;
    info->mActiveDevices.AddTail(d);
    return static_cast<int>(d - info->mDevices);
}

void RemoveDevice(unsigned index) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || index >= info->mOpts.mNumDevices) return;
    FILEDEVICE* d = &info->mDevices[index];
    // Remove fails for a record that is not active, so removing the same device twice does
    // nothing.
    if (!info->mActiveDevices.Remove(d)) return;
    if (d->mRunning && !d->mSynchronous) {
        // The flag is set before the signal, so a sleeping worker sees it when it wakes. The wait
        // for the thread's exit must come before its signals, mutexes and stack are released.
        __atomic_store_n(&d->mQuit, 1, __ATOMIC_RELEASE);
        SIGNAL_set(&d->mWork);
        THREAD_waitexit(&d->mThread, 0);
        SIGNAL_destroy(&d->mWork);
        SIGNAL_destroy(&d->mCompletion);
        d->mMutex.Destroy();
        d->mAtomic.Destroy();
        FileSysInternal::Free(d->mStack, static_cast<int>(info->mOpts.mStackSize));
        d->mStack = nullptr;
    }
    // Restore is matched to Init: a device that was never started is not restored. This also
    // covers synchronous devices, which have no thread to stop.
    if (d->mStarted) d->mDriver->Restore();
    d->~FILEDEVICE();
    MEM_clear(d, sizeof(*d));
    info->mFreeDevices.AddHead(d);
}

// The index is the distance from the first record, so the pointer must point into the device
// table; only null is checked.
int GetDeviceIndex(const FILEDEVICE* device) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || !device) return -1;
    return static_cast<int>(device - info->mDevices);
}

FILEDEVICE* GetDevice(int index) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || index < 0 || index >= static_cast<int>(info->mOpts.mNumDevices)) return nullptr;
    return &info->mDevices[index];
}

// Splits a list separated by semicolons in place, in the system's own text buffer.
// "dvd:/data/;;host:" gives two entries, "dvd:/data" and "host:". A path that is too long leaves
// the old one as it was.
void SetSearchPath(const char* path) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || !path) return;
    int size = static_cast<int>(info->mOpts.mSearchPathSize);
    if (bStrLen(path) >= size) {
        OSReport("file system: a search path of %d characters is longer than %d; unchanged: \"%.60s...\"\n", bStrLen(path),
                 size - 1, path);
        return;
    }
    // The old text is wiped before the copy, so `path` must not point into it, as a string from
    // GetSearchPath does.
    MEM_clear(info->mSearchText, size);
    info->mNumSearchPaths = 0;
    bSafeStrCpy(info->mSearchText, path, size);
    char* p = info->mSearchText;
    while (*p) {
        char* start = p;
        while (*p && *p != ';') ++p;
        // Remembered here because the semicolon is about to be overwritten by the terminator.
        bool more = *p == ';';
        *p = '\0';
        int len = bStrLen(start);
        // One closing slash is dropped, since NewHandle puts its own between entry and name.
        if (len > 0 && (start[len - 1] == '/' || start[len - 1] == '\\')) start[--len] = '\0';
        if (len > 0) {
            if (info->mNumSearchPaths < static_cast<int>(info->mOpts.mNumSearchPaths)) {
                info->mSearchPaths[info->mNumSearchPaths++] = start;
            } else {
                OSReport("file system: search path entry \"%s\" dropped (%u entries at most)\n", start,
                         info->mOpts.mNumSearchPaths);
            }
        }
        if (more) ++p;
    }
}

void AddSearchLocation(const char* location, bool atFront) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || !location) return;
    // Room for the present path, the new entry, one separator and the terminator.
    int size = static_cast<int>(info->mOpts.mSearchPathSize) + bStrLen(location) + 2;
    char* text = static_cast<char*>(FileSysInternal::Alloc(size, "File System"));
    int at = 0;
    auto append = [&](const char* s) {
        // The separator goes in front of every entry but the first. Adding "host:" in front of
        // "dvd:" gives "host:;dvd:".
        if (at > 0) text[at++] = ';';
        for (; *s; ++s) text[at++] = *s;
        text[at] = '\0';
    };
    text[0] = '\0';
    if (atFront) append(location);
    for (int i = 0; i < info->mNumSearchPaths; ++i) append(info->mSearchPaths[i]);
    if (!atFront) append(location);
    // The text is built apart from the live buffer because SetSearchPath clears that first. If the
    // result is too long, the old path stays in force.
    SetSearchPath(text);
    FileSysInternal::Free(text, size);
}

int GetNumSearchPaths() { return gpFileSysInfo ? gpFileSysInfo->mNumSearchPaths : 0; }

const char* GetSearchPath(int index) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || index < 0 || index >= info->mNumSearchPaths) return nullptr;
    return info->mSearchPaths[index];
}

// Opens the file on the caller's thread without queueing an operation, reads two values and closes
// it. Both outputs are 0 when it fails.
int GetInfoFastByName(const char* name, unsigned mode, s64& location, s64& size) {
    location = 0;
    size = 0;
    FILEDEVICE* d = FILE_nametodevice(name);
    if (!d) d = GetDevice(0);
    bool found;
    FILESYSHANDLE* h = FileSysInternal::NewHandle(name, mode | kFileModeQuickInfo, d, &found);
    if (!h) return 0;
    location = h->mDriver->QueryLocation(h->mDriverHandle);
    size = h->mSize;
    FileSysInternal::DeleteHandle(h);
    return 1;
}

// Asks the driver for the location, while the size is the one stored at open. The handle stays
// open.
int GetInfoFastByHandle(FILESYSHANDLE* handle, s64& location, s64& size) {
    location = 0;
    size = 0;
    if (!handle || !handle->mDriver) return 0;
    location = handle->mDriver->QueryLocation(handle->mDriverHandle);
    size = handle->mSize;
    return 1;
}

} // namespace ToviFile

// Picks a device by the prefix of a name. An unknown prefix gives null, whereas a name with no
// prefix gives device 0 and so the search path.
FILEDEVICE* FILE_nametodevice(const char* name) {
    FileSysInfo* info = gpFileSysInfo;
    if (!info || !name) return nullptr;
    if (const char* colon = bStrChr(name, ':')) {
        // The length includes the colon: "dvd:/x" gives 4. Comparing lengths first stops a device
        // whose name merely begins the same way from matching, and case is ignored.
        int len = static_cast<int>(colon - name) + 1;
        for (FILEDEVICE* d = info->mActiveDevices.Head(); d; d = ToviStd::ListSingle<FILEDEVICE>::Next(d)) {
            const char* dn = d->mDriver->GetName();
            if (bStrLen(dn) == len && bStrNICmp(dn, name, len) == 0) return d;
        }
        return nullptr;
    }
    if (name[0] == '/' || name[0] == '\\') {
        const char* first = info->mNumSearchPaths > 0 ? info->mSearchPaths[0] : nullptr;
        // An entry that itself starts with a slash would make this function call itself without
        // end, so it is left out.
        if (first && first[0] != '/' && first[0] != '\\') {
            if (FILEDEVICE* d = FILE_nametodevice(info->mSearchPaths[0])) return d;
        }
        return &info->mDevices[0];
    }
    return &info->mDevices[0];
}
