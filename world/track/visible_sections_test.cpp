/*
 * Builds a small track of four outlines as a spec, turns it into chunk bytes with the track
 * writer, and loads those bytes through LoadedBundle, so that point queries, load lists and
 * overlays run on real parsed data. Queries go to the one global TheVisibleSectionManager, so
 * state left in it by one test can reach the next. The user info and group test needs no bundle.
 * The corruption test damages the same bytes one field at a time and reads the loader's complaints
 * through a replaced report sink.
 */
#include "world/track/visible_sections.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "tools/track/visible_section_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Global because the report sink is a plain function pointer and cannot carry a capture.
std::string gSectionReports;
void CaptureSectionReport(const char* text) { gSectionReports += text; }


std::vector<bVector2> Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

constexpr u32 kLower = bStringHash("LOWER_DECK");
constexpr u32 kUpper = bStringHash("UPPER_DECK");

// A1 and A2 side by side; A3 is a bridge outline holding A3 below and A4 above.
kltools::VisibleSectionsSpec Fixture() {
    // The numbers here are relied on below: list contents, capacities, triangle heights and the
    // order of the outlines all appear in expected results or byte offsets.
    kltools::VisibleSectionsSpec s;
    s.mBoundaries = {{101, Rect(0, 0, 10, 10)}, {102, Rect(10, 0, 20, 10)}, {103, Rect(0, 20, 10, 30), {103, 104}, {kLower, kUpper}},
                     {2500, Rect(100, 100, 110, 110)}};
    // The last number is the list's capacity. Section 101 uses 3 of 6 places, so overlays can add
    // to it; 103 uses 1 of 2, so one addition fills it.
    s.mDrivable = {{101, {101, 102, 111}, 6}, {102, {101, 102, 103, 112}, 6}, {103, {103}, 2}, {104, {104}, 2}};
    // 101 is repeated on purpose: it is also in both sections' visible lists, which gives the
    // duplicate check something to catch.
    s.mLoading = {{{101, 102}, {101, 2500}}};
    // The slanted edge runs along x + y = 39. The probe at (5, 25) sums to 30 and lies inside, but
    // the outline's corner (10, 30) does not, so new depth probes must stay below that line.
    kltools::ElevPolySpec lower{kLower, {{-1, 19, 0}, {20, 19, 0}, {-1, 40, 0}}};
    kltools::ElevPolySpec upper{kUpper, {{-1, 19, 10}, {20, 19, 10}, {-1, 40, 10}}};
    s.mElevPolys = {lower, upper};
    return s;
}

std::vector<uint8_t> FixtureBundle(const std::vector<std::pair<std::string, std::vector<kltools::OverlayEntrySpec>>>& overlays = {}) {
    kltools::ChunkWriter w;
    kltools::WriteVisibleSections(w, Fixture());
    for (const auto& o : overlays) kltools::WriteVisibleSectionOverlay(w, o.first, o.second);
    return w.Take();
}

// Zero stands for no section, which lets the case table hold plain numbers.
int SectionAt(float x, float y, float z = 1.0f) {
    const bVector3 p(x, y, z);
    DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&p);
    return d ? d->mSectionNumber : 0;
}

TEST(VisibleSections, PointQueries) {
    LoadedBundle bundle(FixtureBundle());
    EXPECT_EQ(TheVisibleSectionManager.GetLODOffset(), 10);
    EXPECT_EQ(TheVisibleSectionManager.GetNumElevPolys(), 2);
    struct Case {
        float x, y, z;
        int section;
    } cases[] = {
        {5, 0, 1, 101},      // on the lower edge: inside
        {5, 10, 1, 101},     // on the upper edge: not inside, but on the outline (distance 0)
        {10, 5, 1, 102},     // the shared edge belongs to the section on its right
        {-0.05f, 5, 1, 101}, // just outside: the closest outline
        {-0.2f, 5, 1, 0},    // too far outside
        {5, 25, 2, 103},     // under the bridge: the lower deck's triangle is the highest below
        {5, 25, 12, 104},    // on the bridge
        {105, 105, 1, 0},    // not a drivable outline
    };
    for (const Case& c : cases) EXPECT_EQ(SectionAt(c.x, c.y, c.z), c.section) << c.x << "," << c.y << "," << c.z;

    // The raw test has no tolerance: (5, 10) fails here, though the section query above accepts it
    // through the closest outline.
    const bVector2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const bVector2 lowEdge(5, 0), highEdge(5, 10), leftEdge(0, 5), rightEdge(10, 5);
    EXPECT_TRUE(MyIsPointInPoly(&lowEdge, square, 4));
    EXPECT_FALSE(MyIsPointInPoly(&highEdge, square, 4));
    EXPECT_TRUE(MyIsPointInPoly(&leftEdge, square, 4));
    EXPECT_FALSE(MyIsPointInPoly(&rightEdge, square, 4));

    EXPECT_EQ(TheVisibleSectionManager.FindBoundary(104)->mSectionNumber, 103); // by depth section
    EXPECT_EQ(TheVisibleSectionManager.FindBoundary(2500)->mSectionNumber, 2500);
    EXPECT_EQ(TheVisibleSectionManager.FindDrivableSection(101)->mBoundary->mSectionNumber, 101);
    EXPECT_EQ(TheVisibleSectionManager.FindLoadingSection(102), TheVisibleSectionManager.FindLoadingSection(101));
    EXPECT_EQ(TheVisibleSectionManager.FindLoadingSection(103), nullptr);
}

TEST(VisibleSections, SectionsToLoadStayWithinMaxWithoutRepeats) {
    LoadedBundle bundle(FixtureBundle());
    LoadingSection* group = TheVisibleSectionManager.FindLoadingSection(101);
    ASSERT_NE(group, nullptr);
    // Union of 101's list, 102's list and the group's own extra sections: 3 + 4 + 2 entries, less
    // three repeats, leaves 6.
    const std::set<int> all = {101, 102, 111, 103, 112, 2500};
    for (int max : {0, 1, 3, 6, 50}) {
        short out[64];
        // Every short becomes 0x7F7F, which is no section number, so the entry just after the
        // result shows whether anything was written there.
        std::memset(out, 0x7F, sizeof out);
        const int n = TheVisibleSectionManager.GetSectionsToLoad(group, out, max);
        EXPECT_EQ(n, std::min<int>(max, int(all.size()))) << max;
        std::set<int> seen(out, out + n);
        EXPECT_EQ(int(seen.size()), n) << max;
        for (int s : seen) EXPECT_TRUE(all.count(s)) << s;
        EXPECT_EQ(out[n], 0x7F7F) << "wrote past max " << max;
    }
    // The null output buffer is deliberate: without a group nothing may be written, even with max
    // at 10.
    EXPECT_EQ(TheVisibleSectionManager.GetSectionsToLoad(nullptr, nullptr, 10), 0);
}

// Copies the list, so a snapshot keeps its values while overlays edit the section in place. The
// section must exist in the loaded bundle, as the pointer is used unchecked.
std::vector<short> List(int section) {
    DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(section);
    return std::vector<short>(d->GetVisibleSections(), d->GetVisibleSections() + d->mNumVisibleSections);
}

TEST(VisibleSections, OverlaysApplyOnceAndUndoExactly) {
    // Each entry is add or remove, the section to edit, then the section number to list. 999 has
    // no drivable section in the fixture, so that entry must be passed over without stopping the
    // later ones.
    LoadedBundle bundle(FixtureBundle({{"Scene", {{true, 101, 150}, {false, 101, 102}, {true, 102, 101}, {true, 999, 5},
                                                   {true, 103, 160}, {true, 103, 161}}},
                                       {"Other", {{true, 104, 170}}}}));
    const auto a1 = List(101), a2 = List(102), a3 = List(103);
    TheVisibleSectionManager.ActivateOverlay("scene");
    const std::vector<short> a1Scene = {101, 111, 150};
    EXPECT_EQ(List(101), a1Scene);
    EXPECT_EQ(List(102), a2);                   // already visible: no change
    EXPECT_EQ(List(103), (std::vector<short>{103, 160})); // a full list does not grow
    // A second activation in another letter case must neither add 150 again nor replace the undo
    // data, or the exact restore below would fail.
    TheVisibleSectionManager.ActivateOverlay("SCENE");
    EXPECT_EQ(List(101), a1Scene);
    TheVisibleSectionManager.UnactivateOverlay();
    // Vector comparison includes order, so 102 has to return between 101 and 111, not at the end.
    EXPECT_EQ(List(101), a1);
    EXPECT_EQ(List(102), a2);
    EXPECT_EQ(List(103), a3);
    EXPECT_EQ(TheVisibleSectionManager.GetActiveOverlay(), nullptr);
    // Switching overlays undoes the first.
    TheVisibleSectionManager.ActivateOverlay("Scene");
    TheVisibleSectionManager.ActivateOverlay("Other");
    EXPECT_EQ(List(101), a1);
    EXPECT_EQ(List(104), (std::vector<short>{104, 170}));
    TheVisibleSectionManager.ActivateOverlay("no such overlay");
    EXPECT_NE(TheVisibleSectionManager.GetActiveOverlay(), nullptr);
}

TEST(VisibleSections, UserInfoAndGroups) {
    VisibleSectionManager& m = TheVisibleSectionManager;
    VisibleSectionUserInfo* a = m.AllocateUserInfo(101);
    ASSERT_NE(a, nullptr);
    // Marks the record, so that if it is reused for 102 a stale pointer would show in the zeroed
    // check below.
    a->mSlots[0] = a;
    // The second request shares the record and raises its reference count, so the first release
    // keeps it and the second frees it.
    EXPECT_EQ(m.AllocateUserInfo(101), a);
    m.UnallocateUserInfo(101);
    EXPECT_EQ(m.GetUserInfo(101), a);
    m.UnallocateUserInfo(101);
    EXPECT_EQ(m.GetUserInfo(101), nullptr);
    EXPECT_EQ(m.GetNumAllocatedUserInfos(), 0);
    // Valid numbers end at 2799, since 2800 is the size of the lookup array.
    EXPECT_EQ(m.AllocateUserInfo(2800), nullptr);
    EXPECT_EQ(m.AllocateUserInfo(102)->mSlots[0], nullptr); // handed out zeroed
    m.UnallocateUserInfo(102);

    EXPECT_EQ(m.GetGroupInfo("barrier_pit")->mFlag, 1);
    EXPECT_EQ(std::string(m.GetGroupInfo("Barriers_X")->mPrefix), "BARRIERS_");
    // A flag of 0 is still a match; only a null result means that no prefix fits.
    EXPECT_EQ(m.GetGroupInfo("FREE_ROAM_A")->mFlag, 0);
    EXPECT_EQ(m.GetGroupInfo("SCENERY"), nullptr);
}

TEST(VisibleSections, CorruptContainersAreRefusedWhole) {
    auto withBoundaryPoints = [](int points) {
        kltools::VisibleSectionsSpec s = Fixture();
        s.mBoundaries[1].mOutline.resize(size_t(points), bVector2(0, 0));
        kltools::ChunkWriter w;
        kltools::WriteVisibleSections(w, s);
        return w.Take();
    };
    // The offset counts from the child's 8-byte chunk header, so payload byte 4 is offset 12.
    // Patching finished bytes reaches values without going through the writer.
    auto patched = [](size_t childIndex, size_t offset, std::vector<uint8_t> bytes) {
        kltools::ChunkWriter w;
        kltools::WriteVisibleSections(w, Fixture());
        std::vector<uint8_t> b = w.Take();
        // Find the container (after any pad chunk), then its childIndex-th child.
        size_t at = 0;
        while (b[at + 3] != 0x80) at += 8 + (b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | size_t(b[at + 7]) << 24);
        // Steps over the container's header only, landing on its first child; adding the size as
        // well would skip all the children.
        at += 8;
        for (size_t i = 0; i < childIndex; ++i) at += 8 + (b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | size_t(b[at + 7]) << 24);
        std::memcpy(b.data() + at + offset, bytes.data(), bytes.size());
        return b;
    };
    auto oddTriangles = [] {
        kltools::ChunkWriter w;
        w.Begin(VisibleSectionData::kChunkContainer);
        w.Chunk(VisibleSectionData::kChunkElevPolys, std::vector<uint8_t>(100, 0));
        w.End();
        return w.Take();
    };
    // Children in writer order: 0 header, 1 boundaries, 2 drivable, 3 loading, 4 elevation triangles.
    struct Case {
        const char* what;
        std::vector<uint8_t> bundle;
        const char* fault;
    } cases[] = {
        {"17 outline points", withBoundaryPoints(17), "at most 16"},
        {"header count", patched(0, 12, {0xFF, 0xFF, 0, 0}), "drivable section count exceeds"},
        {"outline past chunk", patched(1, 8 + 3 * 80 + 10, {16}), "runs past"},
        {"count over capacity", patched(2, 8 + 16, {7, 0}), "exceeds the list's capacity"},
        {"odd capacity", patched(2, 8 + 15, {5}), "negative or odd"},
        {"loading count", patched(3, 8 + 24, {17, 0}), "exceeds its list"},
        {"triangle size", oddTriangles(), "whole number of elevation triangles"},
    };
    // Installed before any bundle loads, because the faults are reported during loading. The
    // checks in the loop are EXPECTs, which do not return early, so the old sink is always put
    // back.
    PlatformReportSink old = PlatformSetReportSink(&CaptureSectionReport);
    for (Case& c : cases) {
        gSectionReports.clear();
        LoadedBundle bundle(c.bundle);
        EXPECT_NE(gSectionReports.find(c.fault), std::string::npos) << c.what << ": " << gSectionReports;
        EXPECT_NE(gSectionReports.find("@0x"), std::string::npos) << c.what;
        // Outline 101 is intact in the 17-point case, yet must be absent: one bad record refuses
        // the whole container.
        EXPECT_EQ(TheVisibleSectionManager.FindBoundary(101), nullptr) << c.what;
        EXPECT_EQ(TheVisibleSectionManager.GetNumElevPolys(), 0) << c.what;
    }
    PlatformSetReportSink(old);
}

} // namespace
