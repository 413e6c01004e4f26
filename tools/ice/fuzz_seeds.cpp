// Writes seed payloads for the camera-track set loader's fuzz target.
#include "tools/common/byte_writer.h"
#include "tools/ice/ice_writer.h"

#include <cstdio>
#include <string>

using namespace kltools;

// Writes seed0.bin and seed1.bin into the given directory and returns 1 on wrong usage or at the
// first failed write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ice_fuzz_seeds DIR\n");
        return 1;
    }
    std::string dir = argv[1];
    IceTakeSpec main = IceSimpleTake(ICE::CHANNEL_MAIN, 3, 4, 2.0f);
    IceTakeSpec assembly = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 2, 0, 4.0f);
    // The first seed is the smallest nesting, with one set, group and take; the second has several
    // of each, so sizes are patched at every level.
    const std::vector<IceSetSpec> seeds[] = {
        {{0x80000010u, {{0x3B202u, 1u, {main}}}}},
        {{0x80000002u, {{0x3B202u, 1u, {main, assembly}}, {0x3B202u, 2u, {IceSimpleTake(ICE::CHANNEL_SHAKE_DATA, 1, 2)}}}},
         {0x80000010u, {{0x3B202u, 1u, {IceSimpleTake(ICE::CHANNEL_FADE, 4, 5)}}}}},
    };
    int i = 0;
    for (const auto& s : seeds) {
        if (!WriteFileBytes(dir + "/seed" + std::to_string(i++) + ".bin", WriteIceSetPayload(s))) return 1;
    }
    return 0;
}
