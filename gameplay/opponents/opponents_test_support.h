// Test helpers of characters, stock cars and opponents: cars made by the
// car calls as plain test objects, a car database of preset rides answered
// from a table, and a gameplay vault with the attributes characters and
// hubs carry.
#pragma once
#include "gameplay/gameplay_test_support.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/opponents/opponent_pickers.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_object.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OpponentTest {

// A car as gameplay drives it: its attributes are the gameplay collection
// named as its car type, so a released car parks under the key it was made by.
class TestCar : public Sim::Object, public ISimable, public IVehicle {
public:
    TestCar(u32 key, int driverClass)
        : Sim::Object(6), ISimable(this), IVehicle(this), mBody(this), mAttributes(Attrib::Key(key), 0),
          mKey(key), mDriverClass(driverClass) {}

    struct Body : SimTest::RigidBodyStub {
        explicit Body(TestCar* car) : SimTest::RigidBodyStub(car), mCar(car) {}
        const UMath::Vector3& GetPosition() const override { return mCar->mPosition; }
        void GetForwardVector(UMath::Vector3& out) const override { out = mCar->mForward; }
        TestCar* mCar;
    };

    // ISimable
    void Kill() override { mKilled = true; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    u32 GetWorldID() const override { return 0x77u; }
    // IVehicle
    ISimable* GetSimable() const override { return const_cast<TestCar*>(this); }
    void CommitBehaviorOverrides() override {}
    bool IsStaging() const override { return false; }
    int GetDriverStyle() const override { return 0; }
    void SetDriverClass(int c) override { mDriverClass = c; }
    int GetDriverClass() const override { return mDriverClass; }
    bool IsLoading() const override { return mLoading; }
    bool IsDestroyed() const override { return false; }
    void Activate() override { mActive = true; }
    void Deactivate() override { mActive = false; }
    bool IsActive() const override { return mActive; }
    float GetSpeedometer() const override { return mRired; }
    void SetRired(float s) override { mRired = s; }
    void GlareOn(unsigned) override {}
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override {}
    float GetOffscreenTime() const override { return mOffscreen; }
    bool SetVehicleOnGround(const UMath::Vector3& p, const UMath::Vector3&, bool) override {
        mPosition = p;
        mPlaced = true;
        return true;
    }
    void SetDriverAidLevel(int type, int level, bool) override {
        if (type >= 0 && type < 9) mAids[type] = level;
    }
    int GetDriverAidMaxLevel(int type) const override { return 4 + type; }

    Body mBody;
    Attrib::Gen::gameplay mAttributes;
    u32 mKey;
    int mDriverClass;
    bool mLoading = false;
    bool mActive = true;
    bool mKilled = false;
    bool mPlaced = false;
    float mRired = 0.0f;
    float mOffscreen = 0.0f;
    int mAids[9] = {};
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward = {0.0f, 0.0f, 1.0f};
};

// A test car whose driver is told which racer record it drives for.
class PerpTestCar : public TestCar, public IPerpetrator {
public:
    PerpTestCar(u32 key, int driverClass) : TestCar(key, driverClass), IPerpetrator(this) {}
    bool IsHiddenFromCars() const override { return false; }
    void SetRacerInfo(GRacerInfo* racer) override { mRacer = racer; }
    GRacerInfo* mRacer = nullptr;
};

// What the car calls were asked and made.
struct CarWorld {
    std::vector<std::unique_ptr<TestCar>> mCars;
    bool mPerpetrators = false; // new cars are PerpTestCars
    std::vector<GVehicleRequest> mRequests;
    std::vector<GPerformanceMatch> mMatches; // of the requests that carried one
    std::map<u32, GPresetRideInfo> mPresets;  // by presetride key
    std::vector<u32> mPVehicles;              // pvehicle keys with a valid model
    std::vector<u32> mVehicleOnly;            // vehicle keys without a pvehicle
    std::vector<u32> mRefused;                // pvehicle keys the factory cannot make
    bool mNewCarsLoading = false;

    static CarWorld*& Current() {
        static CarWorld* sWorld = nullptr;
        return sWorld;
    }
    static bool Has(const std::vector<u32>& keys, u32 key) {
        for (u32 k : keys)
            if (k == key) return true;
        return false;
    }
    void Install() {
        Current() = this;
        gCarCalls.mCreateVehicle = [](const GVehicleRequest& r) -> ISimable* {
            CarWorld& w = *Current();
            w.mRequests.push_back(r);
            if (r.mMatch) w.mMatches.push_back(*r.mMatch);
            if (r.mVehicleKey == 0 || Has(w.mRefused, r.mVehicleKey)) return nullptr;
            if (w.mPerpetrators) w.mCars.push_back(std::make_unique<PerpTestCar>(r.mVehicleKey, r.mDriverClass));
            else w.mCars.push_back(std::make_unique<TestCar>(r.mVehicleKey, r.mDriverClass));
            w.mCars.back()->mLoading = w.mNewCarsLoading;
            return w.mCars.back().get();
        };
        gCarCalls.mGetPresetRide = [](u32 key, GPresetRideInfo* out) {
            auto it = Current()->mPresets.find(key);
            if (it == Current()->mPresets.end()) return false;
            *out = it->second;
            return true;
        };
        gCarCalls.mHasPVehicle = [](u32 key) { return Has(Current()->mPVehicles, key); };
        gCarCalls.mHasVehicle = [](u32 key) { return Has(Current()->mPVehicles, key) || Has(Current()->mVehicleOnly, key); };
        gCarCalls.mModelHash = [](u32 key) { return key ^ 0x1000u; };
        gCarCalls.mIsValidModel = [](u32) { return true; };
        gCarCalls.mCanWheelie = [](u32) { return false; };
    }
    void Uninstall() {
        gCarCalls = GCarCalls();
        Current() = nullptr;
    }
    // A preset ride of the blueprint type for the car.
    void Preset(const char* name, const char* car, int blueprint) {
        mPresets[Attrib::StringHash32(name)] = {Attrib::StringToKey(car), blueprint};
        if (!Has(mPVehicles, Attrib::StringToKey(car))) mPVehicles.push_back(Attrib::StringToKey(car));
    }
};

// The attributes characters, hubs and the character pool carry, beyond the race ones.
inline std::vector<kltools::GameplayAttributeDef> CharacterDefinitions() {
    using K = kltools::GameplayAttributeDef::Kind;
    std::vector<kltools::GameplayAttributeDef> d = kltools::GameplayRaceDefinitions();
    for (const kltools::GameplayAttributeDef& a :
         std::vector<kltools::GameplayAttributeDef>{{"OpponentType", K::Int}, {"0xE70A6E27", K::Bool},
                                                    {"0x97C268E1", K::Int}, {"0x681B145E", K::Int},
                                                    {"PresetRide", K::TextArray}, {"0x617018EF", K::Int},
                                                    {"0xF833C06F", K::Text}, {"0xBEAB64C5", K::Text},
                                                    {"0xA1009A23", K::Byte}, {"ForcePreload", K::Bool}})
        d.push_back(a);
    return d;
}

// A character collection: its type, difficulty range and preset rides.
inline kltools::GameplayCollectionSpec Character(const char* name, int type, int minDifficulty, int maxDifficulty,
                                                 std::vector<std::string> rides, bool skip = false) {
    kltools::GameplayCollectionSpec c =
        GameplayTest::Instance(name, stringhash32("character"), Gameplay::TemplateBinding::Character);
    c.mInts = {{"OpponentType", type}, {"0x97C268E1", minDifficulty}, {"0x681B145E", maxDifficulty}};
    c.mTextArrays = {{"PresetRide", std::move(rides)}};
    c.mBools = {{"0xE70A6E27", skip}};
    return c;
}

// The character pool collection holding the keys.
inline kltools::GameplayCollectionSpec PoolOf(std::vector<u32> keys) {
    kltools::GameplayCollectionSpec c;
    c.mName = "character_pool";
    c.mKey = OpponentKeys::kCharacterPool;
    c.mChildren = std::move(keys);
    return c;
}

} // namespace OpponentTest
