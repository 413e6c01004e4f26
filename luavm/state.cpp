// Opening and closing a state, and growing its value stack and call records
// (every pointer into a moved block is corrected).
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// Metamethod names, in TagMethod order.
constexpr const char* kTmNames[TM_N] = {"__index", "__newindex", "__gc", "__mode", "__eq",  "__add",    "__sub", "__mul",
                                        "__div",   "__pow",      "__unm", "__lt",  "__le", "__concat", "__call"};

// Shifts p by the distance between the two blocks: with from 0x1000 and to 0x5000, 0x1020 becomes
// 0x5020. The sum is done on integers because p still points into the old block.
inline StkId Moved(StkId p, uintptr_t from, uintptr_t to) {
    return reinterpret_cast<StkId>(reinterpret_cast<uintptr_t>(p) - from + to);
}

// Runs under RawRunProtected from lua_open, so an error raised at any step here ends in CloseState
// on a half-built state.
void OpenState(lua_State* L, void*) {
    GlobalState* g = G(L);
    // The stack: slot 0 is the (empty) function of the base call record.
    int size = kBasicStackSize + kExtraStack;
    L->mStack = MemNewVector<TValue>(L, size, LUA_ALLOC_TOBJECT);
    L->mStackSize = size;
    for (int i = 0; i < size; ++i) SetNil(&L->mStack[i]);
    L->mStackLast = L->mStack + (size - kExtraStack) - 1;
    L->mBaseCi = MemNewVector<CallInfo>(L, kBasicCiSize, LUA_ALLOC_CALLINFO);
    std::memset(L->mBaseCi, 0, sizeof(CallInfo) * kBasicCiSize);
    L->mSizeCi = kBasicCiSize;
    L->mEndCi = L->mBaseCi + kBasicCiSize - 1;
    L->mCi = L->mBaseCi;
    L->mCi->mFunc = L->mStack;
    L->mTop = L->mStack + 1;
    L->mBase = L->mCi->mBase = L->mTop;
    L->mCi->mTop = L->mTop + LUA_MINSTACK;
    L->mCi->mNResults = LUA_MULTRET;

    // Must come before the first StringNew, which reads mHash and masks the hash with mSize - 1;
    // that mask also needs a power of two.
    StringTableResize(L, 32);
    g->mMemErrMsg = StringNew(L, "not enough memory");
    g->mErrErrMsg = StringNew(L, "error in error handling");
    for (int i = 0; i < TM_N; ++i) g->mTmName[i] = StringNew(L, kTmNames[i]);
    SetTable(&L->mGt, TableNew(L, 0, 0));
    SetTable(&g->mRegistry, TableNew(L, 0, 0));
}

// Gives every block of the state back through the hooks.
void CloseState(lua_State* L) {
    GlobalState* g = G(L);
    ObjHeader* o = g->mRootObj;
    while (o) {
        // Read before the object is freed, since the link lives inside it.
        ObjHeader* next = o->mNextObj;
        switch (o->mType) {
            case LUA_TTABLE:
                TableFree(L, reinterpret_cast<Table*>(o));
                break;
            case LUA_TFUNCTION:
                ClosureFree(L, reinterpret_cast<Closure*>(o));
                break;
            case LUA_TUSERDATA:
                UdataFree(L, reinterpret_cast<Udata*>(o));
                break;
            case kTypeProto:
                ProtoFree(L, reinterpret_cast<Proto*>(o));
                break;
            case kTypeUpval:
                UpvalFree(L, reinterpret_cast<UpVal*>(o));
                break;
            default:
                break;
        }
        o = next;
    }
    g->mRootObj = nullptr;
    // Strings hang on the chains of the string table, not on the list walked above. mHash is still
    // null when opening failed before the table was made.
    if (g->mStrt.mHash) StringTableFreeAll(L);
    MemFree(L, g->mBuff.mData, g->mBuff.mSize, LUA_ALLOC_CHAR);
    MemFreeVector(L, L->mBaseCi, L->mSizeCi, LUA_ALLOC_CALLINFO);
    MemFreeVector(L, L->mStack, L->mStackSize, LUA_ALLOC_TOBJECT);
    // The two blocks made without a state go back without one.
    lua_FreeHook release = g->mFree;
    // The hook was copied to a local because this call frees g, which holds it.
    release(nullptr, g, sizeof(GlobalState), LUA_ALLOC_GLOBALSTATE);
    release(nullptr, L, sizeof(lua_State), LUA_ALLOC_STATE);
}

}  // namespace

// newsize is the offset of mStackLast; the block itself gets 1 + kExtraStack slots more. A StkId
// that a caller keeps across this call is stale once the block has moved.
void ReallocStack(lua_State* L, int newsize) {
    int realsize = newsize + 1 + kExtraStack;
    uintptr_t from = reinterpret_cast<uintptr_t>(L->mStack);
    StkId newstack = static_cast<StkId>(
        MemReallocVector(L, L->mStack, L->mStackSize, realsize, sizeof(TValue), LUA_ALLOC_TOBJECT));
    for (int i = L->mStackSize; i < realsize; ++i) SetNil(&newstack[i]);
    uintptr_t to = reinterpret_cast<uintptr_t>(newstack);
    L->mStack = newstack;
    L->mStackSize = realsize;
    L->mStackLast = newstack + newsize;
    if (from == to) return;
    L->mTop = Moved(L->mTop, from, to);
    L->mBase = Moved(L->mBase, from, to);
    for (UpVal* uv = L->mOpenUpval; uv; uv = uv->mNextOpen) uv->mV = Moved(uv->mV, from, to);
    // Records after mCi keep their old addresses, so they must be filled again before use.
    for (CallInfo* ci = L->mBaseCi; ci <= L->mCi; ++ci) {
        ci->mFunc = Moved(ci->mFunc, from, to);
        ci->mBase = Moved(ci->mBase, from, to);
        ci->mTop = Moved(ci->mTop, from, to);
    }
}

void GrowStack(lua_State* L, int n) {
    constexpr int kMaxStackSlots = 1000000;
    int size = L->mStackSize;
    // Doubles unless n is larger than the whole stack: a size of 50 becomes 100 for n = 10, but
    // 130 for n = 80.
    int want = n <= size ? 2 * size : size + n;
    if (want > kMaxStackSlots) {
        // Undoes the sum in ReallocStack to get the last newsize. After one overflow that is above
        // the limit, so a second one throws at once instead of growing again.
        if (size - kExtraStack - 1 >= kMaxStackSlots) Throw(L, LUA_ERRERR);  // overflow while reporting it
        ReallocStack(L, kMaxStackSlots + 2 * LUA_MINSTACK);  // room to raise and handle the error
        RunError(L, "stack overflow");
    }
    ReallocStack(L, want);
}

// The current record is carried over as an index because the block may move, so newsize must be
// greater than that index. mEndCi is the last record itself, not one past it.
void ReallocCi(lua_State* L, int newsize) {
    CallInfo* old = L->mBaseCi;
    ptrdiff_t cur = L->mCi - old;
    CallInfo* ci = static_cast<CallInfo*>(
        MemReallocVector(L, old, L->mSizeCi, newsize, sizeof(CallInfo), LUA_ALLOC_CALLINFO));
    L->mBaseCi = ci;
    L->mSizeCi = newsize;
    L->mCi = ci + cur;
    L->mEndCi = ci + newsize - 1;
}

}  // namespace luavm

using namespace luavm;

lua_State* lua_open(void) {
    lua_State* L = static_cast<lua_State*>(MemRealloc(nullptr, nullptr, 0, sizeof(lua_State), LUA_ALLOC_STATE));
    if (L == nullptr) return nullptr;
    // CloseState relies on these zeros after a failed opening: a null mRootObj ends its loop and a
    // null mHash skips the string table.
    std::memset(L, 0, sizeof(lua_State));
    L->mHdr.mType = LUA_TTHREAD;
    SetNil(&L->mGt);
    GlobalState* g = static_cast<GlobalState*>(MemRealloc(nullptr, nullptr, 0, sizeof(GlobalState), LUA_ALLOC_GLOBALSTATE));
    if (g == nullptr) {
        CurrentFreeHook()(nullptr, L, sizeof(lua_State), LUA_ALLOC_STATE);
        return nullptr;
    }
    std::memset(g, 0, sizeof(GlobalState));
    InstallHooks(g);
    SetNil(&g->mRegistry);
    g->mMainThread = L;
    g->mGcThreshold = 4 * 1024 * 1024;
    // Both blocks were made before there was a GlobalState to count them in.
    g->mNBlocks = sizeof(lua_State) + sizeof(GlobalState);
    L->mG = g;
    if (RawRunProtected(L, OpenState, nullptr) != 0) {
        CloseState(L);
        return nullptr;
    }
    return L;
}

void lua_close(lua_State* L) {
    if (L == nullptr) return;
    // Done first, while the stack that open upvalues point into still exists.
    CloseUpvals(L, L->mStack);
    CloseState(L);
}
