// Sample-disc part: the attribute pack the start-up loads
// ("GLOBAL\ATTRIBUTES.BIN", vault "db", which makes the database).
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"

namespace {

bool BuildAttributePack(const std::filesystem::path& root) {
    return kltools::WriteFileBytes((root / "GLOBAL" / "ATTRIBUTES.BIN").string(), kltools::BuildSampleAttributePack());
}

} // namespace

KL_DISC_PART("attrib", BuildAttributePack);
