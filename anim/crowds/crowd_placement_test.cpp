// Crowd placement: duplicates and variants, buckets by view-weighted
// distance, members kept, moved and hidden, and the cross quads.
#include "anim/crowds/crowd_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Crowd::DistanceMap;

const bVector3 kCamera(0, 0, 0), kAhead(1, 0, 0);

TEST(CrowdMarkers, DuplicatesAreDroppedAndNeighboursDifferInVariant) {
    auto map = std::make_unique<DistanceMap>();
    u32 seed = 7;
    EXPECT_TRUE(map->AddMarker(bVector3(10, 0, 0), 0, &seed));
    EXPECT_FALSE(map->AddMarker(bVector3(10.4f, 0, 0), 0, &seed)) << "under 0.5 m from another";
    // Nine more on a 1 m circle about the first: each finds a variant no neighbour has.
    for (int i = 1; i < 10; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / 9.0f;
        EXPECT_TRUE(map->AddMarker(bVector3(10, std::cos(a), std::sin(a)), 0, &seed)) << i;
    }
    EXPECT_FALSE(map->AddMarker(bVector3(10.6f, 0, 0), 0, &seed)) << "all ten variants stand close by (none within 0.5 m)";
    ASSERT_EQ(map->MarkerCount(), 10);
    bool used[10] = {};
    for (int i = 0; i < 10; ++i) used[map->Marker(i).mVariant] = true;
    for (bool u : used) EXPECT_TRUE(u);
}

TEST(CrowdBuckets, ByViewWeightedDistance) {
    auto map = std::make_unique<DistanceMap>();
    u32 seed = 1;
    const float c30 = std::cos(3.14159265f / 6), s30 = std::sin(3.14159265f / 6);
    map->AddMarker(bVector3(10, 0, 0), 0, &seed);               // straight ahead at 10 m
    map->AddMarker(bVector3(10 * c30, 10 * s30, 0), 0, &seed);  // 30 degrees off axis
    map->AddMarker(bVector3(200, 30, 0), 0, &seed);              // beyond the view distance
    map->AddMarker(bVector3(0, 10, 0), 0, &seed);                // outside the view cone
    map->AddMarker(bVector3(200, 0, 0), 0, &seed);               // exactly at the view distance
    map->FindBuckets(kCamera, kAhead);
    EXPECT_EQ(map->BucketCount(7), 1);
    EXPECT_EQ(map->BucketCount(11), 1);
    EXPECT_EQ(map->OverflowCount(), 1) << "the one at the view distance is used, in no bucket that far";
    int inBuckets = 0;
    for (int b = 0; b < DistanceMap::kBuckets; ++b) inBuckets += map->BucketCount(b);
    EXPECT_EQ(inBuckets, 2);
}

TEST(CrowdBuckets, AFullBucketPassesTheNextRecordOn) {
    auto map = std::make_unique<DistanceMap>();
    u32 seed = 3;
    Tweak_Crowds_MinCloneDistance = 0.0f; // let every variant repeat
    // Sixteen on a small circle across the view at 10 m: all of them start in bucket 7.
    for (int i = 0; i < 16; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / 16.0f;
        ASSERT_TRUE(map->AddMarker(bVector3(10, 1.3f * std::cos(a), 1.3f * std::sin(a)), 0, &seed)) << i;
    }
    Tweak_Crowds_MinCloneDistance = 20.0f;
    map->FindBuckets(kCamera, kAhead);
    EXPECT_EQ(map->BucketCount(7), 15);
    EXPECT_EQ(map->BucketCount(8), 1);
}

TEST(CrowdPlacement, MembersStayMoveAndTheRestAreCrossQuads) {
    auto map = std::make_unique<DistanceMap>();
    u32 seed = 5;
    Tweak_Crowds_MinCloneDistance = 0.0f;
    for (int i = 0; i < 30; ++i) map->AddMarker(bVector3(10 + float(i), float(i % 3), 0), u16(i * 1000), &seed);
    Tweak_Crowds_MinCloneDistance = 20.0f;
    for (int i = 0; i < 20; ++i) map->AddMember(-100.0f - float(i), 0, nullptr);
    map->FindBuckets(kCamera, kAhead);
    map->FindExisting();
    EXPECT_EQ(map->FoundCount(), 0) << "nobody stands on a marker yet";
    map->PlaceRemaining();
    // 20 members, 3 filled positions allowed (members - 17): the other 27 positions are quads.
    EXPECT_EQ(map->CrossQuadCount(), 27);
    int visible = 0;
    for (int i = 0; i < map->MemberCount(); ++i) visible += map->GetMember(i).mVisible;
    EXPECT_EQ(visible, 3) << "members never placed are hidden";
    const bMatrix4& m = map->MemberMatrix(0);
    EXPECT_EQ(m.v3.x, map->GetMember(0).x);

    const int setups = map->ModelSetups();
    map->FindBuckets(kCamera, kAhead);
    map->FindExisting();
    EXPECT_EQ(map->FoundCount(), 3) << "the placed members are found where they stand";
    map->PlaceRemaining();
    EXPECT_EQ(map->ModelSetups(), setups) << "an unchanged model code sets up nothing";
}

} // namespace
