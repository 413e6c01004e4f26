// The development circuit as the sample disc carries it: built from the
// description in the source tree and loaded the way the track bundle is.
#include "world/track/track_data.h"
#include "world/track/visible_sections.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "tools/track/dev_track.h"
#include "tools/track/road_network_writer.h"
#include "foundation/files/loaded_bundle_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace kltools;

// Each test gets the circuit built afresh into a chunk stream and loaded as a bundle. The lookups
// under test are process-wide objects, so they answer from this circuit while mBundle is alive,
// and the bundle must go before the next test loads another.
class DevelopmentTrack : public ::testing::Test {
protected:
    void SetUp() override {
        ChunkWriter w;
        std::string error;
        // A failed assertion here ends SetUp, and gtest then skips the test body but still runs
        // TearDown, where resetting the empty pointer does nothing.
        ASSERT_TRUE(AppendDevelopmentTrack(w, &mBuilt, &error)) << error;
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "TRACKS\\L6R.BUN");

        // The circuit description is read a second time, apart from the build, so the tests can
        // compare what was loaded with the source points.
        std::ifstream in(DevelopmentCircuitPath());
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(ParseCircuit(text.str(), &mPoints, &error)) << error;
    }
    void TearDown() override { mBundle.reset(); }

    // Interpolates between point i and the next one, lifts the result one unit off the road and
    // converts it to render space. Heights 2 and 4 at t 0.5 give 4. The index wraps, so the last
    // segment closes the loop back to point 0; i must not be negative.
    bVector3 RenderAt(int i, float t) const {
        const CircuitPoint& a = mPoints[size_t(i) % mPoints.size()];
        const CircuitPoint& b = mPoints[size_t(i + 1) % mPoints.size()];
        bVector3 r;
        CoordSys::SimToRender(r, bVector3(a.mX + t * (b.mX - a.mX), a.mHeight + t * (b.mHeight - a.mHeight) + 1.0f,
                                          a.mZ + t * (b.mZ - a.mZ)));
        return r;
    }

    // What the builder reports about its own output; mSegmentSection[i] is the section number that
    // segment i was cut into.
    BuiltTrack mBuilt;
    std::vector<CircuitPoint> mPoints;
    std::unique_ptr<LoadedBundle> mBundle;
};

TEST_F(DevelopmentTrack, CentrelinePointsFallInTheSectionTheyWereCutInto) {
    ASSERT_EQ(mBuilt.mSegmentSection.size(), mPoints.size());
    float length = 0.0f;
    for (int i = 0; i < int(mPoints.size()); ++i) {
        const CircuitPoint& a = mPoints[size_t(i)];
        const CircuitPoint& b = mPoints[(size_t(i) + 1) % mPoints.size()];
        // Plan length: height differences are left out.
        length += std::hypot(b.mX - a.mX, b.mZ - a.mZ);
        // The samples stay clear of the segment's ends, since a joint between two segments can
        // also be the border between two sections.
        for (float t : {0.05f, 0.5f, 0.95f}) {
            const bVector3 p = RenderAt(i, t);
            DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&p);
            ASSERT_NE(d, nullptr) << "segment " << i << " at " << t;
            EXPECT_EQ(d->mSectionNumber, mBuilt.mSegmentSection[size_t(i)]) << "segment " << i << " at " << t;
        }
    }
    // The loop may measure 1960 to 2040 units.
    EXPECT_NEAR(length, 2000.0f, 40.0f);
    for (int s = 101; s <= 108; ++s) {
        EXPECT_NE(TheVisibleSectionManager.FindDrivableSection(s), nullptr) << s;
        LoadingSection* group = TheVisibleSectionManager.FindLoadingSection(s);
        ASSERT_NE(group, nullptr) << s;
        EXPECT_EQ(group->mNumDrivableSections, 1);
    }
    // Each streaming zone names the sections ahead of the one it covers.
    const bVector3 start = RenderAt(0, 0.5f);
    // Render space has the ground in x and y and height in z, so the zone lookup takes just x and
    // y.
    const bVector2 p(start.x, start.y);
    TrackPathZone* z = TheTrackPathManager.FindZone(&p, TRACK_PATH_ZONE_STREAMER_PREDICTION, nullptr);
    ASSERT_NE(z, nullptr);
    // The first segment belongs to section 101, so the zone over it must name 102 first.
    EXPECT_EQ(z->mData[0], 102u);
    EXPECT_EQ(GetNumTrackOBBs(), 8);
    EXPECT_GT(TheTrackPathManager.GetNumBarriers(), 0);
}

TEST_F(DevelopmentTrack, StartMarkerLiesOnTheGridFacingAlongTheTrack) {
    // The lookup accepts markers carrying track number 6000 or 0.
    TrackPositionMarker* start = GetTrackPositionMarker(6000, bStringHash(kSkipFEStartMarkerName), 0);
    ASSERT_NE(start, nullptr);
    const u32 grid = bStringHash(kGridMarkerName);
    // The count is stricter than the lookup: with a track given, a marker numbered 0 is not
    // counted.
    ASSERT_EQ(GetNumTrackPositionMarkers(6000, grid), 8);
    TrackPositionMarker* slot0 = GetTrackPositionMarker(6000, grid, 0);
    EXPECT_FLOAT_EQ(start->mPosition.x, slot0->mPosition.x);
    EXPECT_FLOAT_EQ(start->mPosition.y, slot0->mPosition.y);
    // On the road of the first section.
    const bVector3 at(start->mPosition.x, start->mPosition.y, start->mPosition.z + 1.0f);
    DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&at);
    ASSERT_NE(d, nullptr);
    // A heading is a 16-bit angle with 65536 steps to the full turn, so 16384 is a quarter turn.
    EXPECT_EQ(d->mSectionNumber, 101);
    // Its heading, as the race start reads it, points from the first centreline point to the second.
    const float h = float(start->mHeading) * 2.0f * 3.14159265f / 65536.0f;
    const bVector3 a = RenderAt(0, 0.0f), b = RenderAt(1, 0.0f);
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    // The dot product of the heading's unit vector and the unit vector along the segment is the
    // cosine of the angle between them; above 0.999 means within about 2.6 degrees.
    EXPECT_GT(std::cos(h) * (b.x - a.x) / len + std::sin(h) * (b.y - a.y) / len, 0.999f);
    EXPECT_EQ(GetNumTrackPositionMarkers(6000, bStringHash(kRespawnMarkerName)), 8);
}

// A car anywhere on the spur is in its junction's section, which streams its
// collision; the marker by its wall stands on it facing the wall.
TEST_F(DevelopmentTrack, TheSpurLiesInItsJunctionsSectionWithAMarkerFacingItsWall) {
    // The spur leaves this point toward falling sim x, which is why distances along it are
    // subtracted from mX below.
    const CircuitPoint& j = mPoints[size_t(kCircuitRoadJunctions.mSpur)];
    const int section = mBuilt.mSegmentSection[size_t(kCircuitRoadJunctions.mSpur)];
    // Twelve points, at both edges and the middle, from just past the loop's road to the spur's
    // far end, including the stretch beyond the barrier.
    for (float along : {9.0f, 20.0f, kCircuitSpur.mBarrierAt, kCircuitSpur.mEnd})
        for (float across : {-kCircuitSpur.mHalfWidth, 0.0f, kCircuitSpur.mHalfWidth}) {
            bVector3 r;
            CoordSys::SimToRender(r, bVector3(j.mX - along, j.mHeight + 1.0f, j.mZ + across));
            DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&r);
            ASSERT_NE(d, nullptr) << along << " m down the spur, " << across << " m across";
            EXPECT_EQ(d->mSectionNumber, section) << along << ", " << across;
        }
    TrackPositionMarker* wall = GetTrackPositionMarker(6000, bStringHash(kSpurWallMarkerName), 0);
    ASSERT_NE(wall, nullptr);
    bVector3 sim;
    CoordSys::RenderToSim(sim, wall->mPosition);
    // Together with the next check this puts the marker 0.9 to 1.5 units inside the spur's edge on
    // the +z side.
    EXPECT_GT(sim.z, j.mZ + kCircuitSpur.mHalfWidth - 1.5f) << "in the corner with the forward side wall";
    EXPECT_LT(sim.z, j.mZ + kCircuitSpur.mHalfWidth - 0.9f);
    // The marker stands 2.5 to 3.5 units short of the barrier.
    EXPECT_GT(sim.x, j.mX - kCircuitSpur.mBarrierAt + 2.5f);
    EXPECT_LT(sim.x, j.mX - kCircuitSpur.mBarrierAt + 3.5f);
    const float h = float(wall->mHeading) * 2.0f * 3.14159265f / 65536.0f;
    // The heading is an angle in the render plane, so its direction is converted before it is
    // compared with sim -x.
    bVector3 facing;
    CoordSys::RenderToSim(facing, bVector3(std::cos(h), std::sin(h), 0.0f));
    EXPECT_LT(facing.x, -0.999f) << "faces down the spur, toward the wall";
}

// The test disc's track: the development start on the spur, facing out, and
// nothing else moved; the sample's own start stays on the grid.
TEST(DevelopmentTrackVariant, TheStartOnTheSpurReplacesTheGridStartMarker) {
    // Both variants are built with their own writer and result, and the markers are read from the
    // build report, so no bundle is loaded here.
    for (bool onSpur : {false, true}) {
        TrackBuildOptions options;
        options.mSkipFEStartOnSpur = onSpur;
        ChunkWriter w;
        BuiltTrack built;
        std::string error;
        ASSERT_TRUE(AppendDevelopmentTrack(w, &built, &error, options)) << error;
        int starts = 0, grid = 0;
        bVector3 at;
        u16 heading = 0;
        for (const MarkerSpec& m : built.mMarkers) {
            // The comparison adds 1 or 0.
            grid += m.mName == kGridMarkerName;
            if (m.mName != kSkipFEStartMarkerName) continue;
            ++starts;
            CoordSys::RenderToSim(at, m.mPosition);
            heading = m.mHeading;
        }
        EXPECT_EQ(starts, 1) << onSpur;
        EXPECT_EQ(grid, 8) << onSpur;
        const CircuitPoint& j = built.mPoints[size_t(kCircuitRoadJunctions.mSpur)];
        // On the spur's centre line, more than 12 units from the junction and more than 5 short of
        // the barrier.
        const bool spurSpot = std::fabs(at.z - j.mZ) < 1e-3f && at.x < j.mX - 12.0f && at.x > j.mX - kCircuitSpur.mBarrierAt + 5.0f;
        // Comparing with onSpur checks both ways: the default build must not put its start there.
        EXPECT_EQ(spurSpot, onSpur) << "start at " << at.x << ", " << at.z;
        if (!onSpur) continue;
        const float h = float(heading) * 2.0f * 3.14159265f / 65536.0f;
        bVector3 facing;
        CoordSys::RenderToSim(facing, bVector3(std::cos(h), std::sin(h), 0.0f));
        EXPECT_GT(facing.x, 0.999f) << "faces back out to the loop";
    }
}

} // namespace
