// Characters and the manager's stock cars over test cars: the spawn's
// states, the speed message, names, the pool's lending, the emergency car,
// the per-tick service and uselessness, and the respawn marker.
#include "foundation/math/bmath.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/opponents_test_support.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "foundation/base/setting_registry.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace GameplayTest;
using namespace OpponentTest;

// Runs GCharacter and GManager together over test cars, with gameplay collections built in memory
// by the fixture. The tests spawn characters directly, then step them with the manager's service
// call while changing what the world reports: whether a car is loading, how long it has been off
// screen, and whether there is ground. Results are read from the character's state, the pool's
// count, the cars' own flags and the speed messages delivered. The manager is reached through the
// global GManager::mObj, so it has to be installed before any spawn and stay until everything is
// released.
constexpr u32 kTraffic = stringhash32("char_traffic");
constexpr u32 kNamed = stringhash32("char_named");
constexpr u32 kSecond = stringhash32("char_second");
constexpr u32 kMarker = stringhash32("marker_target");
constexpr u32 kZone = stringhash32("marker_zone");
constexpr u32 kFreeRoam = stringhash32("marker_freeroam");

// Kept at file scope because the message handler is a plain function; the count is reset in SetUp.
int sSpeedMessages = 0;
float sSpeedMph = 0.0f;
void RecordSpeed(const MSetTrafficRired& m) {
    ++sSpeedMessages;
    sSpeedMph = m.GetRiredDefault();
}

// Holds the world each test starts from: a loaded gameplay database, an installed manager with an
// empty pool, cars that load at once and ground everywhere. Tests change only the part they are
// about.
class Characters : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        SimTest::StartEvents();
        Verude::Init();
        std::vector<GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        GameplayCollectionSpec traffic = Instance("char_traffic", stringhash32("character"), TemplateBinding::Character);
        // The two keys are GCharacter's kCarTypeKey and kDisplayNameKey. The empty name here and
        // the absent one on char_second give GetName both of its zero cases.
        traffic.mTexts = {{"0xF833C06F", "sedan"}, {"0xBEAB64C5", ""}};
        c.push_back(traffic);
        GameplayCollectionSpec named = Instance("char_named", stringhash32("character"), TemplateBinding::Character);
        named.mTexts = {{"0xF833C06F", "sedan"}, {"0xBEAB64C5", "Racer Name"}};
        c.push_back(named);
        GameplayCollectionSpec second = Instance("char_second", stringhash32("character"), TemplateBinding::Character);
        second.mTexts = {{"0xF833C06F", "pickup"}};
        // Only this character asks for preloading itself, which lets the preload test tell a
        // character's own wish from a forced one.
        second.mBools = {{"ForcePreload", true}};
        c.push_back(second);
        for (const char* m : {"marker_target", "marker_zone", "marker_freeroam"}) {
            GameplayCollectionSpec marker = Instance(m, stringhash32("marker"), TemplateBinding::Marker);
            // Stored in the collection's axis order; the game reads it as x = -20, y = 3, z = 10,
            // which the placement checks below rely on.
            marker.mPosition[0] = 10.0f, marker.mPosition[1] = 20.0f, marker.mPosition[2] = 3.0f;
            marker.mRotation = 90.0f;
            c.push_back(marker);
        }
        // Cars keyed as their car types, so a released car parks under its reserve key.
        for (const char* car : {"sedan", "pickup", "truck"}) {
            GameplayCollectionSpec g;
            g.mName = car;
            c.push_back(g);
        }
        GameplayCollectionSpec activity = Instance("activity_race", stringhash32("activity"), TemplateBinding::Activity);
        activity.mChildren = {kTraffic, kSecond};
        c.push_back(activity);
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = CharacterDefinitions();
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v)}, {"gpcore"});
        GManager::mObj = &mManager;
        mCars.Install();
        // Replaces the collision query in HasGround, so a test can hold a spawn at the ground step
        // through sGround.
        gCharacterCalls.mHasGroundAt = [](const UMath::Vector3&) { return sGround; };
        sGround = true;
        sSpeedMessages = 0;
        mSpeedHandler = Verude::Handler::Create<MSetTrafficRired>(&RecordSpeed, Verude::kPortAIAction, 0x77u); // the car's world id
        // Saved because a test sets the global seed; TearDown puts it back.
        mSeed = bDefaultSeed;
    }
    void TearDown() override {
        // Characters go first, while the manager is still installed, so that lent stock cars
        // return to the pool before the pool is cleared.
        mManager.UnspawnAllCharacters();
        mManager.ClearStockCars();
        Verude::Handler::Destroy(mSpeedHandler);
        // Drops messages a test left undelivered, so they cannot be counted by the next one.
        EventSys::ClearQueues(-1);
        gCharacterCalls = GCharacterCalls();
        bDefaultSeed = mSeed;
        GManager::mObj = nullptr;
        mCars.Uninstall();
        mCars.mCars.clear(); // their attribute accessors go before the database
        Fixture::TearDown();
    }
    // The car made most recently. Taking a parked car from the pool makes none, so this does not
    // change then.
    TestCar* LastCar() { return mCars.mCars.empty() ? nullptr : mCars.mCars.back().get(); }
    int SpeedMessages() {
        // Speed messages are queued, not delivered on the spot; without the flush the count would
        // miss those just sent.
        EventSys::Flush(0);
        return sSpeedMessages;
    }

    static inline bool sGround = true;
    CarWorld mCars;
    Verude::HHANDLER mSpeedHandler = nullptr;
    unsigned mSeed = 0;
};

TEST_F(Characters, AReservedTypeMakesOneParkedCarThatIsLentAndFoundAgain) {
    mManager.ReserveStockCar("sedan");
    mManager.ReserveStockCar("sedan");
    // An empty or null type adds neither a car nor a request.
    mManager.ReserveStockCar("");
    mManager.ReserveStockCar(nullptr);
    ASSERT_EQ(mCars.mCars.size(), 1u) << "one car for a type reserved twice";
    EXPECT_EQ(mManager.GetNumStockCars(), 1u);
    const GVehicleRequest& r = mCars.mRequests[0];
    // A reserved car is asked for with class 4 whatever its type; ObtainCar sets the class again
    // when a character takes it.
    EXPECT_EQ(r.mDriverClass, 4);
    EXPECT_EQ(r.mVehicleKey, Attrib::StringToKey("sedan"));
    EXPECT_EQ(r.mCache, &mManager);
    EXPECT_FALSE(r.mHasRide);
    EXPECT_FALSE(LastCar()->mActive) << "parked deactivated";

    TestCar* parked = LastCar();
    ISimable* taken = mManager.GetStockCar("sedan");
    EXPECT_EQ(taken, parked);
    EXPECT_EQ(mManager.GetStockCar("sedan"), nullptr) << "lent out";
    mManager.ReleaseStockCar(taken);
    EXPECT_EQ(mManager.GetStockCar("sedan"), parked) << "the next take finds it";
    // Put back, so that the counts and the final clearing below include this car.
    mManager.ReleaseStockCar(taken);

    // A refused type is not parked.
    mCars.mRefused.push_back(Attrib::StringToKey("truck"));
    mManager.ReserveStockCar("truck");
    EXPECT_EQ(mManager.GetNumStockCars(), 1u);
    EXPECT_EQ(mManager.GetStockCar("truck"), nullptr);

    // New cars now report that they are loading, so one such car is enough to make the whole pool
    // count as not loaded.
    mCars.mNewCarsLoading = true;
    mManager.ReserveStockCar("pickup");
    EXPECT_FALSE(mManager.StockCarsLoaded());
    LastCar()->mLoading = false;
    EXPECT_TRUE(mManager.StockCarsLoaded());
    mManager.ClearStockCars();
    EXPECT_EQ(mManager.GetNumStockCars(), 0u);
    EXPECT_TRUE(parked->mKilled);
    EXPECT_TRUE(mManager.StockCarsLoaded()) << "an empty pool is loaded";
}

TEST_F(Characters, ACarReleasedOverAParkedOneKillsTheDisplacedCar) {
    mManager.ReserveStockCar("sedan");
    TestCar* parked = LastCar();
    // Has the same key as the parked car, so releasing it lands on the occupied place.
    TestCar other(Attrib::StringToKey("sedan"), 1);
    mManager.ReleaseStockCar(&other);
    EXPECT_TRUE(parked->mKilled) << "owned by nobody otherwise";
    // Taking the car also empties the pool, so the clearing in TearDown does not reach a car that
    // lived on this test's stack.
    EXPECT_EQ(mManager.GetStockCar("sedan"), &other);
    EXPECT_FALSE(other.mKilled);
}

TEST_F(Characters, EmergencyCarsAreLentOnlyOutsideRacesOrInDragRaces) {
    mManager.ReserveStockCar("sedan");
    mManager.ReserveStockCar("pickup");
    {
        // The block limits the status's lifetime: once it ends there is no race, which is the free
        // roam case checked after it.
        GRaceStatus status;
        GRaceFigures grip;
        grip.mType = 6;
        status.SetRaceFigures(grip);
        EXPECT_EQ(mManager.GetRandomEmergencyStockCar(), nullptr) << "a grip race, even with cars parked";
        GRaceFigures drag;
        drag.mType = 16;
        status.SetRaceFigures(drag);
        // A fixed seed makes the random pick repeatable; either car will do, as only the remaining
        // count is checked.
        bDefaultSeed = 5;
        EXPECT_NE(mManager.GetRandomEmergencyStockCar(), nullptr);
        EXPECT_EQ(mManager.GetNumStockCars(), 1u);
    }
    EXPECT_NE(mManager.GetRandomEmergencyStockCar(), nullptr) << "no race status: free roam";
    // The drag race took one of the two cars and free roam the other.
    EXPECT_EQ(mManager.GetRandomEmergencyStockCar(), nullptr) << "none left";
}

TEST_F(Characters, PreloadingReservesTheCarsOfForcedCharacters) {
    LowObject<GCharacter> traffic(kTraffic), second(kSecond);
    mManager.RecursivePreloadCharacterCars(traffic.Get(), false);
    EXPECT_EQ(mManager.GetNumStockCars(), 0u) << "not forced, not ForcePreload";
    mManager.RecursivePreloadCharacterCars(second.Get(), false);
    EXPECT_EQ(mManager.GetNumStockCars(), 1u) << "its ForcePreload";
    // The forced flag overrides the missing ForcePreload, so the sedan joins the pickup already
    // parked.
    mManager.RecursivePreloadCharacterCars(traffic.Get(), true);
    EXPECT_EQ(mManager.GetNumStockCars(), 2u) << "a drag race forces every character";
    EXPECT_NE(mManager.GetStockCar("pickup"), nullptr);
    // Without an activity nothing is reserved again, so the pool ends empty even though the sedan
    // was still parked.
    mManager.PreloadStockCarsForActivity(nullptr);
    EXPECT_EQ(mManager.GetNumStockCars(), 0u) << "cleared first";
}

TEST_F(Characters, ASpawnGoesThroughLoadingAndGroundToDriving) {
    LowObject<GCharacter> c(kTraffic);
    LowObject<GMarker> marker(kMarker);
    // Loading and ground are both held back, so that each wait can be seen and released by itself.
    mCars.mNewCarsLoading = true;
    sGround = false;
    c->Spawn({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 30.0f);
    // Spawn has already run one pass: the car was obtained, but its loading stops the pass at the
    // second state.
    EXPECT_EQ(c->GetState(), GCharacter::kState_CarLoading);
    EXPECT_EQ(mManager.GetNumCharacters(), 1u);
    EXPECT_TRUE(c->GetCharacterFlags() & GCharacter::kFlagAttached);
    ASSERT_NE(LastCar(), nullptr);
    EXPECT_EQ(LastCar()->mDriverClass, 1) << "traffic";
    EXPECT_FLOAT_EQ(c->GetSpawnSpeed(), 30.0f * 0.44703f);
    EXPECT_FLOAT_EQ(c->GetTargetPosition().x, -20.0f) << "the marker's placement";

    mManager.ServicePendingCharacters();
    EXPECT_EQ(c->GetState(), GCharacter::kState_CarLoading);
    LastCar()->mLoading = false;
    // This pass leaves the loading state and goes straight on to the ground check, which fails and
    // leaves the character waiting there.
    mManager.ServicePendingCharacters();
    EXPECT_EQ(c->GetState(), GCharacter::kState_WaitingForGround);
    mManager.ServicePendingCharacters();
    EXPECT_EQ(c->GetState(), GCharacter::kState_WaitingForGround);
    sGround = true;
    mManager.ServicePendingCharacters();
    EXPECT_EQ(c->GetState(), GCharacter::kState_Driving);
    EXPECT_TRUE(LastCar()->mPlaced);
    EXPECT_TRUE(LastCar()->mActive);
    // The car gets metres per second, 13.4109, while the message checked below carries the value
    // converted back to about 30 mph.
    EXPECT_FLOAT_EQ(LastCar()->mRired, 30.0f * 0.44703f);
    EXPECT_EQ(SpeedMessages(), 1);
    EXPECT_NEAR(sSpeedMph, 30.0f, 1e-3f);

    // Kept in a local because Unspawn clears the character's own pointer, and the car's flags are
    // read afterwards.
    TestCar* car = LastCar();
    c->Unspawn();
    EXPECT_EQ(c->GetState(), GCharacter::kState_NotSpawned);
    EXPECT_EQ(mManager.GetNumCharacters(), 0u);
    EXPECT_TRUE(car->mKilled) << "a car of its own is killed";
    EXPECT_EQ(c->GetSpawnedVehicle(), nullptr);
}

// With the fixture's defaults no step has to wait, so the whole path runs inside Spawn. The zero
// speed fails the test for a positive speed, and no message is queued.
TEST_F(Characters, ZeroMphSpawnsAtOnceWithoutASpeedMessage) {
    LowObject<GCharacter> c(kTraffic);
    LowObject<GMarker> marker(kMarker);
    c->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    EXPECT_EQ(c->GetState(), GCharacter::kState_Driving) << "a loaded car on ground spawns in one call";
    EXPECT_EQ(SpeedMessages(), 0);
}

TEST_F(Characters, AStartWithoutTheFrontEndSpawnsUnlessItsDisableSettingIsSet) {
    const SettingRegistration* skipFE = FindSetting("SkipFE");
    ASSERT_NE(skipFE, nullptr) << "registered by the gameplay tests";
    char error[64];
    // The setting is changed through its registered text form, the one ObtainCar sees through
    // SkipFESetting.
    ASSERT_TRUE(skipFE->SetFromText("1", error, sizeof error));
    LowObject<GCharacter> c(kTraffic);
    LowObject<GMarker> marker(kMarker);
    c->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    EXPECT_EQ(c->GetState(), GCharacter::kState_Driving) << "traffic not disabled";
    c->Unspawn();
    SkipFEDisableTraffic = 1;
    c->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    // ObtainCar gives up before looking for any car, so the state stays where Unspawn left it.
    EXPECT_EQ(c->GetState(), GCharacter::kState_NotSpawned) << "no car while traffic is disabled";
    // These settings are globals that the fixture's TearDown does not reset, so they are put back
    // here for later tests.
    SkipFEDisableTraffic = 0;
    ASSERT_TRUE(skipFE->SetFromText("0", error, sizeof error));
}

TEST_F(Characters, NamesComeFromTheDisplayNameAndAnEmptyOneIsZero) {
    LowObject<GCharacter> empty(kTraffic), named(kNamed), missing(kSecond);
    EXPECT_EQ(empty->GetName(), 0u);
    EXPECT_EQ(missing->GetName(), 0u);
    EXPECT_EQ(named->GetName(), bStringHash("Racer Name"));

    // The race keeps its own racer name for a character named 0.
    GRaceStatus status;
    // The character's name hash is 0 here, yet the racer entry must still end up with a name that
    // is not empty.
    GRacerInfo* racer = status.AddRacer(empty.Get());
    ASSERT_NE(racer, nullptr);
    const std::string before = racer->GetName();
    EXPECT_FALSE(before.empty());
}

TEST_F(Characters, AStockCarGoesBackToThePoolOnUnspawn) {
    mManager.ReserveStockCar("sedan");
    TestCar* parked = LastCar();
    LowObject<GCharacter> c(kTraffic);
    LowObject<GMarker> marker(kMarker);
    c->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    // The character's type matches the reserved one, so the pool is served before any new car is
    // made.
    EXPECT_EQ(c->GetSpawnedVehicle(), parked);
    EXPECT_TRUE(c->GetCharacterFlags() & GCharacter::kFlagStockCar);
    EXPECT_EQ(mManager.GetNumStockCars(), 0u);
    EXPECT_EQ(mManager.OnQueryVehicleCache(parked, nullptr), 0) << "a character's stock car is kept";
    c->Unspawn();
    // Parked again, not killed: the stock flag was read before the detach cleared it.
    EXPECT_FALSE(parked->mKilled);
    EXPECT_FALSE(parked->mActive);
    EXPECT_FALSE(c->GetCharacterFlags() & GCharacter::kFlagStockCar);
    EXPECT_EQ(mManager.GetStockCar("sedan"), parked);
    // Returned after the check above took it, so that TearDown clears it with the rest of the
    // pool.
    mManager.ReleaseStockCar(parked);
}

TEST_F(Characters, OfTwoPendingSpawnsOnlyTheFirstCompletesInATick) {
    LowObject<GCharacter> a(kTraffic), b(kNamed);
    LowObject<GMarker> marker(kMarker);
    // Without ground both spawns stop at the same state, so the next tick finds two characters
    // ready to finish.
    sGround = false;
    a->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    b->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    ASSERT_EQ(a->GetState(), GCharacter::kState_WaitingForGround);
    ASSERT_EQ(b->GetState(), GCharacter::kState_WaitingForGround);
    sGround = true;
    mManager.ServicePendingCharacters();
    EXPECT_EQ(a->GetState(), GCharacter::kState_Driving);
    // One completion per service call: the second character is left for the next tick although its
    // ground is there too.
    EXPECT_EQ(b->GetState(), GCharacter::kState_WaitingForGround);
    mManager.ServicePendingCharacters();
    EXPECT_EQ(b->GetState(), GCharacter::kState_Driving);
}

TEST_F(Characters, AHumanCarNearOrAheadKeepsACharacterUseful) {
    LowObject<GCharacter> c(kTraffic);
    LowObject<GMarker> marker(kMarker);
    c->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    TestCar* car = LastCar();
    ASSERT_EQ(c->GetState(), GCharacter::kState_Driving);
    EXPECT_FALSE(c->IsNoLongerUseful()) << "seen on screen";
    // Exactly the limit, which counts as off screen long enough.
    car->mOffscreen = 0.5f;
    EXPECT_TRUE(c->IsNoLongerUseful()) << "no human car at all";

    TestCar human(0, 0);
    // Usefulness looks only at cars in the racers list, so the human car has to be entered there
    // to be seen.
    human.AddToList(VEHICLE_RACERS);
    const struct {
        float mZ;        // the human car's position along z; the character's car is at 0
        float mForward;  // its forward z
        // For z = 99 the squared distance 9801 is under 10000. For z = -150 the distance fails,
        // but the character lies 150 m ahead along the human's forward direction. For z = 150 the
        // same product is -150, so neither test keeps it.
        bool mUseful;
    } cases[] = {{99.0f, 1.0f, true},    // 99 m away, the character behind it
                 {-150.0f, 1.0f, true},  // far, but the character ahead of it
                 {150.0f, 1.0f, false},  // far and the character behind it
                 {-99.0f, -1.0f, true}};
    for (const auto& k : cases) {
        human.mPosition = {0.0f, 0.0f, k.mZ};
        human.mForward = {0.0f, 0.0f, k.mForward};
        EXPECT_EQ(!c->IsNoLongerUseful(), k.mUseful) << k.mZ;
    }
    // The last case left the human near, so it is moved back to the one placement that makes the
    // character useless.
    human.mPosition = {0.0f, 0.0f, 150.0f};
    human.mForward = {0.0f, 0.0f, 1.0f};
    mManager.UnspawnUselessCharacters();
    EXPECT_EQ(c->GetState(), GCharacter::kState_NotSpawned);
    // The list outlives this stack car, so the car is taken off before it goes.
    human.UnList();
}

TEST_F(Characters, AnOffscreenUnspawnWaitsUntilTheCarIsOutOfView) {
    LowObject<GCharacter> c(kTraffic), pending(kNamed);
    LowObject<GMarker> marker(kMarker);
    c->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    TestCar* car = LastCar();
    // The car has no time off screen yet, so this call only marks the character; a later call does
    // the release.
    c->UnspawnWhenOffscreen();
    EXPECT_EQ(c->GetState(), GCharacter::kState_UnspawnOffscreen);
    EXPECT_EQ(c->GetSpawnedVehicle(), car) << "still in view";
    // Any time above zero is enough here, unlike the half second IsNoLongerUseful asks for.
    car->mOffscreen = 0.1f;
    c->UnspawnWhenOffscreen();
    // The state stays at 5 although the car is gone, since it is written after the unspawn.
    EXPECT_EQ(c->GetState(), GCharacter::kState_UnspawnOffscreen);
    EXPECT_EQ(c->GetSpawnedVehicle(), nullptr);
    EXPECT_TRUE(car->mKilled);
    // Keeps the second character at the loading step, where the unspawn does not wait for the car
    // to leave the view.
    mCars.mNewCarsLoading = true;
    pending->Spawn({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, *marker.Get(), 0.0f);
    ASSERT_EQ(pending->GetState(), GCharacter::kState_CarLoading);
    pending->UnspawnWhenOffscreen();
    EXPECT_EQ(pending->GetState(), GCharacter::kState_NotSpawned) << "a car never shown goes at once";
    EXPECT_EQ(mManager.GetNumCharacters(), 0u);
}

TEST_F(Characters, TheVehicleCacheGivesParkedCarsOnlyToTheCinematic) {
    mManager.ReserveStockCar("sedan");
    // Here 0 means the manager keeps the car and 1 that it makes no claim to it, as the next check
    // shows.
    EXPECT_EQ(mManager.OnQueryVehicleCache(LastCar(), nullptr), 0);
    TestCar stranger(0, 1);
    EXPECT_EQ(mManager.OnQueryVehicleCache(&stranger, nullptr), 1) << "not the manager's";
    // Removing a car from the cache also takes it out of the pool.
    mManager.OnRemovedVehicleCache(LastCar());
    EXPECT_EQ(mManager.GetNumStockCars(), 0u);
    EXPECT_STREQ(mManager.GetCacheName(), "GManager");
}

TEST_F(Characters, TheFreeRoamStartMarkerWinsOverTheZoneMarker) {
    mManager.SetZoneMarker(kZone);
    mManager.SetFreeRoamStartMarker(kFreeRoam);
    EXPECT_EQ(mManager.GetRespawnMarker(), kFreeRoam);
    // A key without a collection is passed over, so the zone marker set earlier is used.
    mManager.SetFreeRoamStartMarker(stringhash32("no_such_marker"));
    EXPECT_EQ(mManager.GetRespawnMarker(), kZone) << "a missing collection falls through";
    // From here on the return from the front end counts, and the menu gate marker comes before the
    // zone marker.
    mManager.SetReturnedFromFrontEnd(true);
    mManager.SetMenuGateMarker(kMarker);
    EXPECT_EQ(mManager.GetRespawnMarker(), kMarker);
    // With no gate marker the choice falls to a key built from the track name: "L6R" gives
    // "career_start_L6R", hashed in lower case.
    mManager.SetMenuGateMarker(0);
    gWarpCalls.mLoadedTrackName = [] { return "L6R"; };
    EXPECT_EQ(mManager.GetRespawnMarker(), Attrib::StringToLowerCaseKey("career_start_L6R"));
    // The zone marker now reads as the career start too, no longer as kZone.
    EXPECT_EQ(mManager.GetZoneMarker(), Attrib::StringToLowerCaseKey("career_start_L6R"));
    // The hook is a global set by this test, so it is cleared here.
    gWarpCalls.mLoadedTrackName = nullptr;

    // An existing free roam marker wins again, even with the front end flag still set.
    mManager.SetFreeRoamStartMarker(kFreeRoam);
    UMath::Vector3 position, direction;
    mManager.GetRespawnLocation(position, direction);
    // The collection's (10, 20, 3) comes out as (-20, 3, 10). All three markers share this
    // placement, so these figures check the conversion of axes.
    EXPECT_FLOAT_EQ(position.x, -20.0f);
    EXPECT_FLOAT_EQ(position.y, 3.0f);
    EXPECT_FLOAT_EQ(position.z, 10.0f);
    // The direction must have unit length in the ground plane, and the 90 degree rotation leaves
    // it entirely along x.
    EXPECT_NEAR(direction.x * direction.x + direction.z * direction.z, 1.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f) << "a quarter turn";
    mManager.SetFreeRoamStartMarker(0);
}

} // namespace
