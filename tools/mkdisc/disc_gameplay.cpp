// Sample-disc part: the gameplay vault pack ("GLOBAL\GAMEPLAY.BIN", which
// transient vaults are read from) and its compressed twin (".LZC", which
// start-up reads).
#include "tools/common/byte_writer.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/mkdisc/disc_part.h"

namespace {

bool BuildGameplayPackFiles(const std::filesystem::path& root) {
    const std::vector<uint8_t> pack = kltools::BuildSampleGameplayPack();
    return kltools::WriteFileBytes((root / "GLOBAL" / "GAMEPLAY.BIN").string(), pack) &&
           kltools::WriteFileBytes((root / "GLOBAL" / "GAMEPLAY.LZC").string(), kltools::CompressGameplayPack(pack));
}

} // namespace

KL_DISC_PART("gameplay", BuildGameplayPackFiles);
