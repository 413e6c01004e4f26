// Function prototypes, closures, upvalues and full userdata: making them,
// sharing open upvalues between closures, closing them when their frame ends.
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// Builds and releases the VM's prototypes, closures, upvalues and full userdata. Each constructor
// takes one block through MemAlloc and links it into the state's object list. The free functions
// return the block with a size worked out from the object's own fields, and do not unlink it. Open
// upvalues are also chained on L->mOpenUpval, which FindUpval keeps ordered from highest slot to
// lowest so that CloseUpvals can work from the front.
MemSize CClosureSize(int n) { return sizeof(CClosure) + sizeof(TValue) * (n > 0 ? n - 1 : 0); }
// The struct already holds one upvalue pointer, so n = 3 adds two and n = 0 adds none.
MemSize LClosureSize(int n) { return sizeof(LClosure) + sizeof(UpVal*) * (n > 0 ? n - 1 : 0); }

}  // namespace

Proto* ProtoNew(lua_State* L) {
    Proto* p = static_cast<Proto*>(MemAlloc(L, sizeof(Proto), LUA_ALLOC_PROTO));
    // Must come before LinkObject, or it would wipe the type and list link.
    std::memset(p, 0, sizeof(Proto));
    LinkObject(L, &p->mHdr, kTypeProto);
    return p;
}

void ProtoFree(lua_State* L, Proto* p) {
    // The arrays go first because their pointers and counts are read from p.
    MemFreeVector(L, p->mCode, p->mSizeCode, LUA_ALLOC_INSTRUCTION);
    MemFreeVector(L, p->mP, p->mSizeP, LUA_ALLOC_PROTOPTR);
    MemFreeVector(L, p->mK, p->mSizeK, LUA_ALLOC_TOBJECT);
    MemFreeVector(L, p->mLineInfo, p->mSizeLineInfo, LUA_ALLOC_INT);
    MemFreeVector(L, p->mLocVars, p->mSizeLocVars, LUA_ALLOC_LOCVAR);
    MemFreeVector(L, p->mUpvalueNames, p->mSizeUpvalueNames, LUA_ALLOC_TSTRINGPTR);
    MemFree(L, p, sizeof(Proto), LUA_ALLOC_PROTO);
}

Closure* CClosureNew(lua_State* L, int nup, Table* env) {
    Closure* c = static_cast<Closure*>(MemAlloc(L, CClosureSize(nup), LUA_ALLOC_CLOSURE));
    LinkObject(L, &c->c.mHdr, LUA_TFUNCTION);
    c->c.mIsC = 1;
    c->c.mNumUp = static_cast<uint8_t>(nup);
    c->c.mEnv = env;
    c->c.mF = nullptr;
    for (int i = 0; i < nup; ++i) SetNil(&c->c.mUpvalue[i]);
    return c;
}

Closure* LClosureNew(lua_State* L, int nup, Table* env) {
    Closure* c = static_cast<Closure*>(MemAlloc(L, LClosureSize(nup), LUA_ALLOC_CLOSURE));
    LinkObject(L, &c->l.mHdr, LUA_TFUNCTION);
    c->l.mIsC = 0;
    // nup must fit in 8 bits: ClosureFree derives the block size from this count.
    c->l.mNumUp = static_cast<uint8_t>(nup);
    c->l.mEnv = env;
    c->l.mP = nullptr;
    for (int i = 0; i < nup; ++i) c->l.mUpvals[i] = nullptr;
    return c;
}

void ClosureFree(lua_State* L, Closure* c) {
    MemSize size = c->c.mIsC ? CClosureSize(c->c.mNumUp) : LClosureSize(c->l.mNumUp);
    MemFree(L, c, size, LUA_ALLOC_CLOSURE);
}

UpVal* FindUpval(lua_State* L, StkId level) {
    UpVal** pp = &L->mOpenUpval;
    // With open slots 9, 5 and 2, level 5 returns the second entry, while level 4 stops at 2 and
    // is linked in before it.
    while (*pp && (*pp)->mV >= level) {
        if ((*pp)->mV == level) return *pp;
        pp = &(*pp)->mNextOpen;
    }
    UpVal* uv = static_cast<UpVal*>(MemAlloc(L, sizeof(UpVal), LUA_ALLOC_UPVAL));
    LinkObject(L, &uv->mHdr, kTypeUpval);
    uv->mV = level;
    SetNil(&uv->mValue);
    uv->mNextOpen = *pp;
    *pp = uv;
    return uv;
}

void CloseUpvals(lua_State* L, StkId level) {
    while (L->mOpenUpval && L->mOpenUpval->mV >= level) {
        UpVal* uv = L->mOpenUpval;
        // The value is copied before mV is redirected, since mV is the way to the stack slot.
        // Closures reading through mV then need no change.
        uv->mValue = *uv->mV;
        uv->mV = &uv->mValue;
        L->mOpenUpval = uv->mNextOpen;
        uv->mNextOpen = nullptr;
    }
}

void UpvalFree(lua_State* L, UpVal* uv) { MemFree(L, uv, sizeof(UpVal), LUA_ALLOC_UPVAL); }

Udata* UdataNew(lua_State* L, MemSize size) {
    // Subtracting on the constant side keeps a huge size from wrapping the sum.
    if (size > kMaxSizeT - sizeof(Udata)) RunError(L, "memory allocation error: block too big");
    Udata* u = static_cast<Udata*>(MemAlloc(L, sizeof(Udata) + size, LUA_ALLOC_UDATA));
    LinkObject(L, &u->mHdr, LUA_TUSERDATA);
    u->mMetatable = nullptr;
    u->mLen = static_cast<uint32_t>(size);
    u->mPad = 0;
    return u;
}

void UdataFree(lua_State* L, Udata* u) { MemFree(L, u, sizeof(Udata) + u->mLen, LUA_ALLOC_UDATA); }

int ProtoLine(const Proto* p, int pc) {
    if (p->mLineInfo == nullptr || pc < 0 || pc >= p->mSizeLineInfo) return 0;
    return p->mLineInfo[pc];
}

const char* LocalName(const Proto* p, int localnumber, int pc) {
    // Stopping at the first later start relies on records sorted by mStartPc. For ranges 0-20, 2-6
    // and 4-15 (end excluded), local 2 at pc 10 is the third record.
    for (int i = 0; i < p->mSizeLocVars && p->mLocVars[i].mStartPc <= pc; ++i) {
        if (pc >= p->mLocVars[i].mEndPc) continue;  // not active
        if (--localnumber == 0) return p->mLocVars[i].mName ? StrData(p->mLocVars[i].mName) : nullptr;
    }
    return nullptr;
}

}  // namespace luavm
