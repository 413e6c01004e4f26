// The anim directory chunk: scenes, files and display names; the moment-marker
// choice; and chunks cut short or carrying counts beyond their room.
#include "anim/cinematics/anim_directory.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_format.h"
#include "platform/os_report.h"
#include "tools/anim/anim_directory_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace AnimDirectoryFormat;

// Chunk images made by the writer go through the loader, and the tests check what the lookups and
// the marker choice give back. Loaded ties each load to its unload by scope, so the directory
// globals are set inside a test body and null again when TearDown looks at them. The loader's
// reports arrive through a plain function pointer, which is why Capture reaches the fixture's
// string through a file-level pointer. Damaged images are a good one with a word overwritten or
// its end cut off.
std::string* sReports = nullptr;
void Capture(const char* text) { *sReports += text; }

// Holds a chunk image 4-byte aligned, its end at the end of the allocation (over-reads trip the sanitizer).
struct Loaded {
    std::vector<uint32_t> mWords;
    bChunk* mChunk = nullptr;
    explicit Loaded(const std::vector<uint8_t>& bytes) {
        // Rounding up to whole words leaves at most three zero bytes behind the image: 13 bytes
        // take 4 words. mWords must not be resized after this, since mChunk points into it.
        mWords.resize((bytes.size() + 3) / 4);
        std::memcpy(mWords.data(), bytes.data(), bytes.size());
        mChunk = reinterpret_cast<bChunk*>(mWords.data());
        EXPECT_EQ(LoaderAnimDirectoryData(mChunk), 1);
    }
    // A destructor's body runs before its members are destroyed, so the unload comes before mWords
    // is freed. The chunk is used in place; the other order would leave the globals pointing at
    // freed memory.
    ~Loaded() { UnloaderAnimDirectoryData(mChunk); }
};

class AnimDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        sReports = &mReports;
        // The previous sink is kept so that TearDown can put it back before mReports is destroyed;
        // otherwise a later report would be written through a dangling pointer.
        mOld = PlatformSetReportSink(Capture);
    }
    void TearDown() override {
        PlatformSetReportSink(mOld);
        EXPECT_EQ(TheAnimDirectory, nullptr);
        EXPECT_EQ(TheAnimCandidateData, nullptr);
        gAnimTrackMarkers = nullptr;
    }
    std::string mReports;
    PlatformReportSink mOld = nullptr;
};

TEST_F(AnimDirectoryTest, ScenesFilesAndDisplayNames) {
    kltools::AnimDirectoryDesc d = kltools::SampleAnimDirectory();
    // Indices relative to base hold however many files the sample has. The last name pushed below
    // is base + 2, so base + 7 lies past the table.
    const int base = int(d.mFileNames.size()); // the sample's own files come first
    d.mFileNames.push_back("NoUnderscoreHere.bun");
    d.mFileNames.push_back("../outside.bun");
    d.mFileNames.push_back("/abs/NIS_X_Y.bun");
    d.mScenes.push_back(kltools::SceneInfo("Plain", base, 1));
    d.mScenes.push_back(kltools::SceneInfo("Escaping", base + 1, 2)); // the next two: outside the root
    d.mScenes.push_back(kltools::SceneInfo("Beyond", base + 7, 1));   // no such file
    bChunk other{0x00037060, 0};
    EXPECT_EQ(LoaderAnimDirectoryData(&other), 0);
    EXPECT_EQ(UnloaderAnimDirectoryData(&other), 0);
    {
        Loaded l(kltools::WriteAnimDirectoryChunk(d));
        ASSERT_NE(TheAnimDirectory, nullptr) << mReports;
        EXPECT_TRUE(AnimDirectory::DoesNISExist("Intro03"));
        EXPECT_FALSE(AnimDirectory::DoesNISExist("intro03"));
        EXPECT_FALSE(AnimDirectory::DoesNISExist(nullptr));

        // Intro03's own file is NIS_Intro03_Drag.bun, and the text between its first two
        // underscores is the display name. The others have no such text: no underscore, no such
        // file, no such scene.
        struct NameCase {
            const char* scene;
            const char* display;
        } names[] = {{"Intro03", "Intro03"}, {"Plain", ""}, {"Beyond", ""}, {"Nobody", ""}};
        for (const NameCase& c : names) {
            // Starting from junk shows that an empty result is really written.
            char out[64] = "junk";
            TheAnimDirectory->GetNameOfSceneHash(bStringHash(c.scene), out);
            EXPECT_STREQ(out, c.display) << c.scene;
        }

        // Files load shared first, then the scene's own; none outside the table or the disc root.
        const AnimSceneLoadInfo* intro = TheAnimDirectory->GetSceneLoadInfoByHash(bStringHash("Intro03"));
        ASSERT_NE(intro, nullptr);
        ASSERT_EQ(TheAnimDirectory->GetSceneFileCount(*intro), 2);
        EXPECT_STREQ(TheAnimDirectory->GetSceneFileName(*intro, 0), "NIS\\NIS_Shared_Cars.bun");
        EXPECT_STREQ(TheAnimDirectory->GetSceneFileName(*intro, 1), "NIS\\NIS_Intro03_Drag.bun");
        EXPECT_EQ(TheAnimDirectory->GetSceneFileName(*intro, 2), nullptr);
        const AnimSceneLoadInfo* escaping = TheAnimDirectory->GetSceneLoadInfoByHash(bStringHash("Escaping"));
        EXPECT_EQ(TheAnimDirectory->GetSceneFileName(*escaping, 0), nullptr);
        EXPECT_EQ(TheAnimDirectory->GetSceneFileName(*escaping, 1), nullptr);
        const AnimSceneLoadInfo* beyond = TheAnimDirectory->GetSceneLoadInfoByHash(bStringHash("Beyond"));
        EXPECT_EQ(TheAnimDirectory->GetSceneFileName(*beyond, 0), nullptr);

        ASSERT_NE(TheAnimCandidateData, nullptr);
        EXPECT_EQ(TheAnimCandidateData->GetSceneMomentMarkerType(bStringHash("Moment01")), 12);
        EXPECT_EQ(TheAnimCandidateData->GetSceneMomentMarkerType(bStringHash("Intro03")), -1);
        EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(12), "ExplosionMoment");
        EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(29), "");
        EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(-1), "");
    }
    EXPECT_FALSE(AnimDirectory::DoesNISExist("Intro03"));
}

// The track's markers for the test: name hash, position, heading, groups allowing.
std::vector<AnimTrackMarkerView> sTrack;
void WalkTrack(void (*visit)(const AnimTrackMarkerView&, void*), void* context) {
    for (const AnimTrackMarkerView& v : sTrack) visit(v, context);
}

TEST_F(AnimDirectoryTest, ClosestMarkerChoice) {
    // The raw difference is 64,000, more than half a turn, so it folds to 65,536 - 64,000 = 1,536
    // in either argument order. Exactly half a turn stays 32,768.
    EXPECT_EQ(AnimHeadingDifference(1000, 65000), 1536u);
    EXPECT_EQ(AnimHeadingDifference(65000, 1000), 1536u);
    EXPECT_EQ(AnimHeadingDifference(0, 32768), 32768u);

    Loaded l(kltools::WriteAnimDirectoryChunk(kltools::SampleAnimDirectory()));
    const u32 explosion = bStringHash("ExplosionMoment"), crane = bStringHash("CraneMoment");
    // With the request at the origin and heading 0, a score is the distance plus 25 times the
    // heading difference as a part of a full turn: 32,768 / 65,536 * 25 = 12.5. The four markers
    // taking part score 5, 16.5, 5 and 3. The first two entries are passed over and use up no
    // ordinal, so the best has index 3.
    sTrack = {
        {crane, {bVector3(1, 0, 0), 0}, true},          // another marker name
        {explosion, {bVector3(0, 2, 0), 0}, false},     // its only group is off: never chosen, however close
        {explosion, {bVector3(5, 0, 0), 0}, true},      // ordinal 0
        {explosion, {bVector3(0, 4, 0), 0x8000}, true}, // nearer, but turned half round: 4 + 12.5
        {explosion, {bVector3(-5, 0, 0), 0}, true},     // the same score as ordinal 0: the earlier stays
        {explosion, {bVector3(0, 0, 3), 0}, true},      // ordinal 3: the best
    };
    gAnimTrackMarkers = &WalkTrack;
    int index = -1;
    float score = -1.0f;
    CAnimMarker* m = CAnimCandidateData::GetClosestMarker(bStringHash("Moment01"), bVector3(0, 0, 0), &index, &score, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mPosition.z, 3.0f);
    EXPECT_EQ(index, 3);
    EXPECT_FLOAT_EQ(score, 3.0f);

    // Without the marker at distance 3, ordinals 0 and 2 tie at 5, and the sign of x tells which
    // one was kept. Null index and score pointers are accepted.
    sTrack.pop_back();
    m = CAnimCandidateData::GetClosestMarker(bStringHash("Moment01"), bVector3(0, 0, 0), nullptr, nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mPosition.x, 5.0f) << "ties keep the earlier marker";

    sTrack.erase(sTrack.begin() + 2, sTrack.end());
    EXPECT_EQ(CAnimCandidateData::GetClosestMarker(bStringHash("Moment01"), bVector3(0, 0, 0), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CAnimCandidateData::GetClosestMarker(bStringHash("Intro03"), bVector3(0, 0, 0), nullptr, nullptr, 0), nullptr)
        << "a scene without a marker type";
}

TEST_F(AnimDirectoryTest, CorruptChunksAreClampedOrRefused) {
    const kltools::AnimDirectoryDesc sample = kltools::SampleAnimDirectory();
    const std::vector<uint8_t> good = kltools::WriteAnimDirectoryChunk(sample);
    const int files = int(sample.mFileNames.size()), scenes = int(sample.mScenes.size());
    // The image is 8 bytes of container header, 8 of directory header, the directory payload from
    // byte 16 with its names, then the candidate chunk's 8-byte header. Count i sits at tables + 4
    // * i, so tables + 20 belongs to table 6 and tables + 12 to table 4.
    const size_t tables = 16 + kFileNamesOffset + size_t(files) * 64 + 8; // the candidate tables' counts
    const std::string fileClamp = "file name count 50 clamped to the " + std::to_string(files);
    struct Case {
        const char* name;
        size_t offset; // into the image; the word written there
        uint32_t value;
        std::string report;
        int sceneCount, fileCount, markerCount; // after load; -1: the part is refused
    } cases[] = {
        {"scene count beyond 256", 16, 100000, "scene count 100000 clamped to 256", 256, files, 1},
        {"negative scene count", 16, 0xFFFFFFFF, "scene count -1 clamped to 0", 0, files, 1},
        {"file count beyond the chunk", 16 + kFileCountOffset, 50, fileClamp, scenes, files, 1},
        {"marker count beyond the chunk", tables + 20, 9, "table 6 count 9 clamped to 1", scenes, files, 1},
        {"table 4 count beyond its capacity", tables + 12, 121, "table 4 count 121 clamped to 120", scenes, files, 1},
        {"nested chunk larger than the container", 12, 0x7FFFFFF0, "exceeds the", -1, -1, -1},
        {"directory shorter than its fixed part", 12, 100, "shorter than its fixed part", -1, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mReports.clear();
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        Loaded l(bytes);
        EXPECT_NE(mReports.find(c.report), std::string::npos) << mReports;
        EXPECT_NE(mReports.find("anim directory @0x"), std::string::npos) << mReports;
        if (c.sceneCount < 0) {
            EXPECT_EQ(TheAnimDirectory, nullptr);
        } else {
            ASSERT_NE(TheAnimDirectory, nullptr);
            EXPECT_EQ(TheAnimDirectory->mSceneCount, c.sceneCount);
            EXPECT_EQ(TheAnimDirectory->mFileCount, c.fileCount);
        }
        if (c.markerCount >= 0) {
            ASSERT_NE(TheAnimCandidateData, nullptr);
            EXPECT_EQ(TheAnimCandidateData->mCounts[5], c.markerCount);
        }
    }
    // Every cut of the container: loads what fits, never reads past the chunk.
    for (size_t cut = 0; cut + 8 < good.size(); cut += 13) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + 8 + cut);
        uint32_t size = uint32_t(cut);
        std::memcpy(&bytes[4], &size, 4);
        Loaded l(bytes);
        if (TheAnimDirectory) {
            char out[64];
            // Asking for a name leads from a scene record to the file name table, so the loop
            // exercises both with whatever counts survived the load.
            for (int i = 0; i < TheAnimDirectory->mSceneCount; ++i) TheAnimDirectory->GetNameOfSceneNumber(i, out);
        }
    }
}

} // namespace
