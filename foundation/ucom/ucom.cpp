// The sorted interface list of an object.
#include "foundation/ucom/ucom.h"

#include "foundation/memory/fast_mem.h"

#include <cstring>
#include <functional>

namespace UCOM {

namespace {
// Keeps an object's interfaces in one growing array sorted by the address of their id function, so
// that Find can use a binary search. Add and Remove both preserve that order. The list owns the
// array but not the interfaces, which it never frees.
const char kListName[] = "UCOM::Object::_IList";

bool IdLess(IIDFunc a, IIDFunc b) {
    // Compared as integers because the language leaves the order of unrelated function pointers
    // unspecified.
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}
} // namespace

Object::_IList::_IList(unsigned capacity) : mBegin(nullptr), mSize(0), mCapacity(capacity) {
    if (mCapacity != 0) mBegin = static_cast<_IPair*>(gFastMem.Alloc(mCapacity * unsigned(sizeof(_IPair)), kListName));
}

Object::_IList::~_IList() {
    if (mBegin != nullptr) gFastMem.Free(mBegin, mCapacity * unsigned(sizeof(_IPair)), kListName);
}

void Object::_IList::Grow() {
    const unsigned capacity = mCapacity == 0 ? 1 : mCapacity * 2;
    _IPair* fresh = static_cast<_IPair*>(gFastMem.Alloc(capacity * unsigned(sizeof(_IPair)), kListName));
    if (mSize != 0) std::memcpy(fresh, mBegin, mSize * sizeof(_IPair));
    // Free is given the size that was allocated, so mCapacity changes only afterwards. Capacities
    // go 0, 1, 2, 4.
    if (mBegin != nullptr) gFastMem.Free(mBegin, mCapacity * unsigned(sizeof(_IPair)), kListName);
    mBegin = fresh;
    mCapacity = capacity;
}

void Object::_IList::Add(IIDFunc id, IUnknown* iface) {
    // Upper bound: the first entry whose id is greater.
    unsigned lo = 0, hi = mSize;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (IdLess(id, mBegin[mid].mID)) hi = mid;
        else lo = mid + 1;
    }
    // lo is an index, so it stays valid when Grow moves the array.
    if (mSize == mCapacity) Grow();
    std::memmove(mBegin + lo + 1, mBegin + lo, (mSize - lo) * sizeof(_IPair));
    mBegin[lo] = _IPair{id, iface};
    ++mSize;
}

IUnknown* Object::_IList::Find(IIDFunc id) const {
    unsigned lo = 0, hi = mSize;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (IdLess(mBegin[mid].mID, id)) lo = mid + 1;
        else hi = mid;
    }
    // Equal ids keep the order they were added in, and the search stops at the first: with ids 10,
    // 20, 20, another 20 goes to index 3 while Find(20) returns index 1.
    return lo < mSize && mBegin[lo].mID == id ? mBegin[lo].mInterface : nullptr;
}

void Object::_IList::Remove(IUnknown* iface) {
    unsigned out = 0;
    for (unsigned i = 0; i < mSize; ++i)
        if (mBegin[i].mInterface != iface) mBegin[out++] = mBegin[i];
    // Every entry with this interface is gone and the rest keep their order; the capacity stays.
    mSize = out;
}

} // namespace UCOM
