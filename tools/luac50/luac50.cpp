// The compiler's entry point: source text in, precompiled chunk out.
#include "tools/luac50/luac50.h"

#include "tools/luac50/luac50_internal.h"

bool Luac50Compile(const std::string& source, const std::string& chunkName,
                   std::vector<uint8_t>& chunk, std::string& error) {
    luac50::Proto main;
    if (!luac50::ParseChunk(source, chunkName, main, error)) return false;
    chunk = luac50::DumpChunk(main);
    return true;
}
