// The track's fountain table: the world positions the environment's sound
// states follow. A chunk of the track bundle: a header, then mCount records
// of three floats (render space, metres).
#pragma once
#include "platform/os_types.h"

namespace FountainChunks {
inline constexpr u32 kTable = 0x0003B910;
inline constexpr u32 kVersion = 1;
inline constexpr int kMaxFountains = 102;
} // namespace FountainChunks

struct FountainTableHeader {
    u32 mVersion;
    u32 mCount;
};
static_assert(sizeof(FountainTableHeader) == 8);
