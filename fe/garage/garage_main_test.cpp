/*
 * Drives the garage scene and its car loader through replaced hooks and checks what they ask for,
 * step by step. The first tests give the loader a fake that records the loads it starts and
 * finishes one when a test adds its handle to a list, so the test decides between which updates a
 * car arrives. The later ones load a small attribute vault and two position markers built in
 * memory, then record the scene's messages, sounds, take names and camera positions in globals.
 * The hooks and recorders are static, so the fixtures set them up afresh before a test makes its
 * scene.
 */
#include "fe/garage/garage_main.h"
#include "fe/garage/sculpt_screen.h"

#include "fe/engine/core/fe_list.h"
#include "cars/rendering/front_end_car.h"
#include "fe/garage/garage_test_support.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "input/action_id.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/nis_candidate_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/track_data_writer.h"
#include "sim/iface/photo_camera.h"
#include "world/track/track_data.h"
#include "world/track/track_data_format.h"

#include <string>
#include <utility>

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
// The loader's hooks are plain function pointers, which a lambda can become only when it captures
// nothing, so what they record has to live outside the fixture.
FakeLoads sGarageLoads;
int sGarageNotified = 0;

// The serial is what tells two rides of one type apart: the tests count on it changing the vinyl
// checksum. Type -1 makes a ride without a car.
std::unique_ptr<RideInfo> GarageRide(int type, u16 serial = 0) {
    auto ride = std::make_unique<RideInfo>();
    ride->Init(type, 0, 0, 0, 0, nullptr);
    ride->SetLayerSerial(serial);
    return ride;
}

} // namespace

// Puts the loader on fake calls. A load started here stays unfinished until the test adds its
// handle to mFinished and updates the loader, directly or through the scene.
class GarageScene : public GarageTest::Fixture {
protected:
    void SetUp() override {
        GarageTest::Fixture::SetUp();
        // Handles restart at 1 in each test, so a finished handle left over from the test before
        // would make a new load look complete at once.
        sGarageLoads = FakeLoads{};
        sGarageNotified = 0;
        GarageCarLoader::sCalls.mLoad = [](RideInfo* ride) {
            // Handles count up from 1 in the order loads start, which lets a test finish a load by
            // number: the second one started is handle 2.
            const int handle = int(sGarageLoads.mStarted.size()) + 1;
            sGarageLoads.mStarted.push_back(handle);
            sGarageLoads.mRides.push_back(ride->GetRasterizationAllLayersChecksum());
            // Read inside the call, so it is the slot in force as this ride starts; by the time a
            // test looks, a later load may have moved it on.
            sGarageLoads.mSlots.push_back(GarageCarLoader::GetInstance()->GetCompositeSlot());
            return handle;
        };
        // An empty function, not null: a null entry would send the call to the car loader.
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

// Three rides of one type are asked for in a row. The first starts at once as handle 1, the second
// waits and is replaced by the third, and the third becomes handle 2, so two loads serve three
// requests.
TEST_F(GarageScene, RequestsDuringALoadCollapseIntoTheLatest) {
    FeGarageMain scene;
    auto first = GarageRide(3, 1), second = GarageRide(3, 2), third = GarageRide(3, 3);
    scene.SetRideInfo(first.get(), nullptr, BLUEPRINT_0);
    EXPECT_EQ(scene.GetCarState(), 0);
    scene.SetRideInfo(second.get(), nullptr, BLUEPRINT_0);
    scene.SetRideInfo(third.get(), nullptr, BLUEPRINT_0);
    EXPECT_TRUE(Loader().IsRequestPending());
    EXPECT_EQ(sGarageLoads.mStarted.size(), 1u);
    sGarageLoads.mFinished.push_back(1);
    // This one update both makes handle 1 the current car and starts the waiting ride as handle 2,
    // which is why two rides are on record right after it.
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
    // Counts finished loads, not cars the scene took: the first car is announced too, although it
    // never became ready for a swap.
    EXPECT_EQ(sGarageNotified, 2);
    // A car of another type drops the held one at once, before its own load ends.
    auto other = GarageRide(4);
    scene.SetRideInfo(other.get(), nullptr, BLUEPRINT_0);
    EXPECT_EQ(Loader().GetCurrentRideInfo(), nullptr);
    EXPECT_EQ(sGarageLoads.mUnloaded, (std::vector<int>{1, 2}));
    // Lets the car of type 4 become the current one as handle 3, so that the ride without a type
    // has a car to unload.
    sGarageLoads.mFinished.push_back(3);
    Loader().Update();
    // A ride without a car type unloads everything.
    auto none = GarageRide(-1);
    scene.SetRideInfo(none.get(), nullptr, BLUEPRINT_0);
    // No load starts for such a ride, so the state goes straight to 1; at 0 it would wait for a
    // car that never comes.
    EXPECT_EQ(scene.GetCarState(), 1);
    EXPECT_EQ(Loader().GetCurrentRideInfo(), nullptr);
    EXPECT_EQ(sGarageLoads.mUnloaded, (std::vector<int>{1, 2, 3}));
}

TEST_F(GarageScene, ALoadedCarIsSwappedInAtTheNextTickAndTheSceneIsTheOneInstance) {
    // Static because the hook below cannot capture a local, and cleared because a static keeps its
    // contents if the test runs again in the same process.
    static std::vector<u32> messages;
    messages.clear();
    FeGarageMain::sCalls.mQueuePackageMessage = [](u32 m) { messages.push_back(m); };
    {
        // The inner scope ends the scene's life before the last check, which needs the destructor
        // to have run.
        FeGarageMain scene;
        EXPECT_EQ(FeGarageMain::spInstance, &scene);
        EXPECT_EQ(scene.mReady, 1);
        auto ride = GarageRide(3);
        scene.SetRideInfo(ride.get(), nullptr, BLUEPRINT_0);
        scene.Update();
        EXPECT_EQ(scene.GetCarState(), 0) << "still loading";
        sGarageLoads.mFinished.push_back(1);
        scene.Update(); // the loader finishes, the scene takes the car
        EXPECT_EQ(scene.GetCarState(), 1);
        // Taking the car clears the flag, so the next frame does not swap the same car in again.
        EXPECT_FALSE(Loader().IsNewCarReady());
        EXPECT_EQ(messages, (std::vector<u32>{0xF27CC04Bu}));
        // A car of another type hides the one on show at once.
        auto other = GarageRide(4);
        scene.SetRideInfo(other.get(), nullptr, BLUEPRINT_0);
        // Sent from within SetRideInfo: no update runs between the request and this check.
        EXPECT_EQ(messages.back(), 0x293B0977u);
        // The controller-unplugged message waits while the black cover is up.
        EXPECT_TRUE(scene.IsUnplugMessageAllowed());
        scene.ShowBlackPoly();
        EXPECT_FALSE(scene.IsUnplugMessageAllowed());
        scene.HideBlackPoly();
        EXPECT_TRUE(scene.IsUnplugMessageAllowed());
    }
    EXPECT_EQ(FeGarageMain::spInstance, nullptr);
}

// With the fast-sculpt flag on, SetRideInfo writes the ride's sculpt amounts into the car already
// drawn and starts no load, so the car state stays 1 instead of dropping to 0.
TEST_F(GarageScene, FastSculptingCopiesOnlyTheSculptOntoTheCarOnShow) {
    FeGarageMain scene;
    FrontEndRenderingCar car(nullptr, 0);
    scene.mRenderingCar = &car;
    auto ride = GarageRide(3);
    ride->GetAutoSculpt().SetSculptZoneAmount(4, 2, 0.75f);
    // The flag is static, so it is raised for this one call only; left on, it would also catch the
    // second SetRideInfo below, which has to load.
    AutoSculpt::mFastSculptEnabled = 1;
    scene.SetRideInfo(ride.get(), nullptr, BLUEPRINT_0);
    AutoSculpt::mFastSculptEnabled = 0;
    EXPECT_TRUE(sGarageLoads.mStarted.empty()) << "nothing loads";
    EXPECT_EQ(scene.GetCarState(), 1);
    EXPECT_FLOAT_EQ(car.mRideInfo.GetAutoSculpt().GetSculptZoneAmount(4, 2), 0.75f);
    // Without it the ride loads.
    scene.SetRideInfo(ride.get(), nullptr, BLUEPRINT_0);
    EXPECT_EQ(sGarageLoads.mStarted.size(), 1u);
    // Locals go in reverse order, so the car is destroyed before the scene; clearing the pointer
    // keeps the scene's destructor from seeing a dead car.
    scene.mRenderingCar = nullptr;
}

// The slot starts at 1 and flips before a load whose vinyls differ from the last one's. Serial 1
// moves it to 2, a second serial 1 leaves it there, serial 2 flips it to 1, serial 3 to 2, the
// repeat keeps 2 and serial 4 gives 1.
TEST_F(GarageScene, TheCompositeSlotAlternatesOnlyWhenTheVinylsChange) {
    // Same type each time; the serial stands for the vinyl layers' state.
    const struct {
        u16 mSerial;
        int mSlot;
    } loads[] = {{1, 2}, {1, 2}, {2, 1}, {3, 2}, {3, 2}, {4, 1}};
    for (size_t i = 0; i < std::size(loads); ++i) {
        auto ride = GarageRide(3, loads[i].mSerial);
        Loader().LoadRideInfo(ride.get());
        // The handle just given out: finishing each load before the next begins means no ride
        // waits as a pending request, so every row really starts a load.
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
    // The steps build on one another, so their order matters: the fourth expects 0.5 because the
    // zoom-in value from the first is still held when zoom-out is released.
    for (const auto& s : steps) {
        scene.ZoomCameraView(s.mValue, s.mIn);
        EXPECT_FLOAT_EQ(scene.GetZoomSpeed(), s.mSpeed) << s.mValue << (s.mIn ? " in" : " out");
    }
    // The last step left the speed at 0, so this shows that a full zoom-in is ignored while zoom
    // is not allowed, not that a running zoom is stopped.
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
    // A name that looks like a marker but has no type of its own, such as CarPosition_1, gives the
    // same 0 as no name.
    for (const auto& c : cases) EXPECT_EQ(FeGarageMain::GetSafehouseType(c.mName), c.mType) << (c.mName ? c.mName : "none");
    FeGarageMain scene; // no markers loaded: none found, not even the main one
    // The member version passes its name on only when a marker was found, so the answer is 0 here
    // and not the 8 of CarPosition_Main.
    EXPECT_EQ(scene.GetSafehouseType(), 0);
}

namespace {

std::vector<std::pair<u32, std::string>> sGarageMessages; // message, package ("" for every package)
std::vector<std::string> sGarageSounds, sGarageMoments;
std::vector<float> sGaragePositions;                       // x of each position given to the camera
bool sGarageWide = false;
// The one mode the game-mode hook says yes to. The tests use 0 for career, 5 for customising and
// -1 for neither.
int sGarageMode = -1;
const char* sGarageBase = nullptr;
const char* sGarageAbove = nullptr;
// The take's clock as the scene reads it. It moves only when a test sets it, so a frame can be put
// exactly on a switch or enter time.
float sGarageTakeTime = -1.0f;

} // namespace

// Tilt, heading and distance all differ, so the glide test would notice two of them changing
// places on the way to the camera.
kltools::FECameraSetupDesc MainCamera() {
    kltools::FECameraSetupDesc c{"cam_main"};
    c.mTilt = 100.0f, c.mHeading = 45.0f, c.mDistance = 6.0f, c.mDutch = 2.0f, c.mFieldOfView = 55.0f;
    c.mFocus[0] = 1.0f, c.mFocus[1] = 2.0f, c.mFocus[2] = 3.0f;
    c.mDuration = 2.0f, c.mDamping = 5.0f, c.mOscillations = 3;
    return c;
}

// The orbit camera as the garage drives it: what it was told last.
struct RecordingOrbit : IPhotoModeCamera {
    ICameraMover* GetMover() override { return nullptr; }
    void SetVRotateRired(float, bool) override {}
    // Keeps every speed and not just the last, so a test can tell that one frame asked for exactly
    // one turn.
    void SetHRotateRired(float speed, bool) override { mHRotate.push_back(speed); }
    void MoveFocus(float, eFocus) override {}
    void Tilt(float, eTilt) override {}
    void Dutch(float, eDutch) override {}
    void SetCarPosition(const bVector3& p) override { mCarPosition = p; }
    // The start orientation is kept apart from the glide's target, so placing the camera at its
    // start is not counted as a glide.
    void SetCurrentOrientation(const bVector3& angles, float, float, const bVector3&) override { mCurrent = angles; }
    void SetDesiredOrientation(const bVector3& angles, float dutch, float fov, const bVector3& focus, float duration,
                               float damping, int oscillations) override {
        // Counted because a second glide to the same target would leave the recorded values
        // unchanged; only the count shows it.
        ++mGlides;
        mAngles = angles, mFocus = focus;
        mDutch = dutch, mFov = fov, mDuration = duration, mDamping = damping, mOscillations = oscillations;
    }
    std::vector<float> mHRotate;
    bVector3 mCarPosition{0, 0, 0}, mCurrent{0, 0, 0}, mAngles{0, 0, 0}, mFocus{0, 0, 0};
    float mDutch = 0, mFov = 0, mDuration = 0, mDamping = 0;
    int mOscillations = 0, mGlides = 0;
};

// Feeds the scene attribute data written and loaded for the test, with only the outputs and the
// game's state replaced. The two markers stand at x 1 and x 2, so an x alone tells which one a
// position came from.
class GarageCameras : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        CarCustomizeManager::ResetForTests();
        kltools::VaultWriter v("db");
        v.AddDatabase(2, {{"float", 4}, {"u8", 1}, {"char*", 4}});
        // The names have the form FindScreenInfo builds: prefix, 0 and the package without its
        // extension. After the camera name come free camera, orbit speed and turntable speed.
        // FeMainMenu has a wide variant and FeOptions has none, which gives the tests both
        // outcomes of the wide lookup.
        kltools::AddFECameras(v,
                              {{"main_0_FeMainMenu", "cam_main", false, 0.25f, 0.5f},
                               {"main_0_FeMainMenu_WS", "cam_wide"},
                               {"main_0_FeOptions", "cam_main"},
                               {"career_0_FeMainMenu", "cam_career"},
                               {"main_0_FeBroken", "no_such_camera"}},
                              {MainCamera(), {"cam_wide"}, {"cam_career"}});
        // A take lists its switch time, the number of the marker to move to and its enter time:
        // garage_opening_shot moves the car to CarPosition_2 at 1.5 and enters the menu at 3.0.
        // still_shot names position 3 but has no times, and wide_shot exists only in its wide
        // form.
        kltools::AddFEICECameras(v, {{"garage_opening_shot", 1.5f, 2, 3.0f}, {"still_shot", 0.0f, 3, 0.0f},
                                     {"wide_shot_WS", 0.0f, 1, 0.0f}});
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        // A fatal failure here keeps the test body from running, so a vault that did not load is
        // reported with its fault and not as a row of wrong keys.
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        kltools::ChunkWriter w;
        kltools::WritePositionMarkers(w, {{"CarPosition_Main", {1, 0, 0}, 0}, {"CarPosition_2", {2, 0, 0}, 0}});
        // Has to be loaded before a test makes its scene, since the constructor already looks for
        // the main marker.
        mMarkers = std::make_unique<LoadedBundle>(w.Take());
        sGarageMessages.clear(), sGarageSounds.clear(), sGarageMoments.clear(), sGaragePositions.clear();
        sGarageWide = false, sGarageMode = -1, sGarageBase = sGarageAbove = nullptr, sGarageTakeTime = -1.0f;
        // A null package means every package and is stored as an empty string, because a
        // std::string cannot be built from null.
        FeGarageMain::sCalls.mQueueMessage = [](u32 m, const char* p) { sGarageMessages.push_back({m, p ? p : ""}); };
        FeGarageMain::sCalls.mPlaySound = [](const char* n) { sGarageSounds.push_back(n); };
        FeGarageMain::sCalls.mCinematicMoment = [](const char* n) { sGarageMoments.push_back(n); };
        FeGarageMain::sCalls.mSetCarPosition = [](const float* xyz) { sGaragePositions.push_back(xyz[0]); };
        FeGarageMain::sCalls.mWidescreen = [] { return sGarageWide; };
        FeGarageMain::sCalls.mIsGameMode = [](int mode) { return mode == sGarageMode; };
        FeGarageMain::sCalls.mBasePackages = [](const char** base, const char** above) {
            *base = sGarageBase, *above = sGarageAbove;
        };
        FeGarageMain::sCalls.mTakeTime = [] { return sGarageTakeTime; };
        // Fixed for all these tests, so a message meant for the package with control is expected
        // at FeMainMenu.fng.
        FeGarageMain::sCalls.mPackageWithControl = [] { return "FeMainMenu.fng"; };
    }
    void TearDown() override {
        FeGarageMain::sCalls = FeGarageMain::Calls{};
        // The test's scene is gone by now. Its marker pointer leads into this data, so the markers
        // must outlive it.
        mMarkers.reset();
        mVault.reset();
        CarCustomizeManager::ResetForTests();
        AttribTest::Fixture::TearDown();
    }
    static u32 Key(const char* name) { return Attrib::StringToLowerCaseKey(name); }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    std::unique_ptr<LoadedBundle> mMarkers;
};

// While customising, the sculpt screen's zone camera frames the car whatever
// package has control, when the set-up it names exists; the package's own
// set-up is not looked for in its place.
TEST_F(GarageCameras, TheSculptScreensZoneCameraFramesTheCarWhileCustomising) {
    FeGarageMain scene;
    // The scene is never handed this screen; it only has to exist for its zone camera to be found.
    FE_Autosculpt screen(nullptr);
    const struct {
        const char* mWhat;
        int mMode;
        u32 mZoneCamera;
        u32 mKey;
    } cases[] = {
        {"the zone's set-up", 5, Key("main_0_FeOptions"), Key("main_0_FeOptions")},
        {"a zone camera without a set-up", 5, Key("no_such_screen"), 0u},
        {"no zone camera", 5, 0u, 0u},
        {"not customising", -1, Key("main_0_FeOptions"), Key("main_0_FeMainMenu")},
    };
    for (const auto& c : cases) {
        sGarageMode = c.mMode;
        // The mode is what decides: the last row has a valid zone camera, yet outside customising
        // the package's own set-up is returned.
        screen.SetCameraKey(c.mZoneCamera);
        EXPECT_EQ(scene.FindScreenInfo("FeMainMenu.fng"), c.mKey) << c.mWhat;
    }
}

// A package without a set-up borrows the base package's: FeNone over FeOptions gives
// main_0_FeOptions, and with the gradient overlay as the base the package above it is used. When
// FeNone is itself the base there is nothing left to borrow. The name "abc" is shorter than an
// extension and gives 0 even though the base has a set-up.
TEST_F(GarageCameras, AScreenTakesItsOwnSetUpTheWideOneFirstElseTheBasePackages) {
    const struct {
        const char* mWhat;
        bool mWide;
        int mMode;
        const char* mPackage;
        const char* mBase;
        const char* mAbove;
        u32 mKey;
    } cases[] = {
        {"wide", true, -1, "FeMainMenu.fng", nullptr, nullptr, Key("main_0_FeMainMenu_WS")},
        {"plain", false, -1, "FeMainMenu.fng", nullptr, nullptr, Key("main_0_FeMainMenu")},
        {"wide without its own", true, -1, "FeOptions.fng", nullptr, nullptr, Key("main_0_FeOptions")},
        {"career prefix", false, 0, "FeMainMenu.fng", nullptr, nullptr, Key("career_0_FeMainMenu")},
        {"the base's", false, -1, "FeNone.fng", "FeOptions.fng", nullptr, Key("main_0_FeOptions")},
        {"above the gradient", false, -1, "FeNone.fng", "FEICEGradient.fng", "FeMainMenu.fng",
         Key("main_0_FeMainMenu")},
        {"itself the base", false, -1, "FeNone.fng", "FeNone.fng", nullptr, 0u},
        {"no base", false, -1, "FeNone.fng", nullptr, nullptr, 0u},
        {"name too short", false, -1, "abc", "FeMainMenu.fng", nullptr, 0u},
        {"no package", false, -1, nullptr, "FeMainMenu.fng", nullptr, 0u},
    };
    FeGarageMain scene;
    for (const auto& c : cases) {
        // The hooks read these globals when called, and FindScreenInfo is const, so one scene
        // serves all rows without one affecting the next.
        sGarageWide = c.mWide, sGarageMode = c.mMode, sGarageBase = c.mBase, sGarageAbove = c.mAbove;
        EXPECT_EQ(scene.FindScreenInfo(c.mPackage), c.mKey) << c.mWhat;
    }
    // The camera behind a screen set-up; the fallback when there is none to read.
    scene.mScreenKey = Key("main_0_FeMainMenu_WS");
    EXPECT_EQ(scene.FindScreenCameraInfo(), Key("cam_wide"));
    scene.mScreenKey = Key("no_such_screen");
    EXPECT_EQ(scene.FindScreenCameraInfo(), FeGarageMain::kCameraFallback);
}

TEST_F(GarageCameras, ATakeMovesTheCarAtItsSwitchTimeAndEntersTheMenuAtItsEnterTime) {
    FeGarageMain scene; // it starts on the main marker
    EXPECT_STREQ(scene.GetMarkerName(), "CarPosition_Main");
    // Tried before any take has run, so a changed flag or a message could only come from the
    // failed call.
    EXPECT_FALSE(scene.PlayICECam("FEICECAM_no_such_shot"));
    EXPECT_FALSE(scene.IsTakeActive());
    EXPECT_TRUE(sGarageMessages.empty());
    ASSERT_TRUE(scene.PlayICECam("FEICECAM_garage_opening_shot"));
    EXPECT_TRUE(scene.IsTakeActive());
    // The cinematic moment and the message hash use the take's name in capitals, while the sound
    // is asked for by the name exactly as it was passed in.
    EXPECT_EQ(sGarageMoments, (std::vector<std::string>{"FEICECAM_GARAGE_OPENING_SHOT"}));
    EXPECT_EQ(sGarageSounds, (std::vector<std::string>{"FEICECAM_garage_opening_shot"}));
    ASSERT_EQ(sGarageMessages.size(), 1u);
    EXPECT_EQ(sGarageMessages[0], (std::pair<u32, std::string>{bStringHash("FEICECAM_GARAGE_OPENING_SHOT"),
                                                              FeGarageMain::kGradientPackage}));
    // Drops the start message, so the counts below are of what HandleICE sends.
    sGarageMessages.clear();
    const u32 enter = FEHashUpper("START_ENTER");
    const struct {
        float mTime;
        const char* mMarker;
        size_t mMessages;
    } frames[] = {{0.5f, "CarPosition_Main", 0}, {1.5f, "CarPosition_2", 0}, {2.9f, "CarPosition_2", 0},
                  {3.0f, "CarPosition_2", 1}, {9.0f, "CarPosition_2", 1}};
    // The times fall on both sides of each limit and exactly on it: at 1.5 the car has moved, at
    // 2.9 the menu has not been entered, at 3.0 it has. The count still being 1 at 9.0 shows that
    // the message goes out once, not on every frame after the enter time.
    for (const auto& f : frames) {
        sGarageTakeTime = f.mTime;
        scene.HandleICE();
        EXPECT_STREQ(scene.GetMarkerName(), f.mMarker) << f.mTime;
        EXPECT_EQ(sGarageMessages.size(), f.mMessages) << f.mTime;
    }
    EXPECT_EQ(sGarageMessages[0], (std::pair<u32, std::string>{enter, ""})) << "to every package";
    // One position from the scene's start on the main marker and one from the switch; the later
    // frames do not place the camera again.
    EXPECT_EQ(sGaragePositions, (std::vector<float>{1.0f, 2.0f}));
}

TEST_F(GarageCameras, ATakeWithoutSwitchOrEnterTimeNeverMovesTheCarOrEntersTheMenu) {
    FeGarageMain scene;
    scene.SetTrackPositionMarker("CarPosition_Nowhere"); // no such marker: the main one
    EXPECT_STREQ(scene.GetMarkerName(), "CarPosition_Main");
    // Given in capitals although the vault has it in small letters: the lookup does not depend on
    // case.
    ASSERT_TRUE(scene.PlayICECam("FEICECAM_STILL_SHOT"));
    sGarageMessages.clear();
    // Time 0 is the telling one: it already equals the take's zero switch and enter times, so zero
    // has to mean none and not at once.
    for (float t : {0.0f, 1.0f, 60.0f}) {
        sGarageTakeTime = t;
        scene.HandleICE();
    }
    EXPECT_STREQ(scene.GetMarkerName(), "CarPosition_Main");
    EXPECT_TRUE(sGarageMessages.empty());
    // Its end, once the mover is rebuilt, tells the menu; nothing is left to enter.
    scene.ICECamFinished();
    EXPECT_TRUE(sGarageMessages.empty()) << "ignored while the take is active";
    // A new mover ends the take and announces it, standing at the car.
    static RecordingOrbit* made = nullptr;
    Sim::gPhotoModeCameraCalls.mCreateSelectCarMover = [](int) -> IPhotoModeCamera* { return made = new RecordingOrbit; };
    // Without this hook the position goes to the camera mover itself, where the test can read it.
    FeGarageMain::sCalls.mSetCarPosition = nullptr;
    EXPECT_EQ(scene.CreateNewCameraMover(), made);
    // This hook belongs to the photo camera and not to the scene's calls that TearDown replaces,
    // so it is cleared here.
    Sim::gPhotoModeCameraCalls.mCreateSelectCarMover = nullptr;
    EXPECT_FALSE(scene.IsTakeActive());
    EXPECT_FLOAT_EQ(made->mCarPosition.x, 1.0f);
    // Exactly one message, sent to the package with control and not to every package.
    EXPECT_EQ(sGarageMessages, (std::vector<std::pair<u32, std::string>>{{FEHashUpper("ICE_CAMERA_DONE"), "FeMainMenu.fng"}}));
}

TEST_F(GarageCameras, AWideScreenTakeIsTriedFirst) {
    FeGarageMain scene;
    sGarageWide = true;
    // The caller leaves the suffix out; the scene adds it on a wide screen, and the recorded
    // moment shows which take was found.
    ASSERT_TRUE(scene.PlayICECam("FEICECAM_wide_shot"));
    EXPECT_EQ(sGarageMoments, (std::vector<std::string>{"FEICECAM_WIDE_SHOT_WS"}));
    sGarageWide = false;
    EXPECT_FALSE(scene.PlayICECam("FEICECAM_wide_shot")) << "no plain take of that name";
}

// The dead zone turns 0.15 into 0, and a zero before the camera has moved is refused and leaves
// mCameraMoved alone. An input of 0.6 becomes 0.5 and starts the movement, after which a zero has
// to get through or the turn would never stop.
TEST_F(GarageCameras, StickInputBeforeAnyMovementIsDroppedAndMovesNothing) {
    FeGarageMain scene;
    static std::vector<float> turns;
    turns.clear();
    FeGarageMain::sCalls.mSetHRotate = [](float s) { turns.push_back(s); };
    EXPECT_FALSE(scene.HandleCameraAction(FRONTENDACTION_RLEFT, FeGarageMain::DeadZone(0.15f)));
    EXPECT_TRUE(turns.empty());
    EXPECT_FALSE(scene.mCameraMoved);
    EXPECT_TRUE(scene.HandleCameraAction(FRONTENDACTION_RRIGHT, FeGarageMain::DeadZone(0.6f)));
    EXPECT_TRUE(scene.mCameraMoved);
    // Once moving, a centred stick is handled: it stops the turn.
    EXPECT_TRUE(scene.HandleCameraAction(FRONTENDACTION_RRIGHT, FeGarageMain::DeadZone(0.1f)));
    ASSERT_EQ(turns.size(), 2u);
    // A turn to the right is a negative speed, hence -0.5 from a stick value of 0.5.
    EXPECT_FLOAT_EQ(turns[0], -0.5f);
    EXPECT_EQ(turns[1], 0.0f);
}

TEST_F(GarageCameras, TheCarStandsOnItsMarkerLiftedByItsRideHeightAndHidesWithoutACar) {
    static bool sRendering = true;
    FeGarageMain scene;
    scene.SetTrackPositionMarker("CarPosition_2");
    FrontEndRenderingCar car(nullptr, 0);
    // No car loaded: hidden.
    scene.UpdateRenderingCarParameters(&car);
    EXPECT_EQ(car.mRendering, 0u);
    // Loads count as finished at once, so one request and one update are enough to give the scene
    // a current car.
    GarageCarLoader::sCalls.mLoad = [](RideInfo*) { return 7; };
    GarageCarLoader::sCalls.mBeginLoading = [] {};
    GarageCarLoader::sCalls.mIsLoaded = [](int) { return true; };
    GarageCarLoader::sCalls.mUnload = [](int) {};
    GarageCarLoader::sCalls.mNotifyLoaded = [] {};
    auto ride = GarageRide(3);
    GarageCarLoader::GetInstance()->LoadRideInfo(ride.get());
    GarageCarLoader::GetInstance()->Update();
    scene.UpdateRenderingCarParameters(&car);
    EXPECT_EQ(car.mRendering, 1u);
    // Without wheel data: wheels at the origin of radius 1.5, so a 1.5 ride height.
    EXPECT_FLOAT_EQ(car.mFloorOffset, 1.5f);
    EXPECT_FLOAT_EQ(car.mPosition.x, 2.0f);
    // The marker's height of 0 plus the ride height less the bias: 1.5 - 0.275 = 1.225.
    EXPECT_FLOAT_EQ(car.mPosition.z, 1.5f - FeGarageMain::kRideHeightBias);
    // The drawing matrix has to carry the same place as the position, or the body would be drawn
    // away from where the car stands.
    EXPECT_FLOAT_EQ(car.mBodyMatrix.v3.x, 2.0f);
    // A package hides it, and shows it again.
    FeGarageMain::sCalls.mSetCarRendering = [](bool on) { sRendering = on; };
    scene.NotificationMessage(0x0AD4BBDCu, nullptr, 0, 0);
    EXPECT_TRUE(scene.IsHiddenByMessage());
    EXPECT_FALSE(sRendering);
    // The car is still loaded, so it is the remembered message that keeps it hidden; a later frame
    // must not bring it back by itself.
    scene.UpdateRenderingCarParameters(&car);
    EXPECT_EQ(car.mRendering, 0u);
    scene.NotificationMessage(0x18883F75u, nullptr, 0, 0);
    scene.UpdateRenderingCarParameters(&car);
    EXPECT_EQ(car.mRendering, 1u);
    // The loader outlives the scene and this fixture does not reset it. It goes before its hooks
    // are cleared, so an unload it asks for on the way out reaches the fake, which knows handle 7.
    GarageCarLoader::Destroy();
    GarageCarLoader::sCalls = GarageCarLoader::Calls{};
}

TEST_F(GarageCameras, AScreenSetUpGlidesTheCameraOnceAndSetsTheOrbitAndTurntable) {
    FeGarageMain scene;
    RecordingOrbit orbit;
    scene.mCameraMover = &orbit;
    FeGarageMain::sCalls.mSetCarPosition = nullptr; // the mover hears of it
    // The scene placed itself before it had this mover, so the marker is set again for the mover
    // to be told the position.
    scene.SetTrackPositionMarker("CarPosition_Main");
    EXPECT_FLOAT_EQ(orbit.mCarPosition.x, 1.0f);
    scene.ApplyScreenSetUp("FeMainMenu.fng");
    ASSERT_EQ(orbit.mGlides, 1);
    // Tilt, heading, distance; focus x, y, z; and the glide's own values.
    EXPECT_FLOAT_EQ(orbit.mAngles.x, 100.0f);
    EXPECT_FLOAT_EQ(orbit.mAngles.y, 45.0f);
    EXPECT_FLOAT_EQ(orbit.mAngles.z, 6.0f);
    EXPECT_FLOAT_EQ(orbit.mFocus.x, 1.0f);
    EXPECT_FLOAT_EQ(orbit.mFocus.z, 3.0f);
    EXPECT_FLOAT_EQ(orbit.mDutch, 2.0f);
    EXPECT_FLOAT_EQ(orbit.mFov, 55.0f);
    EXPECT_FLOAT_EQ(orbit.mDuration, 2.0f);
    EXPECT_FLOAT_EQ(orbit.mDamping, 5.0f);
    EXPECT_EQ(orbit.mOscillations, 3);
    // Both speeds come from the main_0_FeMainMenu row of the vault, not from the camera it names.
    EXPECT_FLOAT_EQ(scene.mOrbitSpeed, 0.25f);
    EXPECT_FLOAT_EQ(scene.mTurntableSpeed, 0.5f);
    EXPECT_FALSE(scene.mFreeCamera);
    scene.ApplyScreenSetUp("FeMainMenu.fng");
    EXPECT_EQ(orbit.mGlides, 1) << "a set-up is applied once";
    // A frame: the automatic orbit and a quarter turn of the turntable in half a second.
    const u16 heading = GetTrackPositionMarker("CarPosition_Main", 0)->mHeading;
    scene.HandleTick("FeMainMenu.fng", 0.5f);
    EXPECT_EQ(orbit.mHRotate, (std::vector<float>{0.25f}));
    // Half a turn per second for half a second is a quarter turn: 65535 * 0.25 = 16383.75, cut to
    // 16383. Taking the difference as a u16 keeps it right even if the heading wraps past its top
    // value.
    EXPECT_EQ(u16(GetTrackPositionMarker("CarPosition_Main", 0)->mHeading - heading), u16(int(65535.0f * 0.25f)));
    // During a take no set-up is applied; without a package the orbit stops.
    ASSERT_TRUE(scene.PlayICECam("FEICECAM_still_shot"));
    // FeOptions has a set-up that has not been applied yet, so without the take this call would
    // have made a second glide.
    scene.ApplyScreenSetUp("FeOptions.fng");
    EXPECT_EQ(orbit.mGlides, 1);
    // Losing the package is acted on even during the take: the applied key is forgotten and the
    // automatic orbit stops.
    scene.ApplyScreenSetUp(nullptr);
    EXPECT_EQ(scene.mAppliedScreenKey, 0u);
    EXPECT_FLOAT_EQ(scene.mOrbitSpeed, 0.0f);
    // The recorder is a local made after the scene and so destroyed before it; the scene must not
    // still point at it in its destructor.
    scene.mCameraMover = nullptr;
}
