// The traffic and scripted-scene chassis on the sample circuit's streamed
// collision, with cars built as the game builds them. A traffic saloon on a
// scripted pedal input cruises the first straight, stops and falls asleep,
// and wakes when the player's car runs into it; a car on the spline chassis
// follows target placements laid along the centreline on its four wheels; a
// rolled car rests on its roof or side on the road, not inside it.
#include "physics/chassis/chassis_simple.h"
#include "physics/chassis/chassis_spline.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/memory/heap.h"
#include "physics/dynamics/bounds_pack.h"
#include "data/dal_manager.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/reset_car.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/input.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/resetable.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/bounds_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/collision/collision_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ChassisTrackTests {

namespace {

using UMath::Vector3;

int TypeOf(u32) { return 7; }
u32 CostOf(int, bool, bool, bool) { return 100; }
u32 PoolOf(bool) { return 10000; }
bool Shares(int) { return false; }
bool Valid(int) { return true; }
const VehicleResourceOps kOps{&TypeOf, &CostOf, &PoolOf, &Shares, &Valid};

// A scripted driver: the pedals and steering the test sets, one set per car
// (the traffic saloon, the player's car).
template <int N>
class Script : public Behavior, public IInput {
public:
    explicit Script(const BehaviorParams& p) : Behavior(p, 0), IInput(p.mOwner->GetCOMObject()) {}
    static Behavior* Construct(const BehaviorParams& p) { return new Script(p); }
    void Reset() override {}
    void ClearInput() override { sGas = sBrake = sSteer = 0.0f; }
    float GetControlBrake() const override { return sBrake; }
    float GetControlGas() const override { return sGas; }
    float GetControlSteering() const override { return sSteer; }
    float GetControlOverSteer() const override { return 0.0f; }
    float GetControlHandBrake() const override { return 0.0f; }
    void SetControlGas(float g) override { sGas = g; }
    void SetControlBrake(float b) override { sBrake = b; }
    static inline float sGas = 0.0f, sBrake = 0.0f, sSteer = 0.0f;
};
using SaloonDriver = Script<0>;
using PlayerDriver = Script<1>;
const BehaviorFactory::Prototype sSaloonDriver(UCrc32("TrackTestSaloonDriver"), &SaloonDriver::Construct);
const BehaviorFactory::Prototype sPlayerDriver(UCrc32("TrackTestPlayerDriver"), &PlayerDriver::Construct);

constexpr float kKmh = 1.0f / 3.6f;

class ChassisOnTrack : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        SimSurface::InitSystem();
        mAsphalt = SimSurface::Lookup(UCrc32(kltools::kSurfaceAsphalt));
        ASSERT_NE(mAsphalt, nullptr);
        LoadTrack();
        if (HasFatalFailure()) return;
        const std::vector<uint8_t> bounds =
            kltools::BoundsPackChunk({kltools::SampleCarBounds(), kltools::SampleTrafficCarBounds()});
        mBoundsStorage.resize(bounds.size() / 16 + 2);
        mBounds = reinterpret_cast<bChunk*>(reinterpret_cast<u8*>(mBoundsStorage.data()) + 8);
        std::memcpy(mBounds, bounds.data(), bounds.size());
        ASSERT_EQ(CollisionGeometry::LoaderBounds(mBounds), 1);
        PVehicle::SetResourceOps(&kOps);
        StartSim();
        Sim::Internal::CreateCollisionDispatcher();
        Sim::gPhysicsCalls = mInstalledCalls.mPhysics; // the bodies move
        SaloonDriver::sGas = SaloonDriver::sBrake = SaloonDriver::sSteer = 0.0f;
        PlayerDriver::sGas = PlayerDriver::sBrake = PlayerDriver::sSteer = 0.0f;
    }
    void TearDown() override {
        for (PVehicle* car : mCars) car->Kill();
        if (!mCars.empty()) Frame(Sim::kTickStep);
        Sim::Internal::DestroyCollisionDispatcher();
        SimFixture::TearDown();
        PVehicle::SetResourceOps(nullptr);
        if (mBounds != nullptr) CollisionGeometry::UnloaderBounds(mBounds);
        WCollisionAssets::Shutdown();
        if (mImage != nullptr) bFree(mImage);
        mPack.reset();
        SimSurface::InitSystem();
    }

    // The circuit's world map, island and collision packs, loaded in place.
    void LoadTrack() {
        kltools::ChunkWriter bundle;
        std::string error;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &mBuilt, &error)) << error;
        const kltools::TrackCollision collision = kltools::BuildTrackCollision(mBuilt);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, collision.mMap);
        kltools::WriteIslandChunk(w, collision.mIsland);
        for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
        const std::vector<uint8_t> bytes = w.Take();
        mImage = static_cast<unsigned char*>(bMalloc(int(bytes.size()), bMallocAlignFlags(16)));
        std::memcpy(mImage, bytes.data(), bytes.size());
        for (size_t at = 0; at < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(mImage + at);
            ASSERT_EQ(CallChunkLoader(c), 1);
            at += 8 + c->GetSize();
        }
    }

    // A car of the named record, heading along +z at z on the first straight
    // (or x to its side),
    // its AI replaced by the given scripted driver.
    PVehicle* Spawn(const char* record, int driverClass, float z, const char* driver, float x = 0.0f) {
        const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(record), 0);
        const Vector3 direction{0.0f, 0.0f, 1.0f}, position{x, 1.0f, z};
        const VehicleParams params(driverClass, attributes, direction, position, nullptr, nullptr, nullptr, 0);
        auto* car = static_cast<PVehicle*>(PVehicle::Construct(params.mHeader));
        EXPECT_NE(car, nullptr) << record;
        if (car == nullptr) return nullptr;
        mCars.push_back(car);
        car->SetBehaviorOverride(BEHAVIOR_MECHANIC_AI, UCrc32(driver));
        car->CommitBehaviorOverrides();
        return car;
    }
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) Frame(Sim::kTickStep);
    }
    bool WheelsOnAsphalt(const IChassis& c) const {
        if (c.GetNumWheelsOnGround() != 4) return false;
        for (unsigned w = 0; w < 4; ++w)
            if (c.GetWheelRoadSurface(w).GetConstCollection() != mAsphalt) return false;
        return true;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    kltools::BuiltTrack mBuilt;
    unsigned char* mImage = nullptr;
    const Attrib::Collection* mAsphalt = nullptr;
    std::vector<UMath::Vector4> mBoundsStorage;
    bChunk* mBounds = nullptr;
    std::vector<PVehicle*> mCars;
};

TEST_F(ChassisOnTrack, TheTrafficSaloonCruisesStopsSleepsAndWakesWhenThePlayerBumpsIt) {
    PVehicle* saloon = Spawn(kltools::kSampleTrafficCarName, 1, 40.0f, "TrackTestSaloonDriver");
    PVehicle* player = Spawn(kltools::kSampleCarName, 0, 10.0f, "TrackTestPlayerDriver");
    ASSERT_TRUE(saloon != nullptr && player != nullptr);
    auto* chassis = dynamic_cast<ChassisSimple*>(saloon->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION));
    ASSERT_NE(chassis, nullptr);
    const IRigidBody& body = *saloon->GetRigidBody();
    PlayerDriver::sBrake = 1.0f; // the player waits behind
    Ticks(60);                   // down onto the springs

    // The script: gas up to 50 km/h, then hold it there.
    const auto speed = [&] { return std::hypot(body.GetLinearVelocity().x, body.GetLinearVelocity().z); };
    const auto cruise = [&] {
        const float v = speed();
        SaloonDriver::sGas = std::clamp((50.0f * kKmh - v) * 0.5f + 0.3f, 0.0f, 1.0f);
        SaloonDriver::sBrake = 0.0f;
    };
    int ticks = 0;
    for (; ticks < 60 * 20 && speed() < 50.0f * kKmh; ++ticks) {
        cruise();
        Ticks(1);
    }
    ASSERT_GE(speed(), 50.0f * kKmh) << "never reached 50 km/h";
    float slowest = 1e9f, fastest = 0.0f, widest = 0.0f;
    bool fourWheels = true;
    for (int i = 0; i < 60 * 5; ++i) {
        cruise();
        Ticks(1);
        slowest = std::min(slowest, speed());
        fastest = std::max(fastest, speed());
        widest = std::max(widest, std::fabs(body.GetPosition().x));
        fourWheels = fourWheels && WheelsOnAsphalt(*chassis);
    }
    EXPECT_GT(slowest, 47.0f * kKmh);
    EXPECT_LT(fastest, 53.0f * kKmh);
    EXPECT_TRUE(fourWheels) << "a wheel left the road while cruising";
    EXPECT_LT(widest, 2.0f) << "it wandered off the straight";
    EXPECT_LT(body.GetPosition().z, 400.0f) << "past the first straight";

    // On the brakes to rest, then asleep once at rest for 3 s.
    SaloonDriver::sGas = 0.0f;
    SaloonDriver::sBrake = 0.15f; // a traffic driver's stop, not an emergency one
    for (ticks = 0; ticks < 60 * 10 && body.GetRired() > 0.05f; ++ticks) Ticks(1);
    ASSERT_LE(body.GetRired(), 0.05f) << "never came to rest";
    Ticks(60 * 3 + 30);
    EXPECT_GT(chassis->GetRestTime(), 3.0f) << "not asleep 3.5 s after stopping";
    const Vector3 parked = body.GetPosition();
    Ticks(60);
    EXPECT_GT(chassis->GetRestTime(), 3.0f);
    EXPECT_EQ(chassis->GetNumWheelsOnGround(), 4u);
    EXPECT_LT(std::hypot(body.GetPosition().x - parked.x, body.GetPosition().z - parked.z), 0.01f);

    // The player's car drives up and runs into its tail.
    const IRigidBody& playerBody = *player->GetRigidBody();
    ASSERT_LT(playerBody.GetPosition().z, parked.z - 5.0f);
    PlayerDriver::sBrake = 0.0f;
    PlayerDriver::sGas = 0.4f;
    bool woke = false;
    for (ticks = 0; ticks < 60 * 20 && !woke; ++ticks) {
        Ticks(1);
        woke = chassis->GetRestTime() == 0.0f;
    }
    EXPECT_TRUE(woke) << "still asleep with the player's car at z " << playerBody.GetPosition().z;
    EXPECT_GT(playerBody.GetPosition().z, parked.z - 6.0f) << "woke before the bump";
    PlayerDriver::sGas = 0.0f;
    PlayerDriver::sBrake = 1.0f;
    Ticks(30);
    EXPECT_GT(body.GetPosition().z, parked.z + 0.01f) << "the bump did not push it";
}

// Nothing rights a rolled car outside a multiplayer event, so it has to lie
// on the road on its hull: dropped upside down, each sample car comes to rest
// on its roof, and the sample car dropped on its side on that side (the
// saloon's weight lies low enough to tip it back onto its wheels), the
// body's origin as far above the road as that face lies from it.
TEST_F(ChassisOnTrack, ARolledCarRestsOnItsRoofOrSideOnTheRoad) {
    const float kHalf = 0.70710678f;
    const struct {
        const char* mRecord;
        int mDriverClass;
        UMath::Vector4 mOrientation; // quaternion x, y, z, w
        float mRestHeight;           // m from the road to the origin: the roof's or side's
        float mUpY;                  // the up vector's y at rest, to 0.2
    } cases[] = {
        {kltools::kSampleCarName, 0, {0.0f, 0.0f, 1.0f, 0.0f}, 0.65f, -1.0f},       // roof
        {kltools::kSampleCarName, 0, {0.0f, 0.0f, kHalf, kHalf}, 0.85f, 0.0f},     // left side
        {kltools::kSampleTrafficCarName, 1, {0.0f, 0.0f, 1.0f, 0.0f}, 1.3f, -1.0f}, // roof
    };
    const WCollisionMgr query(0, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mRecord) + (c.mUpY < -0.5f ? " on its roof" : " on its side"));
        PVehicle* car = Spawn(c.mRecord, c.mDriverClass, 40.0f, "TrackTestSaloonDriver");
        ASSERT_NE(car, nullptr);
        IRigidBody& body = *car->GetRigidBody();
        body.SetOrientation(c.mOrientation);
        body.SetPosition(Vector3{0.0f, 2.0f, 40.0f});
        Ticks(60 * 5);
        const Vector3 settled = body.GetPosition();
        Ticks(60);
        Vector3 up;
        body.GetUpVector(up);
        float road = 0.0f;
        ASSERT_TRUE(query.GetWorldHeightAtPointRigorous(Vector3{0.0f, 5.0f, 40.0f}, road, nullptr));
        EXPECT_NEAR(up.y, c.mUpY, 0.2f) << "righted or rolled on";
        EXPECT_NEAR(body.GetPosition().y - road, c.mRestHeight, 0.1f) << "not resting on the road";
        const Vector3& at = body.GetPosition();
        EXPECT_LT(std::hypot(at.x - settled.x, at.y - settled.y, at.z - settled.z), 0.05f) << "still moving";
        car->Kill();
        mCars.pop_back();
        Ticks(1);
    }
}

// Placements along a smooth curve through the centreline's points (the
// centreline itself bends only at its points), at road height, heading along
// the curve and tilted with the road.
struct CentrelinePath {
    const std::vector<kltools::CircuitPoint>& mPoints;
    int mSegment = 0;
    float mU = 0.0f;

    Vector3 Point(int i) const {
        const int n = int(mPoints.size());
        const kltools::CircuitPoint& p = mPoints[size_t(((i % n) + n) % n)];
        return Vector3{p.mX, p.mHeight, p.mZ};
    }
    // The curve and its derivative by u on the current segment.
    void Sample(Vector3& at, Vector3& d) const {
        const Vector3 p0 = Point(mSegment - 1), p1 = Point(mSegment), p2 = Point(mSegment + 1), p3 = Point(mSegment + 2);
        const float u = mU, u2 = u * u, u3 = u2 * u;
        const auto curve = [&](float a, float b, float c, float e) {
            return 0.5f * (2.0f * b + (c - a) * u + (2.0f * a - 5.0f * b + 4.0f * c - e) * u2 +
                           (3.0f * b - a - 3.0f * c + e) * u3);
        };
        const auto slope = [&](float a, float b, float c, float e) {
            return 0.5f * ((c - a) + 2.0f * (2.0f * a - 5.0f * b + 4.0f * c - e) * u +
                           3.0f * (3.0f * b - a - 3.0f * c + e) * u2);
        };
        at = Vector3{curve(p0.x, p1.x, p2.x, p3.x), curve(p0.y, p1.y, p2.y, p3.y), curve(p0.z, p1.z, p2.z, p3.z)};
        d = Vector3{slope(p0.x, p1.x, p2.x, p3.x), slope(p0.y, p1.y, p2.y, p3.y), slope(p0.z, p1.z, p2.z, p3.z)};
    }
    void Advance(float distance) {
        Vector3 at, d;
        Sample(at, d);
        mU += distance / std::sqrt(UMath::fpu::LengthSquare(d));
        while (mU >= 1.0f) {
            mU -= 1.0f;
            mSegment = (mSegment + 1) % int(mPoints.size());
        }
    }
    UMath::Matrix4 Target() const {
        Vector3 at, d;
        Sample(at, d);
        const kltools::RoadSample road = kltools::SampleRoad(mPoints, mSegment, mU, 0.0f);
        const float f = std::sqrt(UMath::fpu::LengthSquare(d));
        const Vector3 forward{d.x / f, d.y / f, d.z / f}, up{road.mNX, road.mNY, road.mNZ};
        Vector3 right{up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                      up.x * forward.y - up.y * forward.x};
        const float k = std::sqrt(UMath::fpu::LengthSquare(right));
        right = Vector3{right.x / k, right.y / k, right.z / k};
        const Vector3 trueUp{forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
                             forward.x * right.y - forward.y * right.x};
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v0 = UMath::Vector4{right.x, right.y, right.z, 0.0f};
        m.v1 = UMath::Vector4{trueUp.x, trueUp.y, trueUp.z, 0.0f};
        m.v2 = UMath::Vector4{forward.x, forward.y, forward.z, 0.0f};
        m.v3 = UMath::Vector4{at.x, road.mY, at.z, 1.0f};
        return m;
    }
};

float Heading(const UMath::Matrix4& m) { return std::atan2(m.v2.x, m.v2.z); }

TEST_F(ChassisOnTrack, ASplineCarFollowsTargetsAlongTheCentrelineOnItsWheels) {
    const Attrib::Gen::pvehicle attributes(Attrib::StringToKey(kltools::kSampleCarName), 0);
    CentrelinePath path{mBuilt.mPoints, 6, 0.0f}; // 300 m along the first straight
    const UMath::Matrix4 start = path.Target();
    const Vector3 direction{start.v2.x, 0.0f, start.v2.z}, position{start.v3.x, start.v3.y + 1.0f, start.v3.z};
    const VehicleParams params(3, attributes, direction, position, nullptr, nullptr, nullptr, 0);
    auto* car = static_cast<PVehicle*>(PVehicle::Construct(params.mHeader));
    ASSERT_NE(car, nullptr);
    mCars.push_back(car);
    car->SetBehaviorOverride(BEHAVIOR_MECHANIC_AI, UCrc32("TrackTestSaloonDriver"));
    car->SetBehaviorOverride(BEHAVIOR_MECHANIC_SUSPENSION, UCrc32("ChassisSpline"));
    car->CommitBehaviorOverrides();
    auto* chassis = dynamic_cast<ChassisSpline*>(car->FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION));
    ASSERT_NE(chassis, nullptr);
    INISCarControl* control = nullptr;
    ASSERT_TRUE(static_cast<ISimable*>(car)->QueryInterface(&control));
    const IRigidBody& body = *car->GetRigidBody();

    // Placed at the start, held there while it settles on its springs.
    const float dT = Sim::kTickStep;
    ASSERT_TRUE(control->SetNISPosition(start, true, dT));
    for (int i = 0; i < 60; ++i) {
        control->SetNISPosition(start, false, dT);
        Ticks(1);
    }
    ASSERT_EQ(chassis->GetNumWheelsOnGround(), 4u);

    // 25 m/s down the rest of the first straight, round the banked turn and
    // onto the back straight's hill.
    const float speed = 25.0f;
    float farthest = 0.0f, worstHeading = 0.0f;
    unsigned offRoad = 0, ticks = 0;
    for (float s = 300.0f + speed * dT; s < 1000.0f; s += speed * dT, ++ticks) {
        path.Advance(speed * dT);
        const UMath::Matrix4 target = path.Target();
        // Where the last tick left the body against where it is sent now.
        if (ticks > 0) {
            const Vector3& p = body.GetPosition();
            farthest = std::max(farthest, std::hypot(p.x - target.v3.x, p.z - target.v3.z));
            UMath::Matrix4 m;
            body.GetMatrix4(m);
            float d = std::fabs(Heading(m) - Heading(target));
            d = std::min(d, 2.0f * 3.14159265f - d);
            worstHeading = std::max(worstHeading, d);
            offRoad += WheelsOnAsphalt(*chassis) ? 0u : 1u;
        }
        ASSERT_TRUE(control->SetNISPosition(target, false, dT));
        Ticks(1);
    }
    EXPECT_LT(farthest, 0.05f);
    EXPECT_LT(worstHeading, 0.5f * 3.14159265f / 180.0f);
    EXPECT_EQ(offRoad, 0u) << "ticks with a wheel off the road, of " << ticks;
    EXPECT_GT(body.GetPosition().x, 300.0f) << "not on the back straight";
}

// Beyond the circuit's collision there is no face under a wheel: one that has
// held none since the car was placed finds no ground, and the car falls. The
// player's car (driver class 0) goes back to its reset point once two wheels
// stand on no surface; a computer's car is left to its own driving.
TEST_F(ChassisOnTrack, OverTheVoidACarFallsAndThePlayersIsPutBackOnTheRoad) {
    constexpr float kVoidX = 3000.0f;
    const WCollisionMgr query(0, 3);
    float ground = 0.0f;
    ASSERT_FALSE(query.GetWorldHeightAtPointRigorous(Vector3{kVoidX, 5.0f, 40.0f}, ground, nullptr));
    for (int driverClass : {1, 0}) {
        SCOPED_TRACE(driverClass == 0 ? "the player's car" : "a computer's car");
        PVehicle* car = Spawn(kltools::kSampleCarName, driverClass, 40.0f, "TrackTestPlayerDriver", kVoidX);
        ASSERT_NE(car, nullptr);
        IRigidBody& body = *car->GetRigidBody();
        IChassis* chassis = nullptr;
        IResetable* resetable = nullptr;
        ASSERT_TRUE(static_cast<ISimable*>(car)->QueryInterface(&chassis));
        ASSERT_TRUE(static_cast<ISimable*>(car)->QueryInterface(&resetable));
        // The race's start line is the car's reset point.
        resetable->SetResetPosition(Vector3{0.0f, 1.0f, 40.0f}, Vector3{0.0f, 0.0f, 1.0f});
        const float placed = body.GetPosition().y;
        Ticks(30);
        if (driverClass != 0) {
            EXPECT_EQ(chassis->GetNumWheelsOnGround(), 0u);
            for (unsigned w = 0; w < 4; ++w) EXPECT_EQ(chassis->GetWheelRoadHeight(w), -1.0f) << "a face under wheel " << w;
            // Half a second of free fall: 1.2 m and 4.9 m/s.
            EXPECT_LT(body.GetPosition().y, placed - 1.0f) << "its height holds";
            EXPECT_LT(body.GetLinearVelocity().y, -4.0f);
            EXPECT_NEAR(body.GetPosition().x, kVoidX, 0.1f) << "a computer's car was reset";
        } else {
            Ticks(60);
            EXPECT_NEAR(body.GetPosition().x, 0.0f, 0.2f) << "not back at its reset point";
            EXPECT_NEAR(body.GetPosition().z, 40.0f, 0.2f);
            EXPECT_TRUE(WheelsOnAsphalt(*chassis));
            EXPECT_LT(std::fabs(body.GetLinearVelocity().y), 0.1f);
        }
        car->Kill();
        mCars.pop_back();
        Ticks(1);
    }

    // A wheel that loses the collision under it keeps its last face (every
    // chassis asks its wheels to keep it when none is found), so a computer's
    // car carried past the mesh's edge stays at the road's height on its
    // wheels, standing on no surface: what resets the player's car there.
    PVehicle* car = Spawn(kltools::kSampleCarName, 1, 40.0f, "TrackTestPlayerDriver");
    ASSERT_NE(car, nullptr);
    IRigidBody& body = *car->GetRigidBody();
    IChassis* chassis = nullptr;
    ASSERT_TRUE(static_cast<ISimable*>(car)->QueryInterface(&chassis));
    Ticks(60);
    ASSERT_TRUE(WheelsOnAsphalt(*chassis));
    const float onRoad = body.GetPosition().y;
    body.SetPosition(Vector3{kVoidX, onRoad, 40.0f});
    Ticks(120);
    EXPECT_EQ(chassis->GetNumWheelsOnGround(), 4u);
    EXPECT_NEAR(body.GetPosition().y, onRoad, 0.02f);
    for (unsigned w = 0; w < 4; ++w)
        EXPECT_EQ(chassis->GetWheelRoadSurface(w).GetConstCollection(), SimSurface::kNull.GetConstCollection()) << w;
}

// A car rolled onto its roof in a single-player event stays there: only a
// multiplayer event's stuck time (over 4 s) resets it by itself. The player's
// reset (the human driver asks for one once the car stands) puts it back on
// its wheels at its oldest reset point.
TEST_F(ChassisOnTrack, ARolledCarRightsItselfOnlyInAMultiplayerEventAndOtherwiseWhenThePlayerAsks) {
    for (bool multiplayer : {false, true}) {
        SCOPED_TRACE(multiplayer ? "multiplayer" : "single-player");
        gTheDALManager.UnserveAll();
        if (multiplayer) gTheDALManager.ServeInt(ResetCar::kMultiplayerEventKey, 1);
        PVehicle* car = Spawn(kltools::kSampleCarName, 0, 40.0f, "TrackTestPlayerDriver");
        ASSERT_NE(car, nullptr);
        IRigidBody& body = *car->GetRigidBody();
        IChassis* chassis = nullptr;
        IResetable* resetable = nullptr;
        ASSERT_TRUE(static_cast<ISimable*>(car)->QueryInterface(&chassis));
        ASSERT_TRUE(static_cast<ISimable*>(car)->QueryInterface(&resetable));
        Ticks(60); // on its wheels, its first reset point where it stands
        ASSERT_TRUE(resetable->HasResetPosition());
        body.SetOrientation(UMath::Vector4{0.0f, 0.0f, 1.0f, 0.0f});
        body.SetPosition(Vector3{0.0f, 2.0f, 40.0f});
        Ticks(60 * 5);
        Vector3 up;
        body.GetUpVector(up);
        if (!multiplayer) {
            EXPECT_LT(up.y, -0.8f) << "righted without being asked";
            EXPECT_TRUE(resetable->ResetVehicle(true));
        }
        Ticks(60);
        body.GetUpVector(up);
        EXPECT_GT(up.y, 0.95f) << "not back on its wheels";
        EXPECT_TRUE(WheelsOnAsphalt(*chassis));
        EXPECT_NEAR(body.GetPosition().z, 40.0f, 0.2f);
        car->Kill();
        mCars.pop_back();
        Ticks(1);
    }
    gTheDALManager.UnserveAll();
}

} // namespace

} // namespace ChassisTrackTests
