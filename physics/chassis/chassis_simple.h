// The light chassis of traffic and other cars that do without the player's
// full model: four wheels with a closed-form tyre, spring, damper and sway
// bar, drive and brake torques, the base's Ackermann steering and
// aerodynamics, a yaw aid against walls, sleep after three seconds at rest,
// and a collision report to gameplay.
#pragma once
#include "physics/chassis/chassis.h"
#include "physics/chassis/wheel.h"
#include "sim/iface/attributeable.h"
#include "sim/sim/sim_collision.h"

class ICheater;

// Owns its four tyres and borrows the rest from the owner's other behaviours. The base supplies
// the state and the shared helpers; this class adds the wheel forces and the sleep logic.
class ChassisSimple : public Chassis, public Sim::Collision::IListener, public IAttributeable {
public:
    static constexpr unsigned kNumberOfWheels = 4;
    // Used for a wheel in the air. UpdateLoaded divides its torque by a literal 10.0f, so a change
    // here does not reach the loaded wheel.
    static constexpr float kWheelMomentOfInertia = 10.0f; // kg m2
    static constexpr float kSleepTime = 3.0f;             // s at rest before the car sleeps

    // One wheel's tyre model on top of the ground contact in Wheel. A tick calls BeginFrame, then
    // lets the chassis set brakes and drive, and then calls either UpdateLoaded or UpdateFree.
    class Tire : public Wheel {
    public:
        // The index runs from 0 to 3 and gives the axle by index / 2. The attributes are kept by
        // pointer and must outlive the tyre.
        Tire(float radius, int index, const Attrib::Gen::vehicle* attributes);

        void BeginFrame(float maxSlip, float gripScale, float tractionScale);
        void EndFrame(float) {}
        void UpdateFree(float dT);
        // Returns the lateral force (N).
        float UpdateLoaded(float lateralRired, float forwardRired, float bodyRired, float load, float dT,
                           float corneringDrag);
        void Clear(); // the motion a reset or a placed start clears

        // At least 0.1 m whatever the record says, because the updates divide by it.
        float mRadius;
        // Set by the chassis on each full tick and not cleared by BeginFrame.
        float mBrake = 0.0f;
        float mHandBrake = 0.0f;
        // In rad/s.
        float mAngularVelocity = 0.0f;
        // In N; zero tells UpdateLoaded that the wheel was in the air the tick before.
        float mLoad = 0.0f;
        float mLateralForce = 0.0f;
        float mLongitudinalForce = 0.0f;
        // A sum in N m: the engine's share first, then the brakes' part.
        float mDriveTorque = 0.0f;
        float mTractionScale = 1.0f;
        // Wheel surface speed less road speed, in m/s. It stays 0 for a wheel that is neither
        // locked nor allowed to spin.
        float mSlip = 0.0f;
        // The sideways speed at the last loaded update; UpdateFree leaves it as it was.
        float mSkid = 0.0f;
        int mIndex;
        // Kept from one tick to the next to give the road's acceleration.
        float mLastForwardRired = 0.0f;
        const Attrib::Gen::vehicle* mAttributes;
        float mSlipAngle = 0.0f; // turns
        // 0 for the front, 1 for the rear.
        int mAxle;
        // 1 with full grip, less when the spin cap or the friction limit cuts the force, and 0 in
        // the air.
        float mTraction = 1.0f;
        bool mLocked = false;
        // Granted anew in each tick by DoDriveForces, as BeginFrame takes it away.
        bool mSpinAllowed = false;
        float mSmoothedTorque = 0.0f;
        float mAngularAcceleration = 0.0f;
        float mMaxSlip = 0.5f;
        float mGripScale = 1.0f;
    };

    // The factory's entry ("ChassisSimple"); null without an owner.
    static Behavior* Construct(const BehaviorParams& params);
    explicit ChassisSimple(const BehaviorParams& params);
    ~ChassisSimple() override;

    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void OnCollision(const Sim::Collision::Info& info) override;
    void OnAttributeChange(const Attrib::Collection*, unsigned long) override {}

    void CreateTires();
    // Writes the right wheel's heading to the first output and the left wheel's to the second.
    void DoSteering(State& state, UMath::Vector3& rightHeading, UMath::Vector3& leftHeading);
    void DoWallSteer(State& state);
    void DoDriveForces(State& state);
    void DoWheelForces(State& state);
    void DoAerobatics(State& state);

    // IChassis.
    unsigned GetNumWheels() const override { return kNumberOfWheels; }
    unsigned GetNumWheelsOnGround() const override { return unsigned(mWheelsOnGround); }
    unsigned GetNumWheelsOnBand() const override { return kNumberOfWheels; }
    // This and the other reference getters point into the tyre, so a result is good only until
    // CreateTires or the destructor deletes it.
    const UMath::Vector3& GetWheelPos(unsigned i) const override { return mTires[i]->GetPosition(); }
    const UMath::Vector3& GetWheelLocalPos(unsigned i) const override { return mTires[i]->GetLocalArm(); }
    const UMath::Vector3& GetWheelVelocity(unsigned i) const override { return mTires[i]->GetVelocity(); }
    const UMath::Vector4& GetWheelRoadNormal(unsigned i) const override { return mTires[i]->GetNormal(); }
    const SimSurface& GetWheelRoadSurface(unsigned i) const override { return mTires[i]->GetSurface(); }
    float GetWheelRoadHeight(unsigned i) const override { return mTires[i]->GetNormal().w; }
    float GetCompression(unsigned i) const override { return mTires[i]->GetCompression(); }
    bool IsWheelOnGround(unsigned i) const override { return mTires[i]->GetCompression() > 0.0f; }
    UMath::Vector3 GetWheelCenterPos(unsigned i) const override;
    float GetWheelRadius(unsigned i) const override { return mTires[i]->mRadius; }
    float GetWheelLoad(unsigned i) const override { return mTires[i]->mLoad; }
    float GetWheelLateralForce(unsigned i) const override { return mTires[i]->mLateralForce; }
    float GetWheelSlip(unsigned i) const override { return mTires[i]->mSlip; }
    float GetWheelSkid(unsigned i) const override { return mTires[i]->mSkid; }
    float GetWheelSlipAngle(unsigned i) const override { return mTires[i]->mSlipAngle; }
    float GetToleratedSlip(unsigned i) const override { return mTires[i]->mMaxSlip; }
    float GetWheelTraction(unsigned i) const override { return mTires[i]->mTraction; }
    float GetWheelAngularVelocity(int i) const override { return mTires[i]->mAngularVelocity; }
    void SetWheelAngularVelocity(int i, float w) override { mTires[i]->mAngularVelocity = w; }
    float GetWheelSlipRatio(unsigned i) const override;
    // Radians become turns: 0.5236 rad, or 30 degrees, gives 0.0833. The rear wheels do not steer.
    float GetWheelSteer(unsigned i) const override { return i < 2 ? mSteerAngles[i] / 6.2831855f : 0.0f; }
    // Degrees become turns, so 45 gives 0.125.
    float GetMaxSteering() const override { return mMaxSteering / 360.0f; }
    float GetDragBoost() const override { return 0.0f; }
    float GetSuspensionDigression(unsigned) const override { return 0.0f; }
    bool CalculateFFBSteeringState(FFBSteeringState&) override { return false; }
    void MatchRired(float v) override;

    const Tire& GetTire(unsigned i) const { return *mTires[i]; }
    Tire& GetTire(unsigned i) { return *mTires[i]; }
    float GetRestTime() const { return mRestTime; }
    float GetAirTime() const { return mAirTime; }
    float GetWallSteer() const { return mWallSteer; }
    void SetWallSteer(float w) { mWallSteer = w; }
    // Set by the last tick: whether it stopped after the at-rest test.
    bool IsAsleep() const { return mAsleep; }

private:
    // Borrowed from the owner and null when it has none; looked up again when the AI behaviour
    // changes.
    ICheater* mCheater = nullptr;
    float mSteerAngles[2] = {}; // rad, front left and right
    // Holds last tick's count until DoWheelForces ends, which the landing test depends on.
    int mWheelsOnGround = 0;
    // 0 means no wall; negative stands for a wall on the right, positive for one on the left.
    float mWallSteer = 0.0f;
    float mMaxSteering = 45.0f; // degrees
    // Seconds with no wheel on the ground.
    float mAirTime = 0.0f;
    // Seconds for which the at-rest test has passed without a break.
    float mRestTime = 0.0f;
    // Owned; starts as null pointers so that the first CreateTires can delete them without harm.
    Tire* mTires[kNumberOfWheels] = {};
    bool mListening = false;
    bool mAsleep = false;
};
