// Writes the minimap fuzz target's seeds: the sample track's offsets and flip
// files as the track builder makes them, and a flip file listing both maps.
#include "tools/track/minimap_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    std::string error;
    const std::vector<kltools::MinimapDrawing> maps = kltools::SampleTrackMinimaps(&error);
    if (maps.empty()) {
        std::fprintf(stderr, "minimap_fuzz_seeds: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> names;
    for (const kltools::MinimapDrawing& m : maps) names.push_back(m.mName);
    const std::string dir = argv[1];
    return Write(dir + "/offsets.moo", kltools::MinimapOffsetsText(maps)) &&
                   Write(dir + "/flip_none.hoo", kltools::MinimapFlipText({})) &&
                   Write(dir + "/flip_all.hoo", kltools::MinimapFlipText(names))
               ? 0
               : 1;
}
