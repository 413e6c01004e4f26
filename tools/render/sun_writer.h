// Builds the track's sun chunk (0x34202) through the runtime's record layout.
#pragma once
#include "render/shading/sun_format.h"
#include "tools/chunks/chunk_writer.h"

#include <vector>

namespace kltools {

// A record of the used kind named by hash, with the car shadows' light position.
SunInfo MakeSunInfo(const char* name, const float lightPosition[3], u32 kind = SunData::kKindUsed);
// The records from the next 16-byte boundary after the chunk header (the bundle loads 16-byte aligned).
void WriteSunChunk(ChunkWriter& w, const std::vector<SunInfo>& records);

} // namespace kltools
