// The hub-world player cars of the game-mode root: building, keeping and
// replacing a slot's car, the vehicle cache's answers, the career start car,
// the damage operations outside gameplay and the destroyed-car flag.
#include "gameplay/career/kerbline_game.h"

#include "data/dal_manager.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/presentation_test_support.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/opponents/opponents.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/events/event.h"
#include "sim/iface/main_calls.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using PresentationSupport::CarListCinematic;
using PresentationSupport::DamageCar;
using PresentationSupport::TestPlayer;

// Exercises the root's hub cars against fake hooks that log into one World. SetUp points the
// global call tables at captureless lambdas, which reach the current World through sHubWorld, and
// TearDown puts the tables back. The tests then call the root or a GHub and compare three things:
// the slot contents, the logged creation requests and the state left on the fake cars. Handles 7,
// 8 and 42 have records that build, while 99 has no record.
constexpr unsigned kCarA = 7, kCarB = 8, kStartCar = 42, kNoRecord = 99;
constexpr u32 kVehicleA = 0xA0A0u, kVehicleB = 0xB0B0u, kVehicleStart = 0x5757u, kRefused = 0xDEADu;

// What the fakes observed. mCars owns each car built until the fixture ends, so a test may still
// read mKilled or mAttachedTo on a car the root has already dropped.
struct World {
    std::vector<std::unique_ptr<DamageCar>> mCars;
    std::vector<GVehicleRequest> mRequests;
    int mCommits = 0;
    int mMiniFrames = 0;
    int mCollects = 0;
    bool mDestroyedFlag = false;
};
// The hooks are plain function pointers and their lambdas cannot capture, so they find the running
// test's World here. It is valid only between SetUp and TearDown.
World* sHubWorld = nullptr;

// Gives each test a fresh root, two local players and a World. The two TestPlayer objects stand
// for player indices 0 and 1, matching the user count of 2 set in SetUp.
class HubCarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimTest::StartEvents();
        Verude::Init();
        sHubWorld = &mWorld;
        Sim::gMainCalls.mCountLocalPlayers = [] { return 2; };
        gCarCalls.mCreateVehicle = [](const GVehicleRequest& r) -> ISimable* {
            // The request is logged before the refusal check, so the request count includes cars
            // that were refused.
            sHubWorld->mRequests.push_back(r);
            if (r.mVehicleKey == kRefused) return nullptr;
            sHubWorld->mCars.push_back(std::make_unique<DamageCar>());
            return sHubWorld->mCars.back().get();
        };
        // Handle 13 has a record whose vehicle key the creator refuses, which separates "no car
        // could be made" from "no record", the case of handle 99.
        gHubCarCalls.mGetCarRecord = [](unsigned handle, GHubCarRecord* out) {
            const u32 key = handle == kCarA       ? kVehicleA
                            : handle == kCarB     ? kVehicleB
                            : handle == kStartCar ? kVehicleStart
                            : handle == 13        ? kRefused
                                                  : 0u;
            if (key == 0) return false;
            out->mVehicleKey = key;
            out->mRideCarType = key ^ 1u;
            out->mCustomization = 3;
            return true;
        };
        gHubCarCalls.mCommitAudioAssets = [] { ++sHubWorld->mCommits; };
        gHubCarCalls.mMiniMainLoop = [] { ++sHubWorld->mMiniFrames; };
        gHubCarCalls.mCollectPhysicsGarbage = [] { ++sHubWorld->mCollects; };
        gCareerCalls.mGetPlayerCarDestroyed = [] { return sHubWorld->mDestroyedFlag; };
        gCareerCalls.mSetPlayerCarDestroyed = [](bool on) { sHubWorld->mDestroyedFlag = on; };
        gTheDALManager.ServeInt(6025, int(kStartCar));
        // The career car starts as -1, so a test that finds another value there knows the root or
        // the hub wrote it.
        gTheDALManager.ServeInt(DALIds::kCareerCar, -1);
        GKerblineGame::Init();
        mGame = GKerblineGame::Get();
    }
    void TearDown() override {
        // The root goes first, while the fakes and sHubWorld are still in place, so a hook called
        // during shutdown still has a World to write to.
        GKerblineGame::Shutdown();
        gTheDALManager.UnserveAll();
        // The tables are global and outlive the test. Left filled, their lambdas would use
        // sHubWorld after it is reset to null.
        gCarCalls = GCarCalls();
        gHubCarCalls = GHubCarCalls();
        gCareerCalls = GCareerCalls();
        Sim::gMainCalls.mCountLocalPlayers = nullptr;
        EventSys::ClearQueues(-1);
        sHubWorld = nullptr;
    }
    // The downcast holds because the fixture's creator makes DamageCar objects only. An empty slot
    // or a dead handle gives null.
    DamageCar* SlotCar(int player) const {
        return static_cast<DamageCar*>(ISimable::FindInstance(mGame->GetPlayerSlotSimable(player)));
    }

    World mWorld;
    TestPlayer mPlayer1{0}, mPlayer2{1};
    GKerblineGame* mGame = nullptr;
};

// Before any car is set, a slot reads as a null simable and kNoCar.
TEST_F(HubCarsTest, TheRootIsTheHubsCarHelper) {
    EXPECT_EQ(GHub::mHubSimHelper, static_cast<GHubSimHelper*>(mGame));
    EXPECT_STREQ(mGame->GetCacheName(), "GKerblineGame");
    EXPECT_EQ(mGame->GetPlayerSlotSimable(0), nullptr);
    EXPECT_EQ(mGame->GetPlayerSlotCar(1), GHubSimHelper::kNoCar);
}

// Follows one slot through three calls: built, kept, replaced. The counters tell the paths apart,
// as a kept car adds no request and no audio commit but still updates the cinematic's list.
TEST_F(HubCarsTest, TheSlotsOwnLiveCarIsKeptWhileTheCinematicsCarListUpdates) {
    CarListCinematic nis;
    mGame->SetPlayerVehicle(0, kCarA, 0);
    DamageCar* first = SlotCar(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mGame->GetPlayerSlotCar(0), kCarA);
    const GVehicleRequest& r = mWorld.mRequests.back();
    EXPECT_EQ(r.mVehicleKey, kVehicleA);
    EXPECT_EQ(r.mDriverClass, 0);
    EXPECT_EQ(r.mFlags, 0x4Bu);
    EXPECT_TRUE(r.mHasRide);
    EXPECT_EQ(r.mSavedCar, kCarA) << "the ride is the saved car's";
    EXPECT_EQ(r.mCache, static_cast<IVehicleCache*>(GManager::mObj));
    EXPECT_EQ(first->mAttachedTo, static_cast<UCOM::IUnknown*>(&mPlayer1));
    EXPECT_TRUE(first->mStaging);
    EXPECT_EQ(mWorld.mMiniFrames, 1);
    EXPECT_EQ(mWorld.mCommits, 1);
    // Two users give two entries, and player 2's empty slot appears as a null handle.
    EXPECT_EQ(nis.mCars, (std::vector<HSIMABLE>{first->GetInstanceHandle(), nullptr}));

    mGame->SetPlayerVehicle(0, kCarA, 0);
    EXPECT_EQ(SlotCar(0), first) << "kept";
    EXPECT_EQ(mWorld.mRequests.size(), 1u);
    EXPECT_EQ(mWorld.mCommits, 1) << "no ECommitAudioAssets";
    EXPECT_EQ(nis.mUpdates, 2);

    // Another car replaces it where it stood, on the ground there (none: 0).
    first->mPosition = UMath::Vector3{10.0f, 4.0f, -3.0f};
    mGame->SetPlayerVehicle(0, kCarB, 0);
    DamageCar* second = SlotCar(0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->mKilled);
    EXPECT_EQ(first->mAttachedTo, nullptr) << "detached from its player";
    EXPECT_EQ(first->mDriverClass, 4);
    EXPECT_FALSE(first->mActive);
    EXPECT_EQ(second->mPosition.x, 10.0f);
    EXPECT_EQ(second->mPosition.y, 0.0f);
    EXPECT_EQ(second->mPosition.z, -3.0f);
    EXPECT_EQ(mWorld.mCommits, 2);
    EXPECT_GE(mWorld.mCollects, 1) << "the old car is collected before the new one is built";
}

// Uses player 1 to show that the start car goes to the slot asked for and that its handle, 42,
// replaces the -1 stored as the career car.
TEST_F(HubCarsTest, TheNoCarHandleBuildsTheCareerStartCarAndStoresIt) {
    mGame->SetPlayerVehicle(1, GHubSimHelper::kNoCar, 0);
    ASSERT_NE(SlotCar(1), nullptr);
    EXPECT_EQ(mWorld.mRequests.back().mVehicleKey, kVehicleStart);
    EXPECT_EQ(mGame->GetPlayerSlotCar(1), kStartCar);
    int careerCar = 0;
    ASSERT_TRUE(gTheDALManager.GetInt(DALIds::kCareerCar, careerCar));
    EXPECT_EQ(careerCar, int(kStartCar));
    EXPECT_EQ(SlotCar(1)->mAttachedTo, static_cast<UCOM::IUnknown*>(&mPlayer2));
}

TEST_F(HubCarsTest, WithoutACarRecordOrACarTheSlotStaysEmpty) {
    // Each pass first builds car 7, so there is an old car to lose, then asks for a handle that
    // yields nothing. The second pass can build car 7 again because the first left the slot empty.
    for (unsigned handle : {kNoRecord, 13u}) {
        mGame->SetPlayerVehicle(0, kCarA, 0);
        DamageCar* old = SlotCar(0);
        mGame->CreateVehicle(0, handle, 0);
        EXPECT_EQ(mGame->GetPlayerSlotSimable(0), nullptr) << handle;
        EXPECT_EQ(mGame->GetPlayerSlotCar(0), GHubSimHelper::kNoCar) << handle;
        EXPECT_TRUE(old->mKilled) << "the old car goes all the same";
    }
    // Two frames for two builds of car 7, one per pass; the failed builds return before the
    // reduced frame.
    EXPECT_EQ(mWorld.mMiniFrames, 2) << "no reduced frame for a car not made";
    mGame->CreateVehicle(5, kCarA, 0);
    mGame->DestroyVehicle(-1, true);
    // Three requests: car 7 twice and the refused handle 13 once. Handle 99 fails at the record
    // and never reaches the creator, and neither do the out-of-range players 5 and -1.
    EXPECT_EQ(mWorld.mRequests.size(), 3u) << "players outside the slots change nothing";
}

// Covers the two ways a slot loses its car without the car being killed. Both slots are filled so
// that clearing one can be seen to leave the other alone.
TEST_F(HubCarsTest, DestroyWithoutDestroyingAndRemovalByTheVehicleSystemClearOnlyTheSlot) {
    mGame->SetPlayerVehicle(0, kCarA, 0);
    mGame->SetPlayerVehicle(1, kCarB, 0);
    DamageCar* car0 = SlotCar(0);
    DamageCar* car1 = SlotCar(1);
    ASSERT_TRUE(car0 && car1);

    mGame->OnRemovedVehicleCache(nullptr);
    EXPECT_EQ(SlotCar(0), car0);
    EXPECT_EQ(SlotCar(1), car1);

    mGame->OnRemovedVehicleCache(car1);
    EXPECT_EQ(SlotCar(0), car0);
    EXPECT_EQ(mGame->GetPlayerSlotSimable(1), nullptr);
    EXPECT_EQ(mGame->GetPlayerSlotCar(1), GHubSimHelper::kNoCar);
    EXPECT_FALSE(car1->mKilled);

    mGame->DestroyVehicle(0, false);
    EXPECT_EQ(mGame->GetPlayerSlotSimable(0), nullptr);
    EXPECT_FALSE(car0->mKilled);
    EXPECT_TRUE(car0->mActive);
    EXPECT_EQ(car0->mAttachedTo, static_cast<UCOM::IUnknown*>(&mPlayer1)) << "the car is not touched";
}

// An asker other than the root. Its own answers play no part, as only its address is compared.
struct OtherCache : IVehicleCache {
    const char* GetCacheName() const override { return "other"; }
    int OnQueryVehicleCache(const IVehicle*, const IVehicleCache*) const override { return 1; }
    void OnRemovedVehicleCache(const IVehicle*) override {}
};

// Checks each ground for the answer in turn: a held car with a foreign asker gives 0, the root as
// asker gives 1, and a car in no slot gives 1.
TEST_F(HubCarsTest, OnlyTheRootsOwnCacheMayTakeAPlayersHubCar) {
    mGame->SetPlayerVehicle(1, kCarA, 0);
    DamageCar stranger;
    OtherCache other;
    EXPECT_EQ(mGame->OnQueryVehicleCache(SlotCar(1), &other), 0);
    EXPECT_EQ(mGame->OnQueryVehicleCache(SlotCar(1), mGame), 1);
    EXPECT_EQ(mGame->OnQueryVehicleCache(&stranger, &other), 1);
    // With one user the query scans slot 0 only, so the car still sitting in slot 1 is no longer
    // held.
    Sim::gMainCalls.mCountLocalPlayers = [] { return 1; };
    EXPECT_EQ(mGame->OnQueryVehicleCache(SlotCar(1), &other), 1) << "player 2 is no user now";
}

// The opponent has real damage, 2.5 against an initial 1.0, so a zero answer can only come from
// the absent damageometer. The same call answers 0.5 during gameplay and 0 again afterwards.
TEST_F(HubCarsTest, DamageOperationsAnswerZeroOutsideGameplay) {
    GOpponentManager::Init();
    GIOpponent* o = GOpponentManager::Get().CreateLocalHuman("p", 1);
    o->SetDamageLevel(2.5f);
    o->SetInitialDamageLevel(1.0f);
    EXPECT_EQ(mGame->GetDamageometer(), nullptr);
    EXPECT_EQ(mGame->GetDamageForResults(o), 0.0f);
    EXPECT_EQ(mGame->TransitionToHubFromRace(o), 0.0f);
    EXPECT_EQ(mGame->TransitionToRaceFromHub(o, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(o->GetDamageLevel(), 2.5f) << "nothing changed";

    mGame->BeginGameplay();
    ASSERT_NE(mGame->GetDamageometer(), nullptr);
    EXPECT_FLOAT_EQ(mGame->GetDamageForResults(o), 0.5f);
    mGame->EndGameplay();
    EXPECT_EQ(mGame->GetDamageometer(), nullptr);
    EXPECT_EQ(mGame->GetDamageForResults(o), 0.0f);
    GOpponentManager::Shutdown();
}

TEST_F(HubCarsTest, OnlyTheFirstLocalPlayersDestroyedCarSetsTheCareerFlag) {
    mGame->BeginGameplay();
    DamageCar playerCar, aiCar;
    // The handler compares the destroyed car with what the first player is driving, not with a
    // slot, so the test sets the player's car directly and leaves the slots empty.
    mPlayer1.mCar = &playerCar;
    MNotifyVehicleDestroyed(aiCar.GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_FALSE(mWorld.mDestroyedFlag) << "an opponent's car";
    MNotifyVehicleDestroyed(nullptr).Send(Verude::kPortGameplay);
    EXPECT_FALSE(mWorld.mDestroyedFlag);
    MNotifyVehicleDestroyed(playerCar.GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_TRUE(mWorld.mDestroyedFlag);
    mGame->EndGameplay();
    // The flag must be lowered by hand first; it is still set from the previous message and would
    // hide whether this one was heard.
    mWorld.mDestroyedFlag = false;
    MNotifyVehicleDestroyed(playerCar.GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_FALSE(mWorld.mDestroyedFlag) << "heard only during gameplay";
}

// The car is attached to player 0 yet slot 0 stays empty, so later slot operations do not touch
// it.
TEST_F(HubCarsTest, TheOpeningRaceCarIsTheStartCarAndNotKeptInASlot) {
    mGame->CreatePlayerCarForDDay();
    ASSERT_EQ(mWorld.mRequests.size(), 1u);
    const GVehicleRequest& r = mWorld.mRequests[0];
    EXPECT_EQ(r.mVehicleKey, kVehicleStart);
    EXPECT_EQ(r.mFlags, 0x4Au);
    EXPECT_EQ(r.mDirection.x, 1.0f);
    EXPECT_EQ(mWorld.mCars[0]->mAttachedTo, static_cast<UCOM::IUnknown*>(&mPlayer1));
    EXPECT_EQ(mGame->GetPlayerSlotSimable(0), nullptr);

    // -1 converts to the same value as kNoCar, so the second call builds nothing and the request
    // count stays at 1.
    gTheDALManager.ServeInt(6025, -1);
    mGame->CreatePlayerCarForDDay();
    EXPECT_EQ(mWorld.mRequests.size(), 1u) << "no start car, no car";
}

TEST_F(HubCarsTest, AMissingMarkerPlacesAtTheDefaultBlock) {
    // The position starts at 5 on each axis, so the zeros below prove that the default block was
    // written and not merely left from initialisation.
    UMath::Vector3 position{5.0f, 5.0f, 5.0f}, direction{};
    GKerblineGame::GetMarkerPosition(0x12345678u, position, direction);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_NEAR(direction.z, 1.0f, 1e-6f);
}

} // namespace

namespace {
// A hub gives every player the career's car at its respawn marker and tells
// the front end; a car set up by a script becomes the career's car, and
// kNoCar asks for the career's own.
TEST_F(HubCarsTest, AHubPutsTheCareersCarIntoEveryPlayersSlot) {
    // Replaces the -1 from SetUp, so the hub finds car 7 as the career's car.
    ASSERT_TRUE(gTheDALManager.ServeInt(DALIds::kCareerCar, int(kCarA)));
    std::vector<int> told;
    // The handler takes a plain function pointer, so the lambda reaches the local vector through
    // this static pointer.
    static std::vector<int>* sTold;
    sTold = &told;
    // Each notice is packed into one number, car handle times 10 plus player index: car 7 gives 70
    // for player 0 and 71 for player 1, which checks the order as well.
    const Verude::HHANDLER h = Verude::Handler::Create<MHubCarChanged>(
        +[](const MHubCarChanged& m) { sTold->push_back(int(m.GetCarHandle()) * 10 + m.GetPlayerIndex()); },
        Verude::kPortFrontend, 0);
    GHub hub(0x1234u);
    hub.UpdateCars();
    EventSys::Flush(0);
    EXPECT_EQ(mGame->GetPlayerSlotCar(0), kCarA);
    EXPECT_EQ(mGame->GetPlayerSlotCar(1), kCarA);
    EXPECT_EQ(told, (std::vector<int>{int(kCarA) * 10, int(kCarA) * 10 + 1}));

    hub.SetupPlayerCar(kCarB, 0);
    EXPECT_EQ(mGame->GetPlayerSlotCar(0), kCarB);
    int career = 0;
    ASSERT_TRUE(gTheDALManager.GetInt(DALIds::kCareerCar, career, 0));
    EXPECT_EQ(career, int(kCarB)) << "the script's car is the career's car from now on";
    // Slot 1 still holds car 7 here. It changes to car 8, the career car just stored by the
    // script's call, and not to the start car 42.
    hub.SetupPlayerCar(GHubSimHelper::kNoCar, 1);
    EXPECT_EQ(mGame->GetPlayerSlotCar(1), kCarB) << "none asks for the career's car";
    Verude::Handler::Destroy(h);
}
} // namespace
