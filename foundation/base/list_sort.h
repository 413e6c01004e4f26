// The sort of circular lists with a sentinel: one checking pass, then a stable
// bottom-up merge sort when the pass had to move anything. Written once over a
// link accessor so that the native-pointer lists and the 32-bit-linked block
// lists of the heap share it.
#pragma once

// Links must provide, for Node* n: Next(n), Prev(n), SetNext(n, m), SetPrev(n, m).
// inOrder(a, b) is non-zero when a may stay ahead of b, 0 when b must come first.
template <class Node, class Links, class InOrder>
class ListSorter {
public:
    // Sorts the list behind sentinel; returns the number of moves of the checking
    // pass (0: the list was already in order and has not been touched further).
    static int Sort(Node* sentinel, InOrder inOrder) {
        int moves = 0;
        Node* a = Links::Next(sentinel);
        Node* b = a == sentinel ? sentinel : Links::Next(a);
        while (a != sentinel && b != sentinel) {
            if (inOrder(a, b)) {
                a = b;
                b = Links::Next(b);
                continue;
            }
            Node* after = Links::Next(b);
            Unlink(b);
            InsertBefore(b, a);
            ++moves;
            b = after;
        }
        if (moves != 0) MergeSort(sentinel, inOrder);
        return moves;
    }

    // Stable: of two elements the comparison calls equal, the earlier stays first.
    static void MergeSort(Node* sentinel, InOrder inOrder) {
        Node* list = Links::Next(sentinel);
        if (list == sentinel) return;
        // Work on a chain ended by null; the prev links are rebuilt at the end.
        Links::SetNext(Links::Prev(sentinel), nullptr);
        for (int k = 1;; k *= 2) {
            Node* p = list;
            Node* tail = nullptr;
            list = nullptr;
            int merges = 0;
            while (p) {
                ++merges;
                Node* q = p;
                int psize = 0;
                for (int i = 0; i < k && q; ++i) {
                    ++psize;
                    q = Links::Next(q);
                }
                int qsize = k;
                while (psize > 0 || (qsize > 0 && q)) {
                    Node* e;
                    if (psize == 0) {
                        e = q;
                        q = Links::Next(q);
                        --qsize;
                    } else if (qsize == 0 || !q || inOrder(p, q) > 0) {
                        e = p;
                        p = Links::Next(p);
                        --psize;
                    } else {
                        e = q;
                        q = Links::Next(q);
                        --qsize;
                    }
                    if (tail) Links::SetNext(tail, e);
                    else list = e;
                    tail = e;
                }
                p = q;
            }
            Links::SetNext(tail, nullptr);
            if (merges <= 1) break;
        }
        // Re-attach the chain to the sentinel, rebuilding the prev links.
        Node* prev = sentinel;
        for (Node* n = list; n; n = Links::Next(n)) {
            Links::SetNext(prev, n);
            Links::SetPrev(n, prev);
            prev = n;
        }
        Links::SetNext(prev, sentinel);
        Links::SetPrev(sentinel, prev);
    }

private:
    static void Unlink(Node* n) {
        Links::SetNext(Links::Prev(n), Links::Next(n));
        Links::SetPrev(Links::Next(n), Links::Prev(n));
    }
    static void InsertBefore(Node* n, Node* before) {
        Node* prev = Links::Prev(before);
        Links::SetNext(n, before);
        Links::SetPrev(n, prev);
        Links::SetNext(prev, n);
        Links::SetPrev(before, n);
    }
};
