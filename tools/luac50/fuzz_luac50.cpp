// Fuzz target of the chunk compiler: any bytes as source text give either a
// chunk or a message naming the chunk, never a fault or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/luac50/luac50.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> chunk;
    std::string error;
    bool ok = Luac50Compile(source, "@fuzz.lua", chunk, error);
    if (ok ? chunk.empty() : error.rfind("fuzz.lua:", 0) != 0) __builtin_trap();
    return 0;
}
