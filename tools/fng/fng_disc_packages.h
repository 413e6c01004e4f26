// The sample disc's resident front-end packages, from text descriptions:
// "DiscError.fng" (the global bundle; the disc-error screen, whose text
// object the disc-error task sets) and "FEICEGradient.fng" (the first
// front-end bundle; the camera-take gradient overlay), each written as a
// package chunk by the package writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

class ChunkWriter;

extern const char* const kFngDiscError;
extern const char* const kFngICEGradient;

// Writes the description as a package chunk (compressed: 0x00030210, else
// 0x00030203). False with error naming the fault. Sets up the engine heap
// the writer's type library needs, once.
bool WriteFngPackageChunk(ChunkWriter& w, const char* description, bool compressed, std::string& error);

} // namespace kltools
