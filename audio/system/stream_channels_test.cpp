// The stream channels: which exist per region, their volumes, ramps and
// directions as the sound library holds them, the request-state decisions,
// and a paused channel heard standing still and resuming at its pitch.
#include "audio/system/stream_channels.h"

#include "audio/system/audio_test_support.h"
#include "platform/ax/ax.h"
#include "platform/os_thread.h"
#include "sndlib/stream/snd_stream.h"
#include "sndlib/system/snd_util.h"
#include "tools/snd/stream_writer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Runs real streams through the sound library and checks them in two ways: by reading the
// library's own slot state after a channel call, and by rendering audio frames and measuring the
// left channel. The fixture sets up the library, the audio pool and a manager without streams, and
// each test calls InitializeStreams for the channels it needs. The decision tables need none of
// this and run without the fixture.
alignas(64) u8 sSndHeap[512 * 1024];

class StreamChannels : public kltest::AudioSystemFixture {
protected:
    void SetUp() override {
        // The order matters: the base fixture comes first, the library is configured before Init,
        // and the pool exists before InitializeStreams takes channel buffers from it.
        AudioSystemFixture::SetUp();
        Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
        Snd::System::SetVoices(Snd::kDeviceHardware, 4);
        Snd::System::SetMaxStreams(10);
        Snd::System::SetOutputMode(Snd::kOutputStereo);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sSndHeap, sizeof(sSndHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        gAudioMemoryManager.InitMemoryPool(eAUDMEMPOOL_AUDIO, 0x6C4000);
        mManager = new ("test") UqXS_StreamManager;
    }
    void TearDown() override {
        // The manager goes before the base fixture is torn down, because deleting its channels
        // still calls the library and returns their buffers to the pool.
        delete mManager;
        AudioSystemFixture::TearDown();
    }
    // Frames as the game runs them: the library's service, then one audio
    // frame; each frame's left-channel peak and sign changes.
    struct Frame {
        int mPeak = 0, mCrossings = 0;
        // The limits start at opposite extremes, so the first sample replaces both.
        int mLow = 32767, mHigh = -32768;
    };
    // Renders the given number of frames and returns one record for each, so a test can look at
    // the end of a run and ignore its start.
    std::vector<Frame> Run(int frames) {
        std::vector<Frame> out;
        std::vector<s16> buf(AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) {
            SNDSYS_service();
            AXRenderFrame(buf.data());
            PlatformWaitWokenThreads();
            Frame m;
            for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) {
                m.mPeak = std::max(m.mPeak, std::abs(int(buf[k * 2])));
                m.mLow = std::min(m.mLow, int(buf[k * 2]));
                m.mHigh = std::max(m.mHigh, int(buf[k * 2]));
                // Samples are interleaved, so k * 2 is the left one. Zero counts as positive, and
                // a change across the border between two frames is not counted.
                if (k > 0 && (buf[k * 2] < 0) != (buf[(k - 1) * 2] < 0)) ++m.mCrossings;
            }
            out.push_back(m);
        }
        return out;
    }
    // The handle indexes the library's stream table, so the channel must have an open stream.
    static const Snd::StreamSourceChannelState& Slot(const SndStrmWrapper& w) { return sndss[w.GetHandle()]->mSlots[0]; }
    UqXS_StreamManager* mManager = nullptr;
};

TEST_F(StreamChannels, EachRegionMakesItsChannelsWithTheirBuffers) {
    const struct {
        eGAMEMODE mMode;
        bool mPresent[5];
    } cases[] = {{eGAMEMODE_FRONTEND, {true, true, true, false, false}},
                 {eGAMEMODE_INGAME, {true, true, true, false, false}},
                 {eGAMEMODE_SPLITSCREEN, {false, true, true, false, false}}};
    for (const auto& c : cases) {
        // Deleting the previous manager closes its streams and returns their buffers, so each mode
        // starts with empty slots.
        delete mManager;
        mManager = new ("test") UqXS_StreamManager;
        mManager->InitializeStreams(c.mMode);
        EXPECT_EQ(gpUqXS_StrmMgr, mManager);
        // Type 3 is a valid index that no mode fills, while type 4 is past the end; both must give
        // null.
        for (int t = 0; t < 5; ++t) {
            UqXS_StreamChannel* ch = mManager->GetStreamChannel(t);
            ASSERT_EQ(ch != nullptr, c.mPresent[t]) << "mode " << c.mMode << " type " << t;
            if (!ch) continue;
            EXPECT_EQ(ch->GetType(), t);
            EXPECT_EQ(ch->GetState(), 0);
            EXPECT_GE(ch->GetHandle(), 0);
            // These sizes hold only while both INCREASE_ tuning values are 0.
            const int wanted = t == 0 ? 65536 : t == 1 ? 491520 : 262144;
            EXPECT_EQ(ch->GetBufferSize(),
                      SNDSTRM_overhead(UqXS_StreamManager::kSecondSizing, UqXS_StreamManager::RequestsOf(eSTRMTYPE(t))) + wanted);
            EXPECT_TRUE(bIsInMemoryPool(AudioMemoryPool, const_cast<void*>(ch->GetBuffer())));
        }
    }
    EXPECT_EQ(mManager->GetStreamChannel(-1), nullptr);
}

TEST_F(StreamChannels, VolumesRampsAndDirectionsReachTheLibrary) {
    mManager->InitializeStreams(eGAMEMODE_FRONTEND);
    UqXS_StreamChannel& ch = *mManager->GetStreamChannel(eSTRM_MUSIC);
    ch.SetVol(64, false);
    EXPECT_FLOAT_EQ(Slot(ch).mLevel, 64.0f / 127.0f);
    EXPECT_EQ(Slot(ch).mFadeStep, 0.0f);
    // Ramp volumes are percentages: 64 becomes 81 by integer division, 150 is clamped to 100 and
    // so reaches 127, and -20 is clamped to 0.
    const struct {
        int mVolume;
        int mTarget; // on the 0..127 scale
    } ramps[] = {{64, 81}, {150, 127}, {-20, 0}, {100, 127}};
    for (const auto& r : ramps) {
        // Puts the level back to 64/127 so that every ramp starts from the same point, which the
        // expected step relies on.
        ch.SetVol(64, false);
        ch.SetVol(r.mVolume, true);
        EXPECT_FLOAT_EQ(Slot(ch).mFadeTarget, r.mTarget / 127.0f) << r.mVolume;
        // Over 250 ms: the step that takes the level there in that time.
        EXPECT_FLOAT_EQ(Slot(ch).mFadeStep, (r.mTarget / 127.0f - 64.0f / 127.0f) * gVariableTimerPeriod / 250.0f)
            << r.mVolume;
    }
    ch.SetVol(64, false);
    // The negative time is refused before anything is stored, so the level, the fade step and
    // GetVolume must all still show the earlier 64.
    EXPECT_EQ(ch.RampVol(50, -1), SndStrmWrapper::kErrBadRampTime);
    EXPECT_FLOAT_EQ(Slot(ch).mLevel, 64.0f / 127.0f) << "nothing changed";
    EXPECT_EQ(Slot(ch).mFadeStep, 0.0f);
    EXPECT_EQ(ch.GetVolume(), 64);
    // The full turn is 65535, so 16384 comes to 360 * 16384 / 65535, about 90.0014 degrees and not
    // exactly 90.
    EXPECT_EQ(ch.SetAz(16384), 0);
    EXPECT_FLOAT_EQ(Slot(ch).mAzimuth, 90.0014f);
    EXPECT_NEAR(Slot(ch).mAzimuth, 90.0014, 0.00005);
}

TEST(StreamChannelDecisions, AlmostDoneAndIsPlayingFollowTheRequests) {
    // The rows with 99 and 100 sit on either side of the limit. The row with 2 requests in state 3
    // shows that a second request outweighs a finished first one.
    const struct {
        int mRequests, mState, mRemaining;
        bool mAlmostDone;
    } almost[] = {
        {0, 2, 500, true},  {1, 3, 500, true},   {1, 0, 0, false},   {1, 1, 0, false},
        {1, 2, 99, true},   {1, 2, 100, false},  {2, 3, 0, false},   {2, 2, 0, false},
    };
    for (const auto& c : almost)
        EXPECT_EQ(SndStrmWrapper::AlmostDoneFrom(c.mRequests, c.mState, c.mRemaining), c.mAlmostDone)
            << c.mRequests << " " << c.mState << " " << c.mRemaining;
    // A current request of -1 means not playing whatever the count. With request 5 in state 3, the
    // answer turns on whether the count is 0 or 1.
    const struct {
        int mRequests, mCurrent, mState;
        bool mPlaying;
    } playing[] = {{1, -1, 2, false}, {0, 5, 3, false}, {1, 5, 3, true}, {0, 5, 2, true}, {2, 5, 0, true}};
    for (const auto& c : playing)
        EXPECT_EQ(SndStrmWrapper::IsPlayingFrom(c.mRequests, c.mCurrent, c.mState), c.mPlaying)
            << c.mRequests << " " << c.mCurrent << " " << c.mState;
}

TEST_F(StreamChannels, APausedChannelIsSilentAndResumesAtItsPitch) {
    mManager->InitializeStreams(eGAMEMODE_FRONTEND);
    UqXS_StreamChannel& ch = *mManager->GetStreamChannel(eSTRM_NISSFX);
    kltools::SoundStreamSpec tone;
    tone.mChannels = {kltools::ToneSamples(1000, 32000, 32000, 8000)};
    tone.mChunkSamples = 960;
    std::vector<u8> data = kltools::WriteStream({tone});
    // A new stream starts at volume 0, so without this the tone would not be heard.
    ch.SetVol(127, false);
    ASSERT_GE(ch.AddToStream(0, data.data(), 0, 0), 0);
    // A 1 kHz tone changes sign 2000 times a second, so 6 changes fit a frame of 3 ms. One more or
    // less is accepted because the count depends on where the frame cuts the wave.
    auto at1k = [](const Frame& f) { return f.mPeak > 1000 && std::abs(f.mCrossings - 6) <= 1; };
    // Only the last of the 40 frames is judged, which leaves the stream time to start.
    std::vector<Frame> before = Run(40);
    EXPECT_TRUE(at1k(before.back())) << "playing: peak " << before.back().mPeak << ", crossings " << before.back().mCrossings;
    EXPECT_TRUE(ch.IsPlaying());
    ch.Pause();
    // The checks begin at the fifth frame, so the first four after the pause may still change.
    std::vector<Frame> paused = Run(20);
    // The voice stands still on its last sample: no tone, not a sample's change.
    for (size_t i = 4; i < paused.size(); ++i) {
        EXPECT_EQ(paused[i].mCrossings, 0) << "paused frame " << i;
        // Equal limits prove a constant level, which need not be zero, so the peak is not checked
        // here.
        EXPECT_EQ(paused[i].mHigh, paused[i].mLow) << "paused frame " << i;
    }
    ch.Resume();
    std::vector<Frame> after = Run(20);
    EXPECT_TRUE(at1k(after.back())) << "resumed: peak " << after.back().mPeak << ", crossings " << after.back().mCrossings;
}

} // namespace
