// Test fixtures of the file system: a fresh heap and file system over a
// temporary disc directory in the disc's test mode, and a scriptable driver
// with in-memory files that records its calls and can hold reads back.
#pragma once
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap_test_support.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/host_disc_file_system.h"
#include "foundation/syslib/thread.h"
#include "platform/dvd.h"
#include "platform/host_disc.h"
#include "platform/os_report.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kltest {

namespace fs = std::filesystem;

// Byte i is i*7 + seed + i/251, cut to eight bits. The i/251 term keeps the sequence from
// repeating every 256 bytes: with seed 3, byte 0 is 3 and byte 256 is 1792 + 3 + 1 = 1796, which
// is 4. Data read from an offset wrong by 256 therefore doesn't compare equal.
inline std::string Pattern(size_t n, int seed = 3) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + seed + i / 251);
    return s;
}

// The stream is a temporary that closes at the end of its statement, so the file is complete on
// return. A file already there is replaced.
inline void WriteHostFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Everything OSReport prints while it lives.
class ReportCapture {
public:
    // The sink goes in before the text is cleared, and the text is shared by every capture. A
    // second capture made while one lives empties the first one's text, and captures must end in
    // reverse order for the right sink to come back.
    ReportCapture() : mOld(PlatformSetReportSink(Sink)) {
        std::lock_guard<std::mutex> lock(Lock());
        Text().clear();
    }
    ~ReportCapture() { PlatformSetReportSink(mOld); }
    std::string Get() const {
        std::lock_guard<std::mutex> lock(Lock());
        return Text();
    }

private:
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::string& Text() {
        static std::string s;
        return s;
    }
    // The sink is a plain function with no context argument, which is why text and lock are
    // static. The lock lets reports come from several threads.
    static void Sink(const char* text) {
        std::lock_guard<std::mutex> lock(Lock());
        Text() += text;
    }
    PlatformReportSink mOld;
};

// In-memory files under a device prefix. Opens, seeks and reads are recorded.
class TestDriver : public ToviFile::DeviceDriver {
public:
    // One read as it was asked for: the position before it and the requested size, not the bytes
    // delivered.
    struct ReadCall {
        std::string mFile;
        s64 mOffset;
        unsigned long mSize;
    };

    explicit TestDriver(const char* prefix) : DeviceDriver(prefix) {
        SIGNAL_create(&mEntered);
        SIGNAL_create(&mRelease);
    }

    // The name is given without the device prefix or a leading slash, because Open strips both
    // before it looks here: "data/a.bin" is kept as "DATA\A.BIN". No lock is taken, so files are
    // added before other threads use the driver.
    void AddFile(const std::string& name, const std::string& bytes) { mFiles[Fold(name)] = bytes; }

    // Folds the name, drops the prefix and then any leading backslashes, and looks up the rest.
    // With the prefix "test:", the name "test:/data/a.bin" becomes "DATA\A.BIN". A missing file
    // gives -1.
    long Open(const char* name, int mode, long* location) override {
        std::string n = Fold(name);
        std::string prefix = Fold(mName);
        if (n.compare(0, prefix.size(), prefix) == 0) n.erase(0, prefix.size());
        while (!n.empty() && n[0] == '\\') n.erase(0, 1);
        std::lock_guard<std::mutex> lock(mLock);
        // Recorded before the checks below, so opens that fail are counted too.
        mOpens.push_back({n, mode});
        if (mode == 1 && mFailing.count(n)) return -1;
        auto it = mFiles.find(n);
        if (it == mFiles.end()) return -1;
        if (mLocation) *location = mLocation;
        // Slots are only ever appended and the handle is the slot number plus one, so the first
        // open returns 1 and 0 is never a valid handle.
        mHandles.push_back({it->first, 0});
        return static_cast<long>(mHandles.size());
    }
    void Close(long h) override {
        std::lock_guard<std::mutex> lock(mLock);
        ++mCloses;
        // The slot stays in place; erasing it would shift the numbers of the handles opened later.
        mHandles[static_cast<size_t>(h - 1)].mName.clear();
    }
    unsigned long Read(long h, void* buffer, unsigned long size, DeviceDriver* ownerDriver, long) override {
        // The gate and the latency come before mLock is taken, so a read held here doesn't block
        // opens, seeks or Reads() on other threads.
        if (mGatedReads.load() > 0) {
            --mGatedReads;
            SIGNAL_set(&mEntered);
            SIGNAL_wait(&mRelease);
        }
        if (const int ms = mReadLatencyMs.load()) THREAD_yield(ms);
        std::lock_guard<std::mutex> lock(mLock);
        Handle& hd = mHandles[static_cast<size_t>(h - 1)];
        // Reached only once the gate has let go, so a held read doesn't show in Reads() yet.
        mReads.push_back({hd.mName, hd.mPosition, size});
        mReadThreads.push_back(OSGetCurrentThread());
        mOwnerDrivers.push_back(ownerDriver);
        const std::string& data = mFiles[hd.mName];
        s64 avail = static_cast<s64>(data.size()) - hd.mPosition;
        // The read is cut at the end of the file. With 100 bytes and the position at 90, a request
        // for 32 returns 10 and the next returns 0; a position past the end makes avail negative
        // and also returns 0.
        unsigned long n = avail <= 0 ? 0 : (static_cast<s64>(size) < avail ? size : static_cast<unsigned long>(avail));
        if (n > 0) std::memcpy(buffer, data.data() + hd.mPosition, n);
        hd.mPosition += static_cast<s64>(n);
        return n;
    }
    unsigned long Write(long h, const void* buffer, unsigned long size, DeviceDriver*, long) override {
        std::lock_guard<std::mutex> lock(mLock);
        Handle& hd = mHandles[static_cast<size_t>(h - 1)];
        std::string& data = mFiles[hd.mName];
        // Writing past the end grows the file, and resize fills any gap with zeros: 8 bytes at
        // position 8 of a 10-byte file make it 16 long.
        if (static_cast<s64>(data.size()) < hd.mPosition + static_cast<s64>(size)) data.resize(hd.mPosition + size);
        std::memcpy(&data[static_cast<size_t>(hd.mPosition)], buffer, size);
        hd.mPosition += static_cast<s64>(size);
        return size;
    }
    // Only whence 0 moves the position; any other value just returns the current one. The position
    // isn't checked against the file's size, and each call counts in mSeeks.
    s64 Seek(long h, s64 position, int whence, DeviceDriver*, long) override {
        std::lock_guard<std::mutex> lock(mLock);
        ++mSeeks;
        Handle& hd = mHandles[static_cast<size_t>(h - 1)];
        if (whence == 0) hd.mPosition = position;
        return hd.mPosition;
    }
    s64 Getsize(long h) override {
        std::lock_guard<std::mutex> lock(mLock);
        return static_cast<s64>(mFiles[mHandles[static_cast<size_t>(h - 1)].mName].size());
    }
    // Locations rise with the handle number, so files lie on the pretend disc in the order they
    // were opened.
    s64 QueryLocation(long h) override { return 4096 * h; }
    unsigned long GetOptimalReadSize() override { return mOptimal; }

    // Faults: every read first waits ms; opens of the named file for reading
    // its bytes (mode 1, not those asking only its size) fail.
    void SetReadLatency(int ms) { mReadLatencyMs = ms; }
    void FailReadsOf(const std::string& name) {
        std::lock_guard<std::mutex> lock(mLock);
        mFailing.insert(Fold(name));
    }
    void ClearFailures() {
        std::lock_guard<std::mutex> lock(mLock);
        mFailing.clear();
    }

    // The next n reads stop on entry until Release; WaitEntered waits for one to arrive.
    void Gate(int n) { mGatedReads = n; }
    void WaitEntered() { SIGNAL_wait(&mEntered); }
    void Release() { SIGNAL_set(&mRelease); }

    // Returns a copy made under the lock, so a test can look at it while reads go on.
    std::vector<ReadCall> Reads() {
        std::lock_guard<std::mutex> lock(mLock);
        return mReads;
    }
    int CountOpens(int mode) {
        std::lock_guard<std::mutex> lock(mLock);
        int n = 0;
        for (auto& o : mOpens)
            if (o.second == mode) ++n;
        return n;
    }

    std::map<std::string, std::string> mFiles;
    std::vector<std::pair<std::string, int>> mOpens;
    // This list and mOwnerDrivers get one entry per read together with mReads, so the same index
    // in all three describes the same read.
    std::vector<OSThread*> mReadThreads;
    std::vector<DeviceDriver*> mOwnerDrivers;
    int mCloses = 0;
    int mSeeks = 0;
    unsigned long mOptimal = 0;
    long mLocation = 0; // reported by Open when set

private:
    // mName is the key into mFiles, with the prefix already gone.
    struct Handle {
        std::string mName;
        s64 mPosition;
    };
    // Makes names compare without regard to ASCII case or slash direction. Every name used as a
    // key passes through here.
    static std::string Fold(std::string s) {
        for (char& c : s) {
            if (c == '/') c = '\\';
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return s;
    }
    std::mutex mLock;
    std::vector<Handle> mHandles;
    std::vector<ReadCall> mReads;
    // Atomic because Read looks at the gate and the latency before it holds mLock.
    std::atomic<int> mGatedReads{0};
    std::atomic<int> mReadLatencyMs{0};
    std::set<std::string> mFailing;
    SIGNAL mEntered, mRelease;
};

// A fresh heap and a running file system (32 handles, 64 operations) over a
// temporary disc directory, in the disc's test mode.
class FileSystemFixture : public ::testing::Test {
protected:
    // The order matters: the heap must exist before the file system takes gMemoryAllocator, and
    // the options are saved before StartHostDiscFileSystem overwrites them.
    void SetUp() override {
        bMemoryResetForTests();
        ASSERT_TRUE(PlatformArenaInit(TestArenaConfig()));
        THREAD_init();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A name of its own: the same test may run at once in another build directory.
        mDisc = fs::temp_directory_path() / (std::string("kl_fs_") + info->test_suite_name() + "_" + info->name() + "_" +
                                             std::to_string(std::random_device()()));
        fs::remove_all(mDisc);
        fs::create_directories(mDisc);
        // The size is filled in before the call, as StartHostDiscFileSystem does with its own
        // record.
        mSavedOptions.mSize = kFileSysOptsSize;
        FILE_getopts(&mSavedOptions);
        char err[256];
        ASSERT_TRUE(StartHostDiscFileSystem(mDisc, err, sizeof(err), 32, 64)) << err;
    }
    // Undoes SetUp backwards: the file system stops before the heap it allocates from is reset,
    // and the folder goes last, when nothing reads from it.
    void TearDown() override {
        StopHostDiscFileSystem();
        FILE_setopts(&mSavedOptions); // the next test of the process starts from the system's own options
        bMemoryResetForTests();
        fs::remove_all(mDisc);
    }
    void DiscFile(const std::string& name, const std::string& bytes) { WriteHostFile(mDisc / name, bytes); }

    fs::path mDisc;
    FILESYSOPTS mSavedOptions;
};

} // namespace kltest
