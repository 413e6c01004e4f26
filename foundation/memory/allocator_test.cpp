// Allocator objects: the flags bMemoryAllocator makes of its hints, reference
// counting, the sound module's slot allocator, scratch tables and the class-level
// routing of new and delete to the heap.
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap_object.h"
#include "foundation/memory/heap_test_support.h"
#include "foundation/memory/scratch_ptr.h"
#include "foundation/memory/slot_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using AllocatorTest = HeapFixture;

// Checks the allocator layer from outside, by the flags words, slot numbers and pool allocation
// counts it leaves behind. Heap tests compare a pool's count, so they have to give back what they
// took. The slot pool pointer is a global used by two tests, each of which makes its own pool and
// sets the pointer back to null. Counters in the helper types show whether destructors ran.
TEST_F(AllocatorTest, HintsBecomeHeapFlags) {
    // The walk in FlagsFor ends at the null link and not at this tag, which falls into its default
    // case; high and unknown therefore need no end entry.
    const Uq::TagValuePair end = {Uq::kTagEnd, 0, nullptr};
    const Uq::TagValuePair align64 = {Uq::kTagAlignment, 64, &end};
    const Uq::TagValuePair high = {Uq::kTagHighEnd, 1, nullptr};
    const Uq::TagValuePair named = {Uq::kTagName, reinterpret_cast<uintptr_t>("node"), &high};
    const Uq::TagValuePair offset8 = {Uq::kTagAlignmentOffset, 8, &align64};
    const Uq::TagValuePair align32High = {Uq::kTagAlignment, 32, &high};
    const Uq::TagValuePair unknown = {77, 12345, nullptr};
    struct Case {
        const char* what;
        const Uq::TagValuePair* hints;
        int pool, extra;
        bool invert;
        int flags;
    };
    // 64 / 4 = 16 shifted by 8 gives 0x1000, and the low-end bit 0x40 makes 0x1040; an offset of 8
    // becomes 2 at bit 19. At the high end, 32 / 4 = 8 leaves 0x800 alone.
    const Case cases[] = {
        {"no hints: low end", &end, 0, 0, false, 0x40},
        {"64-byte alignment", &align64, 0, 0, false, 0x1040},
        {"high end alone", &high, 0, 0, false, 0},
        {"name passed over", &named, 0, 0, false, 0},
        {"offset and alignment", &offset8, 0, 0, false, 0x1040 | (2 << 19)},
        {"alignment at the high end", &align32High, 0, 0, false, 0x800},
        {"unknown tag", &unknown, 0, 0, false, 0x40},
        {"inverted: plain goes high", &end, 0, 0, true, 0},
        {"inverted: high hint goes low", &high, 0, 0, true, 0x40},
        {"pool and extra flags", &align64, 5, BMALLOC_BEST_FIT, false, 0x1040 | 5 | 0x80},
    };
    for (const Case& c : cases) {
        bMemoryAllocator a("test", c.extra, c.invert);
        a.SetPool(c.pool);
        EXPECT_EQ(a.FlagsFor(*c.hints), c.flags) << c.what;
    }

    void* p = gMemoryAllocator->Alloc(100, align64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(bGetMallocPool(p), 0);
    EXPECT_EQ(bGetMallocSize(p), 100);
    gMemoryAllocator->Free(p, 100);
    EXPECT_EQ(bGetMemoryPool(0)->GetNumAllocations(), 0);
}

TEST_F(AllocatorTest, GlobalInstancesAndReferenceCounts) {
    EXPECT_EQ(gMemoryAllocator, &TheMemoryAllocator);
    EXPECT_EQ(gMemoryPersistentAllocator, &TheMemoryPersistentAllocator);
    EXPECT_STREQ(TheMemoryAllocator.GetName(), "gMemoryAllocator");
    EXPECT_STREQ(TheMemoryPersistentAllocator.GetName(), "gMemoryPersistentAllocator");
    EXPECT_EQ(TheMemoryAllocator.GetPool(), 0);

    bMemoryInit();
    const int live = bGetMemoryPool(0)->GetNumAllocations();
    auto* a = new bMemoryAllocator("Memcard", 0, true);
    EXPECT_EQ(bGetMallocPool(a), 0) << "made in the pooled heap";
    EXPECT_EQ(a->AddRef(), 2);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(bGetMemoryPool(0)->GetNumAllocations(), live + 1);
    // The count starts at 1, so one AddRef and two Releases reach 0. From here a dangles, and only
    // the pool's count can be checked.
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(bGetMemoryPool(0)->GetNumAllocations(), live) << "deleted itself at 0";
}

TEST_F(AllocatorTest, SoundCoreAllocatorHandsOutOneSlotPerRequest) {
    pCsisSlotPools = bNewSlotPool(nCsisSlotPoolSizes, kCsisSlotPoolCount, "Csis", 0);
    Uq::Allocator::ICoreAllocator* core = &TheCsisCoreAllocator;
    void* a = core->Alloc(1, "a", 0);
    // 136 bytes fill a slot exactly; the alignment of 32 is accepted and ignored by this overload.
    void* b = core->Alloc(136, "b", 0, 32, 0);
    EXPECT_GE(bGetSlotNumber(pCsisSlotPools, a), 0);
    EXPECT_GE(bGetSlotNumber(pCsisSlotPools, b), 0);
    EXPECT_EQ(pCsisSlotPools->CountAllocatedSlots(), 2);
    core->Free(a, 1);
    core->Free(b, 136);
    EXPECT_EQ(pCsisSlotPools->CountAllocatedSlots(), 0);
    bDeleteSlotPool(pCsisSlotPools);
    pCsisSlotPools = nullptr;
}

TEST_F(AllocatorTest, SoundCoreAllocatorStopsOnRequestsItCannotHold) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Has to come before the pool is made, as the null pointer is what it tests.
    EXPECT_DEATH(TheCsisCoreAllocator.Alloc(8, "early", 0), "before its slot pool exists");
    pCsisSlotPools = bNewSlotPool(nCsisSlotPoolSizes, 4, "Csis", 0);
    EXPECT_DEATH(TheCsisCoreAllocator.Alloc(137, "big", 0), "do not fit a 136-byte slot");
    bDeleteSlotPool(pCsisSlotPools);
    pCsisSlotPools = nullptr;
}

struct RigidState {
    RigidState() : mConstructed(42) {}
    ~RigidState() { ++sDestroyed; }
    int mConstructed;
    u8 mBody[172];
    static inline int sDestroyed = 0;
};
static_assert(sizeof(RigidState) == 176);

TEST(ScratchPtr, TheSixtyFifthHandleGetsNothing) {
    using Handle = ScratchPtr<RigidState, 64>;
    {
        // Held by pointer so that one handle can be ended early with reset(); the enclosing scope
        // ends the rest before the last count.
        std::vector<std::unique_ptr<Handle>> handles;
        for (int i = 0; i < 64; ++i) {
            handles.push_back(std::make_unique<Handle>());
            ASSERT_TRUE(*handles.back());
            EXPECT_EQ((*handles.back())->mConstructed, 42);
        }
        EXPECT_NE(handles[0]->Get(), handles[1]->Get());
        Handle extra;
        EXPECT_FALSE(extra);
        EXPECT_EQ(extra.Get(), nullptr);
        EXPECT_EQ(Handle::CountInUse(), 64);

        // Remembered before the reset, as the handle is gone afterwards. Its entry is then the
        // only free one of the 64, so the next handle must get it.
        RigidState* second = handles[1]->Get();
        handles[1].reset();
        EXPECT_EQ(RigidState::sDestroyed, 0) << "the element's destructor is not run";
        Handle again;
        EXPECT_EQ(again.Get(), second) << "the first free entry is taken";
    }
    EXPECT_EQ(Handle::CountInUse(), 0);
}

struct Routed : bHeapObject {
    explicit Routed(int v) : mValue(v) {}
    int mValue;
    u8 mPad[60];
};

// Has no operator new of its own, so it reaches the heap through bNew and bDelete; the counter
// shows that bDelete runs the destructor.
struct Plain {
    explicit Plain(int v) : mValue(v) {}
    ~Plain() { ++sDestroyed; }
    int mValue;
    static inline int sDestroyed = 0;
};

TEST_F(AllocatorTest, ClassLevelNewAndDeleteUseThePooledHeap) {
    bMemoryInit();
    MemoryPool* main = bGetMemoryPool(0);
    const int live = main->GetNumAllocations();
    Routed* a = new Routed(1);
    EXPECT_EQ(bGetMallocSize(a), static_cast<int>(sizeof(Routed)));
    // 0x1040 is the low-end bit with 64-byte alignment, the word FlagsFor makes of a 64-byte hint.
    Routed* b = new (0x1040) Routed(2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    Routed* many = new Routed[3]{Routed(1), Routed(2), Routed(3)};
    // Two single objects and one array: the array is one allocation whatever its length.
    EXPECT_EQ(main->GetNumAllocations(), live + 3);
    delete a;
    delete b;
    delete[] many;
    EXPECT_EQ(main->GetNumAllocations(), live);

    // The low bits of the flags pick pool 1, and 7 goes on to the constructor.
    Plain* p = bNew<Plain>(BMALLOC_LOW_END | 1, 7);
    EXPECT_EQ(bGetMallocPool(p), 1);
    EXPECT_EQ(p->mValue, 7);
    bDelete(p);
    EXPECT_EQ(Plain::sDestroyed, 1);
    EXPECT_EQ(bGetMemoryPool(1)->GetNumAllocations(), 0);
}

} // namespace
