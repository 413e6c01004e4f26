// The asynchronous file system: options, queue order, ids, pieces, routing of
// names to devices, handles, and the calls that watch and complete operations.
#include "foundation/syslib/file_system_internal.h"
#include "foundation/syslib/dvd_driver.h"
#include "foundation/syslib/file_system_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kltest;

namespace {

// By default there are three device records. With device 0 and the disc at 1, the test driver
// takes the last one, index 2, so a test that adds another device has to restart the file system
// first.
class FileSystem : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        mDevice = ToviFile::AddDevice(&mDriver, 0);
        ASSERT_EQ(mDevice, 2);
    }
    void TearDown() override {
        FileSystemFixture::TearDown();
    }
    // Looked up at each call, because tests that restart the file system register the driver again
    // and store the new index. A pointer kept across FILE_restore would name a record of the
    // previous state block.
    FILEDEVICE* Device() { return ToviFile::GetDevice(mDevice); }

    TestDriver mDriver{"test:"};
    int mDevice = -1;
};

// Runs fn while the test device's worker starts nothing.
template <class Fn>
void WithWorkerHeld(FILEDEVICE* d, Fn fn) {
    // FILESYS_atomic takes a plain function pointer, so its lambda cannot capture fn and reaches
    // it through this static. The pointer refers to this call's parameter and is of use only until
    // the call returns.
    static Fn* sFn;
    sFn = &fn;
    // The limit of -1 lies below any operation's priority, which is stored as an unsigned byte, so
    // even priority 0 has to wait. Operations queued by fn stay pending together until the limit
    // is lifted.
    FILESYS_atomic([](int, void*) -> int {
        (*sFn)();
        return 1;
    }, d, -1, nullptr);
}

TEST(FileSysOptions, RecordsAreCopiedAtMost52Bytes) {
    // The options are global and FILE_init reads them. Without this copy, the cleared counts left
    // by the short record below would reach later tests.
    FILESYSOPTS saved = gFileSysOpts;
    // A caller's record that claims 100 bytes gets the 52 of the record and nothing beyond.
    struct Padded {
        FILESYSOPTS mOpts;
        u8 mTail[48];
    } big;
    // The fill makes bytes that were never written recognisable, both in the tail here and in the
    // short record below.
    std::memset(&big, 0xCC, sizeof(big));
    big.mOpts.mSize = 100;
    FILE_getopts(&big.mOpts);
    EXPECT_EQ(big.mOpts.mSize, 52u);
    EXPECT_EQ(big.mOpts.mNumOperations, gFileSysOpts.mNumOperations);
    for (u8 b : big.mTail) EXPECT_EQ(b, 0xCC);

    // A record of 20 receives only its first 20 bytes.
    FILESYSOPTS small;
    std::memset(&small, 0xCC, sizeof(small));
    // Twenty bytes hold the first five words, mSize to mNumSearchPaths. mSearchPathSize starts at
    // byte 20 and is the first word that has to keep its fill.
    small.mSize = 20;
    FILE_getopts(&small);
    EXPECT_EQ(small.mNumHandles, gFileSysOpts.mNumHandles);      // byte 8
    EXPECT_EQ(small.mSearchPathSize, 0xCCCCCCCCu);                // byte 20: not copied

    // Setting from a record that claims more than 52 bytes reads 52 (the
    // record is exactly that large on the heap, so reading on would be caught).
    auto set = std::make_unique<FILESYSOPTS>(gFileSysOpts);
    set->mSize = 100;
    set->mFileAlignment = 64;
    FILE_setopts(set.get());
    EXPECT_EQ(gFileSysOpts.mFileAlignment, 64u);
    // FILE_setopts also carries the alignment into the tag pair used by loaders, so the two
    // globals change together.
    EXPECT_EQ(FileAlignTvp.mTag, Uq::kTagAlignment);
    EXPECT_EQ(FileAlignTvp.mValue, 64u);
    // A shorter record clears what it does not give.
    set->mSize = 12;
    // Twelve bytes cover mSize, mAllocator and mNumHandles, so the 5 is taken. mNumOperations at
    // byte 12 and mFileAlignment at byte 44 lie beyond them and become 0, although the source
    // record still holds values there.
    set->mNumHandles = 5;
    FILE_setopts(set.get());
    EXPECT_EQ(gFileSysOpts.mNumHandles, 5u);
    EXPECT_EQ(gFileSysOpts.mNumOperations, 0u);
    EXPECT_EQ(FileAlignTvp.mValue, 0u);
    gFileSysOpts = saved;
    // Assigning gFileSysOpts directly bypasses FILE_setopts, so the tag pair has to be put back
    // separately.
    FileAlignTvp.mValue = saved.mFileAlignment;
}

TEST(FileSysOptions, DefaultsAreTheSystemsOwn) {
    FILESYSOPTS o;
    // FILE_getopts takes its byte count from this word, so it must be set before the call; the
    // rest of the record may be uninitialised.
    o.mSize = kFileSysOptsSize;
    FILE_getopts(&o);
    struct Word {
        u32 mValue, mExpected;
    } words[] = {{o.mSize, 52}, {o.mNumOperations, 128}, {o.mNumSearchPaths, 2}, {o.mSearchPathSize, 1024},
                 {o.mNumDevices, 3}, {o.mStackSize, 4096}, {o.mLargeReadPiece, 32768}, {o.mFileAlignment, 128}};
    for (const Word& w : words) EXPECT_EQ(w.mValue, w.mExpected);
}

TEST_F(FileSystem, InitRefusesASmallBlockAndIsIdempotent) {
    EXPECT_EQ(FILE_init(nullptr, 0), 1); // already running
    // The file system has to be stopped first, since FILE_init answers 1 while it is running and
    // would never look at the small block.
    FILE_restore();
    alignas(16) static u8 tiny[256];
    ReportCapture capture;
    EXPECT_EQ(FILE_init(tiny, sizeof(tiny)), 0);
    EXPECT_NE(capture.Get().find("too small"), std::string::npos);
    EXPECT_FALSE(FILE_isinitialised());
    void* block = bMalloc(FILE_overhead(), 0);
    ASSERT_EQ(FILE_init(block, FILE_overhead()), 1);
    EXPECT_EQ(ToviFile::GetNumSearchPaths(), 1);
    EXPECT_STREQ(ToviFile::GetSearchPath(0), "dvd:");
    FILE_restore();
    bFree(block); // the caller's block stays the caller's
    // Leaves a running file system with the test driver registered, the state in which SetUp
    // handed it over.
    ASSERT_EQ(FILE_init(nullptr, 0), 1);
    mDevice = ToviFile::AddDevice(&mDriver, 0);
}

TEST_F(FileSystem, EqualPrioritiesRunInSubmissionOrderAndLowerValuesOvertake) {
    mDriver.AddFile("A", Pattern(100));
    mDriver.AddFile("B", Pattern(100));
    mDriver.AddFile("C", Pattern(100));
    mDriver.AddFile("D", Pattern(100));
    FILESYSHANDLE* h[4];
    const char* names[4] = {"test:A", "test:B", "test:C", "test:D"};
    // The files are opened before the worker is held, because a synchronous open waits for that
    // same worker and could not finish inside the hold.
    for (int i = 0; i < 4; ++i) ASSERT_NE(h[i] = FILESYS_opensync(names[i], kFileModeRead, 100), nullptr);
    u8 buffer[4][100];
    int ops[4];
    // All four reads must be queued before the first one starts. Otherwise the worker could begin
    // A before C and D arrive, and the order would depend on timing.
    WithWorkerHeld(Device(), [&] {
        ops[0] = FILESYS_read(h[0], 0, buffer[0], 100, 100, nullptr);
        ops[1] = FILESYS_read(h[1], 0, buffer[1], 100, 100, nullptr);
        ops[2] = FILESYS_read(h[2], 0, buffer[2], 100, 50, nullptr);  // overtakes both
        ops[3] = FILESYS_read(h[3], 0, buffer[3], 100, 200, nullptr); // would run last...
        FILESYS_priorityop(ops[3], 10);                               // ...but is moved to the front
        EXPECT_EQ(FILESYS_opstatus(ops[0]), kFileOpPending);
    });
    for (int op : ops) {
        EXPECT_EQ(FILESYS_waitop(op), kFileOpDone);
        EXPECT_EQ(FILESYS_completeop(op), 100);
    }
    std::vector<TestDriver::ReadCall> reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 4u);
    // The priorities are now D 10, C 50, and A and B 100 each. The tie between A and B is settled
    // by submission order.
    EXPECT_EQ(reads[0].mFile, "D");
    EXPECT_EQ(reads[1].mFile, "C");
    EXPECT_EQ(reads[2].mFile, "A");
    EXPECT_EQ(reads[3].mFile, "B");
    for (FILESYSHANDLE* x : h) EXPECT_EQ(FILESYS_closesync(x, 100), 1);
}

TEST_F(FileSystem, OperationIdsCarryTheDeviceAndWrapFrom65535To1) {
    mDriver.AddFile("A", "x");
    FILESYSHANDLE* h = FILESYS_opensync("test:A", kFileModeRead, 100);
    ASSERT_NE(h, nullptr);
    gpFileSysInfo->mCounterMutex.Lock();
    gpFileSysInfo->mOpCounter = 65534;
    gpFileSysInfo->mCounterMutex.Unlock();
    // The stored counter is the next one handed out. On device 2 the ids run 65534 * 256 + 2,
    // 65535 * 256 + 2, then 1 * 256 + 2 = 258. Zero is skipped: on device 0 it would give id 0,
    // the value that means no operation was made.
    u32 expected[] = {65534, 65535, 1, 2};
    for (u32 counter : expected) {
        int op = FILESYS_size(h, 100, nullptr);
        ASSERT_NE(op, 0);
        EXPECT_EQ(static_cast<u32>(op) >> 8, counter);
        EXPECT_EQ(op & 0xFF, mDevice);
        FILESYS_waitop(op);
        EXPECT_EQ(FILESYS_completeop64(op), 1);
    }
    FILESYS_closesync(h, 100);
}

TEST_F(FileSystem, ReadsArePiecesOfTheOptimalSizeEachQueuedAgain) {
    mDriver.mOptimal = 16384;
    std::string big = Pattern(40000);
    mDriver.AddFile("BIG", big);
    mDriver.AddFile("URGENT", Pattern(100, 9));
    FILESYSHANDLE* a = FILESYS_opensync("test:BIG", kFileModeRead, 100);
    FILESYSHANDLE* b = FILESYS_opensync("test:URGENT", kFileModeRead, 100);
    ASSERT_TRUE(a && b);
    std::vector<u8> buffer(40000), urgent(100);
    // The gate keeps the driver inside the first piece until Release, so the urgent read is
    // certain to arrive while the big one is executing rather than before or after it.
    mDriver.Gate(1);
    int opA = FILESYS_read(a, 0, buffer.data(), 40000, 100, nullptr);
    mDriver.WaitEntered(); // the first piece is being read
    int opB = FILESYS_read(b, 0, urgent.data(), 100, 50, nullptr);
    mDriver.Release();
    EXPECT_EQ(FILESYS_waitop(opA), kFileOpDone);
    EXPECT_EQ(FILESYS_completeop64(opA), 40000);
    FILESYS_waitop(opB);
    EXPECT_EQ(FILESYS_completeop64(opB), 100);
    EXPECT_EQ(std::memcmp(buffer.data(), big.data(), big.size()), 0);
    struct Piece {
        const char* mFile;
        s64 mOffset;
        // 40000 bytes make two pieces of 16384 and a rest of 7232. The urgent read cannot
        // interrupt the first piece, but when the big read is queued again at priority 100, the
        // one at 50 goes ahead. Piece size therefore bounds how long an urgent operation waits
        // behind a big read.
        unsigned long mSize;
    } expected[] = {{"BIG", 0, 16384}, {"URGENT", 0, 100}, {"BIG", 16384, 16384}, {"BIG", 32768, 7232}};
    std::vector<TestDriver::ReadCall> reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reads[i].mFile, expected[i].mFile) << i;
        EXPECT_EQ(reads[i].mOffset, expected[i].mOffset) << i;
        EXPECT_EQ(reads[i].mSize, expected[i].mSize) << i;
    }
    FILESYS_closesync(a, 100);
    FILESYS_closesync(b, 100);
}

TEST_F(FileSystem, LargeReadsArePiecesOfTheOptionsWord11AndShortReadsEnd) {
    std::string data = Pattern(70000);
    mDriver.AddFile("F", data);
    FILESYSHANDLE* h = FILESYS_opensync("test:F", kFileModeRead, 100);
    ASSERT_NE(h, nullptr);
    std::vector<u8> buffer(80000);
    EXPECT_EQ(FILESYS_readsync(h, 0, buffer.data(), 80000, 100), 70000); // the file ends first
    std::vector<TestDriver::ReadCall> reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].mSize, 32768u);
    EXPECT_EQ(reads[1].mSize, 32768u);
    // The third piece asks for the 14464 bytes still wanted, but the file has just 70000 - 65536 =
    // 4464 left. That short answer ends the operation, so there is no fourth read and the result
    // is 70000.
    EXPECT_EQ(reads[2].mSize, 80000u - 65536u);
    EXPECT_EQ(std::memcmp(buffer.data(), data.data(), data.size()), 0);
    // A plain read is not split.
    int op = FILESYS_read(h, 100, buffer.data(), 50000, 100, nullptr);
    // This depends on the driver's mOptimal keeping its default here. With 16384, as in the test
    // above, a plain read is queued in pieces too.
    FILESYS_waitop(op);
    EXPECT_EQ(FILESYS_completeop(op), 50000);
    EXPECT_EQ(mDriver.Reads().back().mSize, 50000u);
    // A read leaves the position at its starting offset, not at 50100. Writes differ: they move it
    // past the bytes written, as the next test shows.
    EXPECT_EQ(h->mPosition, 100); // where the read's seek put it
    FILESYS_closesync(h, 100);
}

TEST_F(FileSystem, WritesSeekOnlyWhenTheOffsetMovesAndAdvanceTheOwner) {
    mDriver.AddFile("LOG", "");
    FILESYSHANDLE* h = FILESYS_opensync("test:LOG", 6, 100);
    ASSERT_NE(h, nullptr);
    // Counted from here, so that seeks made while opening do not matter.
    int seeks = mDriver.mSeeks;
    EXPECT_EQ(FILESYS_writesync(h, 0, "abc", 3, 100), 3);
    EXPECT_EQ(FILESYS_writesync(h, 3, "de", 2, 100), 2);
    EXPECT_EQ(mDriver.mSeeks, seeks); // both at the position already
    // After five bytes the position is 5, so offset 1 needs a seek. The one byte written then
    // leaves the position at 2, and "abcde" becomes "aXcde".
    EXPECT_EQ(FILESYS_writesync(h, 1, "X", 1, 100), 1);
    EXPECT_EQ(mDriver.mSeeks, seeks + 1);
    EXPECT_EQ(h->mPosition, 2);
    EXPECT_EQ(mDriver.mFiles["LOG"], "aXcde");
    FILESYS_closesync(h, 100);
}

TEST_F(FileSystem, CallbacksOfFinishedOperationsRunAtOnceAndOthersOnTheWorker) {
    // The callback is a plain function pointer and cannot capture, so its results go to statics.
    // They are atomic because the second half of the test has them written on the worker thread.
    static std::atomic<int> sCalls;
    static std::atomic<int> sStatus;
    static std::atomic<OSThread*> sThread;
    sCalls = 0;
    auto record = [](int, int status, void*) {
        ++sCalls;
        sStatus = status;
        sThread = OSGetCurrentThread();
    };
    int op = FILESYS_open("test:MISSING", kFileModeRead, 100, nullptr);
    FILESYS_waitop(op);
    EXPECT_EQ(FILESYS_opstatus(op), kFileOpFailed);
    // The operation has already failed, so the callback runs on this thread before the call
    // returns and its effects can be checked without waiting.
    FILESYS_callbackop(op, record);
    EXPECT_EQ(sCalls.load(), 1);
    EXPECT_EQ(sStatus.load(), kFileOpFailed);
    EXPECT_EQ(sThread.load(), OSGetCurrentThread());
    EXPECT_EQ(FILESYS_completeop(op), 0);
    EXPECT_EQ(FILESYS_opstatus(op), kFileOpUnknown); // completed: gone
    EXPECT_EQ(FILESYS_completeop(op), 0);

    mDriver.AddFile("A", "abc");
    // Holding the worker ensures the callback is installed while the open is still pending.
    // Otherwise the open might finish first, and the callback would run on this thread instead of
    // the worker.
    WithWorkerHeld(Device(), [&] {
        op = FILESYS_open("test:A", kFileModeRead, 100, nullptr);
        FILESYS_callbackop(op, record);
    });
    FILESYS_waitop(op);
    // No further wait follows FILESYS_waitop, so the worker has to make the callback before the
    // operation counts as finished.
    EXPECT_EQ(sCalls.load(), 2);
    EXPECT_EQ(sStatus.load(), kFileOpDone);
    EXPECT_EQ(sThread.load(), &Device()->mThread.mOs);
    // An open's result is the handle's address, so it is collected with the 64-bit call;
    // FILESYS_completeop returns an int, which could cut the address short.
    FILESYSHANDLE* h = reinterpret_cast<FILESYSHANDLE*>(FILESYS_completeop64(op));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mSize, 3);
    FILESYS_closesync(h, 100);
}

TEST_F(FileSystem, UnknownOperationsReportMinusThree) {
    EXPECT_EQ(FILESYS_waitop(0), kFileOpUnknown);
    EXPECT_EQ(FILESYS_opstatus(0), kFileOpUnknown);
    // The low byte picks the device: 2 is the running test device, which holds no operation with
    // counter 0x123, while 7 lies beyond the three records. FILESYS_waitop must return for such
    // ids too, or its caller would wait forever.
    EXPECT_EQ(FILESYS_opstatus(0x12300 + 2), kFileOpUnknown); // never submitted
    EXPECT_EQ(FILESYS_opstatus(0x12300 + 7), kFileOpUnknown); // no such device
    EXPECT_EQ(FILESYS_waitop(0x12300 + 7), kFileOpUnknown);
    EXPECT_EQ(FILESYS_completeop64(0x12300 + 2), 0);
}

TEST_F(FileSystem, NamesRouteByPrefixLeadingSeparatorOrSearchPath) {
    FILEDEVICE* dvd = ToviFile::GetDevice(1);
    // A leading separator gives the disc because "dvd:" is the first search-path entry after a
    // start. An unknown prefix gives null instead of falling back to the search path, and "null:"
    // is the prefix of device 0 itself.
    struct Case {
        const char* mName;
        FILEDEVICE* mDevice;
    } cases[] = {
        {"dvd:GLOBAL\\X.BIN", dvd},      {"DVD:/x", dvd},         {"test:a", Device()}, {"TeSt:a", Device()},
        {"\\GLOBAL\\X.BIN", dvd},        {"/x", dvd},             {"GLOBAL\\X.BIN", ToviFile::GetDevice(0)},
        {"nope:x", nullptr},             {"null:x", ToviFile::GetDevice(0)},
    };
    for (const Case& c : cases) EXPECT_EQ(FILE_nametodevice(c.mName), c.mDevice) << c.mName;
}

TEST_F(FileSystem, TheSearchPathFindsPackedFilesFirstAndLooseOnesOnTheDisc) {
    // The pack device's prefix ahead of "dvd:": it knows one file.
    FILE_restore();
    // The restart frees the third device record, which the fixture's driver was holding, for the
    // pack driver.
    ASSERT_EQ(FILE_init(nullptr, 0), 1);
    TestDriver pack("gfil:");
    pack.AddFile("CARS\\PACKED.BIN", "packed");
    ASSERT_EQ(ToviFile::AddDevice(&pack, 0), 2);
    // This file exists in both places with different lengths, 6 bytes packed and 10 loose, so the
    // size and driver checked below show which search-path entry answered.
    DiscFile("CARS/PACKED.BIN", "loose copy");
    DiscFile("CARS/LOOSE.BIN", "loose");
    ToviFile::AddSearchLocation("gfil:/", true);
    ASSERT_EQ(ToviFile::GetNumSearchPaths(), 2);
    EXPECT_STREQ(ToviFile::GetSearchPath(0), "gfil:");
    EXPECT_STREQ(ToviFile::GetSearchPath(1), "dvd:");

    FILESYSHANDLE* packed = FILESYS_opensync("CARS\\PACKED.BIN", kFileModeRead, 100);
    FILESYSHANDLE* loose = FILESYS_opensync("cars/loose.bin", kFileModeRead, 100);
    ASSERT_TRUE(packed && loose);
    EXPECT_EQ(packed->mDriver, &pack);
    EXPECT_EQ(packed->mSize, 6);
    EXPECT_EQ(loose->mDriver, &RevDvd_fdd);
    EXPECT_EQ(loose->mSize, 5);
    EXPECT_EQ(pack.mOpens.front().first, "CARS\\PACKED.BIN"); // asked as "gfil:/CARS\PACKED.BIN"
    FILESYS_closesync(packed, 100);
    FILESYS_closesync(loose, 100);
    // The pack driver is a local object, so the file system has to stop using it before it goes
    // out of scope.
    FILE_restore();
    ASSERT_EQ(FILE_init(nullptr, 0), 1);
    mDevice = ToviFile::AddDevice(&mDriver, 0);
}

TEST_F(FileSystem, SearchPathTextAndEntriesStayWithinTheirBuffers) {
    ReportCapture capture;
    ToviFile::SetSearchPath("a:/;b:\\;;c:"); // trailing separators dropped, the empty entry skipped, the third dropped
    EXPECT_EQ(ToviFile::GetNumSearchPaths(), 2);
    EXPECT_STREQ(ToviFile::GetSearchPath(0), "a:");
    EXPECT_STREQ(ToviFile::GetSearchPath(1), "b:");
    EXPECT_NE(capture.Get().find("\"c:\" dropped"), std::string::npos);
    // With its terminator this text needs 1025 bytes, one more than the buffer of 1024.
    std::string tooLong(1024, 'x');
    ToviFile::SetSearchPath(tooLong.c_str());
    EXPECT_NE(capture.Get().find("longer than 1023"), std::string::npos);
    EXPECT_STREQ(ToviFile::GetSearchPath(0), "a:"); // unchanged
    ToviFile::SetSearchPath("test:;dvd:");
    // "entry/name" longer than 259 characters is not built, so nothing is opened.
    std::string longName(300, 'N');
    // The driver does know this name, so the null handle below cannot come from a missing file.
    // "test:/" and 300 characters make 306, and the empty list of opens shows that the name was
    // refused before reaching the driver.
    mDriver.AddFile(longName, "x");
    EXPECT_EQ(FILESYS_opensync(longName.c_str(), kFileModeRead, 100), nullptr);
    EXPECT_NE(capture.Get().find("longer than 259"), std::string::npos);
    EXPECT_EQ(mDriver.mOpens.size(), 0u);
    // The disc driver refuses names beyond its buffer.
    EXPECT_EQ(RevDvd_fdd.Open(("dvd:/" + longName).c_str(), 1, nullptr), -1);
}

TEST_F(FileSystem, ExistsSizeAndQuickInformationOfDiscFiles) {
    DiscFile("GLOBAL/ATTRIBUTES.BIN", Pattern(1000));
    DiscFile("GLOBAL/EMPTY.BIN", "");
    EXPECT_EQ(FILE_exists("GLOBAL\\ATTRIBUTES.BIN"), 1);
    // Existence has to be asked for separately: FILE_size gives 0 both for an empty file and for
    // one that cannot be opened.
    EXPECT_EQ(FILE_exists("global/empty.bin"), 1);
    EXPECT_EQ(FILE_exists("GLOBAL\\MISSING.BIN"), 0);
    EXPECT_EQ(FILE_size("GLOBAL\\ATTRIBUTES.BIN"), 1000);
    EXPECT_EQ(FILE_size("GLOBAL\\MISSING.BIN"), 0);
    s64 location = -1, size = -1;
    EXPECT_EQ(ToviFile::GetInfoFastByName("GLOBAL\\ATTRIBUTES.BIN", kFileModeRead, location, size), 1);
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(ToviFile::GetInfoFastByName("GLOBAL\\MISSING.BIN", kFileModeRead, location, size), 0);
    EXPECT_EQ(size, 0);
    mDriver.AddFile("Q", "12345");
    EXPECT_EQ(ToviFile::GetInfoFastByName("test:Q", kFileModeRead, location, size), 1);
    EXPECT_EQ(location, 4096);
    // The call adds the quick-information bit to the caller's mode, so 1 reaches the driver as
    // 0x20001. The driver's file is closed again before the call returns, hence the single close
    // below.
    EXPECT_EQ(mDriver.mOpens.back().second, static_cast<int>(kFileModeRead | kFileModeQuickInfo));
    EXPECT_EQ(mDriver.mCloses, 1);
    // An open of a missing file fails with result 0 and status -2.
    int op = FILESYS_open("GLOBAL\\MISSING.BIN", kFileModeRead, 100, nullptr);
    EXPECT_EQ(FILESYS_waitop(op), kFileOpFailed);
    EXPECT_EQ(FILESYS_completeop64(op), 0);
}

TEST_F(FileSystem, AFileInsideAnotherReadsOnTheOwnersDevice) {
    DiscFile("PACK.BIN", Pattern(64));
    FILESYSHANDLE* pack = FILESYS_opensync("PACK.BIN", kFileModeRead, 100);
    ASSERT_NE(pack, nullptr);
    mDriver.AddFile("INNER", "inner");
    // The driver reports the pack's handle as the new file's location, which is how the file
    // system learns that INNER lies inside an open file and makes that file its owner.
    mDriver.mLocation = reinterpret_cast<long>(pack);
    FILESYSHANDLE* inner = FILESYS_opensync("test:INNER", kFileModeRead, 100);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->mOwner, pack);
    // Sharing the pack's device puts reads of both files in one queue, so a single worker moves
    // the medium's position. The reads still go through the test driver, which is handed the
    // owner's driver to read with.
    EXPECT_EQ(inner->mDevice, pack->mDevice);
    char buffer[5];
    EXPECT_EQ(FILESYS_readsync(inner, 0, buffer, 5, 100), 5);
    EXPECT_EQ(mDriver.mOwnerDrivers.back(), &RevDvd_fdd);
    EXPECT_EQ(mDriver.mReadThreads.back(), &pack->mDevice->mThread.mOs); // the disc worker
    // The inner handle refers to the pack as its owner, so it is closed first.
    FILESYS_closesync(inner, 100);
    FILESYS_closesync(pack, 100);
}

TEST_F(FileSystem, SynchronousDevicesRunOnDeviceZerosWorkerAndTheTableIsFinite) {
    FILE_restore();
    FILESYSOPTS o;
    o.mSize = kFileSysOptsSize;
    FILE_getopts(&o);
    // Four records hold device 0, the disc, the synchronous device and the fixture's driver, which
    // leaves none for the extra one. The number must be set before FILE_init, which builds the
    // device table from the options.
    o.mNumDevices = 4;
    FILE_setopts(&o);
    ASSERT_EQ(FILE_init(nullptr, 0), 1);
    TestDriver sync("sync:");
    sync.AddFile("S", "sync");
    int index = ToviFile::AddDevice(&sync, 1);
    ASSERT_EQ(index, 2);
    mDevice = ToviFile::AddDevice(&mDriver, 0);
    ReportCapture capture;
    TestDriver extra("extra:");
    EXPECT_EQ(ToviFile::AddDevice(&extra, 0), -1);
    EXPECT_NE(capture.Get().find("no device record free"), std::string::npos);

    int op = FILESYS_open("sync:S", kFileModeRead, 100, nullptr);
    // The id names the device the operation was made for, not the one whose queue holds it. Status
    // calls therefore have to map a synchronous device to device 0 before searching.
    EXPECT_EQ(op & 0xFF, index);
    EXPECT_EQ(FILESYS_waitop(op), kFileOpDone);
    FILESYSHANDLE* h = reinterpret_cast<FILESYSHANDLE*>(FILESYS_completeop64(op));
    ASSERT_NE(h, nullptr);
    char buffer[4];
    EXPECT_EQ(FILESYS_readsync(h, 0, buffer, 4, 100), 4);
    EXPECT_EQ(sync.mReadThreads.back(), &ToviFile::GetDevice(0)->mThread.mOs);
    FILESYS_closesync(h, 100);
    FILE_restore(); // before the local drivers go
    // The options outlive this test, so the usual three records are put back for the tests that
    // follow.
    o.mNumDevices = 3;
    FILE_setopts(&o);
    ASSERT_EQ(FILE_init(nullptr, 0), 1);
}

TEST_F(FileSystem, ACancelledOpenReleasesItsHandle) {
    mDriver.AddFile("A", "a");
    static std::atomic<int> sStatus;
    int op = 0;
    WithWorkerHeld(Device(), [&] {
        op = FILESYS_open("test:A", kFileModeRead, 100, nullptr);
        FILESYS_callbackop(op, [](int, int status, void*) { sStatus = status; });
        FILEDEVICE* d = Device();
        // The device mutex guards the queue while its head is read. The pointer stays valid after
        // the unlock because the held worker cannot start the operation, and nothing completes it
        // before the hold ends.
        d->mMutex.Lock();
        FILEOPERATION* pending = d->mPending.Head();
        d->mMutex.Unlock();
        pending->Cancel();
    });
    // No wait comes before these checks, so Cancel itself has to make the callback and finish the
    // operation. The cancelled operation must still be collected, and its result is 0 in place of
    // a handle.
    EXPECT_EQ(sStatus.load(), kFileOpCancelled);
    EXPECT_EQ(FILESYS_opstatus(op), kFileOpCancelled);
    EXPECT_EQ(FILESYS_completeop64(op), 0);
    EXPECT_EQ(mDriver.mOpens.size(), 0u); // never executed
}

} // namespace
