// Word patching and chunk appending for the anim writers that lay their
// chunks out by hand in a byte vector (the scene bank and its directory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kltools {

// at + 4 must lie within out: the caller has sized it.
inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }

// Appends an 8-byte chunk header (id, payload size) then the payload.
inline void AppendChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& payload) {
    size_t at = out.size();
    out.resize(at + 8 + payload.size());
    Put32(out, at, id);
    Put32(out, at + 4, uint32_t(payload.size()));
    std::memcpy(&out[at + 8], payload.data(), payload.size());
}

} // namespace kltools
