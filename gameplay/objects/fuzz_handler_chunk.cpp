// Fuzz target: a handler's stored chunk from arbitrary bytes, plain or with an
// LZ header, through decompression and the VM's loader.
#include "foundation/memory/heap.h"
#include "gameplay/objects/activities.h"
#include "script/runtime/lua_runtime.h"

#include <cstddef>
#include <cstdint>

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
    if (size == 0 || size > (1u << 20)) return 0;
    GHandler::RunChunk(State(), data, u32(size));
    LuaRuntimeBase::mObj->ResetHeap();
    return 0;
}
