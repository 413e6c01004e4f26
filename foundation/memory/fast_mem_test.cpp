// FastMem: size classes, reuse, the carving of slots with their alignment
// pieces, growth into new blocks, the backing allocator and the global instance.
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A backing allocator over the pooled heap that records what it is asked.
class RecordingAllocator : public Uq::Allocator::IAllocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair& hints) override {
        ++mAllocs;
        mLastSize = size;
        mTags.clear();
        for (const Uq::TagValuePair* h = &hints; h; h = h->mNext) mTags.push_back(h->mTag);
        mLastName = hints.mNext ? reinterpret_cast<const char*>(hints.mNext->mValue) : nullptr;
        return mFail ? nullptr : bMalloc(static_cast<int>(size), 0);
    }
    void Free(void* p, unsigned long size) override {
        ++mFrees;
        mLastFreeSize = size;
        bFree(p);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    int mAllocs = 0;
    int mFrees = 0;
    unsigned long mLastSize = 0;
    unsigned long mLastFreeSize = 99;
    const char* mLastName = nullptr;
    std::vector<u32> mTags;
    bool mFail = false;
};

using FastMemTest = HeapFixture;

constexpr unsigned kLink = FastMem::kBlockLinkSize;

TEST_F(FastMemTest, SizesMapOntoSixteenByteClasses) {
    struct Case {
        unsigned size;
        int sizeClass; // -1: the backing allocator
    };
    const Case cases[] = {{1, 0}, {16, 0}, {17, 1}, {32, 1}, {100, 6}, {1023, 63}, {1024, 63}, {1025, -1}, {5000, -1}};
    RecordingAllocator backing;
    FastMem fm(&backing, 64 * 1024, "Classes", 8192, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const int allocsBefore = backing.mAllocs;
        u8* p = static_cast<u8*>(fm.Alloc(c.size, nullptr));
        for (unsigned i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0);
        if (c.sizeClass < 0) {
            EXPECT_EQ(backing.mAllocs, allocsBefore + 1);
            EXPECT_EQ(backing.mLastSize, c.size);
            fm.Free(p, c.size, nullptr);
            EXPECT_EQ(backing.mLastFreeSize, 0u) << "large blocks go back with size 0";
            continue;
        }
        EXPECT_EQ(FastMem::ClassOf(c.size), c.sizeClass);
        const int freeBefore = fm.CountFree(c.sizeClass);
        fm.Free(p, c.size, nullptr);
        EXPECT_EQ(fm.CountFree(c.sizeClass), freeBefore + 1);
        EXPECT_EQ(fm.Alloc(c.sizeClass * 16 + 16, nullptr), p) << "any size of the class takes it back";
    }
}

TEST_F(FastMemTest, AFreedBlockIsReusedClearedBySizesOfItsClass) {
    FastMem fm(nullptr, 4096, "Reuse", 0, 0);
    u8* a = static_cast<u8*>(fm.Alloc(24, nullptr));
    std::memset(a, 0x5A, 24);
    fm.Free(a, 24, nullptr);
    u8* b = static_cast<u8*>(fm.Alloc(30, nullptr));
    EXPECT_EQ(b, a);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(b[i], 0) << i;
}

// Offsets within a fresh growing block, whose carving starts at 16.
TEST_F(FastMemTest, SlotsAreCarvedWithTheirAlignmentPieces) {
    struct Case {
        std::vector<unsigned> sizes; // allocated in turn
        unsigned lastOffset;         // of the last one
        int piecesPerClass[4];       // free pieces left on classes 0 (16), 1 (32), 3 (64), 7 (128)
    };
    const Case cases[] = {
        {{16, 64}, 64, {0, 1, 0, 0}},  // a 32-byte piece between the two
        {{32}, 32, {1, 0, 0, 0}},      // one 16-byte piece first
        {{64}, 64, {1, 1, 0, 0}},
        {{128}, 128, {1, 1, 1, 0}},    // 16, 32 and 64 to reach 128
        {{512}, 128, {1, 1, 1, 0}},    // aligned to 128 at most
        {{48}, 16, {0, 0, 0, 0}},      // not a power of two: no alignment
        {{48, 128}, 128, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastOffset);
        FastMem fm(nullptr, 8192, "Carve", 8192, 0);
        const u8* block = fm.GetCurrentBlock();
        EXPECT_EQ(fm.GetCarved(), kLink);
        u8* p = nullptr;
        for (unsigned size : c.sizes) p = static_cast<u8*>(fm.Alloc(size, nullptr));
        EXPECT_EQ(static_cast<unsigned>(p - block), c.lastOffset);
        const int classes[4] = {0, 1, 3, 7};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(fm.CountFree(classes[i]), c.piecesPerClass[i]) << classes[i];
        EXPECT_EQ(bGetMallocSize(block), 8192) << "the block came from the pooled heap";
    }
}

TEST_F(FastMemTest, AFullBlockIsCutIntoPiecesAndANewBlockBegins) {
    struct Case {
        unsigned blockSize;
        unsigned first;        // fills the block up to the point of the test
        unsigned slot;         // does not fit any more
        int sixteens, thirtyTwos;
    };
    const Case cases[] = {
        // 480 ends at 496: 404 left; one 16 to reach a multiple of 32, then twelve 32s leave 4
        {900, 480, 496, 1, 12},
        // 512 at 128 after 16 + 32 + 64 pieces, ending at 640; 360 left: eleven 32s leave 8
        {1000, 512, 512, 1, 1 + 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        FastMem fm(nullptr, c.blockSize, "Full", 8192, 0);
        const u8* oldBlock = fm.GetCurrentBlock();
        fm.Alloc(c.first, nullptr);
        u8* p = static_cast<u8*>(fm.Alloc(c.slot, nullptr));
        const u8* newBlock = fm.GetCurrentBlock();
        ASSERT_NE(newBlock, oldBlock);
        EXPECT_EQ(fm.GetCurrentBlockSize(), 8192u);
        EXPECT_EQ(p, newBlock + kLink) << "carving goes on at offset 16";
        EXPECT_EQ(fm.CountFree(0), c.sixteens);
        EXPECT_EQ(fm.CountFree(1), c.thirtyTwos);
        for (int i = 0; i < c.thirtyTwos; ++i) {
            u8* piece = static_cast<u8*>(fm.Alloc(32, nullptr));
            EXPECT_TRUE(piece >= oldBlock && piece + 32 <= oldBlock + c.blockSize);
        }
    }
}

// A block that runs out while a slot is being aligned: the alignment is redone
// in the new block rather than chasing 128 from offset 16 with 64-byte pieces.
TEST_F(FastMemTest, AlignmentContinuesInANewBlock) {
    FastMem fm(nullptr, 1072, "Edge", 8192, 0);
    for (int i = 0; i < 65; ++i) fm.Alloc(16, nullptr); // carved up to 1056: 16 bytes left
    ASSERT_EQ(fm.GetCarved(), 1056u);
    const u8* oldBlock = fm.GetCurrentBlock();
    u8* p = static_cast<u8*>(fm.Alloc(128, nullptr));
    const u8* newBlock = fm.GetCurrentBlock();
    ASSERT_NE(newBlock, oldBlock);
    EXPECT_EQ(p - newBlock, 128);
}

TEST_F(FastMemTest, GlobalInstanceSetsItselfUpOnFirstUse) {
    unsigned blockSize = 0, growth = 0, count = 0;
    const char* name = nullptr;
    FastMemEmergencyInitialization(blockSize, name, growth, count);
    EXPECT_EQ(blockSize, 921600u);
    EXPECT_STREQ(name, "gFastMem");
    EXPECT_EQ(growth, 8192u);
    EXPECT_EQ(count, 412u);

    EXPECT_FALSE(gFastMem.IsInitialized());
    void* p = gFastMem.Alloc(40, "first");
    EXPECT_TRUE(gFastMem.IsInitialized());
    const u8* block = gFastMem.GetCurrentBlock();
    EXPECT_EQ(bGetMallocSize(block), 0xE1000);
    EXPECT_EQ(bGetMallocPool(const_cast<u8*>(block)), 0);
    EXPECT_EQ(static_cast<u8*>(p), block + kLink);
    gFastMem.Free(p, 40, "first");
}

TEST_F(FastMemTest, DonatedMemoryIsHandedOutForItsClass) {
    FastMem fm(nullptr, 4096, "Donate", 0, 0);
    alignas(16) static u8 code[64];
    fm.DonateExtra(code, 32);
    fm.DonateExtra(code + 32, 32);
    EXPECT_EQ(fm.GetDonated(), 64u);
    EXPECT_EQ(fm.Alloc(20, nullptr), code + 32);
    EXPECT_EQ(fm.Alloc(32, nullptr), code);
}

TEST_F(FastMemTest, BackingAllocatorGetsHighEndAndNameHints) {
    RecordingAllocator backing;
    {
        FastMem fm(&backing, 2048, "Attrib", 1024, 0);
        EXPECT_EQ(backing.mAllocs, 1);
        EXPECT_EQ(backing.mLastSize, 2048u);
        EXPECT_EQ(backing.mTags, (std::vector<u32>{Uq::kTagHighEnd, Uq::kTagName, Uq::kTagEnd}));
        EXPECT_STREQ(backing.mLastName, "Attrib");
        for (int i = 0; i < 4; ++i) fm.Alloc(1000, nullptr); // two in the first block, then one per growth
        EXPECT_EQ(backing.mAllocs, 3);
        EXPECT_EQ(backing.mLastSize, 1024u);
    }
    EXPECT_EQ(backing.mFrees, 3) << "Deinit frees every block of a growing instance";
}

TEST_F(FastMemTest, DeinitGivesEveryBlockBack) {
    bMemoryInit();
    const int freeBefore = bCountFreeMemory(0);
    for (unsigned growth : {0u, 4096u}) {
        SCOPED_TRACE(growth);
        auto* fm = new FastMem(nullptr, 4096, "Deinit", growth, 0);
        for (int i = 0; i < 12; ++i) fm->Alloc(growth ? 1000 : 100, nullptr);
        EXPECT_LT(bCountFreeMemory(0), freeBefore);
        delete fm;
        EXPECT_EQ(bCountFreeMemory(0), freeBefore);
    }
}

class FastMemDeathTest : public HeapFixture {};

TEST_F(FastMemDeathTest, AnExhaustedInstanceStops) {
    EXPECT_DEATH(
        {
            FastMem fm(nullptr, 256, "Tiny", 0, 0);
            for (int i = 0; i < 100; ++i) fm.Alloc(64, nullptr);
        },
        "Out of Fastmem memory");
    EXPECT_DEATH(
        {
            RecordingAllocator backing;
            backing.mFail = true;
            FastMem fm(&backing, 256, "Refused", 256, 0);
            fm.Alloc(16, nullptr);
        },
        "Out of Fastmem memory");
}

} // namespace
