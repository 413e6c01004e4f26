// Fuzz target: the hot-position reader over arbitrary text. The text is
// placed at the end of its buffer, so a read past it trips the sanitizer.
#include "world/track/hot_positions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    std::vector<char> text(size);
    if (size > 0) std::memcpy(text.data(), data, size);
    SavedHotPosition out[kMaxHotPositions + 1];
    const int n = ParseHotPositions("fuzz.HOT", text.data(), int(size), out, kMaxHotPositions);
    if (n < 0 || n > kMaxHotPositions) __builtin_trap();
    return 0;
}
