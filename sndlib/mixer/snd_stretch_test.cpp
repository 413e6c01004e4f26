// The time-stretch stage on a ramp source (sample i has value i), so every
// output value names the source frames it came from.
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_mem.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

alignas(64) u8 sStretchHeap[256 * 1024];

struct Stretch : ::testing::Test {
    std::vector<s16> mRamp;
    std::vector<u8> mData;
    std::vector<float> mBuf = std::vector<float>(4096 + 16);
    float* mOut = mBuf.data() + 4;
    void SetUp() override {
        ASSERT_EQ(SNDMEMI_init(sStretchHeap, sizeof(sStretchHeap)), 1);
        MIXINITPARAMS p{32000, nullptr, 2, 2, 0};
        ASSERT_EQ(MIX_create(&p), 0);
        for (int i = 0; i < 8000; ++i) mRamp.push_back(static_cast<s16>((i & 0xFF) << 8 | (i >> 8 & 0xFF))); // big-endian i
    }
    void TearDown() override {
        sndmix.mPacketSource = nullptr;
        MIX_destroy();
        SNDMEMI_restore();
    }
    // Stretch data: segment length L over `frames` source frames, every mark `mark`.
    void Data(int L, u32 frames, u8 mark) {
        mData = {0, static_cast<u8>(L / 2), static_cast<u8>(frames >> 24), static_cast<u8>(frames >> 16),
                 static_cast<u8>(frames >> 8), static_cast<u8>(frames)};
        mData.resize(6 + frames / static_cast<u32>(L) + 2, mark);
    }
    // A one-shot ramp voice with the stretch data at `ratio` (4.12).
    void Start(int ratio, int frames = 8000) {
        ASSERT_EQ(MIX_playinit(0, 7, 1, mRamp.data(), nullptr, mData.data(), 1, frames, 0, -1, 2, 0,
                               static_cast<int>(mData.size())),
                  0);
        ASSERT_NE(sndmix.mVoice[0].mStretch, nullptr);
        MIX_settimemult(0, ratio);
    }
    // Pulls `total` frames from the voice in requests of 96.
    void Pull(int total) {
        SFILTERHDR* head = sndmix.mVoice[0].mHead;
        for (int at = 0; at < total; at += kMixSlice)
            ASSERT_GT(head->mProcess(head, kMixSlice, sndmix.mScratch1, mOut + at, 0), 0) << at;
    }
};

TEST_F(Stretch, RatioOneKeepsEverySegment) {
    Data(200, 8000, 0);
    Start(4096);
    Pull(1920);
    for (int i = 0; i < 1920; ++i) ASSERT_EQ(mOut[i], float(i)) << i;
    EXPECT_EQ(MIX_getframe(0), 2000) << "ten segments read for 1,920 frames";
}

TEST_F(Stretch, LongerRatiosInsertWithACrossfadeAndShorterOnesRemove) {
    // 2.0 with L = 200 and marks 0: 100 frames inserted at the first segment:
    // the segment's first 100, then 200 frames fading from the segment shifted
    // by 100 back onto the segment and the next, then the next segment itself.
    Data(200, 8000, 0);
    Start(8192);
    Pull(384);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(mOut[i], float(i)) << i;
    EXPECT_FLOAT_EQ(mOut[100], 100.0f);
    EXPECT_FLOAT_EQ(mOut[150], 0.75f * 150 + 0.25f * 50);
    EXPECT_FLOAT_EQ(mOut[250], 0.25f * 250 + 0.75f * 150);
    EXPECT_FLOAT_EQ(mOut[300], 200.0f) << "the next segment was read, not used up";
    EXPECT_FLOAT_EQ(mOut[383], 283.0f);

    // 0.5: 100 frames removed: 200 crossfaded frames, then the last 100 of the next segment.
    MIX_stop(0);
    Start(2048);
    Pull(384);
    EXPECT_FLOAT_EQ(mOut[0], 0.0f);
    EXPECT_FLOAT_EQ(mOut[50], 0.25f * 150 + 0.75f * 50);
    EXPECT_FLOAT_EQ(mOut[150], 0.75f * 250 + 0.25f * 150);
    EXPECT_FLOAT_EQ(mOut[200], 300.0f);
    EXPECT_FLOAT_EQ(mOut[299], 399.0f);
}

TEST_F(Stretch, LengthFollowsTheRatioOverManySegments) {
    // Marks of L / 2 make the pieces whole segments, so 2.0 and 0.5 are reachable.
    struct Case { int ratio; int output; int sourceLow, sourceHigh; } cases[] = {
        {8192, 3840, 1920 - 400, 1920 + 400},
        {2048, 1920, 3840 - 400, 3840 + 400},
    };
    for (const Case& c : cases) {
        Data(200, 8000, 100);
        Start(c.ratio);
        Pull(c.output);
        EXPECT_GE(MIX_getframe(0), c.sourceLow) << c.ratio;
        EXPECT_LE(MIX_getframe(0), c.sourceHigh) << c.ratio;
        MIX_stop(0);
    }
}

TEST_F(Stretch, SlicesAllocateNothingEvenBehindTheResamplerAtItsLimit) {
    // Whole-segment removals read the most source per output frame, short
    // segments take the most steps, and four times the pitch asks the most frames.
    Data(20, 1000000, 10);
    ASSERT_EQ(MIX_playinit(0, 7, 1, mRamp.data(), nullptr, mData.data(), 1, 8000, 0, 7999, 2, 0,
                           static_cast<int>(mData.size())),
              0);
    MIX_settimemult(0, 2048);
    ASSERT_EQ(MIX_setpitch(0, 0x40000), 0);
    SNDMIX_setdrygain(0, 0, 0.001f);
    MIX_play(0);
    s32 out[2][kMixSlice];
    s32* outs[2] = {out[0], out[1]};
    const int records = SNDMEMI_header()->mCount;
    for (int i = 0; i < 20; ++i) MIX_audioslice(outs, kMixSlice);
    EXPECT_EQ(SNDMEMI_header()->mCount, records);
    EXPECT_EQ(sndmix.mVoice[0].mState, 2) << "still playing";
}

TEST_F(Stretch, TheLastSegmentsPlayUnchangedWithoutReadingMarks) {
    // 300 frames covered (< 2L): nothing is cut, even at 0.5 with large marks;
    // past the covered frames the source passes straight through.
    Data(200, 300, 90);
    Start(2048);
    Pull(960);
    for (int i = 0; i < 960; ++i) ASSERT_EQ(mOut[i], float(i)) << i;
    const TIMESTRETCHSTATE* s = reinterpret_cast<const TIMESTRETCHSTATE*>(sndmix.mVoice[0].mStretch);
    EXPECT_EQ(s->mMarks, mData.data() + 6);
}

TEST_F(Stretch, AOneShotEndsThroughTheStretch) {
    Data(40, 300, 0);
    Start(4096, 300);
    SFILTERHDR* head = sndmix.mVoice[0].mHead;
    int r = 0, pulls = 0;
    while ((r = head->mProcess(head, kMixSlice, sndmix.mScratch1, mOut, 0)) > 0 && pulls < 10) ++pulls;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(pulls, 4) << "300 frames fill four requests";
}

TEST_F(Stretch, BadDataBuildsNoStageOrCutsNoMoreThanASegment) {
    Data(200, 8000, 0);
    EXPECT_EQ(MIX_playinit(0, 7, 1, mRamp.data(), nullptr, mData.data(), 1, 8000, 0, -1, 2, 0, 5), 0);
    EXPECT_EQ(sndmix.mVoice[0].mStretch, nullptr) << "shorter than its header";
    MIX_stop(0);
    // Marks asking for pieces longer than the segment: cut to the segment.
    Data(20, 8000, 255);
    Start(8192);
    Pull(960);
    MIX_stop(0);
    // A segment length of 0 covers nothing: the source plays as it is.
    Data(2, 8000, 0);
    mData[1] = 0;
    Start(8192);
    Pull(192);
    for (int i = 0; i < 192; ++i) ASSERT_EQ(mOut[i], float(i)) << i;
}

TEST_F(Stretch, APacketVoiceWaitsUntilThePlayerHoldsEnough) {
    SNDPKTPLAYI_resetfortests();
    alignas(16) static u8 mem[1024];
    int player = SNDPKTPLAY_create(nullptr, nullptr, nullptr, mem, sizeof(mem));
    ASSERT_EQ(player, 0);
    SNDPKTPLAYI_setformat(player, 1, 32000, 7);
    sndmix.mPacketSource = [](int, int* channel) { *channel = 0; return 0; };
    Data(200, 8000, 0);
    ASSERT_EQ(MIX_playinit(0, 7, 0, nullptr, nullptr, mData.data(), 1, 0, -1, -1, 2, 0, static_cast<int>(mData.size())),
              0);
    MIX_settimemult(0, 8192);
    SFILTERHDR* head = sndmix.mVoice[0].mHead;
    SNDPACKET pk{};
    pk.mFramesFlag = 300 << 1;
    pk.mData[0] = mRamp.data();
    ASSERT_EQ(SNDPKTPLAY_submit(player, &pk), 0);
    EXPECT_EQ(head->mProcess(head, kMixSlice, sndmix.mScratch1, mOut, 0), 0) << "an insert reads 400 frames";
    pk.mData[0] = mRamp.data() + 300;
    ASSERT_EQ(SNDPKTPLAY_submit(player, &pk), 1);
    EXPECT_EQ(head->mProcess(head, kMixSlice, sndmix.mScratch1, mOut, 0), kMixSlice);
    EXPECT_EQ(mOut[95], 95.0f);
    SNDPKTPLAY_destroy(player);
}

} // namespace
