// A wheel moved round the sample circuit over its streamed collision: it keeps
// a road face and the asphalt all the way along the centreline, and on the
// kerb takes the kerb's surface once the asphalt's hold has run out.
#include "physics/chassis/wheel.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/memory/heap.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_surface.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace WheelTrackTests {

namespace {

class WheelOnTrack : public ::testing::Test {
protected:
    void SetUp() override {
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        SimSurface::InitSystem();
        kltools::ChunkWriter bundle;
        std::string error;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &mBuilt, &error)) << error;
        const kltools::TrackCollision collision = kltools::BuildTrackCollision(mBuilt);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, collision.mMap);
        kltools::WriteIslandChunk(w, collision.mIsland);
        for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
        const std::vector<uint8_t> bytes = w.Take();
        mImage = static_cast<unsigned char*>(bMalloc(int(bytes.size()), bMallocAlignFlags(16)));
        std::memcpy(mImage, bytes.data(), bytes.size());
        for (size_t at = 0; at < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(mImage + at);
            ASSERT_EQ(CallChunkLoader(c), 1);
            at += 8 + c->GetSize();
        }
        mAsphalt = SimSurface::Lookup(UCrc32(kltools::kSurfaceAsphalt));
        mKerb = SimSurface::Lookup(UCrc32(kltools::kSurfaceKerb));
        ASSERT_NE(mAsphalt, nullptr);
        ASSERT_NE(mKerb, nullptr);
        ASSERT_NE(mAsphalt, mKerb);
    }
    void TearDown() override {
        WCollisionAssets::Shutdown();
        bFree(mImage);
        mPack.reset();
        SimSurface::InitSystem();
    }

    // One tick of the wheel at lateral offset s of segment i, fraction u: its centre a tyre radius above the road.
    bool Tick(Wheel& w, int i, float u, float s) {
        const kltools::RoadSample r = kltools::SampleRoad(mBuilt.mPoints, i, u, s);
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{r.mX, r.mY + kRadius, r.mZ, 1.0f};
        const UMath::Vector3 zero{0.0f, 0.0f, 0.0f};
        w.UpdateTime(kDt);
        return w.UpdatePosition(zero, UMath::Vector3{0.0f, 0.0f, kSpeed}, m, zero, kDt, kRadius, false, nullptr, 1.4f);
    }

    static constexpr float kDt = 1.0f / 60.0f, kSpeed = 30.0f, kRadius = 0.33f;
    kltools::BuiltTrack mBuilt;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    unsigned char* mImage = nullptr;
    const Attrib::Collection* mAsphalt = nullptr;
    const Attrib::Collection* mKerb = nullptr;
};

TEST_F(WheelOnTrack, KeepsTheRoadAndTheAsphaltAllTheWayRound) {
    Wheel w;
    const int n = int(mBuilt.mPoints.size());
    unsigned ticks = 0;
    // 30 m/s in 1/60 s steps: 100 ticks a 50 m segment.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 100; ++k, ++ticks) {
            ASSERT_TRUE(Tick(w, i, float(k) / 100.0f, 0.0f)) << "segment " << i << " tick " << k;
            ASSERT_TRUE(w.OnValidFace());
            ASSERT_EQ(w.GetSurface().GetConstCollection(), mAsphalt) << "segment " << i << " tick " << k;
            // The plane's w: how far the wheel's centre lies below the road (about one tyre radius above it).
            ASSERT_NEAR(w.GetNormal().w, -kRadius, 0.05f) << "segment " << i << " tick " << k;
        }
    }
    EXPECT_EQ(ticks, unsigned(n) * 100u);
}

TEST_F(WheelOnTrack, OnTheKerbTakesTheKerbOnceTheAsphaltsHoldHasRunOut) {
    Wheel w;
    for (int k = 0; k < 40; ++k) ASSERT_TRUE(Tick(w, 1, float(k) / 100.0f, 0.0f));
    ASSERT_EQ(w.GetSurface().GetConstCollection(), mAsphalt);
    const float kerb = 0.5f * mBuilt.mPoints[1].mWidth - 0.5f * kltools::kKerbWidth;
    int held = 0;
    for (int k = 40; k < 100 && w.GetSurface().GetConstCollection() == mAsphalt; ++k, ++held)
        ASSERT_TRUE(Tick(w, 1, float(k) / 100.0f, kerb));
    EXPECT_EQ(w.GetSurface().GetConstCollection(), mKerb);
    // The asphalt holds for 0.5 s: 30 or 31 ticks of 1/60 s.
    EXPECT_GE(held, 30);
    EXPECT_LE(held, 31);
    EXPECT_EQ(w.GetSurfaceStick(), 0.25f) << "the kerb's own hold";
}

} // namespace

} // namespace WheelTrackTests
