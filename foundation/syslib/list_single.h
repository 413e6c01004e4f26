// The system library's singly linked list: head, tail and count, linked
// through a pointer in each element. It owns nothing; elements live in fixed
// arrays (operation records, handles, device records) and move between lists.
#pragma once

namespace ToviStd {

template <class T>
struct ListSingleNode {
    T* mListNext = nullptr; // null at the end of the list (and while on no list)
};

// T derives from ListSingleNode<T>. An element is on at most one list.
template <class T>
class ListSingle {
public:
    void Clear() {
        mHead = mTail = nullptr;
        mCount = 0;
    }
    T* Head() const { return mHead; }
    T* Tail() const { return mTail; }
    int Count() const { return mCount; }
    bool IsEmpty() const { return mHead == nullptr; }
    static T* Next(const T* e) { return e->mListNext; }

    void AddTail(T* e) {
        e->mListNext = nullptr;
        if (mTail) mTail->mListNext = e;
        else mHead = e;
        mTail = e;
        ++mCount;
    }
    void AddHead(T* e) {
        e->mListNext = mHead;
        mHead = e;
        if (!mTail) mTail = e;
        ++mCount;
    }
    // Inserts e after `after`, or at the head when after is null.
    void InsertAfter(T* after, T* e) {
        if (!after) {
            AddHead(e);
            return;
        }
        e->mListNext = after->mListNext;
        after->mListNext = e;
        if (mTail == after) mTail = e;
        ++mCount;
    }
    T* RemoveHead() {
        T* e = mHead;
        if (!e) return nullptr;
        mHead = e->mListNext;
        if (!mHead) mTail = nullptr;
        e->mListNext = nullptr;
        --mCount;
        return e;
    }
    // Unlinks e; false when e is not on this list.
    bool Remove(T* e) {
        T* prev = nullptr;
        for (T* cur = mHead; cur; prev = cur, cur = cur->mListNext) {
            if (cur != e) continue;
            if (prev) prev->mListNext = cur->mListNext;
            else mHead = cur->mListNext;
            if (mTail == cur) mTail = prev;
            cur->mListNext = nullptr;
            --mCount;
            return true;
        }
        return false;
    }
    bool Contains(const T* e) const {
        for (T* cur = mHead; cur; cur = cur->mListNext)
            if (cur == e) return true;
        return false;
    }

private:
    T* mHead = nullptr;
    T* mTail = nullptr;
    int mCount = 0;
};

} // namespace ToviStd
