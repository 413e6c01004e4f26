// A car's bounds tree given its roles: by name, by parent and shape, and the
// chassis volumes among the nodes left; the same again on a second pass, and
// trees that loop back or point past their nodes.
#include "physics/vehicle/vehicle_collision_geometry.h"

#include "physics/dynamics/bounds_pack.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace VehicleCollisionGeometryTests {

namespace {

using CollisionGeometry::Bounds;

Bounds Node(const char* name, float y, float halfY, u16 flags = 0x0040, float half = 0.5f) {
    Bounds b{};
    b.mOrientation.w = 32767;
    b.mPosition.y = s16(y * 1000.0f);
    b.mHalfDimensions = {s16(half * 1000.0f), s16(halfY * 1000.0f), s16(half * 1000.0f)};
    b.mFlags = flags;
    b.mPCloudIndex = -1;
    b.mChildIndex = -1;
    b.mNameHash = name != nullptr ? UCrc32(name) : UCrc32::kNull;
    return b;
}

void Children(std::vector<Bounds>& nodes, unsigned parent, unsigned first, unsigned count) {
    nodes[parent].mChildIndex = s16(first);
    nodes[parent].mNumChildren = u8(count);
}

// Root; two unnamed body boxes; HOOD with an unnamed child; a bumper; SPOILER
// (carrying other flags in the file); an unnamed sphere.
std::vector<Bounds> SampleTree() {
    std::vector<Bounds> n = {Node(nullptr, 0.0f, 0.7f, 0),
                             Node(nullptr, 0.2f, 0.3f, 0, 1.0f),  // 1: lower, larger
                             Node(nullptr, 0.5f, 0.4f, 0, 0.6f),  // 2: higher top
                             Node("HOOD", 0.4f, 0.1f, 0x0001),
                             Node("BUMPER_FRONT", 0.0f, 0.1f),
                             Node("SPOILER", 0.9f, 0.05f, 0x0001),
                             Node(nullptr, 0.1f, 0.2f, 0x0080),   // 6: sphere
                             Node(nullptr, 0.0f, 0.05f, 0x0040)}; // 7: under HOOD
    Children(n, 0, 1, 6);
    Children(n, 3, 7, 1);
    return n;
}

TEST(VehicleCollisionGeometry, RolesByNameParentShapeAndVolume) {
    std::vector<Bounds> n = SampleTree();
    VehicleCollisionGeometry::Prepare(n.data(), unsigned(n.size()), "samplecar");
    EXPECT_EQ(n[0].mFlags, 0x0040); // ROOT
    EXPECT_EQ(n[5].mFlags, 0x006E); // SPOILER, whatever it carried
    EXPECT_EQ(n[7].mFlags, 0x004E); // HOOD_ROT
    EXPECT_EQ(n[6].mFlags, 0x0082); // BUMPER_SPHERE
    EXPECT_EQ(n[3].mFlags, 0x0060); // HOOD
    EXPECT_EQ(n[2].mFlags, 0x0046); // CHASSIS_TOP: the higher top
    EXPECT_EQ(n[1].mFlags, 0x0046); // CHASSIS
    EXPECT_EQ(VehicleCollisionGeometry::RoleUses(13), 1u);
    EXPECT_EQ(VehicleCollisionGeometry::RoleUses(12), 1u);
    EXPECT_EQ(VehicleCollisionGeometry::RoleUses(15), 0u); // nothing left for a blocker

    // A second pass changes nothing.
    const std::vector<Bounds> once = n;
    VehicleCollisionGeometry::Prepare(n.data(), unsigned(n.size()), "samplecar");
    for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(n[i].mFlags, once[i].mFlags) << i;
}

TEST(VehicleCollisionGeometry, OfThreeUnnamedBoxesTheLastLeftBlocksTheBumper) {
    std::vector<Bounds> n = {Node(nullptr, 0.0f, 0.7f, 0), Node(nullptr, 0.5f, 0.4f, 0, 0.6f),
                             Node(nullptr, 0.2f, 0.3f, 0, 1.0f), Node(nullptr, 0.1f, 0.1f, 0, 0.2f)};
    Children(n, 0, 1, 3);
    VehicleCollisionGeometry::Prepare(n.data(), unsigned(n.size()), "three");
    EXPECT_EQ(n[1].mFlags, 0x0046); // CHASSIS_TOP
    EXPECT_EQ(n[2].mFlags, 0x0046); // CHASSIS, the largest of the rest
    EXPECT_EQ(n[3].mFlags, 0x4040); // BUMPER_BLOCKER
    EXPECT_EQ(VehicleCollisionGeometry::RoleUses(15), 1u);
}

// Data is untrusted: a child index back to the root, one past the nodes, and a
// tree larger than the visited list all end.
TEST(VehicleCollisionGeometry, LoopsAndStrayIndicesEnd) {
    std::vector<Bounds> n = {Node("BUMPER_REAR", 0.0f, 0.7f, 0), Node(nullptr, 0.5f, 0.4f, 0x0010)};
    Children(n, 0, 1, 5); // four of them past the end
    Children(n, 1, 0, 1); // back to the root
    VehicleCollisionGeometry::Prepare(n.data(), unsigned(n.size()), "loop");
    EXPECT_EQ(n[0].mFlags, 0x0040); // the top-level role wins over the name
    EXPECT_EQ(n[1].mFlags, 0x0050); // MESH: it carries a point cloud

    std::vector<Bounds> chain;
    for (int i = 0; i < 80; ++i) chain.push_back(Node("SPOILER", 0.0f, 0.1f, 0x0001));
    for (unsigned i = 0; i + 1 < chain.size(); ++i) Children(chain, i, i + 1, 1);
    VehicleCollisionGeometry::Prepare(chain.data(), unsigned(chain.size()), "long");
    EXPECT_EQ(chain[49].mFlags, 0x006E);
    EXPECT_EQ(chain[50].mFlags, 0x0001); // past the visited list: as loaded

    g_FixCarCollisionVolumes = false;
    std::vector<Bounds> off = SampleTree();
    VehicleCollisionGeometry::Prepare(off.data(), unsigned(off.size()), "off");
    g_FixCarCollisionVolumes = true;
    EXPECT_EQ(off[5].mFlags, 0x0001);
}

} // namespace

namespace {

// The sample car's pack as the writer makes it, registered and prepared in place.
TEST(VehicleCollisionGeometry, TheSampleCarsPackIsPreparedInPlace) {
    const std::vector<uint8_t> bytes = kltools::BoundsPackChunk({kltools::SampleCarBounds()});
    std::vector<UMath::Vector4> storage(bytes.size() / 16 + 2);
    // The payload at a 16-byte boundary, as the walker places it.
    bChunk* chunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(storage.data()) + 8);
    std::memcpy(chunk, bytes.data(), bytes.size());
    ASSERT_EQ(CollisionGeometry::LoaderBounds(chunk), 1);
    const CollisionGeometry::Collection* car = CollisionGeometry::Lookup(UCrc32(kltools::kSampleCarName));
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->NumBounds(), 9u);
    Bounds* nodes = const_cast<Bounds*>(car->GetRoot()); // loaded data, prepared where it lies
    VehicleCollisionGeometry::Prepare(nodes, car->NumBounds(), kltools::kSampleCarName);
    EXPECT_EQ(car->GetBounds(UCrc32("SPOILER"))->mFlags, 0x006E);
    EXPECT_EQ(car->GetChild(car->GetBounds(UCrc32("HOOD")), 0u)->mFlags, 0x004E);
    EXPECT_EQ(nodes[2].mFlags, 0x0046); // the cabin: CHASSIS_TOP
    EXPECT_EQ(nodes[1].mFlags, 0x0046); // the lower body: CHASSIS
    EXPECT_EQ(nodes[7].mFlags, 0x0050); // the underside's cloud: MESH
    EXPECT_EQ(VehicleCollisionGeometry::RoleUses(13), 1u);
    EXPECT_EQ(VehicleCollisionGeometry::RoleUses(12), 1u);
    CollisionGeometry::UnloaderBounds(chunk);
}

} // namespace

} // namespace VehicleCollisionGeometryTests
