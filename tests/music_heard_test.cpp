// The sample disc's music: the main menu, with no song the jukebox may
// play, plays the front end's score from the music stream in the music band;
// the roaming race plays the in-game score's two segments in turn there; a
// music volume of 0 leaves the band silent in both.
#include "tests/heard_music.h"

#include "audio/system/audiosystem_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace heardmusic;

TEST(MusicHeard, TheMainMenuPlaysTheFrontEndScoreFromTheMusicStream) {
    const std::string wav = (std::filesystem::temp_directory_path() / "kl_music_heard_fe.wav").string();
    RecordTheMainMenu(wav, 1.0f);
    // The sample songs are left out of the jukebox: no song, so the score.
    EXPECT_EQ(g_pSFXObj_Music->GetState(), SFXObj_Music::kStateFrontEnd);
    EXPECT_EQ(g_pSFXObj_Music->GetMode(), SFXObj_Music::kModeScore);
    EXPECT_EQ(g_pSFXObj_Music->GetCurrentEvent(), MusicKeys::kSampleFrontEndScoreEvent);
    ASSERT_NE(g_pSFXCTL_Music, nullptr);
    EXPECT_NE(g_pSFXCTL_Music->GetStreamImp(), nullptr) << "the stream track plays through the music channel";
    const ToneReading r = ReadTone(wav, kMusicHz, 150.0);
    EXPECT_GT(r.mPeak, 300.0);
    EXPECT_GE(r.mWindowsAbove, r.mWindows - 2) << "the score loops without a break";
    // Clear of the other families' bands.
    using kltools::SoundFamily;
    for (SoundFamily f : {SoundFamily::kSpeech, SoundFamily::kWooshes, SoundFamily::kWind, SoundFamily::kImpacts}) {
        const double hz = kltools::kFamilyToneHz[int(f)];
        EXPECT_LT(ReadTone(wav, hz, 150.0).mPeak, 10.0) << hz << " Hz";
    }
    std::filesystem::remove(wav);
}

TEST(MusicHeard, TheMainMenuWithItsMusicVolumeAt0IsSilentInTheMusicBand) {
    const std::string wav = (std::filesystem::temp_directory_path() / "kl_music_heard_fe_silent.wav").string();
    RecordTheMainMenu(wav, 0.0f);
    // The score is what a silent front end sends, and the mix silences it.
    EXPECT_EQ(g_pSFXObj_Music->GetMode(), SFXObj_Music::kModeScore);
    EXPECT_EQ(g_pSFXObj_Music->GetCurrentEvent(), MusicKeys::kSampleFrontEndScoreEvent);
    EXPECT_EQ(g_pSFXObj_Music->MixGain(), 0.0f);
    EXPECT_LT(ReadTone(wav, kMusicHz, 150.0).mPeak, 10.0);
    std::filesystem::remove(wav);
}

TEST(MusicHeard, TheRoamingRacePlaysTheInGameScoreAndNothingThereWithTheMusicVolumeAt0) {
    const std::string dir = std::string(KL_WORK_DIR) + "/music_heard";
    RecordTheRoamingRace(dir + "/score.wav", 900, "");
    RecordTheRoamingRace(dir + "/again.wav", 900, "");
    RecordTheRoamingRace(dir + "/silent.wav", 900, "--set SkipFEMusicVolume=0");
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(bytes(dir + "/score.wav") == bytes(dir + "/again.wav")) << "two runs write the same file";
    // The race's loading takes its first two seconds; from the third on the
    // score plays, its two short segments one after the other without a break.
    const ToneReading score = ReadTone(dir + "/score.wav", kMusicHz, 150.0, 3.0);
    ASSERT_GT(score.mWindows, 100);
    EXPECT_GT(score.mPeak, 300.0);
    EXPECT_GE(score.mWindowsAbove, score.mWindows - 2) << "the segments follow each other";
    EXPECT_LT(ReadTone(dir + "/silent.wav", kMusicHz, 150.0).mPeak, 10.0) << "the music band at volume 0";
    // The rest of the race's sound is still there.
    EXPECT_GT(ReadTone(dir + "/silent.wav", kltools::kFamilyToneHz[int(kltools::SoundFamily::kEngines)], 150.0).mPeak, 300.0);
    std::filesystem::remove_all(dir);
}

} // namespace
