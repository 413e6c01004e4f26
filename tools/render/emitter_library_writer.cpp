// Emitter library chunks for tests and the sample disc.
#include "tools/render/emitter_library_writer.h"

#include <cstring>

namespace kltools {

// Each library record is followed directly by its own triggers, so a reader finds the next library
// only by stepping over mNumTriggers records.
std::vector<uint8_t> EmitterLibraryPayload(const std::vector<EmitterLibraryDesc>& libraries) {
    std::vector<uint8_t> out(sizeof(EmitterLibraryHeader));
    EmitterLibraryHeader h{};
    h.mNumLibraries = uint32_t(libraries.size());
    std::memcpy(out.data(), &h, sizeof(h));
    for (const EmitterLibraryDesc& d : libraries) {
        EmitterLibrary lib;
        // Clears padding and the fields not set below, so equal descriptions give equal bytes.
        std::memset(&lib, 0, sizeof(lib));
        lib.mKey = d.mKey;
        lib.mSection = d.mSection;
        lib.mNumTriggers = uint16_t(d.mTriggers.size());
        lib.mLocalWorld.v0 = bVector4(1, 0, 0, 0);
        lib.mLocalWorld.v1 = bVector4(0, 1, 0, 0);
        lib.mLocalWorld.v2 = bVector4(0, 0, 1, 0);
        lib.mLocalWorld.v3 = bVector4(d.mPosition[0], d.mPosition[1], d.mPosition[2], 1);
        const size_t at = out.size();
        // The old size is kept as an offset, not a pointer, because resize may move the buffer;
        // data() is read again afterwards.
        out.resize(at + sizeof(lib));
        std::memcpy(out.data() + at, &lib, sizeof(lib));
        for (const EmitterTriggerDesc& t : d.mTriggers) {
            EmitterLibraryTrigger r;
            std::memset(&r, 0, sizeof(r));
            r.mRadius = t.mRadius;
            for (int k = 0; k < 3; ++k) r.mCentre[k] = t.mCentre[k];
            r.mRearmDelay = t.mRearmDelay;
            r.mProbability = t.mProbability;
            const size_t tat = out.size();
            out.resize(tat + sizeof(r));
            std::memcpy(out.data() + tat, &r, sizeof(r));
        }
    }
    return out;
}

void WriteEmitterLibraries(ChunkWriter& w, const std::vector<EmitterLibraryDesc>& libraries) {
    // Must come before the chunk is written. With the payload itself on a 16-byte boundary, the
    // header at its first byte is where the loader looks.
    w.AlignNextPayload(16);
    w.Chunk(kChunkEmitterLibrary, EmitterLibraryPayload(libraries));
    w.Chunk(kChunkEmitterDummy, nullptr, 0);
}

} // namespace kltools
