// Writes Csis system blocks (the named functions, classes and global
// variables a producer registers) from a description; the layout is
// sndlib/csis/csis_format.h.
#pragma once
#include "sndlib/csis/csis_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct CsisEntrySpec {
    std::string mName;
    int16_t mEntryId = 0;
    int32_t mValue = 0; // globals only: the initial value
};

struct CsisSystemSpec {
    int16_t mSystemId = 0;
    std::vector<CsisEntrySpec> mFunctions, mClasses, mGlobals;
};

// The block: header, entries, then the names (each once, NUL-ended).
std::vector<uint8_t> WriteCsisSystem(const CsisSystemSpec& desc);

} // namespace kltools
