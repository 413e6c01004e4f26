// Queued files: start order by priority, one file in flight, bundles of
// neighbouring requests, blocks, the minimum-priority gate, failures,
// compressed requests, speech banks, and replays that finish loads on the
// captured service calls. The loading monitor's mask.
#include "foundation/files/queued_file.h"

#include "foundation/codec/compressed_block.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/files/loading_monitor.h"
#include "foundation/joylog/joylog.h"
#include "platform/host_io.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>

using namespace kltest;

namespace {

// Drives the queue against test files and checks what comes out of it: the callbacks, the reads
// the device saw, the reports and the input log. Most tests queue requests whose parameter is a
// tag string, service the queue step by step or until it is idle, and compare the entries that
// Record collected. The entries and the service counter are static because the callbacks are plain
// functions without an object, so SetUp has to clear them for each test.
class QueuedFiles : public FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        InitQueuedFiles();
        sDone.clear();
        sService = 0;
    }
    // Both are stopped here because a failed ASSERT leaves a test early and could otherwise carry
    // a running capture or replay into the next one.
    void TearDown() override {
        Joylog::StopCapturing();
        Joylog::StopReplaying();
        FileLayerFixture::TearDown();
    }
    // Services until nothing is queued; false when that takes too long.
    bool ServiceUntilIdle() {
        // The bound turns a request that never completes into a failed assertion instead of a
        // hang.
        for (int i = 0; i < 2000 && IsQueuedFileBusy(); ++i) {
            ServiceQueuedFiles();
            if (IsQueuedFileBusy()) THREAD_yield(1);
        }
        return !IsQueuedFileBusy();
    }

    // One callback as it was seen. mExtra may be the request itself, which is freed right after
    // the callback, so it may be compared but not followed.
    struct Done {
        std::string mTag;
        int mStatus;
        int mService;
        void* mExtra;
    };
    static inline std::vector<Done> sDone;
    // Advanced only by the loop of the replay test; elsewhere it stays 0 and mService says
    // nothing.
    static inline int sService = 0;
    // Reads the parameter as a C string, so each request that uses this callback must pass its tag
    // there.
    static void Record(void* param, int status, void* extra) {
        sDone.push_back({static_cast<const char*>(param), status, sService, extra});
    }
};

// Copies the names in start order, the order in which the requests will complete.
std::vector<std::string> ReadingNames() {
    std::vector<std::string> names;
    for (bNode* n = ReadingQueuedFileList.GetHead(); n != ReadingQueuedFileList.EndOfList(); n = n->GetNext())
        names.push_back(static_cast<QueuedFile*>(n)->mName);
    return names;
}

// D has priority 9 and the others the default 5, so D overtakes three requests queued before it,
// while A, B and C keep their queue order. The names differ, so no two of them can share a bundle
// or be in flight together.
TEST_F(QueuedFiles, AHigherPriorityStartsFirstAndReadsInFlightAreOfOneFile) {
    ToviFile::SetSearchPath("test:");
    for (const char* n : {"A", "B", "C", "D"}) mDriver.AddFile(n, Pattern(100));
    char buffers[4][100];
    QueuedFileParams urgent;
    urgent.mPriority = 9;
    AddQueuedFile(buffers[0], "A", 0, 100, Record, const_cast<char*>("A"), nullptr);
    AddQueuedFile(buffers[1], "B", 0, 100, Record, const_cast<char*>("B"), nullptr);
    AddQueuedFile(buffers[2], "C", 0, 100, Record, const_cast<char*>("C"), nullptr);
    AddQueuedFile(buffers[3], "D", 0, 100, Record, const_cast<char*>("D"), &urgent);
    // Nothing has been serviced yet: a request that only waits already counts as busy.
    EXPECT_TRUE(IsQueuedFileBusy());
    ServiceQueuedFiles();
    EXPECT_EQ(ReadingNames(), std::vector<std::string>{"D"}); // and no other file while it is in flight
    EXPECT_STREQ(LastQueuedFilename, "D");
    ASSERT_TRUE(ServiceUntilIdle());
    ASSERT_EQ(sDone.size(), 4u);
    const char* order[] = {"D", "A", "B", "C"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sDone[i].mTag, order[i]);
        EXPECT_EQ(sDone[i].mStatus, 0);
    }
    EXPECT_EQ(std::memcmp(buffers[3], Pattern(100).data(), 100), 0);
}

// Requests a and b span 0 to 20000 with 2000 bytes nobody asked for, well under the 32 KB limit.
// Taking c in as well would add 88000 - 20000 - 8000 = 60000 such bytes, so it is refused and read
// alone.
TEST_F(QueuedFiles, NeighbouringRequestsOfOneFileMergeIntoOneRead) {
    ToviFile::SetSearchPath("test:");
    std::string data = Pattern(100000);
    mDriver.AddFile("TRACK.BUN", data);
    std::vector<char> a(10000), b(8000), c(8000);
    AddQueuedFile(a.data(), "TRACK.BUN", 0, 10000, Record, const_cast<char*>("a"), nullptr);
    AddQueuedFile(b.data(), "TRACK.BUN", 12000, 8000, Record, const_cast<char*>("b"), nullptr);
    AddQueuedFile(c.data(), "TRACK.BUN", 80000, 8000, Record, const_cast<char*>("c"), nullptr); // 60,000 further on
    ServiceQueuedFiles();
    ASSERT_TRUE(ServiceUntilIdle());
    std::vector<TestDriver::ReadCall> reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].mOffset, 0);
    EXPECT_EQ(reads[0].mSize, 20000u); // the two neighbours, the gap between them included
    // The offset is 80000 and not 79872, its value rounded down to 2048, because a bundle with one
    // member is dropped and the request is read as it was queued.
    EXPECT_EQ(reads[1].mOffset, 80000);
    EXPECT_EQ(reads[1].mSize, 8000u);
    ASSERT_EQ(sDone.size(), 3u);
    for (const Done& d : sDone) EXPECT_EQ(d.mStatus, 0) << d.mTag;
    EXPECT_EQ(std::memcmp(a.data(), data.data(), 10000), 0);
    EXPECT_EQ(std::memcmp(b.data(), data.data() + 12000, 8000), 0);
    EXPECT_EQ(std::memcmp(c.data(), data.data() + 80000, 8000), 0);
}

// Calls TestAddQueuedFile directly on requests built by hand, so each rule is tried without
// starting a read.
TEST_F(QueuedFiles, BundlesRefuseWhatTheRulesForbid) {
    ToviFile::SetSearchPath("test:");
    mDriver.AddFile("ONE", Pattern(600000));
    mDriver.AddFile("TWO", Pattern(600000));
    struct Request {
        const char* mFile;
        int mOffset, mSize;
        bool mCompressed;
    };
    // The limits are met from both sides. A second request at 1000 + 0x8000 gives a span of 34768,
    // less 1000 held and 1000 asked for: exactly 32768, which passes, and one byte further fails.
    // In the span case the end is 1000 + 262144, which is 1000 too many. Eleven equal requests
    // have no gap at all, so only the member limit stops the last.
    struct Case {
        const char* mWhat;
        std::vector<Request> mRequests;
        int mMembers; // of the bundle made from them (0: none)
    } cases[] = {
        {"neighbours", {{"ONE", 4096, 1000, false}, {"ONE", 5096, 1000, false}}, 2},
        {"another file", {{"ONE", 0, 1000, false}, {"TWO", 1000, 1000, false}}, 0},
        {"a compressed request", {{"ONE", 0, 1000, false}, {"ONE", 1000, 1000, true}}, 0},
        {"a span over 256 KB", {{"ONE", 0, 1000, false}, {"ONE", 1000, 0x40000, false}}, 0},
        {"a gap of exactly 32 KB", {{"ONE", 0, 1000, false}, {"ONE", 1000 + 0x8000, 1000, false}}, 2},
        {"a gap over 32 KB", {{"ONE", 0, 1000, false}, {"ONE", 1001 + 0x8000, 1000, false}}, 0},
        {"ten at most", std::vector<Request>(11, {"ONE", 0, 100, false}), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The vector's storage does not come from the slot pool, since the class's operator new is
        // not used for it.
        std::vector<QueuedFile> requests(c.mRequests.size());
        QueuedFileBundle bundle;
        int accepted = 0;
        for (size_t i = 0; i < c.mRequests.size(); ++i) {
            QueuedFile& q = requests[i];
            // Clears the fields the test does not set, above all mRequested, which must be 0 for a
            // member. It also wipes the default parameters, so mParams is assigned afresh
            // afterwards.
            std::memset(static_cast<void*>(&q), 0, sizeof(q));
            q.mName = c.mRequests[i].mFile;
            q.mOffset = c.mRequests[i].mOffset;
            q.mSize = c.mRequests[i].mSize;
            q.mParams = QueuedFileParams();
            q.mParams.mCompressed = c.mRequests[i].mCompressed;
            // Stops at the first refusal, as StartQueuedFileReading does; below, fewer than two
            // accepted requests count as no bundle for the same reason.
            if (!bundle.TestAddQueuedFile(&q)) break;
            ++accepted;
        }
        EXPECT_EQ(accepted < 2 ? 0 : accepted, c.mMembers);
    }
    // A partly read request is never a member.
    QueuedFile partly;
    std::memset(static_cast<void*>(&partly), 0, sizeof(partly));
    partly.mName = "ONE";
    partly.mSize = 100;
    // File and range would fit an empty bundle, so the 50 bytes already asked for are the only
    // ground for refusal.
    partly.mRequested = 50;
    QueuedFileBundle bundle;
    EXPECT_FALSE(bundle.TestAddQueuedFile(&partly));
}

// The 40000 bytes split into 16384 + 16384 + 7232, read from 1000, 17384 and 33768. Between blocks
// the request goes back to the waiting list, and only the block that completes the range leads to
// the callback.
TEST_F(QueuedFiles, LargeRequestsAreReadInBlocksWithOneCallback) {
    ToviFile::SetSearchPath("test:");
    std::string data = Pattern(50000);
    mDriver.AddFile("BIG", data);
    std::vector<char> buffer(40000);
    QueuedFileParams params;
    params.mBlockSize = 16384;
    AddQueuedFile(buffer.data(), "BIG", 1000, 40000, Record, const_cast<char*>("big"), &params);
    ASSERT_TRUE(ServiceUntilIdle());
    std::vector<TestDriver::ReadCall> reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 3u);
    s64 offsets[] = {1000, 17384, 33768};
    unsigned long sizes[] = {16384, 16384, 7232};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reads[i].mOffset, offsets[i]);
        EXPECT_EQ(reads[i].mSize, sizes[i]);
    }
    ASSERT_EQ(sDone.size(), 1u);
    EXPECT_EQ(sDone[0].mStatus, 0);
    EXPECT_EQ(std::memcmp(buffer.data(), data.data() + 1000, 40000), 0);
}

// The file has 100 bytes. Reading 51 from offset 50 would end at 101 and fails, while 50 bytes end
// exactly at 100 and arrive. An empty request arrives, and a negative offset is refused. Each case
// must end in exactly one callback, since a caller would otherwise wait forever.
TEST_F(QueuedFiles, MissingShortAndEmptyRequestsComplete) {
    ToviFile::SetSearchPath("test:");
    mDriver.AddFile("SHORT", Pattern(100));
    char buffer[200];
    struct Case {
        const char* mFile;
        int mOffset, mSize, mStatus;
    } cases[] = {
        {"MISSING", 0, 10, 1}, {"SHORT", 50, 51, 1}, {"SHORT", 50, 50, 0}, {"SHORT", 0, 0, 0}, {"SHORT", -4, 10, 1},
        {"..\\SHORT", 0, 10, 1},
    };
    for (const Case& c : cases) {
        sDone.clear();
        AddQueuedFile(buffer, c.mFile, c.mOffset, c.mSize, Record, const_cast<char*>(c.mFile), nullptr);
        ASSERT_TRUE(ServiceUntilIdle()) << c.mFile;
        ASSERT_EQ(sDone.size(), 1u) << c.mFile;
        EXPECT_EQ(sDone[0].mStatus, c.mStatus) << c.mFile << " " << c.mOffset << " " << c.mSize;
        EXPECT_NE(sDone[0].mExtra, nullptr); // the request itself when no extra is given
    }
    // The second form passes extra, the one-argument form only the parameter.
    sDone.clear();
    // Static so that the lambda below can write to it without a capture; a lambda that captures
    // does not convert to a function pointer.
    static int sOneArgument = 0;
    static int sSeven = 7;
    AddQueuedFile2(buffer, "SHORT", 0, 10, Record, const_cast<char*>("two"), buffer, nullptr);
    AddQueuedFile(buffer, "SHORT", 0, 10, [](void* p) { sOneArgument = *static_cast<int*>(p); }, &sSeven, nullptr);
    ASSERT_TRUE(ServiceUntilIdle());
    // Only the first request uses Record, so one entry is right although two requests completed.
    // The other shows its result in sOneArgument.
    ASSERT_EQ(sDone.size(), 1u);
    EXPECT_EQ(sDone[0].mExtra, buffer);
    EXPECT_EQ(sOneArgument, 7);
}

// Priority 5 is under the minimum of 8. Services 1 to 11 raise the counter from 0 to 11, the
// twelfth finds it above 10 and lowers the minimum, and the thirteenth starts the read.
TEST_F(QueuedFiles, TheMinimumPriorityGateOpensOnTheTwelfthIdleService) {
    ToviFile::SetSearchPath("test:");
    mDriver.AddFile("LOW", Pattern(10));
    char buffer[10];
    SetQueuedFileMinPriority(8);
    AddQueuedFile(buffer, "LOW", 0, 10, Record, const_cast<char*>("low"), nullptr); // priority 5
    for (int service = 1; service <= 11; ++service) {
        ServiceQueuedFiles();
        EXPECT_EQ(QueuedFileMinPriority, 8) << service;
        EXPECT_EQ(QueuedFileNumReadsInProgress, 0) << service;
    }
    ServiceQueuedFiles();
    EXPECT_EQ(QueuedFileMinPriority, 0);
    EXPECT_EQ(QueuedFileNumReadsInProgress, 0);
    ServiceQueuedFiles();
    EXPECT_EQ(QueuedFileNumReadsInProgress, 1);
    // Starting a read clears the counter, so the next wait at the gate counts from 0 again.
    EXPECT_EQ(QueuedFileMinPriorityTimeoutCounter, 0);
    ASSERT_TRUE(ServiceUntilIdle());
    EXPECT_EQ(sDone.size(), 1u);
}

// The block sits behind 200 bytes of filler, so the request has an offset and the reports must
// count from the file's start: 0xD0 is 208, the request's 200 plus the decoder's 8.
TEST_F(QueuedFiles, CompressedRequestsAreDecodedOnArrivalOrFail) {
    std::vector<u8> plain(30000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<u8>((i / 7) % 50);
    std::vector<u8> block(LZGetMaxCompressedSize(static_cast<unsigned>(plain.size())));
    unsigned blockSize = LZCompress(plain.data(), static_cast<unsigned>(plain.size()), block.data());
    // The damage done below reaches byte 22 of the block, and this catches a block too small for
    // the setup to make sense.
    ASSERT_GT(blockSize, 16u);
    block.resize(blockSize);
    std::string file(200, 'p');
    file.append(reinterpret_cast<const char*>(block.data()), block.size());
    std::string corrupt = file;
    corrupt[200 + 20] ^= 0x5A; // inside the stream
    corrupt[200 + 21] ^= 0xA5;
    corrupt[200 + 22] ^= 0xFF;
    DiscFile("TRACKS/SECTION.BIN", file);
    DiscFile("TRACKS/BROKEN.BIN", corrupt);
    // The uncompressed size must match exactly: 29999 for a block of 30000 fails even though the
    // buffer has room. Size 0 is refused before the file is opened.
    struct Case {
        const char* mFile;
        int mUncompressed;
        int mBlockSize;
        int mStatus;
        const char* mReport; // null: nothing
    } cases[] = {
        {"TRACKS\\SECTION.BIN", 30000, 0x07FFFFFF, 0, nullptr},
        {"TRACKS\\SECTION.BIN", 30000, 4096, 0, nullptr}, // read whole, whatever the block size
        {"TRACKS\\SECTION.BIN", 29999, 0x07FFFFFF, 1, "TRACKS\\SECTION.BIN @0xD0: compressed block of"},
        {"TRACKS\\SECTION.BIN", 0, 0x07FFFFFF, 1, "without an uncompressed size"},
        {"TRACKS\\BROKEN.BIN", 30000, 0x07FFFFFF, 1, "TRACKS\\BROKEN.BIN @0x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mFile) + " " + std::to_string(c.mUncompressed));
        sDone.clear();
        // The filler 0xEE is 238 and the plain data stays below 50, so a byte the decoder did not
        // write shows up in the comparison.
        std::vector<u8> buffer(30000, 0xEE);
        QueuedFileParams params;
        params.mCompressed = 1;
        params.mUncompressedSize = c.mUncompressed;
        params.mBlockSize = c.mBlockSize;
        ReportCapture capture;
        AddQueuedFile(buffer.data(), c.mFile, 200, static_cast<int>(blockSize), Record, const_cast<char*>("z"), &params);
        ASSERT_TRUE(ServiceUntilIdle()); // never left waiting
        ASSERT_EQ(sDone.size(), 1u);
        EXPECT_EQ(sDone[0].mStatus, c.mStatus);
        if (c.mStatus == 0) {
            EXPECT_EQ(buffer, plain);
        }
        if (c.mReport) {
            EXPECT_NE(capture.Get().find(c.mReport), std::string::npos) << capture.Get();
        }
        // Whatever the outcome, no entry may stay in the ring: it would point to a request that
        // has been freed.
        EXPECT_EQ(QueuedFile::DecompressionTableBot, QueuedFile::DecompressionTableTop);
    }
}

// Captures while the bank is read, so that anything the loader wrote to the input log would make
// the file larger than its trailer.
TEST_F(QueuedFiles, SpeechBanksBypassTheQueueAndTheInputLog) {
    PlatformHostIOUseMemory(true);
    DiscFile("Sound/Speech/paspeech_en.big", Pattern(500));
    char buffer[100];
    ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    AddQueuedFile(buffer, "Sound\\Speech\\paspeech_en.big", 100, 100, Record, const_cast<char*>("speech"), nullptr);
    EXPECT_FALSE(IsQueuedFileBusy());
    EXPECT_TRUE(ServiceUntil([] { return !sDone.empty(); }));
    EXPECT_EQ(sDone[0].mStatus, 0);
    EXPECT_EQ(std::memcmp(buffer, Pattern(500).data() + 100, 100), 0);
    Joylog::StopCapturing();
    EXPECT_EQ(PlatformHostIOSize("cap.jlg"), kJoylogTrailerSize); // nothing recorded but the checksum
    sDone.clear();
    // With no file to open, the callback runs inside AddQueuedFile itself, which is why the entry
    // is checked without a service call.
    AddQueuedFile(buffer, "Sound\\Speech\\paspeech_fr.big", 0, 10, Record, const_cast<char*>("missing"), nullptr);
    ASSERT_EQ(sDone.size(), 1u);
    EXPECT_EQ(sDone[0].mStatus, 1);
    PlatformHostIOUseMemory(false);
}

// The captured run and its replay see each load finish on the same service
// call, whether the replay's disc is slower or faster than the captured one.
TEST_F(QueuedFiles, AReplayFinishesEachLoadOnTheCapturedServiceCall) {
    PlatformHostIOUseMemory(true);
    // Each file gets its own pattern, so bytes from the wrong file fail the comparison.
    for (int i = 0; i < 3; ++i) DiscFile("DATA/F" + std::to_string(i) + ".BIN", Pattern(40000, i));
    std::vector<char> buffers[4];
    // Queues the same four loads each time and returns tag and service number for each callback.
    // The buffers are zeroed first, so a replay has to load the bytes itself.
    auto run = [&](OSTime latency) {
        PlatformDvdSetLatency(latency);
        sDone.clear();
        static const char* tags[] = {"f0", "f1a", "f1b", "f2"};
        for (auto& b : buffers) b.assign(40000, 0);
        QueuedFileParams blocks;
        // F0 takes four reads, 3 x 12000 + 4000, and goes behind the others after its first block,
        // so the log also covers a load that is interrupted by other files.
        blocks.mBlockSize = 12000;
        AddQueuedFile(buffers[0].data(), "DATA\\F0.BIN", 0, 40000, Record, const_cast<char*>(tags[0]), &blocks);
        AddQueuedFile(buffers[1].data(), "DATA\\F1.BIN", 0, 1000, Record, const_cast<char*>(tags[1]), nullptr);
        // Together with the request before it this makes a span of 4000 with 2000 bytes of gap, so
        // the two can share a bundle; that decision is logged and replayed too.
        AddQueuedFile(buffers[2].data(), "DATA\\F1.BIN", 3000, 1000, Record, const_cast<char*>(tags[2]), nullptr);
        AddQueuedFile(buffers[3].data(), "DATA\\F2.BIN", 100, 30000, Record, const_cast<char*>(tags[3]), nullptr);
        // A fixed number of calls instead of servicing until idle: both runs then ask the log
        // equally often, and sService numbers the calls alike.
        for (sService = 0; sService < 100; ++sService) {
            ServiceQueuedFiles();
            THREAD_yield(5);
        }
        EXPECT_FALSE(IsQueuedFileBusy());
        std::vector<std::pair<std::string, int>> when;
        for (const Done& d : sDone) when.push_back({d.mTag, d.mService});
        return when;
    };
    // The first case replays on a slower disc, where the loader must wait for the bytes. The
    // second replays on a faster one, where it must hold arrived loads back.
    struct Case {
        OSTime mCapture, mReplay;
    } cases[] = {{0, OSMillisecondsToTicks(15)}, {OSMillisecondsToTicks(15), 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
        auto captured = run(c.mCapture);
        Joylog::StopCapturing();
        // Four entries are demanded here because two empty lists would also compare equal.
        ASSERT_EQ(captured.size(), 4u);
        ASSERT_TRUE(Joylog::StartReplaying("cap.jlg"));
        auto replayed = run(c.mReplay);
        // A replay may have used up its log by now, but it must not have been broken off for
        // diverging.
        EXPECT_TRUE(Joylog::IsReplaying() || Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
        Joylog::StopReplaying();
        EXPECT_EQ(replayed, captured);
        EXPECT_EQ(std::memcmp(buffers[3].data(), Pattern(40000, 2).data() + 100, 30000), 0);
    }
    PlatformDvdSetLatency(0);
    PlatformHostIOUseMemory(false);
}

// The name is checked when a request is queued, so the replay ends inside AddQueuedFile, before
// any service call.
TEST_F(QueuedFiles, AReplayThatQueuesAnotherFileEnds) {
    PlatformHostIOUseMemory(true);
    DiscFile("A.BIN", "a");
    DiscFile("B.BIN", "b");
    char buffer[1];
    ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    AddQueuedFile(buffer, "A.BIN", 0, 1, Record, const_cast<char*>("a"), nullptr);
    ASSERT_TRUE(ServiceUntilIdle());
    Joylog::StopCapturing();
    ReportCapture capture;
    ASSERT_TRUE(Joylog::StartReplaying("cap.jlg"));
    AddQueuedFile(buffer, "a.bin", 0, 1, Record, const_cast<char*>("a"), nullptr); // the same name in another case
    EXPECT_TRUE(Joylog::IsReplaying());
    ASSERT_TRUE(ServiceUntilIdle());
    Joylog::StopReplaying();
    // Starting the replay again goes back to the first recorded name, A.BIN, which B.BIN then
    // fails to match.
    ASSERT_TRUE(Joylog::StartReplaying("cap.jlg"));
    AddQueuedFile(buffer, "B.BIN", 0, 1, Record, const_cast<char*>("b"), nullptr);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_NE(capture.Get().find("diverged"), std::string::npos) << capture.Get();
    ASSERT_TRUE(ServiceUntilIdle()); // the request itself still loads
    EXPECT_EQ(sDone.back().mTag, "b");
    PlatformHostIOUseMemory(false);
}

// The name has 150 characters and LastQueuedFilename keeps 99. If the cut copy were compared with
// the whole name, the second request would count as another file and wait.
TEST_F(QueuedFiles, LongNamesKeepTheirFileInFlightAndTheLastNameBufferBounded) {
    ToviFile::SetSearchPath("test:");
    std::string name(150, 'L');
    mDriver.AddFile(name, Pattern(5000));
    // With bundles on, these two would merge into one read of 4100 bytes and the count below would
    // be 1.
    EnableQueuedFileBundle = 0;
    char a[100], b[100];
    AddQueuedFile(a, name.c_str(), 0, 100, Record, const_cast<char*>("a"), nullptr);
    AddQueuedFile(b, name.c_str(), 4000, 100, Record, const_cast<char*>("b"), nullptr);
    ServiceQueuedFiles();
    EXPECT_EQ(QueuedFileNumReadsInProgress, 2); // one file, both in flight
    EXPECT_EQ(std::string(LastQueuedFilename), name.substr(0, kLastQueuedFilenameSize - 1));
    ASSERT_TRUE(ServiceUntilIdle());
    ASSERT_EQ(sDone.size(), 2u);
    EXPECT_EQ(std::memcmp(b, Pattern(5000).data() + 4000, 100), 0);
}

// IsLoading answers 1 however many flags are set, and returns to 0 only when the last of them is
// cleared.
TEST(LoadingMonitor, RequestsSetAndClearBitsAndTenClearsAll) {
    LoadingMonitor::Initialize();
    EXPECT_EQ(LoadingMonitor::IsLoading(), 0);
    LoadingMonitor::SetLoadingFlag(3);
    LoadingMonitor::SetLoadingFlag(31);
    EXPECT_EQ(LoadingMonitor::IsLoading(), 1);
    LoadingMonitor::UnsetLoadingFlag(3);
    EXPECT_EQ(LoadingMonitor::IsLoading(), 1);
    LoadingMonitor::UnsetLoadingFlag(31);
    EXPECT_EQ(LoadingMonitor::IsLoading(), 0);
    LoadingMonitor::SetLoadingFlag(0);
    LoadingMonitor::SetLoadingFlag(7);
    LoadingMonitor::SetLoadingFlag(40); // no such request
    LoadingMonitor::UnsetLoadingFlag(LoadingMonitor::LOADING_REQUEST_CLEAR_ALL);
    EXPECT_EQ(LoadingMonitor::IsLoading(), 0);
    // Looks at the mask itself, so that flag 40 cannot have left a bit behind unnoticed.
    EXPECT_EQ(LoadingMonitor::mInstance->mMask, 0u);
}

// A device that delivers fewer bytes than were asked for (a file cut short
// after it was opened, a damaged disc) must not hand the buffer's stale tail
// on as data: the request fails, and the report names the file and offset.
TEST_F(QueuedFiles, AShortReadFailsAndIsReportedNamingTheFile) {
    ToviFile::SetSearchPath("test:");
    mDriver.AddFile("SHORT", Pattern(1000));
    std::vector<char> buffer(600, 'x');
    ReportCapture capture;
    // Holds the device's read, so the file can shrink after BeginRead has compared the range with
    // its size: 200 + 600 still fits the 1000 bytes at that moment.
    mDriver.Gate(1);
    AddQueuedFile(buffer.data(), "SHORT", 200, 600, Record, const_cast<char*>("short"), nullptr);
    ServiceQueuedFiles();
    // Without this wait the file might be cut before the read has reached the device.
    mDriver.WaitEntered();
    mDriver.mFiles["SHORT"].resize(500); // the device now has 300 of the 600 bytes
    mDriver.Release();
    ASSERT_TRUE(ServiceUntilIdle());
    ASSERT_EQ(sDone.size(), 1u);
    EXPECT_EQ(sDone[0].mStatus, 1);
    // 0xC8 is 200, the start of the piece that failed: offset 200 plus 600 requested less the
    // piece of 600.
    EXPECT_NE(capture.Get().find("SHORT @0xC8: the device gave 300 of 600 bytes"), std::string::npos) << capture.Get();

    // The same request whole arrives as before.
    sDone.clear();
    // Restoring the file and asking for the same range shows that the failure left nothing behind
    // that would spoil a later load.
    mDriver.mFiles["SHORT"] = Pattern(1000);
    AddQueuedFile(buffer.data(), "SHORT", 200, 600, Record, const_cast<char*>("whole"), nullptr);
    ASSERT_TRUE(ServiceUntilIdle());
    ASSERT_EQ(sDone.size(), 1u);
    EXPECT_EQ(sDone[0].mStatus, 0);
    EXPECT_EQ(std::memcmp(buffer.data(), Pattern(1000).data() + 200, 600), 0);
}

} // namespace
