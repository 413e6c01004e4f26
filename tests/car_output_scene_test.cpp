// A car's state reaching rendering and sound end to end: the two sample cars
// of the head-on damage scene, now also with their effects, draw and sound
// behaviours and stand-in render, sound and one-shot effect connections. After
// the crash the next render and sound packets carry the new damage and the
// hit has played the sample car's effect for it. Then one car, left on its
// roof in a multiplayer event, goes back to the oldest place it remembered.
#include "tests/scenes/body_heap_scene.h"

#include "data/dal_manager.h"
#include "foundation/memory/heap.h"
#include "messages/message_ports.h"
#include "physics/damage/attachment_system.h"
#include "physics/damage/damage_vehicle.h"
#include "physics/vehicle/draw_vehicle.h"
#include "physics/vehicle/effects.h"
#include "physics/vehicle/vehicle_format.h"
#include "physics/vehicle/rb_vehicle.h"
#include "physics/vehicle/reset_car.h"
#include "physics/vehicle/sound_car.h"
#include "sim/attrib/vault.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_world_packets.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

// The step shared by the body update, the behaviours, the reset check and the simulation clock, so
// 120 ticks make 2 seconds.
constexpr float kStep = 1.0f / 60.0f;

void LoadSamplePack() {
    // Set only when the vault came up, so a later test skips a finished load but tries a failed
    // one again.
    static bool sLoaded = false;
    if (sLoaded) return;
    // The vector dies when this function returns, so its bytes are copied into a heap block that
    // outlives the test.
    const std::vector<uint8_t> pack = kltools::BuildSampleAttributePack();
    void* image = bMalloc(int(pack.size()), bMallocAlignFlags(64)); // never freed: the pack stays loaded
    std::memcpy(image, pack.data(), pack.size());
    void* data = nullptr;
    sLoaded = Attrib::InitializeSingleAttributeVault(image, unsigned(pack.size()), "db", &data, 0, true,
                                                     "GLOBAL\\ATTRIBUTES.BIN") != nullptr;
}

// Stands for the render and sound sides: stays open, serves when asked.
class Conn : public Sim::Connection {
public:
    explicit Conn(const Sim::ConnectionData& data) : Connection(data) {
        // The packet class picks the table: render cars go to sRender and any other class to
        // sSound. A second connection of the same kind for one owner replaces the first in the
        // table.
        const UCrc32 kind = data.mPacket->ConnectionClass();
        (kind == RenderConn::Pkt_Car_Open::kConnectionClass ? sRender : sSound)[data.mOwner] = this;
    }
    static Sim::Connection* Construct(const Sim::ConnectionData& data) { return new Conn(data); }
    // The key is the raw address held in mOwner. A lookup must cast the behaviour to
    // Sim::IServiceable first, since another base of the same object can have a different address.
    static inline std::map<const void*, Conn*> sRender, sSound; // by owner

protected:
    // Finds its own entry by value, since it keeps neither its owner nor its table. An entry that
    // a later connection took over is left alone.
    void OnClose() override {
        for (auto* table : {&sRender, &sSound})
            for (auto it = table->begin(); it != table->end(); ++it)
                if (it->second == this) {
                    table->erase(it);
                    // The iterator is invalid after the erase, so the scan of this table must end
                    // here; the outer loop still goes on to the other one.
                    break;
                }
        // Construct made the object with new and it frees itself here, so nothing may touch a
        // member after this.
        delete this;
    }
    int OnStatusCheck() override { return 1; }
};
// The prototypes are namespace-scope objects, so they exist before a test opens a connection.
const Sim::ConnectionFactory::Prototype sRenderConn(RenderConn::Pkt_Car_Open::kConnectionClass, &Conn::Construct);
const Sim::ConnectionFactory::Prototype sSoundConn(SoundConn::Pkt_Car_Open::kConnectionClass, &Conn::Construct);

// The one-shot effects fired, by effect collection.
std::map<const Attrib::Collection*, unsigned> gFired;
// The cast is unchecked: it holds because the fixture registers this function under
// Pkt_Effect_Send's own class.
int* FireEffect(Sim::Packet* packet) {
    ++gFired[static_cast<WorldConn::Pkt_Effect_Send*>(packet)->mEffect];
    return nullptr;
}

// The car-sound states' damage, by car.
std::map<HSIMABLE, float> gSoundDamage;
// Keeps the latest value for a car, not a sum or a peak.
void SetSoundDamage(HSIMABLE car, float damage) { gSoundDamage[car] = damage; }

// Wheels touch the ground in index order: with mOnGround at 2, wheels 0 and 1 are down and 2 and 3
// are up. They share one road surface.
class Wheels : public SimTest::ChassisStub {
public:
    explicit Wheels(UCOM::Object* owner) : SimTest::ChassisStub(owner) {}
    unsigned GetNumWheels() const override { return 4; }
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    bool IsWheelOnGround(unsigned w) const override { return w < mOnGround; }
    const SimSurface& GetWheelRoadSurface(unsigned) const override { return mRoad; }
    unsigned mOnGround = 4;
    SimSurface mRoad;
};

// The least vehicle the behaviours can be attached to. It answers from its body, attributes and
// wheels, and most of the rest are fixed replies.
class Car : public UCOM::Object, public ISimable, public IVehicle {
public:
    Car()
        : UCOM::Object(24), ISimable(this), IVehicle(this), mWheels(this) {}
    // Has an answer before MakeCar has set mBody, while the transform and velocity getters below
    // need the body to be there.
    const Vector3& GetPosition() const override { return mBody != nullptr ? mBody->GetPosition() : Vector3::kZero; }
    void GetTransform(Matrix4& m) const override {
        mBody->GetMatrix4(m);
        const Vector3& p = mBody->GetPosition(); // placed by hand between ticks
        m.v3 = Vector4{p.x, p.y, p.z, 1.0f};
    }
    IRigidBody* GetRigidBody() override { return mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = mBody->GetLinearVelocity(); }
    void GetAngularVelocity(Vector3& v) const override { v = mBody->GetAngularVelocity(); }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return 1; }
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    WWorldPos* GetWPos() override { return &mWPos; }
    const WWorldPos* GetWPos() const override { return &mWPos; }
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    bool IsActive() const override { return true; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return 1; }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}
    // Only records the request. The body stays where it is, so a test reads mPlacedAt and
    // mPlacements, not the car's position.
    bool SetVehicleOnGround(const Vector3& position, const Vector3&, bool) override {
        mPlacedAt = position;
        ++mPlacements;
        return true;
    }

    Wheels mWheels;
    Attrib::Instance mAttributes;
    WWorldPos mWPos;
    // Borrowed: the fixture's mBodies owns the body, and MakeCar sets this pointer.
    RigidBody* mBody = nullptr;
    Vector3 mPlacedAt{};
    int mPlacements = 0;
};

struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

class CarOutputScene : public ::testing::Test {
protected:
    // Made with the test, so it is found before the world service's own handler.
    const Sim::OneShotFactory::Prototype mOneShot{WorldConn::Pkt_Effect_Send::kConnectionClass, &FireEffect};
    void SetUp() override {
        LoadSamplePack();
        EventSys::InitParameters p = EventSys::DefaultParameters(1 << 20);
        p.mStartMessages = true;
        EventSys::Start(p);
        Sim::Internal::CreateCollisionDispatcher();
        // The clock and the random numbers start over, so a test's run does not depend on the
        // tests before it.
        Sim::Internal::mTime = 0.0f;
        Sim::GetRandom()->Reset();
        SimSurface::InitSystem();
        WCollisionSource::Install(&mWorld);
        gFired.clear();
        gSoundDamage.clear();
        // The hook is a global, so the old one is kept here and put back in TearDown.
        mSavedSound = Sim::gAudioCalls.mSetCarSoundDamage;
        Sim::gAudioCalls.mSetCarSoundDamage = &SetSoundDamage;
    }
    void TearDown() override {
        // Queued events go first, so none is left waiting for objects about to be deleted. Then
        // behaviours, attachment systems and bodies go in that order, users before what they use.
        EventSys::ClearQueues(-1);
        mBehaviors.clear();
        mSystems.clear();
        mBodies.clear();
        Sim::gAudioCalls.mSetCarSoundDamage = mSavedSound;
        gTheDALManager.UnserveAll();
        // mWorld is a member of the fixture and dies with it, so it must not stay installed.
        WCollisionSource::Install(nullptr);
        Sim::Internal::DestroyCollisionDispatcher();
    }

    // Car i at z, facing dir (+1 or -1 along z), moving at speed m/s.
    void MakeCar(unsigned i, float z, float dir, float speed, const Vector4& orientation) {
        // Half sizes: the box is 1.8 m wide, 1.4 m high and 4.4 m long.
        const Vector3 half{0.9f, 0.7f, 2.2f}, zero{0, 0, 0};
        const float mass = 1300.0f;
        // Inertia of a solid box from its half sizes. About x it is 1300 / 3 * (0.49 + 4.84),
        // about 2310.
        const Vector3 inertia{mass / 3.0f * (half.y * half.y + half.z * half.z),
                              mass / 3.0f * (half.x * half.x + half.z * half.z),
                              mass / 3.0f * (half.x * half.x + half.y * half.y)};
        Car& car = mCars[i];
        car.mAttributes.Change(Attrib::FindCollection(Attrib::Gen::kPVehicleClass, stringhash32(kltools::kSampleCarName)));
        car.mWheels.mRoad = SimSurface(SimSurface::Lookup(UCrc32(kltools::kSampleSurfaceNames[0])));
        Matrix4 m = Matrix4::kIdentity;
        // For dir -1 both the x and z axes are negated, which is a half turn about y. Negating z
        // alone would mirror the car.
        m.v0 = Vector4{dir, 0, 0, 0};
        m.v2 = Vector4{0, 0, dir, 0};
        // The centre sits half a height up, at 0.7, which puts the underside at y = 0.
        const Vector3 at{0.0f, half.y, z}, v{0.0f, 0.0f, speed * dir};
        RBComplexParams record(at, v, zero, m, mass, inertia, half, nullptr, true, 0);
        Behavior* body = RBVehicle::Construct(BehaviorParams{&car, BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}});
        ASSERT_NE(body, nullptr);
        mBodies.emplace_back(body);
        // Must come before the attachment system and the behaviours are made, because they are
        // handed the car and its getters go through mBody.
        car.mBody = static_cast<RigidBody*>(body);
        // A w of exactly 1 means no rotation, and then the facing given by dir is kept.
        if (orientation.w != 1.0f) car.mBody->SetOrientation(orientation);
        mSystems.emplace_back(static_cast<AttachSystemInPhysicsSD*>(DamagePublic::CreateAttachmentSystem(&car)));
        // The order of these four is relied on: car i's draw behaviour is mBehaviors[4 * i + 2]
        // and its sound behaviour 4 * i + 3, so 6 and 7 for car 1. Cars must also be made in index
        // order, and extra behaviours added after them.
        mDamage[i] = static_cast<DamageVehicle*>(Add(i, BEHAVIOR_MECHANIC_DAMAGE, &DamageVehicle::Construct));
        Add(i, BEHAVIOR_MECHANIC_EFFECTS, &EffectsCar::Construct);
        Add(i, BEHAVIOR_MECHANIC_DRAW, &DrawRaceCar::Construct);
        Add(i, BEHAVIOR_MECHANIC_AUDIO, &SoundRacer::Construct);
    }
    Behavior* Add(unsigned i, UCrc32 mechanic, Behavior* (*make)(const BehaviorParams&)) {
        Behavior* b = make(BehaviorParams{&mCars[i], mechanic, 0, {}});
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_NE(b, nullptr);
        mBehaviors.emplace_back(b);
        // The pointer is for looking only; mBehaviors keeps ownership.
        return b;
    }
    void Tick() {
        // The clock moves first, then the bodies, then the behaviours in the order they were
        // added, so these see the bodies as this step left them. Events are handed out last.
        Sim::Internal::mTime += kStep;
        RigidBody::Update(kStep);
        for (auto& b : mBehaviors) b->DoSimulate(kStep);
        EventSys::Flush(EventSys::kQueueGeneral);
        EventSys::Flush(EventSys::kQueueGeneral); // what the listeners queued
    }

    Scenes::FlatWorld mWorld;
    Car mCars[2];
    DamageVehicle* mDamage[2] = {};
    std::vector<std::unique_ptr<AttachSystemInPhysicsSD>> mSystems;
    std::vector<std::unique_ptr<Behavior, Deleter>> mBehaviors;
    std::vector<std::unique_ptr<Behavior, Deleter>> mBodies; // last: the others read them as they go
    void (*mSavedSound)(HSIMABLE, float) = nullptr;
};

TEST_F(CarOutputScene, AfterAHeadOnCrashThePacketsCarryTheDamageAndTheHitPlaysItsEffect) {
    const Vector4 upright{0, 0, 0, 1};
    MakeCar(0, -6.0f, 1.0f, 30.0f, upright);
    MakeCar(1, 6.0f, -1.0f, 30.0f, upright);
    // The noses start 12 - 4.4 = 7.6 m apart and close at 60 m/s, 1 m a tick, so the cars meet
    // around the eighth tick. The rest of the 2 seconds lets the damage and its events play out.
    for (unsigned step = 0; step < 120; ++step) Tick();

    const Attrib::Collection* hit = Attrib::FindCollection(stringhash32(kltools::kSampleEffectClassName), stringhash32("fx_hit"));
    ASSERT_NE(hit, nullptr);
    // Checked apart from the count below, so that missing sample data is not mistaken for an
    // effect that failed to fire.
    ASSERT_TRUE(mCars[0].mAttributes.Get(EffectKeys::kOnHitObject).IsValid()) << "the sample car lists no object hits";
    EXPECT_GT(gFired[hit], 0u) << "the crash played no hit effect";
    for (unsigned i = 0; i < 2; ++i) {
        const float damage = mSystems[i]->GetCarDamageValue();
        ASSERT_GT(damage, 0.5f) << "car " << i;
        // Counted before the lookup below, because operator[] on a missing key would add a null
        // entry and then be called through.
        ASSERT_EQ(Conn::sRender.count(static_cast<Sim::IServiceable*>(mBehaviors[4 * i + 2].get())), 1u);
        RenderConn::Pkt_Car_Service render(true, 10.0f);
        ASSERT_TRUE(Conn::sRender[static_cast<Sim::IServiceable*>(mBehaviors[4 * i + 2].get())]->Service(&render));
        // The packet holds whole steps of damage: 1.7 arrives as 1 and 0.7 as 0. The zone damage
        // below must therefore show that a lightly hit car is damaged at all.
        EXPECT_EQ(render.mCarDamage, int(damage)) << "car " << i;
        EXPECT_EQ(render.mZoneDamage, mDamage[i]->GetZoneDamage()) << "car " << i;
        EXPECT_NE(render.mZoneDamage, 0u) << "car " << i;

        SoundConn::Pkt_Car_Service sound(0.0f);
        ASSERT_TRUE(Conn::sSound[static_cast<Sim::IServiceable*>(mBehaviors[4 * i + 3].get())]->Service(&sound));
        // Sound takes damage as a share of 3, so 1.5 becomes 0.5. It is read from the hook's
        // record under the car's handle, not from the packet.
        EXPECT_FLOAT_EQ(gSoundDamage[mCars[i].GetInstanceHandle()], damage / 3.0f) << "car " << i;
    }
    // The two cars meet alike, but which of them the contact names first
    // rests on a tie in the broad phase, and the damage of the two differs
    // by it: one of them takes a third of wrecked.
    EXPECT_GE(int(std::max(mSystems[0]->GetCarDamageValue(), mSystems[1]->GetCarDamageValue())), 1)
        << "neither car takes a third of wrecked";
}

TEST_F(CarOutputScene, OnItsRoofOverFourSecondsInAMultiplayerEventACarGoesBackToItsOldestCookie) {
    // Served before the car and its reset behaviour exist; TearDown withdraws it with UnserveAll.
    gTheDALManager.ServeInt(ResetCar::kMultiplayerEventKey, 1);
    MakeCar(0, 0.0f, 1.0f, 0.0f, Vector4{0, 0, 0, 1});
    Car& car = mCars[0];
    ResetCar* reset = static_cast<ResetCar*>(Add(0, BEHAVIOR_MECHANIC_RESET, &ResetCar::Construct));
    // Driven upright 10 m along z, a cookie every 2.5 m.
    for (int k = 0; k <= 4; ++k) {
        // Places the body at z = 0, 2.5, 5, 7.5 and 10 without ticking, so the physics does not
        // move it between checks.
        car.mBody->SetPosition(Vector3{0.0f, 0.7f, 2.5f * float(k)});
        UMath::Vector4 plane;
        // The car does not refresh its world position itself, so it is brought up to date by hand
        // before each check.
        car.mWPos.Update(car.GetPosition(), plane, false, nullptr, false);
        reset->Check(kStep);
    }
    ASSERT_EQ(reset->GetCookieCount(), ResetCar::kCapacity);
    // A copy, because the reset changes the list of cookies before this is compared again. At 2.5,
    // it shows that the start at z = 0 is no longer held.
    const Vector3 oldest = reset->GetOldestCookie()->mPosition;
    EXPECT_FLOAT_EQ(oldest.z, 2.5f);

    // Over on its roof, no wheel down.
    car.mWheels.mOnGround = 0;
    // With w = 0 this is a half turn about z, the car's long axis, which points its up axis
    // straight down.
    car.mBody->SetOrientation(Vector4{0, 0, 1, 0});
    float t = 0.0f;
    // Stops one step short of 4 seconds, after about 239 checks or 3.98 s, and no reset may have
    // happened by then.
    for (; t < 4.0f - kStep; t += kStep) { // the stuck time sums the same steps
        Tick();
        reset->Check(kStep);
        ASSERT_EQ(car.mPlacements, 0) << "reset after " << t << " s";
    }
    // Rounding in the summed steps can shift the moment by a check or so, hence up to ten more.
    // The loop ends at the first placement; if none comes, the count below is 0 and fails.
    for (int extra = 0; extra < 10 && car.mPlacements == 0; ++extra) {
        Tick();
        reset->Check(kStep);
    }
    EXPECT_EQ(car.mPlacements, 1);
    // The oldest place, 2.5, and not the latest one at z = 10.
    EXPECT_FLOAT_EQ(car.mPlacedAt.z, oldest.z);
    EXPECT_EQ(reset->GetCookieCount(), 1u) << "the used cookie stays as the only one";
}

} // namespace
