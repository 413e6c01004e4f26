// Sound streams heard through the software mixer and the AX stand-in: tones
// from stream files and memory measured by pitch and level, format changes
// between requests, holds, purges, the request bookkeeping and controls, and
// damaged data chunks.
#include "sndlib/stream/snd_stream.h"

#include "foundation/syslib/file_system_test_support.h"
#include "platform/ax/ax.h"
#include "platform/os_thread.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/stream/stream_format.h"
#include "sndlib/voice/chanpub.h"
#include "tools/snd/stream_writer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

alignas(64) u8 sStreamHeap[256 * 1024];

constexpr int kRate = 32000;

kltools::SoundStreamSpec Tone(double hz, int rate, size_t count, u8 codec = 7, int chunk = 960) {
    kltools::SoundStreamSpec s;
    s.mCodec = codec;
    s.mSampleRate = static_cast<u16>(rate);
    s.mChannels = {kltools::ToneSamples(hz, rate, count, 8000)};
    s.mChunkSamples = chunk;
    return s;
}

// One 96-sample frame of the left output: its peak and the sign changes in it.
struct FrameMeasure {
    int mPeak = 0;
    int mCrossings = 0;
    int mRightPeak = 0;
};

class SndStreams : public kltest::FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        SNDSYSI_resetfortests();
        SNDPKTPLAYI_resetfortests();
        Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
        Snd::System::SetVoices(Snd::kDeviceHardware, 4);
        Snd::System::SetOutputMode(Snd::kOutputStereo);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sStreamHeap, sizeof(sStreamHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
    }
    void TearDown() override {
        for (int i = 0; i < kSndMaxStreams; ++i)
            if (sndss[i]) SNDSTRM_destroy(i);
        SNDSYSI_resetfortests();
        FileSystemFixture::TearDown();
    }
    int Make(int ring = 16384, int requests = 4, int packets = 16) {
        mBlocks.emplace_back(static_cast<size_t>(SNDSTRM_overhead(requests, packets) + ring + 64));
        u8* mem = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(mBlocks.back().data()) + 31) & ~uintptr_t{31});
        SNDPLAYOPTS o;
        SNDplaysetdef(&o);
        int s = SNDSTRM_create(&o, requests, SNDSTRM_overhead(requests, packets) + ring, mem, packets);
        EXPECT_GE(s, 0);
        return s;
    }
    // Frames of audio as the game runs them: the main-thread service, then one audio frame.
    std::vector<FrameMeasure> Run(int frames) {
        std::vector<FrameMeasure> out;
        std::vector<s16> buf(AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) {
            SNDSYS_service();
            AXRenderFrame(buf.data());
            PlatformWaitWokenThreads();
            FrameMeasure m;
            for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
                m.mPeak = std::max(m.mPeak, std::abs(int(buf[k * 2])));
                m.mRightPeak = std::max(m.mRightPeak, std::abs(int(buf[k * 2 + 1])));
                if (k > 0 && (buf[k * 2] < 0) != (buf[(k - 1) * 2] < 0)) ++m.mCrossings;
                mSamples.push_back(buf[k * 2]);
            }
            out.push_back(m);
            if (mRealTime) OSYieldThread();
        }
        return out;
    }
    // Frames whose sign changes put them at `hz` (a 96-sample frame holds hz × 0.006 changes).
    static bool At(const FrameMeasure& m, double hz) {
        return m.mPeak > 1000 && std::abs(m.mCrossings - hz * 2 * AX_FRAME_SAMPLES / kRate) <= 1.0;
    }
    std::vector<std::vector<u8>> mBlocks;
    std::vector<s16> mSamples;
    bool mRealTime = false;
};

TEST_F(SndStreams, ASecondRequestAtAnotherRateDrainsTheFirstAndRestartsAtItsOwnPitch) {
    int s = Make();
    std::vector<u8> a = kltools::WriteStream({Tone(1000, 32000, 6400)});
    std::vector<u8> b = kltools::WriteStream({Tone(2000, 16000, 3200)});
    int ra = SNDSTRM_queuemem(s, 0, a.data(), 0);
    int rb = SNDSTRM_queuemem(s, 0, b.data(), 0);
    ASSERT_GE(ra, 0);
    ASSERT_GE(rb, 0);
    std::vector<FrameMeasure> f = Run(180);
    // Frames of each tone, in order: the first 1 kHz run, then the 2 kHz run; nothing of A after B starts.
    int firstA = -1, lastA = -1, firstB = -1, lastB = -1;
    for (int i = 0; i < int(f.size()); ++i) {
        if (At(f[size_t(i)], 1000)) {
            if (firstA < 0) firstA = i;
            lastA = i;
        }
        if (At(f[size_t(i)], 2000)) {
            if (firstB < 0) firstB = i;
            lastB = i;
        }
    }
    ASSERT_GE(firstA, 0);
    ASSERT_GE(firstB, 0);
    EXPECT_LT(lastA, firstB) << "no overlap";
    EXPECT_NEAR(lastA - firstA + 1, 6400 / 96, 3) << "all of A at 1 kHz";
    EXPECT_NEAR(lastB - firstB + 1, 6400 / 96, 3) << "all of B (0.2 s at 16 kHz) at 2 kHz";
    for (int i = lastB + 3; i < int(f.size()); ++i) ASSERT_EQ(f[size_t(i)].mPeak, 0) << "silent after the end, frame " << i;
    SNDSTREAMREQSTATUS st;
    EXPECT_EQ(SNDSTRM_requeststatus(ra, &st), 0);
    EXPECT_EQ(st.mState, 3) << "finished";
    EXPECT_EQ(SNDSTRM_requeststatus(rb, &st), 0);
    EXPECT_EQ(st.mState, 3);
    EXPECT_EQ(sndss[s]->mFormat.mSampleRate, 16000);
    SNDSTREAMSTATUS ss;
    EXPECT_EQ(SNDSTRM_status(s, &ss), 0);
    EXPECT_EQ(ss.mRequests, 0);
    EXPECT_EQ(ss.mFirstRequest, -1);
}

TEST_F(SndStreams, AHoldOfMinusOneWaitsForModifyHoldAndAzimuthTurnsIt) {
    int s = Make();
    std::vector<u8> a = kltools::WriteStream({Tone(1000, 32000, 3200)});
    int r = SNDSTRM_queuemem(s, -1, a.data(), 0);
    std::vector<FrameMeasure> f = Run(20);
    for (const FrameMeasure& m : f) ASSERT_EQ(m.mPeak, 0);
    SNDSTREAMREQSTATUS st;
    SNDSTRM_requeststatus(r, &st);
    EXPECT_EQ(st.mState, 0) << "queued, not started";
    EXPECT_EQ(SNDSTRM_modifyhold(r, 0), 0);
    f = Run(10);
    EXPECT_TRUE(At(f[5], 1000));
    SNDSTRM_requeststatus(r, &st);
    EXPECT_EQ(st.mState, 2);
    EXPECT_GT(st.mPlayedMs, 0);
    EXPECT_EQ(SNDSTRM_modifyhold(r + 256, 0), -8);
    // Turned to the right while playing; the default azimuth brings it back to the middle.
    EXPECT_NEAR(f[8].mRightPeak, f[8].mPeak, f[8].mPeak * 0.05);
    EXPECT_EQ(SNDSTRM_setazimuth(s, -1, 90.0f), 0);
    f = Run(6);
    EXPECT_GT(f[5].mRightPeak, 4 * f[5].mPeak) << f[5].mRightPeak << " " << f[5].mPeak;
    EXPECT_EQ(SNDSTRM_setazimuth(s, -1, kStreamDefaultAzimuth), 0);
    f = Run(6);
    EXPECT_NEAR(f[5].mRightPeak, f[5].mPeak, f[5].mPeak * 0.05);
    EXPECT_EQ(SNDSTRM_setazimuth(s, 6, 0.0f), -8);
}

// The same stream from a file on the disc and from memory plays the same samples.
TEST_F(SndStreams, AFileAndTheSameDataInMemorySoundAlike) {
    struct Case {
        const char* mName;
        u8 mCodec;
        double mHz;
    } cases[] = {{"16-bit PCM", 7, 1000}, {"XA ADPCM", 10, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<u8> bytes = kltools::WriteStream({Tone(c.mHz, 32000, 4800, c.mCodec, 700)});
        std::string file(300, 'x'); // the stream lies at an offset inside the file
        file.append(bytes.begin(), bytes.end());
        DiscFile("SOUND/TONE.STR", file);
        std::vector<s16> heard[2];
        for (int from = 0; from < 2; ++from) {
            int s = Make();
            mSamples.clear();
            mRealTime = from == 0;
            // Held until the reader has read it all, so a slow disc cannot leave a gap.
            int r = from == 0 ? SNDSTRM_queuefile(s, 30000, "SOUND\\TONE.STR", 300) : SNDSTRM_queuemem(s, 30000, bytes.data(), 0);
            ASSERT_GE(r, 0);
            std::vector<FrameMeasure> f;
            for (int spins = 0; spins < 400 && sndss[s]->mActive.mCount > 0; ++spins) {
                std::vector<FrameMeasure> more = Run(1);
                f.push_back(more[0]);
            }
            Run(4);
            int tone = 0;
            for (const FrameMeasure& m : f) tone += At(m, c.mHz);
            EXPECT_NEAR(tone, 4800 / 96, 3) << "from " << (from ? "memory" : "the file");
            size_t first = 0;
            while (first < mSamples.size() && mSamples[first] == 0) ++first;
            heard[from].assign(mSamples.begin() + long(first), mSamples.end());
            while (!heard[from].empty() && heard[from].back() == 0) heard[from].pop_back();
            SNDSTRM_destroy(s);
            Run(3); // the stopped voice's de-click fade
        }
        ASSERT_GT(heard[0].size(), 4000u);
        EXPECT_EQ(heard[0], heard[1]);
    }
    mRealTime = false;
}

// A stream written whole carries each channel's XA history from chunk to
// chunk: every data chunk is the one encoded afresh from the stream's start.
TEST(StreamWriter, AWholeStreamsChunksMatchChunksEncodedFromTheStart) {
    struct Case {
        const char* mName;
        size_t mCount;
        int mChunk;
        int mChannels;
    } cases[] = {
        {"one chunk", 500, 960, 1},
        {"a short last chunk", 4000, 700, 1},     // 700 rounds up to 25 blocks
        {"a short last block", 28 * 60 + 5, 280, 1},
        {"two channels", 3000, 560, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        kltools::SoundStreamSpec s = Tone(1500, kRate, c.mCount, 10, c.mChunk);
        if (c.mChannels == 2) s.mChannels.push_back(kltools::ToneSamples(400, kRate, c.mCount, 12000));
        std::vector<u8> oneByOne = kltools::StreamHeaderChunk(s);
        const size_t step = (size_t(c.mChunk) + 27) / 28 * 28;
        int chunks = 0;
        for (size_t at = 0; at < c.mCount; at += step, ++chunks) {
            std::vector<u8> d = kltools::StreamDataChunk(s, at, std::min(step, c.mCount - at));
            oneByOne.insert(oneByOne.end(), d.begin(), d.end());
        }
        EXPECT_EQ(chunks, int((c.mCount + step - 1) / step));
        EXPECT_EQ(kltools::WriteStream({s}, false), oneByOne);
    }
}

TEST_F(SndStreams, APurgeMidRequestReleasesEveryChunkAndLeavesTheReaderIdle) {
    // A ring that holds a third of the stream: chunks kept by the purged
    // request would leave the next one no room to play.
    int s = Make(8192, 4, 8);
    std::vector<u8> a = kltools::WriteStream({Tone(1000, 32000, 12000, 7, 960)});
    SNDSTRM_queuemem(s, 0, a.data(), 0);
    Run(30);
    EXPECT_EQ(SNDSTRM_purge(s), 0);
    EXPECT_EQ(STREAM_state(sndss[s]->mReader), STREAM_IDLE);
    EXPECT_EQ(STREAM_gettable(sndss[s]->mReader), 0);
    EXPECT_EQ(sndss[s]->mActive.mCount, 0);
    EXPECT_EQ(sndss[s]->mVoice, -1);
    mSamples.clear();
    int r = SNDSTRM_queuemem(s, 0, a.data(), 0);
    std::vector<FrameMeasure> f = Run(160);
    int tone = 0;
    for (const FrameMeasure& m : f) tone += At(m, 1000);
    EXPECT_NEAR(tone, 12000 / 96, 3) << "the whole second request played";
    SNDSTREAMREQSTATUS st;
    SNDSTRM_requeststatus(r, &st);
    EXPECT_EQ(st.mState, 3);
}

// A source that stops without its end chunk (a file cut short, or one that is
// not on the disc) sends nothing more: its request still ends once what came
// has played, and a request behind it plays whole.
TEST_F(SndStreams, ASourceWithoutItsEndChunkStillEnds) {
    const std::vector<u8> whole = kltools::WriteStream({Tone(1000, 32000, 4800, 7, 960)}, false);
    u32 fourth = 0; // the fourth data chunk: three have come before it
    for (int k = 0; k < 4; ++k) fourth += SndStream::ReadLe32(whole.data() + fourth + 4);
    const std::vector<u8> other = kltools::WriteStream({Tone(2000, 32000, 2880, 7, 960)});
    DiscFile("SOUND/OTHER.STR", std::string(other.begin(), other.end()));
    struct Case {
        const char* mName;
        size_t mCut; // of the first file; 0: not on the disc
        int mFirstTone;
        bool mAlone; // no second request behind it
    } cases[] = {{"cut between chunks", fourth, 2880, false}, {"cut inside a chunk", fourth + 100, 2880, false},
                 {"not on the disc", 0, 0, false}, {"cut, the last request", fourth, 2880, true},
                 {"not on the disc, the last request", 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        if (c.mCut) DiscFile("SOUND/CUT.STR", std::string(whole.begin(), whole.begin() + long(c.mCut)));
        int s = Make();
        int first = SNDSTRM_queuefile(s, 0, c.mCut ? "SOUND\\CUT.STR" : "SOUND\\NONE.STR", 0);
        int second = c.mAlone ? first : SNDSTRM_queuefile(s, 0, "SOUND\\OTHER.STR", 0);
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        std::vector<FrameMeasure> f;
        mRealTime = true;
        for (int spins = 0; spins < 400 && sndss[s]->mActive.mCount > 0; ++spins) f.push_back(Run(1)[0]);
        mRealTime = false;
        EXPECT_EQ(sndss[s]->mActive.mCount, 0) << "every request ends";
        int lowTone = 0, highTone = 0;
        for (const FrameMeasure& m : f) {
            lowTone += At(m, 1000);
            highTone += At(m, 2000);
        }
        EXPECT_NEAR(lowTone, c.mFirstTone / 96, 3) << "what the first file held";
        EXPECT_NEAR(highTone, c.mAlone ? 0 : 2880 / 96, 3) << "the second file whole";
        SNDSTREAMREQSTATUS st;
        for (int r : {first, second}) {
            SNDSTRM_requeststatus(r, &st);
            EXPECT_EQ(st.mState, 3);
        }
        SNDSTRM_destroy(s);
        Run(3);
    }
}

TEST_F(SndStreams, RequestIdsLevelsAndMultipliers) {
    int s0 = Make(), s1 = Make();
    std::vector<u8> a = kltools::WriteStream({Tone(1000, 32000, 960)});
    EXPECT_EQ(SNDSTRM_queuemem(s0, 0, a.data(), 0), 256 + s0);
    EXPECT_EQ(SNDSTRM_queuemem(s1, 0, a.data(), 0), 256 + s1);
    EXPECT_EQ(SNDSTRM_queuemem(s1, 0, a.data(), 0), 512 + s1) << "ids differ in their low byte across streams";
    EXPECT_EQ(SNDSTRM_queuemem(99, 0, a.data(), 0), -8);
    SNDSTRM_queuemem(s1, 0, a.data(), 0);
    SNDSTRM_queuemem(s1, 0, a.data(), 0);
    EXPECT_EQ(SNDSTRM_queuemem(s1, 0, a.data(), 0), -13) << "four request nodes";

    EXPECT_EQ(SNDSTRM_autovol(s0, 0, 64), 0);
    for (const Snd::StreamSourceChannelState& c : sndss[s0]->mSlots) EXPECT_FLOAT_EQ(c.mLevel, 64 / 127.0f);
    EXPECT_EQ(SNDSTRM_getprogvol(s0), 64);
    EXPECT_EQ(gVariableTimerList.mHead, nullptr) << "at once: no fader";
    // A timed fade (ms) steps by the variable timer's period.
    EXPECT_EQ(SNDSTRM_autovol(s0, 200, 127), 0);
    EXPECT_FLOAT_EQ(sndss[s0]->mSlots[0].mFadeStep, (1.0f - 64 / 127.0f) * gVariableTimerPeriod / 200.0f);
    for (int i = 0; i < 20; ++i) {
        gVariableTimerTick++;
        SNDSYSI_variabletimerservice();
    }
    EXPECT_FLOAT_EQ(sndss[s0]->mSlots[3].mLevel, 1.0f);
    EXPECT_EQ(gVariableTimerList.mHead, nullptr) << "faders leave the list at their target";

    EXPECT_EQ(SNDSTRM_pitchmult(s0, 20000), 0);
    EXPECT_EQ(sndss[s0]->mOpts.mPitchMult, 0x4000);
    EXPECT_EQ(SNDSTRM_timemult(s0, 100), 0);
    EXPECT_EQ(sndss[s0]->mOpts.mTimeMult, 2048);
    EXPECT_EQ(SNDSTRM_pitchmult(31, 1), -8);
    EXPECT_EQ(SNDSTRM_destroy(s1), 0);
    EXPECT_EQ(SNDSTRM_destroy(s1), -8);
}

// A level set before the stream starts is heard from its first sample: a
// stream set silent makes no blip as it starts, and a quiet one does not
// start loud and ramp down.
TEST_F(SndStreams, ALevelSetBeforeTheStartIsHeardFromTheFirstSample) {
    std::vector<u8> a = kltools::WriteStream({Tone(1000, 32000, 4800)});
    int fullSteady = 0;
    for (int volume : {127, 32, 0}) { // 0..127, set before the first request plays
        SCOPED_TRACE(volume);
        const int s = Make();
        ASSERT_EQ(SNDSTRM_autovol(s, 0, volume), 0);
        ASSERT_GE(SNDSTRM_queuemem(s, 0, a.data(), 0), 0);
        const std::vector<FrameMeasure> f = Run(30);
        size_t first = 0;
        while (first < f.size() && f[first].mPeak == 0) ++first;
        if (volume == 0) {
            EXPECT_EQ(first, f.size()) << "nothing sounds";
        } else {
            ASSERT_LT(first + 10, f.size());
            const int steady = f[first + 10].mPeak;
            if (volume == 127) fullSteady = steady;
            EXPECT_NEAR(steady, fullSteady * volume / 127, fullSteady / 50);
            EXPECT_LE(f[first].mPeak, steady + steady / 50) << "the first frame is no louder than the level";
        }
        SNDSTRM_destroy(s);
        Run(3); // the stopped voice's de-click fade
    }
}

// Two XA channels: channel 0 on the left speaker slot, channel 1 on the right.
TEST_F(SndStreams, TwoChannelsPlayOnTheLeftAndRightSlots) {
    int s = Make();
    kltools::SoundStreamSpec st = Tone(1000, 32000, 4800, 10, 700);
    st.mChannels.push_back(std::vector<int16_t>(4800, 0));
    std::vector<u8> a = kltools::WriteStream({st});
    char text[96];
    ASSERT_TRUE(SNDSTRMI_checkfile(a.data(), u32(a.size()), "two", text, sizeof text)) << text;
    SNDSTRM_queuemem(s, 0, a.data(), 0);
    std::vector<FrameMeasure> f = Run(30);
    ASSERT_TRUE(At(f[20], 1000));
    EXPECT_LT(f[20].mRightPeak, f[20].mPeak / 2) << "channel 0 is heard on the left";
    EXPECT_EQ(sndss[s]->mFormat.mChannels, 2);
}

// A tap stream reads from a reader its caller owns (as the movie player's)
// and plays requests made on it; destroying the stream leaves the reader.
TEST_F(SndStreams, ATapStreamPlaysRequestsMadeOnItsOwnersReader) {
    std::vector<u8> readerBlock(size_t(STREAM_overhead(4, 1, 1) + 16384 + 32));
    void* rm = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(readerBlock.data()) + 31) & ~uintptr_t{31});
    STREAMHANDLE reader = STREAM_create(4, 1, 1, rm, STREAM_overhead(4, 1, 1) + 16384);
    ASSERT_NE(reader, nullptr);
    std::vector<u8> block(size_t(SNDSTRM_overheadtap(4, 16)));
    SNDPLAYOPTS o;
    SNDplaysetdef(&o);
    EXPECT_EQ(SNDSTRM_createtap(&o, 4, int(block.size()), block.data(), 16, nullptr), -1);
    int s = SNDSTRM_createtap(&o, 4, int(block.size()), block.data(), 16, reader);
    ASSERT_GE(s, 0);
    std::vector<u8> a = kltools::WriteStream({Tone(1000, 32000, 3200)});
    int readerRequest = STREAM_queuemem(reader, a.data(), 0, int(SndStream::kReaderEndMarker));
    ASSERT_NE(readerRequest, 0);
    int r = SNDSTRM_queuerequestid(s, 0, readerRequest);
    ASSERT_EQ(r, 256 + s);
    std::vector<FrameMeasure> f = Run(60);
    int tone = 0;
    for (const FrameMeasure& m : f) tone += At(m, 1000);
    EXPECT_NEAR(tone, 3200 / 96, 3);
    SNDSTREAMREQSTATUS st;
    SNDSTRM_requeststatus(r, &st);
    EXPECT_EQ(st.mState, 3);
    EXPECT_EQ(SNDSTRM_destroy(s), 0);
    EXPECT_EQ(STREAM_state(reader), STREAM_IDLE) << "the owner's reader lives on";
    STREAM_destroy(reader);
}

TEST_F(SndStreams, DamagedDataChunksAreRefusedNamingTheFileAndOffset) {
    std::vector<u8> good = kltools::WriteStream({Tone(1000, 32000, 1920, 7, 960)});
    const u32 header = SndStream::ReadLe32(good.data() + 4);
    const u32 data1 = header;                                   // the first data chunk
    const u32 data2 = data1 + SndStream::ReadLe32(good.data() + data1 + 4);
    auto put = [](std::vector<u8>& b, u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + u32(i)] = u8(v >> (24 - 8 * i));
    };
    struct Case {
        const char* mName;
        u32 mAt;
        u32 mValue;
        u32 mFaultAt;
        const char* mText;
    } cases[] = {
        {"offset past the end", data2 + 12, 0x10000, data2 + 12, "channel data offset outside the chunk"},
        {"offset wraps", data1 + 12, 0xFFFFFFF0, data1 + 12, "channel data offset outside the chunk"},
        {"count beyond the data", data2 + 8, 961, data2 + 12, "channel data offset outside the chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<u8> bad = good;
        put(bad, c.mAt, c.mValue);
        DiscFile("SOUND/BAD.STR", std::string(bad.begin(), bad.end()));
        // The file walk used by tools and the fuzz target, with the file at the end of its buffer.
        std::vector<u8> placed(bad);
        char text[160];
        EXPECT_FALSE(SNDSTRMI_checkfile(placed.data(), u32(placed.size()), "SOUND\\BAD.STR", text, sizeof text));
        char want[160];
        std::snprintf(want, sizeof want, "SOUND\\BAD.STR @0x%X: %s", c.mFaultAt, c.mText);
        EXPECT_STREQ(text, want);
        // Played: the bad chunk is reported and dropped, the rest still plays.
        kltest::ReportCapture report;
        int s = Make();
        int r = SNDSTRM_queuefile(s, 0, "SOUND\\BAD.STR", 0);
        mRealTime = true;
        for (int i = 0; i < 300 && sndss[s]->mActive.mCount > 0; ++i) Run(1);
        mRealTime = false;
        EXPECT_NE(report.Get().find(want), std::string::npos) << report.Get();
        SNDSTREAMREQSTATUS st;
        SNDSTRM_requeststatus(r, &st);
        EXPECT_EQ(st.mState, 3) << "the request still ends";
        SNDSTRM_destroy(s);
    }
    char text[160];
    EXPECT_TRUE(SNDSTRMI_checkfile(good.data(), u32(good.size()), "good", text, sizeof text));
    // Chunk heads: sizes the walk cannot follow.
    struct Head {
        const char* mName;
        u32 mAt;
        u32 mSize; // little-endian, as the reader reads it
        const char* mText;
    } heads[] = {
        {"size below the head", data2 + 4, 4, "bad chunk size"},
        {"size past the file", data2 + 4, 1 << 20, "chunk runs past the end of the file"},
    };
    for (const Head& h : heads) {
        SCOPED_TRACE(h.mName);
        std::vector<u8> bad = good;
        for (int i = 0; i < 4; ++i) bad[h.mAt + u32(i)] = u8(h.mSize >> (8 * i));
        EXPECT_FALSE(SNDSTRMI_checkfile(bad.data(), u32(bad.size()), "f", text, sizeof text));
        char want[96];
        std::snprintf(want, sizeof want, "f @0x%X: %s", h.mAt, h.mText);
        EXPECT_STREQ(text, want);
    }
    // Every cut of the file, each at the end of its own allocation: the walk never reads past it.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::unique_ptr<u8[]> part(new u8[cut ? cut : 1]);
        std::memcpy(part.get(), good.data(), cut);
        SNDSTRMI_checkfile(part.get(), u32(cut), "cut", text, sizeof text);
    }
    // More than six channels: the data is refused, whatever its offsets say.
    SNDSAMPLEFORMAT seven{32000, 7, 7};
    SNDSTREAMDATA d;
    const char* fault = nullptr;
    u32 at = 0;
    EXPECT_EQ(SNDSTRMI_parsedata(good.data() + data1, 960 * 2 + 16, seven, &d, &fault, &at), -1);
    EXPECT_STREQ(fault, "more channels than 6");
    SNDSAMPLEFORMAT pcm{32000, 1, 7};
    EXPECT_EQ(SNDSTRMI_parsedata(good.data() + data1, 12, pcm, &d, &fault, &at), -1) << "cut inside its offset table";
    EXPECT_EQ(SNDSTRMI_datarate(SNDSAMPLEFORMAT{32000, 2, 7}), 128000);
    EXPECT_EQ(SNDSTRMI_datarate(SNDSAMPLEFORMAT{32000, 1, 10}), 17000);
    EXPECT_EQ(SNDSTRMI_datarate(SNDSAMPLEFORMAT{32000, 3, 16}), 24);
}

// Speech-codec data has no fixed size, but its sparsest frame of 432 samples
// still takes 25 bytes, after the byte each packet opens with: a chunk whose
// count its bytes cannot hold is refused like any other count beyond its
// data, instead of playing silence for as long as the count says (the fuzz
// target met 8,388,608 samples in a chunk of 272 bytes: over four minutes).
TEST_F(SndStreams, SpeechDataChunksHoldNoMoreSamplesThanTheirSparsestFrames) {
    auto data = [](u32 samples, u32 bytes) {
        std::vector<u8> payload;
        for (u32 v : {samples, 0u})
            for (int sh = 24; sh >= 0; sh -= 8) payload.push_back(u8(v >> sh));
        payload.resize(payload.size() + bytes);
        std::vector<u8> out;
        kltools::AppendStreamChunk(out, SndStream::kDataId, payload);
        return out;
    };
    struct Case {
        u8 mCodec;
        u32 mSamples, mBytes;
        bool mHeld;
    } cases[] = {
        {4, 1, 26, true},      {4, 432, 26, true},     {4, 432, 25, false},  {22, 433, 51, true},
        {22, 433, 50, false},  {22, 4320, 251, true},  {4, 4320, 250, false}, {4, 8388608, 264, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "codec " << int(c.mCodec) << ", " << c.mSamples << " samples in " << c.mBytes);
        std::vector<u8> chunk = data(c.mSamples, c.mBytes);
        SNDSTREAMDATA d;
        const char* fault = nullptr;
        u32 at = 0;
        EXPECT_EQ(SNDSTRMI_parsedata(chunk.data(), u32(chunk.size()), SNDSAMPLEFORMAT{32000, 1, c.mCodec}, &d, &fault, &at),
                  c.mHeld ? int(c.mSamples) : -1);
    }

    // Played: the impossible chunk is reported and dropped, the one behind it
    // plays, and the request ends with it.
    kltools::SoundStreamSpec speech;
    speech.mCodec = 4;
    speech.mChannels = {{}};
    std::vector<u8> a = kltools::StreamHeaderChunk(speech);
    const u32 bad = u32(a.size());
    for (const std::vector<u8>& c : {data(8388608, 264), data(1728, 101)}) a.insert(a.end(), c.begin(), c.end());
    kltools::AppendStreamChunk(a, SndStream::kEndId, {});
    char text[160], want[160];
    std::snprintf(want, sizeof want, "stream memory @0x%X: channel data offset outside the chunk", bad + 12);
    EXPECT_FALSE(SNDSTRMI_checkfile(a.data(), u32(a.size()), "stream memory", text, sizeof text));
    EXPECT_STREQ(text, want);
    kltest::ReportCapture report;
    int s = Make();
    int r = SNDSTRM_queuemem(s, 0, a.data(), 0);
    ASSERT_GE(r, 0);
    int frames = 0;
    while (frames < 100 && sndss[s]->mActive.mCount > 0) frames += int(Run(1).size());
    EXPECT_NE(report.Get().find(want), std::string::npos) << report.Get();
    EXPECT_EQ(sndss[s]->mActive.mCount, 0) << "the request ends";
    EXPECT_GE(frames, 1728 / 96) << "after the chunk it could play";
    SNDSTREAMREQSTATUS st;
    SNDSTRM_requeststatus(r, &st);
    EXPECT_EQ(st.mState, 3);
}

} // namespace
