// The AI scratch heap: chunk sizes, merging, exhaustion, the shared instance's
// life, and a seeded run against a shadow model of the live blocks.

#include "ai/driveline/ai_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Heap = misc::block_heap<misc::AIHeapTraits>;

// Exercises the block heap through its public calls and then reads the arena directly to check
// what those calls left behind. Most tests take a Fresh heap, allocate and free, and finish with
// ExpectEmpty, which relies on WalkChunks to step over the chunk headers up to the top. Sizes come
// from the header word just below a returned pointer, with its low flag bits masked off. The
// shared-instance test uses process-wide static state instead, so it needs every earlier holder to
// be gone.
uint32_t ChunkSize(const void* mem) {
    uint32_t head;
    std::memcpy(&head, static_cast<const unsigned char*>(mem) - 4, 4);
    return head & ~7u;
}

// Each Fresh owns a separate AIHeap, so tests share no blocks, and blocks still held at the end go
// away with the arena. The accessors dereference h unchecked, so a failed Create must be caught
// before they are used.
struct Fresh {
    std::unique_ptr<AIHeap> h{AIHeap::Create()};
    Heap& heap() { return h->heap; }
    const misc::block_heap_state& st() { return *h->heap.state(); }
};

// Walks the chunks from the first to the top: sizes tile the arena, flags agree
// with the neighbours, free chunks repeat their size in the next prev_foot and
// never touch one another. Returns the number of free chunks outside the top.
int WalkChunks(AIHeap& h) {
    const auto& st = *h.heap.state();
    const unsigned char* a = h.arena;
    auto word = [&](uint32_t off) { uint32_t w; std::memcpy(&w, a + off, 4); return w; };
    // The first chunk starts at offset 8, which puts its user memory at 16 and so keeps returned
    // pointers 16-aligned. That chunk holds the allocator state and counts as in use.
    uint32_t p = 8;
    bool prevInUse = true;
    int freeChunks = 0;
    while (p != st.top) {
        uint32_t head = word(p + 4);
        uint32_t size = head & ~7u;
        EXPECT_GE(size, 16u);
        EXPECT_EQ(size % 16, 0u);
        EXPECT_EQ((head & 1) != 0, prevInUse) << "at " << p;
        bool inUse = (head & 2) != 0;
        if (!inUse) {
            EXPECT_TRUE(prevInUse) << "two free chunks side by side at " << p;
            EXPECT_EQ(word(p + size), size);
            ++freeChunks;
        }
        prevInUse = inUse;
        p += size;
        // Stops before a damaged size makes the next header read leave the arena; -1 cannot be
        // mistaken for a count of free chunks.
        if (p >= AIHeap::kArenaSize) {
            ADD_FAILURE() << "chunks run past the arena";
            return -1;
        }
    }
    // The loop ends on reaching the top, so the top's own previous-in-use flag is checked here.
    // Its size plus 8 closing bytes must end exactly at the arena's end.
    EXPECT_EQ((word(p + 4) & 1) != 0, prevInUse);
    EXPECT_EQ(p + st.topsize + 8, AIHeap::kArenaSize);
    return freeChunks;
}

void ExpectEmpty(Fresh& f) {
    // 20,016 is the arena's 20,480 less 8 bytes before the first chunk, 448 for the state's chunk
    // and 8 at the end. A lower value means a block is still held or was not merged back.
    EXPECT_EQ(f.st().topsize, 20016u);
    EXPECT_EQ(f.st().dvsize, 0u);
    EXPECT_EQ(f.st().smallmap, 0u);
    EXPECT_EQ(f.st().treemap, 0u);
    EXPECT_EQ(WalkChunks(*f.h), 0);
}

TEST(AIHeap, FreshHeapAndRequestSizes) {
    Fresh f;
    ASSERT_NE(f.h, nullptr);
    ExpectEmpty(f);
    EXPECT_EQ(f.st().footprint, 20480u);
    EXPECT_EQ(f.st().max_footprint, 20480u);
    EXPECT_EQ(f.st().owner, &f.heap());

    struct Case { unsigned long bytes; uint32_t chunk; };
    // A chunk is the request plus 4 bytes, rounded up to 16, since the user area may run into the
    // next chunk's prev_foot. So 12 gives 16, 13 needs 17 and gives 32, and 236 and 237 fall on
    // either side of the 256-byte tree limit.
    const Case cases[] = {{0, 16}, {10, 16}, {11, 16}, {12, 16}, {13, 32}, {236, 240}, {237, 256}, {1000, 1008}};
    for (const Case& c : cases) {
        void* m = f.heap().alloc(c.bytes);
        ASSERT_NE(m, nullptr) << c.bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m) % 16, 0u) << c.bytes;
        EXPECT_EQ(ChunkSize(m), c.chunk) << c.bytes;
        f.heap().free(m);
        ExpectEmpty(f);
    }

    // A freed 256-byte chunk kept from the top goes to tree bin 0, a 240-byte one to its small bin.
    void* large = f.heap().alloc(237);
    // The one-byte guards stay in use between the two blocks and before the top, so neither freed
    // block can merge and each must go to its own bin.
    void* guard1 = f.heap().alloc(1);
    void* small = f.heap().alloc(236);
    void* guard2 = f.heap().alloc(1);
    f.heap().free(large);
    f.heap().free(small);
    EXPECT_EQ(f.st().treemap, 1u);
    // Small bins are 8 bytes apart, so a 240-byte chunk sets bit 30.
    EXPECT_EQ(f.st().smallmap, 1u << (240 / 8));
    EXPECT_EQ(f.heap().alloc(237), large);
    EXPECT_EQ(f.heap().alloc(236), small);
    for (void* m : {large, guard1, small, guard2}) f.heap().free(m);
    ExpectEmpty(f);

    f.heap().free(nullptr);
    ExpectEmpty(f);

    Heap stateless;
    EXPECT_EQ(stateless.alloc(16), nullptr);
    stateless.free(guard1);  // ignored without a state
}

TEST(AIHeap, AdjacentFreesMergeAndServeTheirSum) {
    // Freed in either order, with small and tree sizes.
    struct Case { unsigned long a, b; bool reverse; };
    // The pairs make chunks of 112+112, 304+48 and 608+912 bytes, covering a small sum, a mixed
    // pair and two tree chunks. The reversed cases make the second free merge forwards instead of
    // backwards.
    const Case cases[] = {{100, 100, false}, {100, 100, true}, {300, 40, false}, {600, 900, true}};
    for (const Case& c : cases) {
        Fresh f;
        void* a = f.heap().alloc(c.a);
        void* b = f.heap().alloc(c.b);
        void* guard = f.heap().alloc(1);
        uint32_t sum = ChunkSize(a) + ChunkSize(b);
        if (c.reverse) std::swap(a, b);
        f.heap().free(a);
        f.heap().free(b);
        EXPECT_EQ(WalkChunks(*f.h), 1);
        // Asking for 4 bytes less than the sum needs exactly the merged chunk: 112+112 is 224, and
        // a request of 220 pads back to 224. Getting the lower address back shows that the pair
        // became one chunk.
        void* both = f.heap().alloc(sum - 4);
        EXPECT_EQ(both, std::min(a, b)) << c.a << "+" << c.b;
        EXPECT_EQ(ChunkSize(both), sum);
        f.heap().free(both);
        f.heap().free(guard);
        ExpectEmpty(f);
    }
}

TEST(AIHeap, ExhaustionAnswersNullAndChangesNothing) {
    Fresh f;
    std::vector<void*> held;
    // Leave holes in the bins and a victim so every path is asked and refuses.
    for (int i = 0; i < 30; ++i) held.push_back(f.heap().alloc(i % 3 ? 40 : 400));
    // Frees the ten 400-byte requests. Two live 48-byte chunks follow each hole, so the holes
    // cannot join each other or the top.
    for (size_t i = 0; i < held.size(); i += 3) f.heap().free(held[i]);
    held.push_back(f.heap().alloc(20));  // splits a freed 416 chunk: leaves a victim
    ASSERT_NE(f.st().dvsize, 0u);

    // The allocator state lives inside the arena, so comparing this copy also catches a refused
    // request that altered a bin map, the victim or a header.
    std::vector<unsigned char> before(f.h->arena, f.h->arena + AIHeap::kArenaSize);
    // The first value fails by its padding alone, as topsize bytes need a chunk larger than the
    // top. The sizes just under 2^32 and the all-ones value check the range: adding padding to
    // 2^32 - 1 in 32 bits would wrap to a tiny chunk.
    const unsigned long tooBig[] = {f.st().topsize, 20480, 1ul << 31, (1ul << 32) - 64, (1ul << 32) - 1, ~0ul};
    for (unsigned long bytes : tooBig) {
        EXPECT_EQ(f.heap().alloc(bytes), nullptr) << bytes;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), f.h->arena)) << bytes;
    }
    // The top serves only a request strictly smaller than itself.
    void* last = f.heap().alloc(f.st().topsize - 20);
    // The top is 14,896 bytes here, so the request is 14,876 and its chunk 14,880, which leaves a
    // top of 16.
    EXPECT_NE(last, nullptr);
}

TEST(AIHeap, SeededRunsMatchAShadowModel) {
    for (uint32_t seed : {1u, 2u, 3u, 77u, 2024u, 99991u}) {
        Fresh f;
        std::mt19937 rng(seed);
        struct Live { unsigned char* p; uint32_t bytes; unsigned char fill; };
        std::vector<Live> live;
        auto check = [&](const Live& l) {
            for (uint32_t i = 0; i < l.bytes; ++i)
                if (l.p[i] != l.fill) return false;
            return true;
        };
        for (int step = 0; step < 4000; ++step) {
            // Allocating slightly more often than freeing pushes the heap towards full, so
            // refusals and reuse of holes both occur.
            bool doAlloc = live.empty() || rng() % 100 < 55;
            if (doAlloc) {
                // Mostly small, some large, a few that cannot fit.
                uint32_t pick = rng() % 100;
                // The small range reaches 239 and the large one starts at 237, so both cross the
                // limit between small and tree chunks. The last range goes up to 25,999, beyond
                // the whole arena.
                uint32_t bytes = pick < 70 ? rng() % 240 : pick < 97 ? 237 + rng() % 1500 : 6000 + rng() % 20000;
                auto* p = static_cast<unsigned char*>(f.heap().alloc(bytes));
                // A refusal is legal once the heap is crowded. The blocks already held are still
                // verified when they are freed.
                if (!p) continue;
                ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
                ASSERT_GE(p, f.h->arena);
                ASSERT_LE(p + bytes, f.h->arena + AIHeap::kArenaSize);
                ASSERT_GE(ChunkSize(p) - 4, bytes);
                for (const Live& l : live) ASSERT_TRUE(p + bytes <= l.p || l.p + l.bytes <= p) << "overlap, seed " << seed;
                // The fill is written over the full requested size, so a header or list link later
                // written into a live block shows up as a changed byte.
                unsigned char fill = static_cast<unsigned char>(rng());
                std::memset(p, fill, bytes);
                live.push_back({p, bytes, fill});
            } else {
                size_t i = rng() % live.size();
                ASSERT_TRUE(check(live[i])) << "block overwritten, seed " << seed;
                f.heap().free(live[i].p);
                live[i] = live.back();
                live.pop_back();
            }
            if (step % 250 == 0) { ASSERT_GE(WalkChunks(*f.h), 0); }
        }
        // A random release order makes chunks merge with free neighbours on either side, and
        // whatever the order, one untouched top must remain.
        std::shuffle(live.begin(), live.end(), rng);
        for (const Live& l : live) {
            ASSERT_TRUE(check(l)) << "seed " << seed;
            f.heap().free(l.p);
        }
        ExpectEmpty(f);
    }
}

TEST(AIHeap, FirstReferenceCreatesLastDestroys) {
    // The count and the object are static, so a holder left over from elsewhere would make the
    // later counts wrong.
    ASSERT_EQ(AIHeapRef::refcount, 0);
    ASSERT_EQ(AIHeapRef::object, nullptr);
    {
        AIHeapRef car1;
        ASSERT_NE(car1.get(), nullptr);
        void* record = car1->heap.alloc(140);
        EXPECT_EQ(ChunkSize(record), 144u);
        {
            AIHeapRef solver;  // a solver call while cars hold the heap shares it
            EXPECT_EQ(solver.get(), car1.get());
            EXPECT_EQ(AIHeapRef::refcount, 2);
        }
        EXPECT_EQ(AIHeapRef::refcount, 1);
        EXPECT_EQ(car1->heap.state()->topsize, 20016u - 144u);  // the record persists
    }
    EXPECT_EQ(AIHeapRef::refcount, 0);
    EXPECT_EQ(AIHeapRef::object, nullptr);
    // The count had dropped to zero, so this creates a new arena; its full top shows that the
    // 144-byte record did not carry over.
    AIHeapRef again;
    EXPECT_EQ(again->heap.state()->topsize, 20016u);
}

TEST(AIHeap, StandardAllocatorOverTheHeap) {
    Fresh f;
    {
        // The allocator keeps a raw heap pointer, so the vector's inner scope must end before the
        // heap does and before the empty check. Growing asks for new storage while the old is
        // still held, which leaves holes to merge.
        misc::block_allocator<float, Heap> alloc(&f.heap());
        std::vector<float, misc::block_allocator<float, Heap>> v(alloc);
        for (int i = 0; i < 500; ++i) v.push_back(static_cast<float>(i));
        EXPECT_EQ(v[499], 499.0f);
        EXPECT_LT(f.st().topsize, 20016u);
    }
    ExpectEmpty(f);
}

}  // namespace
