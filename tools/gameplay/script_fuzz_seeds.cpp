// Writes the seed corpora of the two script fuzz targets: table streams for
// the stream reader (the stored forms of a few small tables, then streams the
// runtime's own writer makes of variable tables like the activities keep) and
// stored handler chunks (the sample disc's world handler plain and packed, and
// a handler large enough to decompress on the heap).
#include "foundation/memory/heap.h"
#include "luavm/lauxlib.h"
#include "luavm/lua.h"
#include "script/runtime/lua_runtime.h"
#include "tools/codec/lz_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/luac50/luac50.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class SeedRuntime : public LuaRuntimeBase {
public:
    using LuaRuntimeBase::LuaRuntimeBase;
    void* AllocateMemoryPool(u32 size) override { return bMalloc(int(size), 0); }
};

// The stream the runtime writes of the table the expression gives; empty when
// the expression does not run.
Bytes Written(lua_State* L, const std::string& expression, bool allowPointers) {
    // The VM runs compiled chunks only.
    Bytes chunk;
    std::string error;
    if (!Luac50Compile("return " + expression, "=seed", chunk, error)) {
        std::fprintf(stderr, "script_fuzz_seeds: %s\n", error.c_str());
        return {};
    }
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "=seed") != 0 ||
        lua_pcall(L, 0, 1, 0) != 0) {
        std::fprintf(stderr, "script_fuzz_seeds: %s\n", lua_tostring(L, -1));
        lua_settop(L, 0);
        return {};
    }
    Bytes out(LuaRuntimeBase::SerializeTable(L, nullptr, allowPointers));
    LuaRuntimeBase::SerializeTable(L, out.data(), allowPointers);
    lua_settop(L, 0);
    return out;
}

bool WriteTableSeeds(const std::string& folder) {
    // The stored forms of {x = 5}, {Time = 1.5}, {done = true}, {lap = {n = 300}} and {}.
    const Bytes stored[] = {
        {0x43, 0x78, 0x00, 0x35, 0x05, 0x00},
        {0x47, 0x9C, 0xA6, 0x56, 0x00, 0x31, 0x3F, 0xC0, 0x00, 0x00, 0x00},
        {0x47, 0xE4, 0xB9, 0x02, 0x00, 0x19, 0x00},
        {0x47, 0x2C, 0x40, 0x00, 0x51, 0x43, 0x6E, 0x00, 0x31, 0x43, 0x96, 0x00, 0x00, 0x00, 0x00},
        {0x00},
    };
    bool ok = true;
    int n = 0;
    for (const Bytes& b : stored) ok = kltools::WriteFileBytes(folder + "/stored" + std::to_string(n++), b) && ok;

    SeedRuntime* runtime = new SeedRuntime(4 * LuaRuntimeBase::kDefaultPoolSize);
    LuaRuntimeBase::Start(runtime);
    lua_State* L = runtime->GetState();
    luaL_newmetatable(L, "GRuntimeInstance");
    lua_settop(L, 0);
    const struct {
        const char* mName;
        const char* mTable;
        bool mPointers;
    } written[] = {
        {"vars", "{deliveries = 3, Time = 12.25, name = 'world', done = false, [1] = -7, [2] = 128, lap = 0.5}", false},
        {"nested", "{laps = {1.5, 2, 3}, best = {lap = {n = 300, who = 'player'}}, flags = {done = true}}", false},
        {"deep", "{a = {b = {c = {d = {e = {f = {g = {h = 'end'}}}}}}}}", false},
        {"plain_keys", "{Time = 2, a1 = 'digit', [true] = 1, [-128] = 127}", true},
    };
    for (const auto& w : written) {
        const Bytes b = Written(L, w.mTable, w.mPointers);
        ok = !b.empty() && kltools::WriteFileBytes(folder + "/" + w.mName, b) && ok;
    }
    // A box with its metatable, as a saved activity's variables may hold one.
    lua_newtable(L);
    lua_pushstring(L, "box");
    u8* box = static_cast<u8*>(lua_newuserdata(L, 4));
    for (int i = 0; i < 4; ++i) box[i] = u8(i + 1);
    luaL_getmetatable(L, "GRuntimeInstance");
    lua_setmetatable(L, -2);
    lua_settable(L, -3);
    Bytes boxed(LuaRuntimeBase::SerializeTable(L, nullptr, true));
    LuaRuntimeBase::SerializeTable(L, boxed.data(), true);
    ok = kltools::WriteFileBytes(folder + "/userdata", boxed) && ok;
    lua_settop(L, 0);
    return ok;
}

bool WriteChunkSeeds(const std::string& folder) {
    Bytes chunk;
    std::string error;
    if (!Luac50Compile(kltools::SampleWorldHandlerSource(), "=freeroam", chunk, error)) {
        std::fprintf(stderr, "script_fuzz_seeds: %s\n", error.c_str());
        return false;
    }
    // Enough statements that the chunk is larger than a page once unpacked.
    std::string big = "function h_00000001(activity, message, vars) local t = 0\n";
    for (int i = 0; i < 200; ++i) big += "t = t + (vars.v" + std::to_string(i) + " or " + std::to_string(i) + ")\n";
    big += "vars.total = t end";
    Bytes large;
    if (!Luac50Compile(big, "=large", large, error) || large.size() <= 4096) {
        std::fprintf(stderr, "script_fuzz_seeds: the large handler: %s\n", error.c_str());
        return false;
    }
    // The start line's and the roaming handlers, packed as the disc carries them.
    for (const kltools::SampleWorldHandler& h : kltools::SampleWorldHandlers()) {
        Bytes code;
        if (!Luac50Compile(h.mSource, "=freeroam", code, error) ||
            !kltools::WriteFileBytes(folder + "/" + h.mName, kltools::LZCompressBytes(code))) {
            std::fprintf(stderr, "script_fuzz_seeds: %s: %s\n", h.mName, error.c_str());
            return false;
        }
    }
    return kltools::WriteFileBytes(folder + "/world_plain", chunk) &&
           kltools::WriteFileBytes(folder + "/world_packed", kltools::LZCompressBytes(chunk)) &&
           kltools::WriteFileBytes(folder + "/large_packed", kltools::LZCompressBytes(large));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: script_fuzz_seeds <table stream folder> <handler chunk folder>\n");
        return 1;
    }
    return WriteTableSeeds(argv[1]) && WriteChunkSeeds(argv[2]) ? 0 : 1;
}
