// Writes the race-line fuzz target's seeds: a table whose first record sizes
// the race-line file that follows it, with and without a best line.
#include "tools/track/race_line_writer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

kltools::RaceLinePolylines Circle(int n, bool best) {
    kltools::RaceLinePolylines l;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        l.mLineA.push_back({45.0f * std::cos(a), 45.0f * std::sin(a)});
        l.mLineB.push_back({55.0f * std::cos(a), 55.0f * std::sin(a)});
        l.mHeightA.push_back(1.0f);
        l.mHeightB.push_back(1.0f);
        // A gap of two missing points makes a second run.
        if (best && i != 5 && i != 6) {
            l.mBest.push_back({50.0f * std::cos(a), 50.0f * std::sin(a)});
            l.mHeightBest.push_back(1.0f);
        }
    }
    return l;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    int failed = 0;
    const bool best[] = {true, false};
    for (int k = 0; k < 2; ++k) {
        const kltools::RaceLinePolylines line = Circle(64, best[k]);
        std::vector<uint8_t> seed = kltools::RaceLineTablePayload({kltools::RaceLineRecord(0x4d2 + k, line)});
        const std::vector<uint8_t> file = kltools::BuildRaceLineFile(line);
        seed.insert(seed.end(), file.begin(), file.end());
        failed += !Write(std::string(argv[1]) + "/line" + std::to_string(k) + ".bin", seed);
    }
    return failed ? 1 : 0;
}
