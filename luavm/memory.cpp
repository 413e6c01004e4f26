// Block allocation of the script VM: every request goes through the two hooks
// with its tag, and the state's block counter follows every change.
#include <cstdlib>
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

void* DefaultResize(lua_State*, void* block, uint32_t, uint32_t newsize, LuaAllocType) {
    return std::realloc(block, newsize);
}

void DefaultFree(lua_State*, void* block, uint32_t, LuaAllocType) { std::free(block); }

// The pair for states opened next. Configuration, not VM data: each state
// copies it at open and uses its own copy from then on.
lua_ResizeHook sResize = DefaultResize;
lua_FreeHook sFree = DefaultFree;

}  // namespace

lua_ResizeHook CurrentResizeHook() { return sResize; }
lua_FreeHook CurrentFreeHook() { return sFree; }

void InstallHooks(GlobalState* g) {
    g->mResize = sResize;
    g->mFree = sFree;
}

void* MemRealloc(lua_State* L, void* block, MemSize oldsize, MemSize size, LuaAllocType tag) {
    lua_ResizeHook resize = L ? G(L)->mResize : sResize;
    lua_FreeHook release = L ? G(L)->mFree : sFree;
    if (size == 0) {
        if (block == nullptr) return nullptr;  // nothing to give back: the counter stays
        release(L, block, static_cast<uint32_t>(oldsize), tag);
        block = nullptr;
    } else if (size >= kMaxSizeT) {
        RunError(L, "memory allocation error: block too big");
    } else {
        block = resize(L, block, static_cast<uint32_t>(oldsize), static_cast<uint32_t>(size), tag);
        if (block == nullptr) {
            if (L) Throw(L, LUA_ERRMEM);
            return nullptr;  // no state yet
        }
    }
    if (L) {
        G(L)->mNBlocks -= oldsize;
        G(L)->mNBlocks += size;
    }
    return block;
}

void* MemReallocVector(lua_State* L, void* block, MemSize oldn, MemSize n, MemSize itemsize, LuaAllocType tag) {
    // Sizes past the hooks' range are refused by MemRealloc; the product cannot wrap.
    if (n > kMaxSizeT / itemsize) RunError(L, "memory allocation error: block too big");
    return MemRealloc(L, block, oldn * itemsize, n * itemsize, tag);
}

char* BufferReserve(lua_State* L, Buffer* b, MemSize n) {
    if (n > b->mSize) {
        if (n < 32) n = 32;
        b->mData = static_cast<char*>(MemRealloc(L, b->mData, b->mSize, n, LUA_ALLOC_CHAR));
        b->mSize = n;
    }
    return b->mData;
}

}  // namespace luavm

void luaM_setallocator(lua_ResizeHook resize, lua_FreeHook release) {
    if (resize == nullptr || release == nullptr) {
        luavm::sResize = luavm::DefaultResize;
        luavm::sFree = luavm::DefaultFree;
        return;
    }
    luavm::sResize = resize;
    luavm::sFree = release;
}

const char* luaM_gettypename(int tag) {
    static constexpr const char* kNames[] = {
        "INVALID",   "CHAR",  "INT",         "STATE",    "GLOBALSTATE", "TABLE",
        "TOBJECT",   "LOCVAR", "TSTRINGPTR", "GCOBJECTPTR", "INSTRUCTION", "CALLINFO",
        "CLOSURE",   "UPVAL", "PROTO",       "PROTOPTR", "UDATA",       "NODE",
    };
    if (tag < 1 || tag > LUA_ALLOC_NODE) return kNames[0];
    return kNames[tag];
}
