// Sweep and prune over the horizontal plane: each element keeps an interval
// on x and one on z as four nodes in two intrusive lists, kept sorted from
// step to step by insertion. Sweeping one axis and testing the other finds
// the pairs whose squares overlap. No allocation: the owner places entries.
#pragma once
#include "foundation/math/umath.h"

#include <initializer_list>

namespace SAP {

template <class T>
class Grid {
public:
    struct Node {
        Node* mPrev = nullptr;
        Node* mNext = nullptr;
        float mNewKey = 0.0f; // this step's bound; copied into mKey by the sort
        float mKey = 0.0f;
        Node* mStart = nullptr; // the interval's start node (itself for a start node)
        Node** mRoot = nullptr; // the list's first-node slot
        Grid* mEntry = nullptr;

        bool IsStart() const { return mStart == this; }
    };

    Grid(T* body, const UMath::Vector3& position, float radius) : mBody(body) {
        Setup(mStartX, mEndX, &mRootX);
        Setup(mStartZ, mEndZ, &mRootZ);
        SetKeys(position, radius);
        for (Node* n : {&mStartX, &mEndX, &mStartZ, &mEndZ}) {
            n->mKey = n->mNewKey;
            Insert(*n);
        }
    }
    ~Grid() {
        for (Node* n : {&mStartX, &mEndX, &mStartZ, &mEndZ}) Unlink(*n);
    }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    void SetKeys(const UMath::Vector3& position, float radius) {
        mStartX.mNewKey = position.x - radius;
        mEndX.mNewKey = position.x + radius;
        mStartZ.mNewKey = position.z - radius;
        mEndZ.mNewKey = position.z + radius;
    }
    // Whether another node lies inside this entry's interval, as the lists stand.
    bool OverlapsX() const { return mStartX.mNext != &mEndX; }
    bool OverlapsZ() const { return mStartZ.mNext != &mEndZ; }
    T* GetBody() const { return mBody; }

    static void SortAll() {
        Sort(mRootX);
        Sort(mRootZ);
    }

    // Calls onPair(a, b) once for each pair overlapping on both axes, a the
    // body whose interval starts first on the swept axis.
    template <class F>
    static void Sweep(bool alongX, F&& onPair) {
        for (Node* s = alongX ? mRootX : mRootZ; s != nullptr; s = s->mNext) {
            if (!s->IsStart()) continue;
            const Node* end = alongX ? &s->mEntry->mEndX : &s->mEntry->mEndZ;
            for (Node* n = s->mNext; n != nullptr && n != end; n = n->mNext) {
                if (!n->IsStart()) continue;
                if (s->mEntry->OverlapsOther(*n->mEntry, alongX)) onPair(*s->mEntry->mBody, *n->mEntry->mBody);
            }
        }
    }

    static inline Node* mRootX = nullptr;
    static inline Node* mRootZ = nullptr;

private:
    void Setup(Node& start, Node& end, Node** root) {
        start.mStart = &start;
        end.mStart = &start;
        start.mRoot = end.mRoot = root;
        start.mEntry = end.mEntry = this;
    }

    // The test on the axis not swept; all bounds inclusive.
    bool OverlapsOther(const Grid& b, bool sweptX) const {
        const float aMin = sweptX ? mStartZ.mKey : mStartX.mKey, aMax = sweptX ? mEndZ.mKey : mEndX.mKey;
        const float bMin = sweptX ? b.mStartZ.mKey : b.mStartX.mKey, bMax = sweptX ? b.mEndZ.mKey : b.mEndX.mKey;
        return (bMin >= aMin && bMin <= aMax) || (bMax >= aMin && bMax <= aMax) || (bMin < aMin && bMax > aMax);
    }

    // Before the first node whose new key is not smaller; at the end when none.
    static void Insert(Node& node) {
        Node* prev = nullptr;
        Node* at = *node.mRoot;
        while (at != nullptr && at->mNewKey < node.mNewKey) {
            prev = at;
            at = at->mNext;
        }
        if (at != nullptr) InsertBefore(node, *at);
        else if (prev != nullptr) InsertAfter(node, *prev);
        else *node.mRoot = &node;
    }
    static void Unlink(Node& node) {
        if (*node.mRoot == &node) *node.mRoot = node.mNext;
        if (node.mPrev != nullptr) node.mPrev->mNext = node.mNext;
        if (node.mNext != nullptr) node.mNext->mPrev = node.mPrev;
        node.mPrev = node.mNext = nullptr;
    }
    static void InsertBefore(Node& node, Node& at) {
        node.mNext = &at;
        node.mPrev = at.mPrev;
        if (at.mPrev != nullptr) at.mPrev->mNext = &node;
        else *node.mRoot = &node;
        at.mPrev = &node;
    }
    static void InsertAfter(Node& node, Node& at) {
        node.mPrev = &at;
        node.mNext = at.mNext;
        if (at.mNext != nullptr) at.mNext->mPrev = &node;
        at.mNext = &node;
    }

    // Nodes not yet visited still carry the previous step's key; equal keys
    // never move a node.
    static void Sort(Node* root) {
        for (Node* n = root; n != nullptr;) {
            Node* next = n->mNext;
            n->mKey = n->mNewKey;
            Node* passed = nullptr;
            for (Node* p = n->mPrev; p != nullptr && n->mKey < p->mKey; p = p->mPrev) passed = p;
            if (passed != nullptr) {
                Unlink(*n);
                InsertBefore(*n, *passed);
            } else {
                for (Node* q = n->mNext; q != nullptr && n->mKey > q->mKey; q = q->mNext) passed = q;
                if (passed != nullptr) {
                    Unlink(*n);
                    InsertAfter(*n, *passed);
                }
            }
            n = next;
        }
    }

    Node mStartX, mEndX;
    Node mStartZ, mEndZ;
    T* mBody;
};

} // namespace SAP
