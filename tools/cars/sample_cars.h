// The car-info chunks of the sample disc's global bundle: the sample car
// types, their slot lists and one part pack, matching the part lists the
// sample attribute pack holds for them.
#pragma once
#include "tools/chunks/chunk_writer.h"

namespace kltools {

void WriteSampleCarInfoChunks(ChunkWriter& w);

} // namespace kltools
