// Fuzz target: script table streams from arbitrary bytes, read with and
// without pointers; an accepted stream is written again, measured and written.
#include "foundation/memory/heap.h"
#include "luavm/lua.h"
#include "script/runtime/lua_runtime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzRuntime : public LuaRuntimeBase {
public:
    using LuaRuntimeBase::LuaRuntimeBase;
    void* AllocateMemoryPool(u32 size) override { return bMalloc(int(size), 0); }
};

lua_State* State() {
    static FuzzRuntime* sRuntime = [] {
        auto* r = new FuzzRuntime(4 * LuaRuntimeBase::kDefaultPoolSize);
        LuaRuntimeBase::Start(r);
        r->TakeResetSnapshot();
        return r;
    }();
    return sRuntime->GetState();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = State();
    for (bool pointers : {false, true}) {
        const u32 n = LuaRuntimeBase::DeserializeTable(L, data, u32(size), pointers);
        if (n == 0) continue;
        std::vector<u8> out(LuaRuntimeBase::SerializeTable(L, nullptr, pointers));
        LuaRuntimeBase::SerializeTable(L, out.data(), pointers);
        lua_settop(L, 0);
    }
    LuaRuntimeBase::mObj->ResetHeap(); // the pool has no collector
    return 0;
}
