// Writes seeds for the scenery fuzz target: the sample track's scenery chunks
// (a section, the override infos, groups, a hierarchy, a trigger pack and the
// weather regions), each as one kind byte and the chunk's payload, and the
// disc's preculler script as the text kind, and a script with a number that once
// read slowly.
#include "tools/track/scenery_solids.h"
#include "tools/track/scenery_writer.h"
#include "tools/track/track_scenery.h"
#include "world/scenery/section_events.h"

#include "foundation/base/name_hash.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    kltools::ChunkWriter w;
    kltools::WriteTrackSceneryResident(w, 101);
    kltools::WriteSceneryHierarchies(w, {{bStringHash("LAMP_PAIR"), {{{1, bStringHash(kltools::SceneryModelNames::kLampPost)}}, {{2, 0}}}}});
    std::vector<uint8_t> bundle = w.Take();
    kltools::AppendSectionScenery(&bundle, 101, bVector2(50, 60));
    // The kind bytes the target maps to chunk ids, in its order; the script is the last kind.
    const uint32_t ids[] = {SceneryChunks::kSection, SceneryChunks::kOverrideInfos, SceneryChunks::kGroups,
                            SceneryChunks::kHierarchies, EventChunks::kPack, EventChunks::kWeatherRegions};
    const int kinds = int(sizeof ids / sizeof ids[0]);
    const int written = kltools::WriteChunkFuzzSeeds(bundle, ids, kinds, argv[1]);
    if (written < kinds) return 1;
    const std::string script = kltools::SamplePrecullerScript();
    FILE* f = std::fopen((std::string(argv[1]) + "/script.bin").c_str(), "wb");
    if (!f) return 1;
    const uint8_t kind = uint8_t(kinds);
    const bool ok = std::fwrite(&kind, 1, 1, f) == 1 && std::fwrite(script.data(), 1, script.size(), f) == script.size();
    if (std::fclose(f) != 0 || !ok) return 1;
    // A regression seed: a coordinate whose digits overflow to infinity, then a huge
    // negative exponent; reading it once took tens of seconds.
    const std::string slow = "BOOBOO: L6R grid SET at 1" + std::string(40, '0') + "e-2147483647 0 0\n";
    f = std::fopen((std::string(argv[1]) + "/slow_number.bin").c_str(), "wb");
    if (!f) return 1;
    const bool slowOk = std::fwrite(&kind, 1, 1, f) == 1 && std::fwrite(slow.data(), 1, slow.size(), f) == slow.size();
    return std::fclose(f) == 0 && slowOk ? 0 : 1;
}
