// Writes the seed corpus of the vault fuzz target: the sample disc's pack.
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: attrib_fuzz_seeds <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    return kltools::WriteFileBytes(folder + "/sample", kltools::BuildSampleAttributePack()) ? 0 : 1;
}
