// UTL::Vector growth and element moves, FixedVector's inline storage and its
// limit, CircularQueue's overwrite of the oldest element.
#include "foundation/utl/circular_queue.h"
#include "foundation/utl/fast_vector.h"
#include "foundation/utl/vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A plain vector over the C heap that records what it was asked for.
class HeapVector : public UTL::Vector<int> {
public:
    // clear() has to run in this destructor: it calls the FreeVectorSpace override and records
    // into mFrees, and both are gone by the time the base destructor runs.
    ~HeapVector() override { clear(); }
    std::vector<unsigned> mAllocs;
    std::vector<unsigned> mFrees;

protected:
    int* AllocVectorSpace(unsigned count, unsigned alignment) override {
        mAllocs.push_back(count);
        // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is
        // rounded up to 16: 3 ints (12 bytes) take 16, 5 ints (20 bytes) take 32.
        return static_cast<int*>(std::aligned_alloc(alignment, ((count * sizeof(int) + 15) / 16) * 16));
    }
    void FreeVectorSpace(int* data, unsigned count) override {
        mFrees.push_back(count);
        std::free(data);
    }
};

template <class V>
std::vector<int> Items(const V& v) {
    return std::vector<int>(v.begin(), v.end());
}

// Compares as integers, because ordering pointers into unrelated objects with < is not defined by
// the language. The end is exclusive.
bool InsideObject(const void* object, size_t size, const void* p) {
    auto o = reinterpret_cast<uintptr_t>(object), a = reinterpret_cast<uintptr_t>(p);
    return a >= o && a < o + size;
}

} // namespace

TEST(Vector, GrowsByHalfAndKeepsElements) {
    HeapVector v;
    std::vector<unsigned> capacities;
    for (int i = 0; i < 27; ++i) {
        v.push_back(i * 10);
        if (capacities.empty() || capacities.back() != v.capacity()) capacities.push_back(v.capacity());
    }
    // Each step is capacity + (capacity + 1) / 2, so 5 gives 5 + 3 = 8 and 8 gives 8 + 4 = 12.
    // From 0 the step is 0, and the wanted size of 1 wins.
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 3, 5, 8, 12, 18, 27}));
    EXPECT_EQ(v.mAllocs, capacities);
    // Each old block goes back with the capacity it was taken with.
    EXPECT_EQ(v.mFrees, (std::vector<unsigned>{1, 2, 3, 5, 8, 12, 18}));
    for (int i = 0; i < 27; ++i) EXPECT_EQ(v[i], i * 10);
}

TEST(Vector, ResizeReservesTheWantedSizeAndZeroFills) {
    HeapVector v;
    v.push_back(7);
    // resize() passes 10 straight to reserve(), which skips the grow-by-half rule, so the capacity
    // is exactly 10.
    v.resize(10);
    EXPECT_EQ(v.capacity(), 10u);
    EXPECT_EQ(Items(v), (std::vector<int>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Shrinking only lowers the size; the storage stays attached.
    v.resize(2);
    EXPECT_EQ(v.capacity(), 10u);
    EXPECT_EQ(Items(v), (std::vector<int>{7, 0}));
}

TEST(Vector, EraseMovesLaterElementsDown) {
    struct Case { std::vector<int> start; int first, last; std::vector<int> after; int returned; } cases[] = {
        {{1, 2, 3}, 1, 2, {1, 3}, 1},      // middle: the position of 3
        {{1, 2, 3}, 2, 3, {1, 2}, 2},      // last: end()
        {{1, 2, 3}, 1, 1, {1, 2, 3}, 1},   // empty range: unchanged
        {{1, 2, 3, 4, 5}, 0, 2, {3, 4, 5}, 0},
    };
    for (const Case& c : cases) {
        UTL::FixedVector<int, 8> v;
        for (int x : c.start) v.push_back(x);
        int* at = v.erase(v.begin() + c.first, v.begin() + c.last);
        EXPECT_EQ(Items(v), c.after);
        EXPECT_EQ(at - v.begin(), c.returned);
    }
}

TEST(Vector, AssignFromOutsideAndFromItsOwnElements) {
    HeapVector v;
    const int outside[] = {9, 8, 7, 6, 5};
    v.assign(outside, outside + 5);
    EXPECT_EQ(Items(v), (std::vector<int>{9, 8, 7, 6, 5}));
    // Three elements fit the capacity of 5, so nothing is reallocated under the source. Copying
    // runs front to back with the write position two behind the read position, so no element is
    // overwritten before it is read.
    v.assign(v.begin() + 2, v.end()); // a tail of itself
    EXPECT_EQ(Items(v), (std::vector<int>{7, 6, 5}));
    // A source that starts at begin() is handled as a plain resize, with no element copied.
    v.assign(v.begin(), v.begin() + 2); // its own prefix
    EXPECT_EQ(Items(v), (std::vector<int>{7, 6}));
    v.assign(outside, outside + 1);
    EXPECT_EQ(Items(v), (std::vector<int>{9}));
}

TEST(FixedVector, StorageIsInsideTheObjectAndAttachedOnFirstAppend) {
    UTL::FixedVector<int, 4> v;
    // The room exists inside the object, but mBegin stays null until the first append, when
    // GetGrowSize() returns N and the capacity goes from 0 to 4 in one step.
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), nullptr);
    v.push_back(1);
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_TRUE(InsideObject(&v, sizeof v, v.begin()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.begin()) % 16, 0u);
    // Contains() measures against the capacity, not the size: slot 3 counts although only one
    // element is in use.
    EXPECT_TRUE(v.Contains(v.begin() + 3));
    EXPECT_FALSE(v.Contains(v.begin() + 4));

    v.clear();
    EXPECT_EQ(v.capacity(), 0u);
    v.push_back(2);
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_TRUE(InsideObject(&v, sizeof v, v.begin()));

    // The copy starts with no storage and appends into its own array; a copied mBegin would still
    // point into v.
    UTL::FixedVector<int, 4> copy(v);
    copy.push_back(3);
    EXPECT_TRUE(InsideObject(&copy, sizeof copy, copy.begin()));
    EXPECT_EQ(Items(copy), (std::vector<int>{2, 3}));
    EXPECT_EQ(Items(v), (std::vector<int>{2}));
    v = copy;
    EXPECT_EQ(Items(v), (std::vector<int>{2, 3}));
}

TEST(FixedVector, ReserveBeyondNHoldsAtN) {
    UTL::FixedVector<int, 4> v;
    // reserve() lowers the request to GetMaxCapacity(), here 4, and does not stop the program;
    // only an append past N does.
    v.reserve(100);
    EXPECT_EQ(v.capacity(), 4u);
    v.resize(4);
    EXPECT_EQ(v.size(), 4u);
}

TEST(FixedVectorDeathTest, AppendingToAFullVectorStops) {
    UTL::FixedVector<int, 2> v;
    v.push_back(1);
    v.push_back(2);
    // GetGrowSize() answers 2 again, reserve() returns at once, and the second size check in
    // Grow() reports the failure.
    EXPECT_DEATH(v.push_back(3), "no room for another 4-byte element \\(capacity 2\\)");
}

TEST(FastVector, StorageComesFromAndReturnsToTheSmallBlockAllocator) {
    UTL::FastVector<unsigned, 16> v;
    for (unsigned i = 0; i < 5; ++i) v.push_back(i);
    EXPECT_EQ(v.capacity(), 5u); // grows like a plain vector: 1, 2, 3, 5
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.begin()) % 16, 0u);
    // Both values are taken before clear(), since the block's return is what changes the free
    // count.
    const int sizeClass = FastMem::ClassOf(5 * sizeof(unsigned));
    const int freeBefore = gFastMem.CountFree(sizeClass);
    v.clear(); // gives back 20 bytes: one more free slot of their class
    EXPECT_EQ(gFastMem.CountFree(sizeClass), freeBefore + 1);
    EXPECT_EQ(v.capacity(), 0u);
}

TEST(CircularQueue, OverwritesTheOldestWhenFull) {
    UTL::CircularQueue<int, 3> q;
    EXPECT_EQ(q.size(), 0);
    // The fourth value replaces 1. Index 0 is the newest element, so the last index and Oldest()
    // both give 2.
    for (int x : {1, 2, 3, 4}) q.enqueue(x);
    EXPECT_EQ(q.size(), 3);
    EXPECT_EQ(q[0], 4);
    EXPECT_EQ(q[1], 3);
    EXPECT_EQ(q[2], 2);
    EXPECT_EQ(q.Oldest(), 2);
    q.dequeue();
    EXPECT_EQ(q.size(), 2);
    EXPECT_EQ(q.Oldest(), 3);
    q.reset();
    EXPECT_EQ(q.size(), 0);
    q.enqueue(5);
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(q.Oldest(), 5);
}
