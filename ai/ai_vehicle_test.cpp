// The AI behaviour of cars: its think task and the hand-over to the
// controller in slot 4, its driver style, input, respawn rules and
// performance lookup, the landing reaction, the heading filter and the glue;
// and the human driver's pad path.
#include "ai/ai_vehicle.h"
#include "ai/drivers/ai_human.h"
#include "sim/iface/engine.h"

#include "ai/ai_controller.h"
#include "ai/ai_test_car.h"
#include "ai/aivehicle_format.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "gameplay/race/race_status.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "physics/vehicle/collisionreactions_format.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/player_settings.h"
#include "sim/iface/player.h"
#include "sim/sim/entity.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_test_support.h"
#include "speech/announcer/sound_ai.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// What the probes saw, tick by tick.
struct Trace {
    int mTick = 0;
    std::vector<int> mThinks;       // ticks the think task ran
    std::vector<int> mControlled;   // ticks the controller ran, with drive flags set
    std::vector<int> mChassisGas;   // ticks the chassis read full gas
    std::vector<float> mThinkSteps; // what the think task was given
    int mResets = 0;
};
Trace gTrace;

// Thinks on half the ticks, from the third (phase 0.5), and asks for gas.
class Thinker : public AIVehicle {
public:
    explicit Thinker(const BehaviorParams& p) : AIVehicle(p, 0.5f, 0.5f, Sim::kTaskEveryTick) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Thinker(p); }
    void Update(float dt) override {
        gTrace.mThinks.push_back(gTrace.mTick);
        gTrace.mThinkSteps.push_back(dt);
        DoGasBrake();
        AIVehicle::Update(dt);
    }
};

// The controller a driver style asks for: full gas whenever it runs.
template <const char* kName>
class ProbeController : public AIVehicleController {
public:
    using AIVehicleController::AIVehicleController;
    static AIVehicleController* Construct(AIVehicle* v) { return new ProbeController(v); }
    UCrc32 GetHash() const override { return UCrc32(kName); }
    void Update(float) override {
        if (GetVehicle()->GetDriveFlags() & kAIDriveGasBrake) gTrace.mControlled.push_back(gTrace.mTick);
        GetVehicle()->SetControlGas(1.0f);
    }
    void Reset() override { ++gTrace.mResets; }
};
constexpr char kPid[] = "AIVehicleControllerPid";
constexpr char kSimple[] = "AIVehicleControllerSimple";

// A suspension that only reads the driving input, as a chassis does.
class ProbeChassis : public Behavior {
public:
    explicit ProbeChassis(const BehaviorParams& p) : Behavior(p, 0) {}
    static Behavior* Construct(const BehaviorParams& p) { return new ProbeChassis(p); }
    void Reset() override {}
    void OnTaskSimulate(float) override {
        const IInput* input = UCOM::QueryInterface<IInput>(GetOwner());
        if (input != nullptr && input->GetControlGas() == 1.0f) gTrace.mChassisGas.push_back(gTrace.mTick);
    }
};

// A gearbox that records its shifts and reverses while in reverse gear.
class ProbeGearbox : public Behavior, public ITransmission {
public:
    explicit ProbeGearbox(const BehaviorParams& p) : Behavior(p, 0), ITransmission(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new ProbeGearbox(p); }
    void Reset() override {}
    GearID GetGear() const override { return sGear; }
    bool Shift(GearID g) override {
        sGear = g;
        return true;
    }
    bool IsClutchEngaged() const override { return true; }
    bool IsReversing() const override { return sGear == G_REVERSE; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    static inline GearID sGear = G_FIRST;
};

const BehaviorFactory::Prototype sThinker(UCrc32("AITestThinker"), &Thinker::Construct);
const BehaviorFactory::Prototype sGearbox(UCrc32("AITestGearbox"), &ProbeGearbox::Construct);
const BehaviorFactory::Prototype sChassis(UCrc32("AITestChassis"), &ProbeChassis::Construct);
const AIVehicleControllerFactory::Prototype sPid(UCrc32(kPid), &ProbeController<kPid>::Construct);
const AIVehicleControllerFactory::Prototype sSimple(UCrc32(kSimple), &ProbeController<kSimple>::Construct);

class AIVehicles : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
        gTrace = Trace();
    }
    void TearDown() override {
        for (AITest::Car* car : mCars) car->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    AITest::Car* NewCar(int driverClass = 3, int driverStyle = 0) {
        mCars.push_back(new AITest::Car(driverClass, driverStyle));
        return mCars.back();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ++gTrace.mTick;
            Frame(Sim::kTickStep);
        }
    }
    std::vector<AITest::Car*> mCars;
};

TEST_F(AIVehicles, ThinksOnItsShareOfTicksAndDrivesBeforeTheChassisReads) {
    AITest::Car* car = NewCar();
    // The chassis first, so that only the priority puts the AI ahead of it.
    car->LoadBehavior(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("AITestChassis"), Sim::Param());
    Behavior* ai = car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AITestThinker"), Sim::Param());
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetPriority(), -10);
    Ticks(10);
    EXPECT_EQ(gTrace.mThinks, (std::vector<int>{3, 5, 7, 9}));
    for (float dt : gTrace.mThinkSteps) EXPECT_FLOAT_EQ(dt, 2.0f * Sim::kTickStep);
    // The flags stay until the next think clears them; the controller drives on
    // every tick from the first think, and the chassis reads its gas in the same pass.
    const std::vector<int> driven{3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(gTrace.mControlled, driven);
    EXPECT_EQ(gTrace.mChassisGas, driven);

    // Thinking and driving take nothing from the game's allocators.
    const AllocationCounters before = TakeAllocationCounters();
    Ticks(6);
    EXPECT_TRUE(TakeAllocationCounters() == before);

    // An inactive car neither thinks nor drives.
    car->mActive = false;
    const size_t thinks = gTrace.mThinks.size(), driving = gTrace.mControlled.size();
    Ticks(4);
    EXPECT_EQ(gTrace.mThinks.size(), thinks);
    EXPECT_EQ(gTrace.mControlled.size(), driving);
}

// The ghost's driver lives in a library above this one; its own tests check it.
TEST_F(AIVehicles, EveryDriverClassOffersTheInterfacesAndRunsFirst) {
    for (const char* name : {"AIVehicle", "AIVehicleEmpty", "AIVehicleRacecar", "AIVehicleTraffic",
                             "AIVehicleHelicopter", "AIVehicleCopCar", "AIVehicleHuman"}) {
        AITest::Car* car = NewCar();
        Behavior* ai = car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32(name), Sim::Param());
        ASSERT_NE(ai, nullptr) << name;
        EXPECT_EQ(ai->GetPriority(), -10) << name;
        IInput* input = nullptr;
        IVehicleAI* vehicleAI = nullptr;
        ASSERT_TRUE(car->QueryBehavior(BEHAVIOR_MECHANIC_AI, &input)) << name;
        ASSERT_TRUE(car->QueryBehavior(BEHAVIOR_MECHANIC_AI, &vehicleAI)) << name;
        EXPECT_EQ(vehicleAI->GetSimable(), static_cast<ISimable*>(car));
        EXPECT_EQ(vehicleAI->GetVehicle(), static_cast<IVehicle*>(car));
        input->SetControlGas(0.75f);
        input->SetControlSteering(-0.5f);
        EXPECT_EQ(input->GetControlGas(), 0.75f);
        EXPECT_EQ(input->GetControlSteering(), -0.5f);
        EXPECT_FALSE(input->GetCruiseControl());
        input->ClearInput();
        EXPECT_EQ(input->GetControlGas(), 0.0f);
        // The think task is there from construction.
        EXPECT_NE(static_cast<AIVehicle*>(ai)->GetThinkTask(), nullptr) << name;
    }
}

TEST_F(AIVehicles, ARecordedCauseIsClearedTwoSecondsOn) {
    AITest::Car* car = NewCar();
    car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param());
    HCAUSE cause = reinterpret_cast<HCAUSE>(uintptr_t(0x40));
    car->SetCausality(cause, Sim::GetTime());
    const int ticksIn2s = int(2.0f / Sim::kTickStep);
    Ticks(ticksIn2s - 1);
    EXPECT_EQ(car->GetCausality(), cause);
    Ticks(3);
    EXPECT_EQ(car->GetCausality(), nullptr);
}

TEST_F(AIVehicles, SpeechKnowsTheCarWhileItHasItsAI) {
    AITest::Car* car = NewCar();
    car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()); // no speech yet: nothing to tell
    Sim::IActivity* speech = SoundAI::Construct(Sim::Param());
    ASSERT_NE(speech, nullptr);
    car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleRacecar"), Sim::Param());
    const UCOM::IUnknown* simable = static_cast<ISimable*>(car);
    EXPECT_TRUE(SoundAI::Get()->IsAttached(simable));
    EXPECT_EQ(SoundAI::Get()->GetAttachments()->Count(), 1u);
    car->ReleaseBehavior(BEHAVIOR_MECHANIC_AI);
    EXPECT_FALSE(SoundAI::Get()->IsAttached(simable));
    speech->Release();
}

TEST_F(AIVehicles, DriverStyleChoosesAndKeepsTheController) {
    AITest::Car* car = NewCar(3, 4);
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    AIVehicleController* simple = ai->GetController();
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->GetHash(), UCrc32(kSimple));
    const int resets = gTrace.mResets;
    ai->SetDriverStyle(4);
    EXPECT_EQ(ai->GetController(), simple); // kept, and reset
    EXPECT_EQ(gTrace.mResets, resets + 1);
    ai->SetDriverStyle(0);
    ASSERT_NE(ai->GetController(), nullptr);
    EXPECT_EQ(ai->GetController()->GetHash(), UCrc32(kPid));
    ai->SetDriverStyle(4);
    EXPECT_EQ(ai->GetController()->GetHash(), UCrc32(kSimple));
    ai->SetDriverStyle(7); // "AIVehicleControllerNone" is not built: no controller
    EXPECT_EQ(ai->GetController(), nullptr);
}

TEST_F(AIVehicles, NitrousRespawnAndAccelerationRules) {
    AITest::Car* car = NewCar();
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ai->SetControlNOS(true);
    EXPECT_TRUE(ai->GetControlNOS());
    car->mDragStaging = true;
    ai->SetControlNOS(true);
    EXPECT_FALSE(ai->GetControlNOS());
    car->mDragStaging = false;

    // The car kinds count the time since spawn in their updates.
    struct Case {
        float since;
        bool immediate;
        bool askedBefore;
        bool expected;
    } cases[] = {
        {9.0f, false, false, true},  // asking marks the request: past 8 s it may go
        {9.0f, true, false, false},  // never asked: an immediate respawn waits for 10 s
        {10.5f, true, false, true},
        {9.0f, true, true, true},    // asked earlier: past 8 s
        {7.0f, false, false, false},
    };
    for (const Case& c : cases) {
        ai->SetSpawned();
        if (c.askedBefore) ai->CanRespawn(false);
        for (float t = 0.0f; t < c.since; t += 0.5f) ai->AdvanceSpawnTime(0.5f);
        EXPECT_EQ(ai->CanRespawn(c.immediate), c.expected) << c.since << " " << c.immediate;
    }
    ai->SetCrashed(true);
    ai->SetSpawned();
    EXPECT_FALSE(ai->IsCrashed());
    EXPECT_EQ(ai->GetLastSpawnTime(), 0.0f);
    EXPECT_FALSE(ai->IsCopVehicle());
    car->mDriverClass = 2;
    EXPECT_TRUE(ai->IsCopVehicle());
}

TEST_F(AIVehicles, TheGlueNeedsARaceStatusAndFollowsTheHubDifficulty) {
    AITest::Car* car = NewCar();
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    Ticks(1);
    EXPECT_EQ(ai->GetGlue(), 0.0f); // no race status
    {
        GRaceStatus race; // no human car, no race parameters: the base alone
        AIVehicle::sHubDifficulty = [] { return 2; };
        Ticks(1);
        EXPECT_FLOAT_EQ(ai->GetGlue(), 0.8f);
        AIVehicle::sHubDifficulty = nullptr;
        Ticks(1);
        EXPECT_FLOAT_EQ(ai->GetGlue(), 0.9f);
    }
    Ticks(1);
    EXPECT_EQ(ai->GetGlue(), 0.0f);
}

TEST(AILanding, AJumpOfFourTenthsGivesEightTenthsOfReaction) {
    AILandReaction r;
    for (int i = 0; i < 4; ++i) r.Step(true, 0.1f);
    EXPECT_EQ(r.GetFactor(), 0.0f); // nothing while in the air
    r.Step(false, 0.1f);
    EXPECT_NEAR(r.GetReactionTime(), 0.8f, 1e-6f);
    EXPECT_NEAR(r.GetFactor(), 1.2f * std::sqrt(0.4f), 1e-5f); // about 0.759
    EXPECT_NEAR(r.GetFactor(), 0.759f, 1e-3f);
    float last = r.GetFactor();
    for (int i = 0; i < 7; ++i) {
        r.Step(false, 0.1f);
        EXPECT_LT(r.GetFactor(), last);
        last = r.GetFactor();
    }
    r.Step(false, 0.1f);
    r.Step(false, 0.1f);
    EXPECT_EQ(r.GetFactor(), 0.0f);
    // A long flight is capped at 2 s.
    for (int i = 0; i < 30; ++i) r.Step(true, 0.1f);
    r.Step(false, 0.1f);
    EXPECT_EQ(r.GetReactionTime(), AILandReaction::kMaxReactionTime);
    EXPECT_EQ(r.GetFactor(), 1.0f);
    // Only the race types of race mode 2 react.
    const struct {
        bool racing;
        int type;
        bool reacts;
    } races[] = {{true, 0, true}, {true, 5, true}, {true, 6, false}, {true, -1, false}, {false, 3, false}};
    for (const auto& c : races) EXPECT_EQ(AILandReaction::AppliesTo(c.racing, c.type), c.reacts) << c.type;
}

TEST(AIFilters, AHeadingAcrossTheWrapJumpsAndStops) {
    const float deg = 3.14159265f / 180.0f;
    AISpringFilter h;
    for (int i = 0; i < 300; ++i) h.StepHeading(179.0f * deg, 1.0f / 60.0f);
    EXPECT_NEAR(h.mValue, 179.0f * deg, 1e-2f);
    h.mRate = 0.5f;
    h.StepHeading(-179.0f * deg, 1.0f / 60.0f);
    EXPECT_EQ(h.mValue, -179.0f * deg);
    EXPECT_EQ(h.mRate, 0.0f);
    // Away from the wrap the spring moves towards the heading.
    AISpringFilter s;
    s.StepHeading(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(s.mRate, 0.1f * 5.6f);
    EXPECT_FLOAT_EQ(s.mValue, 0.1f * 0.1f * 5.6f);
}

TEST(AIGlueTable, ModeAndDifficultyGiveTheBaseOrTheWholeValue) {
    const struct {
        int mode, difficulty;
        float term, glue;
    } cases[] = {
        {2, 2, 0.3f, 0.1f}, {2, 3, 0.3f, 0.0f}, {2, 0, 0.0f, 0.475f}, {2, 1, 0.1f, 0.3f},
        {1, 3, 0.0f, 0.4f}, {1, 9, 0.0f, 0.7f}, {0, 2, 0.0f, 0.8f},   {5, 0, 0.5f, 1.0f}, // clamped
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AIGlue::Combine(c.mode, c.difficulty, c.term), c.glue) << c.mode << " " << c.difficulty;
    // No human: best 0, so the term is positive once L p / 100 exceeds 0.1 m.
    EXPECT_EQ(AIGlue::DistanceTerm(1000.0f, 0.01f, 0.0f), 0.0f);
    EXPECT_GT(AIGlue::DistanceTerm(1000.0f, 0.011f, 0.0f), 0.0f);
    EXPECT_NEAR(AIGlue::DistanceTerm(10000.0f, 1.0f, 0.0f), 1.5f * 99.9f / 1000.0f, 1e-6f);
    EXPECT_EQ(AIGlue::DistanceTerm(10000.0f, 1.0f, 2.0f), 0.0f); // behind the human
    for (int v : {2, 4, 5, 6, 7}) EXPECT_FALSE(AIGlue::VariantUsesDistance(v));
    for (int v : {0, 1, 3}) EXPECT_TRUE(AIGlue::VariantUsesDistance(v));
}

// With the sample disc's attributes: the sample car's performance figures and
// its collision reactions by goal.
class AIVehicleData : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        if (Sim::Exists()) Sim::Shutdown();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    }
    void TearDown() override {
        Sim::Shutdown();
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(AIVehicleData, AccelerationIsEvenInTheSpeedAndZeroWithoutFigures) {
    const Attrib::Gen::pvehicle sample(stringhash32(kltools::kSampleCarName), 0);
    auto* car = new AITest::Car(3, 0, sample);
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ASSERT_GT(ai->GetTopRired(), 0.0f);
    for (float v : {0.0f, 3.0f, 17.5f, 0.5f * ai->GetTopRired(), 2.0f * ai->GetTopRired()})
        EXPECT_EQ(ai->GetAcceleration(-v), ai->GetAcceleration(v)) << v;
    EXPECT_GT(ai->GetAcceleration(1.0f), 0.0f);
    // The sample car names its AI attributes.
    EXPECT_EQ(ai->GetAttributes()->GetCollection(), stringhash32(kltools::kSampleCarName));
    car->Kill();

    // A car naming no vehicle collection reads the default (zero) figures:
    // neutral answers, never inf or NaN.
    auto* bare = new AITest::Car;
    auto* none = static_cast<AIVehicle*>(bare->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    EXPECT_EQ(none->GetTopRired(), 0.0f);
    EXPECT_EQ(none->GetAcceleration(10.0f), 0.0f);
    EXPECT_EQ(none->GetAttributes()->GetCollection(), Attrib::kDefaultCollectionKey);
    bare->Kill();
}

TEST_F(AIVehicleData, RaceClassesOneAndTwoTakeTheSmallOverSteerExponent) {
    struct Case {
        bool given;
        u32 raceClass;
        float exponent;
    };
    const Case cases[] = {{false, 0, 0.9f}, {true, 0, 0.9f}, {true, 1, 0.1f}, {true, 2, 0.1f}, {true, 3, 0.9f}};
    for (const Case& c : cases) {
        Attrib::Gen::pvehicle attributes(stringhash32(kltools::kSampleCarName), 0);
        if (c.given) {
            ASSERT_TRUE(attributes.Modify(attributes.GenerateUniqueKey("TestRaceClass"), 1));
            ASSERT_TRUE(attributes.Add(Attrib::Gen::kPVehicleRacingClassKey, 1));
            Attrib::TAttrib<u32> raceClass(attributes.Get(Attrib::Gen::kPVehicleRacingClassKey));
            ASSERT_TRUE(raceClass.Set(0, c.raceClass));
        }
        auto* car = new AITest::Car(3, 0, attributes);
        auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->GetOverSteerExponent(), c.exponent) << c.given << " " << c.raceClass;
        car->Kill();
    }
}

// The body's reactions as the AI sets them.
struct Reactions : IRBVehicle {
    explicit Reactions(UCOM::Object* car) : IRBVehicle(car) {}
    void SetTargetPosition(const UMath::Vector3&) override {}
    void SetCollisionMass(float) override {}
    void SetCollisionCOG(const UMath::Vector3&) override {}
    void EnableObjectCollisions(bool) override {}
    bool AreObjectCollisionsEnabled() const override { return true; }
    void SetInvulnerability(eInvulnerablitiy, float) override {}
    eInvulnerablitiy GetInvulnerability() const override { return INVULNERABLE_NONE; }
    void SetReactions(int driverClass, const Attrib::Collection* c) override { mBy[driverClass] = c; }
    const Attrib::Collection* GetReactions(int driverClass) const override { return mBy[driverClass]; }
    const Attrib::Collection* mBy[kDriverClassCount] = {};
};

TEST_F(AIVehicleData, CollisionReactionsFollowTheGoalOrThePlayer) {
    using Attrib::Gen::kCollisionReactionsClass;
    const Attrib::Collection* sample =
        Attrib::FindCollection(kCollisionReactionsClass, stringhash32(kltools::kSampleReactionsName));
    const Attrib::Collection* fallback = Attrib::FindCollection(kCollisionReactionsClass, Attrib::kDefaultCollectionKey);
    const Attrib::Collection* player =
        Attrib::FindCollection(kCollisionReactionsClass, Attrib::Gen::kPlayerCollisionReactions);
    ASSERT_TRUE(sample != nullptr && fallback != nullptr && player != nullptr);
    const Attrib::Gen::pvehicle attributes(stringhash32(kltools::kSampleCarName), 0);
    const struct {
        int driverClass;
        const char* goal;
        const Attrib::Collection* expected; // against classes 0, 3, 6 and 7
    } cases[] = {
        {3, "AIGoalRacer", sample},   // the table's entry for the goal
        {1, "AIGoalNone", fallback},  // no entry: the default reference
        {0, "AIGoalRacer", player},   // players react as players whatever the goal
        {4, "AIGoalRacer", nullptr},  // other classes: untouched
    };
    for (const auto& c : cases) {
        auto* car = new AITest::Car(c.driverClass, 0, attributes);
        Reactions body(car);
        auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ai->SetGoal(UCrc32(c.goal));
        for (int against : {0, 3, 6, 7}) EXPECT_EQ(body.mBy[against], c.expected) << c.goal << " " << against;
        for (int other : {1, 2, 4, 5}) EXPECT_EQ(body.mBy[other], nullptr) << c.goal << " " << other;
        car->ReleaseBehaviors();
        car->Kill();
    }
}

using AITest::PadPlayer;

TEST(AIVehicleHumans, TheHumanDriverTakesTheDrivingActionsOfItsPlayersPort) {
    if (Sim::Exists()) Sim::Shutdown();
    Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    auto* car = new AITest::Car(0, 0);
    auto* human =
        static_cast<AIVehicleHuman*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleHuman"), Sim::Param()));
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(human->GetAiControl()) << "AIControlPlayerCar is off";
    EXPECT_TRUE(human->IsPlayerSteering());
    ActionQueue* queue = human->GetActionQueue();
    ASSERT_NE(queue, nullptr) << "the behaviour makes its own queue";
    EXPECT_TRUE(queue->WatchesUnplug());
    auto send = [queue](int id, float value) {
        ActionData a;
        a.mID = id;
        a.mPort = queue->GetPort();
        a.mData = value;
        queue->ReceiveAction(a);
    };

    // Without a player the queue stays unbound and nothing is read.
    human->FetchInput();
    EXPECT_EQ(queue->GetPort(), -1);
    send(GAMEACTION_GAS, 0.8f);
    human->FetchInput();
    EXPECT_EQ(human->GetControlGas(), 0.0f);
    EXPECT_FALSE(queue->IsEmpty());

    // A player without settings drives nothing either.
    auto* nobody = new PadPlayer(2, nullptr); // deleted before the simulation ends
    car->AttachEntity(nobody);
    human->FetchInput();
    EXPECT_EQ(queue->GetPort(), -1);
    car->DetachEntity();
    delete nobody;

    // With its settings the queue follows the player's port under its name.
    PlayerSettings settings;
    auto* player = new PadPlayer(2, &settings);
    car->AttachEntity(player);
    human->FetchInput(); // binds, and drains what waited (the gas above)
    EXPECT_EQ(queue->GetPort(), 2);
    EXPECT_STREQ(queue->GetName(), "InputPlayer");
    EXPECT_EQ(human->GetControlGas(), 0.8f);

    // The driving actions in order; others are consumed and ignored, and the
    // pedals snap to their ends within the dead zone.
    struct Case {
        float gas, brake, left, right;
        float wantGas, wantBrake, wantSteer;
    };
    const Case cases[] = {
        {0.8f, 0.5f, 0.25f, 1.0f, 0.8f, 0.5f, 0.75f},
        {0.97f, 0.03f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {0.04f, 0.96f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f},
        {0.06f, 0.94f, 0.5f, 0.5f, 0.06f, 0.94f, 0.0f},
    };
    for (const Case& c : cases) {
        send(GAMEACTION_GAS, c.gas);
        send(GAMEACTION_STEERLEFT, c.left);
        send(GAMEACTION_STEERRIGHT, c.right);
        send(GAMEACTION_GAMEBREAKER, 1.0f);
        send(FRONTENDACTION_ACCEPT, 1.0f);
        send(GAMEACTION_BRAKE, c.brake);
        human->FetchInput();
        EXPECT_TRUE(queue->IsEmpty());
        EXPECT_EQ(human->GetControlGas(), c.wantGas) << c.gas;
        EXPECT_EQ(human->GetControlBrake(), c.wantBrake) << c.brake;
        EXPECT_EQ(human->GetControlSteering(), c.wantSteer) << c.left << " " << c.right;
    }
    // The last values hold from tick to tick while no action comes.
    human->FetchInput();
    EXPECT_EQ(human->GetControlGas(), 0.06f);
    EXPECT_TRUE(human->IsPlayerSteering());

    // Blocked, the queue is switched off and emptied, and the controls stay.
    human->BlockInput(true);
    EXPECT_FALSE(queue->IsEnabled());
    send(GAMEACTION_GAS, 1.0f);
    human->FetchInput();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(human->GetControlGas(), 0.06f);
    human->BlockInput(false);
    EXPECT_TRUE(queue->IsEnabled());

    // Under AI control the actions are taken and the input left to the AI.
    human->SetAiControl(true);
    EXPECT_FALSE(human->IsPlayerSteering());
    send(GAMEACTION_GAS, 1.0f);
    human->FetchInput();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(human->GetControlGas(), 0.06f);
    human->SetAiControl(false);
    human->FetchInput();
    EXPECT_EQ(human->GetControlGas(), 1.0f) << "the pad's last gas comes back with the pad";

    // A reset puts the pad's controls to rest: the stored values too.
    send(GAMEACTION_BRAKE, 0.7f);
    car->ResetBehavior(BEHAVIOR_MECHANIC_AI);
    EXPECT_EQ(human->GetControlGas(), 0.0f);
    EXPECT_TRUE(queue->IsEmpty());
    human->FetchInput();
    EXPECT_EQ(human->GetControlGas(), 0.0f);
    EXPECT_EQ(human->GetControlBrake(), 0.0f);
    car->DetachEntity();
    delete player;
    car->Kill();
    Sim::Shutdown();
}

TEST(AIVehicleHumans, AHeldCarBrakesWhateverThePadSays) {
    if (Sim::Exists()) Sim::Shutdown();
    Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    struct HeldCar : AITest::Car {
        using AITest::Car::Car;
        char GetForceStop() override { return 1; }
    };
    auto* car = new HeldCar(0, 0);
    auto* human =
        static_cast<AIVehicleHuman*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleHuman"), Sim::Param()));
    PlayerSettings settings;
    auto* player = new PadPlayer(0, &settings);
    car->AttachEntity(player);
    ActionData gas;
    gas.mID = GAMEACTION_GAS;
    gas.mData = 1.0f;
    gas.mPort = human->GetActionQueue()->GetPort();
    human->GetActionQueue()->ReceiveAction(gas);
    human->FetchInput();
    EXPECT_EQ(human->GetControlGas(), 0.0f);
    EXPECT_EQ(human->GetControlBrake(), 1.0f);
    EXPECT_TRUE(human->GetActionQueue()->IsEmpty());
    car->DetachEntity();
    delete player;
    car->Kill();
    Sim::Shutdown();
}

// The controller set a player's settings name: the HUD's, the driving set,
// the drag set in drag races.
TEST(AIVehicleHumans, PlayerSettingsNameTheControllerSetByKindAndRace) {
    struct Case {
        int kind, raceType;
        u32 want;
    } const cases[] = {
        {0, 16, 0x26190AC6u}, {1, -1, 0xFB4FDD40u}, {1, 15, 0xFB4FDD40u}, {1, 16, 0x5AFEB130u},
        {1, 22, 0x5AFEB130u}, {1, 23, 0xFB4FDD40u}, {2, 0, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerSettings::GetControllerAttribs(c.kind, c.raceType), c.want) << c.kind << " " << c.raceType;
    EXPECT_EQ(Attrib::StringToKey(kltools::kSampleDrivingConfig), PlayerSettings::kControllerDriving);
    EXPECT_EQ(Attrib::StringToKey(kltools::kSampleDragConfig), PlayerSettings::kControllerDrag);
}

TEST_F(AIVehicles, ReverseOverrideShiftsAndRunsOut) {
    AITest::Car* car = NewCar();
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AITestThinker"), Sim::Param()));
    ASSERT_NE(ai, nullptr);
    ai->SetReverseOverride(1.0f);  // no gearbox yet: nothing
    EXPECT_FALSE(ai->GetReverseOverride());
    car->LoadBehavior(BEHAVIOR_MECHANIC_ENGINE, UCrc32("AITestGearbox"), Sim::Param());

    ProbeGearbox::sGear = G_FIRST;
    ai->SetReverseOverride(1.0f);
    EXPECT_EQ(ProbeGearbox::sGear, G_REVERSE);
    EXPECT_TRUE(ai->GetReverseOverride());
    // Set again while reversing: first gear; a second later the timer is out.
    ai->SetReverseOverride(1.0f);
    EXPECT_EQ(ProbeGearbox::sGear, G_FIRST);
    ProbeGearbox::sGear = G_REVERSE;
    for (int i = 0; i < 4; ++i) ai->UpdateReverseOverride(0.25f);
    EXPECT_FALSE(ai->GetReverseOverride());
    EXPECT_EQ(ProbeGearbox::sGear, G_FIRST);
}

TEST_F(AIVehicles, TargetsAimOnlyAtRegisteredObjectsAndLetGoWhenTheyLeave) {
    AITest::Car* a = NewCar();
    AITest::Car* b = NewCar();
    AITarget mine(a), theirs(b), placeOnly(nullptr);
    mine.Aquire(static_cast<ISimable*>(b));  // b never registered
    EXPECT_FALSE(mine.IsValid());
    AITarget::Register(b);
    mine.Aquire(static_cast<ISimable*>(b));
    theirs.Aquire(static_cast<ISimable*>(b));
    EXPECT_TRUE(mine.IsValid() && theirs.IsValid());
    mine.Aquire(&theirs);  // the aim it has already: kept
    EXPECT_TRUE(mine.IsValid());
    EXPECT_EQ(mine.GetTargetObject(), static_cast<ISimable*>(b));
    AITarget::UnRegister(a);  // not in the set: nothing changes
    EXPECT_TRUE(mine.IsValid() && AITarget::CanAquire(b));
    AITarget::UnRegister(b);  // clears every target on b, whoever owns it
    EXPECT_FALSE(mine.IsValid() || theirs.IsValid() || AITarget::CanAquire(b));
    placeOnly.Aquire(UMath::Vector3{30.0f, 0.0f, 40.0f});
    EXPECT_TRUE(placeOnly.IsValid());
    EXPECT_EQ(placeOnly.GetDistanceTo(), 0.0f);  // no owner to measure from
    mine.Aquire(UMath::Vector3{30.0f, 0.0f, 40.0f});
    EXPECT_FLOAT_EQ(mine.GetDistanceTo(), 50.0f);
}

TEST_F(AIVehicles, EveryCarIsAnAvoidableAndKeepsNoRecordsOutsideARace) {
    AITest::Car* car = NewCar();
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ASSERT_NE(ai, nullptr);
    bool listed = false;
    for (const AIAvoidable* a : TheAvoidables()) listed = listed || a == ai;
    EXPECT_TRUE(listed);
    EXPECT_EQ(ai->GetAvoidableOwner(), static_cast<UCOM::IUnknown*>(static_cast<ISimable*>(car)));
    EXPECT_TRUE(ai->IsAIAvoidable());
    ai->MakeAIAvoidable(false);
    EXPECT_FALSE(ai->IsAIAvoidable());
    ai->MakeAIAvoidable(true);
    car->mActive = false;
    EXPECT_FALSE(ai->IsAIAvoidable());
    UMath::Vector3 at;
    float radius = 0.0f;
    EXPECT_FALSE(ai->OnUpdateAvoidable(at, radius));
    // No race status: no prediction, and a pass leaves nothing behind.
    ai->DetectPossibleCollisions(0.1f, 0.1f);
    unsigned count = 1;
    static_cast<IVehicleAI*>(ai)->GetCollisionInfos(count);
    EXPECT_EQ(count, 0u);
    ai->HandleCollisions(0.1f);
    EXPECT_EQ(ai->GetGates().count, 0u);
}

TEST_F(AIVehicles, TargetingTestsTheStraightWayAndKeepsAnIdleTargetsFlag) {
    AITest::Car* car = NewCar();
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AITestThinker"), Sim::Param()));
    ASSERT_NE(ai, nullptr);
    // No world is loaded, so nothing is in the way within 200 m.
    ai->GetTarget().Aquire(UMath::Vector3{0.0f, 0.0f, 150.0f});
    ai->GetPursuitTarget().Aquire(UMath::Vector3{0.0f, 0.0f, 250.0f});
    ai->UpdateTargeting();
    EXPECT_TRUE(ai->GetDrivableToTarget());
    EXPECT_FALSE(ai->GetDrivableToPursuitTarget());  // beyond 200 m: blocked untested
    ai->GetPursuitTarget().Aquire(UMath::Vector3{0.0f, 0.0f, 20.0f});
    ai->GetTarget().Clear();
    ai->UpdateTargeting();
    EXPECT_TRUE(ai->GetDrivableToTarget());  // idle: kept
    EXPECT_TRUE(ai->GetDrivableToPursuitTarget());
    // Without a chassis there is no slip correction; without a path or target no distance.
    EXPECT_EQ(ai->GetOverSteerCorrection(0.0f), 0.0f);
    EXPECT_EQ(ai->GetPathDistanceRemaining(), 0.0f);
    EXPECT_FALSE(ai->IsOnHighway());
}

} // namespace
