// The start-up bundles.
#include "tools/chunks/embedded_bundles.h"

#include "tools/chunks/chunk_writer.h"

#include <cstring>

namespace kltools {

std::vector<uint8_t> BuildGlobalABundle() {
    ChunkWriter w;
    const char label[] = "Kerbline built-in bundle";
    w.Chunk(ChunkIds::kStubA, label, sizeof label);
    // Pad to a 128-byte multiple so that the moved bundle ends on a boundary too.
    size_t rem = (w.Size() + 8) % 128;
    w.Pad(rem ? 128 - rem : 0);
    return w.Take();
}

std::vector<uint8_t> BuildGlobalBBundle() {
    ChunkWriter w;
    w.Pad(8);
    return w.Take();
}

} // namespace kltools
