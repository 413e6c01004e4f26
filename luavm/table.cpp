// Tables: an array part for the keys 1..n and a hash part of chained nodes
// kept in one power-of-two block, colliding keys placed in free nodes of the
// same block (a key not in its main position is moved out when its owner comes).
// When no node is free the table is rehashed: the array part takes the
// largest n for which more than half of 1..n are in use.
#include <cstring>

#include "luavm/luavm_internal.h"

namespace luavm {
namespace {

// The hash part of every table without one; never written.
Node sDummyNode = {{{nullptr}, LUA_TNIL}, {{nullptr}, LUA_TNIL, 0}};

constexpr int kMaxArrayBits = 26;  // array parts up to 2^26 slots
constexpr int kMaxNodeBits = 26;

inline bool IsDummy(const Table* t) { return t->mNode == &sDummyNode; }
// A table without a hash part and one with a single node both have mLogSizeNode 0; only the
// address tells them apart.
inline uint32_t NodeCount(const Table* t) { return IsDummy(t) ? 0u : 1u << t->mLogSizeNode; }
inline uint32_t NodeMask(const Table* t) { return (1u << t->mLogSizeNode) - 1; }

// NodeMask keeps just the low bits of a hash, so differences in the high bits have to be folded
// down first.
inline uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

inline uint32_t HashNumber(lua_Number n) {
    if (n == 0) return 0;  // +0 and -0 are one key
    uint32_t bits;
    std::memcpy(&bits, &n, sizeof bits);
    return Mix(bits);
}

inline uint32_t HashPointer(const void* p) {
    uintptr_t u = reinterpret_cast<uintptr_t>(p);
    // The shift by 3 drops low address bits that alignment tends to leave zero; the shift by 35
    // brings in the bits that the first cast cuts off.
    return Mix(static_cast<uint32_t>(u >> 3) ^ static_cast<uint32_t>(u >> 35));
}

inline Node* NodeAt(Table* t, uint32_t h) { return &t->mNode[h & NodeMask(t)]; }

Node* MainPosition(Table* t, int tt, const Value& v) {
    switch (tt) {
        case LUA_TNUMBER:
            return NodeAt(t, HashNumber(v.mNum));
        case LUA_TSTRING:
            return NodeAt(t, v.mStr->mHash);
        case LUA_TBOOLEAN:
            return NodeAt(t, static_cast<uint32_t>(v.mBool));
        default:
            return NodeAt(t, HashPointer(v.mPtr));
    }
}

// Strings fall under the pointer comparison, which is enough because equal strings are one object.
inline bool KeyEquals(const TKey* k, const TValue* key) {
    if (k->mTt != key->mTt) return false;
    switch (key->mTt) {
        case LUA_TNUMBER:
            return k->mV.mNum == key->mV.mNum;
        case LUA_TBOOLEAN:
            return k->mV.mBool == key->mV.mBool;
        default:
            return k->mV.mPtr == key->mV.mPtr;
    }
}

// mNext is a signed distance in nodes, with 0 ending the chain. A miss returns the address of
// kNilObject, and callers compare that address to tell an absent key from a present one whose
// value is nil.
const TValue* GetGeneric(Table* t, const TValue* key) {
    Node* n = MainPosition(t, key->mTt, key->mV);
    for (;;) {
        if (KeyEquals(&n->mKey, key)) return &n->mVal;
        if (n->mKey.mNext == 0) return &kNilObject;
        n += n->mKey.mNext;
    }
}

const TValue* GetNumberKey(Table* t, lua_Number nk) {
    Node* n = NodeAt(t, HashNumber(nk));
    for (;;) {
        if (n->mKey.mTt == LUA_TNUMBER && n->mKey.mV.mNum == nk) return &n->mVal;
        if (n->mKey.mNext == 0) return &kNilObject;
        n += n->mKey.mNext;
    }
}

// mLastFree only moves down, so a node it has passed is not offered again until a rehash. A node
// whose value is nil but whose key is set does not count as free, because a chain may still run
// through it.
Node* GetFreePos(Table* t) {
    while (t->mLastFree > t->mNode) {
        --t->mLastFree;
        if (t->mLastFree->mKey.mTt == LUA_TNIL) return t->mLastFree;
    }
    return nullptr;
}

// Puts a key that is not in the table into the hash part; null when no node is free.
TValue* InsertKey(Table* t, const TValue* key) {
    Node* mp = MainPosition(t, key->mTt, key->mV);
    // A main position with a nil value is taken over even if an old key is left in it; its mNext
    // stays, so the nodes behind it remain reachable. For the dummy node GetFreePos finds nothing,
    // which forces a rehash.
    if (!IsNil(&mp->mVal) || IsDummy(t)) {
        Node* n = GetFreePos(t);
        if (n == nullptr) return nullptr;
        Node* othern = MainPosition(t, mp->mKey.mTt, mp->mKey.mV);
        if (othern != mp) {
            // The occupant is not in its main position: move it to the free node.
            while (othern + othern->mKey.mNext != mp) othern += othern->mKey.mNext;
            // Say the occupant sits in node 5, its chain starts at node 2 and node 3 is free: the
            // link in node 2 changes from +3 to +1.
            othern->mKey.mNext = static_cast<int32_t>(n - othern);
            *n = *mp;
            if (mp->mKey.mNext != 0) {
                // The copied distance was counted from mp. A link of +2 from node 5 leads to node
                // 7, so from node 3 it becomes 2 + (5 - 3) = 4.
                n->mKey.mNext += static_cast<int32_t>(mp - n);
                mp->mKey.mNext = 0;
            }
            SetNil(&mp->mVal);
        } else {
            // The occupant owns this main position: the new key goes to the free node.
            n->mKey.mNext = mp->mKey.mNext != 0 ? static_cast<int32_t>(mp + mp->mKey.mNext - n) : 0;
            // The new node is linked right behind the owner: if node 5 led to node 7 and node 3 is
            // free, the chain becomes 5, 3, 7.
            mp->mKey.mNext = static_cast<int32_t>(n - mp);
            mp = n;
        }
    }
    // Only the key is written. The value is still nil, and the node counts as empty until the
    // caller stores something through the returned pointer.
    mp->mKey.mV = key->mV;
    mp->mKey.mTt = key->mTt;
    return &mp->mVal;
}

// ---- Rehash ----
inline int CeilLog2(uint32_t x) {  // x >= 1
    // Rounds up: 1 gives 0, 2 gives 1, 3 and 4 give 2, 5 gives 3.
    int l = 0;
    while ((1u << l) < x) ++l;
    return l;
}

// nums[i] counts integer keys k with 2^(i-1) < k <= 2^i (nums[0]: k = 1).
void CountIntKey(lua_Number n, uint32_t* nums, uint32_t* total) {
    int k;
    // Fractions, keys below 1 and keys above 2^26 can live only in the hash part, so they do not
    // influence the array size.
    if (!NumberToInt(n, &k) || k < 1 || k > (1 << kMaxArrayBits)) return;
    ++nums[CeilLog2(static_cast<uint32_t>(k))];
    ++*total;
}

uint32_t CountArray(const Table* t, uint32_t* nums) {
    uint32_t total = 0;
    for (uint32_t i = 0; i < t->mSizeArray; ++i) {
        if (IsNil(&t->mArray[i])) continue;
        ++nums[CeilLog2(i + 1)];
        ++total;
    }
    return total;
}

// The largest power of two n such that more than n/2 of the keys 1..n are in
// use; *inArray receives how many keys that puts into the array part.
uint32_t OptimalArraySize(const uint32_t* nums, uint32_t intKeys, uint32_t* inArray) {
    // For the keys 1, 2, 3, 4 and 10, size 4 holds 4 keys, more than 2, and is kept. Size 8 also
    // holds 4, which is not more than 4, so the result is 4 and key 10 goes to the hash part.
    uint32_t best = 0, bestCount = 0, count = 0;
    for (int i = 0; i <= kMaxArrayBits; ++i) {
        uint32_t twotoi = 1u << i;
        // Even if all integer keys fitted below this size they would not fill more than half of
        // it, and larger sizes are worse.
        if (twotoi / 2 >= intKeys) break;
        count += nums[i];
        if (count > twotoi / 2) {
            best = twotoi;
            bestCount = count;
        }
    }
    *inArray = bestCount;
    return best;
}

void GrowArray(lua_State* L, Table* t, uint32_t size) {
    // Resize can lower mSizeArray without giving memory back, so the block may already be large
    // enough. The regained slots still hold old values and must be set to nil.
    if (size <= t->mArrayCap) {
        for (uint32_t i = t->mSizeArray; i < size; ++i) SetNil(&t->mArray[i]);
        t->mSizeArray = size;
        return;
    }
    t->mArray = static_cast<TValue*>(
        MemReallocVector(L, t->mArray, t->mArrayCap, size, sizeof(TValue), LUA_ALLOC_TOBJECT));
    t->mArrayCap = size;
    for (uint32_t i = t->mSizeArray; i < size; ++i) SetNil(&t->mArray[i]);
    t->mSizeArray = size;
}

Node* NewNodeVector(lua_State* L, int lsize) {
    uint32_t size = 1u << lsize;
    Node* nodes = MemNewVector<Node>(L, size, LUA_ALLOC_NODE);
    for (uint32_t i = 0; i < size; ++i) {
        SetNil(&nodes[i].mVal);
        nodes[i].mKey.mTt = LUA_TNIL;
        nodes[i].mKey.mV.mPtr = nullptr;
        nodes[i].mKey.mNext = 0;
    }
    return nodes;
}

void Resize(lua_State* L, Table* t, uint32_t nasize, uint32_t nhsize) {
    // Every allocation comes first, so that a memory error leaves the table whole.
    if (nasize > t->mSizeArray) GrowArray(L, t, nasize);
    // The node count is rounded up to a power of two: 5 entries get 2^3 = 8 nodes.
    int lsize = nhsize == 0 ? 0 : CeilLog2(nhsize);
    if (lsize > kMaxNodeBits) RunError(L, "table overflow");
    Node* newNodes = nhsize == 0 ? &sDummyNode : NewNodeVector(L, lsize);

    Node* oldNodes = t->mNode;
    uint32_t oldCount = NodeCount(t);
    int oldLog = t->mLogSizeNode;
    // Installed before anything is moved, because InsertKey and TableGet below work on the table's
    // current nodes.
    t->mNode = newNodes;
    t->mLogSizeNode = static_cast<uint8_t>(lsize);
    t->mLastFree = nhsize == 0 ? newNodes : newNodes + (1u << lsize);

    // Values above the new size move to the hash part under their index plus one. The block keeps
    // its capacity, which mArrayCap still records.
    if (nasize < t->mSizeArray) {
        uint32_t oldsize = t->mSizeArray;
        t->mSizeArray = nasize;
        for (uint32_t i = nasize; i < oldsize; ++i) {
            if (IsNil(&t->mArray[i])) continue;
            TValue key;
            SetNumber(&key, static_cast<lua_Number>(i + 1));
            *InsertKey(t, &key) = t->mArray[i];
        }
    }
    for (uint32_t i = 0; i < oldCount; ++i) {
        Node* old = &oldNodes[i];
        // Entries set to nil are dropped here; this is how their nodes are reclaimed.
        if (IsNil(&old->mVal)) continue;
        TValue key;
        key.mV = old->mKey.mV;
        key.mTt = old->mKey.mTt;
        // An integer key that now falls within the array part is found there, as a slot that
        // exists though it is nil. Other keys give kNilObject and need a node.
        TValue* slot = const_cast<TValue*>(TableGet(t, &key));
        if (slot == &kNilObject) slot = InsertKey(t, &key);
        *slot = old->mVal;
    }
    // Freed last, since the loop copies from it, and with the old size because mLogSizeNode has
    // been overwritten.
    if (oldNodes != &sDummyNode) MemFreeVector(L, oldNodes, 1u << oldLog, LUA_ALLOC_NODE);
}

// With 1 to 4 in the array part, no nodes and 5 as the new key, there are 5 integer keys. Size 8
// holds 5 of them, more than half, so the array grows to 8 and the hash part stays empty.
void Rehash(lua_State* L, Table* t, const TValue* extraKey) {
    uint32_t nums[kMaxArrayBits + 1] = {};
    uint32_t intKeys = CountArray(t, nums);
    uint32_t total = intKeys;
    uint32_t nodes = NodeCount(t);
    for (uint32_t i = 0; i < nodes; ++i) {
        Node* n = &t->mNode[i];
        if (IsNil(&n->mVal)) continue;
        if (n->mKey.mTt == LUA_TNUMBER) CountIntKey(n->mKey.mV.mNum, nums, &intKeys);
        ++total;
    }
    if (extraKey->mTt == LUA_TNUMBER) CountIntKey(extraKey->mV.mNum, nums, &intKeys);
    // The new key is counted whatever its type, so that the resized table has a place for it.
    ++total;
    uint32_t inArray;
    uint32_t nasize = OptimalArraySize(nums, intKeys, &inArray);
    Resize(L, t, nasize, total - inArray);
}

TValue* NewKey(lua_State* L, Table* t, const TValue* key) {
    if (key->mTt == LUA_TNIL) RunError(L, "table index is nil");
    // NaN differs from itself, so no lookup could find such an entry again.
    if (key->mTt == LUA_TNUMBER && key->mV.mNum != key->mV.mNum) RunError(L, "table index is NaN");
    TValue* slot = InsertKey(t, key);
    if (slot) return slot;
    TValue k = *key;  // the key may live in the table being resized
    Rehash(L, t, &k);
    // After the rehash the key may have a slot in the array part, and it must then not be put into
    // a node as well.
    slot = const_cast<TValue*>(TableGet(t, &k));
    if (slot != &kNilObject) return slot;
    return InsertKey(t, &k);
}

}  // namespace

Table* TableNew(lua_State* L, int narray, int lognode) {
    Table* t = static_cast<Table*>(MemAlloc(L, sizeof(Table), LUA_ALLOC_TABLE));
    LinkObject(L, &t->mHdr, LUA_TTABLE);
    t->mFlags = 0xFF;
    t->mLogSizeNode = 0;
    t->mSizeArray = 0;
    t->mArrayCap = 0;
    t->mMetatable = nullptr;
    t->mArray = nullptr;
    t->mNode = &sDummyNode;
    t->mLastFree = &sDummyNode;
    if (narray > (1 << 20)) narray = 1 << 20;  // sizes are hints: keep a hostile hint small
    if (lognode > 20) lognode = 20;
    // The table is already complete with empty parts, so an error in this or the next allocation
    // leaves one that TableFree can handle.
    if (narray > 0) GrowArray(L, t, static_cast<uint32_t>(narray));
    if (lognode > 0) {
        t->mNode = NewNodeVector(L, lognode);
        t->mLogSizeNode = static_cast<uint8_t>(lognode);
        t->mLastFree = t->mNode + (1u << lognode);
    }
    return t;
}

void TableFree(lua_State* L, Table* t) {
    // The dummy node is one static object shared between tables and must not go to the hooks.
    if (!IsDummy(t)) MemFreeVector(L, t->mNode, 1u << t->mLogSizeNode, LUA_ALLOC_NODE);
    // Sized by mArrayCap, since mSizeArray may be smaller than the block.
    if (t->mArray) MemFreeVector(L, t->mArray, t->mArrayCap, LUA_ALLOC_TOBJECT);
    MemFree(L, t, sizeof(Table), LUA_ALLOC_TABLE);
}

const TValue* TableGetNum(Table* t, int key) {
    // One unsigned comparison covers both ends: key 0 wraps to 0xFFFFFFFF and negative keys also
    // become huge, so they fall through to the hash part.
    if (static_cast<uint32_t>(key) - 1u < t->mSizeArray) return &t->mArray[key - 1];
    return GetNumberKey(t, static_cast<lua_Number>(key));
}

const TValue* TableGetStr(Table* t, TString* key) {
    Node* n = NodeAt(t, key->mHash);
    for (;;) {
        if (n->mKey.mTt == LUA_TSTRING && n->mKey.mV.mStr == key) return &n->mVal;
        if (n->mKey.mNext == 0) return &kNilObject;
        n += n->mKey.mNext;
    }
}

const TValue* TableGet(Table* t, const TValue* key) {
    switch (key->mTt) {
        case LUA_TNIL:
            return &kNilObject;
        case LUA_TSTRING:
            return TableGetStr(t, key->mV.mStr);
        case LUA_TNUMBER: {
            int k;
            // Numbers with an integer value must go this way, as their entry may be in the array
            // part.
            if (NumberToInt(key->mV.mNum, &k)) return TableGetNum(t, k);
            return GetNumberKey(t, key->mV.mNum);
        }
        default:
            return GetGeneric(t, key);
    }
}

// The caller must store through the returned pointer before adding another key, because a rehash
// moves the slots. A present key with a nil value gets its old slot back.
TValue* TableSet(lua_State* L, Table* t, const TValue* key) {
    const TValue* p = TableGet(t, key);
    t->mFlags = 0;
    if (p != &kNilObject) return const_cast<TValue*>(p);
    return NewKey(L, t, key);
}

// Leaves mFlags alone, unlike the two other setters: a number key cannot be a metamethod name.
TValue* TableSetNum(lua_State* L, Table* t, int key) {
    const TValue* p = TableGetNum(t, key);
    if (p != &kNilObject) return const_cast<TValue*>(p);
    TValue k;
    SetNumber(&k, static_cast<lua_Number>(key));
    return NewKey(L, t, &k);
}

TValue* TableSetStr(lua_State* L, Table* t, TString* key) {
    const TValue* p = TableGetStr(t, key);
    t->mFlags = 0;
    if (p != &kNilObject) return const_cast<TValue*>(p);
    TValue k;
    SetString(&k, key);
    return NewKey(L, t, &k);
}

// Replaces key and the slot after it with the next pair, array part first, then nodes in block
// order. No state is kept between calls; the position is worked out again from the key.
bool TableNext(lua_State* L, Table* t, StkId key) {
    uint32_t i;  // the position after the given key
    int k;
    if (IsNil(key)) {
        i = 0;
    } else if (IsNumber(key) && NumberToInt(key->mV.mNum, &k) && k >= 1 && static_cast<uint32_t>(k) <= t->mSizeArray) {
        // Key k sits at index k - 1, so k is already the index of the next slot.
        i = static_cast<uint32_t>(k);
    } else {
        const TValue* v = TableGet(t, key);
        // Setting a visited entry to nil during a traversal is fine, because its node keeps the
        // key and is still found here.
        if (v == &kNilObject || IsDummy(t)) RunError(L, "invalid key to `next'");
        const Node* n = reinterpret_cast<const Node*>(v);  // the value is the node's first member
        // Nodes are numbered after the array: with 4 array slots, node 2 gives 4 + 2 + 1 = 7, and
        // the loop below turns that back into node 3.
        i = t->mSizeArray + static_cast<uint32_t>(n - t->mNode) + 1;
    }
    for (; i < t->mSizeArray; ++i) {
        if (IsNil(&t->mArray[i])) continue;
        SetNumber(key, static_cast<lua_Number>(i + 1));
        key[1] = t->mArray[i];
        return true;
    }
    uint32_t nodes = NodeCount(t);
    for (i -= t->mSizeArray; i < nodes; ++i) {
        Node* n = &t->mNode[i];
        if (IsNil(&n->mVal)) continue;
        key->mV = n->mKey.mV;
        key->mTt = n->mKey.mTt;
        key[1] = n->mVal;
        return true;
    }
    return false;
}

}  // namespace luavm
