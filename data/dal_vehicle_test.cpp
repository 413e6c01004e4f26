// The vehicle ids over a local player's car built from separate interfaces:
// display speeds, boost, the launch window, the force-stop rule, the hub car
// name, and a car missing each interface in turn.
#include "data/dal_frontend_source.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle.h"
#include "data/dal_vehicle_commands.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The interfaces a test car may lack.
enum Part : unsigned { kVehicle = 1, kEngine = 2, kInduction = 4, kRaceEngine = 8, kGearbox = 16, kInput = 32, kAll = 63 };

// A car put together from separate interface objects, each handed this Car in its constructor.
// Vehicle, Engine and Induction read the car's public fields at call time, so a test can change
// the speed, the engine speed or the staging flag between two reads without building a new car.
// RaceEngine, Gearbox and Input give fixed answers.
class Car : public UCOM::Object, public ISimable {
public:
    struct Vehicle : IVehicle {
        explicit Vehicle(Car* c) : IVehicle(c), mCar(c) {}
        ISimable* GetSimable() const override { return mCar; }
        void CommitBehaviorOverrides() override {}
        bool IsStaging() const override { return mCar->mStaging; }
        int GetDriverStyle() const override { return 0; }
        void SetDriverClass(int) override {}
        int GetDriverClass() const override { return 0; }
        bool IsLoading() const override { return false; }
        char GetForceStop() override { return mCar->mForceStop; }
        bool IsDestroyed() const override { return false; }
        void Deactivate() override {}
        float GetSpeedometer() const override { return mCar->mSpeed; }
        float GetRired() const override { return mCar->mSpeed; }
        void SetRired(float) override {}
        void GlareOn(unsigned) override {}
        bool IsAnimating() const override { return false; }
        void SetAnimating(bool) override {}
        Car* mCar;
    };
    struct Engine : IEngine {
        explicit Engine(Car* c) : IEngine(c), mCar(c) {}
        float GetRPM() const override { return mCar->mRpm; }
        float GetNOSBoost() const override { return 1.0f; }
        float GetThrottle() const override { return 0.0f; }
        // One field drives both answers: a negative stage count means no nitrous at all, while 0
        // means nitrous is fitted but no stage is left. The two cases give different results in
        // GetIngameNos.
        bool HasNOS() const override { return mCar->mNosStages >= 0; }
        int GetNOSNumStages() const override { return mCar->mNosStages; }
        bool IsNOSEngaged() const override { return mCar->mNosEngaged; }
        // The bottle and the pressure differ on purpose, 0.6 against 0.9, so a test can tell from
        // the amount alone which of the two was read.
        float GetNOSCapacity() const override { return 0.6f; }
        float GetNOSPressure() const override { return 0.9f; }
        Car* mCar;
    };
    struct Induction : IInductable {
        explicit Induction(Car* c) : IInductable(c), mCar(c) {}
        int GetInductionType() const override { return mCar->mInductionType; }
        float GetSpool() const override { return 0.0f; }
        float GetCurrentPSI() const override { return 7.5f; }
        float GetMaxPSI() const override { return 12.0f; }
        bool HasBlowoffValve() const override { return false; }
        bool HasBypassValve() const override { return false; }
        float GetRelativeTorqueGain() const override { return 0.0f; }
        float GetBypassPosition() const override { return 0.0f; }
        bool IsBlowoffOpened() const override { return false; }
        bool IsWastegateOpened() const override { return false; }
        Car* mCar;
    };
    struct RaceEngine : IRaceEngine {
        explicit RaceEngine(Car* c) : IRaceEngine(c) {}
        // The call returns the low end of the window and hands back its width, so the window runs
        // from 4000 to 4500.
        float GetPerfectLaunchRange(float& width) const override {
            width = 500.0f;
            return 4000.0f;
        }
    };
    struct Gearbox : ITransmission {
        explicit Gearbox(Car* c) : ITransmission(c) {}
        GearID GetGear() const override { return GearID(3); }
        bool IsClutchEngaged() const override { return true; }
        float GetDriveTorque() const override { return 0.0f; }
        float GetPerfectLaunchError() const override { return 0.0f; }
    };
    struct Input : IInput {
        explicit Input(Car* c) : IInput(c) {}
        void ClearInput() override {}
        float GetControlBrake() const override { return 0.0f; }
        float GetControlGas() const override { return 0.0f; }
        float GetControlSteering() const override { return -0.25f; }
        float GetControlOverSteer() const override { return 0.0f; }
        float GetControlHandBrake() const override { return 0.0f; }
    };

    // Builds only the parts whose bit is set. A part left out is never constructed and its pointer
    // stays null, so the car really lacks that interface rather than having one that answers zero.
    explicit Car(unsigned parts) : UCOM::Object(8), ISimable(this) {
        if (parts & kVehicle) mVehicle = std::make_unique<Vehicle>(this);
        if (parts & kEngine) mEngine = std::make_unique<Engine>(this);
        if (parts & kInduction) mInduction = std::make_unique<Induction>(this);
        if (parts & kRaceEngine) mRaceEngine = std::make_unique<RaceEngine>(this);
        if (parts & kGearbox) mGearbox = std::make_unique<Gearbox>(this);
        if (parts & kInput) mInput = std::make_unique<Input>(this);
    }
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    const UMath::Vector3& GetPosition() const override { return mAt; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = mAt; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = mAt; }

    float mSpeed = 27.0f, mRpm = 4000.0f;
    int mNosStages = -1; // below 0: no nitrous
    bool mNosEngaged = false;
    int mInductionType = 0;
    bool mStaging = false;
    char mForceStop = 0;
    UMath::Vector3 mAt{};
    // The parts are members, so they are destroyed before the UCOM::Object and ISimable bases they
    // were built on. Each one holds a plain pointer back to the car and must not outlive it.
    std::unique_ptr<Vehicle> mVehicle;
    std::unique_ptr<Engine> mEngine;
    std::unique_ptr<Induction> mInduction;
    std::unique_ptr<RaceEngine> mRaceEngine;
    std::unique_ptr<Gearbox> mGearbox;
    std::unique_ptr<Input> mInput;
};

struct FrontEnd : DALFrontEndSource {
    bool mHasInputPlayer = true, mBlocked = false;
    // Two answers in one call: the return value says whether there is an input player at all, and
    // blocked says whether that player's input is held. The control test changes them separately.
    bool InputPlayerBlocked(const ISimable*, bool& blocked) override {
        blocked = mBlocked;
        return mHasInputPlayer;
    }
};

struct Hub : DALGameSource {
    int mHub = 1;
    uint32_t mHandles[5] = {10, 11, 12, 13, 14};
    DALHub_t GetCurrentHub() override { return &mHub; }
    int HubAttribInt(DALHub_t, uint32_t) override { return 6; }
    // Only player 0 and type 0 have cars. Slot n answers handle 10 + n and name 0x100 + n, so
    // handle 12 leads to slot 2 and to name 0x102. The slot indexes a five-entry array without a
    // check, so it has to stay within 0-4.
    bool HubCarSlot(int player, int type, int slot, uint32_t& handle, uint32_t& name) override {
        if (player != 0 || type != 0) return false;
        handle = mHandles[slot];
        name = 0x100u + unsigned(slot);
        return true;
    }
    const char* LocalizedString(uint32_t h) override {
        // Any other hash gives "?", so a lookup that lands on the wrong slot's name shows up as a
        // wrong text and is not mistaken for the empty text of kNoText.
        return h == 0x102u ? "Slot Two Coupe" : h == DALVehicle::kNoText ? "" : "?";
    }
};

class VehicleIds : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is set up before the front-end source is given, and TearDown removes the
        // sources before it drops the served values and the interfaces. mFe belongs to the
        // fixture, so it is still alive when its pointer is taken away.
        gTheDALManager.Init();
        DALFrontEnd::SetSource(&mFe);
    }
    void TearDown() override {
        DALFrontEnd::SetSource(nullptr);
        DALGame::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    float Float(int id, int served = 1) {
        // No test here expects -7, so an id that reports being served without writing its value
        // fails the caller's comparison. The id is added to the message because many checks share
        // this helper.
        float f = -7.0f;
        EXPECT_EQ(gTheDALManager.GetFloat(id, f, 0, -1, -1), served) << id;
        return f;
    }
    int Int(int id, int served = 1) {
        int v = -7;
        EXPECT_EQ(gTheDALManager.GetInt(id, v, 0, -1, -1), served) << id;
        return v;
    }
    FrontEnd mFe;
};

TEST_F(VehicleIds, DisplaySpeedsAndTheDriftGauge) {
    Car car(kAll);
    PlayerTest::LocalPlayer player(&car);
    // Units option 0 gives mph: 27 m/s * 2.23699 = 60.39873. The drift gauge is that speed over
    // the cap of 100, so 0.6039873, and id 2001 gives the plain 27 m/s. With option 1 the display
    // becomes 27 * 3.6 = 97.2.
    gTheDALManager.ServeInt(5052, 0);
    EXPECT_NEAR(Float(2000), 60.39873f, 1e-4);
    EXPECT_NEAR(Float(2010), 0.6039873f, 1e-6);
    EXPECT_FLOAT_EQ(Float(2001), 27.0f);
    gTheDALManager.ServeInt(5052, 1);
    EXPECT_NEAR(Float(2000), 97.2f, 1e-4);
    car.mSpeed = 50.0f; // 111.8 mph: past the cap
    EXPECT_FLOAT_EQ(Float(2010), 1.0f);
    EXPECT_FLOAT_EQ(Float(2009), 100.0f);
    EXPECT_FLOAT_EQ(Float(2008), -0.25f);
    EXPECT_EQ(Int(2015), 3);
}

TEST_F(VehicleIds, BoostWithAndWithoutForcedInduction) {
    Car car(kAll);
    PlayerTest::LocalPlayer player(&car);
    // The car has an induction interface here, but its type is 0, so the 7.5 and 12.0 it would
    // report must not come through. Only the type changes before the second half.
    EXPECT_FLOAT_EQ(Float(2011), 0.0f);
    EXPECT_FLOAT_EQ(Float(2012), 0.0f);
    EXPECT_EQ(Int(2014), 0);
    car.mInductionType = 1;
    EXPECT_FLOAT_EQ(Float(2011), 7.5f);
    EXPECT_FLOAT_EQ(Float(2012), 12.0f);
    EXPECT_EQ(Int(2014), 1);
}

TEST_F(VehicleIds, PerfectLaunchWindowIsInclusive) {
    // Both ends of the window count: 4000 and 4500 are in, 3999 and 4501 are out. The last case
    // has an engine speed well inside the window and fails only because the car is not staging.
    Car car(kAll);
    PlayerTest::LocalPlayer player(&car);
    struct Case {
        bool staging;
        float rpm;
        int in;
    } cases[] = {{true, 4000.0f, 1}, {true, 4500.0f, 1}, {true, 4501.0f, 0}, {true, 3999.0f, 0}, {false, 4200.0f, 0}};
    for (const Case& c : cases) {
        car.mStaging = c.staging;
        car.mRpm = c.rpm;
        EXPECT_EQ(Int(2020), c.in) << c.rpm << (c.staging ? " staging" : " not staging");
    }
}

TEST_F(VehicleIds, ControlTransmissionAndFixedAnswers) {
    Car car(kAll);
    PlayerTest::LocalPlayer player(&car);
    // The expected answers follow whole values, not single bits: 1, 2 and 16 each take control
    // away, yet 3, which has the bits of both 1 and 2, leaves the player in control.
    struct Stop {
        char flags;
        int controlling;
    } stops[] = {{0, 1}, {1, 0}, {2, 0}, {16, 0}, {3, 1}, {4, 1}};
    for (const Stop& s : stops) {
        car.mForceStop = s.flags;
        EXPECT_EQ(Int(2022), s.controlling) << int(s.flags);
    }
    mFe.mBlocked = true;
    // The stop flags go back to 0, a value that gave 1 in the loop above, so the blocked input
    // alone explains the 0.
    car.mForceStop = 0;
    EXPECT_EQ(Int(2022), 0) << "blocked input";
    mFe.mHasInputPlayer = false;
    // Without an input player the id is not served at all, which differs from being served with 0.
    Int(2022, 0);

    for (int setting : {0, 1, 2, 3}) {
        // Settings 1 and 2 both answer 1, and the values on either side of them, 0 and 3, answer
        // 0.
        gTheDALManager.ServeInt(5040, setting);
        EXPECT_EQ(Int(2034), setting == 1 || setting == 2 ? 1 : 0) << setting;
    }
    EXPECT_EQ(Int(2030), 1);
    EXPECT_EQ(Int(2031), 0);
    EXPECT_EQ(Int(2033), 1);
    Float(2006, 0);
}

TEST_F(VehicleIds, PlayerCarNameByHubSlot) {
    Hub hub;
    DALGame::SetSource(&hub);
    char name[32] = "x";
    // The name is found by matching handles: 12 is the third entry of mHandles, so slot 2 and its
    // name 0x102 are used. Handle 99 matches no slot and ends at kNoText.
    gTheDALManager.ServeInt(6002, 12); // slot 2's car
    ASSERT_EQ(gTheDALManager.GetString(2038, name, sizeof name, 0, -1, -1), 1);
    EXPECT_STREQ(name, "Slot Two Coupe");
    gTheDALManager.ServeInt(6002, 99);
    ASSERT_EQ(gTheDALManager.GetString(2038, name, sizeof name, 0, -1, -1), 1);
    EXPECT_STREQ(name, "") << "no match: the text of 0x881F8EFA";
    // Cleared here to test the answer without a hub, and also because the source is a local that
    // ends with this function.
    DALGame::SetSource(nullptr);
    EXPECT_EQ(gTheDALManager.GetString(2038, name, sizeof name, 0, -1, -1), 0) << "no hub";
}

TEST_F(VehicleIds, EachMissingInterfaceLeavesItsIdsUnanswered) {
    // Each row takes one interface away and lists the ids that must then go unserved. An id of 0
    // only fills up the row and is skipped by the loops.
    struct Case {
        Part missing;
        int floats[3];
        int ints[3];
    } cases[] = {
        {kVehicle, {2000, 2001, 2010}, {2019, 2020, 2022}},
        {kEngine, {2002, 2003, 2004}, {0, 0, 0}},
        {kRaceEngine, {0, 0, 0}, {2020, 0, 0}},
        {kGearbox, {0, 0, 0}, {2015, 2016, 2018}},
        {kInput, {2008, 0, 0}, {0, 0, 0}},
        {kInduction, {0, 0, 0}, {0, 0, 0}}, // boost still reads 0.0, served
    };
    for (const Case& c : cases) {
        // Clears one bit of kAll, so the car keeps the other five interfaces and a failure points
        // at the missing one.
        Car car(kAll & ~unsigned(c.missing));
        PlayerTest::LocalPlayer player(&car);
        for (int id : c.floats)
            if (id) Float(id, 0);
        for (int id : c.ints)
            if (id) Int(id, 0);
        // The always-served ids still answer (this car has no boost, and no nitrous).
        EXPECT_FLOAT_EQ(Float(2011), 0.0f);
        EXPECT_EQ(Int(2013), 0);
    }
    // No interface at all answers without a crash, and so does no player at all.
    {
        Car bare(0);
        PlayerTest::LocalPlayer player(&bare);
        // The results are not checked: the loops only walk the float ids 2000-2012 and the integer
        // ids 2013-2036 to show that a car without interfaces can be asked for each of them.
        for (int id = 2000; id <= 2012; ++id) {
            float f = 0.0f;
            gTheDALManager.GetFloat(id, f, 0, -1, -1);
        }
        for (int id = 2013; id <= 2036; ++id) {
            int v = 0;
            gTheDALManager.GetInt(id, v, 0, -1, -1);
        }
    }
    // The block above has ended, so its player and car are gone and these reads run with no local
    // player.
    Float(2000, 0);
    EXPECT_EQ(Int(2024), 0) << "no HUD: 0, still served";
    EXPECT_EQ(Int(2030), 1) << "a fixed answer";
}

// The race's nitrous readout: the stages left, what is left in the bottle
// while engaged and the pressure otherwise, and "not engaged" only once no
// stage is left. No player, no engine or an engine without nitrous: nothing.
TEST(IngameNos, StagesAmountAndNotEngagedFromThePlayersEngine) {
    // The "no engine" row still sets two stages on the car. They must not reach the result,
    // because the command can read them only through an engine interface. The "no nitrous" row has
    // an engine but a stage count of -1.
    const struct {
        const char* mName;
        unsigned mParts;
        int mStages;
        bool mEngaged;
        int mWantStages;
        float mWantAmount;
        bool mWantNotEngaged;
    } cases[] = {
        {"two stages, idle: the pressure", kAll, 2, false, 2, 0.9f, false},
        {"one stage, engaged: the bottle", kAll, 1, true, 1, 0.6f, false},
        {"no stage left, idle", kAll, 0, false, 0, 0.9f, true},
        {"no stage left, engaged", kAll, 0, true, 0, 0.6f, false},
        {"no nitrous", kAll, -1, false, 0, 0.0f, false},
        {"no engine", kVehicle, 2, false, 0, 0.0f, false},
    };
    for (const auto& c : cases) {
        Car car(c.mParts);
        car.mNosStages = c.mStages;
        car.mNosEngaged = c.mEngaged;
        PlayerTest::LocalPlayer player(&car);
        // A new command for each row, because Execute leaves the fields alone when it finds
        // nothing to read. A reused command would carry over the previous row's values.
        DALVehicleCommands::GetIngameNos nos(&player);
        nos.Execute();
        EXPECT_EQ(nos.mStages, c.mWantStages) << c.mName;
        EXPECT_FLOAT_EQ(nos.mAmount, c.mWantAmount) << c.mName;
        EXPECT_EQ(nos.mNotEngaged, c.mWantNotEngaged) << c.mName;
    }
    DALVehicleCommands::GetIngameNos none(nullptr);
    none.Execute();
    EXPECT_EQ(none.mStages, 0);
    EXPECT_FALSE(none.mNotEngaged);
}

} // namespace
