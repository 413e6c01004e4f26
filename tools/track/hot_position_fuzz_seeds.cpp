// Writes seeds for the hot-position fuzz target: files the game's own writer
// makes (none, one, five entries, a line without its speed) and a speed that
// once read slowly.
#include "world/track/hot_positions.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    SavedHotPosition five[kMaxHotPositions];
    for (int i = 0; i < kMaxHotPositions; ++i)
        five[i] = {10.0f * float(i), -4.5f, 2.25f, static_cast<unsigned short>(0x3000 * i), 12.5f + float(i)};
    std::string texts[] = {FormatHotPositions("HotPositionL2RA.HOT", five, 0),
                           FormatHotPositions("HotPositionL2RA.HOT", five, 1),
                           FormatHotPositions("HotPositionL2RA.HOT", five, kMaxHotPositions),
                           "HOTPOSITION: 1.00, 2.00, 3.00  Angle = 0x4000\r\n",
                           // A regression seed: a speed whose digits overflow to infinity, then a
                           // huge negative exponent; reading it once took tens of seconds.
                           "HOTPOSITION: 1.00, 2.00, 3.00  Angle = 0x4000  Rired = 1" + std::string(40, '0') +
                               "e-2147483647\r\n"};
    int n = 0;
    for (const std::string& t : texts) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".hot";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(t.data(), 1, t.size(), f) != t.size()) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
