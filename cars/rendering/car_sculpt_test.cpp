// Body sculpting: changed flags, family regions, split sliders and their
// defaults, the wind-tunnel preview, binding loaded shapes (the rear
// bumper's exhaust zone left out), re-posing only on real moves and never
// on shapes gone since binding, a pose made without the shapes drawn on the
// next bind, the sample front bumper reshaped, parts
// that split sliders or match the exhaust, and the zone outline, which
// draws loops longer than its buffer in pieces.
#include "cars/rendering/car_sculpt.h"

#include "cars/data/car_part_db.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/memory/heap.h"
#include "render/shading/light_material.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/sample_car_morphs.h"
#include "tools/render/solid_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kltools::SolidDesc;

constexpr int kVertices = 4;

} // namespace

// Named, not anonymous: the tests' classes derive from the fixture.
namespace car_sculpt_test {

// Restores the program-wide posing state, so each test starts unbound.
class Sculpt : public ::testing::Test {
protected:
    void SetUp() override {
        elInit();
        eInitModels();
        Unbind();
    }
    void TearDown() override { Unbind(); }
    static void Unbind() {
        AutoSculpt().Pose(nullptr, 0, nullptr);
        std::memset(AutoSculptMorphState::mComplexTarget, 0, sizeof AutoSculptMorphState::mComplexTarget);
        AutoSculpt::SetHighlightSelection(12, 0);
        AutoSculpt::SetWindTunnelOnOff(false);
        AutoSculpt::mHighlightEnabled = 0;
    }
};

} // namespace car_sculpt_test
using car_sculpt_test::Sculpt;

namespace {

std::vector<kltools::SolidMorphVertexDesc> Shape(float dx) {
    std::vector<kltools::SolidMorphVertexDesc> v(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        v[size_t(i)].mPosition[0] = float(i) + dx;
        v[size_t(i)].mPosition[1] = float(i & 1);
        v[size_t(i)].mNormal[2] = 1.0f;
    }
    return v;
}

SolidDesc Drawn(const std::string& name) {
    SolidDesc s;
    s.mName = name;
    s.mVertexFormat = 2;
    s.mVertices.resize(kVertices);
    s.mStrips = {{.mIndices = {0, 1, 2, 3}, .mTexture0 = kSolidNoTexture}};
    return s;
}

// A sculpted part "<name>" whose table names ten targets of which the first
// `loaded` are in the bundle; the base "<name>_T0" carries the selection sets.
void AddPart(kltools::SolidListDesc& list, const std::string& name, int loaded,
             const std::vector<std::vector<std::array<uint16_t, 5>>>& selection = {}) {
    SolidDesc body = Drawn(name);
    for (int t = 0; t <= 10; ++t) body.mMorphTargets.push_back(bStringHash((name + "_T" + std::to_string(t)).c_str()));
    body.mMorphVertices = Shape(0.0f);
    body.mMorphIndex = {0, 1, 2, 3};
    list.mSolids.push_back(body);
    SolidDesc base = Drawn(name + "_T0");
    base.mMorphVertices = Shape(0.0f);
    base.mMorphIndex = {0, 1, 2, 3};
    list.mSolids.push_back(base);
    for (int t = 1; t <= loaded; ++t) {
        SolidDesc target = Drawn(name + "_T" + std::to_string(t));
        target.mMorphVertices = Shape(float(t));
        target.mSelectionSets = selection;
        list.mSolids.push_back(target);
    }
}

class SculptBundle {
public:
    explicit SculptBundle(const kltools::SolidListDesc& list) {
        kltools::ChunkWriter w;
        w.Pad(8);
        kltools::WriteSolidList(w, list);
        const std::vector<uint8_t> bytes = w.Take();
        mSize = int(bytes.size());
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "SCULPT.BUN");
    }
    ~SculptBundle() {
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "SCULPT.BUN");
        bFree(mMemory);
    }
    SculptBundle(const SculptBundle&) = delete;
    SculptBundle& operator=(const SculptBundle&) = delete;

private:
    int mSize;
    uint8_t* mMemory;
};

// The loader's list for parts in the given regions: model 0 the part, 1 the base, 2 to 11 the targets.
std::vector<unsigned> PoseHashes(const std::vector<std::pair<int, std::string>>& parts) {
    std::vector<unsigned> h(AutoSculpt::kNumPoseHashes, 0);
    for (const auto& [region, name] : parts) {
        h[size_t(region * 12)] = bStringHash(name.c_str());
        for (int t = 0; t <= 10; ++t) h[size_t(region * 12 + 1 + t)] = bStringHash((name + "_T" + std::to_string(t)).c_str());
    }
    return h;
}

} // namespace

// Writing the stored amount leaves the region unchanged, so CopyTo skips it;
// a real change is copied, and only for its own region.
TEST_F(Sculpt, AnUnchangedAmountLeavesTheChangedFlagClear) {
    AutoSculpt edit;
    edit.SetSculptZoneAmount(3, 2, 0.0f);
    EXPECT_FALSE(edit.GetRegion(3)->Changed());
    edit.SetSculptZoneAmount(5, 1, 0.75f);
    EXPECT_TRUE(edit.GetRegion(5)->Changed());
    RideInfo ride;
    ride.GetAutoSculpt().SetSculptZoneAmount(3, 4, 0.25f); // only reaches the ride through region 3, untouched
    edit.CopyTo(&ride);
    EXPECT_EQ(ride.GetAutoSculpt().GetSculptZoneAmount(5, 1), 0.75f);
    EXPECT_EQ(ride.GetAutoSculpt().GetSculptZoneAmount(3, 4), 0.25f);
    edit.CopyTo(nullptr);

    AutoSculpt::AutoSculptStateRecord saved;
    ride.GetAutoSculpt().Save(&saved);
    EXPECT_EQ(saved.mAmounts[5 * 11 + 1], 0.75f);
    AutoSculpt loaded;
    loaded.Load(&saved);
    EXPECT_EQ(loaded.GetSculptZoneAmount(3, 4), 0.25f);
}

// Without the wide-body kit only the normal followers copy their head; with
// it the front bumper drives the rear bumper, skirts, doors, fenders and extras.
TEST_F(Sculpt, FamiliesFollowTheirHeadByKit) {
    const std::vector<int> wideFamily = {1, 2, 3, 6, 7, 8, 9, 10, 11, 39, 40};
    for (const AutoSculpt::AutoSculptFamilyType type : {AutoSculpt::FAMILY_TYPE_NORMAL, AutoSculpt::FAMILY_TYPE_WIDEBODY}) {
        SCOPED_TRACE(int(type));
        AutoSculpt s;
        s.SetSculptZoneAmount(0, 4, 0.6f);
        s.SetSculptZoneAmount(1, 2, 0.3f);
        s.SetSculptZoneAmount(2, 7, 0.9f);
        for (int r = 0; r < AutoSculpt::kNumRegions; ++r) s.CopyPoseValueToFamily(r, type);
        for (int r = 1; r < AutoSculpt::kNumRegions; ++r) {
            const bool followsFront = type == AutoSculpt::FAMILY_TYPE_WIDEBODY
                                          ? std::find(wideFamily.begin(), wideFamily.end(), r) != wideFamily.end()
                                          : r == 40;
            EXPECT_EQ(s.GetSculptZoneAmount(r, 4), followsFront ? 0.6f : 0.0f) << r;
        }
        if (type == AutoSculpt::FAMILY_TYPE_NORMAL) {
            EXPECT_EQ(s.GetSculptZoneAmount(3, 7), 0.9f);  // the right skirt follows the left
            EXPECT_EQ(s.GetSculptZoneAmount(39, 2), 0.3f); // the rear extra follows the rear bumper
        }
    }
    // Posing without a ride (no wide-body kit) propagates the normal families in one pass.
    AutoSculpt s;
    s.SetSculptZoneAmount(2, 0, 0.5f);
    s.Pose(nullptr);
    EXPECT_EQ(s.GetSculptZoneAmount(3, 0), 0.5f);
    EXPECT_TRUE(s.GetRegion(3)->Changed());
    EXPECT_EQ(AutoSculpt::FamilyTypeOf(nullptr), AutoSculpt::FAMILY_TYPE_NORMAL);
    s.CopyPoseValueToFamily(41, AutoSculpt::FAMILY_TYPE_NORMAL); // out of range: nothing
}

// One slider drives two shapes: the middle leaves both at 0, the ends give
// one of them fully; the roof scoop swaps the pair and splits at zone 3.
TEST_F(Sculpt, AComplexSliderSplitsIntoTwoWeights) {
    static const int kMappingWheel[11] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9};
    static const int kMappingRoofScoop[11] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9};
    const struct {
        int mRegion;
        const int* mTable;
        int mSplit;
        float mSlider, mFirst, mSecond; // at the split position and the one after it
    } cases[] = {
        {4, kMappingWheel, 5, 0.5f, 0.0f, 0.0f},  {4, kMappingWheel, 5, 0.0f, 1.0f, 0.0f},
        {4, kMappingWheel, 5, 1.0f, 0.0f, 1.0f},  {13, kMappingWheel, 5, 0.25f, 0.5f, 0.0f},
        {14, kMappingRoofScoop, 3, 0.0f, 0.0f, 1.0f}, {14, kMappingRoofScoop, 3, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mRegion << " at " << c.mSlider);
        AutoSculptRegion region;
        region.SetSculptZoneAmount(c.mSplit, c.mSlider);
        region.SetSculptZoneAmount(c.mSplit + 1, 0.8f); // moves one blend amount up
        AutoSculptMorphState m(region);
        m.ConvertComplexTarget(region, c.mRegion, c.mTable, c.mSplit);
        EXPECT_FLOAT_EQ(m[c.mSplit], c.mFirst);
        EXPECT_FLOAT_EQ(m[c.mSplit + 1], c.mSecond);
        EXPECT_FLOAT_EQ(m[c.mSplit + 2], 0.8f);
    }
}

// Defaults put a complex region's split slider in its middle; before any
// pose marks a region complex every default is 0.
TEST_F(Sculpt, ResetGivesTheMiddleOnSplitZones) {
    AutoSculpt s;
    s.SetSculptZoneAmount(4, 2, 0.7f);
    s.Reset();
    for (int r = 0; r < AutoSculpt::kNumRegions; ++r)
        for (int z = 0; z < 11; ++z) EXPECT_EQ(s.GetSculptZoneAmount(r, z), 0.0f) << r << " " << z;

    for (int r : {4, 5, 13, 14, 15}) AutoSculptMorphState::mComplexTarget[r] = 1;
    s.Reset();
    const struct {
        int mRegion, mZone;
        float mAmount;
    } cases[] = {{4, 5, 0.5f}, {5, 5, 0.5f}, {13, 5, 0.5f}, {14, 3, 0.5f}, {14, 5, 0.0f}, {4, 2, 0.0f}, {15, 5, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(s.GetSculptZoneAmount(c.mRegion, c.mZone), c.mAmount) << c.mRegion << " " << c.mZone;
    // The highlighted shape skips the split pair's second member.
    EXPECT_EQ(AutoSculptMorphState::GetHighlightZone(4, 6), 7);
    EXPECT_EQ(AutoSculptMorphState::GetHighlightZone(14, 4), 5);
    EXPECT_EQ(AutoSculptMorphState::GetHighlightZone(15, 6), 6);
}

// The preview copies the highlighted amount into the zone's wind-tunnel
// region: zones 9 and 10 both feed region 38; 10 names no drawable slot.
TEST_F(Sculpt, WindTunnelZonesNineAndTenFeedRegion38) {
    const struct {
        int mZone, mRegion, mSlot;
    } cases[] = {{0, 29, CARSLOTID_WINDTUNNEL_TYPE1}, {3, 32, CARSLOTID_WINDTUNNEL_TYPE4},
                 {9, 38, CARSLOTID_WINDTUNNEL_TYPE10}, {10, 38, CARSLOTID_WINDTUNNEL_TYPE10 + 10}};
    AutoSculpt::SetWindTunnelOnOff(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mZone);
        AutoSculpt s;
        s.SetSculptZoneAmount(0, c.mZone, 0.4f);
        AutoSculpt::SetHighlightSelection(0, c.mZone);
        s.ManageWindTunnel();
        for (int z = 0; z < 11; ++z) EXPECT_EQ(s.GetSculptZoneAmount(c.mRegion, z), 0.4f);
        EXPECT_EQ(DrawWindTunnel, c.mSlot);
    }
    for (int slot = CARSLOTID_WINDTUNNEL_TYPE1; slot <= CARSLOTID_WINDTUNNEL_TYPE9; ++slot)
        EXPECT_NE(GetRenderWindTunnelSlotID(10), slot);
    // The spoiler previews as a whole in the first wind-tunnel region.
    AutoSculpt s;
    s.SetSculptZoneAmount(13, 6, 0.9f);
    AutoSculpt::SetHighlightSelection(13, 2);
    s.ManageWindTunnel();
    EXPECT_EQ(s.GetSculptZoneAmount(29, 6), 0.9f);
    EXPECT_EQ(DrawWindTunnel, CARSLOTID_WINDTUNNEL_TYPE1);
    AutoSculpt::SetWindTunnelOnOff(false);
    EXPECT_EQ(DrawWindTunnel, 0);
}

// Binding marks a zone working for each loaded target, except the rear
// bumper's highest, which exhaust matching drives; posing sets the weights
// and re-blends only for moves of 0.01 or more.
TEST_F(Sculpt, BindingAndPosingTheLoadedShapes) {
    kltools::SolidListDesc list;
    AddPart(list, "FRONT", 3);
    AddPart(list, "REAR", 3);
    SculptBundle b(list);
    const std::vector<unsigned> hashes = PoseHashes({{0, "FRONT"}, {1, "REAR"}, {2, "NOT_LOADED"}});
    AutoSculpt s;
    s.SetSculptZoneAmount(0, 1, 0.5f);
    s.Pose(hashes.data(), unsigned(hashes.size()), nullptr);

    EXPECT_EQ(AutoSculpt::GetActiveZoneNum(0), 3);
    EXPECT_EQ(AutoSculpt::GetActiveZoneNum(1), 2); // zone 2 is the exhaust's
    EXPECT_EQ(AutoSculpt::mFunctionalZones[1][2], 0);
    EXPECT_EQ(AutoSculpt::GetLastActiveZoneID(1), 1);
    EXPECT_EQ(AutoSculpt::GetActiveZoneNum(2), 0);
    EXPECT_EQ(AutoSculpt::mSourceSolidList[2], nullptr);
    eSolid* front = AutoSculpt::mSourceSolidList[0];
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->mFlags & SolidData::kFlagMorphed);
    EXPECT_FLOAT_EQ(front->GetMorphTargets()[2].mWeight, 0.5f);

    // The drawn shape moved halfway towards target 2 (x + 2 for each vertex).
    eMorphVertex v;
    const eSolid* base = eFindSolid(bStringHash("FRONT_T0"));
    eSolidPlatInterface::ReadMorphedVertex(base, 0, 1, &v);
    EXPECT_NEAR(v.mPosition[0], 2.0f, 1.0f / 1024);

    s.SetSculptZoneAmount(0, 1, 0.505f); // below the re-pose step
    s.Pose(nullptr);
    EXPECT_FLOAT_EQ(front->GetMorphTargets()[2].mWeight, 0.5f);
    s.SetSculptZoneAmount(0, 1, 1.0f);
    s.Pose(nullptr);
    EXPECT_FLOAT_EQ(front->GetMorphTargets()[2].mWeight, 1.0f);

    // Posing after the bound shapes are gone leaves them alone.
    {
        kltools::SolidListDesc other;
        AddPart(other, "OTHER", 1);
        SculptBundle o(other);
        const std::vector<unsigned> otherHashes = PoseHashes({{3, "OTHER"}});
        s.Pose(otherHashes.data(), unsigned(otherHashes.size()), nullptr);
        ASSERT_NE(AutoSculpt::mSourceSolidList[3], nullptr);
    }
    s.SetSculptZoneAmount(3, 0, 0.75f);
    s.Pose(nullptr);
    EXPECT_EQ(AutoSculpt::mSourceSolidList[3], nullptr);

    // A short list counts as zeros: nothing bound.
    s.Pose(hashes.data(), 12, nullptr);
    EXPECT_EQ(AutoSculpt::mSourceSolidList[1], nullptr);
    EXPECT_EQ(AutoSculpt::GetActiveZoneNum(0), 3);
    EXPECT_EQ(AutoSculpt::GetActiveZoneNum(1), 0);
}

// The front end drops a built car's shapes: a slider moved meanwhile
// cannot reshape the drawn part, and the next bind with the shapes loaded
// again (the garage car rebuilt) draws the sculpt instead of taking it as
// already posed.
TEST_F(Sculpt, APoseMadeWithoutTheShapesIsDrawnOnTheNextBind) {
    kltools::SolidListDesc list, drawnList, shapes;
    AddPart(list, "DROPPED", 3);
    drawnList.mSolids.push_back(list.mSolids[0]);
    shapes.mSolids.assign(list.mSolids.begin() + 1, list.mSolids.end());
    SculptBundle drawnBundle(drawnList);
    const eSolid* drawn = eFindSolid(bStringHash("DROPPED"));
    ASSERT_NE(drawn, nullptr);
    const auto Positions = [&] {
        const eSolidPlatInfo* p = drawn->mPlatInfo.Get();
        const s16* v = reinterpret_cast<const s16*>(p->mVertexData.Get() + p->mPositionOffset);
        return std::vector<s16>(v, v + 3 * kVertices);
    };
    const std::vector<unsigned> hashes = PoseHashes({{0, "DROPPED"}});
    AutoSculpt s;
    std::vector<s16> stock;
    {
        SculptBundle loaded(shapes);
        s.Pose(hashes.data(), unsigned(hashes.size()), nullptr);
        stock = Positions();
    }
    s.SetSculptZoneAmount(0, 1, 1.0f);
    s.Pose(nullptr);
    EXPECT_EQ(Positions(), stock);
    SculptBundle again(shapes);
    s.Pose(hashes.data(), unsigned(hashes.size()), nullptr);
    EXPECT_NE(Positions(), stock);
    EXPECT_FLOAT_EQ(drawn->GetMorphTargets()[2].mWeight, 1.0f);
}

// The outline is one quad per edge of a loop, however long the loop: a loop
// past the 500-point buffer is drawn in pieces that join up (ASan catches
// any write beyond the buffer).
TEST_F(Sculpt, TheZoneOutlineDrawsLongLoopsInPieces) {
    const auto Loop = [](int edges) {
        std::vector<std::array<uint16_t, 5>> set;
        for (int i = 0; i < edges; ++i) set.push_back({uint16_t(i % kVertices), uint16_t((i + 1) % kVertices), 0, 0, 0});
        return set;
    };
    kltools::SolidListDesc list;
    AddPart(list, "OUTLINED", 3, {Loop(1), Loop(3), Loop(300), Loop(600)});
    SculptBundle b(list);
    const eSolid* shape = eFindSolid(bStringHash("OUTLINED_T0"));
    const eSolid* target = eFindSolid(bStringHash("OUTLINED_T1"));
    ASSERT_NE(target, nullptr);
    const eSolidSelectionHeader* set = target->mSelection.Get();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->mNumSets, 4);
    eSolidSelectionSet* lists = set->mSets.Get();

    AutoSculptRender render;
    bMatrix4 body;
    bIdentity(&body);
    const struct {
        int mList;
        bool mClosed;
        int mQuads;
    } cases[] = {
        {0, false, 1},   // one edge: its own quad
        {1, false, 5},   // an open chain: both end caps and its joints
        {2, true, 300},  // a closed loop: one quad per edge
        {3, true, 600},  // past the buffer
        {3, false, 602}, // an open chain past the buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mList << (c.mClosed ? " closed" : " open"));
        eSolidSelectionHeader one = *set;
        one.mNumSets = 1;
        one.mSets.Set(&lists[c.mList]);
        lists[c.mList].mWord0 = c.mClosed ? 1 : 0;
        EXPECT_EQ(render.RenderEdgeLists(nullptr, &body, shape, &one, 0xFFFFFFFFu, 2.5f), c.mQuads);
    }
    EXPECT_EQ(render.RenderEdgeLists(nullptr, &body, shape, nullptr, 0, 0.0f), 0);
}

// A straight joint offsets by the perpendicular of about 2.5; a fold back
// on itself is capped at 10.
TEST_F(Sculpt, BisectorsWidenAtSharpJointsUpToTen) {
    const bVector2 straight = AutoSculptRender::CalcBisector(bVector2(1.0f, 0.0f), bVector2(-1.0f, 0.0f));
    EXPECT_NEAR(std::fabs(straight.y), 2.5f, 0.01f);
    EXPECT_NEAR(straight.x, 0.0f, 0.01f);
    const bVector2 folded = AutoSculptRender::CalcBisector(bVector2(1.0f, 0.0f), bVector2(1.0f, 0.0f));
    EXPECT_NEAR(std::hypot(folded.x, folded.y), 10.0f, 0.01f);
    const bVector2 square = AutoSculptRender::CalcBisector(bVector2(1.0f, 0.0f), bVector2(0.0f, 1.0f));
    EXPECT_NEAR(std::hypot(square.x, square.y), 2.5f * std::sqrt(2.0f), 0.05f);
}

// The sample car's front bumper, written by the car tools' morph writer and
// bound as the loader binds it: sculpted to 1.0 its drawn vertices sit
// elsewhere than at 0.0, and back at 0.0 they return to the stock shape.
TEST_F(Sculpt, TheSampleFrontBumperDrawsReshapedWhenSculpted) {
    const std::string stem = std::string(kltools::kSampleCarTypeName) + "_KIT00_BUMPER_FRONT";
    kltools::SolidListDesc list;
    for (int t = -1; t <= 10; ++t) {
        SolidDesc s = Drawn(t < 0 ? stem + "_A" : stem + "_T" + std::to_string(t) + "_A");
        for (int i = 0; i < kVertices; ++i) s.mVertices[size_t(i)].mPosition[0] = float(i);
        ASSERT_TRUE(kltools::AddSampleCarMorphs(s)) << s.mName;
        list.mSolids.push_back(s);
    }
    SculptBundle b(list);
    std::vector<unsigned> hashes(AutoSculpt::kNumPoseHashes, 0);
    hashes[0] = bStringHash((stem + "_A").c_str());
    for (int t = 0; t <= 10; ++t) hashes[size_t(1 + t)] = bStringHash((stem + "_T" + std::to_string(t) + "_A").c_str());
    const eSolid* drawn = eFindSolid(hashes[0]);
    ASSERT_NE(drawn, nullptr);
    const auto Positions = [&] {
        const eSolidPlatInfo* p = drawn->mPlatInfo.Get();
        const s16* v = reinterpret_cast<const s16*>(p->mVertexData.Get() + p->mPositionOffset);
        return std::vector<s16>(v, v + 3 * kVertices);
    };

    RideInfo ride;
    AutoSculpt& sculpt = ride.GetAutoSculpt();
    sculpt.Pose(hashes.data(), unsigned(hashes.size()), &ride);
    EXPECT_EQ(AutoSculpt::GetActiveZoneNum(0), 10);
    const std::vector<s16> stock = Positions();
    for (int z = 0; z < 3; ++z) sculpt.SetSculptZoneAmount(0, z, 1.0f);
    sculpt.Pose(&ride);
    const std::vector<s16> sculpted = Positions();
    EXPECT_NE(sculpted, stock);
    for (int z = 0; z < 3; ++z) sculpt.SetSculptZoneAmount(0, z, 0.0f);
    sculpt.Pose(&ride);
    EXPECT_EQ(Positions(), stock);
}

namespace {

// One car type whose wheel part says its slider is split, whose spoiler part
// says so with another value, and whose exhaust part matches the rear bumper.
std::vector<uint8_t> SculptPartBundle() {
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SCULPTCAR", "sculptcar", 0xABCD0003u, 0, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_WHEEL_FRONT, CARSLOTID_SPOILER, CARSLOTID_HOOD, CARSLOTID_EXHAUST}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("SCULPTCAR")};
    CarPartModelTable t{};
    std::memset(t.mEntries, 0xFF, sizeof t.mEntries);
    p.mModelTables.push_back(t);
    const auto part = [&](int id, const char* name, std::vector<std::pair<uint32_t, uint32_t>> extra) {
        const u16 n = p.mStrings.Add(name);
        std::vector<std::pair<uint32_t, uint32_t>> a = {{bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(id, 0, 0)},
                                                        {bStringHash("PART_NAME_SELECTOR"), 0},
                                                        {bStringHash("PART_NAME_OFFSETS"), kltools::TwoPieces(n)},
                                                        {bStringHash("MODEL_TABLE_OFFSET"), 0}};
        a.insert(a.end(), extra.begin(), extra.end());
        p.mParts.push_back({0, 0, 0, a});
    };
    part(CARPARTID_WHEEL, "WHEEL", {{AutoSculptMorphState::kComplexTargetKey, 1}});
    part(CARPARTID_SPOILER, "SPOILER", {{AutoSculptMorphState::kComplexTargetKey, 2}});
    part(CARPARTID_HOOD, "HOOD", {{AutoSculptMorphState::kComplexTargetKey, 1}});
    part(CARPARTID_EXHAUST, "EXHAUST", {{0x2850A03Bu, 0x101u}});
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

} // namespace

// The parts decide: a wheel marked complex has its slider split (and its
// default in the middle); a value other than 1 and the hood stay plain; an
// exhaust that matches copies its amount into the rear bumper's exhaust zone.
TEST_F(Sculpt, PartsMarkComplexTargetsAndMatchTheExhaust) {
    LoadedBundle parts(SculptPartBundle(), "GLOBAL\\GLOBALB.BUN");
    RideInfo ride(0, 0, 0, 0, nullptr);
    for (const auto& [slot, name] : std::vector<std::pair<int, const char*>>{
             {CARSLOTID_WHEEL_FRONT, "SCULPTCAR_WHEEL"}, {CARSLOTID_SPOILER, "SCULPTCAR_SPOILER"},
             {CARSLOTID_HOOD, "SCULPTCAR_HOOD"}, {CARSLOTID_EXHAUST, "SCULPTCAR_EXHAUST"}}) {
        const DBCarPart* part = CarPartDB.GetFirstCarPart("test", 0, slot, bStringHash(name), -1);
        ASSERT_NE(part, nullptr) << name;
        ride.SetCarPart(slot, part);
    }
    AutoSculpt& sculpt = ride.GetAutoSculpt();
    sculpt.SetSculptZoneAmount(AutoSculpt::REGION_EXHAUST, 0, 0.7f);
    sculpt.Pose(&ride);
    EXPECT_EQ(AutoSculptMorphState::mComplexTarget[4], 1);
    EXPECT_EQ(AutoSculptMorphState::mComplexTarget[13], 0);
    EXPECT_EQ(AutoSculptMorphState::mComplexTarget[12], 0);
    // Nothing bound: the last active zone of the rear bumper is 0, so zone 1 takes the exhaust's amount.
    EXPECT_EQ(sculpt.GetSculptZoneAmount(AutoSculpt::REGION_BUMPER_REAR, 1), 0.7f);
    sculpt.Reset();
    EXPECT_EQ(sculpt.GetSculptZoneAmount(4, 5), 0.5f);
    EXPECT_EQ(sculpt.GetSculptZoneAmount(13, 5), 0.0f);
    AutoSculptMorphState m(*sculpt.GetRegion(4));
    m.ManageComplexTarget(*sculpt.GetRegion(4), 4, &ride);
    EXPECT_EQ(m[5], 0.0f); // the middle of the split slider drives neither shape
    EXPECT_EQ(m[6], 0.0f);
}
