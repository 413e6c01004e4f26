// Intrusive lists: elements carry their own links, so insertion and removal
// never allocate. bList is a circular doubly linked list whose sentinel is the
// list itself; bTList<T> is its typed, owning form; bSList<T> is singly linked.
#pragma once
#include "foundation/base/list_sort.h"

class bNode {
public:
    constexpr bNode() : mNext(this), mPrev(this) {}
    constexpr bNode(bNode* next, bNode* prev) : mNext(next), mPrev(prev) {}

    bNode* GetNext() const { return mNext; }
    bNode* GetPrev() const { return mPrev; }

    // Inserts this node before node (before a list's sentinel: at the tail).
    void AddBefore(bNode* node) {
        bNode* prev = node->mPrev;
        mNext = node;
        mPrev = prev;
        prev->mNext = this;
        node->mPrev = this;
    }
    // Inserts this node after node (after a list's sentinel: at the head).
    void AddAfter(bNode* node) {
        bNode* next = node->mNext;
        mPrev = node;
        mNext = next;
        next->mPrev = this;
        node->mNext = this;
    }
    // Unlinks this node from its neighbours; its own links are left as they were.
    bNode* Remove() {
        mPrev->mNext = mNext;
        mNext->mPrev = mPrev;
        return this;
    }

    bNode* mNext;
    bNode* mPrev;
};

// Non-zero when a may stay ahead of b, 0 when b must come first.
typedef int (*bListInOrder)(bNode* a, bNode* b);

struct bNodeLinks {
    static bNode* Next(bNode* n) { return n->mNext; }
    static bNode* Prev(bNode* n) { return n->mPrev; }
    static void SetNext(bNode* n, bNode* m) { n->mNext = m; }
    static void SetPrev(bNode* n, bNode* m) { n->mPrev = m; }
};

// The sentinel of a circular list: next is the first element, prev the last;
// an empty list points at itself both ways. A node is on at most one list.
// Does not own its elements (~bList leaves them as they are).
class bList : public bNode {
public:
    constexpr bList() = default;
    bList(const bList&) = delete;
    bList& operator=(const bList&) = delete;

    void InitList() { mNext = mPrev = this; }
    bool IsEmpty() const { return mNext == this; }
    bNode* GetHead() const { return mNext; }
    bNode* GetTail() const { return mPrev; }
    // The sentinel, which ends a walk: for (n = GetHead(); n != EndOfList(); n = n->GetNext()).
    bNode* EndOfList() { return this; }
    const bNode* EndOfList() const { return this; }

    bNode* AddHead(bNode* node) {
        node->AddAfter(this);
        return node;
    }
    bNode* AddTail(bNode* node) {
        node->AddBefore(this);
        return node;
    }
    bNode* Remove(bNode* node) { return node->Remove(); }
    // The first (last) element, unlinked; null when the list is empty.
    bNode* RemoveHead() { return IsEmpty() ? nullptr : mNext->Remove(); }
    bNode* RemoveTail() { return IsEmpty() ? nullptr : mPrev->Remove(); }

    // The i-th element (0-based), or the sentinel when there are fewer than i + 1.
    bNode* GetNode(int i);
    // 1-based position of node, 0 when absent; with null, the number of elements.
    int TraversebList(const bNode* node) const;
    int CountElements() const { return TraversebList(nullptr); }
    bool IsInList(const bNode* node) const { return TraversebList(node) != 0; }

    // The neighbour, wrapping around the ends and skipping the sentinel.
    bNode* GetNextCircular(bNode* node);
    bNode* GetPrevCircular(bNode* node);

    // One checking pass (one comparison per adjacent pair for an ordered list),
    // then, if anything moved, a stable merge sort of the whole list.
    void Sort(bListInOrder inOrder);
    void MergeSort(bListInOrder inOrder);
};

// A node as its element type. The node may be a list's sentinel, which is no T:
// the pointer then only serves comparisons with EndOfList(), so the sanitizer's
// dynamic-type check (which would read a vtable pointer that is not there) and
// its object-size check (the sentinel is smaller than a T) are off.
template <class T>
__attribute__((no_sanitize("vptr", "object-size"))) inline T* bNodeAs(bNode* n) {
    return static_cast<T*>(n);
}

// The element base of a bTList<T>. Destroying a node does not unlink it.
template <class T>
class bTNode : public bNode {
public:
    T* GetNext() const { return bNodeAs<T>(mNext); }
    T* GetPrev() const { return bNodeAs<T>(mPrev); }
};

// A typed bList that owns its elements: the destructor removes every element
// from the front and deletes it. T derives from bTNode<T>.
template <class T>
class bTList : public bList {
public:
    typedef int (*InOrder)(T* a, T* b);

    constexpr bTList() = default;
    ~bTList() {
        while (!IsEmpty()) delete static_cast<T*>(bList::RemoveHead());
    }

    T* GetHead() const { return bNodeAs<T>(mNext); }
    T* GetTail() const { return bNodeAs<T>(mPrev); }
    T* EndOfList() { return bNodeAs<T>(this); }
    T* AddHead(T* e) { return static_cast<T*>(bList::AddHead(e)); }
    T* AddTail(T* e) { return static_cast<T*>(bList::AddTail(e)); }
    T* Remove(T* e) { return static_cast<T*>(e->bNode::Remove()); }
    T* RemoveHead() { return static_cast<T*>(bList::RemoveHead()); }
    T* RemoveTail() { return static_cast<T*>(bList::RemoveTail()); }
    T* GetNode(int i) { return bNodeAs<T>(bList::GetNode(i)); }
    int TraversebList(const T* e) const { return bList::TraversebList(e); }
    T* GetNextCircular(T* e) { return static_cast<T*>(bList::GetNextCircular(e)); }
    T* GetPrevCircular(T* e) { return static_cast<T*>(bList::GetPrevCircular(e)); }

    void Sort(InOrder inOrder) {
        auto cmp = [inOrder](bNode* a, bNode* b) { return inOrder(static_cast<T*>(a), static_cast<T*>(b)); };
        ListSorter<bNode, bNodeLinks, decltype(cmp)>::Sort(this, cmp);
    }
};

// The link of a singly linked element: its first word.
struct bSLink {
    bSLink* mNext;
};

// The element base of a bSList<T>.
template <class T>
struct bSNode : bSLink {
    T* GetNext() const { return static_cast<T*>(static_cast<bSNode*>(mNext)); }
};

// {head, tail}; the list object is the end marker (the last element links to
// it) and an empty list has head = tail = the list. Owns its elements: the
// destructor removes and deletes every one (through T's own operator delete,
// which returns pooled elements to their pool). T derives from bSNode<T>.
template <class T>
class bSList : private bSLink {
public:
    bSList() : bSLink{this}, mTail(this) {}
    bSList(const bSList&) = delete;
    bSList& operator=(const bSList&) = delete;
    ~bSList() {
        while (T* e = RemoveHead()) delete e;
    }

    bool IsEmpty() const { return mNext == this; }
    T* GetHead() const { return IsEmpty() ? nullptr : AsT(mNext); }
    T* GetTail() const { return IsEmpty() ? nullptr : AsT(mTail); }
    // The element after e, null at the end.
    T* GetNext(const T* e) const { return e->mNext == this ? nullptr : AsT(e->mNext); }

    void AddTail(T* e) {
        bSLink* link = e;
        link->mNext = this;
        mTail->mNext = link; // an empty list's tail is the list itself, whose first word is the head
        mTail = link;
    }
    // The first element, unlinked; null when the list is empty.
    T* RemoveHead() {
        if (IsEmpty()) return nullptr;
        bSLink* head = mNext;
        mNext = head->mNext;
        if (mTail == head) mTail = this;
        return AsT(head);
    }

private:
    static T* AsT(bSLink* l) { return static_cast<T*>(static_cast<bSNode<T>*>(l)); }

    bSLink* mTail;
};
