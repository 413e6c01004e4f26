// The runtime's life: the pool and the VM's allocation hooks, the state with
// its globals lookup, the delivery depth, and the buffers the concrete
// runtime takes from the pooled heap.
#include "script/runtime/lua_runtime.h"

#include "foundation/memory/heap.h"
#include "luavm/lua.h"

#include <cstring>

LuaRuntimeBase* LuaRuntimeBase::mObj = nullptr;

namespace {

// Both hooks use mObj unchecked, so it must be set for as long as a state can allocate or free. A
// release is a resize to 0 bytes.
void* LuaResize(lua_State*, void* block, uint32_t oldSize, uint32_t newSize, LuaAllocType) {
    return LuaRuntimeBase::mObj->Resize(block, oldSize, newSize);
}

void LuaFree(lua_State*, void* block, uint32_t size, LuaAllocType) { LuaRuntimeBase::mObj->Resize(block, size, 0); }

} // namespace

// Only the sizes are stored here. AllocateMemoryPool is pure virtual and cannot reach the derived
// class during base construction, so the pool waits for InitializeInternalData.
LuaRuntimeBase::LuaRuntimeBase(u32 poolSize, u32 resetMargin) : mPoolSize(poolSize), mResetMargin(resetMargin) {}

void LuaRuntimeBase::InitializeInternalData() {
    mPoolStart = static_cast<u8*>(AllocateMemoryPool(mPoolSize));
    std::memset(mPoolStart, 0, mPoolSize);
    std::memset(mSmallFreeLists, 0, sizeof mSmallFreeLists);
    // Installed last, once the pool and the free lists are ready to serve a request.
    luaM_setallocator(LuaResize, LuaFree);
}

LuaRuntimeBase::~LuaRuntimeBase() {
    // Closing hands the VM's blocks back through the hooks, so the pool and its lists must still
    // exist at this point.
    if (mState != nullptr) lua_close(mState);
    mState = nullptr;
    // States opened later must not reach a runtime that is gone.
    luaM_setallocator(nullptr, nullptr);
    bFree(mPoolStart);
    mPoolStart = nullptr;
    mPoolSize = 0;
    FreeResetSnapshot();
    FreeEmergencyAllocations();
    mLargeFree.Clear();
}

void* LuaRuntimeBase::AllocateEmergencyMemory(u32 size) { return bMalloc(int(size), BMALLOC_LOW_END); }
void* LuaRuntimeBase::AllocateSnapshotCompressionBuffer(u32 size) { return bMalloc(int(size), BMALLOC_LOW_END); }
void* LuaRuntimeBase::AllocateSnapshotBuffer(u32 size) { return bMalloc(int(size), 0); }

void LuaRuntimeBase::Start(LuaRuntimeBase* runtime) {
    // Must come before CreateState: lua_open already allocates through the hooks, which go through
    // mObj.
    mObj = runtime;
    runtime->InitializeInternalData();
    runtime->CreateState();
}

void LuaRuntimeBase::CreateState() {
    mState = lua_open();
    lua_atpanic(mState, LuaPanic);
    lua_newtable(mState);
    lua_pushstring(mState, "__index");
    lua_pushcclosure(mState, HandleGlobalIndex, 0);
    // Pops the key and the closure and leaves the new table on top. The next call takes that table
    // as the metatable of the globals, so a lookup of a missing global ends up in
    // HandleGlobalIndex.
    lua_settable(mState, -3);
    lua_setmetatable(mState, LUA_GLOBALSINDEX);
    // The threshold is in kilobytes: 0x100000 is 1 GB, far above the default pool of 102,400
    // bytes, so normal script use does not start a collection.
    lua_setgcthreshold(mState, kGcThresholdKb);
}

// The count drops first because ResetHeap does nothing while a delivery is in progress. With a
// reset wanted, going from 2 to 1 leaves it pending and going from 1 to 0 runs it.
void LuaRuntimeBase::EndDelivery() {
    --mDeliveryDepth;
    if (mResetWanted && mDeliveryDepth < 1) ResetHeap();
}

void LuaRuntimeBase::ResetHeapWhenSafe() {
    if (mDeliveryDepth < 1)
        ResetHeap();
    else
        mResetWanted = true;
}

int LuaRuntimeBase::LuaPanic(lua_State* L) {
    DumpStack(L);
    return 0;
}

void LuaRuntime::Init(u32 poolSize, u32 resetMargin) { Start(new LuaRuntime(poolSize, resetMargin)); }

void LuaRuntime::Shutdown() {
    if (mObj == nullptr) return;
    // The state closes through the hooks, so mObj stays set until it is gone.
    delete mObj;
    mObj = nullptr;
}

void* LuaRuntime::operator new(std::size_t size) { return bMalloc(int(size), 0); }
// The base destructor is virtual, so deleting through mObj still ends here and matches the bMalloc
// above.
void LuaRuntime::operator delete(void* p) { bFree(p); }

// The base destructor releases the pool with bFree, so the block has to come from bMalloc.
void* LuaRuntime::AllocateMemoryPool(u32 size) { return bMalloc(int(size), 0); }
void* LuaRuntime::AllocateEmergencyMemory(u32 size) { return bMalloc(int(size), BMALLOC_LOW_END); }
void* LuaRuntime::AllocateSnapshotCompressionBuffer(u32 size) { return bMalloc(int(size), BMALLOC_LOW_END); }
void* LuaRuntime::AllocateSnapshotBuffer(u32 size) { return bMalloc(int(size), 0); }
