// Driver aids of the player chassis: stability management (yaw control by
// single-wheel braking and drive redirection), anti-lock brakes, and the
// throttle models the engine shapes its throttle with. Stateless: what
// carries over between ticks is passed back in by the owner.
#pragma once
#include "foundation/math/average.h"

namespace Physics::Core {

class StabilityManagement {
public:
    struct State {
        float mSpeed;          // m/s
        float mAcceleration;   // m/s^2, along the body
        float mDT;             // s
        float mSlipAngle;      // rad
        int mLevel;            // 0 off .. 3
        float mYawRate;        // rad/s
        float mSteering;       // -1 .. 1
        float mFrontDrive;     // share of drive torque on the front axle
        float mFullLockTime;   // s, from the last tick's result
    };
    struct Result {
        bool mActive;
        float mBrake[4];       // brake input per wheel, 0 = none
        float mDriveSplit[4];  // share of the axle's drive per wheel, 0 = none
        float mFullLockTime;   // s
    };

    static void Compute(const State& state, Result& result);
};

class AntiBrakeLockSystem {
public:
    struct State {
        float mMaxTorque;   // N m the tyre can transmit
        float mBrakeRatio;  // brake torque / maximum torque; negative when braking
        int mLevel;         // 0 off .. 3
        float mSpeed;       // m/s
    };
    struct Result {
        float mLimitedTorque; // N m, 0 when inactive
        bool mActive;
    };

    static void Compute(const State& state, Result& result);
};

struct ThrottleInputs {
    bool mFlag;          // from the engine
    float mThrottle;     // 0 .. 1
    short mGear;         // 0 reverse, 1 neutral, 2 first ...
    float mSpeed;        // m/s
    float mEngineTimer;  // s
    float mTraction;     // mean wheel traction
};

class Throttle {
public:
    Throttle();
    virtual ~Throttle();
    Throttle(const Throttle&) = delete;
    Throttle& operator=(const Throttle&) = delete;

    virtual float CalcThrottle(const ThrottleInputs& inputs, float dT, bool flag) = 0;

protected:
    Average mHistory[3];  // 5 samples each
    float mWindow = 30.0f;
    float mLast = 0.0f;
    float mPrevious = 0.0f;
    float mTimer = 0.0f;
    bool mLatched = false;
};

class ThrottleRacing : public Throttle {
public:
    float CalcThrottle(const ThrottleInputs& inputs, float dT, bool flag) override;

private:
    [[maybe_unused]] float mHold = 0.0f;
};

// Drift: from second gear up, just after a shift, the throttle is pushed
// towards full as speed builds, so the car keeps its slide through the change.
class ThrottleDrift : public Throttle {
public:
    float CalcThrottle(const ThrottleInputs& inputs, float dT, bool flag) override;
};

class ThrottleDrag : public Throttle {
public:
    float CalcThrottle(const ThrottleInputs& inputs, float dT, bool flag) override;
};

} // namespace Physics::Core
