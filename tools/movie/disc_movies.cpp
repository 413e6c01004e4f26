// The sample disc's movies: the boot flow's first movie and a tutorial, both
// 320 x 240 at 25 fps for 3 s of MAD colour bars with a 440 Hz tone, and the
// attract movie, 1 s of the same bars right to left as VP6 key frames,
// silent (short, so the boot flow reaches the splash soon after the bumper), in every language the
// European build offers and English; the career's race-weekend
// tutorial and the closing movie after the last king, in English; and the
// boot movie's subtitles from their text list, in English and plain.
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/movie/movie_writer.h"
#include "tools/movie/subtitle_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <string>

namespace {

constexpr const char* kMovies[] = {"Uq_Bumper", "Tutorial03_Customization"};
constexpr const char* kVp6Movies[] = {"Attract"};
constexpr const char* kMovieLanguages[] = {"ENGLISH", "FRENCH", "GERMAN"};
constexpr const char* kEnglishOnlyMovies[] = {"Tutorial01_RaceWknd", "FMV18_All_Kings_Defeat"};

bool BuildMovies(const std::filesystem::path& root) {
    const std::vector<uint8_t> movie = kltools::WriteMadMovie(kltools::MovieSpec{}, kltools::ColourBarsFrame);
    for (const char* name : kMovies)
        for (const char* language : kMovieLanguages) {
            const std::string file = std::string(name) + "_" + language + "_pal.vp6";
            if (!kltools::WriteFileBytes((root / "MOVIES" / "Widescreen" / file).string(), movie)) return false;
        }
    kltools::MovieSpec attract;
    attract.mSeconds = 1.0;
    attract.mBarsReversed = true;
    attract.mToneHz = 0; // silent: after the bumper's tone the boot flow is heard quiet
    const std::vector<uint8_t> vp6 = kltools::WriteVp6Movie(attract, kltools::ColourBarsFrame);
    for (const char* name : kVp6Movies)
        for (const char* language : kMovieLanguages) {
            const std::string file = std::string(name) + "_" + language + "_pal.vp6";
            if (!kltools::WriteFileBytes((root / "MOVIES" / "Widescreen" / file).string(), vp6)) return false;
        }
    for (const char* name : kEnglishOnlyMovies) {
        const std::string file = std::string(name) + "_ENGLISH_pal.vp6";
        if (!kltools::WriteFileBytes((root / "MOVIES" / "Widescreen" / file).string(), movie)) return false;
    }
    std::ifstream in(std::filesystem::path(KL_MOVIE_SUBTITLES_DIR) / "Uq_Bumper.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<kltools::SubtitleLine> lines;
    std::string error;
    if (!in || !kltools::ParseSubtitleList(text.str(), lines, error)) {
        std::fprintf(stderr, "mkdisc: Uq_Bumper.txt: %s\n", in ? error.c_str() : "not readable");
        return false;
    }
    const std::vector<uint8_t> subs = kltools::WriteSubtitleFile(lines);
    for (const char* file : {"Uq_Bumper_ENGLISH.sub", "Uq_Bumper.sub"})
        if (!kltools::WriteFileBytes((root / "SUBTITLES" / file).string(), subs)) return false;
    return true;
}

} // namespace

KL_DISC_PART("movies", BuildMovies);
