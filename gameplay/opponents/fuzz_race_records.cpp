// Fuzz target of the race-record block reader: a big-endian record count,
// then the records. What is accepted is saved again byte for byte.
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_fuzz_input.h"
#include "gameplay/opponents/race_records.h"

#include "foundation/base/data_fault.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < CareerFuzz::kCountBytes || size > (1u << 20)) return 0;
    static GRaceStatistics* records = new GRaceStatistics(0);
    const unsigned n = CareerBytes::GetU32(data);
    // Exactly sized, so a read past the block trips the sanitizer.
    std::vector<u8> block(data + CareerFuzz::kCountBytes, data + size);
    const u8* src = block.data();
    DataFault fault;
    if (!records->Load(src, n, unsigned(block.size()), &fault)) {
        if (!fault.Failed() || src != block.data()) __builtin_trap();
        return 0;
    }
    std::vector<u8> again(records->GetSaveSize());
    u8* at = again.data();
    records->Save(at, n);
    const size_t kept = size_t(at - again.data());
    if (kept > block.size() || (kept != 0 && std::memcmp(again.data(), block.data(), kept) != 0)) __builtin_trap();
    return 0;
}
