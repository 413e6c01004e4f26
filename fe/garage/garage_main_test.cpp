#include "fe/garage/garage_main.h"

#include "fe/garage/garage_test_support.h"

#include <memory>
#include <vector>

namespace {

// The car loader as the garage sees it: loads that finish when the test says.
struct FakeLoads {
    std::vector<int> mStarted;     // handles, in order
    std::vector<u32> mRides;       // the vinyl checksum of each ride started
    std::vector<int> mSlots;       // the composite slot each ride was given
    std::vector<int> mFinished;    // handles whose models are in
    std::vector<int> mUnloaded;
};
FakeLoads sGarageLoads;
int sGarageNotified = 0;

std::unique_ptr<RideInfo> Ride(int type, u16 serial = 0) {
    auto ride = std::make_unique<RideInfo>();
    ride->Init(type, 0, 0, 0, 0, nullptr);
    ride->SetLayerSerial(serial);
    return ride;
}

} // namespace

class GarageScene : public GarageTest::Fixture {
protected:
    void SetUp() override {
        GarageTest::Fixture::SetUp();
        sGarageLoads = FakeLoads{};
        sGarageNotified = 0;
        GarageCarLoader::sCalls.mLoad = [](RideInfo* ride) {
            const int handle = int(sGarageLoads.mStarted.size()) + 1;
            sGarageLoads.mStarted.push_back(handle);
            sGarageLoads.mRides.push_back(ride->GetRasterizationAllLayersChecksum());
            sGarageLoads.mSlots.push_back(GarageCarLoader::GetInstance()->GetCompositeSlot());
            return handle;
        };
        GarageCarLoader::sCalls.mBeginLoading = [] {};
        GarageCarLoader::sCalls.mIsLoaded = [](int handle) {
            for (int h : sGarageLoads.mFinished)
                if (h == handle) return true;
            return false;
        };
        GarageCarLoader::sCalls.mUnload = [](int handle) { sGarageLoads.mUnloaded.push_back(handle); };
        GarageCarLoader::sCalls.mNotifyLoaded = [] { ++sGarageNotified; };
        GarageCarLoader::GetInstance()->Init();
    }
    GarageCarLoader& Loader() { return *GarageCarLoader::GetInstance(); }
};

TEST_F(GarageScene, RequestsDuringALoadCollapseIntoTheLatest) {
    FeGarageMain scene;
    auto first = Ride(3, 1), second = Ride(3, 2), third = Ride(3, 3);
    scene.SetRideInfo(first.get(), nullptr, BLUEPRINT_0);
    EXPECT_EQ(scene.GetCarState(), 0);
    scene.SetRideInfo(second.get(), nullptr, BLUEPRINT_0);
    scene.SetRideInfo(third.get(), nullptr, BLUEPRINT_0);
    EXPECT_TRUE(Loader().IsRequestPending());
    EXPECT_EQ(sGarageLoads.mStarted.size(), 1u);
    sGarageLoads.mFinished.push_back(1);
    Loader().Update();
    // The first is held, the latest request loads next; the one between never does.
    EXPECT_EQ(sGarageLoads.mRides, (std::vector<u32>{first->GetRasterizationAllLayersChecksum(),
                                                     third->GetRasterizationAllLayersChecksum()}));
    ASSERT_NE(Loader().GetCurrentRideInfo(), nullptr);
    EXPECT_EQ(Loader().GetCurrentRideInfoVinylCheckSum(), first->GetRasterizationAllLayersChecksum());
    EXPECT_FALSE(Loader().IsNewCarReady()) << "the pending car follows before the scene swaps";
    sGarageLoads.mFinished.push_back(2);
    Loader().Update();
    EXPECT_TRUE(Loader().IsNewCarReady());
    EXPECT_EQ(Loader().GetCurrentRideInfoVinylCheckSum(), third->GetRasterizationAllLayersChecksum());
    EXPECT_EQ(sGarageLoads.mUnloaded, (std::vector<int>{1}));
    EXPECT_EQ(sGarageNotified, 2);
    // A car of another type drops the held one at once, before its own load ends.
    auto other = Ride(4);
    scene.SetRideInfo(other.get(), nullptr, BLUEPRINT_0);
    EXPECT_EQ(Loader().GetCurrentRideInfo(), nullptr);
    EXPECT_EQ(sGarageLoads.mUnloaded, (std::vector<int>{1, 2}));
    sGarageLoads.mFinished.push_back(3);
    Loader().Update();
    // A ride without a car type unloads everything.
    auto none = Ride(-1);
    scene.SetRideInfo(none.get(), nullptr, BLUEPRINT_0);
    EXPECT_EQ(scene.GetCarState(), 1);
    EXPECT_EQ(Loader().GetCurrentRideInfo(), nullptr);
    EXPECT_EQ(sGarageLoads.mUnloaded, (std::vector<int>{1, 2, 3}));
}

TEST_F(GarageScene, TheCompositeSlotAlternatesOnlyWhenTheVinylsChange) {
    // Same type each time; the serial stands for the vinyl layers' state.
    const struct {
        u16 mSerial;
        int mSlot;
    } loads[] = {{1, 2}, {1, 2}, {2, 1}, {3, 2}, {3, 2}, {4, 1}};
    for (size_t i = 0; i < std::size(loads); ++i) {
        auto ride = Ride(3, loads[i].mSerial);
        Loader().LoadRideInfo(ride.get());
        sGarageLoads.mFinished.push_back(int(i) + 1);
        Loader().Update();
        EXPECT_EQ(sGarageLoads.mSlots.back(), loads[i].mSlot) << "load " << i;
    }
}

TEST_F(GarageScene, ZoomHeldBothWaysKeepsTheSpeedReleasedStops) {
    FeGarageMain scene;
    const struct {
        float mValue;
        bool mIn;
        float mSpeed;
    } steps[] = {
        {0.5f, true, 0.5f},   // zoom in
        {0.5f, false, 0.5f},  // out as hard as in: as it was
        {0.8f, false, -0.8f}, // out harder
        {0.0f, false, 0.5f},  // out released: in wins
        {0.0f, true, 0.0f},   // both released
    };
    for (const auto& s : steps) {
        scene.ZoomCameraView(s.mValue, s.mIn);
        EXPECT_FLOAT_EQ(scene.GetZoomSpeed(), s.mSpeed) << s.mValue << (s.mIn ? " in" : " out");
    }
    scene.mZoomAllowed = false;
    scene.ZoomCameraView(1.0f, true);
    EXPECT_FLOAT_EQ(scene.GetZoomSpeed(), 0.0f);
}

TEST_F(GarageScene, StickValuesInsideTheDeadZoneMoveNothing) {
    const struct {
        float mIn, mOut;
    } cases[] = {{0.0f, 0.0f}, {0.19f, 0.0f}, {-0.2f, 0.0f}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(FeGarageMain::DeadZone(c.mIn), c.mOut) << c.mIn;
}

TEST_F(GarageScene, SafehouseTypeByMarkerName) {
    const struct {
        const char* mName;
        int mType;
    } cases[] = {{"CarPosition_Muscle", 1},  {"CarPosition_CarLot_Sponsor", 7}, {"CarPosition_Main", 8},
                 {"CarPosition_CarClass", 10}, {"CarPosition_1", 0},            {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(FeGarageMain::GetSafehouseType(c.mName), c.mType) << (c.mName ? c.mName : "none");
}
