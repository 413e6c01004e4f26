// Scene data chunks: headers, entity and clip records, the clip order, and
// chunks whose sizes or strings run past their room.
#include "anim/cinematics/anim_scene_data.h"

#include "anim/cinematics/anim_scene_test_support.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"
#include "tools/anim/anim_scene_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The namespaces opened below stay open for this file's tests only, not for
// the files compiled after it in one unity batch.
namespace AnimSceneDataTests {

using namespace AnimSceneFormat;

std::string* sSceneReports = nullptr;
void CaptureSceneReport(const char* text) { *sSceneReports += text; }

class AnimSceneDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        sSceneReports = &mReports;
        mOld = PlatformSetReportSink(CaptureSceneReport);
    }
    void TearDown() override {
        PlatformSetReportSink(mOld);
        EXPECT_TRUE(CAnimSceneData::LoadedList().IsEmpty());
    }
    std::string mReports;
    PlatformReportSink mOld = nullptr;
};

kltools::AnimSceneDesc TwoEntities() {
    kltools::AnimSceneDesc d;
    d.mName = "TestScene";
    d.mPrefix = "TS";
    d.mLengthFrames = 60;
    d.mEntities.push_back(kltools::RecordBytes(kltools::CharacterRecord("Girl", "FGirl1Askl", "GirlAnim", 3)));
    d.mEntities.push_back(kltools::RecordBytes(kltools::PropRecord("Cone", "ConeModel")));
    return d;
}

TEST_F(AnimSceneDataTest, HeadersRecordsAndClipOrder) {
    kltools::AnimSceneDesc a = TwoEntities();
    // Equal starts keep file order; a later segment with an earlier start goes before both.
    a.mClips = {{0, 20, 10, 1}, {0, 20, 10, 2}, {0, 5, 10, 3}, {0, 40, 5, 4}, {0, 20, 1, 5}};
    kltools::AnimSceneDesc b;
    b.mName = "Second";
    b.mKind = kRaceStart;
    b.mAnimatesCars = true;
    b.mOverlay = "NISOverlay";
    AlignedChunkImage image(kltools::WriteAnimSceneChunk({a, b}));
    bChunk other{kChunkSceneHeader, 0};
    EXPECT_FALSE(LoaderAnimSceneData(&other));
    EXPECT_FALSE(UnloaderAnimSceneData(&other));
    ASSERT_TRUE(LoaderAnimSceneData(image.Chunk()));
    EXPECT_EQ(mReports, "");

    CAnimSceneData* d = CAnimSceneData::FindAnimSceneData(bStringHash("TestScene"));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->mHeader->mNamePrefix, "TS");
    EXPECT_EQ(d->mHeader->mLengthFrames, 60);
    EXPECT_EQ(d->mFurtherData, reinterpret_cast<const u8*>(d->mHeader) + 0x3C);
    ASSERT_EQ(d->CountEntities(), 2);
    CAnimEntityData* e = d->mEntities.GetHead();
    EXPECT_EQ(e->mTypeId, u32(kCharacter));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e->mRecord) % 16, 0u);
    EXPECT_EQ(static_cast<AnimCharacterRecord*>(e->mRecord)->mPlacement, 3);
    EXPECT_EQ(e->GetNext()->mTypeId, u32(kProp));
    std::vector<u32> order;
    for (CAnimClipData* c = d->mClips.GetHead(); c != d->mClips.EndOfList(); c = c->GetNext()) order.push_back(c->mSegment.mId);
    EXPECT_EQ(order, (std::vector<u32>{3, 1, 2, 5, 4}));

    CAnimSceneData* s = CAnimSceneData::FindAnimSceneData(bStringHash("Second"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mHeader->mKind, kRaceStart);
    EXPECT_STREQ(s->mHeader->mOverlayName, "NISOverlay");
    EXPECT_EQ(s->CountEntities(), 0);
    EXPECT_EQ(CAnimSceneData::FindAnimSceneData(bStringHash("Nobody")), nullptr);

    // Both records of the one chunk go with it.
    int told = 0;
    static int* sTold;
    sTold = &told;
    gAnimSceneDataUnloading = [](CAnimSceneData*) { ++*sTold; };
    EXPECT_TRUE(UnloaderAnimSceneData(image.Chunk()));
    gAnimSceneDataUnloading = nullptr;
    EXPECT_EQ(told, 2);
}

TEST_F(AnimSceneDataTest, RecordsBeforeAnyHeaderAreIgnored) {
    std::vector<uint8_t> bytes = kltools::WriteAnimSceneChunk({TwoEntities()});
    // Turn the header child into an unknown child: its records then belong to no scene.
    uint32_t id = 0x00037031;
    std::memcpy(&bytes[8], &id, 4);
    AlignedChunkImage image(bytes);
    ASSERT_TRUE(LoaderAnimSceneData(image.Chunk()));
    EXPECT_TRUE(CAnimSceneData::LoadedList().IsEmpty());
    EXPECT_EQ(mReports, "");
}

// Every cut of the chunk and a table of corrupt words: nothing is read past
// the chunk (the sanitizer sees to that) and each fault is reported with its offset.
TEST_F(AnimSceneDataTest, CorruptChunksAreRefusedNamingTheOffset) {
    const std::vector<uint8_t> good = kltools::WriteAnimSceneChunk({TwoEntities()});
    for (size_t cut = 8; cut < good.size(); cut += 4) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(cut));
        uint32_t size = uint32_t(cut - 8);
        std::memcpy(&bytes[4], &size, 4);
        AlignedChunkImage image(bytes);
        mReports.clear();
        ASSERT_TRUE(LoaderAnimSceneData(image.Chunk()));
        int scenes = CAnimSceneData::LoadedList().CountElements();
        EXPECT_LE(scenes, 1);
        if (cut != 8 && scenes == 0) { EXPECT_NE(mReports.find("scene data: "), std::string::npos) << cut; }
        UnloaderAnimSceneData(image.Chunk());
    }

    const size_t header = 16; // the header child's payload
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* fault;
        int scenes, entities;
        int words = 1; // the value goes into this many words from at
    } cases[] = {
        {"header child runs past", 12, 0x10000, "@0x8: scene data: child chunk of 65536 bytes runs past its container", 0, 0},
        {"short header", 12, 56, "scene header of 56 bytes is shorter than its 60", 0, 0},
        {"prefix unterminated", header + 4, 0x41414141, "names are not NUL-terminated", 0, 0, 5},
        {"overlay unterminated", header + 0x2C, 0x41414141, "names are not NUL-terminated", 0, 0, 4},
        {"negative length", header + 0x28, 0xFFFFFFF0, "scene length of -16 frames is negative", 0, 0},
        {"entity cut below its type", 80, 12 + 100, "@0x54: scene data: entity record of 100 bytes is shorter than its type needs", 1, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        for (int w = 0; w < c.words; ++w) std::memcpy(&bytes[c.at + 4 * size_t(w)], &c.value, 4);
        AlignedChunkImage image(bytes);
        mReports.clear();
        ASSERT_TRUE(LoaderAnimSceneData(image.Chunk()));
        EXPECT_NE(mReports.find(c.fault), std::string::npos) << c.what << ": " << mReports;
        EXPECT_EQ(CAnimSceneData::LoadedList().CountElements(), c.scenes) << c.what;
        if (c.scenes && c.entities >= 0) {
            EXPECT_EQ(CAnimSceneData::LoadedList().GetHead()->CountEntities(), c.entities) << c.what;
        }
        UnloaderAnimSceneData(image.Chunk());
    }
}

} // namespace AnimSceneDataTests
} // namespace
