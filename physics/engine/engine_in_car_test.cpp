// The engine of a car built from the sample disc's records: made by the
// behaviour factory for the car's ENGINE mechanic, found through its
// interfaces on the car, idle while the car has no chassis, and revving up
// with the gas once a driver and a chassis (rollers under the wheels) are
// loaded beside it.
#include "physics/engine/engine.h"

#include "foundation/memory/allocation_counters_test_support.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/pvehicle.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/engine_audio.h"
#include "sim/iface/input.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace EngineInCarTests {

namespace {

int TypeOf(u32) { return 7; }
u32 CostOf(int, bool, bool, bool) { return 100; }
u32 PoolOf(bool) { return 10000; }
bool Shares(int) { return true; }
bool Valid(int type) { return type != 0; }
const VehicleResourceOps kOps{&TypeOf, &CostOf, &PoolOf, &Shares, &Valid};

// A driver with an automatic gearbox and only a gas pedal.
class Driver : public Behavior, public IInput {
public:
    explicit Driver(const BehaviorParams& p) : Behavior(p, 0), IInput(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Driver(p); }
    void Reset() override {}
    void ClearInput() override {}
    float GetControlBrake() const override { return 0.0f; }
    float GetControlGas() const override { return sGas; }
    float GetControlSteering() const override { return 0.0f; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    static inline float sGas = 0.0f;
};

// Four wheels on rollers: the drive torque spins them up, nothing else holds them.
class Rollers : public Behavior, public SimTest::ChassisStub {
public:
    explicit Rollers(const BehaviorParams& p) : Behavior(p, 0), ChassisStub(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Rollers(p); }
    void Reset() override {}
    void OnTaskSimulate(float dT) override {
        const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(static_cast<ChassisStub*>(this));
        if (gearbox == nullptr) return;
        for (float& w : mAV) w += 0.25f * gearbox->GetDriveTorque() / 2.0f * dT; // 2 kg m^2 a wheel
    }
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return 4; }
    bool IsWheelOnGround(unsigned) const override { return true; }
    float GetWheelTraction(unsigned) const override { return 1.0f; }
    float GetWheelAngularVelocity(int w) const override { return mAV[w]; }
    void SetWheelAngularVelocity(int w, float v) override { mAV[w] = v; }
    float GetWheelIdealTorque(unsigned) const override { return 1e6f; }
    float mAV[4] = {};
};

const BehaviorFactory::Prototype sDriver(UCrc32("EngineTestDriver"), &Driver::Construct);
const BehaviorFactory::Prototype sRollers(UCrc32("EngineTestRollers"), &Rollers::Construct);

class EngineInCar : public SimTest::SimFixture {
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
        StartSim();
        Driver::sGas = 0.0f;
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleCarName), 0);
        const VehicleParams params(0, attributes, mDirection, mPosition, nullptr, nullptr, nullptr, 0);
        mCar = static_cast<PVehicle*>(PVehicle::Construct(params.mHeader));
        ASSERT_NE(mCar, nullptr);
    }
    void TearDown() override {
        if (mCar != nullptr) mCar->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
        PVehicle::SetResourceOps(nullptr);
        CollisionGeometry::UnloaderBounds(mChunk);
        mPack.reset();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Frame(Sim::kTickStep);
    }
    template <class I>
    I* Find() const {
        return UCOM::QueryInterface<I>(static_cast<ISimable*>(mCar));
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::vector<UMath::Vector4> mStorage;
    bChunk* mChunk = nullptr;
    UMath::Vector3 mDirection{0.0f, 0.0f, 1.0f};
    UMath::Vector3 mPosition{0.0f, 20.0f, 0.0f};
    PVehicle* mCar = nullptr;
};

TEST_F(EngineInCar, TheFactoryBuildsItFromTheCarsRecord) {
    Behavior* behavior = mCar->FindBehavior(BEHAVIOR_MECHANIC_ENGINE);
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->GetSignature(), UCrc32("Engine"));
    Engine* engine = static_cast<Engine*>(behavior);
    // Every face of the engine is found on the car.
    EXPECT_EQ(Find<IEngine>(), static_cast<IEngine*>(engine));
    EXPECT_EQ(Find<ITransmission>(), static_cast<ITransmission*>(engine));
    EXPECT_EQ(Find<ITiptronic>(), static_cast<ITiptronic*>(engine));
    EXPECT_EQ(Find<IRaceEngine>(), static_cast<IRaceEngine*>(engine));
    EXPECT_EQ(Find<IEngineDamage>(), static_cast<IEngineDamage*>(engine));
    EXPECT_EQ(Find<IInductable>(), static_cast<IInductable*>(engine));

    // The disc's values: first gear once placed at rest, the car's own shift points.
    engine->MatchRired(0.0f);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    const Attrib::Gen::vehicle& v = engine->GetAttributes();
    float up[10], down[10];
    Physics::Info::ShiftPoints(v, up, down, 10);
    EXPECT_GT(up[G_FIRST], v.GetLayout().IDLE_RPM);
    EXPECT_EQ(engine->GetShiftPoint(G_FIRST, G_SECOND), up[G_FIRST]);
    EXPECT_EQ(engine->GetShiftPoint(G_THIRD, G_SECOND), down[G_THIRD]);
    EXPECT_EQ(engine->GetRPM(), v.GetLayout().IDLE_RPM);
    EXPECT_TRUE(engine->HasNOS());
    EXPECT_EQ(engine->GetMaxPSI(), 8.0f); // the small turbo
    // The engine sounds hear its speed; a car without an engine reads negative.
    ASSERT_NE(Sim::gEngineAudioCalls.mEngineRpm, nullptr);
    EXPECT_EQ(Sim::gEngineAudioCalls.mEngineRpm(mCar), engine->GetRPM());
    mCar->ReleaseBehavior(BEHAVIOR_MECHANIC_ENGINE);
    EXPECT_EQ(Find<IEngine>(), nullptr);
    EXPECT_LT(Sim::gEngineAudioCalls.mEngineRpm(mCar), 0.0f);
}

TEST_F(EngineInCar, ItRevsWithTheGasOnceTheCarHasAChassis) {
    const IEngine* engine = Find<IEngine>();
    ASSERT_NE(engine, nullptr);
    const float idle = engine->GetMinRPM();
    // A driver but no chassis (the sample car's is taken away): at rest whatever the gas.
    mCar->SetBehaviorOverride(BEHAVIOR_MECHANIC_AI, UCrc32("EngineTestDriver"));
    mCar->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32::kNull);
    mCar->CommitBehaviorOverrides();
    ASSERT_EQ(Find<IChassis>(), nullptr);
    ASSERT_NE(Find<IInput>(), nullptr);
    Driver::sGas = 1.0f;
    Ticks(30);
    EXPECT_EQ(engine->GetRPM(), idle);
    EXPECT_EQ(Find<ITransmission>()->GetDriveTorque(), 0.0f);

    mCar->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("EngineTestRollers"));
    mCar->CommitBehaviorOverrides();
    ASSERT_NE(Find<IChassis>(), nullptr);
    float rpm = engine->GetRPM();
    for (int second = 0; second < 3; ++second) {
        Ticks(20);
        EXPECT_GT(engine->GetRPM(), rpm + 100.0f) << second;
        rpm = engine->GetRPM();
    }
    EXPECT_GT(engine->GetThrottle(), 0.5f);
    EXPECT_GT(Find<ITransmission>()->GetDriveTorque(), 0.0f);
    // Running, the engine takes nothing from the game's allocators.
    const AllocationCounters before = TakeAllocationCounters();
    Ticks(10);
    EXPECT_TRUE(TakeAllocationCounters() == before);
    // Off the gas it falls back.
    Driver::sGas = 0.0f;
    Ticks(60);
    EXPECT_LT(engine->GetRPM(), rpm);
}

} // namespace

} // namespace EngineInCarTests
