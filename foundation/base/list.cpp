// The untyped list's walks and its sort.
#include "foundation/base/list.h"

// Walks begin after the sentinel and end on reaching it, so an empty list needs no special case;
// both sorts run the shared ListSorter over the bNode links.
bNode* bList::GetNode(int i) {
    bNode* n = mNext;
    while (n != this && i > 0) {
        n = n->mNext;
        --i;
    }
    // A negative i never enters the loop, so without this test -1 would return the first element.
    return i < 0 ? this : n;
}

int bList::TraversebList(const bNode* node) const {
    int position = 0;
    for (const bNode* n = mNext; n != this; n = n->mNext) {
        ++position;
        if (n == node) return position;
    }
    return node ? 0 : position;
}

bNode* bList::GetNextCircular(bNode* node) {
    bNode* next = node->mNext;
    return next == this ? mNext : next;
}

bNode* bList::GetPrevCircular(bNode* node) {
    bNode* prev = node->mPrev;
    return prev == this ? mPrev : prev;
}

void bList::Sort(bListInOrder inOrder) { ListSorter<bNode, bNodeLinks, bListInOrder>::Sort(this, inOrder); }

void bList::MergeSort(bListInOrder inOrder) { ListSorter<bNode, bNodeLinks, bListInOrder>::MergeSort(this, inOrder); }
