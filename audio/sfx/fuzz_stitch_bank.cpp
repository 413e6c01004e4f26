// Fuzz target: a stitch bank's records from any bytes (the container's
// payload): every header, reference chunk and sample checked against the
// container before anything is read, nothing listed without a player.
#include "audio/system/stitch_playback.h"

#include "foundation/files/chunk_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    // The container and exactly the input after it, 4-byte aligned as a
    // bundle's payload may be, so a read past it trips the sanitizer.
    auto* block = static_cast<uint8_t*>(std::malloc(sizeof(bChunk) + size));
    auto* chunk = reinterpret_cast<bChunk*>(block);
    chunk->mID = StitchFormat::kBankChunk;
    chunk->mSize = uint32_t(size);
    if (size) std::memcpy(block + sizeof(bChunk), data, size);
    LoaderSoundStichs(chunk);
    std::free(block);
    return 0;
}
