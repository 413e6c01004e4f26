// Test stand-ins of the event catalogue: a car, a body and a model that
// record what the events ask of them, a vault with one collection each of
// "effects" and "dynamicsurface", and a fixture that empties every hook table
// the events call through and records those calls instead.
#pragma once
#include "sim/attrib/attrib_test_support.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/damageable.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/vault_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace CatalogueTest {

inline std::vector<std::string> gLog;
inline void Log(const std::string& s) { gLog.push_back(s); }
// %g keeps six significant digits and drops trailing zeros: 2.0f logs as "2", 0.5f as "0.5".
// Expected strings must use that form.
inline std::string Num(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(f));
    return b;
}
inline std::string Vec(const UMath::Vector3& v) { return "(" + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + ")"; }

// A body whose local axes are the world's turned a quarter about y: local x
// is world -z, local z world x. Forces are logged.
class Body : public SimTest::RigidBodyStub {
public:
    explicit Body(UCOM::Object* owner) : RigidBodyStub(owner) {}
    // With a mass other than 1, a lost or doubled mass factor shows in the logged force: an
    // acceleration of 3 gives 6, not 3 or 12.
    float GetMass() const override { return mMass; }
    void ResolveForce(const UMath::Vector3& f) override { Log("force " + Vec(f)); }
    // Turns in place: (1,2,3) becomes (3,2,-1). The new vector is built before the assignment, so
    // no component is read after being overwritten. The flag is ignored and no translation is
    // added.
    void ConvertLocalToWorld(UMath::Vector3& v, bool) const override { v = UMath::Vector3{v.z, v.y, -v.x}; }
    float mMass = 2.0f;
};

// Only DamageLight leaves a trace, and it changes no state: the queries go on answering false
// after a light was damaged.
class Damage : public IDamageableVehicle {
public:
    explicit Damage(UCOM::Object* owner) : IDamageableVehicle(owner) {}
    bool IsLightDamaged(unsigned) const override { return false; }
    void DamageLight(unsigned lights, bool on) override { Log("DamageLight " + std::to_string(lights) + (on ? " on" : " off")); }
    bool IsLightCracked(unsigned) const override { return false; }
    void CrackLight(unsigned, bool) override {}
    bool IsWindowDamaged(unsigned) const override { return false; }
    void DamageWindow(unsigned, bool) override {}
    bool IsWindowCracked(unsigned) const override { return false; }
    void CrackWindow(unsigned, bool) override {}
    void SetHitPointsOverride(float) override {}
};

class Chassis : public SimTest::ChassisStub {
public:
    explicit Chassis(UCOM::Object* owner) : ChassisStub(owner) {}
    void MatchRired(float speed) override { Log("chassis MatchRired " + Num(speed)); }
    unsigned GetNumWheels() const override { return 4; }
    // The index is ignored, so all four wheels share one position and a change to mWheelPos moves
    // them together.
    const UMath::Vector3& GetWheelPos(unsigned) const override { return mWheelPos; }
    UMath::Vector3 mWheelPos{1.0f, 0.5f, 2.0f};
};

// A car: a simulated object and a vehicle, with a body, light damage and a
// chassis; it belongs to a local player when one is given.
class Car : public UCOM::Object, public ISimable, public SimTest::VehicleStub {
public:
    explicit Car(u32 worldID = 7) : UCOM::Object(8), ISimable(this), VehicleStub(this), mWorldID(worldID) {}
    // UnList runs in the destructor body, while the body, damage and chassis members still exist.
    ~Car() override { UnList(); }
    // ISimable
    void Kill() override { Log("Kill"); }
    // Null once a test resets mBody, which gives a car without a rigid body.
    IRigidBody* GetRigidBody() override { return mBody.get(); }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    u32 GetWorldID() const override { return mWorldID; }
    u32 GetSimableType() const override { return 1; }
    IPlayer* GetPlayer() const override { return mPlayer; }
    // Derived from mPlayer, so setting that one pointer keeps both player queries in agreement.
    bool IsPlayer() const override { return mPlayer != nullptr; }
    void ProcessStimulus(unsigned s) override { Log("stimulus " + std::to_string(s)); }
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<Car*>(this); }
    void SetBehaviorOverride(UCrc32 m, UCrc32 b) override {
        // Both keys are logged as decimal numbers, so an expected line is built from the key
        // values and not from their names.
        Log("SetBehaviorOverride " + std::to_string(m.GetValue()) + " " + std::to_string(b.GetValue()));
    }
    void RemoveBehaviorOverride(UCrc32 m) override { Log("RemoveBehaviorOverride " + std::to_string(m.GetValue())); }
    void CommitBehaviorOverrides() override { Log("CommitBehaviorOverrides"); }
    void ForceStopOn(char mode) override { Log("ForceStopOn " + std::to_string(int(mode))); }
    void ForceStopOff(char mode) override { Log("ForceStopOff " + std::to_string(int(mode))); }

    HSIMABLE Handle() const { return ISimable::GetInstanceHandle(); }
    // The handle as the 32-bit word that Context stores under kSimable and ContextSimable turns
    // back into a handle.
    u32 Key() const { return UTL::HandleToKey(Handle()); }

    u32 mWorldID;
    IPlayer* mPlayer = nullptr;
    // The parts are members, so they are built after the UCOM::Object base they take as owner and
    // destroyed before it.
    std::unique_ptr<Body> mBody = std::make_unique<Body>(this);
    Damage mDamage{this};
    std::unique_ptr<Chassis> mChassis = std::make_unique<Chassis>(this);
};

// A model whose operations are logged; its geometry and child are the test's.
class Model : public UCOM::Object, public IModel {
public:
    Model() : UCOM::Object(2), IModel(this) {}
    void OnProcessFrame(float) override {}
    UCrc32 GetPartName() const override { return UCrc32::kNull; }
    // Joins a fixed bit to the handle's key: key 5 gives 0x04000005.
    u32 GetWorldID() const override { return 0x04000000u | UTL::HandleToKey(GetInstanceHandle()); }
    void SetCausality(HCAUSE, float) override {}
    HCAUSE GetCausality() const override { return nullptr; }
    float GetCausalityTime() const override { return 0.0f; }
    EventSequencer::Engine* GetEventSequencer() override { return nullptr; }
    ISimable* GetSimable() const override { return mSimable; }
    bool IsHidden() const override { return mHidden; }
    // Logs without touching mHidden, so IsHidden keeps the answer the test chose.
    void HideModel() override { Log("HideModel"); }
    void ShowModel() override {}
    bool InView() const override { return false; }
    float DistanceToView() const override { return 0.0f; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = UMath::Vector3::kZero; }
    void GetTransform(UMath::Matrix4& m) const override { m = mTransform; }
    const CollisionGeometry::Bounds* GetCollisionGeometry() const override { return mGeometry; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    void EnumerateChildren(Enumerator*) const override {}
    // The name is ignored: a lookup of any part gets mChild, which is null until the test sets it.
    IModel* GetChildModel(UCrc32) const override { return mChild; }
    IModel* GetRootModel() const override { return const_cast<Model*>(this); }
    bool IsRootModel() const override { return true; }
    IModel* GetParentModel() const override { return nullptr; }
    // The call is logged even when the answer is null, which is the default. The two other keys
    // are not logged, and the model returned stays the test's property.
    IModel* SpawnModel(UCrc32 part, UCrc32, UCrc32) override {
        Log("SpawnModel " + std::to_string(part.GetValue()));
        return mSpawn;
    }
    void ReleaseModel() override { Log("ReleaseModel"); }
    void ReleaseChildModels() override {}
    void HidePart(const UCrc32& part) override { Log("HidePart " + std::to_string(part.GetValue())); }
    void ShowPart(const UCrc32&) override {}
    // Stays true after HidePart, which only logs.
    bool IsPartVisible(const UCrc32&) const override { return true; }
    // Logs the name's number, both vectors and the flag, as in "PlayEffect 5 (0,0,0) (0,1,0)
    // attached". The collection is left out, so the log cannot show which one was passed.
    void PlayEffect(UCrc32 name, const Attrib::Collection*, const UMath::Vector3& p, const UMath::Vector3& d,
                    bool flag) override {
        Log("PlayEffect " + std::to_string(name.GetValue()) + " " + Vec(p) + " " + Vec(d) + (flag ? " attached" : ""));
    }
    void StopEffect(UCrc32 name) override { Log("StopEffect " + std::to_string(name.GetValue())); }
    void StopEffects() override { Log("StopEffects"); }

    HMODEL Handle() const { return GetInstanceHandle(); }
    u32 Key() const { return UTL::HandleToKey(Handle()); }

    UMath::Matrix4 mTransform = UMath::Matrix4::kIdentity;
    const CollisionGeometry::Bounds* mGeometry = nullptr;
    Attrib::Instance mAttributes;
    ISimable* mSimable = nullptr;
    IModel* mChild = nullptr; // what GetChildModel answers
    IModel* mSpawn = nullptr; // what SpawnModel answers
    bool mHidden = false;
};

// A firing context naming a car, a model and a trigger word.
inline EventSys::DynamicData Context(u32 car, u32 model = 0, u32 trigger = 0) {
    // The car and model words take the values of Car::Key and Model::Key. A word left at 0 names
    // nothing.
    EventSys::DynamicData d;
    d.mUser.SetWord(eventsys_user_dynamicdata::kSimable, car);
    d.mUser.SetWord(eventsys_user_dynamicdata::kModel, model);
    d.mUser.SetWord(eventsys_user_dynamicdata::kTrigger, trigger);
    return d;
}

// A stored record: the event's key, then the field bytes.
class Record {
public:
    // The key must come first, since StaticData reads it from bytes 0 to 3. The Put calls that
    // follow must keep the order of the definition's fields.
    explicit Record(const char* event) { Put(stringhash32(event)); }
    template <class T>
    Record& Put(const T& value) {
        // Appends the raw bytes without padding, so the argument's type sets the width: Put(1.0f)
        // adds 4 bytes, while Put(1.0) adds 8 and shifts the fields after it. Only trivially
        // copyable values make sense here.
        const auto* b = reinterpret_cast<const u8*>(&value);
        mBytes.insert(mBytes.end(), b, b + sizeof value);
        return *this;
    }
    // Points into the vector's buffer, which a later Put may reallocate, so take it after the last
    // Put. The cast needs no alignment because StaticData's is 1.
    const EventSys::StaticData* Data() const { return reinterpret_cast<const EventSys::StaticData*>(mBytes.data()); }
    std::vector<u8> mBytes;
};

// Fires the record through the registry, then runs queue 0.
inline void FireAndRun(const Record& record, const EventSys::DynamicData& context) {
    // Events that act when constructed log during this call. An unknown key does nothing, so a
    // misspelt event name shows up as an empty log.
    EventSys::FireEvent(record.Data(), &context, false);
    // Runs the destructors of the queued events, including events queued while others run. Record
    // and context are still alive here, so an event may read text in place.
    EventSys::Flush(EventSys::kQueueGeneral);
}

// Empties the hook tables the catalogue calls through and records them.
class Fixture : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        SimTest::StartEvents();
        // The tables are copied before they are emptied below. The list fills Saved by position,
        // so its order must match the members of that struct.
        mSaved = {Sim::gWorldCalls, Sim::gPhysicsCalls, Sim::gAICalls, Sim::gRaceCalls, Sim::gCameraCalls,
                  Sim::gRenderCalls, Sim::gResetCalls, Sim::gMessageCalls};
        Sim::gWorldCalls = {};
        Sim::gPhysicsCalls = {};
        Sim::gAICalls = {};
        Sim::gRaceCalls = {};
        Sim::gCameraCalls = {};
        Sim::gRenderCalls = {};
        Sim::gResetCalls = {};
        Sim::gMessageCalls = {};
        // Cleared after the start-up calls, so a test's log begins empty.
        gLog.clear();
        // Reads the static at each call, so a test can change sRaceStatus between two events.
        Sim::gRaceCalls.mRaceStatusExists = [] { return sRaceStatus; };
        // The race hooks log their name but not the handle, so the log does not tell which car was
        // passed.
        Sim::gRaceCalls.mBlowEngine = [](HSIMABLE) { Log("BlowEngine"); };
        Sim::gRaceCalls.mTotalVehicle = [](HSIMABLE) { Log("TotalVehicle"); };
        Sim::gRaceCalls.mCountPerfectShift = [](HSIMABLE) { Log("CountPerfectShift"); };
        Sim::gRaceCalls.mUpdateAdaptiveDifficulty = [](int reason, HSIMABLE) {
            Log("UpdateAdaptiveDifficulty " + std::to_string(reason));
        };
        Sim::gMessageCalls.mNotifyEngineBlown = [](HSIMABLE) { Log("MNotifyEngineBlown"); };
        Sim::gMessageCalls.mNotifyVehicleDestroyed = [](HSIMABLE) { Log("MNotifyVehicleDestroyed"); };
        // The logged text differs from the hook's name; expected lines must use the logged one.
        Sim::gMessageCalls.mStopTraffic = [](u32 id) { Log("MSetTrafficRired " + std::to_string(id)); };
        Sim::gResetCalls.mBlockPlayerInput = [](ISimable*, bool block) { Log(block ? "BlockInput" : "UnblockInput"); };
        // Answers true for each event number and leaves the first argument out of the log.
        Sim::gRenderCalls.mVehicleRenderEvent = [](u32, int event) {
            Log("HandleEvent " + std::to_string(event));
            return true;
        };
        Sim::gCameraCalls.mMaybeDoJumpCam = [](ISimable*) { Log("MaybeDoJumpCam"); };
        // The static outlives a single test, so it is set again for each.
        sRaceStatus = true;
    }
    void TearDown() override {
        // Drops pending events from both queues without running them, so none can later run
        // against the restored hooks or a car that is gone.
        EventSys::ClearQueues(-1);
        Sim::gWorldCalls = mSaved.mWorld;
        Sim::gPhysicsCalls = mSaved.mPhysics;
        Sim::gAICalls = mSaved.mAI;
        Sim::gRaceCalls = mSaved.mRace;
        Sim::gCameraCalls = mSaved.mCamera;
        Sim::gRenderCalls = mSaved.mRender;
        Sim::gResetCalls = mSaved.mReset;
        Sim::gMessageCalls = mSaved.mMessages;
        AttribTest::Fixture::TearDown();
    }

    // A table added here also needs its place in SetUp's list and a line in TearDown.
    struct Saved {
        Sim::WorldCalls mWorld;
        Sim::PhysicsCalls mPhysics;
        Sim::AICalls mAI;
        Sim::RaceCalls mRace;
        Sim::CameraCalls mCamera;
        Sim::RenderCalls mRender;
        Sim::ResetCalls mReset;
        Sim::MessageCalls mMessages;
    } mSaved;
    static inline bool sRaceStatus = true;
};

// Classes "effects" and "dynamicsurface", each with one collection: "spark" and "puddle".
struct EffectsVault {
    // Owns the loaded pack: destroying the EffectsVault destroys it, so keep the object until the
    // events that look up its collections have run.
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    EffectsVault() {
        kltools::VaultWriter v("db");
        v.AddDatabase(2, {{"float", 4}});
        // The classes get a key and no fields, so their collections can be found but hold no
        // attributes.
        for (const char* cls : {"effects", "dynamicsurface"}) {
            kltools::AttribClassSpec attribClass;
            attribClass.mKey = stringhash32(cls);
            v.AddClass(attribClass);
        }
        kltools::AttribCollectionSpec spark;
        // Hashed with stringhash32 like the Key fields of the events, so a record names this
        // collection by putting stringhash32("spark").
        spark.mKey = stringhash32("spark");
        spark.mClass = stringhash32("effects");
        v.AddCollection(spark);
        kltools::AttribCollectionSpec puddle;
        puddle.mKey = stringhash32("puddle");
        puddle.mClass = stringhash32("dynamicsurface");
        v.AddCollection(puddle);
        // The name matches the one given to the VaultWriter above.
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
    }
};

} // namespace CatalogueTest
