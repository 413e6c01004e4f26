// Seeds of the movie fuzz target: short movies with and without sound and
// one with a predicted frame before its first key frame.
#include "tools/common/byte_writer.h"
#include "tools/movie/movie_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace kltools;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: movie_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "fuzz_movie";
    std::filesystem::create_directories(dir);
    MovieSpec desc;
    desc.mWidth = 32;
    desc.mHeight = 32;
    desc.mSeconds = 0.4;
    bool ok = WriteFileBytes((dir / "tone").string(), WriteMadMovie(desc, SampleMovieFrame));
    desc.mToneHz = 0;
    ok = ok && WriteFileBytes((dir / "silent").string(), WriteMadMovie(desc, SampleMovieFrame));
    MadEncoder enc(32, 32, 25.0);
    enc.KeyFrame(MadPicture::Flat(32, 32, 60, 128, 128));
    std::vector<uint8_t> early = enc.PredictedFrame(SampleMovieFrame(desc, 1), true);
    MadEncoder fresh(32, 32, 25.0);
    const std::vector<uint8_t> key = fresh.KeyFrame(SampleMovieFrame(desc, 0));
    early.insert(early.end(), key.begin(), key.end());
    ok = ok && WriteFileBytes((dir / "predicted_first").string(), early);
    return ok ? 0 : 1;
}
