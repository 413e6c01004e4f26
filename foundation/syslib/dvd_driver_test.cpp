// The disc device driver: how reads are split into drive transfers, the
// forms of names it accepts, and reads that wait while the drive cannot read.
#include "foundation/syslib/dvd_driver.h"
#include "foundation/syslib/file_system_internal.h"
#include "foundation/syslib/file_system_test_support.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>

using namespace kltest;

namespace {

// Checks the disc driver against a small disc of two files with known contents. The tests of
// splitting, names and handle counts call RevDvd_fdd directly and look at the platform's transfer
// log or the returned handles. The waiting and wake-up tests go through the file system instead,
// so that the device's worker does the reading while the test controls the clock and the drive
// status.
class DvdDriver : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        mData = Pattern(1000);
        DiscFile("GLOBAL/ATTRIBUTES.BIN", mData);
        DiscFile("BIG.BIN", mBig = Pattern(50000, 5));
    }
    std::string mData, mBig;
};

// Aligned so that mDestOffset alone decides a case's misalignment, and large enough for the
// 40,000-byte read with guard bytes on both sides.
alignas(32) u8 sDest[64 * 1024];

// The driver is called on the test thread here: test-mode transfers complete
// inside the platform call, so nothing else waits on the driver's queue.
TEST_F(DvdDriver, ReadsSplitIntoAlignedTransfersThroughTheBounceBufferOrStraightIn) {
    struct Transfer {
        s32 mOffset;
        s32 mLength;
        bool mDirect; // into the caller's memory rather than the bounce buffer
    };
    struct Case {
        const char* mWhat;
        const char* mFile;
        u32 mPosition;
        u32 mSize;
        u32 mDestOffset; // bytes past a 32-byte boundary
        u32 mExpected;   // bytes delivered
        // In drive order. For 100 bytes at 990 the read is clipped to 10; the end, 1000, rounds up
        // to 1024 and the start down to 960, giving one transfer of 64 bytes.
        std::vector<Transfer> mTransfers;
    } cases[] = {
        {"10 bytes at 100: one block", "GLOBAL\\ATTRIBUTES.BIN", 100, 10, 0, 10, {{96, 32, false}}},
        {"10 bytes across a block edge", "GLOBAL\\ATTRIBUTES.BIN", 90, 10, 0, 10, {{64, 64, false}}},
        {"1,000 at 0, aligned: 992 direct, the last 8 bounced", "GLOBAL\\ATTRIBUTES.BIN", 0, 1000, 0, 1000,
         {{0, 992, true}, {992, 32, false}}},
        {"at 40 into memory 8 past a boundary: the head block, then direct", "BIG.BIN", 40, 200, 8, 200,
         {{32, 32, false}, {64, 160, true}, {224, 32, false}}},
        {"offsets that differ: all bounced in 16 KB pieces", "BIG.BIN", 0, 40000, 8, 40000,
         {{0, 16384, false}, {16384, 16384, false}, {32768, 7232, false}}},
        {"past the end: clipped to the end", "GLOBAL\\ATTRIBUTES.BIN", 990, 100, 0, 10, {{960, 64, false}}},
        {"at the end: nothing", "GLOBAL\\ATTRIBUTES.BIN", 1000, 10, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::string path = std::string("dvd:/") + c.mFile;
        long h = RevDvd_fdd.Open(path.c_str(), 1, nullptr);
        ASSERT_NE(h, -1);
        const std::string& data = std::string(c.mFile) == "BIG.BIN" ? mBig : mData;
        // Seek returns the resulting position, so this both places the read and checks the move.
        EXPECT_EQ(RevDvd_fdd.Seek(h, c.mPosition, 0, nullptr, 0), c.mPosition);
        std::memset(sDest, 0xEE, sizeof(sDest));
        // Starting 64 bytes in leaves filler before the destination, so a write ahead of it shows
        // at dest[-1].
        u8* dest = sDest + 64 + c.mDestOffset;
        // Empties the log so that the count below covers this case's read alone.
        PlatformDvdClearTransfers();
        EXPECT_EQ(RevDvd_fdd.Read(h, dest, c.mSize, nullptr, 0), c.mExpected);
        EXPECT_EQ(std::memcmp(dest, data.data() + c.mPosition, c.mExpected), 0);
        EXPECT_EQ(dest[c.mExpected], 0xEE); // nothing beyond the bytes delivered
        EXPECT_EQ(dest[-1], 0xEE);
        // A move of 0 from the current position reads the position back: it must have advanced by
        // the bytes delivered, not by the size asked for.
        EXPECT_EQ(RevDvd_fdd.Seek(h, 0, 1, nullptr, 0), c.mPosition + c.mExpected);
        ASSERT_EQ(PlatformDvdTransferCount(), static_cast<int>(c.mTransfers.size()));
        for (size_t i = 0; i < c.mTransfers.size(); ++i) {
            PlatformDvdTransfer t = PlatformDvdGetTransfer(static_cast<int>(i));
            EXPECT_EQ(t.mOffset, c.mTransfers[i].mOffset) << i;
            EXPECT_EQ(t.mLength, c.mTransfers[i].mLength) << i;
            // A transfer is direct when its address falls inside the caller's range; the bounce
            // buffer lies elsewhere.
            bool direct = t.mAddress >= reinterpret_cast<u64>(dest) && t.mAddress < reinterpret_cast<u64>(dest) + c.mSize;
            EXPECT_EQ(direct, c.mTransfers[i].mDirect) << i;
            EXPECT_EQ(t.mAddress % 32, 0u) << i;
            EXPECT_EQ(t.mPriority, 2) << i;
        }
        RevDvd_fdd.Close(h);
    }
}

TEST_F(DvdDriver, PrefixedSlashedAndBackslashedNamesOpenTheSameEntry) {
    long a = RevDvd_fdd.Open("dvd:/GLOBAL/ATTRIBUTES.BIN", 1, nullptr);
    long b = RevDvd_fdd.Open("\\global\\attributes.bin", 1, nullptr);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    // Each open takes its own record, so the handles differ even though both names lead to one
    // disc entry.
    EXPECT_NE(a, b);
    auto* ha = reinterpret_cast<DvdFileHandle*>(a);
    auto* hb = reinterpret_cast<DvdFileHandle*>(b);
    EXPECT_EQ(ha->mFileInfo.mEntry, hb->mFileInfo.mEntry);
    EXPECT_EQ(RevDvd_fdd.Getsize(a), 1000);
    // Whence 2 subtracts its offset from the length: 1000 less 10.
    EXPECT_EQ(RevDvd_fdd.Seek(a, 10, 2, nullptr, 0), 990);
    // The prefix is matched with its case; without it the first character goes.
    EXPECT_EQ(RevDvd_fdd.Open("DVD:/GLOBAL/ATTRIBUTES.BIN", 1, nullptr), -1);
    // Without the prefix the driver looks for "LOBAL/ATTRIBUTES.BIN", which is not on the disc.
    EXPECT_EQ(RevDvd_fdd.Open("GLOBAL/ATTRIBUTES.BIN", 1, nullptr), -1);
    RevDvd_fdd.Close(a);
    RevDvd_fdd.Close(b);
}

TEST_F(DvdDriver, NamesThatLeaveTheDiscAreRefused) {
    fs::create_directories(mDisc.parent_path() / "outside");
    // The file really exists on the host, so a failed open means the name was turned down and not
    // merely that nothing was there.
    WriteHostFile(mDisc.parent_path() / "outside" / "secret.bin", "secret");
    ReportCapture capture;
    const char* names[] = {"dvd:/../outside/secret.bin", "\\GLOBAL\\..\\..\\outside\\secret.bin", "dvd:/c:/x"};
    for (const char* n : names) {
        EXPECT_EQ(RevDvd_fdd.Open(n, 1, nullptr), -1) << n;
        // The same names go through the file system as well, which must give a null handle.
        EXPECT_EQ(FILESYS_opensync(n, kFileModeRead, 100), nullptr) << n;
    }
    EXPECT_NE(capture.Get().find("refused"), std::string::npos);
    fs::remove_all(mDisc.parent_path() / "outside");
}

TEST_F(DvdDriver, HandlesRunOutAtTheOptionsCount) {
    std::vector<long> open;
    // Matches the handle count in the fixture's options; if that changes, this loop must follow.
    for (int i = 0; i < 32; ++i) {
        long h = RevDvd_fdd.Open("dvd:/BIG.BIN", 1, nullptr);
        ASSERT_NE(h, -1) << i;
        open.push_back(h);
    }
    EXPECT_EQ(RevDvd_fdd.Open("dvd:/BIG.BIN", 1, nullptr), -1);
    // One returned record is enough for the next open to succeed, which shows that the failure
    // came from the empty free list.
    RevDvd_fdd.Close(open.back());
    open.pop_back();
    long again = RevDvd_fdd.Open("dvd:/BIG.BIN", 1, nullptr);
    EXPECT_NE(again, -1);
    open.push_back(again);
    for (long h : open) RevDvd_fdd.Close(h);
}

TEST_F(DvdDriver, ReadsWaitWhileTheDriveCannotReadAndFinishWhenItCan) {
    FILESYSHANDLE* h = FILESYS_opensync("GLOBAL\\ATTRIBUTES.BIN", kFileModeRead, 100);
    ASSERT_NE(h, nullptr);
    // On the virtual clock the driver's 100 ms waits end only when the test advances time, so the
    // number of polls can be counted exactly.
    PlatformClockUseVirtual(true, 0);
    struct Case {
        s32 mStatus;
        bool mWaits;
    } cases[] = {{kDvdDriveReady, false}, {kDvdDriveBusy, false}, {kDvdDrivePausing, false},
                 {kDvdDriveCoverOpen, true},  {kDvdDriveNoDisc, true}, {kDvdDriveWrongDisc, true},
                 {kDvdDriveRetry, true},      {kDvdDriveFatal, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mStatus);
        PlatformDvdSetDriveStatus(c.mStatus);
        u8 buffer[100];
        int op = FILESYS_read(h, 0, buffer, 100, 100, nullptr);
        // Lets the worker run until it finishes or sleeps. The driver looks at the drive status
        // after its transfers, so a waiting read already has its bytes but stays pending.
        PlatformThreadsSettle();
        if (c.mWaits) {
            // Taken once the worker is asleep, so its first look at the status is not among the
            // three counted below.
            int polls = PlatformDvdStatusPolls();
            for (int i = 0; i < 3; ++i) {
                PlatformClockAdvance(OSMillisecondsToTicks(100)); // one retry each
                PlatformThreadsSettle();
                EXPECT_EQ(FILESYS_opstatus(op), kFileOpPending);
            }
            EXPECT_EQ(PlatformDvdStatusPolls(), polls + 3);
            PlatformDvdSetDriveStatus(kDvdDriveReady); // the cover is closed again
            // The new status goes unseen until the worker's current sleep runs out, so time has to
            // move once more.
            PlatformClockAdvance(OSMillisecondsToTicks(100));
            PlatformThreadsSettle();
        }
        EXPECT_EQ(FILESYS_opstatus(op), kFileOpDone);
        EXPECT_EQ(FILESYS_completeop(op), 100);
        EXPECT_EQ(std::memcmp(buffer, mData.data(), 100), 0);
    }
    PlatformClockUseVirtual(false);
    FILESYS_closesync(h, 100);
}

// A headless run reads as the clock's driver, the drive's timing modelled:
// a read is two events (the worker's turn at the submission, the drive's
// completion alarm), each at most one wake-up each way. A hand-off that woke
// every waiter, or a wait that polled, would still read the right bytes and
// show only as a slower race.
TEST_F(DvdDriver, AReadOnTheVirtualClockCostsOneWakeUpEachWayPerEvent) {
    FILESYSHANDLE* h = FILESYS_opensync("BIG.BIN", kFileModeRead, 100);
    ASSERT_NE(h, nullptr);
    // Remembered so that the run's own timing mode can be put back afterwards.
    const bool modelled = PlatformDvdIsModelTiming();
    PlatformClockUseVirtual(true, 0);
    // This thread moves the clock while it waits in a read; nothing else in the test advances
    // time.
    PlatformClockSetDriver(OSGetCurrentThread());
    PlatformDvdModelTiming(true);
    constexpr u64 kReads = 20;
    // Taken after the open and the clock changes, so their wake-ups stay out of the count.
    const u64 before = PlatformThreadWakeUps();
    for (u64 i = 0; i < kReads; ++i) {
        u8 buffer[100];
        ASSERT_EQ(FILESYS_readsync(h, 100 * i, buffer, sizeof(buffer), 100), 100);
        ASSERT_EQ(std::memcmp(buffer, mBig.data() + 100 * i, sizeof(buffer)), 0);
    }
    const u64 wakeUps = PlatformThreadWakeUps() - before;
    PlatformDvdModelTiming(modelled);
    PlatformClockSetDriver(nullptr);
    PlatformClockUseVirtual(false);
    // Two events a read, each with one wake-up there and one back: 20 reads may cost 80 at most.
    // Fewer is fine, as a thread that need not sleep is not woken.
    EXPECT_LE(wakeUps, 2u * 2u * kReads);
    FILESYS_closesync(h, 100);
}

} // namespace
