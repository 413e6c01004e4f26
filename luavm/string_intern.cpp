// The string table: every string of a state exists once, so that string
// equality is identity and a string's hash is computed only when it is made.
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// Long strings are hashed on at most about 32 of their characters.
uint32_t HashText(const char* s, size_t len) {
    uint32_t h = 0x811C9DC5u ^ static_cast<uint32_t>(len);
    // Up to 31 characters the step is 1 and all are hashed; 100 characters give step 4 and 25 of
    // them. The walk starts at the end, so the last character counts whatever the length.
    size_t step = (len >> 5) + 1;
    for (size_t i = len; i >= step; i -= step) {
        h ^= static_cast<uint8_t>(s[i - 1]);
        h *= 0x01000193u;
    }
    return h;
}

}  // namespace

// Relinks the same TString blocks by their stored hashes, so pointers to strings stay valid.
// newsize must be a power of two.
void StringTableResize(lua_State* L, uint32_t newsize) {
    StringTable* tb = &G(L)->mStrt;
    // Allocated before a chain is touched, so an error here leaves the old table usable.
    TString** newhash = MemNewVector<TString*>(L, newsize, LUA_ALLOC_GCOBJECTPTR);
    for (uint32_t i = 0; i < newsize; ++i) newhash[i] = nullptr;
    for (uint32_t i = 0; i < tb->mSize; ++i) {
        TString* p = tb->mHash[i];
        while (p) {
            TString* next = reinterpret_cast<TString*>(p->mHdr.mNextObj);
            // A hash of 37 sits in slot 5 of 32 and moves to slot 37 of 64.
            uint32_t h = p->mHash & (newsize - 1);
            p->mHdr.mNextObj = reinterpret_cast<ObjHeader*>(newhash[h]);
            newhash[h] = p;
            p = next;
        }
    }
    MemFreeVector(L, tb->mHash, tb->mSize, LUA_ALLOC_GCOBJECTPTR);
    tb->mHash = newhash;
    tb->mSize = newsize;
}

TString* StringNew(lua_State* L, const char* s, size_t len) {
    StringTable* tb = &G(L)->mStrt;
    uint32_t h = HashText(s, len);
    for (TString* p = tb->mHash[h & (tb->mSize - 1)]; p; p = reinterpret_cast<TString*>(p->mHdr.mNextObj)) {
        // Compares by length and bytes, so strings may contain zero bytes.
        if (p->mLen == len && std::memcmp(StrData(p), s, len) == 0) return p;
    }
    // Keeps the size sum below, with its terminator byte, from wrapping.
    if (len >= kMaxSizeT - sizeof(TString)) RunError(L, "memory allocation error: block too big");
    TString* ts = static_cast<TString*>(MemAlloc(L, sizeof(TString) + len + 1, LUA_ALLOC_CHAR));
    ts->mHdr.mType = LUA_TSTRING;
    ts->mHash = h;
    ts->mLen = static_cast<uint32_t>(len);
    std::memcpy(StrData(ts), s, len);
    StrData(ts)[len] = '\0';
    uint32_t slot = h & (tb->mSize - 1);
    ts->mHdr.mNextObj = reinterpret_cast<ObjHeader*>(tb->mHash[slot]);
    tb->mHash[slot] = ts;
    ++tb->mNuse;
    // The 33rd string turns 32 slots into 64. The new string is already linked, so it moves with
    // the others, and the upper bound keeps the doubled size within 32 bits.
    if (tb->mNuse > tb->mSize && tb->mSize <= 0x3FFFFFFFu) StringTableResize(L, tb->mSize * 2);
    return ts;
}

TString* StringNew(lua_State* L, const char* s) { return StringNew(L, s, std::strlen(s)); }

void StringTableFreeAll(lua_State* L) {
    StringTable* tb = &G(L)->mStrt;
    for (uint32_t i = 0; i < tb->mSize; ++i) {
        TString* p = tb->mHash[i];
        while (p) {
            TString* next = reinterpret_cast<TString*>(p->mHdr.mNextObj);
            // The size must match the one StringNew allocated, terminator included.
            MemFree(L, p, sizeof(TString) + p->mLen + 1, LUA_ALLOC_CHAR);
            p = next;
        }
    }
    MemFreeVector(L, tb->mHash, tb->mSize, LUA_ALLOC_GCOBJECTPTR);
    tb->mHash = nullptr;
    tb->mSize = 0;
    tb->mNuse = 0;
}

}  // namespace luavm
