// Disc calls over the host disc directory. Entry numbers are handed out as
// paths are first converted and stay valid while the disc root is unchanged.
// On the host a drive thread serves reads in priority order; in test mode
// reads complete inside the call unless a latency or a hold is injected.
#include "platform/dvd.h"

#include "platform/host_disc.h"
#include "platform/host_path_internal.h"
#include "platform/os_power.h"
#include "platform/os_report.h"

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Drive {
    std::mutex mLock; // guards everything below
    std::string mRoot; // the root the entry table belongs to
    std::vector<std::string> mEntryPaths;
    std::unordered_map<std::string, s32> mByPath; // host path -> entry
    std::unordered_map<std::string, s32> mByName; // folded console name -> entry

    u64 mSerial = 0;
    // Host mode: the drive thread's queue, most urgent first, then oldest.
    std::vector<DVDCommandBlock*> mQueue;
    std::condition_variable mWork;
    bool mThreadStarted = false;
    int mInFlight = 0;
    // Modelled timing: the transfer the drive is serving, null when idle.
    bool mModelled = false;
    DVDCommandBlock* mActive = nullptr;

    // Test mode.
    bool mTest = false;
    OSTime mLatency = 0;
    bool mHold = false;
    std::vector<DVDCommandBlock*> mHeld;
    s32 mStatus = kDvdDriveReady;
    int mStatusPolls = 0; // -1: until changed
    std::vector<std::pair<s32, int>> mStatusQueue; // states that follow, with their polls
    int mPolls = 0;
    int mOpens = 0;
    std::vector<PlatformDvdTransfer> mTransfers;
};

// Never destroyed: the drive thread may still wait on it while the process exits.
Drive& TheDrive() {
    static Drive* sDrive = new Drive;
    return *sDrive;
}

typedef std::unique_lock<std::mutex> Guard;

DVDFileInfo* FileOf(DVDCommandBlock* block) { return reinterpret_cast<DVDFileInfo*>(block); }
static_assert(offsetof(DVDFileInfo, mBlock) == 0);

// Forgets the entry table when the disc root has changed since it was built.
void SyncRoot(Drive& d) {
    const char* root = PlatformDiscGetRoot();
    if (d.mRoot == root) return;
    d.mRoot = root;
    d.mEntryPaths.clear();
    d.mByPath.clear();
    d.mByName.clear();
}

std::string FoldName(const char* path) {
    std::string key;
    for (const char* p = path; *p; ++p) {
        char c = *p;
        if (c == '\\') c = '/';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '/' && (key.empty() || key.back() == '/')) continue;
        key.push_back(c);
    }
    while (!key.empty() && key.back() == '/') key.pop_back();
    return key;
}

// Reads the block's transfer from the host file and calls its callback.
void Deliver(DVDCommandBlock* block) {
    DVDFileInfo* fi = FileOf(block);
    s32 result = block->mLength;
    ssize_t got = pread(fi->mHostFile, block->mAddress, static_cast<size_t>(block->mLength), block->mOffset);
    if (got < 0) {
        result = -1;
    } else if (got < block->mLength) {
        std::memset(static_cast<u8*>(block->mAddress) + got, 0, static_cast<size_t>(block->mLength - got));
    }
    DVDCallback callback = block->mCallback;
    {
        Drive& d = TheDrive();
        Guard lock(d.mLock);
        block->mState = 0;
        --d.mInFlight;
    }
    if (callback) callback(result, fi);
}

void DriveThread() {
    Drive& d = TheDrive();
    for (;;) {
        DVDCommandBlock* block;
        {
            Guard lock(d.mLock);
            d.mWork.wait(lock, [&d] { return !d.mQueue.empty(); });
            block = d.mQueue.front();
            d.mQueue.erase(d.mQueue.begin());
            block->mState = 2;
        }
        Deliver(block);
    }
}

void LatencyAlarm(OSAlarm* alarm, OSContext*) { Deliver(static_cast<DVDCommandBlock*>(OSGetAlarmUserData(alarm))); }

void ModelledDone(OSAlarm* alarm, OSContext*);

// Modelled timing: starts the most urgent queued transfer when the drive is idle.
void StartNextModelled(Drive& d, Guard& lock) {
    if (d.mActive || d.mQueue.empty()) return;
    DVDCommandBlock* block = d.mQueue.front();
    d.mQueue.erase(d.mQueue.begin());
    block->mState = 2;
    d.mActive = block;
    OSTime ticks = PlatformDvdModelTicks(block->mLength);
    lock.unlock();
    OSCreateAlarm(&block->mAlarm);
    OSSetAlarmUserData(&block->mAlarm, block);
    OSSetAlarm(&block->mAlarm, ticks, ModelledDone);
    lock.lock();
}

void ModelledDone(OSAlarm* alarm, OSContext*) {
    Drive& d = TheDrive();
    {
        Guard lock(d.mLock);
        d.mActive = nullptr;
    }
    Deliver(static_cast<DVDCommandBlock*>(OSGetAlarmUserData(alarm)));
    Guard lock(d.mLock);
    StartNextModelled(d, lock);
}

} // namespace

namespace {
std::atomic<bool> sTraceOpens{false};

// A host path under the root as the reports name it (relative to the disc). Under the lock.
std::string DiscName(const Drive& d, const std::string& path) {
    if (path.compare(0, d.mRoot.size(), d.mRoot) == 0 && path.size() > d.mRoot.size()) return path.substr(d.mRoot.size() + 1);
    return path;
}
} // namespace

void PlatformDvdTraceOpens(bool on) { sTraceOpens = on; }

namespace {
// The console's drive holds a command while its disc is out and carries it
// out once the disc is back; a host file asked for while the disc directory
// is away waits for it the same way, a field at a time, so that it is found
// (as in a replay, whose disc never went away) rather than missing for good.
// The power button ends the wait: the player has given up on the disc.
std::atomic<int> sDiscWaits{0};
void WaitForHostDisc() {
    ++sDiscWaits;
    while (!PlatformDvdHostDiscPresent() && !PlatformPowerButtonWasPressed()) {
        timespec field{0, 16666667};
        nanosleep(&field, nullptr);
    }
}
} // namespace

int PlatformDvdHostDiscWaits() { return sDiscWaits; }

s32 DVDConvertPathToEntrynum(const char* path) {
    if (!path) return -1;
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    SyncRoot(d);
    std::string key = FoldName(path);
    auto known = d.mByName.find(key);
    if (known != d.mByName.end()) return known->second;
    if (!PlatformDvdHostDiscPresent()) {
        lock.unlock();
        WaitForHostDisc();
        lock.lock();
        SyncRoot(d);
    }
    std::string hostPath, fault;
    PlatformHostPath::Result r = PlatformHostPath::ResolveInside(d.mRoot, path, false, hostPath, fault);
    if (r == PlatformHostPath::Result::kRefused) {
        lock.unlock();
        OSReport("disc: refused \"%s\": %s\n", path, fault.c_str());
        return -1;
    }
    if (r != PlatformHostPath::Result::kFound) {
        // Traced too: a file that is asked for and missing changes a run as
        // much as one that is read, so a trace that names neither shows the
        // run could not tell the file was there.
        if (sTraceOpens) {
            lock.unlock();
            OSReport("disc: looked up %s: none\n", path);
        }
        return -1;
    }
    auto it = d.mByPath.find(hostPath);
    s32 entry;
    if (it != d.mByPath.end()) {
        entry = it->second;
    } else {
        entry = static_cast<s32>(d.mEntryPaths.size());
        d.mEntryPaths.push_back(hostPath);
        d.mByPath.emplace(hostPath, entry);
    }
    d.mByName.emplace(key, entry);
    return entry;
}

bool DVDFastOpen(s32 entrynum, DVDFileInfo* fileInfo) {
    if (!fileInfo) return false;
    std::memset(fileInfo, 0, sizeof(*fileInfo));
    fileInfo->mEntry = -1;
    fileInfo->mHostFile = -1;
    Drive& d = TheDrive();
    std::string path;
    {
        Guard lock(d.mLock);
        SyncRoot(d);
        if (entrynum < 0 || entrynum >= static_cast<s32>(d.mEntryPaths.size())) return false;
        path = d.mEntryPaths[static_cast<size_t>(entrynum)];
    }
    std::string name;
    {
        Guard lock(d.mLock);
        name = DiscName(d, path);
    }
    // Checked before opening: a FIFO would block the open, a device would read without end.
    struct stat st;
    int statted = ::stat(path.c_str(), &st);
    if (statted != 0 && errno == ENOENT && !PlatformDvdHostDiscPresent()) {
        WaitForHostDisc();
        statted = ::stat(path.c_str(), &st);
    }
    if (statted != 0) {
        if (errno != ENOENT) OSReport("disc: %s: cannot be opened: %s\n", name.c_str(), strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        OSReport("disc: %s: %s, not a file; refused\n", name.c_str(), S_ISDIR(st.st_mode)    ? "a directory"
                                                                   : S_ISFIFO(st.st_mode) ? "a FIFO"
                                                                   : S_ISSOCK(st.st_mode) ? "a socket"
                                                                                          : "a device");
        return false;
    }
    // Non-blocking, so that a FIFO put in its place since the check is found below, not waited on.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        OSReport("disc: %s: cannot be opened: %s\n", name.c_str(), strerror(errno));
        return false;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(0xFFFFFFFFu)) {
        OSReport("disc: %s: %s; refused\n", name.c_str(),
                 S_ISREG(st.st_mode) ? "larger than 4 GB, more than a disc file can be" : "not a file");
        close(fd);
        return false;
    }
    if (sTraceOpens) OSReport("disc: opened %s (%lld bytes)\n", name.c_str(), static_cast<long long>(st.st_size));
    fileInfo->mEntry = entrynum;
    fileInfo->mLength = static_cast<u32>(st.st_size);
    fileInfo->mHostFile = fd;
    Guard lock(d.mLock);
    if (d.mTest) ++d.mOpens;
    return true;
}

bool DVDClose(DVDFileInfo* fileInfo) {
    if (!fileInfo || fileInfo->mHostFile < 0) return false;
    close(fileInfo->mHostFile);
    fileInfo->mHostFile = -1;
    fileInfo->mEntry = -1;
    return true;
}

bool DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* address, s32 length, s32 offset, DVDCallback callback, s32 priority) {
    if (!fileInfo || fileInfo->mHostFile < 0) return false;
    if (reinterpret_cast<uintptr_t>(address) % 32 != 0)
        OSPanic(__FILE__, __LINE__, "DVDReadAsyncPrio: address %p is not 32-byte aligned", address);
    if (length <= 0 || length % 32 != 0)
        OSPanic(__FILE__, __LINE__, "DVDReadAsyncPrio: length %d is not a positive multiple of 32", length);
    if (offset < 0 || offset % 4 != 0)
        OSPanic(__FILE__, __LINE__, "DVDReadAsyncPrio: offset %d is not a multiple of 4", offset);
    Drive& d = TheDrive();
    DVDCommandBlock* block = &fileInfo->mBlock;
    if (sTraceOpens) {
        std::string name;
        {
            Guard lock(d.mLock);
            static std::vector<bool> sTracedReads; // a file's first read only: the trace stays short
            if (sTracedReads.size() < d.mEntryPaths.size()) sTracedReads.resize(d.mEntryPaths.size());
            const s32 entry = fileInfo->mEntry;
            if (entry >= 0 && size_t(entry) < d.mEntryPaths.size() && !sTracedReads[size_t(entry)]) {
                sTracedReads[size_t(entry)] = true;
                name = DiscName(d, d.mEntryPaths[size_t(entry)]);
            }
        }
        if (!name.empty()) OSReport("disc: read %s\n", name.c_str());
    }
    Guard lock(d.mLock);
    if (block->mState != 0) return false;
    block->mAddress = address;
    block->mLength = length;
    block->mOffset = offset;
    block->mPriority = priority;
    block->mCallback = callback;
    block->mState = 1;
    block->mSerial = ++d.mSerial;
    block->mNextHeld = nullptr;
    ++d.mInFlight;
    if (!d.mTest) {
        auto at = d.mQueue.begin();
        while (at != d.mQueue.end() && (*at)->mPriority <= priority) ++at;
        d.mQueue.insert(at, block);
        if (d.mModelled) {
            StartNextModelled(d, lock);
            return true;
        }
        if (!d.mThreadStarted) {
            d.mThreadStarted = true;
            std::thread(DriveThread).detach();
        }
        d.mWork.notify_one();
        return true;
    }
    d.mTransfers.push_back({fileInfo->mEntry, offset, length, priority, reinterpret_cast<u64>(address)});
    if (d.mHold) {
        d.mHeld.push_back(block);
        return true;
    }
    if (d.mLatency > 0) {
        OSTime latency = d.mLatency;
        lock.unlock();
        OSCreateAlarm(&block->mAlarm);
        OSSetAlarmUserData(&block->mAlarm, block);
        OSSetAlarm(&block->mAlarm, latency, LatencyAlarm);
        return true;
    }
    lock.unlock();
    Deliver(block);
    return true;
}

namespace {
std::atomic<int> sToldDiscPresent{-1}; // -1: never told, the host is looked at live
} // namespace

bool PlatformDvdHostDiscPresent() {
    // A disc directory that went away (unmounted, removed) is a drive without its disc.
    const char* root = PlatformDiscGetRoot();
    struct stat st;
    return !*root || (::stat(root, &st) == 0 && S_ISDIR(st.st_mode));
}

void PlatformDvdTellDiscPresent(bool present) { sToldDiscPresent = present ? 1 : 0; }

s32 DVDGetDriveStatus() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    if (!d.mTest) {
        const int told = sToldDiscPresent;
        if (told >= 0 ? told == 0 : !PlatformDvdHostDiscPresent()) return kDvdDriveNoDisc;
        return d.mInFlight > 0 ? kDvdDriveBusy : kDvdDriveReady;
    }
    ++d.mPolls;
    while (d.mStatusPolls == 0 && !d.mStatusQueue.empty()) {
        d.mStatus = d.mStatusQueue.front().first;
        d.mStatusPolls = d.mStatusQueue.front().second;
        d.mStatusQueue.erase(d.mStatusQueue.begin());
    }
    if (d.mStatusPolls == 0) return kDvdDriveReady;
    if (d.mStatusPolls > 0) --d.mStatusPolls;
    return d.mStatus;
}

void PlatformDvdModelTiming(bool on) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mModelled = on;
}

bool PlatformDvdIsModelTiming() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    return d.mModelled;
}

void PlatformDvdSetTestMode(bool on) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mTest = on;
    sToldDiscPresent = -1;
    d.mLatency = 0;
    d.mHold = false;
    d.mHeld.clear();
    d.mStatus = kDvdDriveReady;
    d.mStatusPolls = 0;
    d.mStatusQueue.clear();
    d.mPolls = 0;
    d.mOpens = 0;
    d.mTransfers.clear();
}

bool PlatformDvdIsTestMode() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    return d.mTest;
}

void PlatformDvdSetLatency(OSTime ticks) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mLatency = ticks > 0 ? ticks : 0;
}

void PlatformDvdHoldCompletions(bool hold) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mHold = hold;
}

int PlatformDvdHeldCompletions() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    return static_cast<int>(d.mHeld.size());
}

bool PlatformDvdReleaseCompletion(int index) {
    Drive& d = TheDrive();
    DVDCommandBlock* block;
    {
        Guard lock(d.mLock);
        if (index < 0 || index >= static_cast<int>(d.mHeld.size())) return false;
        block = d.mHeld[static_cast<size_t>(index)];
        d.mHeld.erase(d.mHeld.begin() + index);
    }
    Deliver(block);
    return true;
}

void PlatformDvdSetDriveStatus(s32 status, int polls) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mStatus = status;
    d.mStatusPolls = polls < 0 ? -1 : polls;
    d.mStatusQueue.clear();
}

void PlatformDvdQueueDriveStatus(s32 status, int polls) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mStatusQueue.emplace_back(status, polls < 0 ? -1 : polls);
}

int PlatformDvdStatusPolls() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    return d.mPolls;
}

int PlatformDvdTransferCount() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    return static_cast<int>(d.mTransfers.size());
}

PlatformDvdTransfer PlatformDvdGetTransfer(int index) {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    if (index < 0 || index >= static_cast<int>(d.mTransfers.size())) return PlatformDvdTransfer{-1, 0, 0, 0, 0};
    return d.mTransfers[static_cast<size_t>(index)];
}

void PlatformDvdClearTransfers() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    d.mTransfers.clear();
}

int PlatformDvdOpenCount() {
    Drive& d = TheDrive();
    Guard lock(d.mLock);
    return d.mOpens;
}

namespace {
DVDDiskID sDiskID = {{'R', 'K', 'B', 'P'}, {'0', '1'}, 0, 0};
bool sAutoFatal = true;
int sDiskChecks = 0;
} // namespace

void DVDInit() {}
DVDDiskID* DVDGetCurrentDiskID() { return &sDiskID; }
void DVDSetAutoFatalMessaging(bool on) { sAutoFatal = on; }
bool DVDGetAutoFatalMessaging() { return sAutoFatal; }

bool DVDCheckDiskAsync(DVDCommandBlock*, void (*callback)(s32, DVDCommandBlock*)) {
    ++sDiskChecks;
    // The host's disc is the one it was started with: the check ends at once.
    if (callback) callback(1, nullptr);
    return true;
}
int PlatformDvdDiskChecks() { return sDiskChecks; }
