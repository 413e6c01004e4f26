// Race lines: the table chunk, file names and their safety, loading from the
// disc (preferred and fallback names, one read per key, short files) and the
// best line's runs.
#include "world/roads/race_line.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/files/file_layer_test_support.h"
#include "tools/track/race_line_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kltools::RaceLinePolylines;

// Builds race-line files and tables in memory with the track tools' writers and checks what the
// loading code makes of them. One set of polylines gives both a file and the record of its point
// counts, so a test can let the two agree or differ on purpose. In the fixture's tests the table
// is taken first and a line is loaded by key afterwards, because the record says how much of the
// file to read. The other tests call the file-name, table and file-reading code directly. The
// manager is one shared instance, so whoever loads a table also unloads it.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A best line of n points 2 m apart along a straight run, or round a circle
// whose closing step is 2 m, with a 10 m step after each index in gapsAfter.
RaceLinePolylines Line(int n, std::vector<int> gapsAfter = {}, bool closed = false) {
    RaceLinePolylines l;
    std::vector<float> s;
    float at = 0.0f;
    for (int i = 0; i < n; ++i) {
        s.push_back(at);
        bool gap = false;
        for (int g : gapsAfter) gap |= g == i;
        at += gap ? 10.0f : 2.0f;
    }
    // By now at is the whole way round, closing step included, so a circle of this circumference
    // keeps the steps as arc lengths. Twelve points without gaps give 24 m and a radius of about
    // 3.8 m. With no points the radius is 0, but the loop that divides by it does not run.
    const float radius = at / 6.2831853f;
    for (int i = 0; i < n; ++i) {
        const float a = s[size_t(i)] / radius;
        l.mBest.push_back(closed ? bVector2{radius * std::cos(a), radius * std::sin(a)} : bVector2{s[size_t(i)], 0.0f});
        // The height is the point's index, so a height read back, or the y range of a box, tells
        // which points it came from.
        l.mHeightBest.push_back(float(i));
    }
    // The side lines differ in length, 3 points against 2, so that swapped counts would show.
    l.mLineA = {{0, -5}, {50, -5}, {100, -5}};
    l.mLineB = {{0, 5}, {50, 5}};
    l.mHeightA = {1, 2, 3};
    l.mHeightB = {4, 5};
    return l;
}

// The table as a loaded chunk, handed to the registered loader.
struct Table {
    std::vector<uint8_t> bytes;
    explicit Table(const std::vector<WRaceLineInfo>& records) {
        kltools::ChunkWriter w;
        kltools::WriteRaceLineTableChunk(w, records);
        bytes = w.Take();
        bytes.resize(bytes.size() + 16);  // room to place the payload 4-aligned at any base
    }
    // Points into bytes, so it holds only until the vector is resized, replaced or destroyed.
    bChunk* chunk() { return reinterpret_cast<bChunk*>(bytes.data()); }
};

class RaceLineLoad : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        WRaceLineManager::Init();
        WRaceLine::Init();
        // The region name is the middle part of the file names, hence R-L6R-4d2.rcl for key 0x4d2.
        gRaceLineRegionName = [] { return "L6R"; };
    }
    void TearDown() override {
        WRaceLineManager::Unloader(mTable.chunk());
        WRaceLine::Shutdown();
        gRaceLineRegionName = nullptr;
        FileLayerFixture::TearDown();
    }
    void Take(const std::vector<WRaceLineInfo>& records) {
        mTable = Table(records);
        // The loader is looked up by the chunk's id, which tests its registration as well. A
        // failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(bChunkLoader::FindLoader(mTable.chunk()->GetID())->GetLoadFunction()(mTable.chunk()), 1);
    }
    WRaceLineManager& M() { return *WRaceLineManager::mInstance; }
    WRaceLine& L() { return *WRaceLine::s_instance; }

    // Starts as a table without records, so TearDown has a chunk to unload even if a test takes
    // none. As a member it also keeps the chunk's bytes until that unload.
    Table mTable{{}};
};

TEST_F(RaceLineLoad, PreferredNameFallbackNameAndOneReadPerKey) {
    RaceLinePolylines r = Line(5), a = Line(7);
    // The order matters: 0xbeef is the second record and must be found at index 1. Key 0x77 gets a
    // record but no file, for the failing loads further down.
    Take({kltools::RaceLineRecord(0x4d2, r), kltools::RaceLineRecord(0xbeef, a), kltools::RaceLineRecord(0x77, a)});
    DiscFile("AIRaceLines/R-L6R-4d2.rcl", Bytes(kltools::BuildRaceLineFile(r)));
    DiscFile("AIRaceLines/A-L6R-4d2.rcl", Bytes(kltools::BuildRaceLineFile(a)));
    DiscFile("AIRaceLines/A-L6R-beef.rcl", Bytes(kltools::BuildRaceLineFile(a)));

    int index = -1;
    EXPECT_FALSE(M().FindRaceLine(0, index));
    EXPECT_TRUE(M().FindRaceLine(0xbeef, index));
    EXPECT_EQ(index, 1);

    ASSERT_TRUE(M().LoadRaceLine(0x4d2));  // "R-" wins over "A-"
    EXPECT_EQ(L().mBestLine.size(), 5u);
    EXPECT_EQ(L().mLoadedKey, 0x4d2u);
    EXPECT_EQ(L().mHeightA, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(L().mLineB[1].y, 5.0f);

    // The same key again reads nothing: the file may even be gone.
    std::filesystem::remove(mDisc / "AIRaceLines/R-L6R-4d2.rcl");
    EXPECT_TRUE(M().LoadRaceLine(0x4d2));
    EXPECT_EQ(L().mBestLine.size(), 5u);

    ASSERT_TRUE(M().LoadRaceLine(0xbeef));  // "A-" alone
    EXPECT_EQ(L().mBestLine.size(), 7u);

    // No record, no file, key 0: false, and the loaded line stays.
    for (uint32_t key : {0u, 0x1234u, 0x77u}) {
        // These loads fail before there are any contents to read, so the line of 0xbeef is
        // untouched. A file that is found but too short does clear the line, as the next test
        // shows.
        EXPECT_FALSE(M().LoadRaceLine(key)) << key;
        EXPECT_EQ(L().mLoadedKey, 0xbeefu);
    }
    M().UnloadCurrentRaceLine();
    EXPECT_FALSE(L().mLoaded);
    // Key 0 stands for no line loaded, which is why it can't name a line itself.
    EXPECT_EQ(L().mLoadedKey, 0u);
    EXPECT_TRUE(L().mLineA.empty());
}

TEST_F(RaceLineLoad, ShortFileClearsTheLineAndLongerFileIsReadToItsRecord) {
    RaceLinePolylines r = Line(4);
    Take({kltools::RaceLineRecord(0x10, r), kltools::RaceLineRecord(0x11, r), kltools::RaceLineRecord(0x12, r)});
    std::vector<uint8_t> file = kltools::BuildRaceLineFile(r);
    DiscFile("AIRaceLines/R-L6R-10.rcl", Bytes(file));
    // One byte less than the record's counts ask for is already too short.
    DiscFile("AIRaceLines/R-L6R-11.rcl", Bytes(std::vector<uint8_t>(file.begin(), file.end() - 1)));
    // Grown only now, after the exact and the short file were written from the same bytes.
    file.resize(file.size() + 40, 0xAB);
    DiscFile("AIRaceLines/R-L6R-12.rcl", Bytes(file));

    ASSERT_TRUE(M().LoadRaceLine(0x10));
    EXPECT_FALSE(M().LoadRaceLine(0x11));
    EXPECT_FALSE(L().mLoaded);
    EXPECT_EQ(L().mLoadedKey, 0u);
    EXPECT_TRUE(L().mLineA.empty() && L().mBestLine.empty() && L().mCornerLineRanges.empty());
    ASSERT_TRUE(M().LoadRaceLine(0x12));
    EXPECT_EQ(L().mHeightBest, (std::vector<float>{0, 1, 2, 3}));

    WRaceLine line;
    DataFault fault;
    // Three counts of 4294967295 make 12884901885 points, at 12 bytes each (two coordinates and a
    // height) 154618822620 bytes. A 32-bit sum would wrap to 4294967260, so the figure in the
    // message shows that the size is worked out in a wider type.
    const WRaceLineInfo huge{1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_FALSE(line.ReadFile(file.data(), file.size(), huge, fault));
    EXPECT_NE(std::string(fault.mText).find("needs 154618822620"), std::string::npos) << fault.mText;
    // Zero bytes make points at the origin, but no line: an overwritten file is refused.
    const std::vector<uint8_t> zeros(kltools::BuildRaceLineFile(r).size(), 0);
    // The size is exactly right here, so the refusal has to come from the contents.
    EXPECT_FALSE(line.ReadFile(zeros.data(), zeros.size(), kltools::RaceLineRecord(0x10, r), fault));
    EXPECT_NE(std::string(fault.mText).find("are zero"), std::string::npos) << fault.mText;
}

TEST(RaceLine, FileNamesTakeOnlySafeRegionNames) {
    // A null name means that only success and the length of 62 are checked; an empty name means
    // that the region must be refused.
    struct Case { const char* region; uint32_t key; const char* name; };
    const std::string longest(35, 'x');  // "AIRaceLines\R-" + 35 + "-ffffffff.rcl" = 62 characters
    const std::string tooLong(36, 'x');
    const Case cases[] = {
        {"L6R", 0x4d2, "AIRaceLines\\R-L6R-4d2.rcl"},
        {"Rock_Port9", 0xABCDEF01, "AIRaceLines\\R-Rock_Port9-abcdef01.rcl"},
        {longest.c_str(), 0xFFFFFFFF, nullptr},
        {tooLong.c_str(), 0xFFFFFFFF, ""},
        {"", 1, ""},
        {nullptr, 1, ""},
        {"..\\X", 1, ""},
        {"L6R/../..", 1, ""},
        {"L 6", 1, ""},
        {"L6R.BUN", 1, ""},
    };
    for (const Case& c : cases) {
        char out[RaceLineFormat::kMaxFileName];
        // A refusal must still leave an empty string in out, since the comparison below reads it
        // in either case. The key is written in lower-case hex without leading zeros, so 0x4d2
        // gives 4d2.
        const bool ok = WRaceLineManager::MakeFileName('R', c.region, c.key, out);
        if (c.name == nullptr) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(std::strlen(out), 62u);
        } else {
            EXPECT_EQ(ok, c.name[0] != '\0') << (c.region ? c.region : "(null)");
            EXPECT_STREQ(out, c.name);
        }
    }
}

TEST(RaceLine, TableChunkLoaderTakesItsOwnChunkOnly) {
    WRaceLineManager::Init();
    WRaceLineManager& m = *WRaceLineManager::mInstance;
    Table t({{5, 1, 1, 0}, {6, 2, 2, 2}});
    bChunk* c = t.chunk();
    // Bit 31 of the id is not compared; other ids are not ours.
    c->mID = RaceLineFormat::kChunkRaceLineTable | 0x80000000u;
    EXPECT_EQ(WRaceLineManager::Loader(c), 1);
    EXPECT_EQ(m.mNumRecords, 2);
    // Flipping the lowest bit gives a different id. Both calls must return 0 and leave the two
    // records in place.
    c->mID = RaceLineFormat::kChunkRaceLineTable ^ 1;
    EXPECT_EQ(WRaceLineManager::Loader(c), 0);
    EXPECT_EQ(WRaceLineManager::Unloader(c), 0);
    EXPECT_EQ(m.mNumRecords, 2);
    c->mID = RaceLineFormat::kChunkRaceLineTable;
    EXPECT_EQ(WRaceLineManager::Unloader(c), 1);
    EXPECT_EQ(m.mNumRecords, 0);
    int index;
    EXPECT_FALSE(m.FindRaceLine(6, index));

    // A payload that is not a whole number of records keeps the whole ones.
    c->mSize = 16 + 15;
    EXPECT_EQ(WRaceLineManager::Loader(c), 1);
    EXPECT_EQ(m.mNumRecords, 1);
    EXPECT_TRUE(m.FindRaceLine(5, index));
    EXPECT_FALSE(m.FindRaceLine(6, index));
    // Unloaded while t still holds the chunk's bytes, and so that the shared manager keeps no
    // records from this test.
    WRaceLineManager::Unloader(c);
}

TEST(RaceLine, CornerLineRanges) {
    struct Range { uint32_t first, count; };
    struct Case { const char* what; int n; std::vector<int> gapsAfter; bool closed; std::vector<Range> ranges; };
    // In the wrapping case the last run starts at 20 and takes 20 points: 20 to 29, then 0 to 9.
    // In the open case the points lie at 0, 10, 12, 14, 16 and 18 m, so the step from point 5 back
    // to point 0 is 18 m and separates them too, which leaves point 0 a run of its own.
    const Case cases[] = {
        {"no gap: one run from 0", 12, {}, false, {{0, 12}}},
        {"no gap on a closed line", 12, {}, true, {{0, 12}}},
        {"two gaps, the last run wraps", 30, {9, 19}, true, {{10, 10}, {20, 20}}},
        {"a gap after point 0 of an open line", 6, {0}, false, {{1, 5}, {0, 1}}},
        {"one point", 1, {}, false, {{0, 1}}},
        {"no best line", 0, {}, false, {}},
    };
    for (const Case& c : cases) {
        WRaceLine line;
        RaceLinePolylines l = Line(c.n, c.gapsAfter, c.closed);
        std::vector<uint8_t> file = kltools::BuildRaceLineFile(l);
        DataFault fault;
        ASSERT_TRUE(line.ReadFile(file.data(), file.size(), kltools::RaceLineRecord(9, l), fault)) << fault.mText;
        ASSERT_EQ(line.mCornerLineRanges.size(), c.ranges.size()) << c.what;
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            const WRaceLine::corner_line_range& r = line.mCornerLineRanges[i];
            EXPECT_EQ(r.mFirst, c.ranges[i].first) << c.what;
            EXPECT_EQ(r.mCount, c.ranges[i].count) << c.what;
            EXPECT_EQ(r.mFlag, 0) << c.what;
            // The box holds the run's points with their heights, no margin.
            float lo = 1e9f, hi = -1e9f;
            // A run may pass the end of the line, so the index wraps: 20 + 10 becomes point 0 of
            // 30. The wrapped run spans heights 0 to 29, the run before it 10 to 19. With n = 0
            // there are no ranges and no division by zero.
            for (uint32_t k = 0; k < r.mCount; ++k) {
                lo = std::min(lo, line.mHeightBest[(r.mFirst + k) % c.n]);
                hi = std::max(hi, line.mHeightBest[(r.mFirst + k) % c.n]);
            }
            EXPECT_EQ(r.mBox.mMin.y, lo) << c.what;
            EXPECT_EQ(r.mBox.mMax.y, hi) << c.what;
        }
        // The side lines are read even when there is no best line.
        EXPECT_EQ(line.mLineA.size(), 3u);
    }
}

} // namespace
