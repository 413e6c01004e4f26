// Fuzz target of the career section reader: the input is a saved section.
// What is accepted is written again and must read back; what is refused
// must say why.
#include "gameplay/career/career.h"
#include "gameplay/career/career_fuzz_input.h"

#include "foundation/base/data_fault.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static GCareer* career = new GCareer(CareerFuzz::kHubKeys, 3, CareerFuzz::kTierKeys, 2);
    // Exactly sized, so a read past the section trips the sanitizer.
    std::vector<u8> bytes(data, data + size);
    unsigned char* cursor = bytes.data();
    DataFault fault;
    if (!career->DeserializeCareerData(cursor, unsigned(size), &fault)) {
        if (!fault.Failed() || cursor != bytes.data()) __builtin_trap();
        return 0;
    }
    if (cursor < bytes.data() || cursor > bytes.data() + size) __builtin_trap();
    std::vector<u8> again(career->GetCareerDataSize());
    unsigned char* at = again.data();
    unsigned written = 0;
    if (!career->SerializeCareerData(at, again.data(), unsigned(again.size()), written)) __builtin_trap();
    at = again.data();
    if (!career->DeserializeCareerData(at, written, &fault)) __builtin_trap();
    return 0;
}
