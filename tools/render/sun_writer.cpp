/*
 * Fills zeroed sun records and writes them as one chunk, padding inside the chunk so that the
 * records start aligned.
 */
#include "tools/render/sun_writer.h"

#include "foundation/base/name_hash.h"

#include <cstring>

namespace kltools {

SunInfo MakeSunInfo(const char* name, const float lightPosition[3], u32 kind) {
    SunInfo s;
    std::memset(&s, 0, sizeof s);
    s.mKind = kind;
    s.mNameHash = bStringHash(name);
    std::memcpy(s.mLightPosition, lightPosition, sizeof s.mLightPosition);
    return s;
}

void WriteSunChunk(ChunkWriter& w, const std::vector<SunInfo>& records) {
    w.Begin(SunData::kChunkSun);
    const size_t at = w.Size();
    const size_t aligned = (at + SunData::kDataAlignment - 1) & ~size_t(SunData::kDataAlignment - 1);
    // These zeros count in the chunk's size; with the payload at offset 8, 8 of them bring the
    // records to 16.
    w.Out().Fill(0, aligned - at);
    w.Out().Raw(records.data(), records.size() * sizeof(SunInfo));
    w.End();
}

} // namespace kltools
