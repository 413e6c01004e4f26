// The pack-file device: loading the directory and the pack list, finding the
// nearest copy of a file, and reading packed files through the pack's driver.
#include "foundation/syslib/pack_device.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"
#include "foundation/base/endian.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/base/text_command.h"
#include "foundation/files/bfile.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "foundation/syslib/file_system.h"
#include "platform/os_report.h"

#include <new>

namespace {

// Serves files stored inside larger pack files, using a directory of records held in memory.
// Loading puts the records into native byte order and opens the listed packs; Open hashes a name,
// picks a copy and builds an OpenGiantFile in a pool slot, whose address is the handle the other
// calls take. Read turns the file's position into an offset in the pack and passes the transfer to
// the pack's driver. Reads also move the last disc sector, which steers the copy that later opens
// choose. Init must run before Open can succeed, since it makes the slot pool.
constexpr int kPackFilePriority = 100;

struct SwapWord {
    void operator()(u32& w) { bPlatEndianSwap(&w); }
};

// The methods test a handle only for 0, so the -1 of a failed Open must not be passed to them.
OpenGiantFile* FileOf(long handle) { return reinterpret_cast<OpenGiantFile*>(handle); }

} // namespace

GiantFileDriver* GiantFileDriver::sInstance = nullptr;

// Copies what it needs from the entry. The size widens from u32 to s64, which keeps the
// subtraction in Read signed.
OpenGiantFile::OpenGiantFile(const bFileDirectoryEntry& entry, const char* name)
    : mName(bAllocateSharedString(name)), mHash(entry.mHash), mPackIndex(entry.mPackIndex),
      mPackSector(entry.mPackSector), mDiscSector(entry.mDiscSector), mSize(entry.mSize), mPosition(0) {}

OpenGiantFile::~OpenGiantFile() { bFreeSharedString(mName); }

GiantFileDriver::GiantFileDriver() : DeviceDriver(kPackDeviceName) {}

// Deleting the pool runs no OpenGiantFile destructors, so files are to be closed first, or their
// shared names stay allocated.
GiantFileDriver::~GiantFileDriver() {
    for (FILESYSHANDLE*& pack : mPacks) {
        if (pack) FILESYS_closesync(pack, kPackFilePriority);
        pack = nullptr;
    }
    bFree(mEntries);
    bDeleteSlotPool(mOpenFiles);
}

GiantFileDriver* GiantFileDriver::Create(const char* directoryFile, const char* folder) {
    if (sInstance) return nullptr;
    // Placement new on bMalloc memory: every teardown has to pair an explicit destructor call with
    // bFree, as below and in Destroy.
    GiantFileDriver* driver = new (bMalloc(static_cast<int>(sizeof(GiantFileDriver)), 0)) GiantFileDriver();
    if (!driver->LoadGiantFiles(directoryFile, folder)) {
        driver->~GiantFileDriver();
        bFree(driver);
        return nullptr;
    }
    sInstance = driver;
    return driver;
}

GiantFileDriver* GiantFileDriver::Get() { return sInstance; }

void GiantFileDriver::Destroy() {
    if (!sInstance) return;
    sInstance->~GiantFileDriver();
    bFree(sInstance);
    sInstance = nullptr;
}

int GiantFileDriver::LoadGiantFiles(const char* directoryFile, const char* folder) {
    bFile* dir = bOpen(directoryFile, BFILE_OPEN_READ);
    if (!dir) return 0;
    const int size = bFileSize(dir);
    // Integer division drops a partial record at the end: a 100-byte file gives 4 records, and 96
    // bytes are read.
    mNumEntries = size / static_cast<int>(sizeof(bFileDirectoryEntry));
    if (mNumEntries > 0) {
        const int bytes = mNumEntries * static_cast<int>(sizeof(bFileDirectoryEntry));
        mEntries = static_cast<bFileDirectoryEntry*>(bMalloc(bytes, 0));
        bRead(dir, mEntries, bytes);
        SwapWord swap;
        for (int i = 0; i < mNumEntries; ++i) Fields(swap, mEntries[i]);
    }
    bClose(dir);

    char listName[kPackPathSize * 2];
    bSNPrintf(listName, sizeof(listName), kPackListFormat, folder);
    // Without a list the load still succeeds; all slots are empty, so every Open fails.
    if (!bFileExists(listName)) return 1;
    VezevEdozer list(listName, false);
    for (int slot = 0; slot < kNumPackSlots; ++slot) {
        const char* command = list.GetNextCommand();
        // A command that is not a pack entry still uses up its slot, because the directory's pack
        // indices count commands, not packs.
        if (!command || bStrICmp(command, kPackSlotCommand) != 0) continue;
        const char* packName = list.GetNextArgument();
        if (!packName) continue;
        // Leaves room for the terminator: a 4-character folder takes a pack name of up to 59
        // characters.
        if (bStrLen(folder) + bStrLen(packName) >= kPackPathSize) {
            // A cut path could name another file: the slot stays empty.
            OSReport("%s: pack %d \"%s%s\" is longer than %d characters; slot left empty\n", listName, slot, folder,
                     packName, kPackPathSize - 1);
            continue;
        }
        bSNPrintf(mPackPaths[slot], kPackPathSize, "%s%s", folder, packName);
        // The path is stored before this test, so GetPackPath can name a pack whose handle is
        // null.
        if (FILESYS_existssync(mPackPaths[slot], kPackFilePriority))
            mPacks[slot] = FILESYS_opensync(mPackPaths[slot], kFileModeRead, kPackFilePriority);
    }
    return 1;
}

int GiantFileDriver::Init() {
    mPoolMutex.Create();
    // A repeated call keeps the pool, and with it the records of files still open.
    if (!mOpenFiles) mOpenFiles = bNewSlotPool(static_cast<int>(sizeof(OpenGiantFile)), kNumOpenFiles, "GiantFileDriver", 0);
    SetLastDiscSector(0);
    return 1;
}

FILESYSHANDLE* GiantFileDriver::GetPackHandle(int slot) const {
    return slot >= 0 && slot < kNumPackSlots ? mPacks[slot] : nullptr;
}

int GiantFileDriver::CountOpenFiles() const { return mOpenFiles ? mOpenFiles->CountAllocatedSlots() : 0; }

// Bisects to the first record with the name's hash, then walks the run of equal hashes for the
// nearest copy. This relies on the records being sorted by mHash.
const bFileDirectoryEntry* GiantFileDriver::FindDirectoryEntry(const char* name) const {
    if (mNumEntries <= 0 || !name) return nullptr;
    const u32 hash = bFileGetFilenameHash(name);
    int lo = 0, hi = mNumEntries - 1, first = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const u32 h = mEntries[mid].mHash;
        // A match whose left neighbour also matches sends the search further left. Looking for 9
        // in 5 9 9 9 12, index 2 matches but so does index 1, so hi becomes 1; index 0 is too
        // small, and index 1 is then the first.
        if (h < hash) lo = mid + 1;
        else if (h > hash || (mid > 0 && mEntries[mid - 1].mHash == hash)) hi = mid - 1;
        else {
            first = mid;
            break;
        }
    }
    if (first < 0) return nullptr;
    const s64 last = GetLastDiscSector();
    int best = first;
    s64 bestDistance = -1;
    for (int i = first; i < mNumEntries && mEntries[i].mHash == hash; ++i) {
        // Widened before subtracting, as a copy lying before the last sector would wrap around in
        // u32.
        s64 d = static_cast<s64>(mEntries[i].mDiscSector) - last;
        if (d < 0) d = -d;
        // The strict comparison keeps the earlier record on a tie: with the last sector at 25500,
        // copies at 1000 and 50000 are both 24500 away and the first stays.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return &mEntries[best];
}

long GiantFileDriver::Open(const char* name, int, long* location) {
    if (!name) return -1;
    // The directory's hashes are of names without device or leading slashes, so "GFIL:/fe/a.bin"
    // is looked up as "fe/a.bin".
    const int prefix = bStrLen(kPackDeviceName);
    if (bStrNICmp(name, kPackDeviceName, prefix) == 0) name += prefix;
    while (*name == '\\' || *name == '/') ++name;
    const bFileDirectoryEntry* entry = FindDirectoryEntry(name);
    // The cast turns an index of 0xFFFFFFFF into -1, which GetPackHandle answers with null, so
    // mPacks is indexed below only with a checked slot.
    if (!entry || GetPackHandle(static_cast<int>(entry->mPackIndex)) == nullptr) return -1;

    // The lock covers just the pool; once taken, the slot belongs to this call and is filled in
    // unlocked.
    mPoolMutex.Lock();
    void* slot = mOpenFiles ? bMalloc(mOpenFiles) : nullptr;
    mPoolMutex.Unlock();
    if (!slot) return -1;
    OpenGiantFile* file = new (slot) OpenGiantFile(*entry, name);
    *location = reinterpret_cast<long>(mPacks[entry->mPackIndex]);
    return reinterpret_cast<long>(file);
}

void GiantFileDriver::Close(long handle) {
    OpenGiantFile* file = FileOf(handle);
    if (!file) return;
    // Destroyed before the slot goes back, since another Open may take it as soon as the lock is
    // released.
    file->~OpenGiantFile();
    mPoolMutex.Lock();
    bFree(mOpenFiles, file);
    mPoolMutex.Unlock();
}

// A pack read that comes back short is asked again, a bounded number of
// times: a record that runs past the end of its pack would otherwise keep the
// disc worker reading for ever. After the last attempt the short count goes
// back, which the file system takes as the end of the file.
unsigned long GiantFileDriver::Read(long handle, void* buffer, unsigned long size, ToviFile::DeviceDriver* packDriver,
                                    long packHandle) {
    OpenGiantFile* file = FileOf(handle);
    if (!file || !packDriver) return 0;
    const s64 left = file->mSize - file->mPosition;
    // At position 4096 of a 5000-byte file, a request for 2048 bytes shrinks to 904; at the end it
    // becomes 0.
    if (static_cast<s64>(size) > left) size = left > 0 ? static_cast<unsigned long>(left) : 0;
    // Set before the transfer, to the sector where the requested piece ends: 20480 bytes from the
    // start of a file at sector 47990 give 48000.
    SetLastDiscSector(file->mDiscSector + static_cast<u32>((file->mPosition + static_cast<s64>(size)) / kPackSectorSize));
    // Widened before multiplying, because a 32-bit product would overflow from sector 2097152, at
    // 4 GiB.
    const s64 at = static_cast<s64>(file->mPackSector) * kPackSectorSize + file->mPosition;
    const char* name = file->mName ? file->mName : "?";
    unsigned long got = 0;
    for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
        // Each attempt seeks again, since a short read may have moved the pack's position, and
        // refills the buffer from its start.
        packDriver->Seek(packHandle, at, 0, packDriver, packHandle);
        got = packDriver->Read(packHandle, buffer, size, packDriver, packHandle);
        if (got >= size) break;
        bReleasePrintf("bFile WARNING:  File read was incomplete.  Read %d/%d from %s\n", static_cast<int>(got),
                       static_cast<int>(size), name);
    }
    // Keeps the position from passing mSize.
    if (got > size) got = size;
    if (got < size)
        OSReport("%s: pack read at 0x%llX stayed incomplete after %d attempts: %lu of %lu bytes\n", name,
                 static_cast<unsigned long long>(at), kReadAttempts, got, size);
    file->mPosition += static_cast<s64>(got);
    return got;
}

// Negative positions are refused like those beyond the end: the next read
// would otherwise start before the file, inside another one.
s64 GiantFileDriver::Seek(long handle, s64 position, int, ToviFile::DeviceDriver*, long) {
    OpenGiantFile* file = FileOf(handle);
    if (!file) return 0;
    // The end itself is allowed. In a 10-byte file at position 4, a seek to 11 changes nothing and
    // returns 4.
    if (position >= 0 && position <= file->mSize) file->mPosition = position;
    return file->mPosition;
}

s64 GiantFileDriver::Getsize(long handle) {
    OpenGiantFile* file = FileOf(handle);
    return file ? file->mSize : 0;
}

s64 GiantFileDriver::QueryLocation(long handle) {
    OpenGiantFile* file = FileOf(handle);
    return file ? file->mPosition : 0;
}

int bInitGiantFileDriver(const char* directoryFile, const char* folder) {
    GiantFileDriver* driver = GiantFileDriver::Create(directoryFile, folder);
    if (!driver) return 0;
    if (ToviFile::AddDevice(driver, 0) < 0) {
        // Clears the instance so that a later call can create one again.
        GiantFileDriver::Destroy();
        return 0;
    }
    ToviFile::AddSearchLocation(kPackDeviceName, true);
    return 1;
}
