// The development circuit as the sample disc carries it: built from the
// description in the source tree and loaded the way the track bundle is.
#include "world/track/track_data.h"
#include "world/track/visible_sections.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/coord_sys.h"
#include "platform/os_report.h"
#include "tools/track/dev_track.h"
#include "foundation/files/loaded_bundle_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace kltools;

class DevelopmentTrack : public ::testing::Test {
protected:
    void SetUp() override {
        ChunkWriter w;
        std::string error;
        ASSERT_TRUE(AppendDevelopmentTrack(w, &mBuilt, &error)) << error;
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "TRACKS\\L6R.BUN");

        std::ifstream in(DevelopmentCircuitPath());
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(ParseCircuit(text.str(), &mPoints, &error)) << error;
    }
    void TearDown() override { mBundle.reset(); }

    bVector3 RenderAt(int i, float t) const {
        const CircuitPoint& a = mPoints[size_t(i) % mPoints.size()];
        const CircuitPoint& b = mPoints[size_t(i + 1) % mPoints.size()];
        bVector3 r;
        CoordSys::SimToRender(r, bVector3(a.mX + t * (b.mX - a.mX), a.mHeight + t * (b.mHeight - a.mHeight) + 1.0f,
                                          a.mZ + t * (b.mZ - a.mZ)));
        return r;
    }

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
        length += std::hypot(b.mX - a.mX, b.mZ - a.mZ);
        for (float t : {0.05f, 0.5f, 0.95f}) {
            const bVector3 p = RenderAt(i, t);
            DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&p);
            ASSERT_NE(d, nullptr) << "segment " << i << " at " << t;
            EXPECT_EQ(d->mSectionNumber, mBuilt.mSegmentSection[size_t(i)]) << "segment " << i << " at " << t;
        }
    }
    EXPECT_NEAR(length, 2000.0f, 40.0f);
    for (int s = 101; s <= 108; ++s) {
        EXPECT_NE(TheVisibleSectionManager.FindDrivableSection(s), nullptr) << s;
        LoadingSection* group = TheVisibleSectionManager.FindLoadingSection(s);
        ASSERT_NE(group, nullptr) << s;
        EXPECT_EQ(group->mNumDrivableSections, 1);
    }
    // Each streaming zone names the sections ahead of the one it covers.
    const bVector3 start = RenderAt(0, 0.5f);
    const bVector2 p(start.x, start.y);
    TrackPathZone* z = TheTrackPathManager.FindZone(&p, TRACK_PATH_ZONE_STREAMER_PREDICTION, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->mData[0], 102u);
    EXPECT_EQ(GetNumTrackOBBs(), 8);
    EXPECT_GT(TheTrackPathManager.GetNumBarriers(), 0);
}

TEST_F(DevelopmentTrack, StartMarkerLiesOnTheGridFacingAlongTheTrack) {
    TrackPositionMarker* start = GetTrackPositionMarker(6000, bStringHash(kSkipFEStartMarkerName), 0);
    ASSERT_NE(start, nullptr);
    const u32 grid = bStringHash(kGridMarkerName);
    ASSERT_EQ(GetNumTrackPositionMarkers(6000, grid), 8);
    TrackPositionMarker* slot0 = GetTrackPositionMarker(6000, grid, 0);
    EXPECT_FLOAT_EQ(start->mPosition.x, slot0->mPosition.x);
    EXPECT_FLOAT_EQ(start->mPosition.y, slot0->mPosition.y);
    // On the road of the first section.
    const bVector3 at(start->mPosition.x, start->mPosition.y, start->mPosition.z + 1.0f);
    DrivableScenerySection* d = TheVisibleSectionManager.FindDrivableSection(&at);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mSectionNumber, 101);
    // Its heading, as the race start reads it, points from the first centreline point to the second.
    const float h = float(start->mHeading) * 2.0f * 3.14159265f / 65536.0f;
    const bVector3 a = RenderAt(0, 0.0f), b = RenderAt(1, 0.0f);
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    EXPECT_GT(std::cos(h) * (b.x - a.x) / len + std::sin(h) * (b.y - a.y) / len, 0.999f);
    EXPECT_EQ(GetNumTrackPositionMarkers(6000, bStringHash(kRespawnMarkerName)), 8);
}

} // namespace
