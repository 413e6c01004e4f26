// Seeds of the movie fuzz targets: short movies with and without sound, one
// with a predicted frame before its first key frame, hand-made VP6 ones and
// one from our VP6 writer; subtitle files from the writer; VP6 payloads with
// hand-made frame headers and our writer's key frames.
#include "tools/common/byte_writer.h"
#include "tools/movie/movie_writer.h"
#include "tools/movie/subtitle_writer.h"
#include "tools/movie/vp6_writer.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

    // VP6 movies: a header (tag, 64 x 48, 25/1) and frames whose payloads open
    // as key and inter frames do (type bit, quantiser, then sizes in macroblocks).
    auto chunk = [](const char* id, std::vector<uint8_t> payload) {
        std::vector<uint8_t> c(id, id + 4);
        const uint32_t n = uint32_t(payload.size() + 8);
        for (int i = 0; i < 4; ++i) c.push_back(uint8_t(n >> (8 * i)));
        c.insert(c.end(), payload.begin(), payload.end());
        return c;
    };
    std::vector<uint8_t> header = {'v', 'p', '6', '0', 64, 0, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0, 0, 0, 1, 0, 0, 0};
    const std::vector<uint8_t> vp6Key = {0x00, 0x46, 3, 4, 3, 4, 0x80, 0x00, 0x12, 0x34};
    const std::vector<uint8_t> vp6Inter = {0x80, 0x00, 0x55, 0xAA};
    std::vector<uint8_t> vp6 = chunk("MVhd", header);
    for (const auto& c : {chunk("MV0K", vp6Key), chunk("MV0F", vp6Inter), chunk("MV0F", vp6Inter), chunk("MV0K", vp6Key)})
        vp6.insert(vp6.end(), c.begin(), c.end());
    ok = ok && WriteFileBytes((dir / "vp6_frames").string(), vp6);
    header[4] = 0; // no width: the movie ends at its header
    std::vector<uint8_t> noWidth = chunk("MVhd", header);
    const std::vector<uint8_t> k = chunk("MV0K", vp6Key);
    noWidth.insert(noWidth.end(), k.begin(), k.end());
    ok = ok && WriteFileBytes((dir / "vp6_no_width").string(), noWidth);
    MovieSpec bars;
    bars.mWidth = 64;
    bars.mHeight = 48;
    bars.mSeconds = 0.2;
    ok = ok && WriteFileBytes((dir / "vp6_written").string(), WriteVp6Movie(bars, ColourBarsFrame));

    const std::filesystem::path subs = std::filesystem::path(argv[1]) / "fuzz_subtitles";
    std::filesystem::create_directories(subs);
    const std::vector<SubtitleLine> lines = {{0, "SUB_ONE"}, {0.5, "SUB_TWO"}, {0.5, "NULL"}, {2, "SUB_THREE"}};
    ok = ok && WriteFileBytes((subs / "four").string(), WriteSubtitleFile(lines));
    ok = ok && WriteFileBytes((subs / "no_end").string(), WriteSubtitleFile(lines, false));

    const std::filesystem::path payloads = std::filesystem::path(argv[1]) / "fuzz_vp6";
    std::filesystem::create_directories(payloads);
    std::vector<uint8_t> p = {1}; // 64 x 48
    for (const auto* f : {&vp6Key, &vp6Inter, &vp6Key}) {
        p.push_back(uint8_t(f->size()));
        p.push_back(0);
        p.insert(p.end(), f->begin(), f->end());
    }
    ok = ok && WriteFileBytes((payloads / "key_inter_key").string(), p);
    // Our writer's key frames of the sample bars, the second one cut short.
    const std::vector<uint8_t> written = Vp6KeyFrameWriter(64, 48).KeyFrame(ColourBarsFrame(bars, 0));
    std::vector<uint8_t> q = {1};
    for (size_t n : {written.size(), written.size() / 2}) {
        q.push_back(uint8_t(n));
        q.push_back(uint8_t(n >> 8));
        q.insert(q.end(), written.begin(), written.begin() + std::ptrdiff_t(n));
    }
    ok = ok && WriteFileBytes((payloads / "written_key_frames").string(), q);
    return ok ? 0 : 1;
}
