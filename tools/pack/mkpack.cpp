// mkpack: packs loose files of a disc directory into one pack of the
// pack-file device, and writes the directory and the pack list beside it.
//   mkpack <disc root> <pack name> <disc file>...
// Disc files are named as the game names them ("TRACKS\L2RA.BUN").
#include "tools/common/byte_writer.h"
#include "tools/pack/pack_writer.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: mkpack <disc root> <pack name> <disc file>...\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    kltools::PackWriter writer;
    const int pack = writer.AddPack(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        if (!kltools::ReadFileBytes(kltools::DiscPath(root, argv[i]).string(), bytes)) return 1;
        writer.AddFile(pack, argv[i], bytes);
    }
    if (!writer.Write(root)) return 1;
    std::printf("%s%s: %d files, %zu bytes\n", kPackFolder, argv[2], argc - 3, writer.Pack(pack).size());
    return 0;
}
