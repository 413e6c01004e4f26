// Skeleton chunks (load, find by name, pose buffers, pool lifetime, refusals)
// and the scene locator's initial matrices.
#include "anim/skeleton/anim_skeleton.h"

#include "anim/lib/anim_lib_test_support.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "platform/os_report.h"
#include "tools/anim/skeleton_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using kltools::SkeletonBoneDesc;

std::vector<SkeletonBoneDesc> ThreeBones() {
    std::vector<SkeletonBoneDesc> bones(3);
    bones[1].mParent = 0;
    bones[1].mTranslation[1] = 0.5f;
    bones[2].mParent = 1;
    bones[2].mTranslation[0] = 0.25f;
    return bones;
}

// The chunk in arena n with its header 8 bytes before a 16-byte boundary (payload aligned, no pad).
bChunk* Place(const std::vector<u8>& chunk, int n) {
    u8* at = AnimLibTest::gArenas[n] + 8;
    std::memcpy(at, chunk.data(), chunk.size());
    return reinterpret_cast<bChunk*>(at);
}

std::string* sReports = nullptr;
void Capture(const char* text) { *sReports += text; }

class SkeletonTest : public AnimLibTest::HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        mOld = PlatformSetReportSink(Capture);
        sReports = &mReports;
    }
    void TearDown() override {
        PlatformSetReportSink(mOld);
        EXPECT_EQ(FirstLoadedSkeleton(), nullptr) << "a test left a skeleton loaded";
        EXPECT_EQ(AnimLibTest::LiveBlocks(), 0);
        HookFixture::TearDown();
    }
    std::string mReports;
    PlatformReportSink mOld = nullptr;
};

TEST_F(SkeletonTest, LoadsFindsPosesAndTheLastUnloadDeletesThePool) {
    bChunk* chunk = Place(kltools::WriteSkeletonChunk("driver", ThreeBones()), 0);
    EXPECT_FALSE(SkeletonSlotPoolExists());
    bChunk other{0x00E34010, 0};
    EXPECT_FALSE(LoaderUqGLSkeletons(&other));
    ASSERT_TRUE(LoaderUqGLSkeletons(chunk));
    EXPECT_TRUE(SkeletonSlotPoolExists());

    CAnimSkeleton* s = GetSkeletonFromList(bStringHash("driver"));
    ASSERT_NE(s, nullptr) << mReports;
    EXPECT_TRUE(s->IsValid());
    EXPECT_STREQ(s->GetName(), "driver");
    EXPECT_EQ(GetSkeletonFromList(bStringHash("rider")), nullptr);

    CAnimPart part;
    ASSERT_TRUE(part.Init(s));
    EXPECT_EQ(part.mBoneCount, 3);
    EXPECT_EQ(part.mSQTCount, 36);
    EXPECT_FLOAT_EQ(part.mSQT[12 + UqGL4Anim::kSQTTranslation + 1], 0.5f) << "the still pose fills the buffer";
    EXPECT_FLOAT_EQ(part.mSQT[24 + UqGL4Anim::kSQTTranslation], 0.25f);
    part.Purge();
    EXPECT_FALSE(part.Init(nullptr));

    EXPECT_FALSE(UnloaderUqGLSkeletons(&other));
    EXPECT_TRUE(UnloaderUqGLSkeletons(chunk));
    EXPECT_FALSE(SkeletonSlotPoolExists());
    EXPECT_EQ(GetSkeletonFromList(bStringHash("driver")), nullptr);

    // The next chunk makes the pool again.
    ASSERT_TRUE(LoaderUqGLSkeletons(chunk));
    EXPECT_TRUE(SkeletonSlotPoolExists());
    UnloaderUqGLSkeletons(chunk);
    EXPECT_FALSE(SkeletonSlotPoolExists());
}

TEST_F(SkeletonTest, ObjectWithoutSkeletonStaysListedButIsNeverFound) {
    bChunk* chunk = Place(kltools::WriteSkeletonChunk("", ThreeBones()), 0);
    ASSERT_TRUE(LoaderUqGLSkeletons(chunk));
    ASSERT_NE(FirstLoadedSkeleton(), nullptr);
    EXPECT_FALSE(FirstLoadedSkeleton()->IsValid());
    EXPECT_EQ(FirstLoadedSkeleton()->GetName(), nullptr);
    EXPECT_EQ(FirstLoadedSkeleton()->GetSkeleton(), nullptr);
    UnloaderUqGLSkeletons(chunk);
}

TEST_F(SkeletonTest, NinthSkeletonIsNotLoaded) {
    std::vector<bChunk*> chunks;
    // Eight objects in four arenas: two per arena.
    for (int i = 0; i < kSkeletonSlots + 1; ++i) {
        std::vector<u8> bytes = kltools::WriteSkeletonChunk("s" + std::to_string(i), ThreeBones());
        u8* at = AnimLibTest::gArenas[i % 4] + 8 + (i / 4) * 4096;
        std::memcpy(at, bytes.data(), bytes.size());
        chunks.push_back(reinterpret_cast<bChunk*>(at));
    }
    for (bChunk* c : chunks) EXPECT_TRUE(LoaderUqGLSkeletons(c));
    EXPECT_EQ(GetSkeletonFromList(bStringHash("s8")), nullptr);
    EXPECT_NE(GetSkeletonFromList(bStringHash("s7")), nullptr);
    EXPECT_NE(mReports.find("Anim_CAnimSkeleton_SlotPool"), std::string::npos) << mReports;
    for (bChunk* c : chunks) UnloaderUqGLSkeletons(c);
}

TEST_F(SkeletonTest, CorruptChunksAreRefusedNamingTheFault) {
    const std::vector<u8> good = kltools::WriteSkeletonChunk("driver", ThreeBones());
    struct Case {
        const char* name;
        int boneCount;  // written over the skeleton's count; 0 keeps it
        int parentOf2;  // written over bone 2's parent; 0 keeps it
    } cases[] = {
        {"bone count beyond the section", 4000, 0},
        {"negative bone count", -1, 0},
        {"parent after its child", 0, 2},
    };
    // Where the skeleton lies in the object: find its bone count (3) followed by the null factor slot.
    const std::vector<u8> object(good.begin() + 8, good.end());
    size_t at = 0;
    for (size_t i = 8; i + 8 <= object.size(); i += 4) {
        int32_t v, p;
        std::memcpy(&v, &object[i], 4);
        std::memcpy(&p, &object[i + 4], 4);
        if (v == 3 && p == 0) {
            at = i - 8;
            break;
        }
    }
    ASSERT_NE(at, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mReports.clear();
        std::vector<u8> bytes = good;
        if (c.boneCount) std::memcpy(&bytes[8 + at + 8], &c.boneCount, 4);
        if (c.parentOf2) std::memcpy(&bytes[8 + at + 16 + 2 * 112 + 12], &c.parentOf2, 4);
        bChunk* chunk = Place(bytes, 0);
        ASSERT_TRUE(LoaderUqGLSkeletons(chunk));
        EXPECT_EQ(GetSkeletonFromList(bStringHash("driver")), nullptr);
        EXPECT_NE(mReports.find("skeleton driver @0x"), std::string::npos) << mReports;
        UnloaderUqGLSkeletons(chunk);
    }
    // Every cut of the object: the loader refuses or loads, never reads past the chunk.
    for (size_t cut = 0; cut < good.size() - 8; cut += 7) {
        std::vector<u8> bytes(good.begin(), good.begin() + 8 + cut);
        uint32_t size = uint32_t(cut);
        std::memcpy(&bytes[4], &size, 4);
        // At the arena's end, so an over-read trips the sanitizer.
        u8* place = AnimLibTest::gArenas[1] + AnimLibTest::kArenaSize - ((bytes.size() + 15) & ~size_t(15)) - 8;
        std::memcpy(place, bytes.data(), bytes.size());
        auto* chunk = reinterpret_cast<bChunk*>(place);
        EXPECT_TRUE(LoaderUqGLSkeletons(chunk));
        UnloaderUqGLSkeletons(chunk);
    }
}

TEST(SceneLocator, OriginAndInitialMatrices) {
    EXPECT_TRUE(CAnimLocator::GetAnimOriginPosition(nullptr, nullptr, true));
    struct Case {
        unsigned short heading;
        float row0x, row0y; // the rotation's first row
    } cases[] = {
        {0x4000, 1, 0},  // the scene's own heading: no turn
        {0, 0, -1},      // a quarter turn back about Z
        {0x8000, 0, 1},  // a quarter turn forward
        {0xC000, -1, 0}, // half a turn (16-bit wrap of 0xC000 - 0x4000)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        CAnimLocator::SetAnimOriginPosition(bVector3(10, 20, 3), c.heading);
        bMatrix4 r, t;
        ASSERT_TRUE(CAnimLocator::GetInitialAnimMatricies(&r, &t, true));
        EXPECT_NEAR(r.v0.x, c.row0x, 1e-4f);
        EXPECT_NEAR(r.v0.y, c.row0y, 1e-4f);
        EXPECT_NEAR(r.v1.x, -c.row0y, 1e-4f);
        EXPECT_NEAR(r.v1.y, c.row0x, 1e-4f);
        EXPECT_EQ(r.v2.z, 1.0f);
        // No ground is found: the stored height stays.
        EXPECT_EQ(t.v3.x, 10.0f);
        EXPECT_EQ(t.v3.z, 3.0f);
    }
    // Without placing on the ground both stay identity.
    bMatrix4 r, t;
    CAnimLocator::GetInitialAnimMatricies(&r, &t, false);
    EXPECT_EQ(r.v0.x, 1.0f);
    EXPECT_EQ(t.v3.x, 0.0f);

    // Ground found: the origin drops onto it.
    gAnimWorldHeight = [](const float*, float& height, float*) {
        height = -1.5f;
        return true;
    };
    CAnimLocator::GetInitialAnimMatricies(&r, &t, true);
    gAnimWorldHeight = nullptr;
    EXPECT_EQ(t.v3.z, -1.5f);
    CAnimLocator::SetAnimOriginPosition(bVector3(0, 0, 0), 0);
}

} // namespace
