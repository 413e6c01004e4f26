// An intrusive circular list whose links are 4-byte slots, for records used in
// place in loaded track data (their 8-byte list node is two 32-bit links). The
// sentinel lives in static storage, which lies below 4 GB like the arenas.
#pragma once
#include "foundation/base/ptr32.h"

struct TrackListNode {
    Ptr32<TrackListNode> mNext;
    Ptr32<TrackListNode> mPrev;

    void Remove() {
        mPrev->mNext = mNext.Get();
        mNext->mPrev = mPrev.Get();
    }
};
static_assert(sizeof(TrackListNode) == 8);

// T is standard-layout with its TrackListNode mNode as first member.
template <class T>
class TrackList : public TrackListNode {
public:
    TrackList() { InitList(); }
    TrackList(const TrackList&) = delete;
    TrackList& operator=(const TrackList&) = delete;

    void InitList() { mNext = mPrev = this; }
    bool IsEmpty() const { return mNext.Get() == this; }
    void AddTail(T* item) {
        TrackListNode* node = &item->mNode;
        node->mNext = this;
        node->mPrev = mPrev.Get();
        mPrev->mNext = node;
        mPrev = node;
    }
    void AddHead(T* item) {
        TrackListNode* node = &item->mNode;
        node->mPrev = this;
        node->mNext = mNext.Get();
        mNext->mPrev = node;
        mNext = node;
    }
    void Remove(T* item) { item->mNode.Remove(); }
    void MoveToFront(T* item) {
        item->mNode.Remove();
        AddHead(item);
    }
    T* First() const { return Item(mNext.Get()); }
    T* Next(const T* item) const { return Item(item->mNode.mNext.Get()); }

private:
    T* Item(TrackListNode* n) const { return n == this ? nullptr : reinterpret_cast<T*>(n); }
};
