// Word-wise copy and fill, the print channels and the abort path.
#include "foundation/syslib/mem.h"
#include "foundation/syslib/print.h"
#include "platform/os_report.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>

// The guard byte 0xCC doesn't occur in the source, so bytes 2 and 10, the neighbours of the range
// 3 to 9, show any write outside it.
TEST(SyslibMem, CopyOfSevenBytesThreeApartLeavesTheEighth) {
    unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char buf[16];
    std::memset(buf, 0xCC, sizeof(buf));
    MEM_copy(buf + 3, src, 7);
    EXPECT_EQ(std::memcmp(buf + 3, src, 7), 0);
    EXPECT_EQ(buf[10], 0xCC);
    EXPECT_EQ(buf[2], 0xCC);
}

// The sixteen offset pairs reach each path of MEM_copy: odd distance, 2 mod 4 and 0 mod 4, with
// and without leading bytes to align.
TEST(SyslibMem, CopyMatchesAPlainCopyForEveryDistance) {
    alignas(32) unsigned char src[80];
    alignas(32) unsigned char dst[80];
    // 13 is odd, so all 80 values differ and a copy from the wrong place can't match by chance.
    for (int i = 0; i < 80; ++i) src[i] = static_cast<unsigned char>(i * 13 + 5);
    for (int so = 0; so < 4; ++so) {
        for (int dof = 0; dof < 4; ++dof) {
            // The sizes include zero and both sides of the 16-byte step. The largest end is 3 + 60
            // = 63, which leaves room for the guard byte.
            for (int n : {0, 1, 2, 3, 5, 16, 17, 33, 60}) {
                std::memset(dst, 0xCC, sizeof(dst));
                MEM_copy(dst + dof, src + so, n);
                EXPECT_EQ(std::memcmp(dst + dof, src + so, static_cast<size_t>(n)), 0) << so << dof << n;
                EXPECT_EQ(dst[dof + n], 0xCC) << so << dof << n;
            }
        }
    }
    // Destination below the source, overlapping.
    unsigned char p[40];
    for (int i = 0; i < 40; ++i) p[i] = static_cast<unsigned char>(i);
    // The source is two bytes above the destination, so the forward copy reads each byte before it
    // overwrites it.
    MEM_copy(p, p + 2, 30);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(p[i], i + 2);
    MEM_copy(p, p, 30); // same pointers: nothing
    // src[0] is 5, so p[0] still being 2 shows that the negative size copied nothing.
    MEM_copy(p, src, -4);
    EXPECT_EQ(p[0], 2);
}

// Natural widths in platform order: from 1 mod 4, five bytes are a byte and two
// halfwords, so the halfwords read back as the low 16 bits of the value.
TEST(SyslibMem, FillWritesAtNaturalWidths) {
    // The alignment makes buf + 1 exactly 1 mod 4; elsewhere the fill would split into other
    // widths.
    alignas(8) unsigned char buf[16];
    std::memset(buf, 0, sizeof(buf));
    MEM_fill(buf + 1, 0xDEADBEEFu, 5);
    unsigned short h1, h2;
    std::memcpy(&h1, buf + 2, 2);
    std::memcpy(&h2, buf + 4, 2);
    EXPECT_EQ(buf[1], 0xEF);
    EXPECT_EQ(h1, 0xBEEF);
    EXPECT_EQ(h2, 0xBEEF);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[6], 0);
}

// The 32 offsets take MEM_fill through every combination of its alignment steps up to 32 bytes.
// The furthest end is 31 + 100 = 131, inside the buffer.
TEST(SyslibMem, FillCoversExactlyTheRangeAtEveryAlignment) {
    alignas(64) unsigned char buf[160];
    for (int off = 0; off < 32; ++off) {
        for (int n : {0, 1, 2, 3, 4, 7, 8, 15, 16, 31, 32, 33, 63, 100}) {
            std::memset(buf, 0x11, sizeof(buf));
            MEM_fill(buf + off, 0x5A5A5A5Au, n); // a repeated byte fills uniformly
            // The whole buffer is checked, so stray writes on either side of the range show up.
            for (int i = 0; i < 160; ++i) {
                bool inside = i >= off && i < off + n;
                ASSERT_EQ(buf[i], inside ? 0x5A : 0x11) << off << " " << n << " @" << i;
            }
            // Every aligned word inside a fill holds the whole value.
            std::memset(buf, 0, sizeof(buf));
            MEM_fill(buf + off, 0xDEADBEEFu, n);
            // Starts at the first multiple of 4 at or after off. For off 5 and n 7 that is 8, and
            // 8 + 4 <= 12 lets just that one word be checked.
            for (int w = (off + 3) / 4 * 4; w + 4 <= off + n; w += 4) {
                unsigned v;
                std::memcpy(&v, buf + w, 4);
                ASSERT_EQ(v, 0xDEADBEEFu) << off << " " << n << " @" << w;
            }
        }
    }
    MEM_clear(buf, 8);
    EXPECT_EQ(buf[7], 0);
}

namespace {

// The device is a plain function, so what it receives is kept in these globals for the tests to
// read.
std::string sDeviceText;
int sDeviceCalls = 0;
int sDeviceChannel = -1;
void TestDevice(int channel, const char* text) {
    sDeviceText = text;
    sDeviceChannel = channel;
    ++sDeviceCalls;
}

// Saves and restores the print tables, and installs a capturing device 1.
class SyslibPrint : public ::testing::Test {
protected:
    // Both tables are global and the tests write to them directly, so they are copied whole here
    // and put back in TearDown.
    void SetUp() override {
        std::memcpy(mDevices, PRINTdevicelist, sizeof(mDevices));
        std::memcpy(mChannels, PRINTchannellist, sizeof(mChannels));
        PRINTdevicelist[0].mEnabled = 0; // keep stdout quiet
        PRINTdevicelist[1] = {"print_dev_test", TestDevice, 1};
        sDeviceText.clear();
        sDeviceCalls = 0;
    }
    void TearDown() override {
        std::memcpy(PRINTdevicelist, mDevices, sizeof(mDevices));
        std::memcpy(PRINTchannellist, mChannels, sizeof(mChannels));
    }
    PRINTdevice mDevices[kPrintDeviceCount];
    PRINTchannel mChannels[kPrintChannelCount];
};

// Relies on the tables' starting state, with channel 2 on and channel 3 off. Channels outside the
// table are ignored, so the count stays at 1.
TEST_F(SyslibPrint, DisabledChannelReachesNoDevice) {
    PRINT_string(3, "debug %d", 1);
    EXPECT_EQ(sDeviceCalls, 0);
    PRINT_string(2, "alert %d", 2);
    EXPECT_EQ(sDeviceCalls, 1);
    EXPECT_EQ(sDeviceText, "alert 2");
    EXPECT_EQ(sDeviceChannel, 2);
    PRINT_string(64, "out of range");
    PRINT_string(-1, "out of range");
    EXPECT_EQ(sDeviceCalls, 1);
}

// The text goes in through %s, so the cut applies to the formatted result and not to the format.
TEST_F(SyslibPrint, LongTextIsCutTo199Characters) {
    std::string text(300, 'm');
    PRINT_string(2, "%s", text.c_str());
    EXPECT_EQ(sDeviceText, std::string(199, 'm'));
}

TEST_F(SyslibPrint, ChannelStateGroups) {
    // Number 1 stands for a group and switches on channels 0 to 14, leaving the later ones off.
    PRINT_setchannelstate(1, true);
    for (int c = 0; c < kPrintChannelCount; ++c) EXPECT_EQ(PRINTchannellist[c].mEnabled != 0, c <= 14) << c;
    // Number 0 stands for all channels, in both directions.
    PRINT_setchannelstate(0, false);
    for (int c = 0; c < kPrintChannelCount; ++c) EXPECT_EQ(PRINTchannellist[c].mEnabled, 0) << c;
    PRINT_setchannelstate(0, true);
    for (int c = 0; c < kPrintChannelCount; ++c) EXPECT_EQ(PRINTchannellist[c].mEnabled, 1) << c;
    // 40 is no group number, so it switches its own channel.
    PRINT_setchannelstate(40, false);
    EXPECT_EQ(PRINTchannellist[40].mEnabled, 0);

    // Channel 2 is still on at this point, so the missing call is due to the device being off.
    PRINT_setdevicestate(1, false);
    PRINT_string(2, "x");
    EXPECT_EQ(sDeviceCalls, 0);
    PRINT_setdevicestate(5, true); // an empty entry stays off
    EXPECT_EQ(PRINTdevicelist[5].mEnabled, 0);
}

// This must be the first PRINT_init of the process, because a later call does nothing. TearDown
// restores the tables but not that once-only state, so another test that called PRINT_init earlier
// would make this one fail.
TEST_F(SyslibPrint, InitRunsOnceAndLeavesChannel2AndDevice0) {
    PRINT_setchannelstate(0, true);
    // A device added before the first PRINT_init doesn't survive it: entry 7 is expected to be
    // empty afterwards.
    PRINTdevicelist[7] = {"print_dev_late", TestDevice, 1};
    PRINT_init();
    for (int c = 0; c < kPrintChannelCount; ++c) EXPECT_EQ(PRINTchannellist[c].mEnabled != 0, c == 2) << c;
    EXPECT_EQ(PRINTdevicelist[0].mEnabled, 1);
    EXPECT_EQ(PRINTdevicelist[1].mEnabled, 0);
    EXPECT_EQ(PRINTdevicelist[7].mPrint, nullptr);
    PRINT_setchannelstate(0, true);
    PRINT_init(); // a second call changes nothing
    // Channel 5 was switched on after the first call; a second real initialisation would have
    // turned it off again.
    EXPECT_EQ(PRINTchannellist[5].mEnabled, 1);
}

std::string sAbortText;
void RecordAbort(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Larger than the 199 characters expected below, so the cut seen there comes from
    // TOVI_abortmessage and not from this buffer.
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    sAbortText = text;
}
// A death test matches only what the dying process writes to stderr, so the report has to be sent
// there.
void ReportToStderr(const char* text) { fputs(text, stderr); }

TEST(SyslibAbort, ToviAbortFormatsAndCallsTheHandler) {
    // The handler is global to the process, so it is saved here and put back at the end for the
    // tests that follow.
    ABORThandler saved = abort_handler_fn;
    abort_handler_fn = RecordAbort;
    TOVI_abortmessage("codec %s failed at %d", "VP6", 12);
    EXPECT_EQ(sAbortText, "codec VP6 failed at 12");
    TOVI_abortmessage(nullptr);
    EXPECT_EQ(sAbortText, "");
    std::string longText(300, 'k');
    TOVI_abortmessage("%s", longText.c_str());
    EXPECT_EQ(sAbortText.size(), 199u);
    abort_handler_fn = saved;
}

// The statement runs in a child process, so neither the changed sink nor the stop reaches the
// other tests.
TEST(SyslibAbortDeathTest, SystemAbortPrintsAnErrorAndStops) {
    EXPECT_DEATH(
        {
            PlatformSetReportSink(ReportToStderr);
            SYSTEM_abortmessage("disc %d unreadable", 3);
        },
        "ERROR: disc 3 unreadable");
}

} // namespace
