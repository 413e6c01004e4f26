// The sample disc's music in the front end: the main menu, with no song the
// jukebox may play, plays the front end's score from the music stream in the
// music band.
#include "tests/heard_music.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace heardmusic;

TEST(MusicHeard, TheMainMenuPlaysTheFrontEndScoreFromTheMusicStream) {
    const std::string wav = (std::filesystem::temp_directory_path() / "kl_music_heard_fe.wav").string();
    RecordTheMainMenu(wav, 1.0f);
    // The sample songs are left out of the jukebox: no song, so the score.
    EXPECT_EQ(g_pSFXObj_Music->GetState(), SFXObj_Music::kStateFrontEnd);
    EXPECT_EQ(g_pSFXObj_Music->GetMode(), SFXObj_Music::kModeScore);
    EXPECT_EQ(g_pSFXObj_Music->GetCurrentEvent(), kltools::kSampleFrontEndScoreEvent);
    ASSERT_NE(g_pSFXCTL_Music, nullptr);
    EXPECT_NE(g_pSFXCTL_Music->GetStreamImp(), nullptr) << "the stream track plays through the music channel";
    const ToneReading r = ReadTone(wav, kMusicHz, 150.0);
    EXPECT_GT(r.mPeak, 300.0);
    EXPECT_GE(r.mWindowsAbove, r.mWindows - 2) << "the score loops without a break";
    // Clear of the other families' bands.
    for (double hz : {440.0, 600.0, 800.0, 150.0})
        EXPECT_LT(ReadTone(wav, hz, 150.0).mPeak, 10.0) << hz << " Hz";
    std::filesystem::remove(wav);
}

} // namespace
