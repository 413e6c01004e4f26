// UTL::GarbageNode: deferred deletion. An object is released at any time and
// deleted by the next Collect(); deleting it directly withdraws it, so it is
// never deleted twice.
#pragma once
#include "foundation/utl/registry_cast.h"
#include "foundation/utl/vector.h"

#include <cstdint>

namespace UTL {

// T must have a virtual destructor: the collector deletes through T*.
template <class T, unsigned N>
class GarbageNode {
public:
    struct _Node {
        T* mObject;
        uint32_t mActive; // 0 once released (live list) or collected
    };
    typedef FixedVector<_Node, N, 16> NodeList;

    class Collector {
    public:
        constexpr Collector() : mLive(kReserveAll), mGarbage(kReserveAll), mCount(0) {}

        void _Add(T* object) {
            mLive.push_back(_Node{object, 1});
            ++mCount;
        }
        void _Release(T* object) {
            for (_Node& n : mLive) {
                if (n.mObject == object && n.mActive) {
                    n.mActive = 0;
                    mGarbage.push_back(_Node{object, 1});
                    return;
                }
            }
        }
        // Every node of the object leaves both lists.
        void _Remove(T* object) {
            DropIf(mLive, [object](const _Node& n) { return n.mObject == object; });
            DropIf(mGarbage, [object](const _Node& n) { return n.mObject == object; });
            --mCount;
        }
        // Deletes everything released so far, including objects released by
        // those deletions.
        void Collect() {
            DropInactive();
            while (!mGarbage.empty()) {
                T* object = mGarbage.front().mObject;
                mGarbage.erase(mGarbage.begin(), mGarbage.begin() + 1);
                delete object;
            }
            DropInactive();
        }

        unsigned Count() const { return mCount; }
        const NodeList& Live() const { return mLive; }
        const NodeList& Garbage() const { return mGarbage; }

    private:
        template <class Pred>
        static void DropIf(NodeList& list, Pred pred) {
            _Node* out = list.begin();
            for (_Node& n : list)
                if (!pred(n)) *out++ = n;
            list.erase(out, list.end());
        }
        void DropInactive() {
            DropIf(mLive, [](const _Node& n) { return n.mActive == 0; });
        }

        NodeList mLive;
        NodeList mGarbage;
        unsigned mCount; // registered objects
    };

    static Collector _mCollector;

    void ReleaseGC() {
        mReleased = true;
        _mCollector._Release(Detail::RegisteredObject<T>(this));
    }
    bool IsReleased() const { return mReleased; }
    static void Collect() { _mCollector.Collect(); }

protected:
    GarbageNode() : mReleased(false) { _mCollector._Add(Detail::RegisteredObject<T>(this)); }
    GarbageNode(const GarbageNode&) : GarbageNode() {}
    GarbageNode& operator=(const GarbageNode&) { return *this; }
    ~GarbageNode() { _mCollector._Remove(Detail::RegisteredObject<T>(this)); }

private:
    bool mReleased;
};

template <class T, unsigned N>
constinit typename GarbageNode<T, N>::Collector GarbageNode<T, N>::_mCollector;

} // namespace UTL
