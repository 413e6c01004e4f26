// Car damage end to end: two sample cars, each with its car body, damage
// attachment system, damage behaviour and handling penalty, run head-on into
// each other on the flat stand-in ground. Both cars' damage hears the crash,
// the overall damage of each is announced on "OverallDamage" after the
// collision pass and reaches the handling penalty, and the run repeats bit for
// bit.
#include "tests/scenes/body_heap_scene.h"

#include "foundation/memory/heap.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/damage/attachment_system.h"
#include "physics/damage/damage_vehicle.h"
#include "physics/dynamics/rigidbodyspecs_format.h"
#include "physics/vehicle/rb_vehicle.h"
#include "sim/attrib/vault.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_system.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

constexpr float kStep = 1.0f / 60.0f;

// Loads the sample attribute pack once per process. The flag is set only when the vault comes back
// non-null, so a failed load is tried again on the next call.
void LoadSamplePack() {
    static bool sLoaded = false;
    if (sLoaded) return;
    const std::vector<uint8_t> pack = kltools::BuildSampleAttributePack();
    void* image = bMalloc(int(pack.size()), bMallocAlignFlags(64)); // never freed: the pack stays loaded
    std::memcpy(image, pack.data(), pack.size());
    void* data = nullptr;
    sLoaded = Attrib::InitializeSingleAttributeVault(image, unsigned(pack.size()), "db", &data, 0, true,
                                                     "GLOBAL\\ATTRIBUTES.BIN") != nullptr;
}

class Car : public UCOM::Object, public ISimable, public IVehicle {
public:
    // The attribute collection is looked up here, so the sample pack must be loaded before a Car
    // is built; Crash calls LoadSamplePack first for that reason.
    Car()
        : UCOM::Object(16), ISimable(this), IVehicle(this),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kRigidBodySpecsClass, stringhash32(kltools::kSampleCarSpecsName))) {}
    // mBody is null until Crash has built the rigid body, and the position reads as zero until
    // then. The velocity getters below have no such fallback and need the body in place.
    const Vector3& GetPosition() const override { return mBody != nullptr ? mBody->GetPosition() : Vector3::kZero; }
    IRigidBody* GetRigidBody() override { return mBody; }
    void GetLinearVelocity(Vector3& v) const override { v = mBody->GetLinearVelocity(); }
    void GetAngularVelocity(Vector3& v) const override { v = mBody->GetAngularVelocity(); }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    u32 GetSimableType() const override { return 1; }
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    WWorldPos* GetWPos() override { return &mWPos; }
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetAnimating(bool) override {}
    bool IsAnimating() const override { return false; }
    bool IsStaging() const override { return false; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void CommitBehaviorOverrides() override {}
    void SetRired(float) override {}
    float GetSpeedometer() const override { return 0.0f; }
    void GlareOn(unsigned) override {}
    int GetDriverClass() const override { return 1; }
    void SetDriverClass(int) override {}
    int GetDriverStyle() const override { return 0; }
    void Deactivate() override {}

    Attrib::Instance mAttributes;
    WWorldPos mWPos;
    // Borrowed: the bodies vector in Crash owns the object and deletes it while the car still
    // exists.
    RigidBody* mBody = nullptr;
};

// Deletes through the Behavior base, so one vector can own behaviours of different kinds.
struct Deleter {
    void operator()(Behavior* b) const { delete b; }
};

// The damage messages heard, per car.
struct Heard {
    // Counts a message for the car whose instance handle it carries. The size check runs for every
    // message heard, and one wrong size keeps mSizesOk false for the rest of the run.
    void OnDamage(const MNotifyCarDamage& m) {
        for (unsigned i = 0; i < 2; ++i)
            if (m.GetObject() == mCars[i]) {
                if (mCount[i]++ == 0) mSides[i] = m.GetImpactSides(); // the first hit's
            }
        mSizesOk = mSizesOk && m.GetSize() == 72;
    }
    HSIMABLE mCars[2] = {};
    unsigned mCount[2] = {};
    u32 mSides[2] = {};
    bool mSizesOk = true;
};

// Plain values copied out of a run, so they can be compared after the cars, systems and behaviours
// are gone.
struct Outcome {
    std::vector<u64> mHashes;
    unsigned mMessages[2] = {};
    u32 mSides[2] = {};
    bool mSizesOk = false;
    unsigned mFrontLevel[2] = {};
    float mDamage[2] = {};
    int mHandlingLevel[2] = {};
    // Steps count from 1, so 0 means the cars never touched.
    unsigned mContactStep = 0;
    bool mQueuedFirst = false; // no message delivered within a collision pass
};

// Folds the bytes in one at a time by xor and multiply, wrapping at 64 bits, so the order of the
// calls matters. Raw bytes are stricter than a float compare: 0.0 and -0.0 hash differently.
void Mix(u64& hash, const void* bytes, size_t size) {
    const u8* p = static_cast<const u8*>(bytes);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
}

// Runs the whole crash from a fresh start and returns what it measured. The clock, the random
// generator and the collision dispatcher are all set anew here, because a second call in the same
// process must give the same bits.
Outcome Crash(unsigned steps) {
    LoadSamplePack();
    EventSys::InitParameters p = EventSys::DefaultParameters(1 << 20);
    p.mStartMessages = true;
    EventSys::Start(p);
    Sim::Internal::CreateCollisionDispatcher();
    Sim::Internal::mTime = 0.0f;
    Sim::GetRandom()->Reset(); // as a simulation's start does: the ground reactions draw from it
    Scenes::FlatWorld world;
    // Only the address of the local world is handed over, so it is uninstalled below before the
    // world goes out of scope.
    WCollisionSource::Install(&world);

    Outcome run;
    {
        Car cars[2];
        std::vector<std::unique_ptr<AttachSystemInPhysicsSD>> systems;
        std::vector<std::unique_ptr<Behavior, Deleter>> behaviors; // bodies last
        DamageVehicle* damage[2] = {};
        DamagePhysics* handling[2] = {};
        // Facing each other along z, 12 m apart, each at 30 m/s.
        const Vector3 half{0.9f, 0.7f, 2.2f}, zero{0, 0, 0};
        const float mass = 1300.0f;
        // Moments of a solid box from its half extents, m/3 * (a^2 + b^2). About x: 1300/3 * (0.49
        // + 4.84), roughly 2310.
        const Vector3 inertia{mass / 3.0f * (half.y * half.y + half.z * half.z),
                              mass / 3.0f * (half.x * half.x + half.z * half.z),
                              mass / 3.0f * (half.x * half.x + half.y * half.y)};
        Heard heard;
        std::vector<std::unique_ptr<Behavior, Deleter>> bodies;
        for (unsigned i = 0; i < 2; ++i) {
            const float dir = i == 0 ? 1.0f : -1.0f;
            Matrix4 m = Matrix4::kIdentity;
            // Car 1 has both x and z negated, which is a half turn about y. Negating z alone would
            // give a mirrored matrix, not a rotation.
            m.v0 = Vector4{dir, 0, 0, 0};
            m.v2 = Vector4{0, 0, dir, 0};
            // Car 0 starts at z = -6 moving at +30, car 1 at z = 6 moving at -30. With 2.2 m from
            // centre to nose the gap is 7.6 m, closing by about 1 m a step, so contact is due
            // around the eighth step. The height half.y puts the underside of the box at y = 0.
            const Vector3 at{0.0f, half.y, -6.0f * dir}, v{0.0f, 0.0f, 30.0f * dir};
            RBComplexParams record(at, v, zero, m, mass, inertia, half, nullptr, true, 0);
            BehaviorParams rb{&cars[i], BEHAVIOR_MECHANIC_RIGIDBODY, 0, {RBComplexParams::kType, &record}};
            Behavior* body = RBVehicle::Construct(rb);
            // An ASSERT cannot stand here: it returns without a value, and this function returns
            // an Outcome.
            EXPECT_NE(body, nullptr);
            bodies.emplace_back(body);
            // Set before the attachment system and the behaviours are made, so that the car
            // already answers with its body if they ask for it.
            cars[i].mBody = static_cast<RigidBody*>(body);
            // The attachment system first: the damage behaviour registers it as the first listener.
            systems.emplace_back(static_cast<AttachSystemInPhysicsSD*>(DamagePublic::CreateAttachmentSystem(&cars[i])));
            BehaviorParams dp{&cars[i], BEHAVIOR_MECHANIC_DAMAGE, 0, {}};
            damage[i] = static_cast<DamageVehicle*>(DamageVehicle::Construct(dp));
            behaviors.emplace_back(damage[i]);
            BehaviorParams hp{&cars[i], BEHAVIOR_MECHANIC_DAMAGEPHYSICS, 0, {}};
            handling[i] = static_cast<DamagePhysics*>(DamagePhysics::Construct(hp));
            behaviors.emplace_back(handling[i]);
            heard.mCars[i] = cars[i].GetInstanceHandle();
        }
        // The handler keeps a pointer to heard, so it is destroyed below while heard is still
        // alive.
        const Verude::HHANDLER h = Verude::Handler::Create<MNotifyCarDamage, Heard, Heard>(
            &heard, &Heard::OnDamage, Verude::kPortOverallDamage, 0);

        run.mQueuedFirst = true;
        for (unsigned step = 1; step <= steps; ++step) {
            Sim::Internal::mTime += kStep;
            // The count is taken on both sides of the collision pass. If it grew in between, a
            // message was delivered inside the pass instead of waiting for the flush.
            const unsigned before = heard.mCount[0] + heard.mCount[1];
            RigidBody::Update(kStep);
            if (run.mContactStep == 0 && cars[0].mBody->HasHadObjectCollision()) run.mContactStep = step;
            if (heard.mCount[0] + heard.mCount[1] != before) run.mQueuedFirst = false;
            // The rigid bodies are not in this vector; the update above has already moved them.
            // Each car's damage runs before its handling penalty.
            for (auto& b : behaviors) b->OnTaskSimulate(kStep);
            EventSys::Flush(EventSys::kQueueGeneral);
            EventSys::Flush(EventSys::kQueueGeneral); // the messages the listeners queued
            // 120 steps give 12 hashes.
            if (step % 10 == 0) {
                // The hash starts over at each sample, so the first entry that differs between two
                // runs shows which ten steps they parted in.
                u64 hash = 0xCBF29CE484222325ull;
                for (const Car& c : cars) {
                    Mix(hash, &c.mBody->GetPosition(), sizeof(Vector3));
                    Mix(hash, &c.mBody->GetOrientation(), sizeof(Vector4));
                    Mix(hash, &c.mBody->GetLinearVelocity(), sizeof(Vector3));
                    Mix(hash, &c.mBody->GetAngularVelocity(), sizeof(Vector3));
                }
                for (unsigned i = 0; i < 2; ++i) {
                    // Held in locals because Mix needs an address to read from.
                    const float value = systems[i]->GetCarDamageValue();
                    const u32 zones = damage[i]->GetZoneDamage();
                    const float shock = damage[i]->InShock();
                    Mix(hash, &value, sizeof value);
                    Mix(hash, &zones, sizeof zones);
                    Mix(hash, &shock, sizeof shock);
                }
                run.mHashes.push_back(hash);
            }
        }
        for (unsigned i = 0; i < 2; ++i) {
            run.mMessages[i] = heard.mCount[i];
            run.mSides[i] = heard.mSides[i];
            run.mFrontLevel[i] = DamageVehicle::ZoneLevel(damage[i]->GetZoneDamage(), DamageZone::DZ_FRONT);
            run.mDamage[i] = systems[i]->GetCarDamageValue();
            run.mHandlingLevel[i] = handling[i]->GetLevel().GetDamageLevel();
        }
        run.mSizesOk = heard.mSizesOk;
        Verude::Handler::Destroy(h);
        EventSys::ClearQueues(-1);
        // Cleared by hand because the vectors would otherwise be destroyed in reverse order of
        // declaration, the bodies first, while behaviours and attachment systems still existed.
        behaviors.clear();
        systems.clear();
        bodies.clear();
    }
    WCollisionSource::Install(nullptr);
    Sim::Internal::DestroyCollisionDispatcher();
    return run;
}

TEST(CarDamageScene, HeadOnCrashDamagesBothCarsAnnouncesItAndReplaysExactly) {
    const Outcome first = Crash(120);
    // Fatal, since without contact none of the checks below would mean anything.
    ASSERT_NE(first.mContactStep, 0u) << "the cars never met";
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_GT(first.mFrontLevel[i], 0u) << "car " << i << ": its damage did not hear the crash";
        EXPECT_GT(first.mMessages[i], 0u) << "car " << i << ": no damage message";
        // The record's normal is read as it stands for both cars, so the car on
        // the record's second side rates the same head-on hit as one from behind.
        EXPECT_NE(first.mSides[i] & (i == 0 ? OverallDamage::kFront : OverallDamage::kRear), 0u) << "car " << i;
        // 60 m/s of closing speed is over the 125-mph full scale: wrecked by a third, level 1.
        EXPECT_GT(first.mDamage[i], 1.0f) << "car " << i;
        // The cast drops the fraction: damage of 1.07 gives level 1.
        EXPECT_EQ(first.mHandlingLevel[i], int(first.mDamage[i])) << "car " << i;
    }
    EXPECT_TRUE(first.mSizesOk);
    // This would also hold if no message came at all; the message counts checked above rule that
    // out.
    EXPECT_TRUE(first.mQueuedFirst);

    const Outcome again = Crash(120);
    // Compares the number of samples as well as each hash.
    EXPECT_EQ(again.mHashes, first.mHashes);
    EXPECT_EQ(again.mContactStep, first.mContactStep);
    // Exact equality on the floats is intended: a replay may not differ even by rounding.
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(again.mMessages[i], first.mMessages[i]);
        EXPECT_EQ(again.mDamage[i], first.mDamage[i]);
    }
}

} // namespace
