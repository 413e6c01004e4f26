// The movie player on movie files our writer makes, on a test disc: the
// package starter (first movie object only, language fallbacks, missing
// files, SkipMovies, volumes), routing of video, sound and other chunks,
// the clock's pull towards the sound, ends with and without sound, looping
// and the input log's decision on which frame a movie ends.
#include "movie/av_player.h"
#include "movie/movie_display.h"
#include "movie/movie_player.h"

#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "foundation/joylog/joylog.h"
#include "foundation/files/file_layer_test_support.h"
#include "platform/ax/ax.h"
#include "platform/os_report.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "render/assets/texture_pack.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/build_region.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/stream/stream_format.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"
#include "tools/attrib/frontend_sfx_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/movie/movie_writer.h"
#include "tools/snd/stream_writer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace movie_player_test {

using namespace kltools;

namespace {

alignas(64) u8 sSoundHeap[256 * 1024];

int sLanguage = 0;
bool sSkip = false, sSound = true;
float sSpeech = 1.0f;
std::string sReports; // what the player reported while a case ran

struct Queued {
    std::string mPackage;
    u32 mMessage, mMask;
};
std::vector<Queued> sQueued;

MovieSpec SmallMovie(double seconds = 1.0, double hz = 440.0) {
    MovieSpec s;
    s.mWidth = 64;
    s.mHeight = 48;
    s.mSeconds = seconds;
    s.mToneHz = hz;
    return s;
}

std::string Bytes(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

// The file offset and size of a movie's n-th video chunk (1-based).
std::pair<size_t, size_t> VideoChunk(const std::vector<u8>& movie, int n) {
    int seen = 0;
    for (size_t at = 0; at + 8 <= movie.size();) {
        const size_t size = size_t(movie[at + 4]) | size_t(movie[at + 5]) << 8 | size_t(movie[at + 6]) << 16;
        if (movie[at] == 'M' && ++seen == n) return {at, size};
        at += size;
    }
    return {0, 0};
}

class MoviePlayback : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        PlatformClockUseVirtual(true, 0);
        PlatformClockSetDriver(OSGetCurrentThread()); // sleeps move the clock, as a headless run's do
        mPrevAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        WiiHomeMenu::mObj = &mMenu;
        BuildRegion::gCurrentLanguage = [] { return sLanguage; };
        sLanguage = 0, sSkip = false, sSound = true, sSpeech = 1.0f;
        sQueued.clear();
        MoviePlayer::gCalls = MoviePlayer::Calls{};
        MoviePlayer::gCalls.mQueuePackageMessage = [](const char* p, u32 m, u32 mask) { sQueued.push_back({p, m, mask}); };
        MoviePlayer::gCalls.mSkipMovies = [] { return sSkip; };
        MoviePlayer::gCalls.mSoundEnabled = [] { return sSound; };
        MoviePlayer::gCalls.mSpeechVolume = [] { return sSpeech; };
        mCompletedBefore = FEStateManager::sMoviesCompleted;
    }
    void TearDown() override {
        MoviePlayer::Shutdown();
        MoviePlayer::SetLooping(false);
        MoviePlayer::gCalls = MoviePlayer::Calls{};
        BuildRegion::gCurrentLanguage = nullptr;
        WiiHomeMenu::mObj = nullptr;
        mPack.reset();
        AttribAlloc::OverrideAllocator(mPrevAlloc);
        if (mSoundStarted) SNDSYSI_resetfortests();
        PlatformClockSetDriver(nullptr);
        PlatformClockUseVirtual(false);
        FileLayerFixture::TearDown();
    }
    void StartSound() {
        SNDSYSI_resetfortests();
        SNDPKTPLAYI_resetfortests();
        Snd::System::SetVoices(Snd::kDeviceSoftware, 8);
        Snd::System::SetVoices(Snd::kDeviceHardware, 4);
        Snd::System::SetOutputMode(Snd::kOutputStereo);
        Snd::Memory::SetHeap(Snd::kDeviceSoftware, sSoundHeap, sizeof(sSoundHeap));
        ASSERT_EQ(Snd::System::Init(0), 0);
        mSoundStarted = true;
    }
    void LoadVolumes() {
        mPack = std::make_unique<AttribTest::LoadedPack>(WriteVaultPack({BuildSampleDatabaseVault()}), "db");
        ASSERT_NE(mPack->mVault, nullptr);
    }
    void Movie(const std::string& name, const std::string& language, const std::vector<u8>& bytes) {
        DiscFile("MOVIES/Widescreen/" + name + "_" + language + "_pal.vp6", Bytes(bytes));
    }
    void Start(const char* name) {
        const MoviePlayer::PackageObject objects[] = {{1, nullptr}, {MoviePlayer::kFEObjectMovie, name}};
        MoviePlayer::OnPackageLoaded("Movie.fng", objects, 2);
    }
    // One 20 ms field: the clock, the sound's server and output, the player.
    void Field(int ms = 20) {
        PlatformClockAdvance(OSMillisecondsToTicks(ms));
        if (mSoundStarted) {
            SNDSYS_service();
            mAudioMs += ms * 1000;
            s16 buf[AX_FRAME_SAMPLES * 2];
            while (mAudioMs >= 3000) {
                AXRenderFrame(buf);
                PlatformWaitWokenThreads();
                mAudioMs -= 3000;
                for (u32 k = 0; k < AX_FRAME_SAMPLES; ++k) mPeak = std::max(mPeak, std::abs(int(buf[2 * k])));
            }
        }
        MoviePlayer::Update();
        ++mFields;
    }
    // Fields until the movie completes (at most `limit`); the fields it took.
    int RunToEnd(int limit = 1000) {
        const int start = mFields;
        while (mFields - start < limit && FEStateManager::sMoviesCompleted == mCompletedBefore) Field();
        return mFields - start;
    }
    int Completed() const { return FEStateManager::sMoviesCompleted - mCompletedBefore; }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevAlloc = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    WiiHomeMenu mMenu;
    bool mSoundStarted = false;
    int mAudioMs = 0, mFields = 0, mPeak = 0;
    int mCompletedBefore = 0;
};

TEST_F(MoviePlayback, OnlyTheFirstMovieObjectStartsAndUnloadingStopsItOnce) {
    sSound = false;
    const std::vector<u8> movie = WriteMadMovie(SmallMovie(), SampleMovieFrame);
    Movie("First", "ENGLISH", movie);
    Movie("Second", "ENGLISH", movie);
    const MoviePlayer::PackageObject objects[] = {
        {1, nullptr}, {MoviePlayer::kFEObjectMovie, "First"}, {MoviePlayer::kFEObjectMovie, "Second"}};
    MoviePlayer::OnPackageLoaded("Movie.fng", objects, 3);
    EXPECT_TRUE(MoviePlayer::IsMoviePlaying());
    EXPECT_STREQ(MoviePlayer::GetSettings().mFilename, "MOVIES\\Widescreen\\First_ENGLISH_pal.vp6");
    EXPECT_EQ(mMenu.GetLockout() & MoviePlayer::kHomeMenuMovieLockout, MoviePlayer::kHomeMenuMovieLockout);
    const int shutdowns = MoviePlayer::GetShutdowns();
    MoviePlayer::OnPackageUnloading(objects, 3);
    EXPECT_FALSE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(MoviePlayer::GetShutdowns(), shutdowns + 1);
    EXPECT_EQ(mMenu.GetLockout() & MoviePlayer::kHomeMenuMovieLockout, 0u);
    EXPECT_EQ(Completed(), 0) << "stopped, not finished";
    // A second package's movie shuts the running one down before it starts.
    Start("First");
    Start("Second");
    EXPECT_EQ(MoviePlayer::GetShutdowns(), shutdowns + 2);
    EXPECT_TRUE(MoviePlayer::IsMoviePlaying());
    EXPECT_STREQ(MoviePlayer::GetSettings().mFilename, "MOVIES\\Widescreen\\Second_ENGLISH_pal.vp6");
}

TEST_F(MoviePlayback, LanguagesFallBackAndMissingOrSkippedMoviesReportAsFinished) {
    sSound = false;
    const std::vector<u8> movie = WriteMadMovie(SmallMovie(0.2), SampleMovieFrame);
    Movie("Spanish", "SPANISH", movie);
    Movie("English", "ENGLISH", movie);
    Movie("French", "FRENCH", movie);
    Movie("French", "ENGLISH", movie);
    const struct {
        int mLanguage;
        const char* mName;
        const char* mFile; // null: none plays
        bool mSkip = false;
        bool mInPlace = false; // the language's own file is missing: a word names the one that plays
    } cases[] = {
        {10, "Spanish", "MOVIES\\Widescreen\\Spanish_SPANISH_pal.vp6", false, true},
        {10, "English", "MOVIES\\Widescreen\\English_ENGLISH_pal.vp6"},
        {2, "English", "MOVIES\\Widescreen\\English_ENGLISH_pal.vp6", false, true},
        {1, "French", "MOVIES\\Widescreen\\French_FRENCH_pal.vp6"},
        {0, "Spanish", nullptr},
        {0, "Nothing", nullptr},
        {0, "English", nullptr, true},
        {0, "..\\English", nullptr},
        {0, "Eng/lish", nullptr},
    };
    for (const auto& c : cases) {
        sLanguage = c.mLanguage;
        sSkip = c.mSkip;
        sQueued.clear();
        sReports.clear();
        const PlatformReportSink before = PlatformSetReportSink([](const char* text) { sReports += text; });
        Start(c.mName);
        PlatformSetReportSink(before);
        EXPECT_EQ(MoviePlayer::IsMoviePlaying(), c.mFile != nullptr) << c.mName << " " << c.mLanguage;
        EXPECT_EQ(sReports.find(std::string(c.mFile ? c.mFile : "?") + " plays in its place") != std::string::npos,
                  c.mInPlace)
            << sReports;
        if (c.mFile) {
            EXPECT_STREQ(MoviePlayer::GetSettings().mFilename, c.mFile);
            EXPECT_TRUE(sQueued.empty());
        } else {
            ASSERT_EQ(sQueued.size(), 1u) << c.mName;
            EXPECT_EQ(sQueued[0].mPackage, "Movie.fng");
            EXPECT_EQ(sQueued[0].mMessage, MoviePlayer::kMovieFinishedMessage);
            EXPECT_EQ(sQueued[0].mMask, 0xFFu);
        }
        MoviePlayer::Shutdown();
    }
}

TEST_F(MoviePlayback, VolumesComeFromTheMovieVolumesWithTheSpeechVolume) {
    sSound = false;
    LoadVolumes();
    const std::vector<u8> movie = WriteMadMovie(SmallMovie(0.2), SampleMovieFrame);
    Movie("Uq_Bumper", "ENGLISH", movie);
    Movie("Unlisted", "ENGLISH", movie);
    const struct {
        const char* mName;
        float mSpeech;
        int mVolume;
    } cases[] = {
        {"Uq_Bumper", 1.0f, kBootMovieVolume}, {"Uq_Bumper", 0.5f, kBootMovieVolume / 2},
        {"Unlisted", 0.5f, 127},               {"Unlisted", 0.0f, 127},
    };
    for (const auto& c : cases) {
        sSpeech = c.mSpeech;
        Start(c.mName);
        EXPECT_EQ(MoviePlayer::GetSettings().mVolume, c.mVolume) << c.mName << " " << c.mSpeech;
        MoviePlayer::Shutdown();
    }
}

TEST(MovieClock, ADriftPastItsLimitMovesTheClockStartTowardsTheSound) {
    const struct {
        int mLagMs;
        bool mMoves;
    } cases[] = {{40, true}, {-40, true}, {20, false}, {-20, false}, {0, false}};
    for (const auto& c : cases) {
        RCMP::AV_SYNC sync;
        int movedAt = -1;
        for (int i = 1; i <= 60; ++i) {
            const int now = i * 20;
            const int t = sync.Update(now, true, now - sync.mClockStart - c.mLagMs);
            if (movedAt < 0 && sync.mClockStart != 0) movedAt = i;
            EXPECT_EQ(t, now - sync.mClockStart);
        }
        EXPECT_EQ(movedAt > 0, c.mMoves) << c.mLagMs;
        if (c.mMoves) EXPECT_LE(movedAt, 16) << c.mLagMs; // 40 ms a time: 320 (1 - (7/8)^n) passes 264 at n = 14
        else EXPECT_LE(std::abs(sync.mDrift), 8 * std::abs(c.mLagMs)) << c.mLagMs;
    }
    // A sound position that does not advance leaves everything as it was.
    RCMP::AV_SYNC sync;
    sync.Update(100, true, 50);
    const RCMP::AV_SYNC before = sync;
    sync.Update(120, true, 50);
    sync.Update(140, true, 40);
    EXPECT_EQ(sync.mDrift, before.mDrift);
    EXPECT_EQ(sync.mLastSoundPosition, before.mLastSoundPosition);
    EXPECT_EQ(sync.Update(160, false, 500), 160 - sync.mClockStart) << "without sound the clock alone";
}

TEST(MovieClock, SpeedsClampAndTimeAlreadyPassedKeepsItsRate) {
    PlatformClockUseVirtual(true, 1000);
    RCMP::AV_MS_TIMER clock;
    clock.Start();
    PlatformClockAdvance(OSMillisecondsToTicks(100));
    clock.SetSpeed(20000);
    EXPECT_EQ(clock.mSpeed, RCMP::kMaxSpeed);
    PlatformClockAdvance(OSMillisecondsToTicks(100));
    EXPECT_EQ(clock.Milliseconds(), 100 + 400);
    clock.SetSpeed(0);
    PlatformClockAdvance(OSMillisecondsToTicks(100));
    EXPECT_EQ(clock.Milliseconds(), 500);
    clock.SetSpeed(2048);
    PlatformClockAdvance(OSMillisecondsToTicks(100));
    EXPECT_EQ(clock.Milliseconds(), 550);
    PlatformClockUseVirtual(false);
}

TEST_F(MoviePlayback, WithoutSoundTheMovieEndsOnItsLastFrame) {
    sSound = false;
    const MovieSpec desc = SmallMovie(1.0);
    Movie("Silent", "ENGLISH", WriteMadMovie(desc, SampleMovieFrame));
    Start("Silent");
    ASSERT_TRUE(MoviePlayer::IsMoviePlaying());
    int lastFrames = 0;
    const int fields = RunToEnd();
    lastFrames = MoviePlayer::GetFramesShown();
    EXPECT_EQ(Completed(), 1);
    EXPECT_FALSE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(MoviePlayer::GetStatus(), MoviePlayer::kFinished);
    // 25 frames of 40 ms, shown one a frame time from the second on; the end is the field after the last.
    EXPECT_NEAR(fields, 50, 2);
    EXPECT_GE(lastFrames, MovieFrameCount(desc) - 2);
}

// Whatever asks the movie for its texture gets the movie's record only while
// one plays: before the start and after the end, the renderer's default.
TEST_F(MoviePlayback, TheMoviesTextureRecordStandsOnlyWhileItPlays) {
    sSound = false;
    TextureInfo* const fallback = GetTextureInfo(0, true, false);
    EXPECT_EQ(MoviePlayer::GetTexture(), fallback);
    Movie("Texture", "ENGLISH", WriteMadMovie(SmallMovie(0.2), SampleMovieFrame));
    Start("Texture");
    ASSERT_TRUE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(MoviePlayer::GetTexture(), &MovieTextureInfo);
    RunToEnd();
    ASSERT_EQ(Completed(), 1);
    EXPECT_EQ(MoviePlayer::GetTexture(), fallback);
}

// Routing: 'M' chunks to the video, "SC" to the sound (dropped without it),
// anything else skipped; a stream of sound chunks alone has no first frame.
TEST_F(MoviePlayback, ChunksRouteToVideoAndSoundAndOthersAreSkipped) {
    StartSound();
    MovieSpec desc = SmallMovie(0.6);
    std::vector<u8> movie = WriteMadMovie(desc, SampleMovieFrame);
    // Foreign chunks before and between: skipped on both sides.
    std::vector<u8> withOthers = MovieChunk(0x58585858u, std::vector<u8>(40, 0x11));
    withOthers.insert(withOthers.end(), movie.begin(), movie.end() - 8);
    const std::vector<u8> odd = MovieChunk(0x5A5A4D4Du /* "MMZZ": video side, no codec's */, std::vector<u8>(16, 0));
    withOthers.insert(withOthers.end() - 0, odd.begin(), odd.end());
    withOthers.insert(withOthers.end(), movie.end() - 8, movie.end());
    Movie("Routed", "ENGLISH", withOthers);
    Start("Routed");
    ASSERT_TRUE(MoviePlayer::IsMoviePlaying());
    const int fields = RunToEnd();
    EXPECT_EQ(Completed(), 1);
    EXPECT_GE(MoviePlayer::GetFramesShown(), MovieFrameCount(desc) - 2);
    EXPECT_GT(mPeak, 4000) << "the tone was heard";
    EXPECT_NEAR(fields, 30, 4);

    // Without sound the same file plays silently.
    sSound = false;
    for (int i = 0; i < 10; ++i) Field(); // what the mixer still held of the first run
    mPeak = 0;
    mCompletedBefore = FEStateManager::sMoviesCompleted;
    Start("Routed");
    RunToEnd();
    EXPECT_EQ(Completed(), 1);
    EXPECT_LT(mPeak, 50);

    // Sound chunks alone: no first frame, the movie completes at once.
    sSound = true;
    SoundStreamSpec tone;
    tone.mChannels = {ToneSamples(440, 32000, 3200, 8000)};
    Movie("SoundOnly", "ENGLISH", WriteStream({tone}));
    mCompletedBefore = FEStateManager::sMoviesCompleted;
    Start("SoundOnly");
    EXPECT_FALSE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(Completed(), 1);
}

TEST_F(MoviePlayback, LoopingRestartsWithTheSameSettings) {
    sSound = false;
    Movie("Loop", "ENGLISH", WriteMadMovie(SmallMovie(0.4), SampleMovieFrame));
    Start("Loop");
    MoviePlayer::SetLooping(true);
    const MoviePlayer::Settings first = MoviePlayer::GetSettings();
    const int shutdowns = MoviePlayer::GetShutdowns();
    for (int i = 0; i < 60; ++i) Field(); // 1.2 s: three runs of 0.4 s
    EXPECT_TRUE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(Completed(), 0);
    EXPECT_GE(MoviePlayer::GetShutdowns(), shutdowns + 2);
    EXPECT_STREQ(MoviePlayer::GetSettings().mFilename, first.mFilename);
    EXPECT_EQ(MoviePlayer::GetSettings().mVolume, first.mVolume);
    EXPECT_EQ(MoviePlayer::GetSettings().mLooping, 1);
}

// The capture's decision of the field a movie ends on holds in a replay
// whose clock runs at half the speed.
TEST_F(MoviePlayback, AReplayEndsTheMovieOnTheCapturedField) {
    sSound = false;
    Movie("Logged", "ENGLISH", WriteMadMovie(SmallMovie(0.6), SampleMovieFrame));
    const std::string log = "movie.jlg";
    ASSERT_TRUE(Joylog::StartCapturing(log.c_str(), "movie_saved.jlg"));
    Start("Logged");
    const int captured = RunToEnd();
    Joylog::StopCapturing();
    ASSERT_EQ(Completed(), 1);

    ASSERT_TRUE(Joylog::StartReplaying(log.c_str()));
    mCompletedBefore = FEStateManager::sMoviesCompleted;
    Start("Logged");
    int fields = 0;
    while (fields < 500 && Completed() == 0) {
        Field(10);
        ++fields;
    }
    EXPECT_TRUE(Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    Joylog::StopReplaying();
    EXPECT_EQ(fields, captured);
}

} // namespace

namespace {

// A stream player that cannot be made (a buffer too small for the file
// stream) reports the movie finished, as a missing file does, instead of
// leaving the screen waiting for an end that never comes.
TEST_F(MoviePlayback, AStreamPlayerThatCannotBeMadeReportsTheMovieFinished) {
    sSound = false;
    Movie("Small", "ENGLISH", WriteMadMovie(SmallMovie(0.2), SampleMovieFrame));
    MoviePlayer::Settings s;
    std::snprintf(s.mFilename, sizeof s.mFilename, "MOVIES\\Widescreen\\Small_ENGLISH_pal.vp6");
    s.mStreamBufferSize = 4096;
    MoviePlayer::Initialize(s, 0);
    MoviePlayer::Play("EN");
    EXPECT_FALSE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(Completed(), 1);
}

// A damaged picture ends the movie with a report naming the file, the video
// chunk and the offset in it; the movie then completes.
TEST_F(MoviePlayback, ADamagedMovieEndsWithAReportNamingFileAndOffset) {
    sSound = false;
    const MovieSpec desc = SmallMovie(0.4);
    std::vector<u8> movie = WriteMadMovie(desc, SampleMovieFrame);
    // The fourth video chunk's bitstream becomes sixteen-bit runs of zeros: no code.
    const auto [chunkAt, chunkSize] = VideoChunk(movie, 4);
    ASSERT_GT(chunkSize, 0u);
    for (size_t k = chunkAt + 8 + 16 + 2; k < chunkAt + chunkSize; ++k) movie[k] = 0;
    Movie("Damaged", "ENGLISH", movie);
    kltest::ReportCapture report;
    Start("Damaged");
    RunToEnd(200);
    EXPECT_EQ(Completed(), 1);
    const std::string text = report.Get();
    const std::string head = "movie: MOVIES\\Widescreen\\Damaged_ENGLISH_pal.vp6 @0x";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    const unsigned long offset = std::strtoul(text.c_str() + at + head.size(), nullptr, 16);
    EXPECT_GT(offset, chunkAt + 8 + 16) << "inside the damaged chunk's bitstream: " << text;
    EXPECT_LT(offset, chunkAt + chunkSize) << text;
    EXPECT_NE(text.find("damaged movie, no such coefficient code (video chunk 4)"), std::string::npos) << text;
    EXPECT_LT(MoviePlayer::GetFramesShown(), MovieFrameCount(desc) - 3);
}

} // namespace

namespace {

// A chunk whose size is below its head ends the video there (the reader
// reports it with the file and offset); the movie then completes.
TEST_F(MoviePlayback, AChunkSizedBelowItsHeadEndsTheVideo) {
    sSound = false;
    const MovieSpec desc = SmallMovie(0.4);
    std::vector<u8> movie = WriteMadMovie(desc, SampleMovieFrame);
    const size_t at = VideoChunk(movie, 5).first;
    ASSERT_GT(at, 0u);
    movie[at + 4] = 4, movie[at + 5] = movie[at + 6] = movie[at + 7] = 0;
    Movie("Short", "ENGLISH", movie);
    kltest::ReportCapture report;
    Start("Short");
    RunToEnd(200);
    EXPECT_EQ(Completed(), 1);
    EXPECT_LE(MoviePlayer::GetFramesShown(), 4);
    EXPECT_NE(report.Get().find("Short_ENGLISH_pal.vp6 @0x"), std::string::npos) << report.Get();
}

} // namespace

} // namespace movie_player_test
