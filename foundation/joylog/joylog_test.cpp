// The input log's core: entry bytes, texts, replay skipping and ending,
// loss of step, refusal of bad logs and of texts that do not fit, the 16 KB
// windows in both directions, the saved copy, and a capture that leaves a
// headless run's time as a plain run has it.
#include "foundation/joylog/joylog.h"

#include "platform/host_io.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string sReport;
void Capture(const char* text) { sReport += text; }

std::vector<u8> FileBytes(const char* name) {
    s64 size = PlatformHostIOSize(name);
    std::vector<u8> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0) PlatformHostIORead(name, 0, bytes.data(), static_cast<u32>(size));
    return bytes;
}

// A log of these entries, ended by its checksum as a capture ends.
void WriteBytes(const char* name, const std::vector<u8>& bytes) {
    PlatformHostIOTruncate(name);
    PlatformHostIOAppend(name, bytes.data(), static_cast<u32>(bytes.size()));
    u8 trailer[kJoylogTrailerSize];
    JoylogEncodeTrailer(trailer, JoylogCrcUpdate(kJoylogCrcStart, bytes.data(), static_cast<int>(bytes.size())));
    PlatformHostIOAppend(name, trailer, kJoylogTrailerSize);
}

// The entries of a finished log: its bytes without the checksum, which must match them.
std::vector<u8> Entries(std::vector<u8> bytes) {
    if (bytes.empty()) return bytes; // a capture that ended before anything was recorded
    if (bytes.size() < kJoylogTrailerSize) {
        ADD_FAILURE() << "no checksum: " << bytes.size() << " bytes";
        return bytes;
    }
    std::vector<u8> stored(bytes.end() - kJoylogTrailerSize, bytes.end());
    bytes.resize(bytes.size() - kJoylogTrailerSize);
    u8 trailer[kJoylogTrailerSize];
    JoylogEncodeTrailer(trailer, JoylogCrcUpdate(kJoylogCrcStart, bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(stored, std::vector<u8>(trailer, trailer + kJoylogTrailerSize));
    return bytes;
}

class JoylogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformHostIOUseMemory(true);
        mOldSink = PlatformSetReportSink(Capture);
        sReport.clear();
    }
    void TearDown() override {
        Joylog::StopCapturing();
        Joylog::StopReplaying();
        PlatformSetReportSink(mOldSink);
        PlatformHostIOUseMemory(false);
    }
    // Captures what `record` logs and returns the file's bytes.
    template <class F>
    std::vector<u8> Captured(F record) {
        EXPECT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
        record();
        Joylog::StopCapturing();
        return Entries(FileBytes("cap.jlg"));
    }
    PlatformReportSink mOldSink = nullptr;
};

TEST_F(JoylogTest, EntriesAreTagAndLowBytesFirst) {
    struct Case {
        unsigned value;
        int bits;
        JoylogChannel channel;
        std::vector<u8> bytes;
    } cases[] = {
        {0x1234, 16, JOYLOG_CHANNEL_TIMESTEP, {0x23, 0x34, 0x12}},
        {0x1234, 8, JOYLOG_CHANNEL_TIMESTEP, {0x13, 0x34}},
        {1, 1, JOYLOG_CHANNEL_QUEUEDFILE_STATUS, {0x16, 0x01}},
        {0x0A, 4, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS, {0x18, 0x0A}},
        {0xDEADBEEF, 32, JOYLOG_CHANNEL_RANDOM, {0x4A, 0xEF, 0xBE, 0xAD, 0xDE}},
        {0x123456, 24, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, {0x3D, 0x56, 0x34, 0x12}},
        // The memory card's results are recorded like any other channel's.
        {5, 8, JOYLOG_CHANNEL_MEMORY_CARD, {0x19, 0x05}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Captured([&] { Joylog::AddData(c.value, c.bits, c.channel); }), c.bytes) << c.value << "/" << c.bits;
    }
}

TEST_F(JoylogTest, NarrowTextsAreALengthThenGroupsOfFour) {
    char text[8] = "abcde";
    std::vector<u8> bytes = Captured([&] { EXPECT_TRUE(Joylog::AddOrGetData(text, sizeof text, JOYLOG_CHANNEL_QUEUEDFILENAME)); });
    EXPECT_EQ(bytes, (std::vector<u8>{0x1E, 0x05, 0x4E, 0x61, 0x62, 0x63, 0x64, 0x4E, 0x65, 0x00, 0x00, 0x00}));

    // Wide texts stay on the caller's channel.
    u16 wide[4] = {'h', 'i', 0, 0};
    bytes = Captured([&] { EXPECT_TRUE(Joylog::AddOrGetData(wide, 4, JOYLOG_CHANNEL_QUEUEDFILENAME)); });
    EXPECT_EQ(bytes, (std::vector<u8>{0x27, 0x02, 0x00, 0x27, 'h', 0x00, 0x27, 'i', 0x00}));

    // Both come back in a replay.
    WriteBytes("rep.jlg", {0x1E, 0x05, 0x4E, 0x61, 0x62, 0x63, 0x64, 0x4E, 0x65, 0x00, 0x00, 0x00, 0x27, 0x02, 0x00,
                           0x27, 'h', 0x00, 0x27, 'i', 0x00});
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    char back[9] = "zzzzzzz";
    EXPECT_TRUE(Joylog::AddOrGetData(back, sizeof back, JOYLOG_CHANNEL_QUEUEDFILENAME));
    EXPECT_STREQ(back, "abcde");
    u16 wback[4] = {'x', 'x', 'x', 0};
    EXPECT_TRUE(Joylog::AddOrGetData(wback, 4, JOYLOG_CHANNEL_QUEUEDFILENAME));
    EXPECT_EQ(wback[0], 'h');
    EXPECT_EQ(wback[1], 'i');
    EXPECT_EQ(wback[2], 0);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_TRUE(Joylog::ReplayRanToEnd());
}

TEST_F(JoylogTest, ReplaySignExtendsSkipsPrintedTextAndEndsWithItsLastValue) {
    // 0xFFFF on channel 3, printed "hi" between, then 7 on channel 5; a printed
    // tail after the last value still lets the replay end with it.
    WriteBytes("rep.jlg", {0x23, 0xFF, 0xFF, 0x1B, 'h', 0x1B, 'i', 0x1B, 0x00, 0x15, 0x07, 0x1B, 'x'});
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    EXPECT_EQ(Joylog::GetSignedData(16, JOYLOG_CHANNEL_TIMESTEP), -1);
    EXPECT_TRUE(Joylog::IsReplaying());
    EXPECT_EQ(Joylog::AddOrGetData(99u, 8, JOYLOG_CHANNEL_LOOP_COUNTER), 7u);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_TRUE(Joylog::ReplayRanToEnd());
    EXPECT_TRUE(sReport.empty()) << sReport;
    // Afterwards values pass through live again.
    EXPECT_EQ(Joylog::AddOrGetData(99u, 8, JOYLOG_CHANNEL_LOOP_COUNTER), 99u);
    EXPECT_EQ(Joylog::GetData(8, JOYLOG_CHANNEL_LOOP_COUNTER), 0u);
}

TEST_F(JoylogTest, AChannelMismatchEndsTheReplayWithAMessage) {
    WriteBytes("rep.jlg", {0x23, 0x10, 0x00, 0x25, 0x01, 0x00, 0x23, 0x20, 0x00});
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 0x10u);
    EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 0u); // a loop counter was recorded here
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_FALSE(Joylog::ReplayRanToEnd());
    EXPECT_NE(sReport.find("rep.jlg @0x3: replay lost step: expected JOYLOG_CHANNEL_TIMESTEP, found "
                           "JOYLOG_CHANNEL_LOOP_COUNTER"),
              std::string::npos)
        << sReport;
    EXPECT_STREQ(Joylog::GetReplayEndReason(),
                 "input log: rep.jlg @0x3: replay lost step: expected JOYLOG_CHANNEL_TIMESTEP, found "
                 "JOYLOG_CHANNEL_LOOP_COUNTER");
}

TEST_F(JoylogTest, TruncatedOrForeignLogsAreRefusedWithoutReadingPastTheEnd) {
    struct Case {
        std::vector<u8> bytes;
        const char* report;
    } cases[] = {
        {{0x23, 0x34}, "rep.jlg @0x0: entry runs past the end of the file (file size 2)"},
        {{0x23, 0x34, 0x12, 0x4A, 0x01}, "rep.jlg @0x3: entry runs past the end of the file (file size 5)"},
        {{0x0F}, "rep.jlg @0x0: unknown channel 15 (not an input log)"},
        {{'P', 'K', 3, 4}, "rep.jlg @0x0: value wider than 4 bytes (not an input log)"},
    };
    for (const Case& c : cases) {
        sReport.clear();
        WriteBytes("rep.jlg", c.bytes);
        ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
        Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
        if (Joylog::IsReplaying()) Joylog::GetData(32, JOYLOG_CHANNEL_RANDOM);
        EXPECT_FALSE(Joylog::IsReplaying());
        EXPECT_FALSE(Joylog::ReplayRanToEnd());
        EXPECT_NE(sReport.find(c.report), std::string::npos) << sReport;
    }
    // A missing file is refused before any replay starts.
    sReport.clear();
    EXPECT_FALSE(Joylog::StartReplaying("none.jlg"));
    EXPECT_NE(sReport.find("cannot open none.jlg"), std::string::npos) << sReport;
}

TEST_F(JoylogTest, AnyChangedByteOrAMissingChecksumIsRefusedBeforeAnythingIsRead) {
    // A header as the game writes it: the build string, then a setting.
    std::vector<u8> log = Captured([] {
        char build[64] = "REVOLUTION ReleaseOpt";
        Joylog::AddOrGetData(build, sizeof build, JOYLOG_CHANNEL_STRING);
        Joylog::AddData(5, 32, JOYLOG_CHANNEL_CONFIG);
    });
    WriteBytes("rep.jlg", log);
    const std::vector<u8> good = FileBytes("rep.jlg");
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    Joylog::StopReplaying();
    for (size_t at = 0; at < good.size(); ++at) {
        for (u8 flip : {u8(0x01), u8(0x80), u8(0xFF)}) {
            std::vector<u8> bad = good;
            bad[at] ^= flip;
            PlatformHostIOTruncate("bad.jlg");
            PlatformHostIOAppend("bad.jlg", bad.data(), static_cast<u32>(bad.size()));
            sReport.clear();
            EXPECT_FALSE(Joylog::StartReplaying("bad.jlg")) << at << " ^ " << int(flip);
            EXPECT_NE(sReport.find("input log: bad.jlg"), std::string::npos) << sReport;
        }
    }
    struct Case {
        std::vector<u8> bytes;
        const char* report;
    } cases[] = {
        {{}, "bad.jlg: 0 bytes, too short for its checksum"},
        {{0x23, 0x34, 0x12}, "bad.jlg: 3 bytes, too short for its checksum"},
        {std::vector<u8>(good.begin(), good.end() - kJoylogTrailerSize), "no checksum at its end"}, // a capture cut short
        {std::vector<u8>(good.begin(), good.end() - 1), "no checksum at its end"},
    };
    for (const Case& c : cases) {
        PlatformHostIOTruncate("bad.jlg");
        PlatformHostIOAppend("bad.jlg", c.bytes.data(), static_cast<u32>(c.bytes.size()));
        sReport.clear();
        EXPECT_FALSE(Joylog::StartReplaying("bad.jlg"));
        EXPECT_NE(sReport.find(c.report), std::string::npos) << sReport;
    }
}

TEST_F(JoylogTest, TextsThatDoNotFitTheirBufferAreRefused) {
    // Recorded "abcde" needs 8 + 1 bytes.
    const std::vector<u8> abcde = {0x1E, 0x05, 0x4E, 0x61, 0x62, 0x63, 0x64, 0x4E, 0x65, 0x00, 0x00, 0x00, 0x23, 0x01, 0x00};
    WriteBytes("rep.jlg", abcde);
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    char small[8] = "live";
    EXPECT_FALSE(Joylog::AddOrGetData(small, sizeof small, JOYLOG_CHANNEL_QUEUEDFILENAME));
    EXPECT_STREQ(small, "live");
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_NE(sReport.find("recorded text of 5 characters needs 9 bytes; its buffer holds 8"), std::string::npos)
        << sReport;

    // Exactly enough room is accepted.
    WriteBytes("rep.jlg", abcde);
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    char fits[9] = "live";
    EXPECT_TRUE(Joylog::AddOrGetData(fits, sizeof fits, JOYLOG_CHANNEL_QUEUEDFILENAME));
    EXPECT_STREQ(fits, "abcde");

    // Wide: 2 characters need 3.
    WriteBytes("rep.jlg", {0x27, 0x02, 0x00, 0x27, 'h', 0x00, 0x27, 'i', 0x00});
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    u16 wide[2] = {'l', 0};
    EXPECT_FALSE(Joylog::AddOrGetData(wide, 2, JOYLOG_CHANNEL_QUEUEDFILENAME));
    EXPECT_EQ(wide[0], 'l');

    // Capturing: more than 255 characters, or no end inside the buffer, ends the capture unrecorded.
    std::string big(256, 'x');
    std::vector<char> buffer(big.begin(), big.end());
    buffer.push_back(0);
    sReport.clear();
    std::vector<u8> bytes = Captured([&] {
        EXPECT_FALSE(Joylog::AddOrGetData(buffer.data(), static_cast<int>(buffer.size()), JOYLOG_CHANNEL_STRING));
        EXPECT_FALSE(Joylog::IsCapturing());
    });
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(sReport.find("longer than the 255 characters"), std::string::npos) << sReport;
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    bytes = Captured([&] { EXPECT_FALSE(Joylog::AddOrGetData(unterminated, 4, JOYLOG_CHANNEL_STRING)); });
    EXPECT_TRUE(bytes.empty());
}

TEST_F(JoylogTest, LongLogsCrossTheWindowsBothWays) {
    // Enough to flush the capture buffer several times and reload the replay window.
    const int kCount = 12000;
    auto valueOf = [](int i) { return static_cast<unsigned>(i * 2654435761u); };
    auto bitsOf = [](int i) { return (i % 3 == 0) ? 8 : (i % 3 == 1 ? 16 : 32); };
    std::vector<u8> bytes = Captured([&] {
        for (int i = 0; i < kCount; ++i) {
            Joylog::AddData(valueOf(i), bitsOf(i), JOYLOG_CHANNEL_RANDOM);
        }
    });
    ASSERT_GT(bytes.size(), 2u * JoylogBuffer::kDataSize);
    ASSERT_TRUE(Joylog::StartReplaying("cap.jlg"));
    for (int i = 0; i < kCount; ++i) {
        unsigned mask = bitsOf(i) == 32 ? 0xFFFFFFFFu : (1u << bitsOf(i)) - 1;
        ASSERT_EQ(Joylog::GetData(bitsOf(i), JOYLOG_CHANNEL_RANDOM), valueOf(i) & mask) << i;
    }
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_TRUE(Joylog::ReplayRanToEnd());
}

// A headless run's frames, disc reads and sound follow the virtual clock,
// whose driver's waits move it: a capture that paced its writes by waiting
// there would start the music and every read later than a plain run and its
// own replay do. A burst of many windows' worth, as a run's start records
// before its first frame, whether the capture began before the clock went
// virtual (as the program begins it) or after.
TEST_F(JoylogTest, ACaptureUnderTheVirtualClockNeverMovesIt) {
    for (bool startedFirst : {true, false}) {
        SCOPED_TRACE(startedFirst ? "capture started on the host clock" : "capture started on the virtual clock");
        if (startedFirst) {
            ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
        }
        PlatformClockUseVirtual(true, OSMillisecondsToTicks(5));
        PlatformClockSetDriver(OSGetCurrentThread());
        if (!startedFirst) {
            ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
        }
        for (int i = 0; i < 6000; ++i) Joylog::AddData(unsigned(i), 16, JOYLOG_CHANNEL_RANDOM);
        const OSTime after = OSGetTime();
        Joylog::StopCapturing();
        PlatformClockSetDriver(nullptr);
        PlatformClockUseVirtual(false);
        EXPECT_EQ(after, OSMillisecondsToTicks(5));
        EXPECT_EQ(Entries(FileBytes("cap.jlg")).size(), 6000u * 3u) << "every value is kept";
    }
}

TEST_F(JoylogTest, SaveCopiesTheCaptureForTheNextReplay) {
    ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    for (unsigned i = 0; i < 5000; ++i) Joylog::AddData(i, 16, JOYLOG_CHANNEL_TIMESTEP);
    ASSERT_TRUE(Joylog::Save());
    // The copy is complete; the capture goes on under its temporary name.
    EXPECT_EQ(Entries(FileBytes("rep.jlg")), FileBytes("cap.jlg.new"));
    EXPECT_EQ(PlatformHostIOSize("cap.jlg"), -1);
    EXPECT_EQ(PlatformHostIOSize("rep.jlg.new"), -1);
    EXPECT_EQ(FileBytes("rep.jlg").size(), 5000u * 3 + kJoylogTrailerSize);
    // The capture goes on after a save; a second save replaces the copy.
    Joylog::AddData(1, 8, JOYLOG_CHANNEL_TIMESTEP);
    ASSERT_TRUE(Joylog::Save());
    EXPECT_EQ(FileBytes("rep.jlg").size(), 5000u * 3 + 2 + kJoylogTrailerSize);
    // A capture may not overwrite the file it replays, nor its own copy.
    Joylog::StopCapturing();
    EXPECT_EQ(PlatformHostIOSize("cap.jlg.new"), -1);
    EXPECT_EQ(FileBytes("cap.jlg").size(), 5000u * 3 + 2 + kJoylogTrailerSize);
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    EXPECT_FALSE(Joylog::StartCapturing("rep.jlg", "other.jlg"));
    EXPECT_FALSE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    EXPECT_FALSE(Joylog::Save()); // never while replaying
    Joylog::StopReplaying();
    EXPECT_FALSE(Joylog::StartCapturing("same.jlg", "same.jlg"));
}

// A capture may not reach the replayed file by another path: a "./", a
// symlink or a hard link, as the capture, its saved copy or a temporary name;
// the refusal leaves the replayed log whole.
TEST(JoylogFiles, ACaptureCannotReachTheReplayedFileByAnyPath) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kl_joylog_same_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const std::string log = (dir / "y.jlg").string();
    WriteBytes(log.c_str(), {0x14, 1});
    const s64 size = PlatformHostIOSize(log.c_str());
    fs::create_symlink(log, dir / "soft.jlg");
    fs::create_hard_link(log, dir / "hard.jlg");
    fs::create_symlink(log, dir / "other.jlg.new");
    const std::string cap = (dir / "cap.jlg").string();
    struct Case {
        std::string capture, saved;
    } cases[] = {
        {(dir / "sub" / ".." / "y.jlg").string(), cap},
        {(dir / "soft.jlg").string(), cap},
        {(dir / "hard.jlg").string(), cap},
        {cap, (dir / "soft.jlg").string()},
        {(dir / "other.jlg").string(), cap},
    };
    PlatformReportSink old = PlatformSetReportSink(Capture);
    for (const Case& c : cases) {
        ASSERT_TRUE(Joylog::StartReplaying(log.c_str()));
        sReport.clear();
        EXPECT_FALSE(Joylog::StartCapturing(c.capture.c_str(), c.saved.c_str())) << c.capture << " " << c.saved;
        EXPECT_NE(sReport.find("is the file being replayed"), std::string::npos) << sReport;
        Joylog::StopReplaying();
        EXPECT_EQ(PlatformHostIOSize(log.c_str()), size) << c.capture;
    }
    // Another file is fine, and the capture appears under its own name only when complete.
    ASSERT_TRUE(Joylog::StartReplaying(log.c_str()));
    ASSERT_TRUE(Joylog::StartCapturing(cap.c_str(), (dir / "rep.jlg").c_str()));
    EXPECT_FALSE(fs::exists(cap));
    Joylog::StopCapturing();
    Joylog::StopReplaying();
    EXPECT_TRUE(fs::exists(cap));
    EXPECT_FALSE(fs::exists(cap + ".new"));
    PlatformSetReportSink(old);
    fs::remove_all(dir);
}

TEST(QueuedFileJoylog, SpeechBanksAreReadOutsideTheLog) {
    EXPECT_FALSE(IsQueuedFileJoyloggable("Sound\\Speech\\paspeech_en.big"));
    EXPECT_TRUE(IsQueuedFileJoyloggable("Sound\\Speech\\other.big"));
    EXPECT_TRUE(IsQueuedFileJoyloggable("GLOBAL\\GLOBALB.LZC"));
}

} // namespace
