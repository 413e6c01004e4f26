// Sample-disc part: the global bundle the start-up loads ("GLOBAL\GLOBALB.LZC",
// a compressed block holding a bundle of one pad chunk).
#include "tools/chunks/embedded_bundles.h"
#include "tools/codec/lz_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"

namespace {

bool BuildChunkFiles(const std::filesystem::path& root) {
    std::vector<uint8_t> block = kltools::LZCompressBytes(kltools::BuildGlobalBBundle());
    if (block.empty()) return false;
    return kltools::WriteFileBytes((root / "GLOBAL" / "GLOBALB.LZC").string(), block);
}

} // namespace

KL_DISC_PART("chunks", BuildChunkFiles);
