// The pack-file device "gfil:": files packed into a few large pack files,
// found by name hash in a directory that stays in memory. A file may be
// stored at several places on the disc; opens pick the copy nearest to where
// the disc last read. Packs stay open as disc files: an open reports the
// pack's handle as the file's location, so reads run on the disc's worker.
#pragma once
#include "foundation/syslib/device_driver.h"
#include "foundation/syslib/mutex.h"
#include "foundation/syslib/pack_format.h"

#include <atomic>

struct FILESYSHANDLE;
class SlotPool;

// A packed file while it is open, from the driver's slot pool.
struct OpenGiantFile {
    OpenGiantFile(const bFileDirectoryEntry& entry, const char* name);
    ~OpenGiantFile();

    const char* mName; // shared string
    u32 mHash;
    u32 mPackIndex;
    u32 mPackSector;
    u32 mDiscSector;
    s64 mSize;
    s64 mPosition;     // 0..mSize
};

class GiantFileDriver : public ToviFile::DeviceDriver {
public:
    static constexpr int kNumOpenFiles = 68;
    // A piece that stays short (a record running past the end of its pack)
    // is read this many times in all, then handed on short.
    static constexpr int kReadAttempts = 4;

    // Makes the instance and loads the directory and packs: null when an
    // instance exists already or the directory file is missing.
    static GiantFileDriver* Create(const char* directoryFile, const char* folder);
    static GiantFileDriver* Get(); // the instance, or null
    // Closes the packs and frees the instance; its device must be removed first.
    static void Destroy();

    int LoadGiantFiles(const char* directoryFile, const char* folder); // 0 when the directory is missing

    int Init() override; // the slot pool of open files and its mutex
    void Restore() override {}
    long Open(const char* name, int mode, long* location) override;
    void Close(long handle) override;
    unsigned long Read(long handle, void* buffer, unsigned long size, ToviFile::DeviceDriver* packDriver,
                       long packHandle) override;
    unsigned long Write(long, const void*, unsigned long, ToviFile::DeviceDriver*, long) override { return 0; }
    // Moves to position when it lies within the file (0 to the size); the origin is not used.
    s64 Seek(long handle, s64 position, int whence, ToviFile::DeviceDriver* packDriver, long packHandle) override;
    s64 Getsize(long handle) override;
    s64 QueryLocation(long handle) override; // the position
    int Remove(const char*) override { return 0; }
    s64 Getspace() override { return 0; }

    // The copy nearest the last disc sector read (the earlier on a tie), or null.
    const bFileDirectoryEntry* FindDirectoryEntry(const char* name) const;

    int GetNumEntries() const { return mNumEntries; }
    const char* GetPackPath(int slot) const { return slot >= 0 && slot < kNumPackSlots ? mPackPaths[slot] : nullptr; }
    FILESYSHANDLE* GetPackHandle(int slot) const; // null for an empty or missing slot
    u32 GetLastDiscSector() const { return mLastDiscSector.load(std::memory_order_relaxed); }
    void SetLastDiscSector(u32 sector) { mLastDiscSector.store(sector, std::memory_order_relaxed); }
    int CountOpenFiles() const;

private:
    GiantFileDriver();
    ~GiantFileDriver() override;

    bFileDirectoryEntry* mEntries = nullptr; // owned, bMalloc'd
    int mNumEntries = 0;
    char mPackPaths[kNumPackSlots][kPackPathSize] = {};
    FILESYSHANDLE* mPacks[kNumPackSlots] = {}; // null: empty or missing slot
    // Written by the disc worker after each read, read by opens without a lock:
    // it only steers the choice among copies.
    std::atomic<u32> mLastDiscSector{0};
    SlotPool* mOpenFiles = nullptr;
    ToviSystem::Mutex mPoolMutex;

    static GiantFileDriver* sInstance;
};

// Creates the driver, adds its device and puts "gfil:" in front of the search
// path. 1, or 0 when no driver was made.
int bInitGiantFileDriver(const char* directoryFile, const char* folder);
