// The world maths' formulas on the cases they must hold exactly, the ground
// face cache over face lists, and managed grid elements following a point
// over the sample circuit's grid.
#include "world/collision/world_math.h"

#include "foundation/files/chunk_loader.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_collider.h"
#include "world/collision/world_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

namespace {

TEST(WorldMath, PlaneHeightsAndNearestPoints) {
    EXPECT_EQ(WWorldMath::GetPlaneY({0, 1, 0}, {3, 2, 1}, {50, -7, 12}), 2.0f);
    EXPECT_EQ(WWorldMath::GetPlaneY({1, 0, 0}, {3, 2, 1}, {50, -7, 12}), 2.0f); // no y: the reference height
    EXPECT_FLOAT_EQ(WWorldMath::GetPlaneY({-0.6f, 0.8f, 0}, {0, 0, 0}, {4, 0, 0}), 3.0f);
    Vector3 out;
    WWorldMath::NearestPointLine2D3({5, 9, 5}, {1, 2, 1}, {1, 3, 1}, out); // a = b in x and z
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);
    WWorldMath::NearestPointLine2D3({5, 9, 3}, {0, 0, 0}, {2, 0, 0}, out); // t is not clamped
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(out.z, 0.0f);
}

TEST(WorldMath, SegmentsAndPlanes) {
    Vector4 hit{};
    EXPECT_TRUE(WWorldMath::SegmentIntersect({0, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, -1, 1}, {1, 0, 1, 1}, &hit));
    EXPECT_EQ(hit.x, 1.0f);
    EXPECT_EQ(hit.y, 0.0f);
    EXPECT_EQ(hit.z, 0.0f);
    EXPECT_EQ(hit.w, 1.0f);
    EXPECT_FALSE(WWorldMath::SegmentIntersect({0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 1, 1}, {2, 0, 1, 1}, &hit)); // parallel
    EXPECT_FALSE(WWorldMath::SegmentIntersect({0, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, -1, 1}, {3, 0, 1, 1}, nullptr));
    EXPECT_TRUE(WWorldMath::SegmentIntersect({0, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, -1, 1}, {2, 0, 1, 1}, nullptr)); // an end

    Vector3 at{9, 9, 9};
    float t = -5.0f;
    EXPECT_FALSE(WWorldMath::IntersectSegPlane({0, 1, 0}, {4, 1, 0}, {0, 0, 0}, {0, 1, 0}, at, t)); // parallel
    EXPECT_EQ(at.x, 9.0f); // untouched
    EXPECT_EQ(t, -5.0f);
    EXPECT_TRUE(WWorldMath::IntersectSegPlane({0, 4, 0}, {0, -4, 0}, {0, 1, 0}, {0, 1, 0}, at, t));
    EXPECT_EQ(t, 0.375f);
    EXPECT_EQ(at.y, 1.0f);
    EXPECT_FALSE(WWorldMath::IntersectSegPlane({0, 4, 0}, {0, 2, 0}, {0, 1, 0}, {0, 1, 0}, at, t)); // past the end
    EXPECT_EQ(t, 1.5f); // still written
}

TEST(WorldMath, SegmentSpaceMatrix) {
    Matrix4 m{};
    ASSERT_TRUE(WWorldMath::MakeSegSpaceMatrix({0, 10, 0}, {0, 0, 0}, m));
    const float want[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 10, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.Rows()[r][c], want[r][c]) << r << "," << c;
    EXPECT_FALSE(WWorldMath::MakeSegSpaceMatrix({1, 1, 1}, {1.00005f, 1, 1}, m));
    EXPECT_TRUE(PtsEqual({1, 1, 1}, {1.00005f, 1, 0.99995f}, 0.0001f));
    EXPECT_FALSE(PtsEqual({1, 1, 1}, {1, 1.0002f, 1}, 0.0001f));
}

// A square of two faces at height y over x, z in [-10, 10], as a collider caches them.
void AddSquare(WCollisionTriList& list, float y, u8 flags = 0) {
    WCollisionTri a{};
    a.fPt0 = {-10, y, -10}, a.fPt1 = {-10, y, 10}, a.fPt2 = {10, y, 10};
    a.fFaceFlags = flags;
    WCollisionTri b = a;
    b.fPt1 = {10, y, 10}, b.fPt2 = {10, y, -10};
    list.add_tri(a);
    list.add_tri(b);
}

TEST(WorldPos, TheFaceListSearchAcceptsFacesUpToAMetreAboveTheProbe) {
    struct Case {
        float mFaceY;
        bool mFound;
    };
    // The probe is the point (y 0) raised by the offset of 0.5.
    for (const Case& c : {Case{-3.0f, true}, Case{1.0f, true}, Case{1.4f, true}, Case{1.6f, false}, Case{2.0f, false}}) {
        WCollisionTriList list;
        AddSquare(list, c.mFaceY);
        WWorldPos pos(0.5f);
        EXPECT_TRUE(pos.FindClosestFace(list, {1, 0, 2}, false)) << c.mFaceY;
        EXPECT_EQ(pos.OnValidFace(), c.mFound) << c.mFaceY;
        EXPECT_EQ(pos.HeightAtPoint({1, 0, 2}), c.mFound ? c.mFaceY : 0.0f);
    }
}

TEST(WorldPos, TheFirstAcceptableFaceWinsUnlessItSaysToKeepSearching) {
    for (u8 flags : {u8(0), u8(WCollisionTri::kKeepSearching)}) {
        WCollisionTriList list;
        AddSquare(list, -4.0f, flags); // first, further below
        AddSquare(list, -1.0f, flags); // closer under the probe
        WWorldPos pos(0.0f);
        pos.FindClosestFace(list, {0, 0, 0}, false);
        EXPECT_EQ(pos.HeightAtPoint({0, 0, 0}), flags ? -1.0f : -4.0f) << int(flags);
    }
}

TEST(WorldPos, UpdateReusesTheHeldFaceAndKeepsTheLastOneOnRequest) {
    WCollisionTriList list;
    AddSquare(list, 2.0f);
    WCollisionTri tilted = list.Block(0)[0];
    WWorldPos pos(1.0f);
    Vector4 plane{};
    ASSERT_TRUE(pos.UpdateOnFaces({0, 1.5f, 0}, plane, true, &list, false));
    EXPECT_NEAR(plane.y, 1.0f, 1e-3f); // the faces' normals are capped just short of vertical
    EXPECT_NEAR(plane.w, 0.5f, 1e-3f); // the face half a metre above the point
    const u32 searches = pos.GetSearchCount();
    // Again over the same face with reuse: no search, the caller's normal is
    // kept (as passed) and the distance is measured along it anew.
    plane = Vector4{0.0f, 2.0f, 0.0f, 9.0f};
    ASSERT_TRUE(pos.UpdateOnFaces({3, 1.0f, 3}, plane, true, &list, false));
    EXPECT_EQ(pos.GetSearchCount(), searches + 1);
    EXPECT_EQ(plane.y, 2.0f);
    EXPECT_EQ(plane.w, 2.0f);

    // A point off every face: without keep-last the plane says so.
    WCollisionTriList empty;
    ASSERT_FALSE(pos.UpdateOnFaces({50, 0, 50}, plane, true, &empty, false));
    EXPECT_EQ(plane.w, -1.0f);
    EXPECT_FALSE(pos.OnValidFace());
    // With keep-last the old face comes back, its plane with the null surface.
    tilted.fPt1.y = 3.0f; // a face of its own, so the kept plane shows it
    WCollisionTriList one;
    one.add_tri(tilted);
    ASSERT_TRUE(pos.UpdateOnFaces({-9, 1.5f, -5}, plane, false, &one, false));
    const Vector4 held = plane;
    ASSERT_TRUE(pos.UpdateOnFaces({50, 0, 50}, plane, false, &empty, true));
    EXPECT_TRUE(pos.OnValidFace());
    EXPECT_EQ(pos.GetSurface(), 0u);
    EXPECT_FLOAT_EQ(plane.x, held.x);
    EXPECT_FLOAT_EQ(plane.y, held.y);
    EXPECT_FLOAT_EQ(plane.z, held.z);
}

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sMathMemory[1024 * 1024];

int sMoves = 0;
void CountMove(const Vector4&) { ++sMoves; }

TEST(ManagedGridElements, RefileOnlyAfterAHundredthOfAMetreAcross) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error)) << error;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, collision.mMap);
    kltools::WriteIslandChunk(w, collision.mIsland);
    const std::vector<uint8_t> bytes = w.Take();
    ASSERT_LE(bytes.size(), sizeof sMathMemory);
    std::memcpy(sMathMemory, bytes.data(), bytes.size());
    for (size_t p = 0; p < bytes.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sMathMemory + p);
        if (c->GetID() != 0) { ASSERT_EQ(CallChunkLoader(c), 1); }
        p += 8 + c->GetSize();
    }
    ASSERT_TRUE(WGridMaker::GridInitializedAndPopulated());

    Vector4 position{0.0f, 0.5f, 20.0f, 1.0f};
    Vector4 sphere{0.0f, 0.0f, 0.0f, 2.0f};
    void (*const previous)(const Vector4&) = WGridManagedDynamicElem::gOnMoved;
    WGridManagedDynamicElem::gOnMoved = &CountMove;
    sMoves = 0;
    WGridManagedDynamicElem::AddPointElem(WCollisionPackFormat::kElemObject, 77, &sphere, &position);
    WGridManagedDynamicElem::UpdateElems();
    EXPECT_EQ(sMoves, 1); // filed once
    struct Step {
        float mX, mY, mZ;
        bool mRefiled;
    };
    const Step steps[] = {
        {0.009f, 0.0f, 0.009f, false}, // under a hundredth in each of x and z
        {0.0f, 3.0f, 0.0f, false},     // height alone never re-files
        {0.0f, 0.0f, 0.002f, true},    // 0.011 in z from where it was filed
    };
    for (const Step& s : steps) {
        position.x += s.mX, position.y += s.mY, position.z += s.mZ;
        const int before = sMoves;
        WGridManagedDynamicElem::UpdateElems();
        EXPECT_EQ(sMoves - before, s.mRefiled ? 1 : 0) << s.mX << " " << s.mY << " " << s.mZ;
        EXPECT_EQ(sphere.x, position.x); // the sphere follows every tick
        EXPECT_EQ(sphere.z, position.z);
    }
    WGridManagedDynamicElem::RemoveElem(WCollisionPackFormat::kElemObject, 77);
    WGridManagedDynamicElem::gOnMoved = previous;
    WCollisionAssets::Shutdown();
}

// A chunk whose payload lands 8 bytes past a 16-byte boundary: the tree is
// read from the next boundary, over 8 bytes fewer.
TEST(WorldMapChunks, PayloadsAreReadFromTheNextSixteenByteBoundary) {
    kltools::ChunkWriter track;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(track, &built, &error)) << error;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::GridIslandChunkSpec island = collision.mIsland;
    island.mIslandNumber = 5;
    kltools::ChunkWriter w;
    kltools::WriteWorldMapChunk(w, collision.mMap);
    kltools::WriteIslandChunk(w, island);
    const std::vector<uint8_t> bytes = w.Take();
    // Each chunk again with its payload 8 bytes off: 8 bytes of padding, then the tree as written.
    std::vector<uint8_t> shifted;
    for (size_t p = 0; p + 8 <= bytes.size();) {
        uint32_t id, size;
        std::memcpy(&id, &bytes[p], 4);
        std::memcpy(&size, &bytes[p + 4], 4);
        if (id == WCollisionPackFormat::kChunkWorldMap || id == WCollisionPackFormat::kChunkIsland) {
            const uint32_t grown = size + 8;
            shifted.insert(shifted.end(), reinterpret_cast<const uint8_t*>(&id), reinterpret_cast<const uint8_t*>(&id) + 4);
            shifted.insert(shifted.end(), reinterpret_cast<const uint8_t*>(&grown),
                           reinterpret_cast<const uint8_t*>(&grown) + 4);
            shifted.insert(shifted.end(), 8, 0);
            shifted.insert(shifted.end(), bytes.begin() + long(p + 8), bytes.begin() + long(p + 8 + size));
            // Empty chunks up to the next boundary, where the next header starts.
            while (shifted.size() % 16 != 0) shifted.push_back(0);
        }
        p += 8 + size;
    }
    ASSERT_LE(shifted.size(), sizeof sMathMemory);
    std::memcpy(sMathMemory, shifted.data(), shifted.size());
    for (size_t p = 0; p < shifted.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sMathMemory + p);
        if (c->GetID() != 0) {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(c->GetData()) % 16, 8u);
            ASSERT_EQ(CallChunkLoader(c), 1) << std::hex << c->GetID();
        }
        p += 8 + c->GetSize();
    }
    ASSERT_NE(WGridMaker::fgGridMaker, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WGridMaker::fgGridMaker->GetMapGroup()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(WGridMaker::fgGridMaker->GetMapGroup()),
              sMathMemory + 8 + 8 + 16); // header, padding, the tree's own header
    EXPECT_EQ(WGridMaker::fgGridMaker->GetIslandNumber(), 5);
    WCollisionAssets::Shutdown();
}

} // namespace
