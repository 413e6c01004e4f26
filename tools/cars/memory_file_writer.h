// Builds memory-file images over the runtime's layout: the header, one entry
// per file, then each file's leading bytes at a 16-byte step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct MemoryFileSource {
    std::string mName;           // as the runtime opens it
    std::vector<uint8_t> mBytes; // the whole file
    uint32_t mPresent = 0;       // bytes of it the image holds; 0: all
};

std::vector<uint8_t> MemoryFileImage(const std::vector<MemoryFileSource>& files);

} // namespace kltools
