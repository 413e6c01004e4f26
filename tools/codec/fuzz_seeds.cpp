// codec_fuzz_seeds DIR: writes the seed corpora of the compressed-block and
// chunk-bundle fuzz targets, made by the writers.
#include "tools/chunks/chunk_writer.h"
#include "tools/chunks/embedded_bundles.h"
#include "tools/chunks/ugroup_writer.h"
#include "tools/codec/lz_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Builds a few small inputs in memory, passes them through the block, chunk and group writers and
// stores each result as one seed file in a folder per fuzz target. The results are chained through
// one flag, so the first failed write skips the later ones and the exit code becomes 1; wrong
// usage gives 2.
bool Write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: codec_fuzz_seeds DIR\n");
        return 2;
    }
    std::filesystem::path root(argv[1]);
    std::string text = "the kerb line of the night city: grip, drift, drag and speed; the kerb line again. ";
    std::vector<uint8_t> data(text.begin(), text.end());
    // A long run gives the match finders overlapping matches before the ordinary text starts.
    std::vector<uint8_t> runs(600, 'a');
    runs.insert(runs.end(), data.begin(), data.end());
    // Each byte value occurs once, so no match exists and CompBlock stores 256 literals.
    std::vector<uint8_t> all;
    for (int v = 0; v < 256; ++v) all.push_back(static_cast<uint8_t>(v));
    bool ok = true;
    std::filesystem::path lz = root / "fuzz_lzdecompress";
    int n = 0;
    for (const auto& in : {data, runs, all}) {
        std::string k = std::to_string(n++);
        ok = ok && Write(lz, "jdlz" + k, kltools::JdlzBlock(in));
        ok = ok && Write(lz, "huff" + k, kltools::HuffBlock(in));
        ok = ok && Write(lz, "raww" + k, kltools::RawBlock(in));
        ok = ok && Write(lz, "comp" + k, kltools::CompBlock(in));
    }
    ok = ok && Write(lz, "compstored", kltools::CompStoredBlock(data));

    std::filesystem::path walk = root / "fuzz_chunkwalk";
    for (kltools::Endian e : {kltools::Endian::Little, kltools::Endian::Big}) {
        // Byte order changes only the ids and sizes; the payload bytes are the same in both
        // bundles.
        kltools::ChunkWriter w(e);
        w.Chunk(0x00012001, data);
        w.Begin(0x80012003);
        w.Chunk(0x00012002, runs);
        w.Begin(0x80012004);
        // An odd pad length gives the enclosing container a size of 8 + 3 = 11, which is not a
        // multiple of four.
        w.Pad(3);
        w.End();
        w.End();
        ok = ok && Write(walk, e == kltools::Endian::Little ? "little" : "big", w.Take());
    }
    ok = ok && Write(walk, "globala", kltools::BuildGlobalABundle());
    kltools::UGroupSpec tree;
    tree.mTag = 0x526F6F74;
    tree.mGroups.resize(2);
    tree.mGroups[0].mTag = 0x41414141;
    kltools::UDataSpec d;
    d.mTag = 0x44415441;
    d.mCount = 4;
    d.mBytes = {1, 2, 3, 4};
    // The first group stays empty and the second holds the only data, so the image is four records
    // (root, two groups, data) followed by the blob.
    tree.mGroups[1].mData.push_back(d);
    ok = ok && Write(walk, "ugroup", kltools::WriteUGroupTree(tree));
    if (!ok) fprintf(stderr, "codec_fuzz_seeds: cannot write under %s\n", argv[1]);
    return ok ? 0 : 1;
}
