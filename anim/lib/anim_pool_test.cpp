// The anim memory pool and factory: size classes, reuse order, the free size,
// its end, in-place objects and memory maps, and start-up failure.
#include "anim/lib/anim_lib_test_support.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/dynamic_loader.h"

#include <gtest/gtest.h>

namespace {

using namespace AnimLibTest;
using namespace UqGL4Anim;

// Every test starts with a freshly started pool of 10,240 bytes. Teardown ends with a count of
// live blocks, so a test may leave pool blocks out, but whatever start-up took from the hooks must
// come back through Shutdown and FreeMemory.
class Pool : public HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        ASSERT_TRUE(Initializer::InitInternal(kGamePoolSize, true));
        mPool = MemoryPoolManager::gMemoryManager;
    }
    void TearDown() override {
        MemoryPoolManager::Shutdown();
        // Both releases come before the count: start-up also fills the constructor pool, and
        // blocks it still held would show up as live.
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        EXPECT_EQ(LiveBlocks(), 0);
        HookFixture::TearDown();
    }
    MemoryPoolManager* mPool = nullptr;
};

TEST_F(Pool, SizeClassesReuseAndFreeSize) {
    EXPECT_EQ(mPool->GetFreePoolSizeAux(), kGamePoolSize);
    // The area is (request / 16 + 1) x 16, so 15 gives 16 but 16 already gives 32, and 47 gives 2
    // + 1 = 3 units, 48 bytes. An exact multiple of 16 takes one unit more.
    struct Case {
        unsigned request, area;
    } cases[] = {{0, 16}, {15, 16}, {16, 32}, {17, 32}, {47, 48}};
    for (const Case& c : cases) {
        unsigned before = mPool->GetMemoryPoolUsageAux();
        u8* block = static_cast<u8*>(mPool->NewBlockAux(c.request));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(mPool->GetMemoryPoolUsageAux() - before, c.area + 4) << c.request;
        u8* next = static_cast<u8*>(mPool->NewBlockAux(c.request));
        EXPECT_EQ(next, block + c.area + 4) << "the area, then the next block's header";
    }

    // Requests from 16 to 31 share one class (20 / 16 = 1), which is why the later requests for 31
    // and 16 can take these two blocks back.
    void* a = mPool->NewBlockAux(20);
    void* b = mPool->NewBlockAux(20);
    unsigned freeBefore = mPool->GetFreePoolSizeAux();
    mPool->DeleteBlockAux(a);
    mPool->DeleteBlockAux(b);
    EXPECT_EQ(mPool->GetFreePoolSizeAux(), freeBefore) << "freed blocks stay carved";
    EXPECT_EQ(mPool->NewBlockAux(31), b) << "last freed, first reused for its class";
    EXPECT_EQ(mPool->NewBlockAux(16), a);
    EXPECT_NE(mPool->NewBlockAux(0), a) << "another class does not take it";

    // Function objects follow the same last-in, first-out order, on the free list of their type
    // id.
    FnAnim* f1 = mPool->NewFnAnimAux(AnimTypeId::DeltaF1);
    FnAnim* f2 = mPool->NewFnAnimAux(AnimTypeId::DeltaF1);
    mPool->DeleteFnAnimAux(f1);
    mPool->DeleteFnAnimAux(f2);
    EXPECT_EQ(mPool->NewFnAnimAux(AnimTypeId::DeltaF1), f2);
    EXPECT_EQ(mPool->NewFnAnimAux(AnimTypeId::DeltaF1), f1);

    // The reset counts the whole pool as free while blocks are still out, so pointers handed out
    // earlier must not be used after it.
    mPool->ResetPoolAux();
    EXPECT_EQ(mPool->GetFreePoolSizeAux(), kGamePoolSize);
}

TEST_F(Pool, RefusesWhatDoesNotFit) {
    EXPECT_EQ(mPool->NewBlockAux(4096), nullptr) << "its class would wrap to 0";
    EXPECT_EQ(mPool->NewBlockAux(100000), nullptr);
    // Each 4,095-byte request carves 4,096 + 4 bytes, so two take 8,200 and leave 2,040. Asking
    // for 2,040 then needs an area of 2,048 plus its header.
    ASSERT_NE(mPool->NewBlockAux(4095), nullptr);
    ASSERT_NE(mPool->NewBlockAux(4095), nullptr);
    unsigned left = mPool->GetFreePoolSizeAux();
    EXPECT_EQ(mPool->NewBlockAux(left), nullptr) << "the header does not fit";
    // The loop ends only because the factory returns null once no further object fits.
    while (mPool->NewFnAnimAux(AnimTypeId::DeltaQ)) {
    }
    // The rest must be smaller than one more object plus at most 8 bytes of alignment slack; a
    // larger rest would mean the pool refused too early.
    EXPECT_LT(mPool->GetFreePoolSizeAux(), MemoryPoolManager::BlockSizeOfType(AnimTypeId::DeltaQ) + 8);
    EXPECT_LE(mPool->GetMemoryPoolUsageAux(), kGamePoolSize);
    EXPECT_EQ(mPool->NewFnAnimAux(AnimTypeId::Type(26)), nullptr);
}

TEST_F(Pool, FactoryByTypeAndByMap) {
    // Factory by type: every id but the in-place ones, with its type id and no data.
    for (unsigned id = 0; id < AnimTypeId::kCount; ++id) {
        FnAnim* fn = mPool->NewFnAnimAux(AnimTypeId::Type(id));
        if (IsInPlaceType(id)) {
            EXPECT_EQ(fn, nullptr) << id;
            continue;
        }
        ASSERT_NE(fn, nullptr) << id;
        EXPECT_EQ(fn->GetType(), id);
        // Ids 3 to 9 are kept out of the cast, because static_cast to FnAnimMemoryMap is valid
        // only for objects that really derive from it.
        if (id < 3 || id > 9) {
            EXPECT_EQ(static_cast<FnAnimMemoryMap*>(fn)->GetAnimMemoryMap(), nullptr) << id;
        }
        mPool->DeleteFnAnimAux(fn);
    }

    // Maps as they lie in a bank: type id and checksum big-endian, an in-place slot before some.
    alignas(8) static u8 bank[128] = {};
    // Writes a map's first four bytes at the given offset: the type id, then the checksum 0x1234,
    // high byte first.
    auto map = [&](unsigned at, u16 type) {
        bank[at] = u8(type >> 8);
        bank[at + 1] = u8(type);
        bank[at + 2] = 0x12;
        bank[at + 3] = 0x34;
        return reinterpret_cast<AnimMemoryMap*>(bank + at);
    };
    AnimMemoryMap* raw = map(0, AnimTypeId::RawPoseChannel);
    AnimMemoryMap* stateless = map(24 + 8, AnimTypeId::StatelessQ);
    AnimMemoryMap* pose = map(64 + 16, AnimTypeId::PoseAnim);
    AnimMemoryMap* composite = map(120, AnimTypeId::Cycle);

    FnAnim* fn = mPool->NewFnAnimAux(raw);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(static_cast<FnAnimMemoryMap*>(fn)->GetAnimMemoryMap(), raw);
    EXPECT_EQ(fn->GetTargetCheckSum(), 0x1234);
    mPool->DeleteFnAnimAux(fn);
    EXPECT_EQ(mPool->NewFnAnimAux(composite), nullptr);

    // A map of an in-place type yields an object only after InitAnimMemoryMapAux has run for it,
    // which the loop below does first.
    EXPECT_EQ(mPool->NewFnAnimAux(stateless), nullptr) << "not prepared";
    for (AnimMemoryMap* m : {stateless, pose}) {
        ASSERT_TRUE(mPool->InitAnimMemoryMapAux(m));
        FnAnim* inPlace = mPool->NewFnAnimAux(m);
        ASSERT_NE(inPlace, nullptr);
        EXPECT_EQ(inPlace->GetType(), m->GetType());
        EXPECT_EQ(static_cast<FnAnimMemoryMap*>(inPlace)->GetAnimMemoryMap(), m);
        mPool->DeleteFnAnimAux(inPlace);
        // Deleting an in-place object neither frees nor replaces it: the same map gives the same
        // pointer, still with its type.
        EXPECT_EQ(mPool->NewFnAnimAux(m), inPlace) << "survives its delete";
        EXPECT_EQ(inPlace->GetType(), m->GetType());
    }
    // The slots in front of the maps are never written: bank bytes stay as loaded.
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(bank[8 + i] | bank[64 + i], 0);
}

TEST_F(Pool, StartUpFailureIsReported) {
    // SetUp has already started the pool, so it is shut down first; InitInternal then has to ask
    // the refusing hooks for memory again.
    MemoryPoolManager::Shutdown();
    UqGL4::DynamicLoader::gConsPool.FreeMemory();
    RefuseAllocations() = true;
    EXPECT_FALSE(Initializer::InitInternal(kGamePoolSize, true));
    RefuseAllocations() = false;
    // A failed start must leave nothing behind that blocks a second one, and TearDown needs a
    // running pool to shut down.
    EXPECT_TRUE(Initializer::InitInternal(kGamePoolSize, true));
    EXPECT_NE(UqGL4::DynamicLoader::gConsPool.FindConstructor("AnimationBank"), nullptr);
}

} // namespace
