/*
 * Builds small scenery bundles in memory, loads them through the chunk loader and checks what the
 * scenery code registers, links, reports and releases. The tests start from one section
 * description, which each varies before a writer turns it into bytes; loading those bytes fills
 * global tables that the lookups then read. Reports go into a shared string through a sink, so a
 * test can compare the exact text or search it for a fault. Because the tables and the string are
 * global, the fixture resets them around each test.
 */
#include "world/scenery/scenery.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "platform/os_report.h"
#include "render/assets/solid.h"
#include "tools/render/solid_writer.h"
#include "tools/track/scenery_writer.h"
#include "world/collision/collision_assets.h"
#include "world/track/visible_sections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kltools;

namespace {

// Grows with each report until a test clears it, which is why loops that check one load at a time
// clear it first.
std::string gReports;
void Capture(const char* text) { gReports += text; }

constexpr u32 kTree = bStringHash("TREE_HI"), kTreeLo = bStringHash("TREE_LO"), kSign = bStringHash("SIGN");
// A section of TwoInfoSection(102) loaded where none of its models' solids is.
constexpr char kLoadReport[] = "scenery section A2: 3 model handles, 3 without a solid\n";

// Twelve instances share two infos: even ones use info 0, the tree, and odd ones info 1, the sign.
// The infos name three distinct models between them, which is where the three handles of the load
// report come from.
ScenerySectionDesc TwoInfoSection(int number) {
    ScenerySectionDesc d;
    d.mSection = number;
    // Detail 2 empty: detail 1 stands in; details 0 and 1 share a name.
    d.mInfos.push_back({{kTree, kTree, 0, kTreeLo}, 3.0f});
    // Detail 1 is left empty here and must stay null, while details 0 and 2 share one handle.
    d.mInfos.push_back({{kSign, 0, kSign, 0}, 2.0f});
    for (int i = 0; i < 12; ++i) {
        SceneryInstanceDesc inst;
        inst.mInfo = i % 2;
        inst.mPosition = {float(10 * i), 5.0f, 0.0f};
        // The GUID is the index plus 100, so a lookup of 107 must give instance 7.
        inst.mGuid = 100u + unsigned(i);
        // Instance 3 alone may be mirrored; the override test relies on that and on instance 4
        // being plain.
        inst.mFlags = i == 3 ? SceneryFlags::kMirrorable : 0;
        d.mInstances.push_back(inst);
    }
    // Instance 5 with info 1, the same info that 5 % 2 gives the instance itself.
    d.mRefs.push_back({{5, 1}});
    return d;
}

class Scenery : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSceneryForTests();
        gReports.clear();
        // The previous sink is kept so that TearDown can put it back, leaving later tests outside
        // this fixture with the reporting they had.
        mSink = PlatformSetReportSink(&Capture);
    }
    void TearDown() override {
        PlatformSetReportSink(mSink);
        ResetSceneryForTests();
    }
    PlatformReportSink mSink = nullptr;
};

// Override infos and groups are written ahead of the section they affect. An empty list writes no
// chunk at all, so a plain section yields a bundle with just the section in it.
std::vector<uint8_t> Bundle(const ScenerySectionDesc& d, const std::vector<SceneryOverrideInfo>& overrides = {},
                            const std::vector<SceneryGroupDesc>& groups = {}) {
    ChunkWriter w;
    if (!overrides.empty()) WriteSceneryOverrideInfos(w, overrides);
    if (!groups.empty()) WriteSceneryGroups(w, groups);
    WriteScenerySection(w, d);
    return w.Take();
}

TEST_F(Scenery, SectionLoadsWithSharedHandlesAndReloadsWithoutRedoingFixups) {
    // The tree's solid is loaded first: its shared handle finds it, the other two wait.
    ChunkWriter w;
    SolidDesc solid;
    solid.mName = "TREE_HI";
    solid.mPlatform = false;
    WriteSolidList(w, {{solid}});
    WriteScenerySection(w, TwoInfoSection(102));
    const std::vector<uint8_t> bytes = w.Take();
    // The test owns this memory, rather than a LoadedBundle, because both rounds must load the
    // very same bytes, including whatever the first load wrote into them.
    uint8_t* memory = static_cast<uint8_t*>(bMalloc(int(bytes.size()), bMallocAlignFlags(32)));
    std::memcpy(memory, bytes.data(), bytes.size());
    bChunk* chunks = reinterpret_cast<bChunk*>(memory);
    // The second round meets a section whose references are already addresses. Treating them as
    // indices again would break the reference checks below.
    for (int round = 0; round < 2; ++round) {
        gReports.clear();
        LoadChunks(chunks, int(bytes.size()), "TRACKS\\T.BUN");
        // Three handles, of which the tree's finds its solid; the low-detail tree and the sign
        // stay without one. The second round must report the same counts.
        ASSERT_EQ(gReports, "scenery section A2: 3 model handles, 2 without a solid\n");
        ScenerySectionHeader* h = GetScenerySectionHeader(102);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->mLoaded, 1u);
        ASSERT_EQ(h->mNumInfos, 2);
        ASSERT_EQ(h->mNumInstances, 12);
        const SceneryInfo& tree = h->mInfos[0];
        ASSERT_NE(tree.mModel[0].Get(), nullptr);
        EXPECT_EQ(tree.mModel[0].Get(), tree.mModel[1].Get());
        EXPECT_EQ(tree.mModel[2].Get(), tree.mModel[1].Get()); // detail 2 draws detail 1
        EXPECT_NE(tree.mModel[3].Get(), tree.mModel[1].Get());
        EXPECT_EQ(tree.mModel[3]->GetNameHash(), kTreeLo);
        ASSERT_NE(tree.mModel[0]->GetSolid(), nullptr);
        EXPECT_EQ(tree.mModel[0]->GetSolid()->mNameHash, kTree);
        EXPECT_EQ(tree.mModel[3]->GetSolid(), nullptr);
        const SceneryInfo& sign = h->mInfos[1];
        EXPECT_EQ(sign.mModel[0].Get(), sign.mModel[2].Get());
        EXPECT_EQ(sign.mModel[1].Get(), nullptr);
        // The reference became an address on the first load and stays one.
        const SceneryInstanceRef* ref = reinterpret_cast<const SceneryInstanceRef*>(h->mInstanceRefs.Get());
        EXPECT_EQ(ref->mInstance.Get(), &h->mInstances[5]);
        EXPECT_EQ(ref->mInfo.Get(), &h->mInfos[1]);
        EXPECT_EQ(FindSceneryInstanceGUID(107), &h->mInstances[7]);
        EXPECT_EQ(FindSceneryInstance(102, 11), &h->mInstances[11]);
        // With twelve instances the last index is 11, so 12 is the first one past the end.
        EXPECT_EQ(FindSceneryInstance(102, 12), nullptr);
        EXPECT_EQ(FindSceneryInfo(kSign), &h->mInfos[1]);
        // Six instances use the sign; the lookup by name must give the first of them, instance 1.
        EXPECT_EQ(FindSceneryInstance(kSign), &h->mInstances[1]);
        // Unloading releases each handle once (a second release would trip the sanitizer).
        UnloadChunks(chunks, int(bytes.size()), "TRACKS\\T.BUN");
        EXPECT_EQ(GetScenerySectionHeader(102), nullptr);
        // Reading through the header is still valid after unloading, since the memory is freed
        // only after both rounds.
        EXPECT_EQ(h->mInfos[0].mModel[0].Get(), nullptr);
        EXPECT_EQ(h->mInfos[0].mModel[2].Get(), nullptr);
    }
    // Freed after the last unload, when the scenery tables no longer point into it.
    bFree(memory);
}

// The section is loaded at one address and moved to another. Pointers into the section must follow
// it, while model handles, which live outside it, must stay the same.
TEST_F(Scenery, AMovedSectionOnlyRelocates) {
    const std::vector<uint8_t> bytes = Bundle(TwoInfoSection(2612));
    uint8_t* a = static_cast<uint8_t*>(bMalloc(int(bytes.size()), bMallocAlignFlags(16)));
    uint8_t* b = static_cast<uint8_t*>(bMalloc(int(bytes.size()), bMallocAlignFlags(16)));
    std::memcpy(a, bytes.data(), bytes.size());
    LoadChunks(reinterpret_cast<bChunk*>(a), int(bytes.size()), "TRACKS\\T.BUN");
    // Remembered before the move, as a release followed by a new lookup could otherwise pass
    // unnoticed.
    eModel* before = GetScenerySectionHeader(2612)->mInfos[0].mModel[0];
    // The destination comes first. Nothing has been written to it beforehand, so the move itself
    // has to bring the bytes over.
    MoveChunks(reinterpret_cast<bChunk*>(b), reinterpret_cast<bChunk*>(a), int(bytes.size()), "TRACKS\\T.BUN");
    ScenerySectionHeader* h = GetScenerySectionHeader(2612);
    ASSERT_NE(h, nullptr);
    // The registered header must now lie within the new block; together the two bounds rule out a
    // pointer left in the old one.
    EXPECT_GE(reinterpret_cast<uint8_t*>(h), b);
    EXPECT_LT(reinterpret_cast<uint8_t*>(h), b + bytes.size());
    EXPECT_EQ(h->mInfos[0].mModel[0].Get(), before); // the same handle, not a new one
    EXPECT_EQ(h->mInstanceRefs->mInstance.Get(), &h->mInstances[5]);
    // The move replaces the old registration; a count of 2 would mean the section had been added a
    // second time.
    EXPECT_EQ(GetNumScenerySectionHeaders(), 1);
    // Unloading goes through the new address, where the section now lives. The old block is plain
    // memory by then and is just freed.
    UnloadChunks(reinterpret_cast<bChunk*>(b), int(bytes.size()), "TRACKS\\T.BUN");
    EXPECT_EQ(GetNumScenerySectionHeaders(), 0);
    bFree(a);
    bFree(b);
}

TEST_F(Scenery, OverridesMirrorOnlyMirrorableInstances) {
    // Instance 3 may be mirrored, instance 4 may not; both get the mirror bit.
    const std::vector<SceneryOverrideInfo> overrides = {{102, 3, 0x800}, {102, 4, 0x800}, {103, 0, 0x10}};
    ScenerySectionDesc d = TwoInfoSection(102);
    // Each pair is an override index and an instance index. Override 2 belongs to section 103, so
    // instance 0 must keep its flags of 0, and the pair with 9 must be passed over without a
    // report.
    d.mAssignments = {{{0, 3}}, {{1, 4}}, {{2, 0}}, {{9, 1}}}; // 2: another section's; 9: no such info
    LoadedBundle bundle(Bundle(d, overrides));
    ASSERT_EQ(gReports, kLoadReport);
    ScenerySectionHeader* h = GetScenerySectionHeader(102);
    ASSERT_NE(h, nullptr);
    // A mirrored instance has its first row negated, so x goes from 1 to -1.
    EXPECT_FLOAT_EQ(h->mInstances[3].mRow0.x, -1.0f);
    EXPECT_EQ(h->mInstances[3].mFlags, SceneryFlags::kMirrorable | 0x800);
    // Instance 4 receives the flag but keeps its matrix, because it lacks the mirrorable flag.
    EXPECT_FLOAT_EQ(h->mInstances[4].mRow0.x, 1.0f);
    EXPECT_EQ(h->mInstances[4].mFlags, 0x800u);
    EXPECT_EQ(h->mInstances[0].mFlags, 0u);
    // Applying the cleared bit again mirrors back.
    GetSceneryOverrideInfo(0)->SetExcludeFlags(0, 0);
    EXPECT_FLOAT_EQ(h->mInstances[3].mRow0.x, 1.0f);
    // Three overrides occupy indices 0 to 2, so 3 has to give null.
    EXPECT_EQ(GetSceneryOverrideInfo(3), nullptr);
}

TEST_F(Scenery, GroupsFollowTheirRules) {
    const std::vector<SceneryOverrideInfo> overrides = {{102, 0, 0}, {102, 1, 0}, {102, 2, 0x0008}};
    // The number after each name is the group's slot in SceneryGroupEnabledTable, and the braces
    // list the overrides it controls. A nonzero fourth value makes the group race-specific and
    // names its section.
    const std::vector<SceneryGroupDesc> groups = {
        {"RACE_ONLY", 5, 0, 2650, {0}},
        {"SMOKEABLE", 6, 1, 0, {1}},
        {"BARRIERS", 7, 0, 0, {2, 40}}, // 40: no such override, skipped
    };
    LoadedBundle bundle(Bundle(TwoInfoSection(102), overrides, groups));
    ASSERT_EQ(gReports, kLoadReport);
    ASSERT_EQ(GetNumSceneryGroups(), 3);
    ScenerySectionHeader* h = GetScenerySectionHeader(102);

    EnableSceneryGroup(bStringHash("RACE_ONLY"), true);
    EXPECT_EQ(GetSceneryOverrideInfo(0)->mExcludeFlags, 0); // race-specific: overrides untouched
    EXPECT_EQ(SceneryGroupEnabledTable[5], 3);
    short sections[4] = {};
    // The return value is the count of sections written to the array, whose capacity is the second
    // argument.
    ASSERT_EQ(GetEnabledRaceSpecificSections(sections, 4), 1);
    EXPECT_EQ(sections[0], 2650);

    EnableSceneryGroup(bStringHash("SMOKEABLE"), false);
    EXPECT_EQ(SceneryGroupEnabledTable[6], 5);
    EnableSceneryGroup(bStringHash("BARRIERS"), true);
    // Override 2 started as 0x0008; enabling with true leaves exactly 0x800, and instance 2
    // receives the same value.
    EXPECT_EQ(GetSceneryOverrideInfo(2)->mExcludeFlags, 0x800); // 0x08 cleared, mirror set
    EXPECT_EQ(h->mInstances[2].mFlags, 0x800u);

    // The predicate rejects each group. Slots 5 and 7 drop to 0, yet slot 6 keeps its 5: that
    // group outlasts this update and the disabling of all groups below, and only being disabled by
    // name clears it.
    UpdateAllSceneryGroups([](unsigned) { return false; });
    EXPECT_EQ(SceneryGroupEnabledTable[5], 0);
    EXPECT_EQ(SceneryGroupEnabledTable[6], 5);
    EXPECT_EQ(SceneryGroupEnabledTable[7], 0);
    EXPECT_EQ(h->mInstances[2].mFlags & 0x18u, 0x18u); // disabled groups hide their instances
    EXPECT_EQ(GetEnabledRaceSpecificSections(sections, 4), 0);
    DisableAllSceneryGroups(true);
    EXPECT_EQ(SceneryGroupEnabledTable[6], 5);
    // Its override names instance 1, which must therefore stay visible.
    EXPECT_EQ(h->mInstances[1].mFlags & 0x18u, 0u);
    DisableSceneryGroup(bStringHash("SMOKEABLE"));
    EXPECT_EQ(SceneryGroupEnabledTable[6], 0);
}

TEST_F(Scenery, HierarchiesBindTheirNodesAndInfosFindThem) {
    ChunkWriter w;
    // One hierarchy has two nodes, the second without a model name; the other has no nodes but
    // must still be found by name.
    WriteSceneryHierarchies(w, {{0xAB, {{{1, kTree}}, {{2, 0}}}}, {0xCD, {}}});
    ScenerySectionDesc d = TwoInfoSection(102);
    // The info stores the hierarchy's name hash, which loading must turn into a pointer. Info 0
    // names none and ends up null.
    d.mInfos[1].mHierarchy = 0xAB;
    WriteScenerySection(w, d);
    const std::vector<uint8_t> bytes = w.Take();
    LoadedBundle bundle(bytes);
    // The exact match also shows that the handle bound by the hierarchy node is not counted in the
    // section's report.
    ASSERT_EQ(gReports, kLoadReport);
    SceneryHierarchy* h = FindSceneryHeirarchyByName(0xAB);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(FindSceneryHeirarchyByName(0xCD), nullptr);
    EXPECT_EQ(FindSceneryHeirarchyByName(0xEF), nullptr);
    ASSERT_EQ(h->mNumNodes, 2);
    ASSERT_NE(h->GetNodes()[0].mModel.Get(), nullptr);
    EXPECT_EQ(h->GetNodes()[0].mModel->GetNameHash(), kTree);
    EXPECT_EQ(h->GetNodes()[1].mModel.Get(), nullptr);
    EXPECT_EQ(GetScenerySectionHeader(102)->mInfos[1].mHierarchy.Get(), h);
    EXPECT_EQ(GetScenerySectionHeader(102)->mInfos[0].mHierarchy.Get(), nullptr);
}

TEST_F(Scenery, PrecullerScriptAppliesOnlyItsTrack) {
    // The first line shows that a lower-case set is accepted, the second belongs to another track,
    // and the fourth clears the point named by the third, so c must end up unset.
    const char text[] = "BOOBOO: L6R x set y 100 200 0\n"
                        "BOOBOO: L7R x SET y 300 300 0\n"
                        "BOOBOO: l6r x SET y 500 40 0\n"
                        "BOOBOO: L6R x CLR y 500 40 0\n"
                        "INCLUDESCRIPT: TRACKS\\OTHER.HOO\n";
    // The length leaves out the string's terminating zero.
    ApplyPrecullerBooBooScript(text, int(sizeof text - 1), "L6R", true);
    const bVector3 a(100, 200, 0), b(300, 300, 0), c(500, 40, 0), d(101, 201, 0);
    EXPECT_TRUE(gPrecullerBooBooManager.IsSet(&a));
    EXPECT_TRUE(gPrecullerBooBooManager.IsSet(&d)); // the same 32 m cell
    EXPECT_FALSE(gPrecullerBooBooManager.IsSet(&b));
    EXPECT_FALSE(gPrecullerBooBooManager.IsSet(&c));
    EXPECT_FALSE(LoadPrecullerBooBooScript("GLOBAL\\X.HOO", true));
    // This path begins with the right folder but climbs out of it, so comparing the prefix alone
    // would not be enough to refuse it.
    EXPECT_FALSE(LoadPrecullerBooBooScript("TRACKS\\..\\X.HOO", true));
    EXPECT_NE(gReports.find("only a file of the TRACKS folder"), std::string::npos);
}

// Each corrupt section is refused whole, naming the bundle, the offset and the fault.
TEST_F(Scenery, CorruptChunksAreRefused) {
    struct Case {
        const char* mFault;
        void (*mBreak)(ScenerySectionDesc&);
    };
    // Each case pairs a piece of the expected report with a function that damages one field of an
    // otherwise valid section. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    const Case cases[] = {
        {"info 2 of 2", [](ScenerySectionDesc& d) { d.mInstances[1].mInfo = 2; }},
        {"bitmap 1 of 1", [](ScenerySectionDesc& d) {
             // With one bitmap, 0 is the sole valid index, so 1 is the smallest that must fail.
             d.mBitmaps.resize(1);
             d.mInstances[1].mBitmap = 1;
         }},
        {"entry 12 out of range", [](ScenerySectionDesc& d) {
             // The tree is built first so that a single wrong entry is its only fault. Instances
             // run from 0 to 11, making 12 the first bad value.
             d.mTree = BuildSceneryTree(d.mInstances);
             d.mTree[1].mEntries[0] = 12;
         }},
        {"entry -9 out of range", [](ScenerySectionDesc& d) {
             d.mTree = BuildSceneryTree(d.mInstances);
             // Negative entries have a range check of their own, separate from the one for
             // instances.
             d.mTree[0].mEntries[1] = -9;
         }},
        {"11 entries", [](ScenerySectionDesc& d) {
             d.mTree = BuildSceneryTree(d.mInstances);
             d.mTree[1].mNumEntries = 11;
         }},
        {"reference 0: instance 12", [](ScenerySectionDesc& d) { d.mRefs[0][0] = 12; }},
        {"override assignment 0: instance 30", [](ScenerySectionDesc& d) { d.mAssignments = {{{0, 30}}}; }},
        {"section number 2800", [](ScenerySectionDesc& d) { d.mSection = 2800; }},
    };
    for (const Case& c : cases) {
        ScenerySectionDesc d = TwoInfoSection(102);
        c.mBreak(d);
        gReports.clear();
        {
            LoadedBundle bundle(Bundle(d), "TRACKS\\BAD.BUN");
            EXPECT_EQ(GetScenerySectionHeader(102), nullptr) << c.mFault;
            // Counting headers also catches a section registered under another number, as could
            // happen with 2800, which a lookup of 102 would miss.
            EXPECT_EQ(GetNumScenerySectionHeaders(), 0) << c.mFault;
        }
        // The bundle has been unloaded by now, but the sink copied the text, so the report can
        // still be searched.
        EXPECT_NE(gReports.find("TRACKS\\BAD.BUN @0x"), std::string::npos) << gReports;
        EXPECT_NE(gReports.find("scenery section refused: "), std::string::npos) << gReports;
        EXPECT_NE(gReports.find(c.mFault), std::string::npos) << gReports;
    }
    // A group whose number lies past the table.
    gReports.clear();
    {
        // The section in this bundle is valid; the fault lies in the group, and the group list
        // must be left empty.
        LoadedBundle bundle(Bundle(TwoInfoSection(102), {}, {{"HUGE", 4096, 0, 0, {}}}), "TRACKS\\BAD.BUN");
        EXPECT_EQ(GetNumSceneryGroups(), 0);
    }
    EXPECT_NE(gReports.find("scenery groups refused: group 0: number 4096"), std::string::npos) << gReports;
}

} // namespace
