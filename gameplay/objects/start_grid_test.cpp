// The start grid: the fixed grid behind a start, the road grid behind a
// marker, a character's forced start marker, and no slot without a start.
#include "gameplay/objects/start_grid.h"

#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_status.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace GameplayTest;

// Seven 100 m segments north along x = 0, from z = -200 to z = 500.
kltools::RoadNetworkDesc GridChain() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {roadtest::TwoLanes()};
    // Node i lies at z = 100 x (i - 2), which gives -200 for the first and 500 for the last. Seven
    // segments need eight nodes, hence <= here and < below.
    for (int i = 0; i <= 7; ++i) d.mNodes.push_back({0, 0, 100.0f * float(i - 2), 0});
    for (int i = 0; i < 7; ++i) d.mSegments.push_back(roadtest::Seg(i, i + 1, 0, 0));
    d.mRoads = {{}};
    return d;
}

// The road fixture's network, opened inside the gameplay fixture.
struct Roads : roadtest::RoadFixture {
    // googletest leaves TestBody pure virtual; the empty body lets the road fixture be a plain
    // member of another fixture.
    void TestBody() override {}
    void OpenChain() { Open(GridChain()); }
    // googletest tears down only the running test's own fixture, so the member's teardown has to
    // be called by hand.
    void Close() { RoadFixture::TearDown(); }
};

class StartGrid : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        std::vector<GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        // At sim (-10, 2, 100) facing +z (render axes: x = sim z, y = -sim x, z = sim y).
        GameplayCollectionSpec start = Instance("start", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        start.mPosition[0] = 100.0f, start.mPosition[1] = 10.0f, start.mPosition[2] = 2.0f;
        // On the road at z = 300, facing +z.
        GameplayCollectionSpec road = Instance("road_grid", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        road.mPosition[0] = 300.0f;
        GameplayCollectionSpec pole = Instance("pole", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        // In simulation axes this is (5, 1, 40), and it is turned by 90 degrees: far enough from
        // the other markers that a result shows which one was used.
        pole.mPosition[0] = 40.0f, pole.mPosition[1] = -5.0f, pole.mPosition[2] = 1.0f;
        pole.mRotation = 90.0f;
        GameplayCollectionSpec driver = Instance("driver", Gameplay::kCharacterTemplateKey, TemplateBinding::Character);
        // The key is stored as a signed int; the cast keeps its 32 bits, and GetForced reads them
        // back as u32.
        driver.mInts = {{"0xFB84BE75", int32_t(K("pole"))}};
        GameplayCollectionSpec plain = Instance("plain", Gameplay::kCharacterTemplateKey, TemplateBinding::Character);
        c.insert(c.end(), {start, road, pole, driver, plain});
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        // Defines the attribute that driver sets; plain leaves it out and so has no forced start.
        v.mExtraDefinitions.push_back({"0xFB84BE75", kltools::GameplayAttributeDef::Kind::Int});
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v)}, {"gpcore"});
    }
    void TearDown() override {
        // The roads were opened inside the gameplay fixture, so they close before it. This also
        // runs after tests that never opened the chain.
        mRoads.Close();
        Fixture::TearDown();
    }
    Roads mRoads;
};

TEST_F(StartGrid, TheFixedGridRunsInPairsTwelveMetresApartAndEightBackPerRow) {
    LowObject<GMarker> start(K("start"));
    // Slot 2 is even and in row 2 / 2 = 1, so x = -10 - 6 = -16 and z = 100 - 8 = 92. Slots 0 and
    // 2 share a column, as do 1 and 5.
    const struct {
        int mSlot;
        float mX, mZ;
    } cases[] = {{0, -16.0f, 100.0f}, {1, -4.0f, 100.0f}, {2, -16.0f, 92.0f}, {5, -4.0f, 84.0f}};
    for (const auto& c : cases) {
        UMath::Vector3 p{}, d{};
        ASSERT_TRUE(GStartGrid::GetDefault(c.mSlot, p, d, start.Get())) << c.mSlot;
        EXPECT_NEAR(p.x, c.mX, 1e-4f) << c.mSlot;
        EXPECT_NEAR(p.y, 2.0f, 1e-4f) << c.mSlot << ": the start's height";
        EXPECT_NEAR(p.z, c.mZ, 1e-4f) << c.mSlot;
        EXPECT_NEAR(d.z, 1.0f, 1e-6f) << c.mSlot << ": facing as the start does";
    }
    UMath::Vector3 p{}, d{};
    // No chain is opened in this test, so GetNav finds no road and the call falls through to the
    // fixed grid.
    EXPECT_TRUE(GStartGrid::GetGrid(1, p, d, start.Get())) << "off the roads the fixed grid answers";
    EXPECT_NEAR(p.x, -4.0f, 1e-4f);
}

TEST_F(StartGrid, TheRoadGridStartsAtTheMarkersRoadPositionThreeMetresToTheSide) {
    mRoads.OpenChain();
    LowObject<GMarker> marker(K("road_grid"));
    // A reference navigator set up as GetNav does it, heading towards -z. The expected values are
    // measured from where it settles on the road, which need not be the marker's own point.
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtPoint(UMath::Vector3{0.0f, 0.0f, 300.0f}, UMath::Vector3{0.0f, 0.0f, -1.0f}, false, 1.0f);
    ASSERT_TRUE(nav.fValid);
    // The marker sits on the node at z = 300, so every slot behind it lies on the segment from 200
    // to 300; slot 4 ends near z = 284.
    const struct {
        int mSlot;
        float mSide; // metres along +x from the road position
        float mBack; // metres behind the marker's road position
    } cases[] = {{0, -3.0f, 0.0f}, {1, 3.0f, 4.0f}, {4, -3.0f, 16.0f}};
    for (const auto& c : cases) {
        UMath::Vector3 p{}, d{};
        ASSERT_TRUE(GStartGrid::GetNav(c.mSlot, p, d, marker.Get())) << c.mSlot;
        EXPECT_NEAR(p.x, nav.fPosition.x + c.mSide, 1e-3f) << c.mSlot;
        EXPECT_NEAR(p.z, nav.fPosition.z - c.mBack, 1e-2f) << c.mSlot;
        // The navigator runs towards -z, so this fails if GetNav returns its direction without
        // turning it round.
        EXPECT_NEAR(d.z, 1.0f, 1e-4f) << c.mSlot << ": facing forwards again";
    }
    UMath::Vector3 p{}, d{};
    EXPECT_FALSE(GStartGrid::GetNav(0, p, d, nullptr)) << "no marker, no road grid";
    EXPECT_TRUE(GStartGrid::GetGrid(0, p, d, marker.Get()));
    EXPECT_NEAR(p.z, nav.fPosition.z, 1e-2f) << "the road grid before the fixed one";
}

TEST_F(StartGrid, ACharactersStartMarkerWinsOverItsSlot) {
    GRaceStatus status;
    LowObject<GCharacter> driver(K("driver")), plain(K("plain"));
    // Four racers, of whom only index 3 has the character with a start marker.
    for (int i = 0; i < 4; ++i) status.AddSimablePlayer(nullptr)->SetCharacter(i == 3 ? driver.Get() : plain.Get());
    LowObject<GMarker> start(K("start"));
    // This instance serves the comparison only; GetForced reads the marker's collection.
    LowObject<GMarker> pole(K("pole"));
    UMath::Vector3 p{}, d{};
    // The start marker is passed as the grid and must lose: its fixed slot 3 would be at x = -4, z
    // = 92.
    ASSERT_TRUE(GStartGrid::GetGrid(3, p, d, start.Get()));
    EXPECT_EQ(p.x, pole->GetPosition().x);
    EXPECT_EQ(p.y, pole->GetPosition().y);
    EXPECT_EQ(p.z, pole->GetPosition().z);
    EXPECT_EQ(d.x, pole->GetDirection().x);
    EXPECT_EQ(d.z, pole->GetDirection().z);
    EXPECT_FALSE(GStartGrid::GetForced(2, p, d)) << "a character without a start marker";
    // The last racer's index is 3, so 4 is the first slot refused by the count.
    EXPECT_FALSE(GStartGrid::GetForced(4, p, d)) << "past the racers";
}

TEST_F(StartGrid, WithoutAStartThereIsNoSlot) {
    // A status left over from another test could supply a race, and the calls below would then
    // find a start.
    ASSERT_EQ(GRaceStatus::fObj, nullptr);
    // The sevens show at the end whether a refused slot wrote to the position.
    UMath::Vector3 p{7.0f, 7.0f, 7.0f}, d{};
    EXPECT_FALSE(GStartGrid::GetDefault(0, p, d, nullptr));
    EXPECT_FALSE(GStartGrid::GetGrid(0, p, d, nullptr));
    // With a status present, GetDefault gets past the first null check and must still fail when
    // neither source has a race.
    GRaceStatus status; // no race parameters, and no race database
    EXPECT_FALSE(GStartGrid::GetDefault(0, p, d, nullptr));
    EXPECT_EQ(p.x, 7.0f) << "left untouched";
}

} // namespace
