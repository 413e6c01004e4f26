// Writes the track's fountain table; the sample circuit's two fountains.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "tools/chunks/chunk_writer.h"

#include <vector>

namespace kltools {

struct BuiltTrack;

// positions: render space. The count is written as given (tests write damaged tables).
void WriteFountainTable(ChunkWriter& w, const std::vector<bVector3>& positions, u32 count);
inline void WriteFountainTable(ChunkWriter& w, const std::vector<bVector3>& positions) {
    WriteFountainTable(w, positions, u32(positions.size()));
}
// Two fountains 15 m beyond the road's left edge: at the start and halfway along the first segment.
std::vector<bVector3> SampleFountains(const BuiltTrack& track);

} // namespace kltools
