// Sample-disc part: the scenery's text file, the preculler fix script the
// region loader reads for every track (TRACKS\PrecullerBooBooScript.hoo).
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/track/track_scenery.h"

#include <string>

namespace kltools {

namespace {

bool BuildSceneryFiles(const std::filesystem::path& root) {
    const std::string text = SamplePrecullerScript();
    return WriteFileBytes((root / "TRACKS" / "PrecullerBooBooScript.hoo").string(), std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

KL_DISC_PART("scenery", BuildSceneryFiles);

} // namespace kltools
