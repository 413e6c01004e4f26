// Sample-disc part: the development track's race-line file in the AIRaceLines
// folder (its table record is in the track bundle, see disc_regions.cpp).
#include "tools/common/byte_writer.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/track/sample_race_line.h"
#include "world/roads/race_line_format.h"
#include "foundation/base/name_hash.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kltools {
namespace {

bool BuildRaceLineFiles(const std::filesystem::path& root) {
    RaceLinePolylines line;
    std::string error;
    if (!DevelopmentRaceLine(&line, &error)) {
        std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return false;
    }
    // The circuit's line on both tracks of the circuit; the track with the
    // bend's shortcut has it for the race laid out for that track as well.
    const struct {
        const char* mRegion;
        uint32_t mLayout;
    } files[] = {{"L6R", SampleRaceLineLayoutKey()},
                 {"L6S", SampleRaceLineLayoutKey()},
                 {"L6S", stringhash32(kSampleSideRouteLayout)}};
    const std::vector<uint8_t> bytes = BuildRaceLineFile(line);
    for (const auto& f : files) {
        char name[RaceLineFormat::kMaxFileName];
        if (!RaceLineFormat::FileName(RaceLineFormat::kPreferredPrefix, f.mRegion, f.mLayout, name)) {
            std::fprintf(stderr, "mkdisc: no race-line file name for %s\n", f.mRegion);
            return false;
        }
        std::string path = name;
        for (char& c : path) c = c == '\\' ? '/' : c;
        if (!WriteFileBytes((root / path).string(), bytes)) return false;
    }
    return true;
}

} // namespace

KL_DISC_PART("race lines", BuildRaceLineFiles);

} // namespace kltools
