// UTL::Instanceable: every live T gets a handle that is never reused and can
// be found again by it; a handle whose object has gone finds nothing, so its
// users simply do nothing.
#pragma once
#include "foundation/utl/registry_cast.h"
#include "foundation/utl/vector.h"

#include <cstdint>
#include <type_traits>

namespace UTL {

struct _KeyedNode {
    uint32_t mKey;  // the handle
    void* mValue;   // the object (a T*)

    // The node whose key equals key in [first, last), sorted by ascending
    // unsigned key; null when there is none.
    static _KeyedNode* Search(_KeyedNode* first, _KeyedNode* last, uint32_t key);
};

// Handles are opaque pointer types (HSIMABLE__* and the like) or integers.
template <class Handle>
constexpr uint32_t HandleToKey(Handle h) {
    if constexpr (std::is_pointer_v<Handle>) return uint32_t(reinterpret_cast<uintptr_t>(h));
    else return uint32_t(h);
}
template <class Handle>
constexpr Handle KeyToHandle(uint32_t key) {
    if constexpr (std::is_pointer_v<Handle>) return reinterpret_cast<Handle>(uintptr_t(key));
    else return Handle(key);
}

// What a registry does with a T made while all N entries are taken: stop the
// program (the default: a registry that outgrows its room is a fault), or give
// it no handle, so it is found by none and stands for no one (a registry whose
// members are told of things by handle, where one more member than the room
// must still work without being told).
enum class WhenFull { kStop, kNoHandle };

template <class Handle, class T, unsigned N, WhenFull Full = WhenFull::kStop>
class Instanceable {
public:
    class _List : public FixedVector<_KeyedNode, N, 16> {
    public:
        constexpr _List() : FixedVector<_KeyedNode, N, 16>(kReserveAll) {}
    };

    static uint32_t _mHNext; // the last handle given; handles start at 1
    static _List _mList;     // sorted by handle, since handles only grow

    // Null for an object the full registry gave no handle.
    Handle GetInstanceHandle() const { return KeyToHandle<Handle>(mHandle); }

    // The live object with handle h; null for a null or unknown handle.
    static T* FindInstance(Handle h) {
        const uint32_t key = HandleToKey(h);
        if (key == 0) return nullptr;
        _KeyedNode* node = _KeyedNode::Search(_mList.begin(), _mList.end(), key);
        return node == nullptr ? nullptr : static_cast<T*>(node->mValue);
    }
    static unsigned Count() { return _mList.size(); }

protected:
    Instanceable() : mHandle(0) {
        if (Full == WhenFull::kNoHandle && _mList.size() >= N) return;
        mHandle = ++_mHNext;
        _KeyedNode node = {mHandle, Detail::RegisteredObject<T>(this)};
        _mList.push_back(node);
    }
    // A copy is a new object with a handle of its own.
    Instanceable(const Instanceable&) : Instanceable() {}
    Instanceable& operator=(const Instanceable&) { return *this; }
    ~Instanceable() {
        if (mHandle == 0) return;
        _KeyedNode* node = _KeyedNode::Search(_mList.begin(), _mList.end(), mHandle);
        if (node != nullptr) _mList.erase(node, node + 1);
    }

private:
    uint32_t mHandle; // 0: none
};

template <class Handle, class T, unsigned N, WhenFull Full>
constinit uint32_t Instanceable<Handle, T, N, Full>::_mHNext = 0;
template <class Handle, class T, unsigned N, WhenFull Full>
constinit typename Instanceable<Handle, T, N, Full>::_List Instanceable<Handle, T, N, Full>::_mList;

} // namespace UTL
