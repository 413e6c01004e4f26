// The disc calls over a host directory: name resolution that never leaves the
// disc, reads that follow the drive's alignment rules, and the test mode's
// injected latency, completion order and drive status; the written-files directory.
#include "platform/dvd.h"
#include "platform/host_disc.h"
#include "platform/host_files.h"
#include "platform/os_power.h"
#include "platform/os_report.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string sDvdReport;
void CaptureDvdReport(const char* text) { sDvdReport += text; }

struct DvdReportCapture {
    PlatformReportSink mOld;
    DvdReportCapture() : mOld(PlatformSetReportSink(CaptureDvdReport)) { sDvdReport.clear(); }
    ~DvdReportCapture() { PlatformSetReportSink(mOld); }
};

void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

class DiscFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A name of its own: the same test may run at once in another build directory.
        mDir = fs::temp_directory_path() / ("kl_dvd_" + std::to_string(std::random_device()()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir / "disc");
        WriteFile(mDir / "disc" / "GLOBAL" / "Attributes.bin", Pattern(1000));
        WriteFile(mDir / "disc" / "Sub" / "Dir" / "File.TXT", "hello");
        char err[256];
        ASSERT_TRUE(PlatformDiscSetRoot((mDir / "disc").c_str(), err, sizeof(err))) << err;
        PlatformDvdSetTestMode(true);
        PlatformPowerButtonForgetForTests();
    }
    void TearDown() override {
        PlatformDvdSetTestMode(false);
        fs::remove_all(mDir);
    }
    fs::path mDir;
};

struct Done {
    int mCount = 0;
    s32 mResult = 0;
    std::vector<DVDFileInfo*> mOrder;
};
Done sDone;
void OnDone(s32 result, DVDFileInfo* fi) {
    ++sDone.mCount;
    sDone.mResult = result;
    sDone.mOrder.push_back(fi);
}

alignas(32) u8 sBuffer[2048];

TEST_F(DiscFixture, NamesResolveInsideTheDiscWhateverTheirCaseAndSeparators) {
    s32 attributes = DVDConvertPathToEntrynum("GLOBAL/Attributes.bin");
    ASSERT_GE(attributes, 0);
    fs::create_directory_symlink("/", mDir / "disc" / "Escape");
    struct Case {
        const char* mPath;
        bool mSameAsAttributes;
        bool mFound;
        const char* mReport; // null: nothing is reported
    } cases[] = {
        {"GLOBAL\\ATTRIBUTES.BIN", true, true, nullptr},
        {"/global/attributes.bin", true, true, nullptr},
        {"\\GLOBAL\\\\Attributes.BIN", true, true, nullptr},
        {"./GLOBAL/./attributes.bin", true, true, nullptr},
        {"SUB\\DIR\\FILE.txt", false, true, nullptr},
        {"GLOBAL\\MISSING.BIN", false, false, nullptr},
        {"GLOBAL\\..\\GLOBAL\\ATTRIBUTES.BIN", false, false, "\"..\""},
        {"..\\..\\etc\\passwd", false, false, "\"..\""},
        {"dvd:GLOBAL\\ATTRIBUTES.BIN", false, false, "device prefix"},
        {"Escape/etc/passwd", false, false, "outside"},
    };
    for (const Case& c : cases) {
        DvdReportCapture capture;
        s32 entry = DVDConvertPathToEntrynum(c.mPath);
        EXPECT_EQ(entry >= 0, c.mFound) << c.mPath;
        if (c.mSameAsAttributes) {
            EXPECT_EQ(entry, attributes) << c.mPath;
        }
        if (c.mReport) {
            EXPECT_NE(sDvdReport.find(c.mReport), std::string::npos) << c.mPath << ": " << sDvdReport;
        } else {
            EXPECT_EQ(sDvdReport, "") << c.mPath;
        }
    }
    // A directory has an entry but cannot be opened as a file.
    DVDFileInfo fi;
    EXPECT_FALSE(DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL"), &fi));
    EXPECT_FALSE(DVDFastOpen(12345, &fi));
}

// What stands in a file's place and is no file is refused before it is opened,
// naming it: a FIFO would block the open for good, a device would never end.
TEST_F(DiscFixture, SpecialFilesAreRefusedByNameBeforeTheyAreOpened) {
    ASSERT_EQ(mkfifo((mDir / "disc" / "GLOBAL" / "Pipe.bin").c_str(), 0644), 0);
    fs::create_symlink("Loop.bin", mDir / "disc" / "GLOBAL" / "Loop.bin");
    fs::create_directories(mDir / "disc" / "GLOBAL" / "Folder.bin");
    struct Case {
        const char* mName;
        const char* mReport;
    } cases[] = {
        {"GLOBAL/Pipe.bin", "disc: GLOBAL/Pipe.bin: a FIFO, not a file; refused"},
        {"GLOBAL/Folder.bin", "disc: GLOBAL/Folder.bin: a directory, not a file; refused"},
        {"GLOBAL/Loop.bin", "Loop.bin"},
        {"GLOBAL/Attributes.bin", nullptr},
    };
    for (const Case& c : cases) {
        DvdReportCapture capture;
        const s32 entry = DVDConvertPathToEntrynum(c.mName);
        DVDFileInfo fi;
        const bool opened = entry >= 0 && DVDFastOpen(entry, &fi);
        EXPECT_EQ(opened, c.mReport == nullptr) << c.mName;
        if (opened) DVDClose(&fi);
        if (c.mReport) {
            EXPECT_NE(sDvdReport.find(c.mReport), std::string::npos) << c.mName << ": " << sDvdReport;
        }
    }
}

// The trace of what a run asks of the disc names every file it opens and every
// one it asks for and does not find (a missing file changes a run as much as a
// read one): a file the trace never names is one the run could not tell apart.
TEST_F(DiscFixture, TheTraceNamesEachFileOpenedAndEachOneAskedForAndMissing) {
    PlatformDvdTraceOpens(true);
    struct Case {
        const char* mName;
        const char* mReport;
    } cases[] = {
        {"GLOBAL\\MISSING.BIN", "disc: looked up GLOBAL\\MISSING.BIN: none\n"},
        {"Sub/NoSuchDir/File.txt", "disc: looked up Sub/NoSuchDir/File.txt: none\n"},
        {"GLOBAL/Attributes.bin", "disc: opened GLOBAL/Attributes.bin (1000 bytes)\n"},
    };
    for (const Case& c : cases) {
        DvdReportCapture capture;
        const s32 entry = DVDConvertPathToEntrynum(c.mName);
        DVDFileInfo fi;
        if (entry >= 0 && DVDFastOpen(entry, &fi)) DVDClose(&fi);
        EXPECT_EQ(sDvdReport, c.mReport) << c.mName;
    }
    PlatformDvdTraceOpens(false);
    DvdReportCapture untraced;
    EXPECT_LT(DVDConvertPathToEntrynum("GLOBAL\\MISSING.BIN"), 0);
    EXPECT_EQ(sDvdReport, "") << "nothing without the trace";
}

TEST_F(DiscFixture, ReadsDeliverFileBytesAndZerosPastTheEnd) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN"), &fi));
    EXPECT_EQ(fi.mLength, 1000u);
    std::string expect = Pattern(1000);
    sDone = Done();
    std::memset(sBuffer, 0xFF, sizeof(sBuffer));
    ASSERT_TRUE(DVDReadAsyncPrio(&fi, sBuffer, 64, 960, OnDone, 2));
    ASSERT_EQ(sDone.mCount, 1); // synchronous in test mode
    EXPECT_EQ(sDone.mResult, 64);
    EXPECT_EQ(std::memcmp(sBuffer, expect.data() + 960, 40), 0);
    for (int i = 40; i < 64; ++i) EXPECT_EQ(sBuffer[i], 0) << i;
    ASSERT_EQ(PlatformDvdTransferCount(), 1);
    PlatformDvdTransfer t = PlatformDvdGetTransfer(0);
    EXPECT_EQ(t.mOffset, 960);
    EXPECT_EQ(t.mLength, 64);
    EXPECT_EQ(t.mPriority, 2);
    EXPECT_EQ(PlatformDvdOpenCount(), 1);
    EXPECT_TRUE(DVDClose(&fi));
    EXPECT_FALSE(DVDReadAsyncPrio(&fi, sBuffer, 32, 0, OnDone, 2)); // closed
}

TEST_F(DiscFixture, TransfersThatBreakTheDriveRulesStop) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN"), &fi));
    EXPECT_DEATH(DVDReadAsyncPrio(&fi, sBuffer + 8, 32, 0, OnDone, 2), "not 32-byte aligned");
    EXPECT_DEATH(DVDReadAsyncPrio(&fi, sBuffer, 40, 0, OnDone, 2), "multiple of 32");
    EXPECT_DEATH(DVDReadAsyncPrio(&fi, sBuffer, 32, 6, OnDone, 2), "multiple of 4");
    DVDClose(&fi);
}

TEST_F(DiscFixture, HeldCompletionsArriveInTheOrderTheTestReleasesThem) {
    DVDFileInfo a, b;
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN"), &a));
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("SUB\\DIR\\FILE.TXT"), &b));
    alignas(32) static u8 second[32];
    sDone = Done();
    PlatformDvdHoldCompletions(true);
    ASSERT_TRUE(DVDReadAsyncPrio(&a, sBuffer, 32, 0, OnDone, 2));
    EXPECT_FALSE(DVDReadAsyncPrio(&a, sBuffer, 32, 0, OnDone, 2)); // one transfer per file record
    ASSERT_TRUE(DVDReadAsyncPrio(&b, second, 32, 0, OnDone, 2));
    EXPECT_EQ(PlatformDvdHeldCompletions(), 2);
    EXPECT_EQ(sDone.mCount, 0);
    EXPECT_TRUE(PlatformDvdReleaseCompletion(1)); // the later one first
    EXPECT_TRUE(PlatformDvdReleaseCompletion(0));
    EXPECT_FALSE(PlatformDvdReleaseCompletion(0));
    ASSERT_EQ(sDone.mOrder.size(), 2u);
    EXPECT_EQ(sDone.mOrder[0], &b);
    EXPECT_EQ(sDone.mOrder[1], &a);
    EXPECT_EQ(std::memcmp(second, "hello", 5), 0);
    DVDClose(&a);
    DVDClose(&b);
}

TEST_F(DiscFixture, LatencyDelaysTheCompletionOnTheTimeBase) {
    PlatformClockUseVirtual(true, 0);
    DVDFileInfo fi;
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN"), &fi));
    sDone = Done();
    PlatformDvdSetLatency(OSMillisecondsToTicks(5));
    ASSERT_TRUE(DVDReadAsyncPrio(&fi, sBuffer, 32, 0, OnDone, 2));
    PlatformClockAdvance(OSMillisecondsToTicks(4));
    EXPECT_EQ(sDone.mCount, 0);
    PlatformClockAdvance(OSMillisecondsToTicks(1));
    EXPECT_EQ(sDone.mCount, 1);
    PlatformClockUseVirtual(false);
    DVDClose(&fi);
}

TEST_F(DiscFixture, InjectedDriveStatusLastsForTheGivenPolls) {
    PlatformDvdSetDriveStatus(kDvdDriveCoverOpen, 2);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveCoverOpen);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveCoverOpen);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    PlatformDvdSetDriveStatus(kDvdDriveNoDisc);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveNoDisc);
    PlatformDvdSetDriveStatus(kDvdDriveReady);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    EXPECT_EQ(PlatformDvdStatusPolls(), 9);
}

TEST_F(DiscFixture, QueuedDriveStatesFollowEachOther) {
    PlatformDvdSetDriveStatus(kDvdDriveCoverOpen, 1);
    PlatformDvdQueueDriveStatus(kDvdDriveBusy, 2);
    PlatformDvdQueueDriveStatus(kDvdDriveRetry, 1);
    const s32 expect[] = {kDvdDriveCoverOpen, kDvdDriveBusy, kDvdDriveBusy, kDvdDriveRetry, kDvdDriveReady};
    for (s32 e : expect) EXPECT_EQ(DVDGetDriveStatus(), e);
}

TEST_F(DiscFixture, ADiscDirectoryThatGoesAwayReadsAsNoDisc) {
    PlatformDvdSetTestMode(false);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    const std::filesystem::path moved = mDir / "away";
    std::filesystem::rename(mDir / "disc", moved);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveNoDisc);
    std::filesystem::rename(moved, mDir / "disc");
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    PlatformDvdSetTestMode(true);
}

// Once told, the status keeps what it was told whatever the host's
// directory does in between: a capture and its replay see the same disc.
TEST_F(DiscFixture, ADiscPresenceToldOnceOverridesTheHostUntilToldAgain) {
    PlatformDvdSetTestMode(false);
    const std::filesystem::path moved = mDir / "away";
    struct Case {
        bool mHostThere;
        bool mTold;
        s32 mStatus;
    } cases[] = {
        {true, false, kDvdDriveNoDisc}, // a replay whose capture had lost its disc here
        {false, true, kDvdDriveReady},  // gone since the frame was told: read on till the next telling
        {false, false, kDvdDriveNoDisc},
        {true, true, kDvdDriveReady},
    };
    for (const Case& c : cases) {
        if (!c.mHostThere) std::filesystem::rename(mDir / "disc", moved);
        EXPECT_EQ(PlatformDvdHostDiscPresent(), c.mHostThere);
        PlatformDvdTellDiscPresent(c.mTold);
        EXPECT_EQ(DVDGetDriveStatus(), c.mStatus) << c.mHostThere << c.mTold;
        if (!c.mHostThere) std::filesystem::rename(moved, mDir / "disc");
        EXPECT_EQ(DVDGetDriveStatus(), c.mStatus) << "the host's change waits for the next telling";
    }
    // Test mode forgets the telling: the host is looked at live again.
    PlatformDvdTellDiscPresent(false);
    PlatformDvdSetTestMode(true);
    PlatformDvdSetTestMode(false);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    PlatformDvdSetTestMode(true);
}

// A file opened while the disc directory is away is opened once it is back,
// whether its name was looked up before (the open waits) or not (the
// look-up waits), and reads its own bytes: it is never taken as missing.
TEST_F(DiscFixture, AFileAskedForWhileTheDiscIsAwayIsOpenedOnceItIsBack) {
    PlatformDvdSetTestMode(false);
    const s32 known = DVDConvertPathToEntrynum("GLOBAL/Attributes.bin");
    ASSERT_GE(known, 0);
    for (bool lookedUpBefore : {true, false}) {
        const std::filesystem::path moved = mDir / "away";
        std::filesystem::rename(mDir / "disc", moved);
        const int waits = PlatformDvdHostDiscWaits();
        static DVDFileInfo sInfo;
        static std::atomic<bool> sOpened;
        sOpened = false;
        std::thread opener(lookedUpBefore ? +[] { sOpened = DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL/Attributes.bin"), &sInfo); }
                                          : +[] { sOpened = DVDFastOpen(DVDConvertPathToEntrynum("Sub/Dir/File.TXT"), &sInfo); });
        // Until the opener waits for the disc (bounded: a hang is a failure, not a stall).
        for (int i = 0; i < 10000 && PlatformDvdHostDiscWaits() == waits; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(PlatformDvdHostDiscWaits(), waits + 1) << lookedUpBefore;
        std::filesystem::rename(moved, mDir / "disc");
        opener.join();
        ASSERT_TRUE(sOpened) << lookedUpBefore;
        EXPECT_EQ(sInfo.mLength, lookedUpBefore ? 1000u : 5u);
        DVDClose(&sInfo);
    }
    PlatformDvdSetTestMode(true);
}

TEST_F(DiscFixture, OutsideTestModeTheDriveThreadCompletesReads) {
    PlatformDvdSetTestMode(false);
    DVDFileInfo fi;
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN"), &fi));
    OSMessage slots[4];
    static OSMessageQueue queue;
    OSInitMessageQueue(&queue, slots, 4);
    ASSERT_TRUE(DVDReadAsyncPrio(&fi, sBuffer, 1024, 0, [](s32 result, DVDFileInfo*) {
        OSSendMessage(&queue, reinterpret_cast<OSMessage>(static_cast<intptr_t>(result)), OS_MESSAGE_BLOCK);
    }, 2));
    OSMessage m;
    ASSERT_TRUE(OSReceiveMessage(&queue, &m, OS_MESSAGE_BLOCK));
    EXPECT_EQ(reinterpret_cast<intptr_t>(m), 1024);
    EXPECT_EQ(std::memcmp(sBuffer, Pattern(1000).data(), 1000), 0);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    DVDClose(&fi);
}

// Modelled timing: one transfer at a time, the most urgent queued one next,
// each done a seek plus its bytes at the stated rate after it started.
TEST_F(DiscFixture, ModelledTimingServesOneTransferAtATimeInPriorityOrder) {
    PlatformDvdSetTestMode(false);
    PlatformClockUseVirtual(true, 0);
    PlatformDvdModelTiming(true);
    struct Done {
        int mFile;
        OSTime mAt;
    };
    static std::vector<Done> sDone;
    sDone.clear();
    DVDFileInfo files[4];
    const s32 entry = DVDConvertPathToEntrynum("GLOBAL\\ATTRIBUTES.BIN");
    for (DVDFileInfo& f : files) ASSERT_TRUE(DVDFastOpen(entry, &f));
    auto done = [](s32 result, DVDFileInfo* fi) {
        EXPECT_GT(result, 0);
        sDone.push_back({static_cast<int>(reinterpret_cast<intptr_t>(fi->mUser)), OSGetTime()});
    };
    alignas(32) static u8 sBuffers[4][1024];
    const s32 lengths[4] = {1024, 32, 64, 96};
    const s32 priorities[4] = {2, 3, 1, 0};
    for (int i = 0; i < 4; ++i) {
        files[i].mUser = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        ASSERT_TRUE(DVDReadAsyncPrio(&files[i], sBuffers[i], lengths[i], 0, done, priorities[i]));
    }
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveBusy);
    PlatformClockAdvance(OSSecondsToTicks(1));
    // The first started at once; the others wait for it, then go most urgent first.
    ASSERT_EQ(sDone.size(), 4u);
    const int order[4] = {0, 3, 2, 1};
    OSTime at = 0;
    for (int i = 0; i < 4; ++i) {
        at += PlatformDvdModelTicks(lengths[order[i]]);
        EXPECT_EQ(sDone[i].mFile, order[i]) << i;
        EXPECT_EQ(sDone[i].mAt, at) << i;
    }
    EXPECT_EQ(std::memcmp(sBuffers[0], Pattern(1000).data(), 1000), 0);
    EXPECT_EQ(DVDGetDriveStatus(), kDvdDriveReady);
    for (DVDFileInfo& f : files) DVDClose(&f);
    PlatformDvdModelTiming(false);
    PlatformClockUseVirtual(false);
}

TEST_F(DiscFixture, WrittenFilesGoToTheirOwnDirectoryNeverIntoTheDisc) {
    char err[256];
    fs::create_directories(mDir / "disc" / "Out");
    EXPECT_FALSE(PlatformHostFilesSetRoot((mDir / "disc" / "Out").c_str(), err, sizeof(err)));
    EXPECT_NE(std::string(err).find("read-only"), std::string::npos) << err;
    EXPECT_FALSE(PlatformHostFilesSetRoot((mDir / "missing").c_str(), err, sizeof(err)));
    fs::create_directories(mDir / "out" / "Logs");
    ASSERT_TRUE(PlatformHostFilesSetRoot((mDir / "out").c_str(), err, sizeof(err))) << err;

    EXPECT_EQ(PlatformHostFileOpen("LOGS\\run.txt", kHostFileRead), -1); // missing: not created for reading
    s32 h = PlatformHostFileOpen("LOGS\\run.txt", kHostFileCreate);
    ASSERT_GE(h, 0);
    EXPECT_EQ(PlatformHostFileWrite(h, 0, "abc", 3), 3);
    EXPECT_EQ(PlatformHostFileWrite(h, 3, "de", 2), 2);
    EXPECT_EQ(PlatformHostFileSize(h), 5);
    PlatformHostFileClose(h);
    h = PlatformHostFileOpen("logs/RUN.TXT", kHostFileTruncate); // the same file, emptied
    ASSERT_GE(h, 0);
    EXPECT_EQ(PlatformHostFileSize(h), 0);
    PlatformHostFileClose(h);
    EXPECT_TRUE(fs::exists(mDir / "out" / "Logs" / "run.txt"));

    const char* refused[] = {"..\\disc\\GLOBAL\\Attributes.bin", "C:\\autoexec.bat", "Logs/../../x"};
    for (const char* name : refused) {
        DvdReportCapture capture;
        EXPECT_EQ(PlatformHostFileOpen(name, kHostFileTruncate), -1) << name;
        EXPECT_NE(sDvdReport.find("refused"), std::string::npos) << name;
    }
    EXPECT_EQ(fs::file_size(mDir / "disc" / "GLOBAL" / "Attributes.bin"), 1000u);
}

} // namespace
