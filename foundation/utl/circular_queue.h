// A ring of N elements that keeps the newest N: enqueueing into a full queue
// drops the oldest. Element 0 of operator[] is the newest.
#pragma once

namespace UTL {

template <class T, int N>
class CircularQueue {
    static_assert(N > 0);

public:
    CircularQueue() : mCount(0), mHead(-1), mTail(0), mCapacity(N), mItems() {}

    void enqueue(const T& x) {
        mHead = Wrap(mHead + 1);
        if (++mCount > N) {
            mTail = Wrap(mTail + 1);
            mCount = N;
        }
        mItems[mHead] = x;
    }
    // Drops the oldest element; only for a queue holding at least one.
    void dequeue() {
        mTail = Wrap(mTail + 1);
        --mCount;
    }
    // The element i places before the newest (0 = newest), i below size().
    T& operator[](int i) {
        int slot = mHead - i;
        return mItems[slot < 0 ? slot + N : slot];
    }
    const T& operator[](int i) const { return const_cast<CircularQueue&>(*this)[i]; }
    void reset() {
        mCount = 0;
        mHead = -1;
        mTail = 0;
    }

    int size() const { return mCount; }
    int capacity() const { return mCapacity; }
    bool empty() const { return mCount == 0; }
    T& Newest() { return mItems[mHead]; }
    T& Oldest() { return mItems[mTail]; }

private:
    static int Wrap(int slot) { return slot >= N ? 0 : slot; }

    int mCount;    // elements held, 0..N
    int mHead;     // slot of the newest element, -1 when none was ever added
    int mTail;     // slot of the oldest element
    int mCapacity; // N, kept in the object as the console layout has it
    T mItems[N];
};

} // namespace UTL
