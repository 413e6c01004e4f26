// The pointer list bPList<T>: a bList of small pooled nodes, each pointing at an
// object that is not itself a node. Nodes come from one shared slot pool,
// "bPNode SlotPool"; closing that pool waits until its last node is back.
#pragma once
#include "foundation/base/list.h"

#include <cstddef>

class SlotPool;

// 12 bytes on the console; native links make it 24 here.
class bPNode : public bNode {
public:
    explicit bPNode(void* object) : mObject(object) {}

    void* GetObject() const { return mObject; }
    void SetObject(void* object) { mObject = object; }
    bPNode* GetNext() const { return bNodeAs<bPNode>(mNext); }
    bPNode* GetPrev() const { return bNodeAs<bPNode>(mPrev); }

    // A node from bPNodeSlotPool (made with 256 slots when there is none).
    static void* Malloc();
    // Back to the pool; runs bPListClose when a close was requested.
    static void Free(void* node);
    static void* operator new(size_t) { return Malloc(); }
    static void operator delete(void* node) { Free(node); }

private:
    void* mObject;
};

extern SlotPool* bPNodeSlotPool;
extern bool bPListWantToClose;

// Creates "bPNode SlotPool" with count nodes when none exists, and clears a close request.
void bPListInit(int count);
// Deletes the pool when no node is in use; otherwise only requests the close.
void bPListClose();

// Does not own the objects; the destructor frees every node.
template <class T>
class bPList : public bList {
public:
    bPList() = default;
    ~bPList() {
        while (bNode* n = bList::RemoveHead()) delete static_cast<bPNode*>(n);
    }

    bPNode* GetHead() const { return bNodeAs<bPNode>(mNext); }
    bPNode* GetTail() const { return bNodeAs<bPNode>(mPrev); }
    bPNode* EndOfList() { return bNodeAs<bPNode>(this); }
    static T* GetObject(const bPNode* node) { return static_cast<T*>(node->GetObject()); }

    bPNode* AddHead(T* object) { return static_cast<bPNode*>(bList::AddHead(new bPNode(object))); }
    bPNode* AddTail(T* object) { return static_cast<bPNode*>(bList::AddTail(new bPNode(object))); }
    // The first element's object, its node freed; null when empty.
    T* RemoveHead() { return Take(bList::RemoveHead()); }
    T* RemoveTail() { return Take(bList::RemoveTail()); }
    // Removes the node and frees it.
    void Remove(bPNode* node) {
        node->Remove();
        delete node;
    }
    // The first node pointing at object, or null.
    bPNode* Find(const T* object) {
        for (bNode* n = mNext; n != this; n = n->mNext)
            if (static_cast<bPNode*>(n)->GetObject() == object) return static_cast<bPNode*>(n);
        return nullptr;
    }
    // Removes the first node pointing at object; false when there is none.
    bool Remove(const T* object) {
        bPNode* node = Find(object);
        if (!node) return false;
        Remove(node);
        return true;
    }

private:
    static T* Take(bNode* n) {
        if (!n) return nullptr;
        T* object = static_cast<T*>(static_cast<bPNode*>(n)->GetObject());
        delete static_cast<bPNode*>(n);
        return object;
    }
};
