// The collision registry, the grid, the queries and the per-body cache over a
// small world written by the tools: a 300 m map of 60 m cells, one island,
// and pack 0 with a flat road square, a ramp, a barrier-only wall, a face the
// point searches skip, a road in a scenery group, and an instance whose
// article is missing; also the lone ground square of a set with no road.
#include "world/collision/collision_assets.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_grid.h"

#include "foundation/files/chunk_loader.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/road_network_writer.h"
#include "tools/track/track_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using UMath::Vector3;
using UMath::Vector4;

namespace {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sCollisionMemory[256 * 1024];

WCollisionPackFormat::Instance Placed(float x, float y, float z, float halfX, float halfZ, uint16_t article, uint16_t group = 0) {
    WCollisionPackFormat::Instance i{};
    i.mRow0[0] = 1.0f;
    i.mRow2[2] = 1.0f;
    i.mTranslation[0] = -x, i.mTranslation[1] = -y, i.mTranslation[2] = -z;
    i.mHalfX = halfX, i.mHalfZ = halfZ, i.mHalfHeight = 5.0f;
    i.mRadiusXZ = std::sqrt(halfX * halfX + halfZ * halfZ);
    i.mArticle = article;
    i.mSceneryGroup = group;
    return i;
}

// A quad strip over [x0, x1] x [z0, z1] in instance space, heights y0 at x0 and y1 at x1.
kltools::CollisionStripSpec Quad(float x0, float x1, float z0, float z1, float y0, float y1, uint16_t faceFlags = 0) {
    kltools::CollisionStripSpec s;
    s.mCentre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    s.mVertices = {{x0, y0, z0}, {x0, y0, z1}, {x1, y1, z0}, {x1, y1, z1}};
    s.mFlags = 2; // either winding
    const uint16_t w = uint16_t(faceFlags << 8);
    s.mFaceSurfaces = {w, w};
    return s;
}

WCollisionPackFormat::Barrier Wall(float x0, float z0, float x1, float z1, float yBot, float yTop, uint8_t flags = 0) {
    WCollisionPackFormat::Barrier b{};
    b.mP0[0] = x0, b.mP0[1] = yBot, b.mP0[2] = z0;
    b.mP1[0] = x1, b.mP1[1] = yTop, b.mP1[2] = z1;
    b.mFlags = flags;
    b.mInvLength = 1.0f / std::sqrt((x1 - x0) * (x1 - x0) + (z1 - z0) * (z1 - z0));
    return b;
}

// A flat face in a tilted instance's own space: in the world it slopes down
// along x (0.6 x + 0.8 y = 0 about the instance's position).
WCollisionPackFormat::Instance Tilted(float x, float z, float half, uint16_t article) {
    WCollisionPackFormat::Instance i = Placed(x, 0, z, half, half, article);
    i.mFlags = 2; // row 1 is computed: row 2 x row 0
    i.mRow0[0] = 0.8f, i.mRow0[1] = 0.6f;
    i.mTranslation[0] = -0.8f * x, i.mTranslation[1] = -0.6f * x, i.mTranslation[2] = -z;
    return i;
}

enum : unsigned {
    kRoad = 0, kWallOnly = 1, kNoArticle = 2, kRamp = 3, kSkipped = 4, kGrouped = 5, kTilted = 6, kNumInstances = 7
};
constexpr uint16_t kGroup = 7;

kltools::CollisionPackSpec WorldPack(uint32_t number) {
    kltools::CollisionPackSpec pack;
    pack.mPackNumber = number;
    kltools::CollisionArticleSpec road;
    road.mNumber = 1;
    road.mStrips = {Quad(-20, 20, -20, 20, 0, 0)};
    road.mBarriers = {Wall(17, -20, 17, 20, -1, 2)};
    road.mSurfaceKeys = {1u};
    kltools::CollisionArticleSpec wall;
    wall.mNumber = 2;
    wall.mBarriers = {Wall(-5, 0, 5, 0, 0, 2)};
    wall.mSurfaceKeys = {1u};
    kltools::CollisionArticleSpec ramp;
    ramp.mNumber = 3;
    ramp.mStrips = {Quad(-10, 10, -10, 10, 0, 2)}; // rises 1 in 10 along x
    ramp.mSurfaceKeys = {1u};
    kltools::CollisionArticleSpec skipped;
    skipped.mNumber = 4;
    skipped.mStrips = {Quad(-5, 5, -5, 5, 0, 0, WCollisionTri::kSkipInPointSearch)};
    skipped.mSurfaceKeys = {1u};
    kltools::CollisionArticleSpec flat;
    flat.mNumber = 5;
    flat.mStrips = {Quad(-10, 10, -10, 10, 0, 0)};
    flat.mSurfaceKeys = {1u};
    pack.mArticles = {road, wall, ramp, skipped, flat};
    pack.mInstances = {Placed(0, 0, 0, 20, 20, 1),          Placed(30, 0, -30, 5, 5, 2, 3),
                       Placed(-30, 0, 30, 20, 20, 9),       Placed(30, 0, 0, 10, 10, 3),
                       Placed(-35, 0, -35, 5, 5, 4),        Placed(-30, 0, 30, 10, 10, 1, kGroup),
                       Tilted(90, 90, 10, 5)};
    for (uint32_t i = 0; i < 6; ++i) {
        WCollisionPackFormat::Object o{};
        o.mId = i;
        o.mHalfExtents[0] = o.mHalfExtents[1] = o.mHalfExtents[2] = o.mHalfExtents[3] = 1.0f;
        pack.mObjects.push_back(o);
    }
    return pack;
}

kltools::GridMapSpec WorldMap() {
    kltools::GridMapSpec map;
    map.mOriginX = map.mOriginZ = -150.0f;
    map.mCellSize = 60.0f;
    map.mRows = map.mColumns = 5;
    map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, 5, 5}};
    return map;
}

kltools::GridIslandChunkSpec WorldIsland(const kltools::GridMapSpec& map, const kltools::CollisionPackSpec& pack) {
    kltools::GridIslandChunkSpec island;
    for (uint32_t i = 0; i < pack.mInstances.size(); ++i) {
        const WCollisionPackFormat::Instance& inst = pack.mInstances[i];
        const Vector3 at = WCollisionRecords::CalcPosition(inst);
        kltools::AddToGridCells(map, 0, island.mNodes, WCollisionPackFormat::kElemInstance, i, at.x, at.z, inst.mRadiusXZ);
    }
    // Every other cell gets a record too, so that moving things can be listed anywhere.
    for (uint16_t c = 0; c < 25; ++c) {
        bool have = false;
        for (const auto& n : island.mNodes) have |= n.mCell == c;
        if (!have) island.mNodes.push_back(kltools::GridNodeSpec{c, 0, {}});
    }
    return island;
}

std::vector<bChunk*> PlaceChunks(const std::vector<uint8_t>& bundle, size_t at) {
    std::memcpy(sCollisionMemory + at, bundle.data(), bundle.size());
    std::vector<bChunk*> out;
    for (size_t p = 0; p < bundle.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sCollisionMemory + at + p);
        if (c->GetID() != 0) out.push_back(c);
        p += 8 + c->GetSize();
    }
    return out;
}

} // namespace

// Named, not anonymous: the tests' classes derive from the fixture.
namespace world_collision_test {

class World : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(SceneryGroupEnabledTable, 1, sizeof SceneryGroupEnabledTable);
        const kltools::GridMapSpec map = WorldMap();
        const kltools::CollisionPackSpec pack = WorldPack(0);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, map);
        kltools::WriteIslandChunk(w, WorldIsland(map, pack));
        kltools::WriteCollisionPackChunk(w, pack);
        mChunks = PlaceChunks(w.Take(), 0);
        ASSERT_EQ(mChunks.size(), 3u);
        mRoot = WCollisionAssets::LoadWorldMap(mChunks[0]);
        ASSERT_NE(mRoot, nullptr);
        WCollisionAssets::Init(mRoot, nullptr);
        WCollisionAssets::LoadIsland(mChunks[1]);
        Assets().LoadCollisionPack(mChunks[2]);
        ASSERT_NE(Assets().Pack(0), nullptr);
        ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());
    }
    void TearDown() override { WCollisionAssets::Shutdown(); }

    static WCollisionAssets& Assets() { return *WCollisionAssets::sWCollisionAssets; }
    static const WCollisionPackFormat::Instance* Inst(unsigned i) { return Assets().Instance(i); }
    std::vector<bChunk*> mChunks;
    const UGroup* mRoot = nullptr;
};

} // namespace world_collision_test
using world_collision_test::World;

namespace {

bool Listed(const WCollisionInstanceCacheList& list, const WCollisionPackFormat::Instance* inst) {
    for (const WCollisionPackFormat::Instance* i : list)
        if (i == inst) return true;
    return false;
}

// ---- the registry -------------------------------------------------------------

TEST_F(World, IdsNameInstancesAndObjectsOfLoadedPacks) {
    EXPECT_EQ(Inst(kRoad)->mArticle, 1u);
    EXPECT_EQ(Assets().Instance(1u << 16), nullptr); // pack 1 is not loaded
    EXPECT_EQ(Assets().Instance(2700u << 16), nullptr);
    EXPECT_EQ(Assets().Object(5)->mId, 5u);
    EXPECT_EQ(Assets().Object(2700u << 16 | 5), nullptr);
    EXPECT_EQ(Assets().Object(0x8000), nullptr); // none made yet
    // Ids a damaged island might list past the pack's records name nothing.
    EXPECT_EQ(Assets().Instance(kNumInstances), nullptr);
    EXPECT_EQ(Assets().Object(6), nullptr);
    const UMath::Matrix4 m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}};
    WCollisionObjectRecord* first = Assets().CreateObject({1, 2, 1}, m, false, nullptr);
    WCollisionObjectRecord* second = Assets().CreateObject({1, 2, 1}, m, false, nullptr);
    EXPECT_EQ(first->mId, 0x8000u);
    EXPECT_EQ(Assets().Object(0x8000), first);
    EXPECT_EQ(second->mId, 0x8001u);
    EXPECT_EQ(first->mBase[1], 2.0f); // lowered by the half height
    EXPECT_EQ(first->mFlags, 0x40u);
    Assets().DestroyObject(first);
    EXPECT_EQ(Assets().Object(0x8000), nullptr);
}

// Two track boxes in render space (z up): the second has a negative half extent.
int TwoBoxes() { return 2; }
bool TrackBox(int index, bMatrix4& m, bVector3& half) {
    m = bMatrix4{};
    m.v0 = bVector4(1, 0, 0, 0), m.v1 = bVector4(0, 1, 0, 0), m.v2 = bVector4(0, 0, 1, 0);
    m.v3 = index == 0 ? bVector4(1, 2, 3, 1) : bVector4(10, 20, 30, 1);
    half = index == 0 ? bVector3(4, 5, 6) : bVector3(-1, 2, 3);
    return index == 0 || index == 1;
}

TEST_F(World, TheTracksBoxesBecomeStaticObjectsWhenAWorldOpensWithAMap) {
    const WTrackObbReader saved = WCollisionAssets::gTrackObbs;
    WCollisionAssets::gTrackObbs = WTrackObbReader{&TwoBoxes, &TrackBox};
    WCollisionAssets::Shutdown();
    WCollisionAssets::Init(nullptr, nullptr);
    EXPECT_EQ(Assets().Object(0x8000), nullptr) << "no map, no boxes";
    WCollisionAssets::Shutdown();
    WCollisionAssets::Init(mRoot, nullptr);
    WCollisionAssets::gTrackObbs = saved;
    // The last box first; simulation space is render (x, y, z) = sim (z, -x, y).
    const WCollisionObjectRecord* last = Assets().Object(0x8000);
    const WCollisionObjectRecord* first = Assets().Object(0x8001);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Assets().Object(0x8002), nullptr);
    const float lastBase[3] = {-20, 30 - 3, 10}, lastHalf[3] = {2, 3, 1}; // absolute extents
    const float firstBase[3] = {-2, 3 - 6, 1}, firstHalf[3] = {5, 6, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(last->mBase[k], lastBase[k]) << k;
        EXPECT_EQ(last->mHalfExtents[k], lastHalf[k]) << k;
        EXPECT_EQ(first->mBase[k], firstBase[k]) << k;
        EXPECT_EQ(first->mHalfExtents[k], firstHalf[k]) << k;
    }
    for (int k = 0; k < 16; ++k) EXPECT_EQ(first->mMatrix[k], (k % 5 == 0 || k == 15) ? 1.0f : k == 12 ? -2.0f : k == 13 ? 3.0f : k == 14 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(first->mFlags, 0x40u); // static
    EXPECT_EQ(first->mKind, 0u);
}

TEST_F(World, AnInstanceWithoutArticleIsSkippedByEveryQuery) {
    EXPECT_EQ(Inst(kNoArticle)->mArticlePtr.Get(), nullptr);
    const WCollisionMgr q(0, 3);
    WCollisionInstanceCacheList list;
    q.GetInstanceList(list, Vector3{-30, 0, 30}, 5.0f);
    EXPECT_FALSE(Listed(list, Inst(kNoArticle)));
    EXPECT_TRUE(Listed(list, Inst(kGrouped)));
    const Vector4 seg[2] = {{-30, 5, 30, 1}, {-30, -5, 30, 1}};
    list.clear();
    q.GetInstanceList(list, seg);
    EXPECT_FALSE(Listed(list, Inst(kNoArticle)));
}

TEST_F(World, PackWithoutEntriesReportsNoneAndASecondLoadKeepsTheFirst) {
    kltools::CollisionPackSpec empty = WorldPack(9);
    empty.mWriteInstances = empty.mWriteObjects = false;
    kltools::CollisionPackSpec again = WorldPack(0);
    again.mInstances.resize(1);
    kltools::ChunkWriter w;
    kltools::WriteCollisionPackChunk(w, empty);
    kltools::WriteCollisionPackChunk(w, again);
    std::vector<bChunk*> more = PlaceChunks(w.Take(), 128 * 1024);
    ASSERT_EQ(more.size(), 2u);
    int loaded = 0, unloaded = 0;
    static int* sLoaded;
    static int* sUnloaded;
    sLoaded = &loaded;
    sUnloaded = &unloaded;
    ASSERT_TRUE(Assets().AddPackListener([](unsigned, bool on) { ++*(on ? sLoaded : sUnloaded); }));
    Assets().LoadCollisionPack(more[0]);
    Assets().LoadCollisionPack(more[1]);
    ASSERT_NE(Assets().Pack(9), nullptr);
    EXPECT_EQ(Assets().Pack(9)->mInstanceCount, 0u);
    EXPECT_EQ(Assets().Pack(9)->mObjectCount, 0u);
    EXPECT_EQ(Assets().Pack(0)->mInstanceCount, unsigned(kNumInstances)); // the first pack 0 stays
    EXPECT_EQ(loaded, 1);
    Assets().UnLoadCollisionPack(more[1]); // not the registered chunk: nothing happens
    EXPECT_NE(Assets().Pack(0), nullptr);
    const WCollisionPackFormat::Instance* road = Inst(kRoad);
    Assets().UnLoadCollisionPack(mChunks[2]);
    EXPECT_EQ(Assets().Pack(0), nullptr);
    EXPECT_EQ(road->mArticlePtr.Get(), nullptr);
    EXPECT_EQ(unloaded, 1);
}

TEST_F(World, ExclusionBitsFollowTheSceneryGroupRules) {
    const WCollisionPackFormat::Instance* road = Inst(kRoad);      // group 0, strips and a barrier
    const WCollisionPackFormat::Instance* wall = Inst(kWallOnly);  // group 3, barrier only
    const WCollisionPackFormat::Instance* grouped = Inst(kGrouped); // group 7, strips and a barrier
    auto barrierFlags = [](const WCollisionPackFormat::Instance* i) { return WCollisionRecords::Barriers(*i->mArticlePtr.Get())[0].mFlags; };
    EXPECT_EQ(road->mFlags & WCollisionPackFormat::kExclusionBits, 0);
    EXPECT_EQ(wall->mFlags & WCollisionPackFormat::kExclusionBits, WCollisionPackFormat::kExclusionBits);
    EXPECT_EQ(barrierFlags(wall), WCollisionPackFormat::kExclusionBits);
    EXPECT_EQ(grouped->mFlags & WCollisionPackFormat::kExclusionBits, 0);
    // Article 1 is shared by the road and the grouped road: the grouped one marks its barriers.
    EXPECT_EQ(barrierFlags(grouped), WCollisionPackFormat::kExclusionBits);
}

TEST_F(World, APackInSlot1024OrAboveIsNotRevisitedByTheWorldPass) {
    kltools::CollisionPackSpec high = WorldPack(1500);
    kltools::ChunkWriter w;
    kltools::WriteCollisionPackChunk(w, high);
    std::vector<bChunk*> more = PlaceChunks(w.Take(), 128 * 1024);
    Assets().LoadCollisionPack(more[0]);
    const WCollisionPack* pack = Assets().Pack(1500);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->Instance(kWallOnly)->mFlags & WCollisionPackFormat::kExclusionBits, WCollisionPackFormat::kExclusionBits); // applied at load
    const_cast<WCollisionPackFormat::Instance*>(pack->Instance(kWallOnly))->mFlags &= ~WCollisionPackFormat::kExclusionBits;
    const_cast<WCollisionPackFormat::Instance*>(Inst(kWallOnly))->mFlags &= ~WCollisionPackFormat::kExclusionBits;
    Assets().SetExclusionFlags();
    EXPECT_EQ(pack->Instance(kWallOnly)->mFlags & WCollisionPackFormat::kExclusionBits, 0);
    EXPECT_EQ(Inst(kWallOnly)->mFlags & WCollisionPackFormat::kExclusionBits, WCollisionPackFormat::kExclusionBits);
}

TEST_F(World, TriggersArePlacedWhenTheGridIsReadyAndRemovedSafely) {
    WTrigger* owned = new WTrigger();
    owned->mFlags = WTrigger::kTriggerExternallyOwned;
    owned->mCentre[0] = 1, owned->mCentre[2] = 1;
    Assets().AddTrigger(owned);
    WGridNode::iterator it(WGridMaker::Grid()->GetNode(2, 2), WCollisionPackFormat::kElemTrigger);
    const uint32_t* id = it.GetIndPtr();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(Assets().FindTriggerByGridId(*id), owned);
    Assets().RemoveTrigger(owned);
    EXPECT_FALSE(Assets().HasTrigger(owned));
    EXPECT_EQ(Assets().FindTriggerByGridId(*id), nullptr);
    WGridNode::iterator after(WGridMaker::Grid()->GetNode(2, 2), WCollisionPackFormat::kElemTrigger);
    EXPECT_EQ(after.GetIndPtr(), nullptr);
    // Without a grid, removing touches no cell and still frees an unowned trigger.
    WCollisionAssets::SetIslandData(nullptr, 0);
    ASSERT_FALSE(WGridMaker::GridInitializedAndPopulated());
    WTrigger* waiting = new WTrigger();
    waiting->mFlags = WTrigger::kTriggerExternallyOwned;
    Assets().AddTrigger(waiting);
    EXPECT_FALSE(Assets().IsTriggerPlaced(waiting));
    Assets().RemoveTrigger(waiting);
    owned->mFlags = 0;
    Assets().AddTrigger(owned);
    Assets().RemoveTrigger(owned); // deleted here
    delete waiting;
}

// ---- the grid ----------------------------------------------------------------

std::vector<unsigned> Cells(const WGridCellList& l) { return std::vector<unsigned>(l.mCells, l.mCells + l.mCount); }

TEST(WorldGrid, PointsOutsideMapToTheBorderAndBoxesAreCapped) {
    const WGrid grid(Vector4{0, 0, 0, 0}, 1.0f, 40, 40);
    int row, col;
    grid.GetRowCol(Vector3{-5, 0, -3}, row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    grid.GetRowCol(Vector3{55, 0, 41}, row, col);
    EXPECT_EQ(row, 39);
    EXPECT_EQ(col, 39);
    WGridCellList out;
    const Vector4 tall[2] = {{5, 0, 2, 0}, {6.5f, 0, 30, 0}};
    grid.FindNodesBox(tall, out);
    EXPECT_EQ(Cells(out), (std::vector<unsigned>{2 * 40 + 5, 2 * 40 + 6})); // only the first row
}

TEST(WorldGrid, SegmentsListTheCellsTheyCross) {
    const WGrid grid(Vector4{0, 0, 0, 0}, 1.0f, 10, 10);
    struct Case {
        const char* what;
        Vector4 a, b;
        std::vector<unsigned> cells;
    };
    const Case cases[] = {
        {"within one cell", {0.2f, 0, 0.2f, 0}, {0.3f, 0, 0.3f, 0}, {0}},
        {"side by side", {0.5f, 0, 0.5f, 0}, {1.5f, 0, 0.5f, 0}, {0, 1}},
        {"corner-touching ends list the cell crossed", {0.9f, 0, 0.9f, 0}, {1.1f, 0, 1.15f, 0}, {0, 10, 11}},
        {"both ends outside", {-5, 0, -5, 0}, {-1, 0, 20, 0}, {}},
        {"one end outside is clipped 0.1 inside", {5.5f, 0, 5.5f, 0}, {15.5f, 0, 5.5f, 0}, {55, 56, 57, 58, 59}},
        {"a diagonal", {0.5f, 0, 0.5f, 0}, {2.5f, 0, 1.7f, 0}, {0, 1, 11, 12}},
    };
    for (const Case& c : cases) {
        WGridCellList out;
        const Vector4 seg[2] = {c.a, c.b};
        grid.FindNodes(seg, out);
        EXPECT_EQ(Cells(out), c.cells) << c.what;
    }
    const WGrid big(Vector4{0, 0, 0, 0}, 1.0f, 200, 200);
    WGridCellList out;
    const Vector4 seg[2] = {{0.5f, 0, 0.5f, 0}, {150.5f, 0, 120.5f, 0}};
    big.FindNodes(seg, out);
    EXPECT_EQ(Cells(out), (std::vector<unsigned>{0, 200, 1, 201})) << "over 100 cells: the cells round the start";
}

TEST_F(World, MovingElementsAreListedOnlyInCellsWithRecordsAndNotTwice) {
    WGrid& grid = *WGridMaker::Grid();
    // Instance 0 is a static entry of cell (2, 2): a dynamic entry of the same id is not added there.
    const Vector4 sphere{1, 0, 1, 0.5f};
    grid.AddOrMoveDynamicElem(nullptr, &sphere, WCollisionPackFormat::kElemInstance, kRoad);
    EXPECT_TRUE(grid.GetNode(2, 2)->Dynamic().empty());
    grid.AddOrMoveDynamicElem(nullptr, &sphere, WCollisionPackFormat::kElemObject, 0x8000);
    ASSERT_EQ(grid.GetNode(2, 2)->Dynamic().size(), 1u);
    const Vector4 moved{61, 0, 1, 0.5f};
    grid.AddOrMoveDynamicElem(&sphere, &moved, WCollisionPackFormat::kElemObject, 0x8000);
    EXPECT_TRUE(grid.GetNode(2, 2)->Dynamic().empty());
    EXPECT_EQ(grid.GetNode(2, 3)->Dynamic().size(), 1u);
    // Unloading an island other than the current one leaves the grid as it is.
    WCollisionAssets::SetIslandData(nullptr, 4);
    EXPECT_EQ(WGridMaker::Grid(), &grid);
    EXPECT_TRUE(grid.IsPopulated());
}

TEST_F(World, AMovedDynamicObjectKeepsItsBaseLoweredByHalfItsHeight) {
    UMath::Matrix4 m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 3, 1, 1}};
    WCollisionObjectRecord* box = Assets().CreateObject({1, 2, 1}, m, true, nullptr);
    WGridManagedDynamicElem::UpdateElems();
    EXPECT_EQ(box->mBase[1], 1.0f);
    box->mMatrix[12] = 12.0f; // moved one cell along x
    WGridManagedDynamicElem::UpdateElems();
    EXPECT_EQ(box->mBase[0], 12.0f);
    EXPECT_EQ(box->mBase[1], 1.0f);
    WCollisionObjectRecordList objects;
    WCollisionMgr(0, 3).GetObjectList(objects, Vector3{12, 0, 1}, 1.0f);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], box);
}

// ---- the queries -------------------------------------------------------------

TEST(WorldFaces, EdgesAreInsideAndNormalsAreUpwardAndCapped) {
    WCollisionTri f;
    f.fPt0 = {0, 0, 0};
    f.fPt1 = {0, 0, 1};
    f.fPt2 = {1, 0, 0};
    EXPECT_TRUE(InTri(Vector3{0, 5, 0.5f}, f)); // on the edge v0-v1
    EXPECT_TRUE(InTri(Vector3{0.5f, 5, 0.5f}, f)); // on the long edge
    EXPECT_FALSE(InTri(Vector3{0.6f, 5, 0.6f}, f));
    Vector3 n;
    CalcCollisionFaceNormal(f, n);
    EXPECT_EQ(n.y, 0.9999f);
    f.fPt2 = {0, 0, 2}; // all on one line
    CalcCollisionFaceNormal(f, n);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_EQ(n.z, 0.0f);
    EXPECT_EQ(NearPtLineT(Vector3{3, 3, 3}, Vector3{1, 1, 1}, Vector3{0, 0, 0}), 0.0f); // zero length
}

TEST_F(World, GroundHeightsAndNormalsOnFlatAndSlopedFaces) {
    const WCollisionMgr q(0, 3);
    float h = -1.0f;
    Vector3 n;
    ASSERT_TRUE(q.GetWorldHeightAtPoint(Vector3{3, 1, -4}, h, &n));
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(n.y, 0.9999f);
    ASSERT_TRUE(q.GetWorldHeightAtPoint(Vector3{35, 3, 2}, h, &n)); // ramp: 0 at x 20, 2 at x 40
    EXPECT_NEAR(h, 1.5f, 1e-3f);
    EXPECT_NEAR(n.x, -0.1f / std::sqrt(1.01f), 1e-3f);
    EXPECT_FALSE(q.GetWorldHeightAtPoint(Vector3{3, -1, -4}, h, &n)) << "the face lies above";
    // A disabled scenery group hides its road; group 0 is always seen.
    EXPECT_TRUE(q.GetWorldHeightAtPoint(Vector3{-30, 1, 30}, h, nullptr));
    SceneryGroupEnabledTable[kGroup] = 0;
    EXPECT_FALSE(q.GetWorldHeightAtPoint(Vector3{-30, 1, 30}, h, nullptr));
    SceneryGroupEnabledTable[0] = 0;
    EXPECT_TRUE(q.GetWorldHeightAtPoint(Vector3{3, 1, -4}, h, nullptr));
}

TEST_F(World, ATiltedInstanceIsProbedDownTheVertical) {
    const WCollisionMgr q(0, 3);
    const WCollisionPackFormat::Instance& tilted = *Inst(kTilted);
    // Its face: 0.6 (x - 90) + 0.8 y = 0, normal (0.6, 0.8, 0).
    float h = -1.0f;
    Vector3 n;
    ASSERT_TRUE(q.GetWorldHeightAtPoint(Vector3{90, 2, 90}, h, &n));
    EXPECT_NEAR(h, 0.0f, 0.01f);
    EXPECT_NEAR(n.x, 0.6f, 1e-3f);
    EXPECT_NEAR(n.y, 0.8f, 1e-3f);
    ASSERT_TRUE(q.GetWorldHeightAtPoint(Vector3{95, 0, 88}, h, nullptr));
    EXPECT_NEAR(h, -3.75f, 0.01f);

    // The frame of a segment runs from its start along -y.
    UMath::Matrix4 down;
    EXPECT_FALSE(MakeSegSpaceMatrix(Vector3{1, 2, 3}, Vector3{1, 2, 3.00005f}, down));
    ASSERT_TRUE(MakeSegSpaceMatrix(Vector3{90, 2, 90}, Vector3{90, -748, 90}, down));
    EXPECT_EQ(down.v1.y, 1.0f);
    EXPECT_EQ(down.v3.y, 2.0f);
    // Down the vertical the face lies 2 m below; along the instance's own up it is 1.6 m.
    WCollisionTri face;
    float d = 0.0f;
    ASSERT_TRUE(q.FindFaceInCInst(down, Vector3{90, -748, 90}, tilted, face, d));
    EXPECT_NEAR(d, 2.0f, 0.01f);
    Vector3 fn;
    face.GetNormal(&fn);
    EXPECT_NEAR(fn.x, 0.6f, 1e-3f) << "given in world space";
    ASSERT_TRUE(q.FindFaceInCInst(Vector3{90, 2, 90}, tilted, face, d));
    EXPECT_NEAR(d, 1.6f, 0.01f);
    // A face behind the start is not ahead of it.
    ASSERT_TRUE(MakeSegSpaceMatrix(Vector3{90, -0.5f, 90}, Vector3{90, -750, 90}, down));
    EXPECT_FALSE(q.FindFaceInCInst(down, Vector3{90, -750, 90}, tilted, face, d));
    // A sideways frame along +x at height 3 meets the face at x 86.
    ASSERT_TRUE(MakeSegSpaceMatrix(Vector3{80, 3, 90}, Vector3{120, 3, 90}, down));
    ASSERT_TRUE(q.FindFaceInCInst(down, Vector3{120, 3, 90}, tilted, face, d));
    EXPECT_NEAR(d, 6.0f, 0.01f);
    // Segments meet it where its plane crosses them, the normal turned to their start; one ending short does not.
    struct Case {
        Vector4 from, to;
        bool hit;
        float x, ny;
    } cases[] = {
        {{80, 3, 90, 1}, {120, 3, 90, 1}, true, 86.0f, -0.8f},
        {{90, 2, 90, 1}, {90, -2, 90, 1}, true, 90.0f, 0.8f},
        {{90, 2, 90, 1}, {90, 0.5f, 90, 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const Vector4 seg[2] = {c.from, c.to};
        WCollisionMgr::WorldCollisionInfo info;
        ASSERT_EQ(q.CheckHitWorld(seg, info, 1), c.hit) << c.from.x << " " << c.to.y;
        if (!c.hit) continue;
        EXPECT_NEAR(info.fCollidePt.x, c.x, 0.01f);
        EXPECT_NEAR(info.fNormal.y, c.ny, 1e-3f);
    }
}

TEST_F(World, TriangleListsHoldTheFacesNearAPointInWorldSpace) {
    const WCollisionMgr q(0, 3);
    // The road's square is two faces split along its diagonal through (0, 0).
    struct Case {
        Vector3 point;
        float radius;
        unsigned faces;
    } cases[] = {
        {{0, 0.5f, 0}, 1.0f, 2},     // on the diagonal: both
        {{-15, 0.5f, -15}, 1.0f, 1}, // well inside one
        {{-15, 0.5f, -15}, 25.0f, 2}, // the other's edge within reach
        {{-21, 0.5f, -15}, 0.5f, 0},  // beyond the road's edge
        {{-20.25f, 0.5f, -15}, 0.5f, 1}, // just outside, within reach of the edge
    };
    const WCollisionInstanceCacheList road{Inst(kRoad)};
    for (const Case& c : cases) {
        WCollisionTriList list;
        q.GetTriList(road, c.point, c.radius, list);
        EXPECT_EQ(list.Count(), c.faces) << c.point.x << " " << c.point.z << " r " << c.radius;
    }
    // A tilted instance's faces come out where the ground queries find them.
    WCollisionTriList list;
    q.GetTriList(WCollisionInstanceCacheList{Inst(kTilted)}, Vector3{92, 0, 90}, 1.0f, list);
    ASSERT_EQ(list.Count(), 1u);
    const WCollisionTri& f = list.Block(0)[0];
    Vector3 n;
    f.GetNormal(&n);
    EXPECT_NEAR(n.x, 0.6f, 1e-3f);
    EXPECT_NEAR(f.fPt0.y, (0.0f - 0.6f * (f.fPt0.x - 90.0f)) / 0.8f, 0.01f);
    EXPECT_EQ(f.fSurface, WCollisionRecords::GetSurface(*Inst(kTilted)->mArticlePtr.Get(), 0));

    // Blocks of 21; emptied blocks are kept for the next fill.
    WCollisionTriList blocks;
    for (int i = 0; i < 22; ++i) blocks.add_tri(f);
    EXPECT_EQ(blocks.NumBlocks(), 2u);
    EXPECT_EQ(blocks.Block(1).size(), 1u);
    const WCollisionTri* kept = &blocks.Block(0)[0];
    blocks.clear_all();
    EXPECT_EQ(blocks.NumBlocks(), 0u);
    EXPECT_EQ(blocks.Count(), 0u);
    blocks.add_tri(f);
    EXPECT_EQ(&blocks.Block(0)[0], kept);

    // A collider keeps the road's faces around its region and drops them when cleared.
    WCollider* c = WCollider::Create(0, 1, WCollider::kListAll, 0);
    c->Refresh(Vector3{-15, 0.5f, -15}, 1.0f, false);
    EXPECT_EQ(c->GetTriList().Count(), 1u);
    WCollider::Clear(c);
    EXPECT_EQ(c->GetTriList().Count(), 0u);
    WCollider::Destroy(c);
}

TEST_F(World, RigorousHeightLooksUpTo1000mAboveAndOnly2mBelow) {
    const WCollisionMgr q(0, 3);
    struct Case {
        Vector3 point;
        bool found;
    } cases[] = {
        {{0, -999, 0}, true},    // the road far above
        {{0, -1001, 0}, false},  // beyond the reach
        {{-35, 1.5f, -35}, true},  // a face the quick search skips, 1.5 m below
        {{-35, 2.5f, -35}, false}, // and 2.5 m below
    };
    for (const Case& c : cases) {
        float h = -7.0f;
        Vector3 n{0, 0, 0};
        EXPECT_EQ(q.GetWorldHeightAtPointRigorous(c.point, h, &n), c.found) << c.point.x << " " << c.point.y;
        if (c.found) {
            EXPECT_NEAR(h, 0.0f, 1e-3f);
            EXPECT_GT(n.y, 0.99f);
        }
    }
}

TEST_F(World, SegmentsHitTheNearerOfBarrierAndFace) {
    const WCollisionMgr q(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    const Vector4 zero[2] = {{0, 1, 0, 1}, {0, 1, 0, 1}};
    EXPECT_FALSE(q.CheckHitWorld(zero, info, 3));
    const Vector4 tiny[2] = {{1, 0.008f, 2, 1}, {1, 0.003f, 2, 1}}; // 0.005 m, tested as 0.01 m
    ASSERT_TRUE(q.CheckHitWorld(tiny, info, 3));
    EXPECT_EQ(info.fType, WCollisionMgr::WorldCollisionInfo::kFace);
    EXPECT_NEAR(info.fCollidePt.y, 0.0f, 1e-4f);
    const Vector4 toWall[2] = {{12, 1, 0, 1}, {20, 0.6f, 0, 1}};
    ASSERT_TRUE(q.CheckHitWorld(toWall, info, 3));
    EXPECT_EQ(info.fType, WCollisionMgr::WorldCollisionInfo::kBarrier);
    EXPECT_NEAR(info.fCollidePt.x, 17.0f, 1e-4f);
    EXPECT_NEAR(info.fNormal.x, -1.0f, 1e-6f) << "turned to face the segment's start";
    EXPECT_EQ(info.fCInst, Inst(kRoad));
    const Vector4 toGround[2] = {{12, 0.3f, 0, 1}, {20, -0.5f, 0, 1}};
    ASSERT_TRUE(q.CheckHitWorld(toGround, info, 3));
    EXPECT_EQ(info.fType, WCollisionMgr::WorldCollisionInfo::kFace);
    EXPECT_NEAR(info.fCollidePt.x, 15.0f, 1e-3f);
    // Barriers only: the face is not looked at.
    ASSERT_TRUE(q.CheckHitWorld(toGround, info, 2));
    EXPECT_EQ(info.fType, WCollisionMgr::WorldCollisionInfo::kBarrier);
}

TEST_F(World, BarrierListsAreSortedNearestFirstAndMasked) {
    WCollisionInstanceCacheList instances;
    const WCollisionMgr q(0, 3);
    q.GetInstanceList(instances, Vector3{16, 0, 0}, 3.0f);
    WCollisionBarrierEntryList barriers;
    q.GetBarrierList(barriers, instances, Vector3{16, 0.5f, 0}, 3.0f);
    ASSERT_EQ(barriers.size(), 1u);
    EXPECT_EQ(barriers[0].fDistSq, 1.0f);
    barriers.clear();
    q.GetBarrierList(barriers, instances, Vector3{30, 0.5f, -30}, 3.0f);
    EXPECT_TRUE(barriers.empty()) << "not among the listed instances";
    instances.clear();
    q.GetInstanceList(instances, Vector3{30, 0.5f, -30}, 3.0f);
    q.GetBarrierList(barriers, instances, Vector3{30, 0.5f, -30}, 3.0f);
    EXPECT_EQ(barriers.size(), 1u);
    barriers.clear();
    WCollisionMgr(WCollisionPackFormat::kExclusionBits, 3).GetBarrierList(barriers, instances, Vector3{30, 0.5f, -30}, 3.0f);
    EXPECT_TRUE(barriers.empty());
}

TEST_F(World, TheQueryStampClearsEveryInstanceWhenItWraps) {
    const WCollisionMgr q(0, 3);
    WCollisionMgr::fIterCount = 0xFFFF;
    const_cast<WCollisionPackFormat::Instance*>(Inst(kRoad))->mStamp = 1; // what the stamp after wrapping would be
    WCollisionInstanceCacheList list;
    q.GetInstanceList(list, Vector3{0, 0, 0}, 1.0f);
    EXPECT_TRUE(Listed(list, Inst(kRoad)));
    EXPECT_EQ(WCollisionMgr::fIterCount, 1u);
}

// ---- the collider --------------------------------------------------------------

TEST_F(World, CollidersAreSharedByNonZeroWorldId) {
    WCollider* a = WCollider::Create(77, 1, WCollider::kListAll, 0);
    WCollider* b = WCollider::Create(77, 1, WCollider::kListAll, 0);
    EXPECT_EQ(a, b);
    WCollider::Destroy(a);
    EXPECT_EQ(WCollider::Get(77), b);
    WCollider::Destroy(b);
    EXPECT_EQ(WCollider::Get(77), nullptr);
    WCollider* c = WCollider::Create(0, 1, WCollider::kListAll, 0);
    WCollider* d = WCollider::Create(0, 1, WCollider::kListAll, 0);
    EXPECT_NE(c, d);
    EXPECT_EQ(WCollider::Get(0), nullptr);
    WCollider::Destroy(c);
    WCollider::Destroy(d);
}

TEST_F(World, ARefreshInsideTheRegionRebuildsOnlyObjects) {
    WCollider* c = WCollider::Create(0, 1, WCollider::kListAll, 0);
    c->Refresh(Vector3{16, 0.5f, 0}, 3.0f, false);
    EXPECT_EQ(c->GetRebuilds(), 1u);
    EXPECT_EQ(c->GetRegion().w, 1.1f * 3.0f);
    EXPECT_FALSE(WCollider::IsEmpty(c));
    EXPECT_EQ(c->GetBarriers().mCount, 1u);
    EXPECT_TRUE(c->GetInstances().mCount >= 1u);
    c->Refresh(Vector3{16.1f, 0.5f, 0}, 3.0f, false);
    EXPECT_EQ(c->GetRebuilds(), 1u);
    EXPECT_EQ(c->GetBarriers().mCount, 1u);
    c->Refresh(Vector3{16.1f, 0.5f, 0}, 4.0f, false); // larger than the region
    EXPECT_EQ(c->GetRebuilds(), 2u);
    WCollider::Destroy(c);
}

TEST_F(World, PredictedRegionsLeadTheBodyAndResetAfterAJump) {
    WCollider* c = WCollider::Create(0, 1, WCollider::kListAll, 0);
    c->Refresh(Vector3{0, 1, 0}, 2.0f, true);
    c->Refresh(Vector3{6.5f, 1, 0}, 2.0f, true); // a jump of 6.5 m
    EXPECT_EQ(c->GetRegion().x, 6.5f);
    EXPECT_EQ(c->GetRegion().w, 1.1f * 2.0f);
    WCollider::Destroy(c);
    Vector3 centre;
    float radius = 0.0f;
    WCollider::CalcNewRegionSizeFromRequested(true, Vector3{10, 0, 0}, 2.0f, Vector3{9, 0, 0}, 0.0f, Vector3{9, 0, 0},
                                              centre, radius);
    EXPECT_EQ(radius, 1.1f * 2.0f + 3.0f);
    EXPECT_EQ(centre.x, 13.0f);
    WCollider::CalcNewRegionSizeFromRequested(true, Vector3{10, 0, 0}, 8.0f, Vector3{5, 0, 0}, 0.0f, Vector3{6, 0, 0},
                                              centre, radius);
    EXPECT_EQ(radius, 8.0f) << "over 20 m: the requested radius";
    EXPECT_EQ(centre.x, 25.0f);
}

TEST_F(World, WithoutAWorldMapEveryRefreshIsEmpty) {
    WCollider* c = WCollider::Create(0, 1, WCollider::kListAll, 0);
    WCollisionAssets::SetMapData(nullptr);
    c->Refresh(Vector3{16, 0.5f, 0}, 3.0f, false);
    EXPECT_TRUE(WCollider::IsEmpty(c));
    EXPECT_EQ(c->NumObjects(), 0u);
    WCollider::Destroy(c);
}

TEST_F(World, TheGroundCacheFindsTheFaceUnderAPoint) {
    WCollider* c = WCollider::Create(0, 1, WCollider::kListAll, 0);
    c->Refresh(Vector3{35, 1, 2}, 3.0f, false);
    WWorldPos pos(1.0f);
    Vector4 plane;
    pos.Update(Vector3{35, 1.0f, 2}, plane, false, c, false);
    ASSERT_TRUE(pos.OnValidFace());
    EXPECT_NEAR(pos.HeightAtPoint(Vector3{35, 1, 2}), 1.5f, 1e-3f);
    EXPECT_GT(plane.w, 0.0f) << "the point lies below the ramp";
    pos.Update(Vector3{35, 2.5f, 2}, plane, true, c, false);
    EXPECT_TRUE(pos.OnValidFace());
    EXPECT_LT(plane.w, 0.0f);
    pos.Update(Vector3{48, 1, 48}, plane, false, c, false); // nothing there
    EXPECT_FALSE(pos.OnValidFace());
    EXPECT_EQ(plane.w, -1.0f);
    WCollider::Destroy(c);
}

} // namespace

// ---- the sample track ------------------------------------------------------------

// Named, not anonymous: the tests' classes derive from the fixture.
namespace world_collision_test {

class SampleTrack : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(SceneryGroupEnabledTable, 1, sizeof SceneryGroupEnabledTable);
        kltools::ChunkWriter bundle;
        std::string error;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &mBuilt, &error)) << error;
        const kltools::TrackCollision collision = kltools::BuildTrackCollision(mBuilt);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, collision.mMap);
        kltools::WriteIslandChunk(w, collision.mIsland);
        for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
        const std::vector<uint8_t> bytes = w.Take();
        ASSERT_LE(bytes.size(), sizeof sCollisionMemory);
        for (bChunk* c : PlaceChunks(bytes, 0)) ASSERT_EQ(CallChunkLoader(c), 1);
        ASSERT_NE(WCollisionAssets::sWCollisionAssets, nullptr);
        ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());
    }
    void TearDown() override { WCollisionAssets::Shutdown(); }
    kltools::BuiltTrack mBuilt;
};

} // namespace world_collision_test
using world_collision_test::SampleTrack;

namespace {

float AngleDegrees(const Vector3& a, const kltools::RoadSample& b) {
    const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const float c = (a.x * b.mNX + a.y * b.mNY + a.z * b.mNZ) / la;
    return std::acos(std::fmin(1.0f, c)) * 57.29578f;
}

} // namespace

TEST_F(SampleTrack, HeightsAndNormalsFollowTheDescribedRoad) {
    const std::vector<kltools::CircuitPoint>& points = mBuilt.mPoints;
    const WCollisionMgr q(0, 3);
    float worstHeight = 0.0f, worstAngle = 0.0f;
    unsigned samples = 0;
    for (int i = 0; i < int(points.size()); ++i) {
        for (float u : {0.125f, 0.375f, 0.625f, 0.875f}) {
            // Across: the verges, the kerbs and the four lanes, each in its middle.
            const float half = 0.5f * (points[size_t(i)].mWidth +
                                       (points[(size_t(i) + 1) % points.size()].mWidth - points[size_t(i)].mWidth) * u);
            const float a = half - kltools::kKerbWidth;
            for (float s : {-half - 1.5f, -half + 0.75f, -0.75f * a, -0.25f * a, 0.25f * a, 0.75f * a, half - 0.75f,
                            half + 1.5f}) {
                const kltools::RoadSample r = kltools::SampleRoad(points, i, u, s);
                float h = 0.0f;
                Vector3 n;
                ASSERT_TRUE(q.GetWorldHeightAtPoint(Vector3{r.mX, r.mY + 1.0f, r.mZ}, h, &n))
                    << "segment " << i << " u " << u << " s " << s;
                worstHeight = std::fmax(worstHeight, std::fabs(h - r.mY));
                worstAngle = std::fmax(worstAngle, AngleDegrees(n, r));
                ++samples;
            }
        }
    }
    EXPECT_LT(worstHeight, 0.05f);
    EXPECT_LT(worstAngle, 0.5f);
    EXPECT_EQ(samples, points.size() * 32);
}

TEST_F(SampleTrack, BarriersLineBothEdgesAndTheSceneryWallIsExcluded) {
    const std::vector<kltools::CircuitPoint>& points = mBuilt.mPoints;
    const WCollisionMgr q(0, 3);
    // Out across each edge half way along every third segment: the wall is met, facing the road.
    for (int i = 0; i < int(points.size()); i += 3) {
        for (float side : {1.0f, -1.0f}) {
            const kltools::RoadSample c = kltools::SampleRoad(points, i, 0.5f, side * 5.0f);
            const kltools::RoadSample out = kltools::SampleRoad(points, i, 0.5f, side * 30.0f);
            const Vector4 seg[2] = {{c.mX, c.mY + 0.5f, c.mZ, 1}, {out.mX, c.mY + 0.5f, out.mZ, 1}};
            WCollisionMgr::WorldCollisionInfo info;
            ASSERT_TRUE(q.CheckHitWorld(seg, info, 2)) << "segment " << i << " side " << side;
            const float toRoad = (c.mX - info.fCollidePt.x) * info.fNormal.x + (c.mZ - info.fCollidePt.z) * info.fNormal.z;
            EXPECT_GT(toRoad, 0.0f);
        }
    }
    const WCollisionPack* first = WCollisionAssets::sWCollisionAssets->Pack(unsigned(mBuilt.mSegmentSection[0]));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->mInstanceCount, 3u); // the road, the scenery wall and the spur
    EXPECT_EQ(first->Instance(1)->mSceneryGroup, kltools::kSceneryWallGroup);
    EXPECT_EQ(first->Instance(1)->mFlags & WCollisionPackFormat::kExclusionBits, WCollisionPackFormat::kExclusionBits);
}

// The spur leaves the first straight's left side through an opening in the
// loop's wall; its ground carries a car to the wall along its barrier line,
// and walls at its sides keep a car on it.
TEST_F(SampleTrack, TheSpurHasGroundAndIsWalledAtItsSidesAndAlongItsBarrierLine) {
    const kltools::CircuitPoint& j = mBuilt.mPoints[size_t(kltools::kCircuitRoadJunctions.mSpur)];
    const kltools::CircuitSpurShape& spur = kltools::kCircuitSpur;
    const WCollisionMgr q(0, 3);
    for (float along : {9.0f, 12.0f, 20.0f, 31.0f, 36.0f, spur.mEnd - 0.5f})
        for (float across : {-spur.mHalfWidth + 0.2f, 0.0f, spur.mHalfWidth - 0.2f}) {
            float h = -1.0f;
            Vector3 n;
            ASSERT_TRUE(q.GetWorldHeightAtPoint(Vector3{j.mX - along, j.mHeight + 1.0f, j.mZ + across}, h, &n))
                << along << " m down the spur, " << across << " m across";
            EXPECT_NEAR(h, j.mHeight, 0.01f);
            EXPECT_GT(n.y / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 0.9999f);
        }
    // A ray at bumper height from the straight's middle, (dx, dz) its reach: where the wall is met
    // (missing: none), and the way the wall faces.
    const struct {
        const char* what;
        float x0, z0, dx, dz;
        bool hits;
        float atX, atZ; // the point met
        float nx, nz;   // the wall's normal there
    } cases[] = {
        {"down the spur: the wall on its barrier line", j.mX, j.mZ, -60.0f, 0.0f, true,
         j.mX - spur.mBarrierAt, j.mZ, 1.0f, 0.0f},
        {"across the spur, forward side", j.mX - 20.0f, j.mZ, 0.0f, 30.0f, true, j.mX - 20.0f, j.mZ + spur.mHalfWidth,
         0.0f, -1.0f},
        {"across the spur, back side", j.mX - 20.0f, j.mZ, 0.0f, -30.0f, true, j.mX - 20.0f, j.mZ - spur.mHalfWidth,
         0.0f, 1.0f},
        {"into the mouth and short of the wall", j.mX, j.mZ + spur.mHalfWidth - 0.3f, -30.0f, 0.0f, false, 0, 0, 0, 0},
        {"beside the mouth: the loop's wall", j.mX, j.mZ + spur.mHalfWidth + 1.0f, -30.0f, 0.0f, true, j.mX - 10.0f,
         j.mZ + spur.mHalfWidth + 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const float y = j.mHeight + 0.5f;
        const Vector4 seg[2] = {{c.x0, y, c.z0, 1}, {c.x0 + c.dx, y, c.z0 + c.dz, 1}};
        WCollisionMgr::WorldCollisionInfo info;
        ASSERT_EQ(q.CheckHitWorld(seg, info, 2), c.hits) << c.what;
        if (!c.hits) continue;
        EXPECT_NEAR(info.fCollidePt.x, c.atX, 0.05f) << c.what;
        EXPECT_NEAR(info.fCollidePt.z, c.atZ, 0.05f) << c.what;
        EXPECT_NEAR(info.fNormal.x, c.nx, 1e-3f) << c.what;
        EXPECT_NEAR(info.fNormal.z, c.nz, 1e-3f) << c.what;
    }
    // Tall enough to stop a car: the wall stands 1.5 m over the ground.
    const Vector4 high[2] = {{j.mX - 20.0f, j.mHeight + 1.4f, j.mZ, 1}, {j.mX - 40.0f, j.mHeight + 1.4f, j.mZ, 1}};
    WCollisionMgr::WorldCollisionInfo info;
    EXPECT_TRUE(q.CheckHitWorld(high, info, 2));
}

// A lone square of ground, as the front end's garage set has under its dyno
// car: found from its centre out to its edges, at its height, and nowhere past
// them, in cells about any centre.
TEST(GroundPatch, IsFoundToItsEdgesAtItsHeightAndNowhereElse) {
    std::memset(SceneryGroupEnabledTable, 1, sizeof SceneryGroupEnabledTable);
    kltools::GroundPatchSpec patch;
    patch.mX = -1.5f, patch.mY = 0.25f, patch.mZ = 3.0f, patch.mHalf = 8.0f;
    patch.mSurfaceKey = kltools::kSurfaceAsphalt;
    kltools::ChunkWriter w;
    kltools::WriteGroundPatch(w, patch);
    const std::vector<uint8_t> bytes = w.Take();
    ASSERT_LE(bytes.size(), sizeof sCollisionMemory);
    for (bChunk* c : PlaceChunks(bytes, 0)) ASSERT_EQ(CallChunkLoader(c), 1);
    ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());
    struct Case {
        float mX, mZ;
        bool mGround;
    } cases[] = {
        {-1.5f, 3.0f, true},   {-9.4f, -4.9f, true},  {6.4f, 10.9f, true},  {6.4f, -4.9f, true},
        {-9.6f, 3.0f, false},  {6.6f, 3.0f, false},   {-1.5f, 11.1f, false}, {-1.5f, -5.1f, false},
        {40.0f, 40.0f, false},
    };
    const WCollisionMgr q(0, 3);
    for (const Case& c : cases) {
        float h = -100.0f;
        Vector3 n;
        EXPECT_EQ(q.GetWorldHeightAtPoint(Vector3{c.mX, patch.mY + 1.0f, c.mZ}, h, &n), c.mGround) << c.mX << ", " << c.mZ;
        if (!c.mGround) continue;
        EXPECT_NEAR(h, patch.mY, 1e-3f) << c.mX << ", " << c.mZ;
        EXPECT_NEAR(n.y, 1.0f, 1e-3f) << "level";
    }
    WCollisionAssets::Shutdown();
}

namespace {
// The point search as it reads face by face: every face decoded whole, then
// the skip and mask flags, then the side test its strip asks for.
bool FaceByFace(const WCollisionMgr& q, const Vector3& p, const WCollisionPackFormat::StripSphere& sphere, const WCollisionPackFormat::StripVertex* strip,
                WCollisionTri& face) {
    const Vector3 origin{sphere.mCentre[0], sphere.mCentre[1], sphere.mCentre[2]};
    const uint16_t flags = strip[1].mWord;
    if (flags & q.GetMask()) return false;
    bool right = (flags & 1u) != 0;
    for (unsigned i = 0; i + 2 < strip[0].mWord; ++i, right = !right) {
        WCollisionTri f;
        MakeStripFace(strip, i, origin, f);
        if ((f.fFaceFlags & WCollisionTri::kSkipInPointSearch) || (f.fFaceFlags & q.GetMask())) continue;
        const bool in = (flags & 2u) ? InTri(p, f) && f.MinY() < p.y + 1.0f : right ? InTriR(p, f) : InTriL(p, f);
        if (!in) continue;
        face = f;
        return true;
    }
    return false;
}
} // namespace

// The strip walk decodes each vertex and each shared edge's side once; it must
// find the face the face-by-face reading finds, bit for bit, on every kind of
// strip, at vertices, on edges, on degenerate faces and off the strip.
TEST(WorldFaces, StripWalkFindsTheFaceEachFaceReadAloneFinds) {
    struct Case {
        const char* name;
        uint16_t stripFlags; // 1: first face right-handed; 2: either winding
        uint32_t mask;
        std::vector<WCollisionPackFormat::StripVertex> vertices;
        bool stoodOn; // false: every probe misses (faces wound against the strip's handedness, or the strip masked)
    };
    auto v = [](int16_t x, int16_t y, int16_t z, uint16_t word = 0) { return WCollisionPackFormat::StripVertex{x, y, z, word}; };
    const uint16_t skip = uint16_t(WCollisionTri::kSkipInPointSearch << 8), masked = 0x1000, surface = 0x0003;
    const std::vector<WCollisionPackFormat::StripVertex> zigzag = {v(0, 0, 0), v(0, 0, 256), v(256, 64, 0, surface), v(256, 64, 256),
                                             v(512, 128, 0), v(512, -128, 256), v(768, 0, 0, 5)};
    std::vector<WCollisionPackFormat::StripVertex> mirrored = zigzag; // its faces wind the other way
    for (WCollisionPackFormat::StripVertex& m : mirrored) m.mZ = int16_t(256 - m.mZ);
    std::vector<WCollisionPackFormat::StripVertex> flaggedFaces = zigzag;
    flaggedFaces[3].mWord = skip;
    flaggedFaces[4].mWord = masked;
    std::vector<WCollisionPackFormat::StripVertex> degenerate = zigzag;
    degenerate[3] = v(128, 32, 0); // face 1 lies on a line, face 2 folds back over face 0
    degenerate.push_back(v(768, 0, 0));
    degenerate.push_back(v(768, 0, 0)); // a face that is one point twice
    std::vector<WCollisionPackFormat::StripVertex> steps = zigzag;
    steps[4].mY = 600; // a face more than a metre above the probes below it
    const Case cases[] = {
        {"left-handed first", 0, 0, zigzag, true},
        {"right-handed first", 1, 0, mirrored, true},
        {"right-handed first, wound left", 1, 0, zigzag, false},
        {"either winding", 2, 0, zigzag, true},
        {"either winding, a face high above", 2, 0, steps, true},
        {"skipped and masked faces", 0, 0x10, flaggedFaces, true},
        {"skipped and masked faces, either winding", 2, 0x10, flaggedFaces, true},
        {"degenerate faces", 0, 0, degenerate, true},
        {"degenerate faces, either winding", 2, 0, degenerate, true},
        {"strip masked whole", 0x10, 0x10, zigzag, false},
    };
    for (const Case& c : cases) {
        // The count and flag words ride on the first two vertices.
        std::vector<WCollisionPackFormat::StripVertex> strip = c.vertices;
        strip[0].mWord = uint16_t(strip.size());
        strip[1].mWord = c.stripFlags;
        const WCollisionPackFormat::StripSphere sphere{{10.0f, 2.0f, -3.0f}, 400, 0};
        const WCollisionMgr q(c.mask, 3);
        unsigned hits = 0;
        // Probes an eighth of a vertex step apart cover the vertices, the edges and beyond the strip.
        for (int ix = -20; ix <= 7 * 8 + 20; ++ix)
            for (int iz = -12; iz <= 2 * 8 + 12; ++iz)
                for (float y : {-1.5f, 0.2f, 2.6f}) {
                    const Vector3 p{10.0f + ix * 0.25f, y, -3.0f + iz * 0.25f};
                    WCollisionTri expected{}, walked{};
                    const bool want = FaceByFace(q, p, sphere, strip.data(), expected);
                    const bool got = q.FindFaceInTriStrip(p, sphere, strip.data(), walked);
                    ASSERT_EQ(got, want) << c.name << " at " << p.x << ", " << p.y << ", " << p.z;
                    if (!want) continue;
                    ++hits;
                    EXPECT_EQ(std::memcmp(&walked.fPt0, &expected.fPt0, sizeof(Vector3)), 0) << c.name;
                    EXPECT_EQ(std::memcmp(&walked.fPt1, &expected.fPt1, sizeof(Vector3)), 0) << c.name;
                    EXPECT_EQ(std::memcmp(&walked.fPt2, &expected.fPt2, sizeof(Vector3)), 0) << c.name;
                    EXPECT_EQ(walked.fSurfaceIndex, expected.fSurfaceIndex) << c.name;
                    EXPECT_EQ(walked.fFaceFlags, expected.fFaceFlags) << c.name;
                }
        if (c.stoodOn) EXPECT_GT(hits, 100u) << c.name << ": the probes must land on faces";
        else EXPECT_EQ(hits, 0u) << c.name;
    }
}

namespace {

// A region's face list as it reads with every face of every near strip put
// into the world before its bounds are looked at.
void EveryFaceIntoTheWorld(const WCollisionInstanceCacheList& instances, const Vector3& point, float radius,
                           WCollisionTriList& list) {
    auto minOf = [](float a, float b) { return (a < b || b != b) ? a : b; };
    auto maxOf = [](float a, float b) { return (a > b || b != b) ? a : b; };
    for (const WCollisionPackFormat::Instance* inst : instances) {
        const WCollisionArticle* a = inst->mArticlePtr.Get();
        UMath::Matrix4 m;
        WCollisionRecords::MakeMatrix(*inst, m, true);
        const Vector3 local = WCollisionRecords::ToLocal(m, point);
        const WCollisionStripSphere* spheres = WCollisionRecords::Spheres(*a);
        for (unsigned s = 0; s < a->mStripCount; ++s) {
            const WCollisionStripSphere& sp = spheres[s];
            const Vector3 c{sp.mCentre[0], sp.mCentre[1], sp.mCentre[2]};
            const float reach = radius + sp.mRadius * WCollisionPackFormat::kSphereRadiusUnit;
            const float dx = local.x - c.x, dz = local.z - c.z;
            if (!(dx * dx + dz * dz < reach * reach)) continue;
            const WCollisionPackFormat::StripVertex* strip = WCollisionRecords::Strip(*a, sp);
            auto world = [&](unsigned k) {
                const Vector3 v{c.x + WCollisionPackFormat::kStripUnit * strip[k].mX, c.y + WCollisionPackFormat::kStripUnit * strip[k].mY,
                                c.z + WCollisionPackFormat::kStripUnit * strip[k].mZ};
                return WCollisionRecords::ToWorld(m, v);
            };
            for (unsigned i = 0; i + 2u < strip[0].mWord; ++i) {
                WCollisionTri f{};
                f.fPt0 = world(i), f.fPt1 = world(i + 1), f.fPt2 = world(i + 2);
                const float minX = minOf(f.fPt0.x, minOf(f.fPt1.x, f.fPt2.x));
                const float maxX = maxOf(f.fPt0.x, maxOf(f.fPt1.x, f.fPt2.x));
                const float minZ = minOf(f.fPt0.z, minOf(f.fPt1.z, f.fPt2.z));
                const float maxZ = maxOf(f.fPt0.z, maxOf(f.fPt1.z, f.fPt2.z));
                if (minX > point.x + radius || minZ > point.z + radius || maxX < point.x - radius ||
                    maxZ < point.z - radius)
                    continue;
                const float winding = PtDir(f.fPt0, f.fPt1, f.fPt2);
                const Vector3* v[3] = {&f.fPt0, &f.fPt1, &f.fPt2};
                bool keep = true;
                for (unsigned e = 0; e < 3 && keep; ++e) {
                    const Vector3& p0 = *v[e];
                    const Vector3& p1 = *v[(e + 1) % 3];
                    if (PtDir(p0, p1, point) * winding > 0.0f) continue;
                    const float ex = p1.x - p0.x, ez = p1.z - p0.z, lenSq = ex * ex + ez * ez;
                    const float t = lenSq > 0.000001f ? ((point.x - p0.x) * ex + (point.z - p0.z) * ez) / lenSq : 0.0f;
                    const float nx = point.x - (p0.x + t * ex), nz = point.z - (p0.z + t * ez);
                    keep = nx * nx + nz * nz < radius * radius;
                }
                if (!keep) continue;
                f.fSurfaceIndex = uint8_t(strip[i + 2].mWord & 0xFFu);
                f.fFaceFlags = uint8_t(strip[i + 2].mWord >> 8);
                f.fSurface = WCollisionRecords::GetSurface(*a, f.fSurfaceIndex);
                list.add_tri(f);
            }
        }
    }
}

std::vector<WCollisionTri> Faces(const WCollisionTriList& list) {
    std::vector<WCollisionTri> out;
    for (unsigned b = 0; b < list.NumBlocks(); ++b)
        for (const WCollisionTri& f : list.Block(b)) out.push_back(f);
    return out;
}

} // namespace

// Runs of faces whose shared bounds miss a region are passed over before
// their vertices go into the world; the list must hold the faces, in the
// order and with the very floats, that putting every face into the world finds.
TEST_F(World, RegionFaceListSkipsNoFaceEveryFaceIntoTheWorldKeeps) {
    // A long winding strip of narrow faces, far from the origin where a float's
    // step is coarse, in a second pack beside the fixture's.
    kltools::CollisionStripSpec winding;
    winding.mCentre = {0.0f, 1.0f, 0.0f};
    for (int k = 0; k < 42; ++k) {
        const float x = -120.0f + 6.0f * float(k / 2), z = 30.0f * std::sin(float(k / 2) * 0.3f) + (k % 2 ? 2.5f : 0.0f);
        winding.mVertices.push_back({x, 1.0f + 0.25f * float(k % 7), z});
    }
    winding.mFlags = 2;
    for (int i = 0; i < 40; ++i) winding.mFaceSurfaces.push_back(uint16_t((i % 2) | (i % 5 == 0 ? 0x0400 : 0)));
    kltools::CollisionArticleSpec article;
    article.mNumber = 1;
    article.mStrips = {winding, Quad(-4, 4, 40, 48, 0, 3)};
    article.mSurfaceKeys = {1u, 2u};
    kltools::CollisionPackSpec pack;
    pack.mPackNumber = 1;
    pack.mArticles = {article};
    const float turn = 0.6f, cs = std::cos(turn), sn = std::sin(turn);
    WCollisionPackFormat::Instance turned = Placed(0, 0, 0, 130, 130, 1);
    turned.mRow0[0] = cs, turned.mRow0[2] = sn;
    turned.mRow2[0] = -sn, turned.mRow2[2] = cs;
    WCollisionPackFormat::Instance tiltedTurned = Tilted(0, 0, 130, 1);
    tiltedTurned.mRow0[0] = 0.8f * cs, tiltedTurned.mRow0[2] = 0.8f * sn;
    tiltedTurned.mRow2[0] = -sn, tiltedTurned.mRow2[2] = cs;
    pack.mInstances = {Placed(0, 0, 0, 130, 130, 1), turned, tiltedTurned};
    for (WCollisionPackFormat::Instance& i : pack.mInstances) {
        i.mTranslation[0] += -3071.3f, i.mTranslation[1] += 7.1f, i.mTranslation[2] += 2113.9f; // far off
    }
    kltools::ChunkWriter w;
    kltools::WriteCollisionPackChunk(w, pack);
    const std::vector<bChunk*> chunks = PlaceChunks(w.Take(), 128 * 1024);
    ASSERT_EQ(chunks.size(), 1u);
    Assets().LoadCollisionPack(chunks[0]);
    ASSERT_NE(Assets().Pack(1), nullptr);

    const WCollisionMgr q(0, 3);
    const char* names[] = {"placed", "turned", "tilted and turned"};
    for (unsigned n = 0; n < 3; ++n) {
        const WCollisionPackFormat::Instance* inst = Assets().Instance(1u << 16 | n);
        ASSERT_NE(inst, nullptr);
        const WCollisionInstanceCacheList one{inst};
        // Every face, to find where the strip lies in the world.
        WCollisionTriList all;
        EveryFaceIntoTheWorld(one, Vector3{0, 0, 0}, 1e6f, all);
        ASSERT_EQ(all.Count(), 42u) << names[n];
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f}, y = 0.0f;
        for (const WCollisionTri& f : Faces(all))
            for (const Vector3* p : {&f.fPt0, &f.fPt1, &f.fPt2}) {
                lo[0] = std::min(lo[0], p->x), hi[0] = std::max(hi[0], p->x);
                lo[1] = std::min(lo[1], p->z), hi[1] = std::max(hi[1], p->z);
                y += p->y / (3.0f * 42.0f);
            }
        // Regions across the strip and past its edges, from one that holds a
        // face's edge or two to ones that take whole runs and ones that meet nothing,
        // at the strip's height: a tilted instance's strips are found in its own space.
        unsigned regions = 0, some = 0, none = 0;
        for (float radius : {0.0f, 0.3f, 2.0f, 9.0f, 40.0f})
            for (int ix = -3; ix <= 40; ++ix)
                for (int iz = -3; iz <= 18; ++iz) {
                    const Vector3 p{lo[0] + (hi[0] - lo[0]) * float(ix) / 37.0f, y,
                                    lo[1] + (hi[1] - lo[1]) * float(iz) / 15.0f};
                    WCollisionTriList expected, got;
                    EveryFaceIntoTheWorld(one, p, radius, expected);
                    q.GetTriList(one, p, radius, got);
                    const std::vector<WCollisionTri> want = Faces(expected), have = Faces(got);
                    ASSERT_EQ(have.size(), want.size()) << names[n] << " at " << p.x << ", " << p.z << " r " << radius;
                    for (size_t i = 0; i < want.size(); ++i) {
                        EXPECT_EQ(std::memcmp(&have[i].fPt0, &want[i].fPt0, sizeof(Vector3)), 0) << names[n] << " " << i;
                        EXPECT_EQ(std::memcmp(&have[i].fPt1, &want[i].fPt1, sizeof(Vector3)), 0) << names[n] << " " << i;
                        EXPECT_EQ(std::memcmp(&have[i].fPt2, &want[i].fPt2, sizeof(Vector3)), 0) << names[n] << " " << i;
                        EXPECT_EQ(have[i].fSurfaceIndex, want[i].fSurfaceIndex) << names[n] << " " << i;
                        EXPECT_EQ(have[i].fFaceFlags, want[i].fFaceFlags) << names[n] << " " << i;
                        EXPECT_EQ(have[i].fSurface, want[i].fSurface) << names[n] << " " << i;
                    }
                    ++regions;
                    if (!want.empty() && want.size() < 42u) ++some;
                    if (want.empty()) ++none;
                }
        // The sweep must clip the strip, not only take it whole or miss it.
        EXPECT_GT(some, regions / 8) << names[n];
        EXPECT_GT(none, regions / 8) << names[n];
    }
    // A region far from every face lists nothing.
    WCollisionTriList empty;
    q.GetTriList(WCollisionInstanceCacheList{Assets().Instance(1u << 16)}, Vector3{0, 0, 0}, 5.0f, empty);
    EXPECT_EQ(empty.Count(), 0u);
}
