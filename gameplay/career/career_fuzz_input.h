// What the career-section and race-record fuzz targets read, shared with
// the writer of their seeds: the career's hub and tier keys (a career
// without a game-mode root) and the record block framed by its count word.
#pragma once
#include "platform/os_types.h"

namespace CareerFuzz {
inline constexpr u32 kHubKeys[] = {0x11110001u, 0x11110002u, 0x11110003u};
inline constexpr u32 kTierKeys[] = {0x22220001u, 0x22220002u};
// Race-record input: a big-endian count of records, then the records.
inline constexpr unsigned kCountBytes = 4;
} // namespace CareerFuzz
