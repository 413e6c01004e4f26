// Writes race lines in the runtime's formats: the track bundle's table chunk
// and the race-line files it sizes.
#pragma once
#include "foundation/math/bvector.h"
#include "tools/chunks/chunk_writer.h"
#include "world/roads/race_line_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

// One race line as authored: points (x, z) and a height per point.
struct RaceLinePolylines {
    std::vector<bVector2> mLineA, mLineB, mBest;
    std::vector<float> mHeightA, mHeightB, mHeightBest;  // missing heights are written as 0
};

WRaceLineInfo RaceLineRecord(uint32_t key, const RaceLinePolylines& line);
// The file's six blocks in order, little-endian.
std::vector<uint8_t> BuildRaceLineFile(const RaceLinePolylines& line);
// The "BCHUNK_AI_RACELINE" chunk with one record per line.
void WriteRaceLineTableChunk(ChunkWriter& w, const std::vector<WRaceLineInfo>& records);
// A race line's payload without a chunk header, for fixtures of the table alone.
std::vector<uint8_t> RaceLineTablePayload(const std::vector<WRaceLineInfo>& records);

} // namespace kltools
