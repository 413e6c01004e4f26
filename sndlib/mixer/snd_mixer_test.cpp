// The software mixer measured on its integer output: gain ramps, start
// gains, de-click, clamping, pitch limit, stage order, and the RAM unpack
// stages' deliveries.
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/codecs/xa_adpcm.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_mem.h"
#include "tools/snd/sprel_writer.h"
#include "tools/snd/xa_adpcm_encode.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

alignas(64) u8 sMixerHeap[256 * 1024];
// Voice numbers in the order the mixer reports them ended. It sits at file scope because the mixer
// takes a plain function pointer, so the lambda that fills it cannot capture.
std::vector<int> sEnded;

// 16-bit samples as the disc holds them: big-endian.
std::vector<s16> Be(std::vector<s16> v) {
    // Swaps the two bytes: 1,000 is 0x03E8 and becomes 0xE803. The outer cast drops the bits the
    // left shift pushes above 16.
    for (s16& x : v) x = static_cast<s16>(static_cast<u16>(x) >> 8 | static_cast<u16>(x) << 8);
    return v;
}

struct Mixer : ::testing::Test {
    // A member, so the pointer handed to the mixer in Start stays valid for the whole test.
    std::vector<s16> mConst = Be(std::vector<s16>(64, 1000));
    s32 mOut[2][kMixSlice]{};
    s32* mOuts[2] = {mOut[0], mOut[1]};
    void SetUp() override {
        ASSERT_EQ(SNDMEMI_init(sMixerHeap, sizeof(sMixerHeap)), 1);
        sEnded.clear();
        // Four voices make 0 to 3 the valid numbers; two channels match the two buffers in mOuts.
        MIXINITPARAMS p{32000, [](int v) { sEnded.push_back(v); }, 4, 2, 0};
        ASSERT_EQ(MIX_create(&p), 0);
    }
    void TearDown() override {
        // The mixer's memory comes from the library heap, so it goes before the heap is taken
        // away.
        MIX_destroy();
        SNDMEMI_restore();
    }
    // A looped PCM voice of constant 1,000 at dry gain `g` on channel 0.
    void Start(int voice, float g) {
        // The loop end is inclusive: 0 to 63 covers all 64 frames, so this voice plays until it is
        // stopped. A failed assertion here leaves only Start, not the calling test.
        ASSERT_EQ(MIX_playinit(voice, 7, 1, mConst.data(), nullptr, nullptr, 1, 64, 0, 63, 0, 0), 0);
        // Set before MIX_play so that it is the starting gain; the same call on a playing voice
        // ramps over 16 frames.
        SNDMIX_setdrygain(voice, 0, g);
        MIX_play(voice);
    }
    void Slice() { MIX_audioslice(mOuts, kMixSlice); }
};

// A stage of the caller's that ignores its input and writes a fixed value.
struct MixerFixed {
    // Must stay the first member: the init and process functions cast the header pointer to the
    // whole struct.
    SFILTERHDR mHdr;
    float mValue;
};
// Never touches the stage below and claims all n frames, so the voice's own samples have no effect
// on what is written.
int MixerFixedProcess(SFILTERHDR* h, int n, float*, float* out, int) {
    for (int i = 0; i < n; ++i) out[i] = reinterpret_cast<MixerFixed*>(h)->mValue;
    return n;
}
// Copies the value out of the caller's variable, so processing does not read through the user
// pointer.
void MixerFixedInit(SFILTERHDR* h, void* user, int) { reinterpret_cast<MixerFixed*>(h)->mValue = *static_cast<float*>(user); }

TEST_F(Mixer, StartsAtItsGainsAndRampsAChangeOverSixteenFrames) {
    Start(0, 1.0f);
    Slice();
    for (int i = 0; i < kMixSlice; ++i) ASSERT_EQ(mOut[0][i], 1000) << "no ramp at start, frame " << i;
    for (int i = 0; i < kMixSlice; ++i) ASSERT_EQ(mOut[1][i], 0);
    SNDMIX_setdrygain(0, 0, 0.5f);
    Slice();
    for (int k = 0; k < kMixRamp; ++k) {
        // The change is split into 17 steps, of which the ramp takes 16, and frame 16 lands on the
        // target. From 1.0 to 0.5, frame 0 has gain 0.9706 (output 970) and frame 15 has 0.5294
        // (output 529).
        float g = 1.0f + static_cast<float>(k + 1) * (-0.5f / 17.0f);
        EXPECT_EQ(mOut[0][k], static_cast<s32>(1000.0f * g)) << k;
    }
    EXPECT_GT(mOut[0][15], 500);
    for (int i = kMixRamp; i < kMixSlice; ++i) ASSERT_EQ(mOut[0][i], 500) << i;
    Slice();
    EXPECT_EQ(mOut[0][0], 500) << "settled";
}

TEST_F(Mixer, AStoppedVoiceFadesItsLastSampleOutInTheNextSlice) {
    Start(1, 0.5f);
    Slice();
    MIX_stop(1);
    Slice();
    // The last sample, 1,000 x 0.5 = 500, is faded by 16/17 down to 1/17: 470.6 truncates to 470
    // and 29.4 to 29.
    for (int k = 0; k < kMixRamp; ++k) EXPECT_EQ(mOut[0][k], static_cast<s32>(500.0f * static_cast<float>(16 - k) / 17.0f)) << k;
    EXPECT_EQ(mOut[0][0], 470);
    EXPECT_EQ(mOut[0][15], 29);
    for (int i = kMixRamp; i < kMixSlice; ++i) ASSERT_EQ(mOut[0][i], 0);
    Slice();
    EXPECT_EQ(mOut[0][0], 0) << "the residual is used once";
}

TEST_F(Mixer, OutputIsTruncatedAndClampedSymmetrically) {
    // The lower limit is -32,767, so even -32,768 is clamped. Fractions are cut toward zero, -2.7
    // to -2, and a NaN must come out as 0.
    struct Case { float v; s32 want; } cases[] = {{-40000.0f, -32767}, {32767.9f, 32767}, {-32768.0f, -32767}, {-2.7f, -2}, {99.9f, 99}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        Start(0, 1.0f);
        float value = c.v;
        // The size covers the whole struct, header included, not just the extra field.
        SNDMIXFILTERDESC d{&value, sizeof(MixerFixed), 10, MixerFixedInit, MixerFixedProcess, nullptr};
        ASSERT_EQ(MIX_filteradd(0, 0, &d), 0);
        Slice();
        // Frame 50 lies past the 16 frames that a gain ramp or a de-click fade can touch.
        EXPECT_EQ(mOut[0][50], c.want) << c.v;
        MIX_stop(0);
        Slice(); // the de-click residual passes
    }
}

TEST_F(Mixer, PitchIsLimitedAndEqualKeysRunNearerTheMixer) {
    Start(0, 1.0f);
    // 0x50000 is 5.0 in 16.16 and the limit 0x40000 is 4.0. Going over it is clamped and still
    // returns 0.
    ASSERT_EQ(MIX_setpitch(0, 0x50000), 0);
    SNDMIXVOICE& v = sndmix.mVoice[0];
    ASSERT_NE(v.mPitch, nullptr);
    EXPECT_EQ(reinterpret_cast<RSFSTATE*>(v.mPitch)->mPitch, 0x40000u);
    SFILTERHDR* pitch = v.mPitch;
    // 0x8000 is 0.5. A later pitch change must update the existing stage, since a second one would
    // shift the pitch twice.
    MIX_setpitch(0, 0x8000);
    EXPECT_EQ(v.mPitch, pitch) << "the stage stays";
    float value = 3.0f;
    // Key 160 ties with the pitch stage. On a tie the later stage goes nearer the mixer, giving
    // head, pitch, unpack in pull order.
    SNDMIXFILTERDESC d{&value, sizeof(MixerFixed), 160, MixerFixedInit, MixerFixedProcess, nullptr};
    ASSERT_EQ(MIX_filteradd(0, 0, &d), 0);
    EXPECT_NE(v.mHead, pitch);
    EXPECT_EQ(v.mHead->mIn1, pitch) << "the new stage pulls from the old one";
    EXPECT_EQ(pitch->mIn1, v.mUnpack);
    // Switching off filters a voice does not have changes nothing.
    SFILTERHDR* head = v.mHead;
    MIX_setlowpass(0, 1.0f);
    MIX_sethighpass(0, 0);
    EXPECT_EQ(v.mHead, head);
    EXPECT_EQ(v.mLowPass, nullptr);
    // A fraction below 1.0 builds the stage and puts it at the head; setting 1.0 again unlinks it,
    // and the user stage is the head once more.
    MIX_setlowpass(0, 0.5f);
    EXPECT_EQ(v.mHead, v.mLowPass);
    MIX_setlowpass(0, 1.0f);
    EXPECT_EQ(v.mHead, head);
}

TEST_F(Mixer, VoicesWithoutASourceAreRefused) {
    // None of these codec numbers has an unpack stage. The refusal must leave the voice free, so
    // its position query answers -1, just as for the voice number out of range below.
    for (int codec : {16, 23, 99}) {
        EXPECT_EQ(MIX_playinit(2, codec, 1, mConst.data(), nullptr, nullptr, 1, 64, 0, -1, 0, 0), -9) << codec;
        EXPECT_EQ(sndmix.mVoice[2].mState, 0);
        EXPECT_EQ(MIX_getframe(2), -1);
    }
    EXPECT_EQ(MIX_getframe(99), -1);
}

TEST_F(Mixer, ASampleThatEndsStopsItsVoiceAndReportsIt) {
    std::vector<s16> pcm = Be(std::vector<s16>(100, 200));
    ASSERT_EQ(MIX_playinit(3, 7, 1, pcm.data(), nullptr, nullptr, 1, 100, 0, -1, 0, 0), 0);
    SNDMIX_setdrygain(3, 1, 1.0f);
    MIX_play(3);
    // The 100 frames take three slices: 96 frames, then 4 frames and 92 zeros, then a pull that
    // finds nothing left. Only that third slice frees the voice and reports it, so the callback
    // comes one slice after the last sample.
    Slice();
    EXPECT_EQ(MIX_getframe(3), 96);
    Slice();
    EXPECT_EQ(mOut[1][3], 200);
    EXPECT_EQ(mOut[1][4], 0);
    EXPECT_TRUE(sEnded.empty());
    Slice();
    EXPECT_EQ(sEnded, std::vector<int>{3});
    EXPECT_EQ(sndmix.mVoice[3].mState, 0);
}

TEST_F(Mixer, TheHeapRunningOutIsReported) {
    // The fixture has already built a mixer, so it is taken down first and rebuilt at the end for
    // TearDown to destroy.
    MIX_destroy();
    SNDMEMI_restore();
    // Two output accumulators of 96 floats alone need 768 of these 1,024 bytes, so creation must
    // fail partway and give back what it took.
    alignas(64) static u8 tiny[1024];
    ASSERT_EQ(SNDMEMI_init(tiny, sizeof(tiny)), 1);
    MIXINITPARAMS p{32000, nullptr, 4, 2, 0};
    EXPECT_EQ(MIX_create(&p), -6);
    EXPECT_EQ(sndmix.mVoice, nullptr);
    MIX_audioslice(mOuts, kMixSlice); // nothing to mix: harmless
    SNDMEMI_restore();
    ASSERT_EQ(SNDMEMI_init(sMixerHeap, sizeof(sMixerHeap)), 1);
    MIXINITPARAMS q{32000, nullptr, 4, 2, 0};
    ASSERT_EQ(MIX_create(&q), 0);
}

// Stage helpers: build one unpack stage in a local buffer and pull it.
struct Stage {
    // Zeroed so that mDestroy is null unless an initialiser sets it, which the destructor relies
    // on. The buffer must be big enough for the stage built in it.
    alignas(16) u8 mState[512]{};
    // Points into this same object, so a Stage must not be copied or moved.
    SFILTERHDR* mHdr = reinterpret_cast<SFILTERHDR*>(mState);
    MIXGETFRAME mGet = nullptr;
    // Pull does not check its count: 512 frames is the most it may ask for.
    float mScratch[512], mOut[512];
    int Pull(int n) { return mHdr->mProcess(mHdr, n, mScratch, mOut, 0); }
    ~Stage() {
        if (mHdr->mDestroy) mHdr->mDestroy(mHdr);
    }
};

TEST_F(Mixer, PcmOnceConvertsThenPadsThenEnds) {
    std::vector<s16> pcm(100);
    for (int i = 0; i < 100; ++i) pcm[i] = static_cast<s16>(i + 1);
    pcm = Be(pcm);
    Stage s;
    UNPACKINITPARAMS p{pcm.data(), nullptr, 1, 100, 0, -1, 1, 0, 0, 0, &s.mGet};
    SFILTER_unpackfinit(s.mHdr, &p);
    // This stage answers 1 while it has data, not a frame count; the XA stage below returns the
    // count.
    EXPECT_EQ(s.Pull(96), 1);
    EXPECT_EQ(s.mOut[95], 96.0f);
    // Overwrites the earlier output, so the zeros checked below must have been written by the
    // second pull.
    for (float& f : s.mOut) f = -1.0f;
    EXPECT_EQ(s.Pull(96), 1);
    EXPECT_EQ(s.mOut[0], 97.0f);
    EXPECT_EQ(s.mOut[3], 100.0f);
    for (int i = 4; i < 96; ++i) ASSERT_EQ(s.mOut[i], 0.0f) << i;
    EXPECT_EQ(s.Pull(96), -1);
}

TEST_F(Mixer, PcmLoopReplaysItsLoop) {
    std::vector<s16> pcm(30);
    for (int i = 0; i < 30; ++i) pcm[i] = static_cast<s16>(i);
    pcm = Be(pcm);
    Stage s;
    // The loop is frames 10 to 19, both included. Of 45 frames, 20 are the first pass and 25 are
    // two and a half loops, so the last one out is 14 and the position query gives the next, 15.
    UNPACKINITPARAMS p{pcm.data(), nullptr, 1, 30, 10, 19, 1, 0, 0, 0, &s.mGet};
    SFILTER_unpacklfinit(s.mHdr, &p);
    EXPECT_EQ(s.Pull(45), 1);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(s.mOut[i], float(i));
    for (int i = 20; i < 45; ++i) ASSERT_EQ(s.mOut[i], float(10 + (i - 20) % 10)) << i;
    EXPECT_EQ(s.mGet(s.mHdr), 15);
}

TEST_F(Mixer, XaLoopOfVersionTwoResumesAtTheLoopStart) {
    std::vector<int16_t> pcm(84);
    // A sine on a rising slope, so a loop that resumed at the wrong frame would show up as
    // different values.
    for (int i = 0; i < 84; ++i) pcm[i] = static_cast<int16_t>(3000 * std::sin(i * 0.37) + 40 * i);
    std::vector<uint8_t> xa = kltools::XaAdpcmEncode(pcm.data(), pcm.size());
    Stage ref;
    UNPACKINITPARAMS r{xa.data(), nullptr, 1, 84, 0, -1, 1, 0, 0, 2, &ref.mGet};
    // XA is lossy, so the loop is compared with a plain decode of the same bytes and not with the
    // source samples.
    SFILTER_unpackxafinit(ref.mHdr, &r);
    ASSERT_EQ(ref.Pull(84), 84);
    Stage s;
    UNPACKINITPARAMS p{xa.data(), nullptr, 1, 84, 30, 59, 1, 0, 0, 2, &s.mGet};
    SFILTER_unpackxalfinit(s.mHdr, &p);
    // Frames 0 to 59, then 30 to 59 twice. Exact equality needs the decoder's history at frame 30
    // to be the same on every pass.
    ASSERT_EQ(s.Pull(60 + 30 + 30), 120);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(s.mOut[i], ref.mOut[i]) << i;
    for (int j = 0; j < 30; ++j) {
        ASSERT_EQ(s.mOut[60 + j], ref.mOut[30 + j]) << "second pass " << j;
        ASSERT_EQ(s.mOut[90 + j], ref.mOut[30 + j]) << "third pass " << j;
    }
    // The pull stopped exactly at the loop end, so the position is one past it; the wrap back to
    // 30 is not yet visible.
    EXPECT_EQ(s.mGet(s.mHdr), 60);
}

TEST_F(Mixer, XaOnceEndsAfterItsFrames) {
    std::vector<int16_t> pcm(50, 1200);
    std::vector<uint8_t> xa = kltools::XaAdpcmEncode(pcm.data(), pcm.size());
    Stage s;
    UNPACKINITPARAMS p{xa.data(), nullptr, 1, 50, 0, -1, 1, 0, 0, 3, &s.mGet};
    SFILTER_unpackxafinit(s.mHdr, &p);
    EXPECT_EQ(s.Pull(40), 40);
    // Only 10 frames are left, yet the full 40 is returned with the rest zeroed. The position
    // stops at 50, and the end shows as -1 on the next pull.
    EXPECT_EQ(s.Pull(40), 40);
    for (int i = 10; i < 40; ++i) ASSERT_EQ(s.mOut[i], 0.0f);
    EXPECT_EQ(s.mGet(s.mHdr), 50);
    EXPECT_EQ(s.Pull(40), -1);
}

TEST_F(Mixer, APacketVoiceWaitsWhenStarvedAndZeroesWhatARunDryLeaves) {
    SNDPKTPLAYI_resetfortests();
    alignas(16) static u8 mem[1024];
    // Static because the callback below cannot capture locals, and cleared because statics outlive
    // one run of the test.
    static std::vector<int> played;
    played.clear();
    int player = SNDPKTPLAY_create(nullptr, [](int, int f, void*) { played.push_back(f); }, nullptr, mem, sizeof(mem));
    // The packet source below answers with a literal 0, so the player must really get that number.
    ASSERT_EQ(player, 0);
    SNDPKTPLAYI_setformat(player, 1, 32000, 7);
    sndmix.mPacketSource = [](int, int* channel) { *channel = 0; return 0; };
    Stage s;
    // No data, no frames and no loop: a packet stage gets everything from the player.
    UNPACKINITPARAMS p{nullptr, nullptr, 1, 0, -1, -1, 1, 0, 0, 0, &s.mGet};
    SFILTER_unpackpfinit(s.mHdr, &p);
    EXPECT_EQ(s.mGet, nullptr) << "packets have no position";
    s.mOut[0] = 123.0f;
    // Starved is 0, not -1: the voice has to wait for more data instead of ending.
    EXPECT_EQ(s.Pull(96), 0);
    EXPECT_EQ(s.mOut[0], 123.0f) << "nothing written";
    std::vector<s16> pcm(40);
    for (int i = 0; i < 40; ++i) pcm[i] = static_cast<s16>(i + 1);
    pcm = Be(pcm);
    SNDPACKET pk{};
    // The frame count sits above the lowest bit, so 40 frames are stored as 80.
    pk.mFramesFlag = 40 << 1;
    pk.mData[0] = pcm.data();
    ASSERT_EQ(SNDPKTPLAY_submit(player, &pk), 0);
    for (float& f : s.mOut) f = -1.0f;
    EXPECT_EQ(s.Pull(96), 40);
    EXPECT_EQ(s.mOut[39], 40.0f);
    for (int i = 40; i < 96; ++i) ASSERT_EQ(s.mOut[i], 0.0f);
    // This pull finds the packet used up, which is what makes its 40 frames reportable; the flush
    // then runs the callback.
    EXPECT_EQ(s.Pull(96), 0);
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(played, std::vector<int>{40}) << "reported at the next pull";
    SNDPKTPLAY_destroy(player);
}

TEST(TimeStretch, ActionsFollowTheTimingError) {
    const u8 marks[4] = {0, 0, 10, 0};
    // With L = 200 and zero marks, k = 100. Keeping makes 200 frames from 200, inserting 300 from
    // 200, removing 300 from 400; the error is frames made minus ratio x frames used, and the one
    // nearest zero wins. At 0.9, keeping gives 200 - 180 = 20 and removing 300 - 360 = -60, so it
    // keeps.
    struct Case { float ratio; int want; float error; int advanced; } cases[] = {
        {1.0f, 0, 0.0f, 1},       // keep: e_keep 0 against e_insert k
        {2.0f, 100, -100.0f, 1},  // insert 100: -100 against -200
        {0.75f, -100, 0.0f, 2},   // remove 100: e_remove 0 against e_keep 50
        {0.9f, 0, 20.0f, 1},      // keep: 20 against -60
    };
    for (const Case& c : cases) {
        const u8* at = marks;
        float error = 0.0f;
        EXPECT_EQ(SNDI_stretchdetermineaction(200, &at, marks + 4, &error, c.ratio), c.want) << c.ratio;
        EXPECT_FLOAT_EQ(error, c.error) << c.ratio;
        EXPECT_EQ(at - marks, c.advanced) << c.ratio;
    }
    // Starts at the mark of 10, so k = 100 + 10.
    const u8* at = marks + 2;
    float error = 0.0f;
    EXPECT_EQ(SNDI_stretchdetermineaction(200, &at, marks + 4, &error, 2.0f), 110) << "k = L / 2 + mark";
    at = marks + 4;
    // The error carries over from the call above, 310 - 400 = -90. Inserting leads to -190 and
    // keeping to -290, so it inserts again.
    EXPECT_EQ(SNDI_stretchdetermineaction(200, &at, marks + 4, &error, 2.0f), 100) << "past the marks: 0";
}

TEST_F(Mixer, XaPacketsDecodeWithTheirHistoryBelowVersionThree) {
    SNDPKTPLAYI_resetfortests();
    alignas(16) static u8 mem[1024];
    int player = SNDPKTPLAY_create(nullptr, nullptr, nullptr, mem, sizeof(mem));
    SNDPKTPLAYI_setformat(player, 1, 32000, 10);
    sndmix.mPacketSource = [](int, int* channel) { *channel = 0; return 0; };
    std::vector<int16_t> pcm(56);
    for (int i = 0; i < 56; ++i) pcm[i] = static_cast<int16_t>(2000 * std::sin(i * 0.5));
    std::vector<uint8_t> xa = kltools::XaAdpcmEncode(pcm.data(), pcm.size());
    Stage ref;
    UNPACKINITPARAMS r{xa.data(), nullptr, 1, 56, 0, -1, 1, 0, 0, 3, &ref.mGet};
    SFILTER_unpackxafinit(ref.mHdr, &r);
    ref.Pull(56);
    // Below version 3 a packet starts with four bytes of decoder history. Zeros match a fresh
    // decoder, so both versions must give the reference output.
    std::vector<uint8_t> withHistory = {0, 0, 0, 0};
    withHistory.insert(withHistory.end(), xa.begin(), xa.end());
    for (int version : {3, 2}) {
        SNDPACKET pk{};
        pk.mFramesFlag = 56 << 1;
        pk.mData[0] = version == 3 ? xa.data() : withHistory.data();
        ASSERT_GE(SNDPKTPLAY_submit(player, &pk), 0);
        Stage s;
        UNPACKINITPARAMS p{nullptr, nullptr, 1, 0, -1, -1, 1, 0, 0, static_cast<u8>(version), &s.mGet};
        SFILTER_unpackxapfinit(s.mHdr, &p);
        EXPECT_EQ(s.Pull(96), 56) << version;
        for (int i = 0; i < 56; ++i) ASSERT_EQ(s.mOut[i], ref.mOut[i]) << version << " " << i;
        for (int i = 56; i < 96; ++i) ASSERT_EQ(s.mOut[i], 0.0f);
        // This also finishes the packet, so the next round's new stage meets only its own.
        EXPECT_EQ(s.Pull(96), 0) << "starved";
    }
    SNDPKTPLAY_destroy(player);
}

TEST_F(Mixer, SpeechSamplesPlayFromTheirHeaderAndEnd) {
    kltools::SprelBitWriter w;
    kltools::SprelPutHeader(w, 0, 0, 0, 0);
    // Each frame is four subframes of 108 values, 432 samples, so two frames make the 864 used
    // below.
    for (int f = 0; f < 2; ++f) {
        int idx[12] = {63};
        kltools::SprelSubframe sub[4];
        for (kltools::SprelSubframe& x : sub) {
            x.mPitchGain = 15;
            x.mValues.assign(108, 0);
        }
        kltools::SprelPutFrame(w, idx, sub, false, false);
    }
    std::vector<uint8_t> bytes = w.Bytes();
    bytes.resize(864 * 4); // the stage reads within frames x 4 bytes
    ASSERT_EQ(MIX_unpacksize(4, 1, -1), MIX_unpacksize(22, 1, -1));
    ASSERT_EQ(MIX_playinit(0, 4, 1, bytes.data(), nullptr, nullptr, 1, 864, 0, -1, 3, 0), 0);
    SNDMIX_setdrygain(0, 0, 1.0f);
    MIX_play(0);
    // Nine slices are exactly 864 frames: all samples are out but the end is not yet noticed,
    // which takes the tenth.
    for (int i = 0; i < 9; ++i) Slice();
    EXPECT_EQ(MIX_getframe(0), 864);
    EXPECT_TRUE(sEnded.empty());
    Slice();
    EXPECT_EQ(sEnded, std::vector<int>{0});
}

TEST_F(Mixer, SpeechPacketsPlayUntilTheRingRunsDryAndTheVoiceWaits) {
    SNDPKTPLAYI_resetfortests();
    alignas(16) static u8 mem[1024];
    static int played;
    played = 0;
    int player = SNDPKTPLAY_create(nullptr, [](int, int f, void*) { played += f; }, nullptr, mem, sizeof(mem));
    SNDPKTPLAYI_setformat(player, 1, 32000, 4);
    sndmix.mPacketSource = [](int, int* channel) { *channel = 0; return 0; };
    kltools::SprelBitWriter w;
    kltools::SprelPutHeader(w, 0, 0, 0, 0);
    for (int f = 0; f < 2; ++f) {
        int idx[12] = {63};
        kltools::SprelSubframe sub[4];
        for (kltools::SprelSubframe& x : sub) {
            x.mPitchGain = 15;
            x.mValues.assign(108, 0);
        }
        kltools::SprelPutFrame(w, idx, sub, false, false);
    }
    // A speech packet has one byte ahead of the header that a RAM sample does not have.
    std::vector<uint8_t> bytes = {0};
    bytes.insert(bytes.end(), w.Bytes().begin(), w.Bytes().end());
    bytes.resize(1 + 864 * 4);
    SNDPACKET pk{};
    pk.mFramesFlag = 864 << 1;
    pk.mData[0] = bytes.data();
    ASSERT_EQ(SNDPKTPLAY_submit(player, &pk), 0);
    // Kind 0 selects the packet stage, where the RAM samples above use kind 1.
    ASSERT_EQ(MIX_playinit(0, 4, 0, nullptr, nullptr, nullptr, 1, 0, -1, -1, 3, 0), 0);
    SNDMIX_setdrygain(0, 0, 1.0f);
    MIX_play(0);
    // Twelve slices ask for 1,152 frames: nine use up the packet and three run starved.
    for (int i = 0; i < 12; ++i) Slice();
    SNDPKTPLAYI_flushcallbackdata();
    EXPECT_EQ(played, 864);
    EXPECT_TRUE(sEnded.empty()) << "a packet voice never ends by itself";
    EXPECT_EQ(sndmix.mVoice[0].mState, 2);
    // The stage asks its player on every pull, so the voice stops before the player is destroyed.
    MIX_stop(0);
    SNDPKTPLAY_destroy(player);
}

} // namespace

