// The sample disc's movies: the boot flow's first movie and a tutorial, both
// 320 x 240 at 25 fps for 3 s with a 440 Hz tone, in every language the
// European build offers and English.
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/movie/movie_writer.h"

#include <string>

namespace {

constexpr const char* kMovies[] = {"Uq_Bumper", "Tutorial03_Customization"};
constexpr const char* kLanguages[] = {"ENGLISH", "FRENCH", "GERMAN"};

bool BuildMovies(const std::filesystem::path& root) {
    const std::vector<uint8_t> movie = kltools::WriteMadMovie(kltools::MovieSpec{}, kltools::SampleMovieFrame);
    for (const char* name : kMovies)
        for (const char* language : kLanguages) {
            const std::string file = std::string(name) + "_" + language + "_pal.vp6";
            if (!kltools::WriteFileBytes((root / "MOVIES" / "Widescreen" / file).string(), movie)) return false;
        }
    return true;
}

} // namespace

KL_DISC_PART("movies", BuildMovies);
