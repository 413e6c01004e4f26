// The packet player's ring, per-channel pulls and the callback queue.
#include "sndlib/stream/snd_pktplay.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives the packet player by hand, with no voices started: the fixture creates a player in its
// own memory, the tests submit packets and pull them as a mixer would, and a log collects what the
// callbacks report. Callbacks arrive only after a flush or a stop, so the log is checked after one
// of those. The global player table is reset around each test.
struct Log {
    std::vector<const void*> mReleased;
    std::vector<int> mFrames;
};
void OnPacketRelease(const void* data, void* user) { static_cast<Log*>(user)->mReleased.push_back(data); }
void OnFrames(int, int frames, void* user) { static_cast<Log*>(user)->mFrames.push_back(frames); }

struct PacketPlayer : ::testing::Test {
    alignas(16) u8 mMem[4096];
    Log mLog;
    s16 mData[8][16]{};
    void SetUp() override { SNDPKTPLAYI_resetfortests(); }
    // The players live in this fixture's memory: none may outlast it, or the
    // next test's sound thread flushes callbacks into a freed fixture.
    void TearDown() override { SNDPKTPLAYI_resetfortests(); }
    // Setting the format directly stands in for a start, so the last channel is the one that
    // reports frames.
    int Make(int packets, int channels) {
        int h = SNDPKTPLAY_create(OnPacketRelease, OnFrames, &mLog, mMem, SNDPKTPLAY_overhead(packets));
        EXPECT_GE(h, 0);
        SNDPKTPLAYI_setformat(h, channels, 32000, 7);
        return h;
    }
    // Channel 1's data lies 8 samples, 16 bytes, after channel 0's in the same row; no byte bound
    // is set.
    SNDPACKET Packet(int i, int frames, bool more) {
        SNDPACKET p{};
        p.mFramesFlag = static_cast<u32>(frames) << 1 | (more ? 1u : 0u);
        p.mData[0] = mData[i];
        p.mData[1] = mData[i] + 8;
        return p;
    }
};

TEST_F(PacketPlayer, ARingOfFourTakesThreeUntilOneIsConsumed) {
    int h = Make(4, 1);
    for (int i = 0; i < 3; ++i) {
        SNDPACKET p = Packet(i, 10, i > 0);
        EXPECT_EQ(SNDPKTPLAY_submit(h, &p), i);
    }
    // The refused packet must leave no trace: the outstanding count stays at 3 times 10 frames.
    SNDPACKET p = Packet(3, 10, true);
    EXPECT_EQ(SNDPKTPLAY_submit(h, &p), -13);
    EXPECT_EQ(SNDPKTPLAY_submitspace(h), 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(h), 30);
    int frames = 0, cont = 7;
    EXPECT_EQ(SNDPKTPLAYI_get(h, 0, &frames, &cont), mData[0]);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(cont, 0) << "the first packet of a request";
    EXPECT_EQ(SNDPKTPLAY_submit(h, &p), 3);
    EXPECT_EQ(SNDPKTPLAYI_get(h, 0, &frames, &cont), mData[1]);
    EXPECT_EQ(cont, -1);
    EXPECT_EQ(SNDPKTPLAY_submit(h, &p), 4);
    EXPECT_EQ(SNDPKTPLAY_submit(h, &p), -13) << "full again";
    SNDPKTPLAYI_flushcallbackdata();
    // Two packets were pulled, but the second is held until a further pull, so one release is
    // logged.
    EXPECT_EQ(mLog.mReleased, std::vector<const void*>{mData[0]}) << "released once every channel is past it";
    EXPECT_EQ(SNDPKTPLAY_submit(-1, &p), -1);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(7), -1);
}

TEST_F(PacketPlayer, TwoChannelsReportFramesOncePerPacket) {
    int h = Make(8, 2);
    SNDPACKET a = Packet(0, 12, false), b = Packet(1, 20, true);
    // A missing channel pointer must come back as the -1 marker, distinct from the null of an
    // empty ring.
    b.mData[1] = nullptr;
    SNDPKTPLAY_submit(h, &a);
    SNDPKTPLAY_submit(h, &b);
    int f = 0, c = 0;
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(SNDPKTPLAYI_get(h, ch, &f, &c), ch == 0 ? mData[0] : mData[0] + 8);
        SNDPKTPLAYI_freeframes(h, ch, f);
    }
    EXPECT_EQ(SNDPKTPLAYI_get(h, 0, &f, &c), mData[1]);
    EXPECT_EQ(SNDPKTPLAYI_get(h, 1, &f, &c), reinterpret_cast<const void*>(intptr_t{-1})) << "no data for this channel";
    EXPECT_EQ(SNDPKTPLAYI_get(h, 1, &f, &c), nullptr) << "nothing queued";
    // Channel 0's report is ignored and channel 1's counts, so packet b's 20 frames are logged
    // once.
    SNDPKTPLAYI_freeframes(h, 0, 20);
    SNDPKTPLAYI_freeframes(h, 1, 20);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(mLog.mFrames, (std::vector<int>{12, 20})) << "only the reporting channel counts";
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(h), 0);
}

TEST_F(PacketPlayer, StopDeliversPendingCallbacksAndTheQueueNeverOverflows) {
    int h = Make(8, 1);
    SNDPACKET p = Packet(0, 1, false);
    SNDPKTPLAY_submit(h, &p);
    int f = 0, c = 0;
    SNDPKTPLAYI_get(h, 0, &f, &c);
    // The first 96 reports fill the queue, the 97th forces them out, and the remaining 54 wait for
    // the stop.
    for (int i = 0; i < 150; ++i) SNDPKTPLAYI_freeframes(h, 0, 1); // more reports than the queue holds
    EXPECT_LE(sndpps.mCount, kPktCallbackQueue);
    EXPECT_EQ(SNDPKTPLAY_stop(h), 0);
    EXPECT_EQ(mLog.mFrames.size(), 150u) << "every report delivered, the early ones by an early flush";
    EXPECT_EQ(sndpps.mCount, 0);
    EXPECT_EQ(SNDPKTPLAYI_voicetopackethandle(3), -1);
    EXPECT_EQ(SNDPKTPLAY_destroy(h), 0);
    EXPECT_EQ(SNDPKTPLAY_submit(h, &p), -1);
}

TEST_F(PacketPlayer, SlotsAndMemoryAreChecked) {
    // Room for one slot is refused, and so is a null block whatever size is claimed for it.
    EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, mMem, SNDPKTPLAY_overhead(1)), -6);
    EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, nullptr, 4096), -6);
    // Separate blocks, because the players must all exist at once to fill the table; the next
    // create then fails for want of a slot, not of memory.
    static u8 blocks[kPktMaxPlayers][512];
    for (int i = 0; i < kPktMaxPlayers; ++i) EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, blocks[i], 512), i);
    EXPECT_EQ(SNDPKTPLAY_create(nullptr, nullptr, nullptr, mMem, 512), -9);
}

TEST_F(PacketPlayer, EachChannelIsToldWhatItMayReadOfThePacketItGot) {
    int h = Make(4, 2);
    SNDPACKET bounded = Packet(0, 10, false);
    // Channel 0 may read the whole 32 bytes and channel 1 what is left after its 16-byte start.
    bounded.mBytes = 32; // channel 1 starts 16 bytes in
    SNDPACKET open = Packet(1, 10, true);
    ASSERT_GE(SNDPKTPLAY_submit(h, &bounded), 0);
    ASSERT_GE(SNDPKTPLAY_submit(h, &open), 0);
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(h, 0), -1) << "nothing got yet";
    int frames = 0, cont = 0;
    SNDPKTPLAYI_get(h, 0, &frames, &cont);
    SNDPKTPLAYI_get(h, 1, &frames, &cont);
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(h, 0), 32);
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(h, 1), 16);
    // Only channel 0 moves on to the unbounded packet, so channel 1 must still see the bound of
    // the first.
    SNDPKTPLAYI_get(h, 0, &frames, &cont);
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(h, 0), -1) << "a packet without a bound";
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(h, 1), 16) << "each channel keeps its own";
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(h, 6), -1);
    EXPECT_EQ(SNDPKTPLAYI_lastbytes(99, 0), -1);
}

} // namespace
