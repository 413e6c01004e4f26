// The racer, player and car rows: the player's car driven by the script, the
// split grid and the single player's start, resets only while racing, hidden
// opponents on the visible ones' places, headings against a marker, and the
// AI hand-over and engine damage of the player's car.
#include "script/api/api_functions.h"
#include "script/api/api_racers.h"

#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/race_tuning.h"
#include "messages/messages_test_util.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/racer.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/body_test_stubs.h"

#include <memory>
#include <vector>

namespace {

using namespace GameplayTest;

// A car with every interface the rows reach: its body reports the car's
// place, heading and speed; placing it records where and with which flag.
class RacersCar : public UCOM::Object,
            public ISimable,
            public IVehicle,
            public IInput,
            public IHumanAI,
            public IVehicleAI,
            public IEngineDamage,
            public IRacer,
            public IPerpetrator {
public:
    // Driver class 0 marks a human driver and 1 a computer. The flag also decides list membership,
    // and only here: SetDriverClass later changes what IsPlayer reports but not the list the car
    // stands in.
    explicit RacersCar(bool humanDriven = false)
        : UCOM::Object(10), ISimable(this), IVehicle(this), IInput(this), IHumanAI(this), IVehicleAI(this),
          IEngineDamage(this), IRacer(this), IPerpetrator(this),
          mBody(this), mDriverClass(humanDriven ? 0 : 1) {
        // PlayerCar takes the first entry of this list, so among human-driven cars the order of
        // construction decides which one the script drives.
        if (humanDriven) AddToList(VEHICLE_PLAYERS);
    }
    // Cars are locals of a test. Without leaving the list, a destroyed car would still be found by
    // PlayerCar in the next test.
    ~RacersCar() override { IVehicle::UnList(); }

    // The body keeps no state of its own and reads through to the car, so a test that writes
    // mPosition, mForward or mRired changes what the rows read from the rigid body at once.
    struct Body : SimTest::RigidBodyStub {
        explicit Body(RacersCar* car) : SimTest::RigidBodyStub(car), mCar(car) {}
        const UMath::Vector3& GetPosition() const override { return mCar->mPosition; }
        void GetForwardVector(UMath::Vector3& out) const override { out = mCar->mForward; }
        float GetRired() const override { return mCar->mRired; }
        RacersCar* mCar;
    };

    // ISimable
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    bool IsRigidBodySimple() const override { return false; }
    bool IsPlayer() const override { return mDriverClass == 0; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3{}; }
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<RacersCar*>(this); }
    void CommitBehaviorOverrides() override {}
    bool IsStaging() const override { return false; }
    int GetDriverStyle() const override { return 0; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverClass() const override { return mDriverClass; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void Deactivate() override { mDeactivated = true; }
    // Bits accumulate and are not cleared here, so a value of 0 at the end of a test shows that no
    // force stop bit was ever asked for.
    void ForceStopOn(char bits) override { mForceStop = char(mForceStop | bits); }
    float GetSpeedometer() const override { return mRired; }
    void SetRired(float s) override { mRired = s; }
    float GetAbsoluteRired() const override { return mRired; }
    void GlareOn(unsigned) override {}
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override {}
    // With mHasAI off the object still implements IVehicleAI, but the vehicle reports no AI. That
    // gives the tests a car without AI without a second class.
    IVehicleAI* GetAIVehiclePtr() const override { return mHasAI ? const_cast<RacersCar*>(this) : nullptr; }
    // The place is taken exactly as given, with no snapping to ground, so tests can compare it
    // with the expected slot. One entry per call lets a test check both how often the car was
    // placed and with which flag.
    bool SetVehicleOnGround(const UMath::Vector3& p, const UMath::Vector3& d, bool flag) override {
        mPosition = p;
        mForward = d;
        mPlacedWith.push_back(flag);
        return true;
    }
    // IInput
    void ClearInput() override {}
    float GetControlBrake() const override { return mBrake; }
    float GetControlGas() const override { return mGas; }
    float GetControlSteering() const override { return mSteer; }
    float GetControlOverSteer() const override { return 0.0f; }
    bool GetControlNOS() const override { return mNOS; }
    float GetControlHandBrake() const override { return mHandBrake; }
    void SetControlSteering(float v) override { mSteer = v; }
    void SetControlGas(float v) override { mGas = v; }
    void SetControlBrake(float v) override { mBrake = v; }
    void SetControlNOS(bool on) override { mNOS = on; }
    void SetControlHandBrake(float v) override { mHandBrake = v; }
    // IHumanAI
    bool IsPlayerSteering() const override { return !mAiControl; }
    bool GetAiControl() const override { return mAiControl; }
    // Counting the calls, and not just keeping the last value, lets a test see a needless second
    // hand-over, which would leave mAiControl unchanged.
    void SetAiControl(bool on) override {
        mAiControl = on;
        ++mAiControlCalls;
    }
    // IVehicleAI
    float GetRoadCurvature() const override { return 0.0f; }
    float GetRoadOffset() const override { return 0.0f; }
    void SetDriverStyle(int style) override { mStyle = style; }
    void SetDriveRired(float speed) override { mDriveRired = speed; }
    bool GetForceBrakeLightsOn() const override { return false; }
    void SetGoal(const UCrc32& goal) override { mGoal = goal; }
    // IEngineDamage
    bool IsBlown() const override { return mBlown; }
    // True is returned only by the call that blows the engine; a repeat on a blown engine returns
    // false.
    bool Blow() override {
        const bool was = mBlown;
        mBlown = true;
        return !was;
    }
    void Sabotage(float seconds) override { mSabotage = seconds; }
    // IRacer: what the race flow asked of it.
    bool PrepareForRace(const RacePreparationInfo& info) override {
        mPrepared.push_back(info);
        return true;
    }
    void StartRace(int style) override { mStartedWith.push_back(style); }
    void QuitRace() override { ++mQuits; }
    bool GaveHeadStart() const override { return mHeadStart; }
    // IPerpetrator
    bool IsHiddenFromCars() const override { return false; }
    float GetHeat() const override { return mHeat; }
    void SetHeat(float heat) override { mHeat = heat; }

    Body mBody;
    int mDriverClass;
    UMath::Vector3 mPosition{};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
    float mRired = 0.0f;
    std::vector<bool> mPlacedWith; // the flag of every placing, in order
    float mSteer = 0.0f, mGas = 0.0f, mBrake = 0.0f, mHandBrake = 0.0f;
    bool mNOS = false;
    bool mAiControl = false;
    int mAiControlCalls = 0;
    bool mBlown = false;
    float mSabotage = 0.0f;
    // Cleared by a test that needs a car whose vehicle has no AI.
    bool mHasAI = true;
    UCrc32 mGoal;
    int mStyle = -1;          // the AI's driver style, -1 until given one
    float mDriveRired = -1.0f; // m/s the AI was told to drive, -1 until told
    char mForceStop = 0;
    bool mDeactivated = false;
    std::vector<RacePreparationInfo> mPrepared;
    std::vector<int> mStartedWith;
    int mQuits = 0;
    bool mHeadStart = false;
    // Below the 5 that the start marker asks for, so a race started from that marker visibly
    // raises it.
    float mHeat = 2.0f;
};

using RacersPlayer = PlayerTest::LocalPlayer;

// The message queues, for the state changes and events the rows cause.
struct Messages : MessagesTest::MessageSystemTest {
    // gtest leaves TestBody pure virtual. The empty body makes the type concrete, so the fixture
    // can hold it as a member instead of deriving from a second test class.
    void TestBody() override {}
    // gtest runs SetUp and TearDown only for the test object itself, not for a member, so the
    // owning fixture has to call these two by hand.
    void Up() { SetUp(); }
    void Down() { TearDown(); }
};

// Kept outside the fixture so the captureless lambda installed in SetUp can read it. A value above
// 1 sends Game_SetPlayerStartPosition to the split grid; SetUp puts it back to 1 for each test.
int sUsers = 1;

// Each test gets running message queues, a loaded vault with one marker and one activity, a fresh
// race status and one user. Cars belong to the test body, opponents to the fixture, and racer
// records to the race status.
class ApiRacers : public Fixture {
protected:
    void SetUp() override {
        // The queues come up before everything else and go down last, so state changes and events
        // raised during set-up, the test or tear-down find them running.
        mMessages.Up();
        Fixture::SetUp();
        // The list begins with the templates, because the two instances added below name a
        // template key as their parent.
        std::vector<GameplayCollectionSpec> c = kltools::GameplayTemplateSpecs();
        // At sim (-10, 2, 100) facing +z (render axes: x = sim z, y = -sim x, z = sim y).
        GameplayCollectionSpec start = Instance("start", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        start.mPosition[0] = 100.0f, start.mPosition[1] = 10.0f, start.mPosition[2] = 2.0f;
        start.mInts = {{"0xE4211F4F", 5}}; // the least heat of a race started from it
        c.push_back(start);
        // A race that marks its next checkpoint.
        GameplayCollectionSpec shown = Instance("race_shown", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
        shown.mBools = {{"CheckpointsVisible", true}};
        c.push_back(shown);
        kltools::GameplayVaultSpec v;
        v.mName = "gpcore";
        v.mWithDatabase = v.mWithClass = true;
        v.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        // The shared race definitions are extended with this attribute so that the bool set on
        // race_shown has a definition in the class.
        v.mExtraDefinitions.push_back({"CheckpointsVisible", kltools::GameplayAttributeDef::Kind::Bool});
        v.mCollections = c;
        Load({kltools::BuildGameplayVault(v)}, {"gpcore"});
        GRaceStatus::Init();
        sUsers = 1;
        Sim::gMainCalls.mCountLocalPlayers = [] { return sUsers; };
        // Built last, since the marker is looked up by its key in the vault loaded above.
        mStart = std::make_unique<LowObject<GMarker>>(K("start"));
    }
    void TearDown() override {
        // The marker refers to vault data, so it goes before the base fixture is torn down.
        mStart.reset();
        mOpponents.clear();
        // The table is global and outlives the fixture, so the entry is emptied and later tests do
        // not inherit this user count.
        Sim::gMainCalls.mCountLocalPlayers = nullptr;
        GRaceStatus::Shutdown();
        Fixture::TearDown();
        mMessages.Down();
    }
    // A racer driving the car: a local human's or a computer opponent's.
    GRacerInfo* AddRacer(RacersCar& car, bool human, bool hidden = false) {
        // The index follows the number of opponents held, so a test that clears both the racers
        // and mOpponents starts again from 0.
        const int index = int(mOpponents.size());
        std::unique_ptr<GOpponent> o;
        if (human)
            o = std::make_unique<GLocalHumanOpponent>(index, 100u + unsigned(index), "player");
        else
            o = std::make_unique<GLocalArtificalOpponent>(index, 0u, 100u + unsigned(index), index + 1);
        o->SetHidden(hidden);
        // Records are appended, so the order of AddRacer calls is the record order that the grid
        // and the index lookups depend on.
        GRacerInfo* r = GRaceStatus::fObj->AddSimablePlayer(&car);
        r->SetOpponent(o.get());
        // The record was given a raw pointer and the fixture keeps ownership. Moving the
        // unique_ptr into the vector, or growing the vector later, does not move the opponent
        // itself, so the record's pointer stays valid.
        mOpponents.push_back(std::move(o));
        return r;
    }
    GMarker* Start() const { return mStart->Get(); }

    Messages mMessages;
    std::unique_ptr<LowObject<GMarker>> mStart;
    std::vector<std::unique_ptr<GOpponent>> mOpponents;
};

// Compares the ground plane only; height is left unchecked.
void ExpectAt(const UMath::Vector3& v, float x, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

TEST_F(ApiRacers, TheScriptDrivesTheFirstHumanDrivenCar) {
    // Without a car with a human driver every control call does nothing.
    Game_PlayerNOS(1.0f);
    // No car is on the players' list yet, so PlayerInput returns null and the call ends there.
    Game_PlayerGas(1.0f);
    EXPECT_EQ(Game_PlayerGetRired(), 0.0f);

    // The traffic car is built first but never joins the players' list, so the first entry is
    // player and not the oldest car.
    RacersCar traffic, player(true), second(true);
    player.mRired = 12.5f;
    // 0.5 differs from 0, so the row turns it into true; a conversion that rounded or compared
    // against 1 would fail here.
    Game_PlayerNOS(0.5f);
    EXPECT_TRUE(player.mNOS) << "any amount switches nitrous on";
    Game_PlayerNOS(0.0f);
    EXPECT_FALSE(player.mNOS);
    Game_PlayerSteer(-0.25f);
    Game_PlayerGas(0.75f);
    Game_PlayerBrake(0.5f);
    Game_PlayerHandBrake(1.0f);
    EXPECT_EQ(player.mSteer, -0.25f);
    EXPECT_EQ(player.mGas, 0.75f);
    EXPECT_EQ(player.mBrake, 0.5f);
    EXPECT_EQ(player.mHandBrake, 1.0f);
    EXPECT_EQ(Game_PlayerGetRired(), 12.5f);
    EXPECT_EQ(second.mGas, 0.0f) << "only the first car of the human-driven list";
    EXPECT_EQ(traffic.mGas, 0.0f);
}

TEST_F(ApiRacers, WithTwoUsersEveryLocalPlayerTakesTheSplitGridAndNoOtherStartMoves) {
    // The computer is added between the two humans on purpose. The slot counter advances only for
    // local players, so b, record 2, must take slot 1.
    RacersCar a(true), computer, b(true);
    GRacerInfo* ra = AddRacer(a, true);
    GRacerInfo* rc = AddRacer(computer, false);
    GRacerInfo* rb = AddRacer(b, true);
    // A start away from both the origin and the marker, so that any change to it would show.
    rc->ForceStartPosition(UMath::Vector3{7.0f, 0.0f, 7.0f}, UMath::Vector3{1.0f, 0.0f, 0.0f});
    sUsers = 2;
    Game_SetPlayerStartPosition(Start());
    // Off the roads the default grid behind the marker stands: slots 0 and 1.
    ExpectAt(ra->GetStartPosition(), -16.0f, 100.0f, "first local player: slot 0");
    // The two slots lie 6 to either side of the marker's x of -10, giving -16 and -4, both at the
    // marker's z of 100.
    ExpectAt(rb->GetStartPosition(), -4.0f, 100.0f, "second local player: slot 1");
    ExpectAt(a.mPosition, -16.0f, 100.0f, "the car is placed on its slot");
    ExpectAt(b.mPosition, -4.0f, 100.0f, "the car is placed on its slot");
    // Exactly one placement, made with the flag true.
    EXPECT_EQ(a.mPlacedWith, std::vector<bool>{true});
    ExpectAt(rc->GetStartPosition(), 7.0f, 7.0f, "the computer racer's start stays");
    EXPECT_TRUE(computer.mPlacedWith.empty());
}

TEST_F(ApiRacers, WithOneUserOnlyTheFirstLocalPlayersStartTakesTheMarker) {
    RacersCar a(true), computer;
    // With one user the row finds the racer through player element 0, which exists only once a
    // local player holds the car; the split grid goes by the records' opponents and needs none.
    RacersPlayer p(&a);
    GRacerInfo* ra = AddRacer(a, true);
    GRacerInfo* rc = AddRacer(computer, false);
    Game_SetPlayerStartPosition(Start());
    ExpectAt(ra->GetStartPosition(), -10.0f, 100.0f, "the marker's own place");
    EXPECT_NEAR(ra->GetStartDirection().z, 1.0f, 1e-6f);
    // On this path only ForceStartPosition is called, whereas the split grid also places the car.
    EXPECT_TRUE(a.mPlacedWith.empty()) << "the start moves, the car does not";
    ExpectAt(rc->GetStartPosition(), 0.0f, 0.0f, "the computer racer's start stays");
    Game_SetPlayerStartPosition(nullptr); // nothing
}

TEST_F(ApiRacers, AResetTriggerPutsThePlayersBackAtTheirStartsOnlyWhileRacing) {
    RacersCar a(true), computer;
    GRacerInfo* ra = AddRacer(a, true);
    AddRacer(computer, false);
    ra->ForceStartPosition(UMath::Vector3{3.0f, 0.0f, 40.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f});
    // The limits 6 and 8 are inclusive, so the table tests both ends and the nearest state outside
    // each.
    const struct {
        int mState;
        bool mPlaced;
    } cases[] = {{5, false}, {9, false}, {6, true}, {8, true}};
    for (const auto& c : cases) {
        // Flag list and position are both wiped, so a placement from an earlier case cannot
        // satisfy the next one.
        a.mPlacedWith.clear();
        a.mPosition = UMath::Vector3{};
        ra->SetState(c.mState);
        Game_ResetPlayerTriggerEntered(Start(), &a);
        EXPECT_EQ(!a.mPlacedWith.empty(), c.mPlaced) << "state " << c.mState;
        if (c.mPlaced) ExpectAt(a.mPosition, 3.0f, 40.0f, "the saved start");
    }
    EXPECT_TRUE(computer.mPlacedWith.empty()) << "computer racers stay";
    a.mPlacedWith.clear();
    // The racer is still in state 8 from the last case, so here the missing trigger alone must
    // stop the reset. The next two calls are stopped by the racer's state and by the missing
    // record.
    Game_ResetPlayerTriggerEntered(nullptr, &a);
    Game_ResetPlayerTriggerEntered(Start(), &computer); // a racer in state 1
    Game_ResetPlayerTriggerEntered(Start(), nullptr);
    EXPECT_TRUE(a.mPlacedWith.empty());
}

TEST_F(ApiRacers, HiddenOpponentsTakeTheVisibleOnesPlacesByIndexModuloTheirCount) {
    RacersCar cars[5];
    const bool hidden[5] = {false, false, true, false, true};
    for (int i = 0; i < 5; ++i) {
        // Each car stands at x = i, z = 10 * i, so a final position tells which record's place was
        // taken.
        cars[i].mPosition = UMath::Vector3{float(i), 0.0f, 10.0f * float(i)};
        AddRacer(cars[i], false, hidden[i]);
    }
    Game_ForceGridPlacement();
    // Visible records 0, 1 and 3 fill slots 0, 1 and 2.
    ExpectAt(cars[2].mPosition, 3.0f, 30.0f, "record 2 at slot 2 (record 3's place)");
    // There are three visible racers, so record 2 gives 2 % 3 = 2 and record 4 gives 4 % 3 = 1.
    ExpectAt(cars[4].mPosition, 1.0f, 10.0f, "record 4 at slot 1 (record 1's place)");
    // Grid placement passes false, unlike the warps and resets, which pass true.
    EXPECT_EQ(cars[2].mPlacedWith, std::vector<bool>{false});
    for (int i : {0, 1, 3}) EXPECT_TRUE(cars[i].mPlacedWith.empty()) << i;
}

TEST_F(ApiRacers, WithNoVisibleRacerNoHiddenOneIsPlaced) {
    RacersCar a, b;
    AddRacer(a, false, true);
    AddRacer(b, false, true);
    // With a visible count of 0 the row has to return before its second loop, where the index
    // modulo the count would divide by zero.
    Game_ForceGridPlacement();
    EXPECT_TRUE(a.mPlacedWith.empty());
    EXPECT_TRUE(b.mPlacedWith.empty());
}

TEST_F(ApiRacers, HeadingAndDistanceAgainstAMarker) {
    RacersCar car;
    // Same x and y as the marker and 3 short of its z of 100, so the distance is exactly 3.
    car.mPosition = UMath::Vector3{-10.0f, 2.0f, 97.0f};
    const struct {
        UMath::Vector3 mForward;
        float mAngle;
    } cases[] = {{{0.0f, 0.0f, 1.0f}, 1.0f}, {{0.0f, 0.0f, -1.0f}, -1.0f}, {{1.0f, 0.0f, 0.0f}, 0.0f}};
    // The marker faces +z, so the same heading gives a cosine of 1, the opposite one -1 and a
    // right angle 0.
    for (const auto& c : cases) {
        car.mForward = c.mForward;
        EXPECT_NEAR(Game_SimableAngle(&car, Start()), c.mAngle, 1e-5f);
    }
    EXPECT_NEAR(Game_SimableDistance(&car, Start()), 3.0f, 1e-4f);
    EXPECT_EQ(Game_SimableAngle(nullptr, Start()), 0.0f);
    EXPECT_EQ(Game_SimableAngle(&car, nullptr), 0.0f);
    EXPECT_EQ(Game_SimableDistance(&car, nullptr), 0.0f);
    car.mRired = 50.0f; // m/s
    // 50 * 3600 / 1000 = 180.
    EXPECT_NEAR(Game_GetSimableRiredKmh(&car), 180.0f, 1e-3f);
    EXPECT_EQ(Game_GetSimableRiredKmh(nullptr), 0.0f);
}

TEST_F(ApiRacers, TheAIIsHandedThePlayersCarOnceAndGivesItBack) {
    RacersCar car(true);
    // The car is already on the players' list, yet the row asks for player element 0, which stays
    // null until a local player is created.
    Game_ForceAIControl(0); // no local player: nothing
    EXPECT_EQ(car.mAiControlCalls, 0);
    RacersPlayer p(&car);
    Game_ForceAIControl(0);
    Game_ForceAIControl(0);
    EXPECT_TRUE(car.mAiControl);
    EXPECT_EQ(car.mAiControlCalls, 1) << "a car already under AI control is left alone";
    Game_ClearAIControl(0);
    Game_ClearAIControl(0);
    EXPECT_FALSE(car.mAiControl);
    // One call to take control and one to give it back; each repeated request found the car
    // already in the wanted state.
    EXPECT_EQ(car.mAiControlCalls, 2);
}

// The installed calls are captureless lambdas, so what they receive is kept in these file-level
// variables.
IVehicleAI* sPursuer = nullptr;
ISimable* sTarget = nullptr;
UMath::Vector3 sOffset{};

TEST_F(ApiRacers, GoalsAndPursuitsReachTheAIOfTheCarsVehicle) {
    ScriptApi::gRacerCalls.mAquirePursuitTarget = [](IVehicleAI* ai, ISimable* target) {
        sPursuer = ai;
        sTarget = target;
    };
    ScriptApi::gRacerCalls.mSetPursuitOffset = [](IVehicleAI*, float x, float z) { sOffset = {x, 0.0f, z}; };
    RacersCar cop, player(true), plain;
    // The object still has the AI interface; only its vehicle reports none, and that must be
    // enough to stop the pursuit call.
    plain.mHasAI = false;
    Game_SetAIGoal(&cop, "AIGoalStopShort");
    EXPECT_EQ(cop.mGoal, UCrc32(stringhash32("AIGoalStopShort")));
    Game_SetAIGoal(&cop, nullptr);
    EXPECT_EQ(cop.mGoal, UCrc32(stringhash32("AIGoalStopShort"))) << "no name keeps the goal";
    Game_SetPursuitTarget(&cop, &player);
    EXPECT_EQ(sPursuer, static_cast<IVehicleAI*>(&cop));
    EXPECT_EQ(sTarget, &player);
    Game_SetPursuitOffset(&cop, 2.0f, -6.0f);
    EXPECT_EQ(sOffset.x, 2.0f);
    EXPECT_EQ(sOffset.z, -6.0f);
    // Cleared so that either of the next two calls reaching the AI would leave a trace.
    sPursuer = nullptr;
    Game_SetPursuitTarget(&plain, &player); // a car without AI
    Game_SetPursuitTarget(nullptr, &player);
    EXPECT_EQ(sPursuer, nullptr);
    // The table is global; left filled, it would carry these lambdas into later tests.
    ScriptApi::gRacerCalls = {};
}

TEST_F(ApiRacers, EnginesAreBlownAndSabotagedThroughTheirDamageInterface) {
    RacersCar car;
    Game_SabotageEngine(&car, 4.0f);
    EXPECT_EQ(car.mSabotage, 4.0f);
    Game_BlowEngine(&car);
    EXPECT_TRUE(car.mBlown);
    // The null calls have nothing to compare; the test passes if they simply return.
    Game_BlowEngine(nullptr);
    Game_SabotageEngine(nullptr, 1.0f);
}

TEST_F(ApiRacers, ADetachedCameraFollowsTheRacerAgainAfterTheRaceIsAbandoned) {
    RacersCar a, b;
    GRacerInfo* ra = AddRacer(a, false);
    GRacerInfo* rb = AddRacer(b, false);
    // Only the racer whose car is named gets the flag, which the second racer's unchanged flags
    // confirm.
    Game_DetachCameraFromRacer(&a);
    Game_DetachCameraFromRacer(nullptr);
    EXPECT_NE(ra->GetFlags() & GRacerInfo::kFlag_CameraDetached, 0u);
    EXPECT_EQ(rb->GetFlags() & GRacerInfo::kFlag_CameraDetached, 0u);
    Game_AbandonRace();
    EXPECT_EQ(ra->GetFlags() & GRacerInfo::kFlag_CameraDetached, 0u);
}

// The next checkpoint's marker goes with the race it marked: an abandoned
// race leaves none standing, and a race left twice lets it go once.
TEST_F(ApiRacers, AnAbandonedRaceTakesItsNextCheckpointsMarkerDown) {
    // Only the address matters: it serves as the world model's handle and is never read through.
    // It is static so the captureless lambdas can name it.
    static char slot;
    static int deleted;
    // A static keeps its value if the test is run again in the same process, so it is set to zero
    // by hand.
    deleted = 0;
    // The whole table is saved and put back at the end, so entries installed by others survive the
    // test.
    const Sim::RenderCalls before = Sim::gRenderCalls;
    Sim::gRenderCalls.mCreateWorldModel = [](u32) { return reinterpret_cast<WorldModel*>(&slot); };
    Sim::gRenderCalls.mPlaceWorldModel = [](WorldModel*, const bMatrix4&) {};
    Sim::gRenderCalls.mDeleteWorldModel = [](WorldModel* m) { deleted += m == reinterpret_cast<WorldModel*>(&slot); };
    GRaceParameters race(K("race_shown"), nullptr);
    GRaceStatus::fObj->SetRaceParameters(&race);
    RacersCar car;
    AddRacer(car, true);
    GRaceStatus::fObj->SetNextCheckpointPos(Start());
    ASSERT_NE(GRaceStatus::fObj->GetCheckpointMarker(), nullptr);
    Game_AbandonRace();
    EXPECT_EQ(GRaceStatus::fObj->GetCheckpointMarker(), nullptr);
    // The second call finds no marker left; had the first kept the pointer, the delete count would
    // reach 2.
    Game_AbandonRace();
    EXPECT_EQ(deleted, 1);
    // The parameters are a local object while the race status lives until TearDown, so the pointer
    // is taken back before the object goes.
    GRaceStatus::fObj->SetRaceParameters(nullptr);
    Sim::gRenderCalls = before;
}

TEST_F(ApiRacers, ARacerIsHumanByItsCarsDriverClassAndWarpMarkersAreKeptByKey) {
    RacersCar human(true), computer;
    // The car with the human driver is given a computer opponent, so the row can only answer true
    // from the car's driver class.
    AddRacer(human, false);
    AddRacer(computer, false);
    EXPECT_TRUE(Game_RacerIsHuman(1));
    EXPECT_FALSE(Game_RacerIsHuman(2));
    // Racers are counted from 1 in the script table, so 0 names nobody.
    EXPECT_FALSE(Game_RacerIsHuman(0));
    Game_WarpToMarkerWhenRoaming(Start());
    EXPECT_EQ(GRaceStatus::fObj->GetWarpMarker(), K("start"));
}

// The race's mode picks the driver style every racer's car starts with;
// abandoning the race takes each car out of it; a restart puts each car back
// on its saved start through its racer, with the heat it had.
TEST_F(ApiRacers, RacersStartWithTheModesStyleQuitOnAbandonAndRestoreThroughTheirRacer) {
    RacersCar human(true), computer;
    AddRacer(human, false);
    AddRacer(computer, false);
    struct Case {
        GRace::Mode mode;
        int style;
    };
    const Case cases[] = {{GRace::kRaceMode_Grip, 0}, {GRace::kRaceMode_Speed, 3}, {GRace::kRaceMode_Drag, 1},
                          {GRace::kRaceMode_Drift, 2}};
    for (const Case& c : cases) {
        // Searches for the first race type that maps to the wanted mode, so the test does not
        // depend on type numbers. The limit of 64 ends the search and the assertion below reports
        // a mode with no type.
        int type = 0;
        while (type < 64 && GRaceParameters::GetRaceMode(GRace::Type(type)) != c.mode) ++type;
        ASSERT_LT(type, 64) << "no race type of mode " << int(c.mode);
        GRaceIndexData index{};
        GRaceParameters race(0, &index);
        // Written after the parameters were built on the index, so the mode is found only if they
        // read the type through the pointer.
        index.mRaceType = s8(type);
        GRaceStatus::fObj->SetRaceParameters(&race);
        // Emptied for each mode so that the comparison demands exactly one start, with that mode's
        // style.
        human.mStartedWith.clear();
        computer.mStartedWith.clear();
        Game_StartRace(nullptr);
        EXPECT_EQ(human.mStartedWith, std::vector<int>{c.style}) << int(c.mode);
        EXPECT_EQ(computer.mStartedWith, std::vector<int>{c.style}) << int(c.mode);
        EXPECT_FLOAT_EQ(computer.mHeat, 2.0f) << "no least heat asked";
        // Both the parameters and their index end with this pass of the loop, so the race status
        // must let go of them first.
        GRaceStatus::fObj->SetRaceParameters(nullptr);
    }
    Game_StartRace(nullptr);
    EXPECT_EQ(computer.mStartedWith.back(), 0) << "no race parameters: style 0";
    // The activity's least heat raises a lower heat and leaves a higher one.
    human.mHeat = 7.0f;
    // The marker asks for at least 5: the computer's 2 rises to 5, while the human's 7 is already
    // above it and stays.
    Game_StartRace(Start());
    EXPECT_FLOAT_EQ(computer.mHeat, 5.0f);
    EXPECT_FLOAT_EQ(human.mHeat, 7.0f);

    GRaceIndexData index{};
    GRaceParameters race(0, &index);
    GRaceStatus::fObj->SetRaceParameters(&race);
    computer.mPosition = UMath::Vector3{3.0f, 1.0f, 7.0f};
    computer.mForward = UMath::Vector3{1.0f, 0.0f, 0.0f};
    computer.mHeat = 4.0f;
    Game_SaveStartPositions();
    // Moved away after saving, so the restored 3 and 7 can only come from the saved start.
    computer.mPosition = UMath::Vector3{50.0f, 1.0f, 50.0f};
    Game_RestoreStartPositions();
    // Asserted, not merely expected, because the next line reads the first element. The count also
    // shows that restoring and resetting a record prepares the car once.
    ASSERT_EQ(computer.mPrepared.size(), 1u);
    const RacePreparationInfo& p = computer.mPrepared[0];
    ExpectAt(p.mPosition, 3.0f, 7.0f, "restored start");
    EXPECT_FLOAT_EQ(p.mDirection.x, 1.0f);
    EXPECT_FLOAT_EQ(p.mRired, 0.0f);
    EXPECT_FLOAT_EQ(p.mHeat, 4.0f);
    EXPECT_EQ(p.mFlags, 1u);
    computer.mHeadStart = true;
    // The race status counts records from 0, so 1 is the computer here, although the script rows
    // would call it racer 2.
    EXPECT_TRUE(GRaceStatus::fObj->GetRacerInfo(1)->GaveHeadStart());
    EXPECT_FALSE(GRaceStatus::fObj->GetRacerInfo(0)->GaveHeadStart());

    Game_AbandonRace();
    EXPECT_EQ(human.mQuits, 1);
    EXPECT_EQ(computer.mQuits, 1);
    GRaceStatus::fObj->SetRaceParameters(nullptr);
}

// What the race status's difficulty update sees when it runs: the finisher's
// completion and whether the knocked-out car is already switched off.
float sCompletionAtUpdate = -1.0f;
// Filled in from inside the difficulty callback, so it holds the state at that moment and can
// prove the order of steps that a check after the call could not.
bool sDeactivatedAtUpdate = false;
// While this or the car below it is null, the callback records nothing for it. Both point at
// objects of a single test and are cleared before that test ends.
const GRacerInfo* sWatched = nullptr;
const RacersCar* sWatchedCar = nullptr;

// A career race of 5,000 m the difficulty judges: one human and the
// computers, racing.
void JudgedRace(int type) {
    GRaceStatus* rs = GRaceStatus::fObj;
    GRaceFigures f;
    f.mType = type;
    f.mNumLaps = 1;
    rs->SetRaceFigures(f);
    rs->GetRoute().mRaceLength = 5000.0f;
    rs->SetRaceContext(GRace::kRaceContext_Career);
    rs->SetRacing();
    // -1 is no possible completion, so an update that never ran cannot be mistaken for one that
    // saw 0.
    sCompletionAtUpdate = -1.0f;
    sDeactivatedAtUpdate = false;
    gRaceResultCalls.mSetAdaptiveDifficulty = [](float) {
        if (sWatched) sCompletionAtUpdate = sWatched->GetHudPctRaceComplete();
        if (sWatchedCar) sDeactivatedAtUpdate = sWatchedCar->mDeactivated;
    };
}

std::vector<ISimable*> sBlocked;
std::vector<ISimable*> sTargetsCleared;

// A finish completes a local racer's race (the computers' drift is scored to
// its end as the player's is), blocks only the player's pad, stops a computer
// driven from elsewhere short of the line without a force stop, and only then
// is the difficulty judged.
TEST_F(ApiRacers, AFinishCompletesALocalRacersRaceStopsAComputerFromElsewhereShortAndThenJudgesTheDifficulty) {
    RacersCar human(true), computer, remote;
    GRacerInfo* h = AddRacer(human, true);
    GRacerInfo* c = AddRacer(computer, false);
    // Added directly and not through AddRacer, so the record has no opponent attached.
    GRacerInfo* elsewhere = GRaceStatus::fObj->AddSimablePlayer(&remote); // no opponent: not this console's
    // The later expectations rest on this record being neither local nor human, so the test stops
    // here if that does not hold.
    ASSERT_FALSE(elsewhere->GetIsLocalRacer());
    ASSERT_FALSE(elsewhere->GetIsHuman());
    JudgedRace(23); // a drift race
    sBlocked.clear();
    sTargetsCleared.clear();
    // Unblocking is ignored, so the list names only the cars whose input was switched off.
    Sim::gResetCalls.mBlockPlayerInput = [](ISimable* car, bool block) {
        if (block) sBlocked.push_back(car);
    };
    gCarCalls.mClearAITarget = [](ISimable* car) { sTargetsCleared.push_back(car); };

    computer.mRired = 20.0f;
    // Short of the end, so a reading of 100 afterwards must come from the finish.
    c->SetHudPctRaceComplete(60.0f);
    Game_NotifyRaceFinished(&computer);
    EXPECT_TRUE(c->GetDriftScoring().IsFinalized()) << "a local computer's drift is scored to its end";
    EXPECT_EQ(c->GetHudPctRaceComplete(), 100.0f);
    EXPECT_TRUE(sBlocked.empty()) << "only the player's pad is blocked";
    EXPECT_EQ(computer.mForceStop, 0) << "a local computer drives on";

    // The human wins by a margin: the update runs after the completion is full.
    GRaceStatus::fObj->ClearRacers();
    // The records go first and their opponents after, since each record holds a raw pointer to
    // one. AddRacer then counts from 0 again.
    mOpponents.clear();
    RacersCar rival;
    // Clearing the racers ended the earlier records, so the pointers have to be fetched anew.
    h = AddRacer(human, true);
    GRacerInfo* r = AddRacer(rival, false);
    r->SetHudPctRaceComplete(80.0f);
    JudgedRace(0);
    // 97 against the rival's 80. The callback must see 100 and not 97, which proves that
    // completion is filled in before the difficulty is judged.
    h->SetHudPctRaceComplete(97.0f);
    h->SetFinishReason(GRacerFinish::kFinished);
    // Set only now, so the callback watches this finish and not the first one.
    sWatched = h;
    Game_NotifyRaceFinished(&human);
    EXPECT_FALSE(h->GetDriftScoring().IsFinalized()) << "no drift race";
    EXPECT_EQ(sBlocked, std::vector<ISimable*>{&human});
    EXPECT_TRUE(GRaceStatus::fObj->GetAdaptiveUpdatedThisRace());
    EXPECT_EQ(sCompletionAtUpdate, 100.0f) << "the difficulty is judged last";
    sWatched = nullptr;

    // A computer from elsewhere.
    GRaceStatus::fObj->ClearRacers();
    mOpponents.clear();
    elsewhere = GRaceStatus::fObj->AddSimablePlayer(&remote);
    elsewhere->SetHudPctRaceComplete(70.0f);
    remote.mRired = 30.0f;
    Game_NotifyRaceFinished(&remote);
    EXPECT_EQ(remote.mGoal, UCrc32("AIGoalStopShort"));
    // Style and drive speed both start at -1, so the zeros checked here were really set.
    EXPECT_EQ(remote.mStyle, 0);
    EXPECT_EQ(remote.mDriveRired, 0.0f);
    // The list has not been emptied since the start of the test, so a single entry also shows that
    // the two local finishes cleared no target.
    EXPECT_EQ(sTargetsCleared, std::vector<ISimable*>{&remote});
    EXPECT_EQ(remote.mForceStop, 0) << "stopped short by its AI, not forced";
    EXPECT_EQ(elsewhere->GetHudPctRaceComplete(), 70.0f) << "not this console's race to complete";

    // These tables are global and hold this test's lambdas, so they are emptied for the tests that
    // follow.
    Sim::gResetCalls = {};
    gCarCalls = {};
    gRaceResultCalls = {};
}

// A knock-out switches a computer's car off before the difficulty is judged.
TEST_F(ApiRacers, AKnockOutIsJudgedByTheDifficultyLast) {
    RacersCar human(true), winner, loser;
    GRacerInfo* h = AddRacer(human, true);
    GRacerInfo* w = AddRacer(winner, false);
    AddRacer(loser, false);
    JudgedRace(0);
    h->SetHudPctRaceComplete(50.0f);
    // A computer that has finished in first place is what makes the human's race count as lost
    // when the knock-out is judged.
    w->SetFinishReason(GRacerFinish::kFinished);
    w->SetRanking(1);
    sWatchedCar = &loser;
    Game_KnockoutRacer(&loser);
    EXPECT_TRUE(loser.mDeactivated);
    EXPECT_TRUE(GRaceStatus::fObj->GetAdaptiveUpdatedThisRace()) << "a computer won: the difficulty moves";
    // The callback copied the car's state while it ran, so true means Deactivate had already been
    // called by then.
    EXPECT_TRUE(sDeactivatedAtUpdate) << "the difficulty is judged last";
    // The watched car is a local of this test and must not be reachable once the test returns.
    sWatchedCar = nullptr;
    gRaceResultCalls = {};
}

// The checkpoint marker shows the first local player's next goal: the
// player's own goal moves it there, a computer's goal leaves it.
TEST_F(ApiRacers, TheFirstLocalPlayersNextGoalIsWhereTheCheckpointMarkerStands) {
    static char slot;
    const Sim::RenderCalls before = Sim::gRenderCalls;
    Sim::gRenderCalls.mCreateWorldModel = [](u32) { return reinterpret_cast<WorldModel*>(&slot); };
    Sim::gRenderCalls.mPlaceWorldModel = [](WorldModel*, const bMatrix4&) {};
    Sim::gRenderCalls.mDeleteWorldModel = [](WorldModel*) {};
    GRaceParameters race(K("race_shown"), nullptr);
    GRaceStatus::fObj->SetRaceParameters(&race);
    RacersCar mine(true), computer;
    // Makes the car player element 0; the local human opponent is attached separately by AddRacer.
    RacersPlayer p(&mine);
    GRacerInfo* me = AddRacer(mine, true);
    GRacerInfo* them = AddRacer(computer, false);
    // The computer's goal is set first, while no marker exists, so finding none afterwards shows
    // that this goal created nothing.
    them->SetNextGoal(Start());
    EXPECT_EQ(GRaceStatus::fObj->GetCheckpointMarker(), nullptr) << "a computer's goal is not marked";
    // The goal is still stored on the record, by key; only the marker is withheld.
    EXPECT_EQ(them->GetNextGoal(), K("start"));
    me->SetNextGoal(Start());
    EXPECT_NE(GRaceStatus::fObj->GetCheckpointMarker(), nullptr);
    EXPECT_EQ(me->GetNextGoal(), K("start"));
    // The next checkpoint is cleared while the race and this test's render calls are still in
    // place, before both are taken back.
    GRaceStatus::fObj->SetNextCheckpointPos(nullptr);
    GRaceStatus::fObj->SetRaceParameters(nullptr);
    Sim::gRenderCalls = before;
}

} // namespace
