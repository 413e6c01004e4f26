// Voices, the platform driver and the DSP mix channels, measured through the
// voice engine's blocks and output: pitch, gain and panning arithmetic,
// allocation and stealing, hardware voices started from bank data, the
// driver's clocks and its handling of ends, stops and engine drops.
#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "platform/os_thread.h"
#include "sndlib/bank/snd_bank.h"
#include "sndlib/platform/snd_dspmixer.h"
#include "sndlib/platform/snd_platform.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/mixer/snd_mixer.h"
#include "tools/snd/fx_preset_writer.h"
#include "tools/snd/sound_bank_writer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Heap handed to the software device by the fixture and again by the surround test. The one static
// block serves each test in turn, so a test must leave the sound system reset before the next one
// registers it.
alignas(64) u8 sVoiceHeap[256 * 1024];

// Banks copied into MEM1, where the voice engine can reach them.
u8* PlaceInArena(const std::vector<uint8_t>& bytes) {
    // The cursor is static, so it carries on from bank to bank and from test to test. Space is not
    // reclaimed, which keeps an earlier bank's bytes intact while later ones are placed.
    static u8* next = nullptr;
    if (!next) next = static_cast<u8*>(OSGetMEM2ArenaHi()) - 0x400000; // no allocator hands it out
    u8* p = next;
    std::memcpy(p, bytes.data(), bytes.size());
    // Rounds the step up to 64 bytes so that the next bank starts with the same alignment as this
    // one: a bank of 100 bytes moves the cursor on by 128.
    next += (bytes.size() + 63) & ~size_t{63};
    return p;
}

// Builds a mono sine of amplitude 8000 at 0.3 radians a sample. The default loop points of -1 give
// a one-shot; a whole-sample loop names the last sample as its end, so 400 samples loop from 0 to
// 399.
kltools::SoundTimbreSpec VoicePcm(int count, int loopStart = -1, int loopEnd = -1) {
    kltools::SoundTimbreSpec t;
    t.mSampleCount = count;
    std::vector<int16_t> s(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
    t.mSampleData = kltools::Pcm16Bytes(s);
    t.mLoopStart = loopStart;
    t.mLoopEnd = loopEnd;
    return t;
}

// Fixture with 8 hardware and 4 software voices. Hardware voices take the low indexes, which is
// why tests allocate by hand in the range 0 to 8 and subtract the hardware count to find a
// software voice in the mixer.
class SndVoices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatformArenaInit());
        // The resets come first because the voice counts, output mode and heap below must be in
        // place when a test calls Init.
        SNDSYSI_resetfortests();
        SNDBANKI_resetfortests();
        Snd::System::SetVoices(Snd::kDeviceSoftware, 4);
        Snd::System::SetVoices(Snd::kDeviceHardware, 8);
        Snd::System::SetOutputMode(Snd::kOutputStereo);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sVoiceHeap, sizeof(sVoiceHeap));
    }
    void TearDown() override { SNDSYSI_resetfortests(); }
    // Reads the current options, changes just the timer period and channel count, and writes them
    // back before Init so that the rest keep their values. A failed assertion here returns from
    // Start only, not from the test that called it.
    void Start(float timerMs = -1.0f) {
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sVoiceHeap, sizeof(sVoiceHeap));
        SNDSYSOPTS o;
        SNDSYS_getopts(&o);
        o.mSet.mVariableTimerMs = timerMs;
        o.mSet.mOutputChannels = 2;
        SNDSYS_setopts(&o);
        ASSERT_EQ(Snd::System::Init(0), 0);
    }
    // Patches are numbered by their place in the list, and tests pass that number to SNDBANK_play.
    // The written bytes are a local that dies on return, so the bank is added from its arena copy.
    int AddBank(const std::vector<kltools::SoundPatchSpec>& patches) {
        std::vector<uint8_t> bytes = kltools::WriteSoundBank(patches);
        int handle = -1;
        EXPECT_EQ(SNDbankadd(&handle, reinterpret_cast<BANKVER5*>(PlaceInArena(bytes))), 8);
        return handle;
    }
    // The handle must still name a live group. SNDVOICEI_get returns -8 for a stale one, and that
    // result is used here as an array index without a check.
    static CHANPUB& Voice(int handle) { return sndgs.mVoices[SNDVOICEI_get(handle)]; }
    // Takes a voice index, not a handle. The result is null for a software voice and for a slot
    // whose engine voice has been given back.
    static AXVPB* Ax(int index) { return SNDDRV_slot(index)->mAx; }
    // Ticks the 100 Hz server as the driver thread does, under the lock.
    static void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            SNDSYS_entercritical();
            SNDSYSI_100hzserver();
            SNDSYS_leavecritical();
        }
    }
};

TEST(SndVoiceMaths, PitchGainAndSpeakerTables) {
    EXPECT_EQ(iSNDdetunetolinear(0), 4096);
    EXPECT_EQ(iSNDdetunetolinear(1200), 8192);
    EXPECT_EQ(iSNDdetunetolinear(-1200), 2048);
    // 700 cents is seven semitones, a factor of 1.4983, so about 6137. The tolerance of 0.6
    // percent allows about 24 either way, whereas whole octaves must come out exact.
    EXPECT_NEAR(iSNDdetunetolinear(700), 4096 * std::pow(2.0, 7 / 12.0), 4096 * 0.006);
    struct { int pan, azimuth; } rows[] = {{0, 0xC000}, {16, 0xC4E4}, {64, 0}, {96, 0x2DCB}, {127, 0x3FFF}};
    for (auto r : rows) EXPECT_EQ(SNDI_pantoazimuth(r.pan), r.azimuth) << r.pan;
    for (int p = 0; p < 128; ++p) {
        // Pan 64 is the centre, with 64 steps to its left but 63 to its right, so each side has
        // its own divisor and both ends reach a quarter turn. Pan 96 gives 32/63 of a quarter
        // turn, about 11,729, against the table's 0x2DCB, or 11,723. The cast to s16 makes left
        // positions such as 0xC000 negative.
        double ref = 16384.0 * std::sin(1.5707963 * (p <= 64 ? (p - 64) / 64.0 : (p - 64) / 63.0));
        EXPECT_NEAR(static_cast<s16>(SNDI_pantoazimuth(p)), ref, 7.0) << p;
    }

    // The speaker table is built for the channel count held in this global, so the count has to be
    // set before the rebuild. It is put back to 0 at the end because the global outlives the test.
    gTotalOutputChannels = 2;
    SNDI_precalcaztospkrvol();
    float g[6];
    SNDI_aztospkrvol(0, g);
    EXPECT_FLOAT_EQ(g[0], g[1]) << "centred: equal on both sides";
    EXPECT_NEAR(g[0] * g[0] + g[1] * g[1], 1.0, 0.01) << "and equal power";
    SNDI_aztospkrvol(0x4000, g);
    EXPECT_FLOAT_EQ(g[0], 1.0f) << "channel 0 is the right speaker";
    EXPECT_FLOAT_EQ(g[1], 0.0f);
    gTotalOutputChannels = 0;
}

TEST_F(SndVoices, GainFollowsVolumeFadeEnvelopeAndMaster) {
    Start();
    int h = 0;
    // Nothing is played on this voice. It is only allocated, so the test can write each factor of
    // the gain itself.
    int m = SNDVOICEI_alloc(1, 10, &h, 0, 8);
    ASSERT_GE(m, 0);
    CHANPUB& v = sndgs.mVoices[m];
    v.mVolume = 127;
    v.mFadeLevel = 1.0f;
    // Envelope levels carry 16 fraction bits, so 127 << 16 is full level. With volume and fade
    // also full, the master volume alone decides the gain, which must therefore be exactly 0.5.
    v.mEnvLevel = 127 << 16;
    gMasterVol = 0.5f;
    iSNDcalcvol(m);
    EXPECT_FLOAT_EQ(v.mGain, 0.5f);
    gMasterVol = 1.0f;
    EXPECT_EQ(SNDvol(h, 64), m);
    // The new volume lands in the fade level as a fraction of 127, here about 0.504. With no fade
    // running the step stays 0, and the same 64 is read back below.
    EXPECT_FLOAT_EQ(v.mFadeLevel, 64 / 127.0f);
    EXPECT_EQ(v.mFadeStep, 0.0f) << "no fade";
    EXPECT_EQ(SNDCTRL_getprogvol(h), 64);
}

TEST_F(SndVoices, AllocationStealsOnlyWhatItMayAndChangesNothingOnFailure) {
    Start();
    int handles[8];
    // Takes voices 0 to 6 at priority 50 and leaves voice 7 as the only free one, so each request
    // for two voices below has to steal one.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(SNDVOICEI_alloc(1, 50, &handles[i], 0, 8), i);
    int h;
    // Snapshots the raw bytes of the eight voice blocks, so a failed request that touched even one
    // field would show up in the comparison.
    std::vector<u8> before(reinterpret_cast<u8*>(sndgs.mVoices), reinterpret_cast<u8*>(sndgs.mVoices + 8));
    sndgs.mOpts.mSet.mStealEqual = 0;
    EXPECT_EQ(SNDVOICEI_alloc(2, 40, &h, 0, 8), -9) << "one free voice, every other higher";
    EXPECT_EQ(SNDVOICEI_alloc(2, 50, &h, 0, 8), -9) << "equal priority without the steal flag";
    EXPECT_EQ(std::memcmp(before.data(), sndgs.mVoices, before.size()), 0) << "nothing changed";

    sndgs.mOpts.mSet.mStealEqual = 1;
    // The seven voices were taken at the same tick count. This moves the count on before the
    // request that has to choose a victim by age.
    ++sndgs.mTicks;
    int m = SNDVOICEI_alloc(2, 50, &h, 0, 8);
    ASSERT_EQ(m, 0) << "the oldest equal-priority voice joins the free one";
    EXPECT_EQ(SNDover(handles[0]), 1);
    EXPECT_EQ(SNDover(handles[1]), 0);
    // The group is held together from both ends: the master lists voice 7 as its second member,
    // and voice 7 points back to master 0. The member has no handle of its own, hence -1.
    EXPECT_EQ(sndgs.mVoices[0].mVoices[1], 7);
    EXPECT_EQ(sndgs.mVoices[7].mMaster, 0);
    EXPECT_EQ(sndgs.mVoices[7].mHandle, -1);
    // The low byte of a handle is the master index. The new handle and handles[0] both name voice
    // 0, so only the bits above tell them apart, and those make the old handle stale.
    EXPECT_EQ(h & 0xFF, 0);
    EXPECT_EQ(SNDstop(handles[0]), -8) << "a stale handle";

    // The steal has left all eight voices in use, so all eight are raised to 101. Equal stealing
    // is still on and the request comes in at 127, which leaves the limit at 101 as the one thing
    // that can refuse it.
    for (int i = 1; i < 7; ++i) sndgs.mVoices[i].mPriority = 101;
    sndgs.mVoices[0].mPriority = 101;
    sndgs.mVoices[7].mPriority = 101;
    EXPECT_EQ(SNDVOICEI_alloc(1, 127, &h, 0, 8), -9) << "priority 101 and above is never stolen";
}

TEST_F(SndVoices, HardwareVoicesPlayAtTheirPitchAndPriority) {
    Start();
    kltools::SoundTimbreSpec low = VoicePcm(3200, 0, 3199);
    // Library priorities 101, 50 and 1 are expected as engine priorities 31, 15 and 1. The lowest
    // still maps to 1, not 0, because 0 is what an engine voice shows once it has been given back.
    low.mPriority = 101;
    kltools::SoundTimbreSpec mid = low, one = low;
    mid.mPriority = 50;
    one.mPriority = 1;
    int bank = AddBank({{{low}}, {{mid}}, {{one}}});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.mKey = 72;
    int h = SNDBANK_play(bank, 0, &o);
    ASSERT_GE(h, 0);
    CHANPUB& v = Voice(h);
    EXPECT_EQ(v.mPitch, 8192) << "key 72 on root 60: an octave up";
    AXVPB* ax = Ax(SNDVOICEI_get(h));
    ASSERT_NE(ax, nullptr);
    // A pitch of 8192 over the neutral 4096 is 2 source samples for each output sample, stored as
    // an integer part of 2 and a fraction of 0.
    EXPECT_EQ(ax->mSrc.mRatioHi, 2);
    EXPECT_EQ(ax->mSrc.mRatioLo, 0);
    EXPECT_EQ(ax->mPriority, 31u);
    EXPECT_EQ(ax->mState, AX_PB_STATE_RUN);
    EXPECT_EQ(ax->mAddr.mLooping, 1);
    o.mKey = 60;
    EXPECT_EQ(Ax(SNDVOICEI_get(SNDBANK_play(bank, 1, &o)))->mPriority, 15u);
    EXPECT_EQ(Ax(SNDVOICEI_get(SNDBANK_play(bank, 2, &o)))->mPriority, 1u);

    // The multiplier applies on top of the key: 8192 * 2048 / 4096 = 4096, and the engine ratio
    // falls from 2 to 1. A changed multiplier returns the master index, while repeating it returns
    // 0, so 0 does not have to mean voice 0.
    EXPECT_EQ(SNDpitchmult(h, 2048), SNDVOICEI_get(h));
    EXPECT_EQ(v.mPitch, 4096);
    EXPECT_EQ(ax->mSrc.mRatioHi, 1);
    EXPECT_EQ(SNDpitchmult(h, 2048), 0) << "the same multiplier again";
    EXPECT_EQ(SNDtimeremaining(h), -7) << "a loop";
    // The index is taken before the stop because the handle no longer resolves afterwards, and the
    // slot can then be checked only by index.
    int index = SNDVOICEI_get(h);
    EXPECT_EQ(SNDstop(h), index);
    EXPECT_EQ(SNDover(h), 1);
    EXPECT_EQ(SNDDRV_slot(index)->mAx, nullptr) << "its engine voice given back";
}

TEST_F(SndVoices, APositionTurnsAMonoVoiceOnItsSpeakers) {
    Start();
    int bank = AddBank({{{VoicePcm(400, 0, 399)}}});
    int h = SNDBANK_play(bank, 0, nullptr);
    ASSERT_GE(h, 0);
    int m = SNDVOICEI_get(h);
    SNDDRV_DSPMixerUpdate(); // the start's levels settle
    SNDDRV_DSPMixerUpdate();
    // Mix channels are indexed by the engine voice's own index, which need not match the library's
    // voice index.
    const SNDDRVMIXCHANNEL& c = __MIXChannel[Ax(m)->mIndex];
    EXPECT_EQ(c.mLevel[AX_MIX_R][1], c.mLevel[AX_MIX_L][1]) << "a centred pan";
    SNDSYS_entercritical();
    // The new position reaches the second element of each mLevel pair within this call, so the
    // right and left levels can be checked below without another mixer update.
    EXPECT_EQ(SND3dpos(h, 0x4000, 0x5000), m);
    SNDSYS_leavecritical();
    EXPECT_EQ(Voice(h).mAzimuth, 0x4000) << "pan 64 adds nothing";
    EXPECT_EQ(Voice(h).mElevation, 0x3FFF) << "the angle is clamped";
    EXPECT_EQ(c.mLevel[AX_MIX_R][1], 32767) << "a quarter turn: all on the right";
    EXPECT_EQ(c.mLevel[AX_MIX_L][1], 0);
    // Adding 256 keeps the low byte, and with it the master index, but changes the part above. The
    // handle then points at a voice in use under an allocation that does not match.
    EXPECT_EQ(SND3dpos(h + 256, 0, 0), -8);
}

TEST_F(SndVoices, TwoTimbresBothInRangeShareAGroupKeyAndStopTogether) {
    Start();
    int bank = AddBank({{{VoicePcm(400, 0, 399), VoicePcm(400, 0, 399)}}});
    int h = SNDBANK_play(bank, 0, nullptr);
    ASSERT_GE(h, 0);
    int other = -1;
    // Only the last started voice's handle comes back from the play call, so its partner is found
    // by looking for another playing voice with a different handle.
    for (int i = 0; i < 8; ++i)
        if (sndgs.mVoices[i].mState == kVoicePlaying && sndgs.mVoices[i].mHandle != h) other = i;
    ASSERT_GE(other, 0);
    CHANPUB& leader = Voice(h);
    EXPECT_NE(leader.mGroupKey, 0);
    EXPECT_EQ(sndgs.mVoices[other].mGroupKey, leader.mGroupKey);
    EXPECT_EQ(leader.mLeader, 1) << "the last started leads";
    EXPECT_EQ(sndgs.mVoices[other].mLeader, 0);
    SNDstop(h);
    EXPECT_EQ(sndgs.mVoices[other].mState, kVoiceFree);
    EXPECT_EQ(SNDover(h), 1);
}

TEST_F(SndVoices, ChannelsAddressesFramesAndLoops) {
    Start();
    kltools::SoundTimbreSpec adpcm;
    adpcm.mCodec = kCodecDspAdpcm;
    adpcm.mSampleCount = 30;
    // Two channels of 3 frames of 8 bytes. A DSP ADPCM frame holds 14 samples, so 30 samples need
    // 3 frames.
    adpcm.mSampleData.assign(2 * 3 * 8, 0);
    adpcm.mAdpcmCoefs.assign(kAdpcmCoefBytes, 0);
    adpcm.mExtraTags.push_back({kTagChannels, {2}});
    kltools::SoundTimbreSpec once = VoicePcm(200), loops = VoicePcm(200, 10, 150), zero = VoicePcm(200, 0, 0);
    int bank = AddBank({{{adpcm}}, {{once}}, {{loops}}, {{zero}}});

    int h = SNDBANK_play(bank, 0, nullptr);
    ASSERT_GE(h, 0);
    int m = SNDVOICEI_get(h);
    AXVPB* first = Ax(m);
    AXVPB* second = Ax(Voice(h).mVoices[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->mAddr.mCurrentAddress - first->mAddr.mCurrentAddress, 48u) << "3 frames of 16 nibbles";
    // ADPCM addresses count nibbles, header nibbles included. 32 nibbles are 2 whole frames of 16,
    // which is 2 * 14 = 28 samples. For the PCM voice further down, the same offset of 32 means 32
    // samples.
    first->mAddr.mCurrentAddress = static_cast<u32>(SNDDRV_slot(m)->mStart) + 32;
    EXPECT_EQ(SNDPLATFORM_getcurframe(m), 28);
    SNDstop(h);

    int p = SNDBANK_play(bank, 1, nullptr);
    ASSERT_GE(p, 0);
    m = SNDVOICEI_get(p);
    EXPECT_EQ(Ax(m)->mAddr.mLooping, 0);
    // The end address is that of the last sample itself, not one past it, so 200 samples span a
    // difference of 199.
    EXPECT_EQ(Ax(m)->mAddr.mEndAddress - Ax(m)->mAddr.mCurrentAddress, 199u) << "plays to the last frame";
    Ax(m)->mAddr.mCurrentAddress = static_cast<u32>(SNDDRV_slot(m)->mStart) + 32;
    EXPECT_EQ(SNDPLATFORM_getcurframe(m), 32);
    // The position was moved by hand just above, so it goes back to the start before the time is
    // asked for. 200 frames at 32 kHz are 0.625 hundredths of a second, which truncates to 0; that
    // still differs from the -7 a loop returns.
    Ax(m)->mAddr.mCurrentAddress = static_cast<u32>(SNDDRV_slot(m)->mStart);
    EXPECT_EQ(SNDtimeremaining(p), 200 * 100 / 32000);
    int l = SNDBANK_play(bank, 2, nullptr);
    int z = SNDBANK_play(bank, 3, nullptr);
    EXPECT_EQ(Ax(SNDVOICEI_get(l))->mAddr.mLooping, 1);
    EXPECT_EQ(Ax(SNDVOICEI_get(z))->mAddr.mLooping, 0) << "a loop end of exactly 0 plays once";

    SNDPLATFORM_advanceclock(96 * 12); // 384 samples: both one-shots end; four ticks serve them
    EXPECT_EQ(SNDover(p), 1);
    EXPECT_EQ(SNDover(z), 1);
    EXPECT_EQ(SNDover(l), 0);
}

TEST_F(SndVoices, TimerPeriodsFadesAndEnvelopes) {
    // The default setting of -1 gives a period of 20 ms, 5 is raised to the lower limit of 10 and
    // 250 is cut to the upper limit of 100.
    for (auto [setting, period] : {std::pair{-1.0f, 20.0f}, {5.0f, 10.0f}, {250.0f, 100.0f}}) {
        // SetUp is called by hand because every pass resets the system, which drops the voice
        // counts and heap that Start relies on. The same holds for the call after the loop.
        SetUp();
        Start(setting);
        EXPECT_EQ(gVariableTimerPeriod, period) << setting;
        SNDSYSI_resetfortests();
    }
    SetUp();
    Start();
    kltools::SoundTimbreSpec held = VoicePcm(400, 0, 399);
    held.mEnvelope = {{2, 64}, {-1, 100}};
    kltools::SoundTimbreSpec jumps = VoicePcm(400, 0, 399);
    // Segments are pairs of a duration in ticks and a level. This one jumps to 90, ramps to 30
    // over 3 ticks, then jumps to 120 in the same tick in which the ramp ends, so three ticks
    // already read 120 and not 30.
    jumps.mEnvelope = {{0, 90}, {3, 30}, {0, 120}, {-1, 120}};
    int bank = AddBank({{{held}}, {{jumps}}});
    int h = SNDBANK_play(bank, 0, nullptr);
    int j = SNDBANK_play(bank, 1, nullptr);
    ASSERT_GE(h, 0);
    ASSERT_GE(j, 0);
    EXPECT_EQ(Voice(j).mEnvLevel, 90 << 16) << "a first segment of 0 ticks jumps at once";
    Tick(3);
    EXPECT_EQ(Voice(j).mEnvLevel, 120 << 16) << "so does a later one";
    Tick(1000);
    EXPECT_EQ(SNDover(h), 0) << "a segment of negative duration holds";
    EXPECT_EQ(Voice(h).mEnvLevel, 64 << 16) << "at the level the first segment reached";

    CHANPUB& v = Voice(h);
    // From a level of 1.0 the ticks give 0.5, 0.0 and then -0.5. A level of exactly 0 keeps the
    // voice alive, and only a level below 0 stops it, so the target has to lie under 0 for the
    // fade to end the sound.
    v.mFadeStep = -0.5f;
    v.mFadeTarget = -1.0f;
    Tick(2);
    EXPECT_EQ(v.mFadeLevel, 0.0f);
    EXPECT_EQ(SNDover(h), 0);
    Tick(1);
    EXPECT_EQ(SNDover(h), 1) << "stopped on the tick the fade fell below 0";
}

TEST_F(SndVoices, DspMixTargetsRampsAndTheFourChannelBalance) {
    Start();
    // This engine voice is acquired directly, outside the library's allocation, so the test has to
    // free it itself at the end.
    AXVPB* ax = AXAcquireVoice(10, nullptr, 0);
    ASSERT_NE(ax, nullptr);
    const float gains[6] = {0.5f, 1.0f, 0, 0, 0, 0};
    SNDDRV_DSPMixerInitChannel(ax, 0, 16000, 0, 0, 0, gains, 0, 0);
    SNDDRVMIXCHANNEL& c = __MIXChannel[ax->mIndex];
    // Gain 0 drives the right output and gain 1 the left, each scaled by 32767 and truncated: 0.5
    // gives 16383.
    EXPECT_EQ(c.mLevel[AX_MIX_R][1], 16383);
    EXPECT_EQ(c.mLevel[AX_MIX_L][1], 32767);
    const float full[6] = {1.0f, 1.0f, 0, 0, 0, 0};
    SNDDRV_DSPMixerSetPan(ax, full, 0, 0);
    SNDDRV_DSPMixerUpdate(); // settle the pan
    SNDDRV_DSPMixerUpdate();
    SNDDRV_DSPMixerSetVol(ax, 32000);
    SNDDRV_DSPMixerUpdate();
    // A volume change takes two updates. The first keeps the old level, 16000 * 32767 / 32768 =
    // 15999, and sets a step of 16000 / 96 = 166 a sample. The truncated steps add up to only
    // 15,936, so the second update writes the final 31999 outright and clears the step.
    EXPECT_EQ(ax->mMix.mLevel[AX_MIX_L], 15999);
    EXPECT_EQ(ax->mMix.mStep[AX_MIX_L], 166);
    SNDDRV_DSPMixerUpdate();
    EXPECT_EQ(ax->mMix.mLevel[AX_MIX_L], 31999);
    EXPECT_EQ(ax->mMix.mStep[AX_MIX_L], 0);

    SNDDRV_DSPMixerSetVol(ax, 16000);
    // A second change arrives while the first is still waiting for an update. The first then
    // becomes the current volume, so the ramp runs down from 16000 and not from the older 32000.
    SNDDRV_DSPMixerSetVol(ax, 8000);
    EXPECT_EQ(c.mVolume, 16000) << "the first change made current at once";
    SNDDRV_DSPMixerUpdate();
    EXPECT_EQ(ax->mMix.mLevel[AX_MIX_L], 15999) << "ramping from the first change";
    EXPECT_LT(ax->mMix.mStep[AX_MIX_L], 0);

    SNDDRV_DSPMixerInit(4);
    SNDDRV_DSPMixerInitChannel(ax, 0, 32000, 12000, 0, 0, gains, 0, 1);
    // In four-channel mode this set-up sends the amount of 12000 at full strength to four aux
    // inputs and leaves the main buses silent. Neither the volume of 32000 nor the uneven gains
    // show up in these levels.
    for (int i : {AX_MIX_L, AX_MIX_R, AX_MIX_S, AX_MIX_AUXC_L}) EXPECT_EQ(ax->mMix.mLevel[i], 0) << i;
    for (int i : {AX_MIX_AUXA_L, AX_MIX_AUXA_R, AX_MIX_AUXA_S, AX_MIX_AUXC_R}) EXPECT_EQ(ax->mMix.mLevel[i], 12000);
    for (int r = 0; r < 256; ++r) {
        const u16* row = SNDDRV_dolbypl2balances[r];
        double power = 0;
        for (int k = 0; k < 4; ++k) power += double(row[k]) * row[k];
        // Each row keeps constant power: the squares of its four balances add up to full scale
        // squared. The row (0, 0, 16061, 28561), for example, has a root of about 32767.
        EXPECT_NEAR(std::sqrt(power), 32767.0, 40.0) << r;
        if (r > 0 && r != 224 && r != 32) {
            // Row 256 - r is the mirror position, so left and right swap places: row 1 pairs with
            // row 255. Row 0 is its own mirror and is skipped, as is the pair 32 and 224.
            const u16* m = SNDDRV_dolbypl2balances[(256 - r) & 255];
            EXPECT_EQ(row[0], m[1]) << r;
            EXPECT_EQ(row[2], m[3]) << r;
        }
    }
    // The channel mode is global, so stereo is restored before the voice is freed.
    SNDDRV_DSPMixerInit(2);
    AXFreeVoice(ax);
}

TEST_F(SndVoices, AnEngineDropEndsTheWholeVoiceAndSparesTheSlotsNextOwner) {
    Start();
    kltools::SoundTimbreSpec two = VoicePcm(400, 0, 399);
    two.mPriority = 1;
    // Doubles the data to supply a second channel, matching the channel tag added next.
    two.mSampleData.resize(two.mSampleData.size() * 2);
    two.mExtraTags.push_back({kTagChannels, {2}});
    kltools::SoundTimbreSpec high = VoicePcm(400, 0, 399);
    high.mPriority = 90;
    int bank = AddBank({{{two}}, {{high}}});
    int h = SNDBANK_play(bank, 0, nullptr);
    ASSERT_GE(h, 0);
    int m = SNDVOICEI_get(h);
    int second = Voice(h).mVoices[1];
    // Keeps the engine voice's pointer, because the slot lets go of it when the group ends while
    // the checks below still need to look at that voice.
    AXVPB* secondAx = Ax(second);
    // Fill the engine with voices of higher priority until it takes one of ours.
    std::vector<AXVPB*> taken;
    while (SNDDRV_slot(m)->mAx && SNDDRV_slot(second)->mAx) {
        AXVPB* v = AXAcquireVoice(20, nullptr, 0);
        ASSERT_NE(v, nullptr);
        taken.push_back(v);
    }
    EXPECT_EQ(SNDover(h), 1) << "every channel's voice freed at once";
    EXPECT_EQ(sndgs.mVoices[second].mState, kVoiceFree);
    ASSERT_NE(taken.back(), secondAx) << "the engine takes the voice acquired first";
    {
        EXPECT_EQ(secondAx->mState, AX_PB_STATE_STOP) << "the other channel is silent at once";
        AXFreeVoice(taken.back()); // room for a new sound on the same slots
        taken.pop_back();
        // This sound starts before the next tick, while the dropped group's second engine voice is
        // still waiting to be given back. If the tick freed whatever the slot now holds, it would
        // cut off the new sound, so the pending voice must be tracked by itself.
        int n = SNDBANK_play(bank, 1, nullptr);
        ASSERT_GE(n, 0);
        AXVPB* fresh = Ax(SNDVOICEI_get(n));
        Tick(1);
        EXPECT_EQ(secondAx->mPriority, 0u) << "given back at the tick";
        EXPECT_NE(fresh->mPriority, 0u) << "the new sound's voice untouched";
        EXPECT_EQ(SNDover(n), 0);
    }
    for (AXVPB* v : taken) AXFreeVoice(v);
}

TEST_F(SndVoices, ShutDownEndsTheDriverThreadWhileTheCallerHoldsTheLock) {
    Start();
    SNDSYS_entercritical();
    // The driver thread needs the same lock to serve its ticks. Waiting for it to end while
    // holding the lock would hang, so the shutdown must let go and then take the hold back at the
    // same depth of 1.
    EXPECT_GE(Snd::System::Restore(), 0);
    EXPECT_EQ(sndgs.mCritDepth, 1) << "the caller's hold is left alone";
    SNDSYS_leavecritical();
    Start();
    // A quarter of the 96 * 12 that serves four ticks in the channel test, so exactly one timer
    // call is expected.
    SNDPLATFORM_advanceclock(96 * 3);
    EXPECT_EQ(sndgs.mTimerCalls, 1u) << "a fresh driver thread serves the clock";
}

} // namespace

namespace {

TEST_F(SndVoices, ASoftwareVoiceReachesTheOutputAFrameLateAtItsGains) {
    Start();
    kltools::SoundTimbreSpec t;
    t.mRenderMask = 0x4;
    t.mSampleCount = 3200;
    t.mLoopStart = 0;
    t.mLoopEnd = 3199;
    std::vector<int16_t> s(3200);
    // 32 samples a period at 32 kHz is 1 kHz, and 3200 samples hold exactly 100 periods, so the
    // loop joins without a step that would disturb the peak or the crossings.
    for (int i = 0; i < 3200; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * i / 32.0)));
    t.mSampleData = kltools::Pcm16Bytes(s);
    int bank = AddBank({{{t}}});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    int h = SNDBANK_play(bank, 0, &o);
    ASSERT_GE(h, 0);
    int index = SNDVOICEI_get(h);
    CHANPUB& v = sndgs.mVoices[index];
    ASSERT_TRUE(v.mRenderFlags & 0x4) << "the software device";
    EXPECT_EQ(SNDDRV_slot(index)->mAx, nullptr);
    std::vector<s16> out(40 * AX_FRAME_SAMPLES * 2);
    for (int f = 0; f < 40; ++f) {
        AXRenderFrame(out.data() + static_cast<size_t>(f) * AX_FRAME_SAMPLES * 2);
        // Waits until the threads woken by the frame have finished their work. Without it the next
        // frame could be rendered before the mixer has produced its data.
        PlatformWaitWokenThreads();
    }
    for (u32 k = 0; k < AX_FRAME_SAMPLES * 2; ++k) ASSERT_EQ(out[k], 0) << "the first frame is mixed, not yet heard";
    // Sample 8 is a quarter of the way through the 32-sample period, where the sine peaks, so a
    // zero here cannot be a mere zero crossing.
    EXPECT_NE(out[AX_FRAME_SAMPLES * 2 + 8 * 2], 0) << "heard from the second frame";
    // Level and pitch over frames 2..39: a 32-sample period at the voice's left gain.
    double gain = v.mGain * v.mDry / 127.0 * SNDDRV_slot(index)->mGains[0] * (0x10000 / 65536.0);
    int peak = 0, crossings = 0;
    for (size_t k = 2 * AX_FRAME_SAMPLES; k + 1 < out.size() / 2; ++k) {
        peak = std::max(peak, std::abs(int(out[k * 2])));
        if ((out[k * 2] < 0) != (out[(k + 1) * 2] < 0)) ++crossings;
    }
    double seconds = (out.size() / 2 - 2 * AX_FRAME_SAMPLES) / 32000.0;
    // There are two crossings a cycle over 38 frames, or 0.114 seconds. One crossing more or less
    // shifts the result by about 4.4 Hz, so the tolerance of 15 allows for about three.
    EXPECT_NEAR(crossings / 2.0 / seconds, 1000.0, 15.0);
    EXPECT_NEAR(peak, 8000 * gain, 8000 * gain * 0.02 + 2);
    EXPECT_GT(peak, 1000);
    EXPECT_EQ(SNDstop(h), index);
}

} // namespace

namespace {

TEST_F(SndVoices, APacketPlayerPlaysItsPacketsOnTheSoftwareDevice) {
    Start();
    alignas(16) static u8 mem[2048];
    // A lambda passed as a plain function pointer cannot capture, so the count is a static. It is
    // cleared by hand because a static keeps its value if the test is repeated.
    static int played;
    played = 0;
    int player = SNDPKTPLAY_create(nullptr, [](int, int f, void*) { played += f; }, nullptr, mem, sizeof(mem));
    ASSERT_GE(player, 0);
    SNDSAMPLEFORMAT f{32000, 1, 7};
    SNDSAMPLEATTR a;
    SND_attrsetdef(&a);
    a.mRenderMask = 0x4;
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    int h = SNDPKTPLAY_start(player, &f, &a, &o);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SNDPKTPLAYI_voicetopackethandle(SNDVOICEI_get(h)), player);
    std::vector<uint8_t> tone;
    {
        std::vector<int16_t> s(320);
        for (int i = 0; i < 320; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(6000 * std::sin(2 * M_PI * i / 32.0)));
        tone = kltools::Pcm16Bytes(s);
    }
    for (int i = 0; i < 4; ++i) {
        SNDPACKET p{};
        // The frame count sits above bit 0, which is clear for the first packet and set for those
        // that follow: 640, then 641.
        p.mFramesFlag = 320u << 1 | (i ? 1u : 0u);
        p.mData[0] = tone.data();
        EXPECT_EQ(SNDPKTPLAY_submit(player, &p), i);
    }
    std::vector<s16> out(20 * AX_FRAME_SAMPLES * 2);
    for (int fr = 0; fr < 20; ++fr) {
        AXRenderFrame(out.data() + static_cast<size_t>(fr) * AX_FRAME_SAMPLES * 2);
        PlatformWaitWokenThreads();
    }
    int peak = 0;
    // Four packets of 320 are 1280 samples, about 13.3 output frames, heard one frame late. Frames
    // 2 to 11 therefore lie inside the sound and frames 16 to 19 well past its end.
    for (size_t k = 2 * AX_FRAME_SAMPLES; k < 12 * AX_FRAME_SAMPLES; ++k) peak = std::max(peak, std::abs(int(out[k * 2])));
    EXPECT_GT(peak, 1000) << "heard";
    for (size_t k = 16 * AX_FRAME_SAMPLES; k < 20 * AX_FRAME_SAMPLES; ++k) ASSERT_EQ(out[k * 2], 0) << "ran dry: silent";
    EXPECT_GE(played, 1000) << "played frames reported";
    EXPECT_EQ(SNDPKTPLAY_stop(player), 0);
    EXPECT_EQ(SNDover(h), 1);
    SNDPKTPLAY_destroy(player);
}

} // namespace

// Effect presets on the FX bus, heard through the driver and the AX stand-in.
namespace {

// Builds a preset whose first configuration is a source module feeding one all-pass module, with
// the given amount and delay.
std::vector<uint8_t> AllPassPreset(int16_t amount, int16_t delayMs) {
    std::array<kltools::FxConfigSpec, kFxConfigs> configs;
    configs[0].mModules = {{kFxSource, 0, {}}, {kFxAllPass, 1, {amount, delayMs, 0}}};
    configs[0].mConnections = {{0, 1, 1, 1}};
    return kltools::WriteFxPreset(configs);
}

TEST_F(SndVoices, AnAllPassPresetTurnsAnAuxImpulseIntoItsEchoes) {
    Start();
    kltools::SoundTimbreSpec t = VoicePcm(4000);
    std::vector<int16_t> s(4000, 0);
    s[10] = 16000;
    t.mSampleData = kltools::Pcm16Bytes(s);
    int bank = AddBank({{{t}}});
    std::vector<uint8_t> preset = AllPassPreset(100, 16);
    // The amount is halved in integers before the division, so 100 gives 50 / 127, about 0.394.
    // The delay in samples comes from the library's own helper, so the expected echo lands where
    // that helper puts it.
    const double g = (100 / 2) / 127.0;
    const int D = SNDI_findmult16(32000, 16);
    Snd::GlobalFxProcessor* fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceSoftware, 0, &fx), 0);
    fx->SetCustom(preset.data());
    ASSERT_NE(fx->mCustom, 0);
    EXPECT_EQ(sndmix.mBusMode[0], 1);

    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    // With the dry level at 0 and the send at full, the voice is heard only through aux A, and the
    // output can be compared with the all-pass response alone.
    o.mDry = 0;
    o.mWet = 127;
    int h = SNDBANK_play(bank, 0, &o);
    ASSERT_GE(h, 0);
    AXVPB* ax = Ax(SNDVOICEI_get(h));
    ASSERT_NE(ax, nullptr);
    int frames = (D + 300) / static_cast<int>(AX_FRAME_SAMPLES) + 2;
    std::vector<s16> out(static_cast<size_t>(frames) * AX_FRAME_SAMPLES * 2);
    for (int f = 0; f < frames; ++f) {
        AXRenderFrame(out.data() + static_cast<size_t>(f) * AX_FRAME_SAMPLES * 2);
        PlatformWaitWokenThreads();
    }
    // What the voice sent to aux A left: the impulse at the voice's volume and send.
    double x = std::floor(std::floor(16000.0 * ax->mVe.mVolume / 32768.0) * ax->mMix.mLevel[AX_MIX_AUXA_L] / 32768.0);
    ASSERT_GT(x, 1000.0);
    // Sample 10 as the engine renders it (within its resampler's one-sample
    // lag), a whole frame late: the mixer's output returns through aux A.
    size_t t0 = 0;
    while (t0 < out.size() / 2 && out[t0 * 2] == 0) ++t0;
    EXPECT_NEAR(double(t0), AX_FRAME_SAMPLES + 10.0, 1.0);
    for (size_t k = 0; k < out.size() / 2; ++k) {
        // An all-pass answers an impulse with -g at once and 1 - g * g after the delay, here about
        // -0.394 and 0.845 of x. Its next echo, a further delay later, falls past the end of the
        // rendered frames, so every other sample must be 0.
        double want = k == t0 ? -g * x : (k == t0 + static_cast<size_t>(D) ? (1 - g * g) * x : 0.0);
        ASSERT_NEAR(out[k * 2], want, 1.0) << "left, sample " << k << " of D " << D;
        ASSERT_EQ(out[k * 2 + 1], out[k * 2]) << "configuration 1 feeds both channels";
    }
    fx->Release();
    EXPECT_EQ(sndmix.mBusMode[0], 0);
    EXPECT_EQ(MIX_getwetbuffer(0), nullptr);
}

} // namespace

namespace {

// Presets come and go while the frame thread renders and the hardware voice
// keeps sending to aux A: the callback must never write into a freed bus
// (the sanitizer run watches the accumulator's block).
TEST_F(SndVoices, PresetsInstalledAndRemovedUnderRunningFramesNeverLeaveAFreedBus) {
    Start();
    kltools::SoundTimbreSpec t = VoicePcm(3200, 0, 3199);
    int bank = AddBank({{{t}}});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.mWet = 127;
    ASSERT_GE(SNDBANK_play(bank, 0, &o), 0);
    std::vector<uint8_t> preset = AllPassPreset(120, 3);
    Snd::GlobalFxProcessor* fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceSoftware, 0, &fx), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0};
    std::thread frames([&] {
        std::vector<s16> out(AX_FRAME_SAMPLES * 2);
        while (!stop.load()) {
            AXRenderFrame(out.data());
            PlatformWaitWokenThreads();
            rendered.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i) {
        // The count is read before the preset goes in, and even rounds wait for two more frames.
        // The first may already have been under way at that moment, but the second must have begun
        // with the bus installed.
        int seen = rendered.load();
        fx->SetCustom(preset.data());
        ASSERT_NE(fx->mCustom, 0);
        // At least one frame hears the bus; odd rounds remove it at once.
        while (i % 2 == 0 && rendered.load() < seen + 2) std::this_thread::yield();
        fx->Reset();
        ASSERT_EQ(sndmix.mBusMode[0], 0);
    }
    while (rendered.load() < 50) std::this_thread::yield();
    stop.store(true);
    // The frame thread is joined before the processor is released, so no frame is still rendering
    // when it goes away.
    frames.join();
    fx->Release();
}

} // namespace

// The driver's controls of software voices, carried to the mixer.
namespace {

// A caller's stage that ignores its input and writes a fixed value.
struct Fixed {
    // The header has to stay the first member, because the callbacks receive a pointer to it and
    // cast that back to the whole struct.
    SFILTERHDR mHdr;
    float mValue;
};
int FixedProcess(SFILTERHDR* h, int n, float*, float* out, int) {
    for (int i = 0; i < n; ++i) out[i] = reinterpret_cast<Fixed*>(h)->mValue;
    return n;
}
// Copies the number out of the caller's float into the stage, so processing does not go back to
// the user pointer.
void FixedInit(SFILTERHDR* h, void* user, int) { reinterpret_cast<Fixed*>(h)->mValue = *static_cast<float*>(user); }

// A looped 1 kHz PCM patch for the software device, with stretch data when given.
kltools::SoundTimbreSpec SoftwareTone(std::vector<uint8_t> stretch = {}) {
    kltools::SoundTimbreSpec t;
    t.mRenderMask = 0x4;
    t.mSampleCount = 3200;
    t.mLoopStart = 0;
    t.mLoopEnd = 3199;
    std::vector<int16_t> s(3200);
    for (int i = 0; i < 3200; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * i / 32.0)));
    t.mSampleData = kltools::Pcm16Bytes(s);
    // The stretch data travels as an extra tag on the timbre. Without the tag the voice gets no
    // stretch stage, and time multipliers have no effect on it.
    if (!stretch.empty()) t.mExtraTags.push_back({kTagCodecState[0], stretch});
    return t;
}

// Renders whole frames into one interleaved buffer, left sample first, and lets the woken threads
// finish after each. Sample k of the result is at 2 * k for the left and 2 * k + 1 for the right.
std::vector<s16> RenderFrames(int frames) {
    std::vector<s16> out(static_cast<size_t>(frames) * AX_FRAME_SAMPLES * 2);
    for (int f = 0; f < frames; ++f) {
        AXRenderFrame(out.data() + static_cast<size_t>(f) * AX_FRAME_SAMPLES * 2);
        PlatformWaitWokenThreads();
    }
    return out;
}

TEST_F(SndVoices, ASoftwareVoicePannedRightIsHeardOnTheRight) {
    Start();
    int bank = AddBank({{{SoftwareTone()}}});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.mAzimuth = 0x4000;
    int h = SNDBANK_play(bank, 0, &o);
    ASSERT_GE(h, 0);
    std::vector<s16> out = RenderFrames(12);
    int left = 0, right = 0;
    // Starts at the third frame because the output lags a frame behind the mixing. The left peak
    // must be exactly 0, so even a faint leak from the far side fails.
    for (size_t k = 2 * AX_FRAME_SAMPLES; k < out.size() / 2; ++k) {
        left = std::max(left, std::abs(int(out[2 * k])));
        right = std::max(right, std::abs(int(out[2 * k + 1])));
    }
    EXPECT_GT(right, 4000);
    EXPECT_EQ(left, 0);
}

TEST_F(SndVoices, FilterStretchAndSendControlsReachASoftwareVoicesMixerStages) {
    Start();
    // Stretch data: segments of 200 over 100,000 frames.
    std::vector<uint8_t> stretch{0, 100, 0, 0x01, 0x86, 0xA0};
    stretch.resize(6 + 502, 0);
    int bank = AddBank({{{SoftwareTone(stretch)}}, {{SoftwareTone()}}, {{VoicePcm(400, 0, 399)}}});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.mTimeMult = 8192;
    o.mLowPass = 8000;
    o.mHighPass = 200;
    int h = SNDBANK_play(bank, 0, &o);
    ASSERT_GE(h, 0);
    int index = SNDVOICEI_get(h);
    // The mixer numbers its voices from 0, while software voices follow the hardware ones in the
    // library's array. With 8 hardware voices, library index 8 is mixer voice 0.
    const SNDMIXVOICE& mv = sndmix.mVoice[index - sndgs.mApplied.mVoices[2]];
    ASSERT_NE(mv.mStretch, nullptr) << "the patch's stretch data builds the stage";
    EXPECT_EQ(reinterpret_cast<const TIMESTRETCHSTATE*>(mv.mStretch)->mRatio, 2.0f) << "started at its time multiplier";
    ASSERT_NE(mv.mLowPass, nullptr);
    ASSERT_NE(mv.mHighPass, nullptr);
    // 8,000 Hz reaches the mixer as half the Nyquist frequency.
    LPFRCSTATE ref;
    SFILTER_createLPFRC(&ref);
    // 16000 << 7 equals 8000 << 8, so the first two values stand in the ratio 8000 to 32000. A
    // reference filter built from them must match the voice's coefficients.
    const int p[3] = {16000 << 7, 32000 << 8, 256};
    SFILTER_modifyLPFRC(&ref, p);
    EXPECT_FLOAT_EQ(reinterpret_cast<const LPFRCSTATE*>(mv.mLowPass)->mA, ref.mA);
    EXPECT_FLOAT_EQ(reinterpret_cast<const LPFRCSTATE*>(mv.mLowPass)->mB, ref.mB);

    SNDSYS_entercritical();
    EXPECT_EQ(SNDCTRL_timemult(h, 3072), 0);
    // 3072 / 4096 = 0.75. The stage that is already running takes the new ratio in place, and the
    // call reports 0 rather than the voice index.
    EXPECT_EQ(reinterpret_cast<const TIMESTRETCHSTATE*>(mv.mStretch)->mRatio, 0.75f);
    EXPECT_EQ(SNDPLATFORM_lowpass(index, 16000), 0);
    EXPECT_EQ(mv.mLowPass, nullptr) << "the Nyquist frequency or above removes it";
    EXPECT_EQ(SNDPLATFORM_highpass(index, 0), 0);
    EXPECT_EQ(mv.mHighPass, nullptr);
    // The send is checked only when the set-up has effect buses at all, since without one there is
    // no first send to look at.
    if (gMaxFxBuses > 0) {
        Voice(h).mSends[0] = 0.5f;
        EXPECT_EQ(SNDPLATFORM_setfxlevel(index, 0), 0);
        EXPECT_FLOAT_EQ(mv.mWetTarget[0], Voice(h).mGain * 0.5f);
    }
    static float value = 250.0f;
    // The size covers the whole Fixed struct, header and value together, because the stage's state
    // is the header with the caller's data behind it.
    SNDFILTERDEF d{&value, static_cast<int>(sizeof(Fixed)), 20, FixedInit, FixedProcess, nullptr};
    EXPECT_EQ(SNDCTRL_filteradd(h, &d), index);
    EXPECT_EQ(mv.mHead->mKey, 20) << "a key of 20 runs nearest the mixer";
    EXPECT_EQ(SNDCTRL_filteradd(h + 256, &d), -8) << "a stale handle";
    SNDSYS_leavecritical();
    std::vector<s16> out = RenderFrames(4);
    // Looks at the first left sample of the fourth frame. The added stage replaces the tone with a
    // constant, so this sample cannot be 0 by falling on a zero crossing.
    EXPECT_NE(out[2 * (3 * AX_FRAME_SAMPLES)], 0) << "the added stage is heard";

    // A software voice without stretch data has no stage, and the multiplier changes nothing.
    int plain = SNDBANK_play(bank, 1, &o);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(sndmix.mVoice[SNDVOICEI_get(plain) - sndgs.mApplied.mVoices[2]].mStretch, nullptr);
    // Hardware voices ignore the filters and refuse filter stages.
    int hw = SNDBANK_play(bank, 2, &o);
    ASSERT_GE(hw, 0);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDPLATFORM_lowpass(SNDVOICEI_get(hw), 100), 0);
    EXPECT_EQ(SNDPLATFORM_filteradd(SNDVOICEI_get(hw), &d), -7);
    SNDSYS_leavecritical();
}

TEST_F(SndVoices, APacketVoiceIsStretchedByItsAttributesData) {
    Start();
    alignas(16) static u8 mem[2048];
    int player = SNDPKTPLAY_create(nullptr, nullptr, nullptr, mem, sizeof(mem));
    ASSERT_GE(player, 0);
    static u8 stretch[6 + 100] = {0, 100, 0, 0, 0x4E, 0x20};
    SNDSAMPLEFORMAT f{32000, 1, 7};
    SNDSAMPLEATTR a;
    SND_attrsetdef(&a);
    a.mRenderMask = 0x4;
    a.mCodecState[0] = stretch;
    a.mCodecStateLength[0] = sizeof(stretch);
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    o.mTimeMult = 6144;
    int h = SNDPKTPLAY_start(player, &f, &a, &o);
    ASSERT_GE(h, 0);
    const SNDMIXVOICE& mv = sndmix.mVoice[SNDVOICEI_get(h) - sndgs.mApplied.mVoices[2]];
    ASSERT_NE(mv.mStretch, nullptr);
    const auto* t = reinterpret_cast<const TIMESTRETCHSTATE*>(mv.mStretch);
    // The stretch stage records which packet player feeds it. That player must be the one just
    // created, since the voice has no sample data of its own to draw on.
    EXPECT_EQ(t->mPlayer, player) << "waits on its own player";
    EXPECT_EQ(t->mRatio, 1.5f);
    EXPECT_EQ(t->mSourceLeft, 20000);
    EXPECT_EQ(SNDPKTPLAY_stop(player), 0);
    SNDPKTPLAY_destroy(player);
}

TEST_F(SndVoices, FourMixerChannelsGoToTheirSurroundBuffers) {
    // Start is not used here because it asks for two output channels. The surround mode has to
    // replace the fixture's stereo before Init, which then sets the mixer up with four channels.
    Snd::System::SetOutputMode(Snd::kOutputSurround);
    Snd::Memory::SetHeap(Snd::kDeviceSoftware, sVoiceHeap, sizeof(sVoiceHeap));
    ASSERT_EQ(Snd::System::Init(0), 0);
    ASSERT_EQ(sndmix.mChannels, 4);
    int bank = AddBank({{{SoftwareTone()}}});
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    int h = SNDBANK_play(bank, 0, &o);
    ASSERT_GE(h, 0);
    SNDSYS_entercritical();
    Voice(h).mAzimuth = 0x6000; // behind on the right: the balance row (0, 0, 16061, 28561)
    // The azimuth was written straight into the voice, so this call is what carries it to the
    // mixer; the frames rendered next let the new pan settle.
    Snd::Hal::SetPan(SNDVOICEI_get(h));
    SNDSYS_leavecritical();
    RenderFrames(3);
    // The callback as the engine calls it, with the aux-A buffers of a four-channel frame.
    s32 buf[4][AX_FRAME_SAMPLES]{};
    s32* bufs[4] = {buf[0], buf[1], buf[2], buf[3]};
    SNDSYS_entercritical();
    SNDDRV_audiocallback(bufs, nullptr);
    SNDSYS_leavecritical();
    PlatformWaitWokenThreads();
    int peak[4] = {};
    for (int c = 0; c < 4; ++c)
        for (s32 x : buf[c]) peak[c] = std::max(peak[c], std::abs(x));
    EXPECT_EQ(peak[0], 0) << "left";
    EXPECT_EQ(peak[1], 0) << "right";
    EXPECT_GT(peak[3], 1000) << "mixer channel 1 (rear right) in the right-surround buffer";
    // The two rear gains should stand in the ratio 16061 / 28561, about 0.562. Comparing peaks
    // with each other removes the voice's own volume from the check.
    EXPECT_NEAR(double(peak[2]) / peak[3], 16061.0 / 28561.0, 0.03) << "rear left in the left-surround buffer";
}

} // namespace
