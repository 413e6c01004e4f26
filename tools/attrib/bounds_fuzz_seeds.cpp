// Writes the seed corpus of the bounds pack fuzz target: the payload of the
// sample car's pack.
#include "tools/attrib/bounds_writer.h"
#include "tools/common/byte_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bounds_fuzz_seeds <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    return kltools::WriteFileBytes(folder + "/samplecar", kltools::BoundsPackPayload({kltools::SampleCarBounds()}))
               ? 0
               : 1;
}
