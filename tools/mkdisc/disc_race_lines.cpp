// Sample-disc part: the development track's race-line file in the AIRaceLines
// folder (its table record is in the track bundle, see disc_regions.cpp).
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/track/sample_race_line.h"
#include "world/roads/race_line_format.h"

#include <cstdio>
#include <string>

namespace kltools {
namespace {

bool BuildRaceLineFiles(const std::filesystem::path& root) {
    RaceLinePolylines line;
    std::string error;
    if (!DevelopmentRaceLine(&line, &error)) {
        std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return false;
    }
    char name[RaceLineFormat::kMaxFileName];
    if (!RaceLineFormat::FileName(RaceLineFormat::kPreferredPrefix, "L6R", SampleRaceLineLayoutKey(), name)) {
        std::fprintf(stderr, "mkdisc: no race-line file name for L6R\n");
        return false;
    }
    std::string path = name;
    for (char& c : path) c = c == '\\' ? '/' : c;
    return WriteFileBytes((root / path).string(), BuildRaceLineFile(line));
}

} // namespace

KL_DISC_PART("race lines", BuildRaceLineFiles);

} // namespace kltools
