// IntAsFloat: a float given by its bit pattern (tuning constants printed as
// words, read back as the value they encode).
#pragma once
#include <bit>
#include <cstdint>

constexpr float IntAsFloat(int bits) { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }
