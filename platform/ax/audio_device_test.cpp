// The audio device paced by the main loop: whole frames with the remainder
// carried, WAV files that repeat byte for byte, and a thread woken by the
// aux-A callback finishing its work before the next frame.
#include "platform/ax/audio_device.h"
#include "platform/ax/ax.h"
#include "platform/os_arena.h"
#include "platform/os_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

u32 Le32(const std::vector<u8>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | u32(b[at + 3]) << 24; }

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

// The software mixer's shape: a thread that sleeps on a queue, is woken by
// the aux-A callback, and prepares what the callback hands back next frame.
struct Mixer {
    OSThreadQueue mQueue;
    OSThread mThread;
    u8 mStack[4096];
    std::atomic<s32> mNext{0}; // written by the thread, read by the callback
    s32 mPasses = 0;
    volatile s32 mSpin = 0;

    static void* Run(void* p) {
        auto* m = static_cast<Mixer*>(p);
        for (;;) {
            OSSleepThread(&m->mQueue);
            // Some work first, so that a callback not waiting would catch it half done.
            for (int i = 0; i < 20000; ++i) m->mSpin = i;
            m->mNext = ++m->mPasses * 7;
        }
    }
    static void Callback(s32** buffers, void* context) {
        auto* m = static_cast<Mixer*>(context);
        s32 v = m->mNext.load();
        for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) buffers[0][k] = buffers[1][k] = v;
        OSWakeupThread(&m->mQueue);
    }
};

std::vector<u8> RunToWav(const char* name, int frames, s64 step, s64 perSecond, Mixer* mixer) {
    std::string path = TempPath(name);
    char error[256];
    EXPECT_TRUE(PlatformAudioOpen(AudioSinkKind::kWavFile, path.c_str(), error, sizeof(error))) << error;
    AXInit();
    if (mixer) {
        AXRegisterAuxACallback(Mixer::Callback, mixer);
        AXSetAuxAReturnVolume(0xFFFF);
    }
    for (int f = 0; f < frames; ++f) PlatformAudioAdvance(step, perSecond);
    EXPECT_TRUE(PlatformAudioClose());
    AXQuit();
    std::vector<u8> bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

TEST(AudioDevice, WavFilesHoldWholeFramesOfTheSteps) {
    ASSERT_TRUE(PlatformArenaInit());
    struct Case {
        int mFrames;
        s64 mStep, mPerSecond;
        u32 mAudioFrames;
    } cases[] = {
        {600, 72, 3600, 4000}, // 12.0 s at 50 Hz, in the main loop's 1/3,600 s
        {600, 60, 3600, 3333}, // 10 s at 60 Hz: 3,333 1/3 frames, the third carried
        {1, 60, 3600, 5},      // 533 1/3 samples: 5 frames, 53 1/3 samples carried
        {9, 60, 3600, 50},     // 4,800 samples: the carried parts add up to whole frames
        {1, 2, 1000, 0},       // less than a frame: nothing yet
        {3, 1, 1000, 1},       // 96 samples complete in the third ms
    };
    for (const Case& c : cases) {
        std::vector<u8> w = RunToWav("ax_case.wav", c.mFrames, c.mStep, c.mPerSecond, nullptr);
        ASSERT_GE(w.size(), 44u);
        EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le32(w, 24), 32000u);
        EXPECT_EQ(w[22], 2);  // channels
        EXPECT_EQ(w[34], 16); // bits
        u32 data = c.mAudioFrames * AX_FRAME_SAMPLES * 4;
        EXPECT_EQ(Le32(w, 40), data) << c.mFrames << " x " << c.mStep << "/" << c.mPerSecond;
        EXPECT_EQ(Le32(w, 4), 36 + data);
        ASSERT_EQ(w.size(), 44 + data);
        for (size_t i = 44; i < w.size(); ++i) ASSERT_EQ(w[i], 0) << i; // no voices: silence
    }
}

TEST(AudioDevice, WokenThreadsFinishBeforeTheNextFrameSoRunsRepeat) {
    ASSERT_TRUE(PlatformArenaInit());
    std::vector<u8> runs[2];
    for (std::vector<u8>& run : runs) {
        Mixer m;
        OSInitThreadQueue(&m.mQueue);
        ASSERT_TRUE(OSCreateThread(&m.mThread, Mixer::Run, &m, m.mStack + sizeof(m.mStack), sizeof(m.mStack), 1, 0));
        OSResumeThread(&m.mThread);
        ASSERT_TRUE(PlatformThreadsSettle());
        run = RunToWav("ax_mixer.wav", 50, 72, 3600, &m);
        OSCancelThread(&m.mThread);
        ASSERT_EQ(run.size(), 44u + 333 * 384);
        // Frame n hands back what the thread made after frame n - 1: 7 x n.
        for (u32 f = 0; f < 333; ++f) {
            s16 left = static_cast<s16>(run[44 + f * 384] | run[45 + f * 384] << 8);
            ASSERT_EQ(left, static_cast<s16>(7 * f)) << "frame " << f;
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(AudioDevice, ADevicePullsFramesItselfAndIgnoresTheMainLoop) {
    setenv("SDL_AUDIODRIVER", "dummy", 1); // SDL's silent driver: plays in real time, to nothing
    char error[256] = "";
    ASSERT_TRUE(PlatformAudioOpen(AudioSinkKind::kSdl, nullptr, error, sizeof(error)));
    ASSERT_EQ(PlatformAudioGetSink(), AudioSinkKind::kSdl);
    for (int i = 0; i < 400 && PlatformAudioFramesRendered() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(PlatformAudioFramesRendered(), 20u);
    EXPECT_TRUE(PlatformAudioClose());
    u64 frames = PlatformAudioFramesRendered();
    PlatformAudioAdvance(3600, 3600); // closed: no frames from the main loop either
    EXPECT_EQ(PlatformAudioFramesRendered(), frames);
}

TEST(AudioDevice, UnusableFilesAreRefusedByName) {
    char error[256] = "";
    EXPECT_FALSE(PlatformAudioOpen(AudioSinkKind::kWavFile, "/nonexistent-dir/out.wav", error, sizeof(error)));
    EXPECT_NE(std::string(error).find("/nonexistent-dir/out.wav"), std::string::npos) << error;
    EXPECT_EQ(PlatformAudioGetSink(), AudioSinkKind::kNull);
    PlatformAudioAdvance(72, 3600); // a refused open leaves nothing to write to
    EXPECT_TRUE(PlatformAudioClose());
    // A path longer than the device keeps is refused whole, not cut short.
    std::string longPath = TempPath("") + std::string(1100, 'a') + ".wav";
    EXPECT_FALSE(PlatformAudioOpen(AudioSinkKind::kWavFile, longPath.c_str(), error, sizeof(error)));
    EXPECT_NE(std::string(error).find("path is too long"), std::string::npos) << error;
}

} // namespace
