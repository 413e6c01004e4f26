// Writes seed inputs for the texture-pack and stream-pack-header fuzz targets
// into two directories, made with the same writers as the tests.
#include "tools/render/stream_pack_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
void Write(const std::string& path, const std::vector<uint8_t>& bytes, size_t skip = 0) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data() + skip, 1, bytes.size() - skip, f);
    std::fclose(f);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_fuzz_seeds <texture-pack dir> <stream-pack dir>\n");
        return 1;
    }
    kltools::TexturePackDesc pack;
    pack.mTextures = {{.mName = "ROAD", .mImage = std::vector<uint8_t>(128, 0x55)},
                      {.mName = "KERB", .mFormat = 9, .mImage = std::vector<uint8_t>(64, 1),
                       .mPalette = std::vector<uint8_t>(512, 2)}};
    // The fuzz target supplies the pack chunk's own header: seeds are its payload.
    Write(std::string(argv[1]) + "/pack0.bin", kltools::TexturePackBundle(pack), 8);
    pack.mParameterRecords = false;
    Write(std::string(argv[1]) + "/pack1.bin", kltools::TexturePackBundle(pack), 8);

    kltools::StreamPackDesc stream;
    stream.mChildren = {{0x33310001, std::vector<uint8_t>(124, 0)}};
    stream.mEntries = {{0x100, std::vector<uint8_t>(300, 1)}, {0x200, std::vector<uint8_t>(260, 2), 600, 1}};
    Write(std::string(argv[2]) + "/stream0.bin", kltools::StreamPackFile(stream));
    return 0;
}
