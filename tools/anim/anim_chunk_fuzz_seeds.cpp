// Writes seed chunks for the skeleton, anim directory and world-anim fuzz
// targets, made with the same writers as the tests and the sample disc.
#include "tools/anim/anim_directory_writer.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/anim/skeleton_writer.h"
#include "tools/anim/world_anim_writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Chunks laid out as the fuzz target walks them: headers at 8 mod 16, payloads aligned.
std::vector<uint8_t> Bundle(const std::vector<kltools::WorldAnimChunkBytes>& chunks) {
    std::vector<uint8_t> out;
    for (const auto& c : chunks) {
        size_t at = out.size();
        out.resize(at + 8 + c.mPayload.size());
        uint32_t head[2] = {c.mId, uint32_t(c.mPayload.size())};
        std::memcpy(&out[at], head, 8);
        std::memcpy(&out[at + 8], c.mPayload.data(), c.mPayload.size());
        while (out.size() % 16 != 0) {
            // A pad chunk cannot be shorter than its header: grow the payload of the last chunk instead.
            out.push_back(0);
            uint32_t size = uint32_t(out.size() - at - 8);
            std::memcpy(&out[at + 4], &size, 4);
        }
    }
    return out;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: anim_chunk_fuzz_seeds <skeleton dir> <directory dir> <world anim dir> <scene data dir>\n");
        return 1;
    }
    Write(std::string(argv[1]) + "/driver.chunk", kltools::WriteSkeletonChunk(kltools::kSampleSkeletonName, kltools::SampleSkeletonBones()));
    Write(std::string(argv[1]) + "/nameless.chunk", kltools::WriteSkeletonChunk("", kltools::SampleSkeletonBones()));
    Write(std::string(argv[2]) + "/sample.chunk", kltools::WriteAnimDirectoryChunk(kltools::SampleAnimDirectory()));
    Write(std::string(argv[3]) + "/sample_track.bundle", Bundle(kltools::WriteWorldAnimSection(101, kltools::SampleTrackWorldAnims(101))));
    Write(std::string(argv[4]) + "/intro.chunk", kltools::WriteAnimSceneChunk({kltools::SampleIntroScene()}));
    return 0;
}
