// The race activities, the front end's activity and the local player, over
// a fake car that offers the interfaces they ask of a car.
#include "anim/anim_player.h"
#include "anim/nis_activity.h"
#include "anim/vehicle_test_support.h"
#include "camera/camera.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ui/fe_manager.h"
#include "game/fe_sim_activity.h"
#include "game/local_player.h"
#include "game/quick_game.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/opponents.h"
#include "gameplay/race_status.h"
#include "input/game_device.h"
#include "input/input_test_support.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "physics/vehicle/vehicle_format.h"
#include "render/view.h"
#include "save/save_startup.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AnimTest::FakeCar;

// The linked subsystems' player counts stay installed: the activities read them.
class GameFixture : public SimTest::SimFixture {
protected:
    // The base set-up runs first and the installed main calls are copied over whatever it left in
    // gMainCalls. The rest puts global state back to a known start, since profiles, opponents,
    // served values and animation lists are shared by all tests in the process.
    void SetUp() override {
        SimTest::SimFixture::SetUp();
        Sim::gMainCalls = mInstalledCalls.mMain;
        Verude::Init();
        UserProfile::Init();
        GOpponentManager::Get().RemoveAllOpponents();
        gTheDALManager.UnserveAll();
        // A lambda without captures reading a static flag, so a test can hold or release the
        // loading by changing sTrackLoading between frames.
        QuickGame::sIsTrackLoading = [] { return sTrackLoading; };
        sTrackLoading = false;
        LoadingScreenBase::mAllowLoadingScreenToExit = true;
        FEngHud::sShouldCreateHUD = true;
        AnimDirectory::Clear();
        CAnimCandidateData::Clear();
        CAnimPlayer::Clear();
        Tweak_EnableNISMomements = true;
        // The time handlers read the first view's camera. With this mover attached that is
        // mCamera, and its multiplier of 1 lets each test begin at normal speed.
        View::sViews[EVIEW_PLAYER1].AttachGameCameraMover(&mMover);
        mCamera.SetSimTimeMultiplier(1.0f);
    }
    // The view holds a pointer to mMover, which dies with the fixture after this call, so it is
    // taken off the view here. The package in control is cleared too, as one left set would pause
    // input in a later test.
    void TearDown() override {
        View::sViews[EVIEW_PLAYER1].UnattachGameCameraMover(&mMover);
        cFEng::Get().SetPackageInControl(nullptr);
        SimTest::SimFixture::TearDown();
        gTheDALManager.UnserveAll();
    }
    // Copies the list as it stands now; the pointers are good only until the players are
    // destroyed, so tests fetch it again after a new start. The downcast relies on each local
    // player here being a LocalPlayer.
    static std::vector<LocalPlayer*> Players() {
        std::vector<LocalPlayer*> out;
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL)) out.push_back(static_cast<LocalPlayer*>(p));
        return out;
    }
    // The cast goes down from the state manager interface and is not checked, so this may be used
    // only while the game state is a QuickGame. FESimActivity tests use the activity's own static
    // pointer instead.
    static QuickGame* Game() {
        return static_cast<QuickGame*>(UCOM::QueryInterface<Sim::IStateManager>(UTL::Singleton<IGameState>::Get()));
    }
    // Frames until the race runs or max frames pass.
    static void RunToRunning(int max = 100) {
        // Gives up without failing when max is reached, so the caller's next expectations have to
        // notice a race that did not start.
        for (int i = 0; i < max && Sim::GetState() != Sim::kStateRunning; ++i) Frame(Sim::kTickStep);
    }

    static inline bool sTrackLoading = false;
    // A mover of no view with a camera of its own, put on player 1's view by hand.
    struct OwnCameraMover : ICameraMover {
        explicit OwnCameraMover(Camera* camera) : ICameraMover(CM_NONE_TYPE, -1, camera) {}
        void Enable() override {}
        void Disable() override {}
    };
    Camera mCamera;
    // Declared after mCamera because it is built from the camera's address; members are destroyed
    // in reverse, so the mover also goes before the camera it points to.
    OwnCameraMover mMover{&mCamera};
};

// ---- QuickGame ------------------------------------------------------------------

TEST_F(GameFixture, QuickGameWaitsForStreamingThenLoadsInTenStepsAndMakesThePlayers) {
    // The served 2 is what brings a second player; tests that serve nothing here get one.
    gTheDALManager.ServeInt(14026, 2);
    sTrackLoading = true;
    Sim::Init(UCrc32("QuickGame"), false);
    // Twenty frames pass with the track still loading, and neither the loading step nor the player
    // list may move.
    for (int i = 0; i < 20; ++i) Frame(Sim::kTickStep);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLoadingStep(), 0);
    EXPECT_TRUE(Players().empty());

    sTrackLoading = false;
    LoadingScreenBase::mAllowLoadingScreenToExit = false; // step 9 holds
    // Thirty frames are more than the steps need, so stopping at 9 shows the hold and not a lack
    // of time. mDoneLoading is already true at that point, before the screen is allowed to exit.
    for (int i = 0; i < 30; ++i) Frame(Sim::kTickStep);
    EXPECT_EQ(Game()->GetLoadingStep(), 9);
    EXPECT_TRUE(LoadingScreenBase::mDoneLoading);
    LoadingScreenBase::mAllowLoadingScreenToExit = true;
    RunToRunning();
    EXPECT_EQ(Game()->GetLoadingStep(), 11);
    EXPECT_EQ(Sim::GetState(), Sim::kStateRunning);

    std::vector<LocalPlayer*> players = Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0]->GetRenderPort(), 1);
    // The second player has settings of its own, index 1, but no view: its render port is -1.
    EXPECT_EQ(players[1]->GetRenderPort(), -1);
    EXPECT_EQ(players[0]->GetSettingsIndex(), 0);
    EXPECT_EQ(players[1]->GetSettingsIndex(), 1);
    ASSERT_EQ(GOpponentManager::Get().GetCount(), 2);
    // The opponents are entered in the order of the players, so the same index finds both.
    EXPECT_EQ(GOpponentManager::Get().GetOpponent(0)->GetPlayer(), players[0]);
    EXPECT_EQ(GOpponentManager::Get().GetOpponent(1)->GetPlayer(), players[1]);
    EXPECT_TRUE(GOpponentManager::Get().GetOpponent(1)->IsHuman());
}

TEST_F(GameFixture, QuickGameGatesTheSimulationAndInput) {
    // Game() casts to QuickGame, so the activity made under this name has to be one as well.
    Sim::Init(UCrc32("CareerGame"), false);
    RunToRunning();
    QuickGame* game = Game();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->CanSimulate());
    EXPECT_FALSE(game->ShouldPauseInput());

    cFEng::Get().SetPackageInControl(GetLoadingScreenPackageName());
    EXPECT_TRUE(game->ShouldPauseInput()) << "a loading screen in control pauses input while the race runs";
    EXPECT_TRUE(game->CanSimulate());
    cFEng::Get().SetPackageInControl(nullptr);

    GRaceStatus status;
    // Setting the flag on this local status is enough for the game to see it, so the status has to
    // outlive the checks below.
    status.mModelsLoading = true;
    EXPECT_FALSE(game->CanSimulate());
    // CanSimulate answers from the flag at once, but the simulation's state becomes 4 only when a
    // frame runs. The input check comes after that frame for the same reason.
    Frame(Sim::kTickStep);
    EXPECT_EQ(Sim::GetState(), 4);
    EXPECT_TRUE(game->ShouldPauseInput());
    status.mModelsLoading = false;

    // Each hold on its own.
    GManager::Init("GLOBAL\\GAMEPLAY.BIN");
    // GManager::Init has to come before this table, because the warp row takes the address of a
    // member of GManager::mObj. A row fills either mFlag or mCount, and the loop picks the one
    // that is not null.
    struct Hold {
        const char* mName;
        bool* mFlag;
        int* mCount = nullptr; // a count held at 1 instead of a flag
    } holds[] = {{"cop camera idle", &TrackCopCameraMover_IdleSim},
                 {"front-end movie", &FEAnyMovieScreen::sIsMoviePlaying},
                 {"warp pending", &GManager::mObj->mWarpPending},
                 {"paused", nullptr, &DALPauseStates::mPauseRequest}};
    // Each hold is set, checked, cleared and checked again, so only one is active at a time. If
    // clearing one did not free the game, the failure would carry that hold's name.
    for (const Hold& h : holds) {
        if (h.mFlag) *h.mFlag = true;
        else *h.mCount = 1;
        EXPECT_FALSE(game->CanSimulate()) << h.mName;
        if (h.mFlag) *h.mFlag = false;
        else *h.mCount = 0;
        EXPECT_TRUE(game->CanSimulate()) << h.mName;
    }

    // Made by hand instead of by the game, so this test must also release it.
    Sim::IActivity* nis = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    ASSERT_NE(nis, nullptr);
    EXPECT_FALSE(game->CanSimulate()) << "a cinematic that is not loaded holds the race";
    // The scene name matches nothing on purpose: the load is refused, and the race must not wait
    // for a cinematic that will not come.
    static_cast<NISActivity*>(UTL::Singleton<INIS>::Get())->Load(NIS::kIntro, "NoSuchScene", 0, true);
    EXPECT_TRUE(game->CanSimulate()) << "a refused cinematic counts as loaded";
    Frame(Sim::kTickStep);
    EXPECT_TRUE(game->ShouldPauseInput()) << "a cinematic that hides the HUD pauses input";
    nis->Release();
}

TEST_F(GameFixture, GameBreakerSlowsTimeAndACinematicSnapsItBack) {
    Sim::Init(UCrc32("QuickGame"), false);
    RunToRunning();
    QuickGame* game = Game();
    std::vector<LocalPlayer*> players = Players();
    ASSERT_EQ(players.size(), 1u);
    FakeCar* car = new FakeCar;
    car->mSpeed = 20.0f; // 44.7 mph
    ASSERT_TRUE(players[0]->Attach(static_cast<ISimable*>(car)));
    ASSERT_TRUE(players[0]->ToggleGameBreaker());

    float scale = 1.0f, t = 0.0f;
    // Each result is fed back as the next current scale, as the simulation would do. From 1 to
    // 0.25 at 2 per second takes 0.75 / 2 = 0.375 s; the limit of one second keeps a scale that
    // does not fall from looping for ever.
    while (scale > 0.25f && t < 1.0f) {
        scale = game->OnManageTime(Sim::kTickStep, scale);
        t += Sim::kTickStep;
    }
    // Compared exactly, because the ramp has to stop on 0.25 and not step past it by part of a
    // tick.
    EXPECT_EQ(scale, 0.25f);
    EXPECT_NEAR(t, 0.375f, 0.02f);
    EXPECT_TRUE(game->InGameBreaker());

    ASSERT_TRUE(players[0]->ToggleGameBreaker()); // off: back at 0.5 per second
    // One call of a whole second adds 0.5, from 0.25 to 0.75. The next would reach 1.25 and is
    // limited to 1.
    scale = game->OnManageTime(1.0f, scale);
    EXPECT_FLOAT_EQ(scale, 0.75f);
    scale = game->OnManageTime(1.0f, scale);
    EXPECT_FLOAT_EQ(scale, 1.0f);

    // With the slow motion off and the scale at 1, the camera alone decides. Its 0.001 is raised
    // to the floor of 0.01, and the result comes in one call, without a ramp.
    mCamera.SetSimTimeMultiplier(0.001f);
    EXPECT_FLOAT_EQ(game->OnManageTime(Sim::kTickStep, 1.0f), 0.01f);
    mCamera.SetSimTimeMultiplier(1.0f);

    // Slow motion is on again when the cinematic appears. One tick from 0.3 then has to give 1,
    // where the usual half a second's worth per second would barely move it.
    ASSERT_TRUE(players[0]->ToggleGameBreaker());
    game->OnManageTime(0.1f, 1.0f);
    Sim::IActivity* nis = Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    EXPECT_FLOAT_EQ(game->OnManageTime(Sim::kTickStep, 0.3f), 1.0f);
    nis->Release();
    // Detached before the delete, so that the player does not keep a pointer to a car that is
    // gone.
    players[0]->Detach(static_cast<ISimable*>(car));
    delete car;
}

TEST_F(GameFixture, FESimActivityMakesOnePlayerAndFollowsASlowCameraAtOnce) {
    Sim::Init(UCrc32("FESimActivity"), false);
    // Enough frames for the state handler to pass 0 and 1; the player is made in the second of
    // these.
    for (int i = 0; i < 3; ++i) Frame(Sim::kTickStep);
    ASSERT_NE(FESimActivity::sFESimActivity, nullptr);
    std::vector<LocalPlayer*> players = Players();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->GetRenderPort(), 1);
    EXPECT_EQ(players[0]->GetSettingsIndex(), 0);
    FESimActivity* fe = FESimActivity::sFESimActivity;
    // The camera's multiplier and the scale it must give: 0.3 passes through, 0.001 is raised to
    // 0.01, and 2 is cut to 1.
    struct Case {
        float mCamera, mScale;
    } cases[] = {{0.3f, 0.3f}, {0.001f, 0.01f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
    for (const Case& c : cases) {
        mCamera.SetSimTimeMultiplier(c.mCamera);
        // The current scale passed in is 1 in every case, so a 0.3 returned by a single call shows
        // that nothing is ramped here.
        EXPECT_FLOAT_EQ(fe->OnManageTime(Sim::kTickStep, 1.0f), c.mScale) << c.mCamera;
    }
    EXPECT_FALSE(fe->ShouldPauseInput());
    fe->UnloadSimCar(); // no car: nothing happens
}

// The dyno's car as the car factory would make it: its controls, its
// deactivation and its death counted.
class DynoCar : public FakeCar, public IInput {
public:
    // Handing the car to the IInput base makes the interface findable by a query on the car, which
    // is how LoadSimCar reaches the brake.
    DynoCar() : IInput(this) {}
    void ClearInput() override {}
    float GetControlBrake() const override { return mBrake; }
    float GetControlGas() const override { return 0.0f; }
    float GetControlSteering() const override { return 0.0f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    void SetControlBrake(float b) override { mBrake = b; }
    // Only counts, so the test can tell one unloading from two.
    void Deactivate() override { ++mDeactivations; }
    float mBrake = 0.0f;
    int mDeactivations = 0;
};

// Stands in for the car factory. The hook is a plain function pointer and cannot carry an object,
// so what it hands out and what it was given live in statics; these outlast a test, which
// therefore sets sCar before each use.
struct DynoCarMade {
    static inline DynoCar* sCar = nullptr; // what the factory hands out; null makes none
    static inline const IVehicleCache* sCache = nullptr;
    static inline UMath::Vector3 sPosition{}, sDirection{};
    static inline u32 sFlags = 0;
    static inline const RideInfo* sRide = nullptr;
    static ISimable* Create(const Attrib::Gen::pvehicle&, RideInfo* ride, const Physics::Info::PerformanceMatching*,
                            IVehicleCache* cache, const UMath::Vector3& position, const UMath::Vector3& direction,
                            u32 flags) {
        // Recorded even when sCar is null, before the result is known.
        sCache = cache, sPosition = position, sDirection = direction, sFlags = flags, sRide = ride;
        return sCar;
    }
};

TEST_F(GameFixture, TheDynosCarStandsBrakedWithThePlayerAtItsWheelUntilItIsUnloaded) {
    Sim::Init(UCrc32("FESimActivity"), false);
    for (int i = 0; i < 3; ++i) Frame(Sim::kTickStep);
    FESimActivity* fe = FESimActivity::sFESimActivity;
    ASSERT_NE(fe, nullptr);
    std::vector<LocalPlayer*> players = Players();
    ASSERT_EQ(players.size(), 1u);
    const Attrib::Gen::pvehicle vehicle(0u, 0);
    // Any address that is not null will do: only the pointer's value is compared, and nothing
    // reads through it.
    auto* ride = reinterpret_cast<RideInfo*>(&players); // passed on, never read here

    // Saved because sCalls is shared by the whole process. All checks from here to the restoring
    // line are EXPECTs, which do not leave the test, so a failed one still lets the hook be put
    // back.
    const FESimActivity::Calls saved = FESimActivity::sCalls;
    // The empty initialiser leaves mCreateCar null, which is the early return this first call
    // checks.
    FESimActivity::sCalls = {};
    EXPECT_EQ(fe->LoadSimCar(vehicle, ride, nullptr), nullptr) << "no factory, no car";
    FESimActivity::sCalls.mCreateCar = &DynoCarMade::Create;
    DynoCarMade::sCar = nullptr;
    EXPECT_EQ(fe->LoadSimCar(vehicle, ride, nullptr), nullptr) << "a car that cannot be built";
    // The factory was called but gave null, so LoadSimCar returned before attaching anything to
    // the player.
    EXPECT_EQ(players[0]->GetSimable(), nullptr);

    // Owned by the test: killing it is only counted, so the object can still be inspected after
    // unloading and is deleted at the end.
    auto* car = new DynoCar;
    DynoCarMade::sCar = car;
    EXPECT_EQ(fe->LoadSimCar(vehicle, ride, nullptr), static_cast<ISimable*>(car));
    // Both sides are compared as the same base type, since a base of a class with several may lie
    // at another address than the object itself.
    EXPECT_EQ(DynoCarMade::sCache, static_cast<const IVehicleCache*>(fe));
    EXPECT_EQ(DynoCarMade::sFlags, 0xC2u);
    EXPECT_EQ(DynoCarMade::sRide, ride);
    EXPECT_FLOAT_EQ(DynoCarMade::sPosition.x, -1.5f);
    // The height query finds nothing without a loaded world, so y keeps its 0; with ground found
    // it would be that height plus 1.
    EXPECT_FLOAT_EQ(DynoCarMade::sPosition.y, 0.0f) << "no world under it: not lifted";
    EXPECT_FLOAT_EQ(DynoCarMade::sDirection.x, 1.0f);
    EXPECT_EQ(players[0]->GetSimable(), static_cast<ISimable*>(car));
    EXPECT_EQ(car->mBrake, 1.0f) << "standing still";

    fe->UnloadSimCar();
    EXPECT_EQ(players[0]->GetSimable(), nullptr);
    EXPECT_EQ(car->mDeactivations, 1);
    EXPECT_EQ(car->mKills, 1);
    // The first unloading detached the car, so the player's simable is null and this call returns
    // early. The kill count staying at 1 proves it.
    fe->UnloadSimCar(); // the player drives nothing now
    EXPECT_EQ(car->mKills, 1);
    FESimActivity::sCalls = saved;
    delete car;
}

// ---- LocalPlayer ----------------------------------------------------------------

TEST_F(GameFixture, TwoUsersGetNoGameBreakerAndSplitScreenHuds) {
    GRaceStatus status;
    // The parameters keep hold of this record, so writing its race type inside the loop changes
    // the race they describe without building them anew.
    GRaceIndexData index{};
    GRaceParameters params(0, &index); // no collection: the index record is the race
    gTheDALManager.ServeInt(14026, 2);
    // A variant and the HUD type each player must get; 0 stands for a player without a HUD.
    // Variants 1 and 9 give 3 and 4, variants 6 and 7 give 5 and 6, and the last two give none.
    struct Case {
        int mVariant, mFirst, mSecond;
    } cases[] = {{1, 3, 4}, {9, 3, 4}, {6, 5, 6}, {7, 5, 6}, {0, 0, 0}, {11, 0, 0}};
    for (const Case& c : cases) {
        index.mRaceType = s8(GRace::TypeFromVariant(c.mVariant, 0));
        // Each case starts and shuts down a simulation of its own, so no HUD or player from the
        // row before can satisfy a check.
        Sim::Init(UCrc32("QuickGame"), false);
        RunToRunning();
        std::vector<LocalPlayer*> players = Players();
        ASSERT_EQ(players.size(), 2u);
        // Gameplay begins roaming; the race is set afterwards, and the HUDs follow it.
        status.SetRaceParameters(&params);
        for (LocalPlayer* p : players) p->ResetHudType();
        EXPECT_EQ(players[0]->GetHud() ? players[0]->GetHud()->GetHudType() : 0, c.mFirst) << c.mVariant;
        EXPECT_EQ(players[1]->GetHud() ? players[1]->GetHud()->GetHudType() : 0, c.mSecond) << c.mVariant;
        FakeCar* car = new FakeCar;
        // 40 m/s is about 89 mph, twice the speed at which the single player's slow motion is
        // granted above. The refusal therefore comes from there being two players and not from a
        // slow car.
        car->mSpeed = 40.0f;
        players[0]->Attach(static_cast<ISimable*>(car));
        EXPECT_FALSE(players[0]->CanDoGameBreaker());
        EXPECT_FALSE(players[0]->ToggleGameBreaker());
        players[0]->Detach(static_cast<ISimable*>(car));
        delete car;
        Sim::Shutdown();
    }
}

TEST_F(GameFixture, TheChargeStaysWithinZeroAndOneAndABrokenModifierLeavesIt) {
    Sim::Init(UCrc32("QuickGame"), false);
    RunToRunning();
    // at() throws on an empty list, so a race without players fails the test instead of reading
    // past the end.
    LocalPlayer* p = Players().at(0);
    FakeCar* car = new FakeCar;
    car->mSpeed = 50.0f; // 112 mph: recharging
    p->Attach(static_cast<ISimable*>(car));
    // Five is far more than a full charge holds, so this and the matching loss below land exactly
    // on the two limits.
    p->ChargeGameBreaker(5.0f);
    EXPECT_EQ(p->GetGameBreakerCharge(), 1.0f);
    p->ChargeGameBreaker(-5.0f);
    EXPECT_EQ(p->GetGameBreakerCharge(), 0.0f);
    // A hundred seconds of recharging in all, which has to stop at 1 and not add up beyond it.
    for (int i = 0; i < 10; ++i) p->DoGameBreaker(10.0f, 10.0f);
    EXPECT_EQ(p->GetGameBreakerCharge(), 1.0f);
    ASSERT_TRUE(p->ToggleGameBreaker());
    // One long step drains far more than is left; the charge has to end at 0, not below.
    p->DoGameBreaker(100.0f, 100.0f);
    EXPECT_EQ(p->GetGameBreakerCharge(), 0.0f);
    EXPECT_FALSE(p->InGameBreaker()) << "an empty charge ends the slow motion";

    p->ResetGameBreaker(false);
    // The charge was at 0, so this makes it exactly half. From the middle, a division by zero
    // would show in either direction: the limits would turn it into 0 or 1.
    p->ChargeGameBreaker(0.5f);
    p->SetGameBreakerModifier(2.0f); // recharging would divide by zero
    p->DoGameBreaker(1.0f, 1.0f);
    EXPECT_EQ(p->GetGameBreakerCharge(), 0.5f);
    p->SetGameBreakerModifier(0.0f); // draining would divide by zero
    // Draining happens only in slow motion, so it has to be on for the zero modifier to matter.
    ASSERT_TRUE(p->ToggleGameBreaker());
    p->DoGameBreaker(1.0f, 1.0f);
    EXPECT_EQ(p->GetGameBreakerCharge(), 0.5f);
    p->Detach(static_cast<ISimable*>(car));
    delete car;
}

// Adds a scripted pad to the game fixture, so that the local player has a real GameDevice whose
// motor can be asked what it does. The pad is set up before a test starts the simulation and taken
// down after it has ended.
class PlayerRumble : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // No player has a pad until a start gives one: the race starter's, here.
        FEManager::SetPlayersJoystickPort(0, 0);
        mInput.Load({});
        // An idle pad: no button is held, so whatever rumbles comes from the car's reports.
        mInput.Script("0 0 buttons=none\n");
        mInput.Run(1);
    }
    void TearDown() override {
        FEManager::SetPlayersJoystickPort(0, -1);
        // Global and set by a test; cleared here so that a test that stopped early does not force
        // rumble in the next.
        bForceRumbleOn = false;
        Sim::Shutdown(); // the players let go of the devices' rumble first
        mInput.Down();
        GameFixture::TearDown();
    }
    // The input fixture is a test class itself and is used as a member, since the base is already
    // taken. It needs an empty TestBody to be built at all, and the wrappers and using lines make
    // its protected functions callable from here.
    struct Input : InputTest::Fixture {
        void TestBody() override {}
        void Run(int f) { RunTo(f); }
        void Down() { TearDown(); }
        using InputTest::Fixture::Load;
        using InputTest::Fixture::Script;
    } mInput;
};

TEST_F(PlayerRumble, WorldHitsAboveTheStoredSpeedRumbleCarHitsAndSlowHitsDoNot) {
    Sim::Init(UCrc32("QuickGame"), false);
    RunToRunning();
    LocalPlayer* p = Players().at(0);
    EXPECT_EQ(p->GetControllerPort(), 0);
    EXPECT_EQ(p->GetRenderPort(), 1);
    // The cast is not checked: it relies on device 0 being the pad that the fixture set up.
    GameDevice* device = static_cast<GameDevice*>(IOModule::GetIOModule()->GetDevice(0));
    ASSERT_NE(device, nullptr);
    FakeCar* car = new FakeCar;
    p->Attach(static_cast<ISimable*>(car));
    // Speed before the hit, what was hit, the global force switch, the player's own setting, and
    // whether the motor must run. The last row shows the force switch overruling a setting that is
    // off.
    struct Case {
        float mStoredSpeed;
        Sim::Collision::Info::Kind mKind;
        bool mForce, mRumbleSetting, mRumbles;
    } cases[] = {
        {10.0f, Sim::Collision::Info::kWorld, false, true, true},
        {10.0f, Sim::Collision::Info::kGround, false, true, true},
        {2.0f, Sim::Collision::Info::kWorld, false, true, false},  // below 2.24 m/s
        {10.0f, Sim::Collision::Info::kObject, false, true, false}, // another car
        {10.0f, Sim::Collision::Info::kWorld, false, false, false}, // rumble off in the settings
        {10.0f, Sim::Collision::Info::kWorld, true, false, true},
    };
    for (const Case& c : cases) {
        // Stops what the row before started; otherwise a row expecting stillness could fail on the
        // earlier row's vibration.
        device->ResetEffects();
        device->ResumeEffects();
        bForceRumbleOn = c.mForce;
        p->GetSettings()->SetRumbleOn(c.mRumbleSetting);
        car->mVelocity = UMath::Vector3{c.mStoredSpeed, 0, 0};
        // Stores the car's speed for the hit that follows, so it has to run while the velocity is
        // still the row's.
        p->DoFFB();
        // With the current velocity at 0, only the stored speed can cause rumble. The 10 m/s rows
        // pass the limit of 2.24 m/s, about 5 mph, and the 2 m/s row does not.
        car->mVelocity = UMath::Vector3{0, 0, 0}; // stopped by the hit
        Sim::Collision::Info info;
        info.SetType(c.mKind);
        // Names the player's own car as a party to the hit, through the same handle the player can
        // compare with.
        info.mObjA = car->GetInstanceHandle();
        p->OnCollision(info);
        EXPECT_EQ(device->IsVibrating(), c.mRumbles) << c.mStoredSpeed << " kind " << int(c.mKind);
    }
    p->GetSettings()->SetRumbleOn(true);
    p->Detach(static_cast<ISimable*>(car));
    delete car;
}

// A car that offers what the driving reports read: the pad's input, a
// chassis of four wheels, an engine with nitrous and a gearbox, and the
// human driver's AI switch.
class DrivenCar : public FakeCar, public IInput, public IChassis, public IEngine, public ITransmission, public IHumanAI {
public:
    // Each interface base is given the car, so a query on any part of it can find the others, as
    // the driving reports need.
    DrivenCar() : IInput(this), IChassis(this), IEngine(this), ITransmission(this), IHumanAI(this) {}
    // Set by the table: 2 in the drag car's row and 0 in the others.
    int GetDriverStyle() const override { return mStyle; }
    // IInput
    void ClearInput() override {}
    float GetControlBrake() const override { return 0.0f; }
    float GetControlGas() const override { return 1.0f; }
    float GetControlSteering() const override { return 0.3f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    // IChassis: four loaded wheels on the ground, each with the slip ratio,
    // slip angle and digression set below.
    float GetWheelTraction(unsigned) const override { return 1.0f; }
    // All wheels answer alike, since the index is ignored; one number in a row thus changes the
    // whole car.
    float GetWheelSlipRatio(unsigned) const override { return mSlipRatio; }
    float GetWheelDynamicSlipAngle(unsigned) const override { return mSlipAngle; }
    // The two limits for sideways slip. The table's angle is either 0, below both, or 1, above
    // both, so no row depends on their exact values.
    float GetWheelEdgeOfControlSlipAngleLow(int) const override { return 0.17f; }
    float GetWheelEdgeOfControlSlipAngleHigh(int) const override { return 0.26f; }
    float GetDragBoost() const override { return 0.0f; }
    // The same number as FeedbackTrace::kWheels, so in the traced rounds the line has room for all
    // of them.
    unsigned GetNumWheels() const override { return 4; }
    const UMath::Vector3& GetWheelPos(unsigned) const override { return mPosition; }
    const UMath::Vector3& GetWheelLocalPos(unsigned) const override { return mPosition; }
    UMath::Vector3 GetWheelCenterPos(unsigned) const override { return mPosition; }
    float GetWheelLoad(unsigned) const override { return 3000.0f; }
    float GetWheelRoadHeight(unsigned) const override { return 0.0f; }
    // Grounded and loaded at all times, so no row stays still merely because a wheel is in the
    // air.
    bool IsWheelOnGround(unsigned) const override { return true; }
    float GetCompression(unsigned) const override { return 0.1f; }
    float GuessCompression(unsigned, float) const override { return 0.1f; }
    float GetWheelSlip(unsigned) const override { return 0.0f; }
    float GetToleratedSlip(unsigned) const override { return 0.2f; }
    float GetWheelSkid(unsigned) const override { return 0.0f; }
    float GetWheelSlipAngle(unsigned) const override { return mSlipAngle; }
    const UMath::Vector4& GetWheelRoadNormal(unsigned) const override { return mNormal; }
    const SimSurface& GetWheelRoadSurface(unsigned) const override { return mSurface; }
    const UMath::Vector3& GetWheelVelocity(unsigned) const override { return mVelocity; }
    unsigned GetNumWheelsOnGround() const override { return 4; }
    unsigned GetNumWheelsOnBand() const override { return 0; }
    float GetWheelAngularVelocity(int) const override { return 0.0f; }
    void SetWheelAngularVelocity(int, float) override {}
    float GetWheelSteer(unsigned) const override { return 0.0f; }
    bool CalculateFFBSteeringState(FFBSteeringState&) override { return false; }
    float GetSuspensionDigression(unsigned) const override { return 0.0f; }
    float GetWheelLateralForce(unsigned) const override { return 0.0f; }
    float CalculateUndersteerFactor() const override { return 0.0f; }
    float CalculateOversteerFactor() const override { return 0.0f; }
    float GetRideHeight(unsigned) const override { return 0.1f; }
    float GetWheelRadius(unsigned) const override { return 0.3f; }
    float GetMaxSteering() const override { return 0.5f; }
    void MatchRired(float) override {}
    float GetDriveshaftTorqueEffect() const override { return 0.0f; }
    float GetRenderMotion() const override { return 0.0f; }
    void SetWindCondition(float, float, float) override {}
    // IEngine, ITransmission
    float GetRPM() const override { return 5000.0f; }
    // Above the fixed 5000 rpm, so the engine is not at its limit in any row.
    float GetRedline() const override { return 7000.0f; }
    float GetMinRPM() const override { return 1000.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    // Fitted in every row; only whether it is engaged changes, so the nitrous row differs from
    // rolling by that alone.
    bool HasNOS() const override { return true; }
    bool IsNOSEngaged() const override { return mNitrous; }
    float GetNOSCapacity() const override { return 0.5f; }
    float GetThrottle() const override { return 1.0f; }
    GearID GetGear() const override { return G_NEUTRAL; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    // IHumanAI
    bool IsPlayerSteering() const override { return !mAiControl; }
    bool GetAiControl() const override { return mAiControl; }

    // The values a row may change; the other answers are fixed or empty, so a difference between
    // rows comes from these.
    float mSlipRatio = 0.0f, mSlipAngle = 0.0f;
    bool mNitrous = false, mAiControl = false;
    int mStyle = 0;
    UMath::Vector4 mNormal{0.0f, 1.0f, 0.0f, 0.0f};
    SimSurface mSurface{SimSurface::mNullSpec};
};

// Each feedback update reports what the car feels: a spinning tyre makes the
// remote vibrate, nitrous and a drag car's sideways rear wheels make it
// pulse; while the AI drives the player's car nothing rumbles.
TEST_F(PlayerRumble, TheDrivingReportsRumbleUnlessTheAIDrives) {
    Sim::Init(UCrc32("QuickGame"), false);
    RunToRunning();
    LocalPlayer* p = Players().at(0);
    GameDevice* device = static_cast<GameDevice*>(IOModule::GetIOModule()->GetDevice(0));
    ASSERT_NE(device, nullptr);
    DrivenCar* car = new DrivenCar;
    p->Attach(static_cast<ISimable*>(car));
    p->GetSettings()->SetRumbleOn(true);
    // What the car feels, and whether the remote must vibrate or pulse. Rolling is the quiet
    // reference. The last row has wheelspin and nitrous together, so the AI's control has to
    // silence both kinds of rumble at once.
    const struct {
        const char* mWhat;
        float mSlipRatio, mSlipAngle;
        bool mNitrous, mAiControl;
        int mStyle;
        bool mVibrates, mPulses;
    } cases[] = {
        {"rolling", 0.0f, 0.0f, false, false, 0, false, false},
        {"wheelspin", 1.8f, 0.0f, false, false, 0, true, false},
        {"locked wheels", -0.9f, 0.0f, false, false, 0, true, false},
        {"nitrous", 0.0f, 0.0f, true, false, 0, false, true},
        {"a drag car's rear wheels sideways", 0.0f, 1.0f, false, false, 2, false, true},
        {"wheelspin while the AI drives", 1.8f, 0.0f, true, true, 0, false, false},
    };
    // Continues from the frame that SetUp ran to. Run takes a frame to reach and not a number of
    // frames, so this must keep growing: twelve rounds of 30 end at 361.
    int frame = 1;
    // The rumble trace passes every report on: the remote rumbles the same with it.
    for (const bool traced : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mWhat) + (traced ? ", traced" : ""));
        // Set before DoFFB, so each row's reports are made with the trace in the chosen state; the
        // expected rumble is the same in both.
        FeedbackTrace::sEnabled = traced;
        // Clears the motor before the row's single update, so a vibration seen below was started
        // by this row.
        device->ResetEffects();
        car->mSlipRatio = c.mSlipRatio;
        car->mSlipAngle = c.mSlipAngle;
        car->mNitrous = c.mNitrous;
        car->mAiControl = c.mAiControl;
        car->mStyle = c.mStyle;
        p->DoFFB();
        EXPECT_EQ(device->IsVibrating(), c.mVibrates);
        EXPECT_EQ(device->IsPulsing(), c.mPulses);
        // The input advances as well, because a pulse has to run out in time before the next row
        // expects none.
        frame += 30; // a pulse runs out
        mInput.Run(frame);
    }
    // Static, so it is switched off again for the tests that follow.
    FeedbackTrace::sEnabled = false;
    p->Detach(static_cast<ISimable*>(car));
    delete car;
}

} // namespace
