// A car while it runs: its aids from the driver-assist table, its speeds,
// launch ratings, lights, physics modes and the push of explosions.
#include "physics/vehicle/pvehicle.h"
#include "sim/iface/camera_calls.h"

#include "physics/dynamics/bounds_pack.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/engine.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace PVehicleRuntimeTests {

namespace {

using UMath::Vector3;

int TypeOf(u32) { return 7; }
u32 CostOf(int, bool, bool, bool) { return 100; }
u32 PoolOf(bool) { return 10000; }
bool Shares(int) { return true; }
bool Valid(int type) { return type != 0; }
const VehicleResourceOps kOps{&TypeOf, &CostOf, &PoolOf, &Shares, &Valid};

// The driver's pedals and settings, as the test sets them.
class Settings : public Behavior, public IInput {
public:
    explicit Settings(const BehaviorParams& p) : Behavior(p, 0), IInput(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Settings(p); }
    void Reset() override {}
    void ClearInput() override {}
    float GetControlBrake() const override { return sBrake; }
    float GetControlGas() const override { return 0.0f; }
    float GetControlSteering() const override { return 0.0f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    int GetTractionControlSetting() const override { return sTC; }
    int GetStabilityManagmentSetting() const override { return sSM; }
    int GetABSSetting() const override { return sABS; }
    int GetDifficultySetting() const override { return sDifficulty; }
    static inline int sDifficulty = 1, sTC = 1, sABS = 0, sSM = 1;
    static inline float sBrake = 0.0f;
};

// An engine whose speed the test sets, with a launch window at 3000..3500 rpm.
class LaunchEngine : public Behavior, public IEngine, public ITransmission, public IRaceEngine {
public:
    explicit LaunchEngine(const BehaviorParams& p)
        : Behavior(p, 0), IEngine(p.mOwner->GetCOMObject()), ITransmission(p.mOwner->GetCOMObject()),
          IRaceEngine(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new LaunchEngine(p); }
    void Reset() override {}
    float GetNOSBoost() const override { return 1.0f; }
    float GetThrottle() const override { return 0.0f; }
    float GetRPM() const override { return sRPM; }
    GearID GetGear() const override { return G_FIRST; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    bool IsReversing() const override { return sReversing; }
    float GetPerfectLaunchRange(float& width) const override {
        width = 500.0f;
        return 3000.0f;
    }
    static inline float sRPM = 1000.0f;
    static inline bool sReversing = false;
};

// An explosion with settable targets.
class Blast : public UCOM::Object, public IExplosion {
public:
    Blast() : UCOM::Object(1), IExplosion(this) {}
    const Vector3& GetOrigin() const override { return Vector3::kZero; }
    float GetExpansionRired() const override { return mRired; }
    float GetMaximumRadius() const override { return 10.0f; }
    float GetRadius() const override { return 1.0f; }
    HCAUSE GetCausality() const override { return nullptr; }
    float GetCausalityTime() const override { return 0.0f; }
    bool HasDamage() const override { return false; }
    unsigned GetTargets() const override { return mTargets; }
    HMODEL GetSource() const override { return nullptr; }
    unsigned mTargets = 0x2;
    float mRired = 10.0f;
};

const BehaviorFactory::Prototype sSettings(UCrc32("RuntimeTestSettings"), &Settings::Construct);
const BehaviorFactory::Prototype sEngine(UCrc32("RuntimeTestEngine"), &LaunchEngine::Construct);

class RunningCar : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        const std::vector<uint8_t> bytes = kltools::BoundsPackChunk({kltools::SampleCarBounds()});
        mStorage.resize(bytes.size() / 16 + 2);
        mChunk = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mStorage.data()) + 8);
        std::memcpy(mChunk, bytes.data(), bytes.size());
        ASSERT_EQ(CollisionGeometry::LoaderBounds(mChunk), 1);
        PVehicle::SetResourceOps(&kOps);
        Sim::gPhysicsCalls = mInstalledCalls.mPhysics; // the bodies move
        StartSim();
        Settings::sDifficulty = 1, Settings::sTC = 1, Settings::sABS = 0, Settings::sSM = 1;
        Settings::sBrake = 0.0f;
        LaunchEngine::sRPM = 1000.0f;
        LaunchEngine::sReversing = false;
        mCar = Make(0);
        ASSERT_NE(mCar, nullptr);
        mCar->SetBehaviorOverride(BEHAVIOR_MECHANIC_AI, UCrc32("RuntimeTestSettings"));
        mCar->CommitBehaviorOverrides();
    }
    void TearDown() override {
        for (PVehicle* car : {mCar, mOther})
            if (car != nullptr) car->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
        PVehicle::SetResourceOps(nullptr);
        CollisionGeometry::UnloaderBounds(mChunk);
        mPack.reset();
    }
    PVehicle* Make(int driverClass) {
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleCarName), 0);
        // The record keeps references to the direction and position.
        const Vector3 direction{0.0f, 0.0f, 1.0f}, position{0.0f, 20.0f, 0.0f};
        const VehicleParams params(driverClass, attributes, direction, position, nullptr, nullptr, nullptr, 0);
        ISimable* s = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
        return static_cast<PVehicle*>(s);
    }
    void UseLaunchEngine(PVehicle* car) {
        car->SetBehaviorOverride(BEHAVIOR_MECHANIC_ENGINE, UCrc32("RuntimeTestEngine"));
        car->CommitBehaviorOverrides();
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<UMath::Vector4> mStorage;
    bChunk* mChunk = nullptr;
    PVehicle* mCar = nullptr;
    PVehicle* mOther = nullptr;
};

TEST_F(RunningCar, TheFirstTaskRunRestoresTheAidsByDifficultyAndStyle) {
    // Medium difficulty, racing: traction control and stability on, anti-lock
    // off. The car hangs in the air, where the engine switches the aids off,
    // so the remembered levels are brought back to be read.
    Frame(Sim::kTickStep);
    mCar->RestoreDriverAidLevels_All();
    EXPECT_EQ(mCar->GetDriverAidLevel(0), 2);
    EXPECT_EQ(mCar->GetDriverAidLevel(1), 0); // its setting is off
    EXPECT_EQ(mCar->GetDriverAidLevel(2), 2);
    EXPECT_EQ(mCar->GetDriverAidLevel(7), 5);
    EXPECT_EQ(mCar->GetDriverAidLevel(3), 0);
    // A changed setting brings them again: easy now, anti-lock on.
    Settings::sDifficulty = 0;
    Settings::sABS = 1;
    Frame(Sim::kTickStep);
    mCar->RestoreDriverAidLevels_All();
    EXPECT_EQ(mCar->GetDriverAidLevel(0), 3);
    EXPECT_EQ(mCar->GetDriverAidLevel(1), 3);
    EXPECT_EQ(mCar->GetDriverAidLevel(7), 10);
    // Drift picks its own collection (and keeps its levels when set again).
    mCar->SetDriverStyle(2);
    EXPECT_EQ(mCar->GetDriverAidLevel(3), 7);
    EXPECT_EQ(mCar->GetDriverAidLevel(4), 10);
    mCar->SetDriverAidLevel(3, 1, false);
    mCar->SetDriverStyle(2);
    EXPECT_EQ(mCar->GetDriverAidLevel(3), 7);
    // No collection for an unknown difficulty; types past 8 are no aid.
    EXPECT_EQ(PVehicle::DriverAssistKey(3, 0), 0u);
    EXPECT_EQ(PVehicle::DriverAssistKey(1, 2), 0x7FEFC9CFu);
    EXPECT_EQ(mCar->GetDriverAidLevel(9), -1);
    EXPECT_EQ(mCar->GetDriverAidMaxLevel(4), 20);
    EXPECT_EQ(mCar->GetDriverAidMaxLevel(9), -1);
}

// An AI racer's race sets its aids (anti-lock 3, traction control 1,
// stability off) while its behaviours load, before the car's first task run:
// that run's restore from the database fills in only the others, and a later
// change of the input's settings brings every aid from the database again.
TEST_F(RunningCar, AidsSetBeforeTheFirstTaskRunOutlastItsRestore) {
    mCar->SetDriverAidLevel(1, 3, true);
    mCar->SetDriverAidLevel(0, 1, true);
    mCar->SetDriverAidLevel(2, 0, true);
    mCar->SetDriverAidLevel(3, 4, false); // not remembered: the database's
    Frame(Sim::kTickStep);
    mCar->RestoreDriverAidLevels_All(); // the car hangs in the air: aids off until restored
    EXPECT_EQ(mCar->GetDriverAidLevel(1), 3);
    EXPECT_EQ(mCar->GetDriverAidLevel(0), 1);
    EXPECT_EQ(mCar->GetDriverAidLevel(2), 0);
    EXPECT_EQ(mCar->GetDriverAidLevel(7), 5);
    EXPECT_EQ(mCar->GetDriverAidLevel(3), 0);
    // Set after the first run, a level is the database's to replace on a change.
    mCar->SetDriverAidLevel(4, 9, true);
    Settings::sDifficulty = 0;
    Frame(Sim::kTickStep);
    mCar->RestoreDriverAidLevels_All();
    EXPECT_EQ(mCar->GetDriverAidLevel(1), 0); // its setting is off
    EXPECT_EQ(mCar->GetDriverAidLevel(0), 3);
    EXPECT_EQ(mCar->GetDriverAidLevel(2), 3);
    EXPECT_EQ(mCar->GetDriverAidLevel(4), 0);
}

TEST_F(RunningCar, ReversingReportsANegativeSpeedAndAPositiveAbsoluteOne) {
    mCar->SetRired(-5.0f);
    Frame(Sim::kTickStep);
    EXPECT_LT(mCar->GetRired(), -4.0f);
    EXPECT_EQ(mCar->GetAbsoluteRired(), -mCar->GetRired());
    // The slip angle is measured against |local z|: straight back is no slip.
    EXPECT_NEAR(mCar->GetSlipAngle(), 0.0f, 1e-3f);
    EXPECT_LT(mCar->GetLocalVelocity().z, 0.0f);
}

TEST_F(RunningCar, ALaunchIsRatedInsideTheWindowAndKeptForItsTime) {
    UseLaunchEngine(mCar);
    mCar->SetStaging(true);
    struct Row {
        float mRPM;
        float mRating;
    };
    // The window is 3000 rpm and 500 above it; its edges rate nothing.
    for (const Row& r : {Row{2900.0f, 0.0f}, Row{3000.0f, 0.0f}, Row{3250.0f, 0.75f}, Row{3499.0f, 0.999f},
                         Row{3500.0f, 0.0f}}) {
        LaunchEngine::sRPM = r.mRPM;
        mCar->DoStaging(Sim::kTickStep);
        EXPECT_NEAR(mCar->GetLaunchState().mRating, r.mRating, 1e-3f) << r.mRPM;
    }
    LaunchEngine::sRPM = 3250.0f;
    mCar->DoStaging(Sim::kTickStep);
    mCar->Launch();
    EXPECT_EQ(mCar->GetLaunchState().mTime, PVehicle::kLaunchWindow);
    EXPECT_EQ(mCar->GetPerfectLaunch(), 0.0f); // still staging
    mCar->SetStaging(false);
    EXPECT_NEAR(mCar->GetPerfectLaunch(), 0.75f, 1e-3f);
    // A second launch inside the window changes nothing.
    Frame(Sim::kTickStep);
    const float left = mCar->GetLaunchState().mTime;
    EXPECT_LT(left, PVehicle::kLaunchWindow);
    mCar->Launch();
    EXPECT_EQ(mCar->GetLaunchState().mTime, left);
    for (int i = 0; i < 300; ++i) Frame(Sim::kTickStep);
    EXPECT_EQ(mCar->GetPerfectLaunch(), 0.0f); // the window has closed

    // Another driver's launch clears its rating.
    mOther = Make(3);
    ASSERT_NE(mOther, nullptr);
    UseLaunchEngine(mOther);
    mOther->SetStaging(true);
    mOther->DoStaging(Sim::kTickStep);
    EXPECT_GT(mOther->GetLaunchState().mRating, 0.0f);
    mOther->Launch();
    EXPECT_EQ(mOther->GetLaunchState().mRating, 0.0f);
    EXPECT_EQ(mOther->GetLaunchState().mTime, 0.0f);
}

TEST_F(RunningCar, BrakeLightsWaitForOtherDriversAndReverseLightsFollowTheGearbox) {
    UseLaunchEngine(mCar);
    mOther = Make(3);
    ASSERT_NE(mOther, nullptr);
    mOther->SetBehaviorOverride(BEHAVIOR_MECHANIC_AI, UCrc32("RuntimeTestSettings"));
    mOther->CommitBehaviorOverrides();
    Settings::sBrake = 1.0f;
    // Without an attached player both wait 0.05 s; these cars have none, so
    // both are "other drivers" here.
    mOther->OnTaskFX(0.03f);
    EXPECT_FALSE(mOther->IsGlareOn(0x38));
    EXPECT_TRUE(mOther->IsGlareOn(0x7)); // headlights, no cinematic running
    mOther->OnTaskFX(0.03f);
    EXPECT_TRUE(mOther->IsGlareOn(0x38));
    Settings::sBrake = 0.0f;
    mOther->OnTaskFX(0.03f);
    EXPECT_FALSE(mOther->IsGlareOn(0x38));
    LaunchEngine::sReversing = true;
    mCar->OnTaskFX(0.03f);
    EXPECT_TRUE(mCar->IsGlareOn(0xC0));
    LaunchEngine::sReversing = false;
    mCar->OnTaskFX(0.03f);
    EXPECT_FALSE(mCar->IsGlareOn(0xC0));
}

TEST_F(RunningCar, LeavingTheRunningModePausesTheBehavioursAndEnteringResumes) {
    const UCrc32 nine[] = {BEHAVIOR_MECHANIC_DRAW,   BEHAVIOR_MECHANIC_SUSPENSION, BEHAVIOR_MECHANIC_ENGINE,
                           BEHAVIOR_MECHANIC_RIGIDBODY, BEHAVIOR_MECHANIC_EFFECTS, BEHAVIOR_MECHANIC_RESET,
                           BEHAVIOR_MECHANIC_AUDIO,  BEHAVIOR_MECHANIC_DAMAGE,     BEHAVIOR_MECHANIC_DAMAGEPHYSICS};
    auto paused = [&](bool want) {
        for (const UCrc32& m : nine) {
            if (const Behavior* b = mCar->FindBehavior(m)) {
                EXPECT_EQ(b->IsPaused(), want) << m.GetValue();
            }
        }
    };
    ASSERT_NE(mCar->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION), nullptr);
    mCar->SetPhysicsMode(2);
    paused(true);
    EXPECT_FALSE(mCar->FindBehavior(BEHAVIOR_MECHANIC_AI)->IsPaused()); // the AI drives it now
    Frame(Sim::kTickStep);
    EXPECT_EQ(mCar->GetWheelsOnGround(), 4); // simple physics: every wheel counts as down
    mCar->SetPhysicsMode(1);
    paused(false);
    mCar->SetPhysicsMode(0);
    paused(true);
    Frame(Sim::kTickStep);
    EXPECT_EQ(mCar->GetWheelsOnGround(), 0);
    EXPECT_EQ(mCar->GetSpeedometer(), 0.0f);
    mCar->Activate();
    paused(false);
}

// The cameras' obstacle list, as the hook table sees it.
std::vector<IRigidBody*> sAvoided;

TEST_F(RunningCar, ASimulatedCarIsACameraObstacleUntilItLeavesTheModeOrGoes) {
    sAvoided.clear();
    Sim::gCameraCalls.mAddAvoidable = [](IRigidBody* b) {
        if (std::find(sAvoided.begin(), sAvoided.end(), b) == sAvoided.end()) sAvoided.push_back(b);
    };
    Sim::gCameraCalls.mRemoveAvoidable = [](IRigidBody* b) { std::erase(sAvoided, b); };
    mOther = Make(1);
    ASSERT_NE(mOther, nullptr);
    IRigidBody* body = mOther->GetRigidBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(sAvoided, std::vector<IRigidBody*>{body}); // made simulated
    mOther->SetPhysicsMode(2);
    EXPECT_TRUE(sAvoided.empty());
    mOther->SetPhysicsMode(1);
    EXPECT_EQ(sAvoided, std::vector<IRigidBody*>{body});
    mOther->Deactivate();
    EXPECT_TRUE(sAvoided.empty());
    mOther->Activate();
    EXPECT_EQ(sAvoided.size(), 1u);
    mOther->Kill();
    mOther = nullptr;
    Frame(Sim::kTickStep);
    EXPECT_TRUE(sAvoided.empty()); // gone with the car
}

TEST_F(RunningCar, AnExplosionPushesOnlyCarsAndNeverSlowsAFasterPoint) {
    IRigidBody* body = mCar->GetRigidBody();
    ASSERT_NE(body, nullptr);
    const float target = 800.0f / body->GetMass() * 10.0f; // m/s the blast drives the point to
    const Vector3 up{0.0f, 1.0f, 0.0f};
    const Vector3 at = body->GetPosition();
    Blast blast;
    blast.mTargets = 0x1;
    EXPECT_FALSE(mCar->OnExplosion(up, at, Sim::kTickStep, &blast));
    blast.mTargets = 0x2;
    // Already rising faster than the blast pushes: no force, not even one
    // slowing it to the blast's speed (gravity alone takes a little).
    body->SetLinearVelocity(Vector3{0.0f, target + 1.0f, 0.0f});
    EXPECT_TRUE(mCar->OnExplosion(up, body->GetPosition(), Sim::kTickStep, &blast));
    Frame(Sim::kTickStep);
    EXPECT_LE(body->GetLinearVelocity().y, target + 1.0f + 1e-3f);
    EXPECT_GT(body->GetLinearVelocity().y, target + 0.7f);
    // At rest: pushed up to the blast's speed at the point.
    body->SetLinearVelocity(Vector3::kZero);
    body->SetAngularVelocity(Vector3::kZero);
    EXPECT_TRUE(mCar->OnExplosion(up, body->GetPosition(), Sim::kTickStep, &blast));
    Frame(Sim::kTickStep);
    EXPECT_NEAR(body->GetLinearVelocity().y, target, 0.5f);
}

} // namespace

} // namespace PVehicleRuntimeTests
