// The car-info chunks of the sample disc's global bundle: the sample car
// types, their slot lists and one part pack, matching the part lists the
// sample attribute pack holds for them.
#pragma once
#include "tools/chunks/chunk_writer.h"

namespace kltools {

void WriteSampleCarInfoChunks(ChunkWriter& w);
// The vinyl metadata of the sample vinyls and the skin region database of the
// sample car type (its regions and the sample liveries), each payload 16-byte aligned.
void WriteSampleVinylGlobalChunks(ChunkWriter& w);

} // namespace kltools
