// Contents of the bundles the program starts with: the one built into the
// program and the global bundle of the sample disc.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

// "Embedded GlobalA.bun": chunks that load with the foundation alone (a
// stub chunk carrying the build's label, padded to a 128-byte multiple).
std::vector<uint8_t> BuildGlobalABundle();
// The uncompressed global bundle of the sample disc: a single pad chunk.
std::vector<uint8_t> BuildGlobalBBundle();

} // namespace kltools
