// The player chassis' set-up rules that stand on their own: the steering model
// a driver style picks, the steering type a controller gives, the stability
// level cap, the damping tables, the wheel placement from the vehicle record,
// the static-reset test and the fishtail enhancer.
#pragma once
#include "foundation/math/umath.h"
#include "physics/chassis/steering.h"
#include "physics/vehicle/vehicle_format.h"

#include <memory>

namespace ChassisHumanSetup {

inline constexpr int kNumWheels = 4; // 0 FL, 1 FR, 2 RL, 3 RR; axle = wheel / 2

// The steering type of a driver style (0 racing, 1 drag, 2 drift, 3 speed
// challenge); SteeringHuman::kNone outside 0..3.
int SteeringTypeForStyle(int driverStyle);
// A fresh model of that type; null for kNone.
std::unique_ptr<SteeringHuman> CreateSteeringModel(int steeringType);
// Replaces model with the style's one when its type differs; a style outside
// 0..3 keeps the model. True when the model was replaced (the caller wires it).
bool VerifySteeringType(std::unique_ptr<SteeringHuman>& model, int driverStyle);

// The steering type of the player's controller: mask 1 or 3 gives 3, 5 gives
// 0, any other mask keeps the current type.
int SteeringTypeFromControllerMask(u32 mask, int current);

inline constexpr int kStabilityLevelCap = 4;
inline int ClampStabilityLevel(int level, int cap = kStabilityLevelCap) { return level < cap ? level : cap; }

// Damping in N s/m per axle pair, for normal speed and above 80 m/s.
struct DampingTables {
    static constexpr float kHighRired = 80.0f; // m/s
    Attrib::Gen::AxlePair mCompression;
    Attrib::Gen::AxlePair mCompressionHigh;
    Attrib::Gen::AxlePair mRebound;
    Attrib::Gen::AxlePair mReboundHigh;
    const Attrib::Gen::AxlePair& Compression(float rired) const {
        return rired > kHighRired ? mCompressionHigh : mCompression;
    }
    const Attrib::Gen::AxlePair& Rebound(float rired) const { return rired > kHighRired ? mReboundHigh : mRebound; }
};
// Entry 0 serves both speeds; a second entry replaces the high-speed pair.
// Values in lbf s/in; an empty list reads zeros.
void ReadDampingTables(const Attrib::Gen::AxlePair* compression, unsigned numCompression,
                       const Attrib::Gen::AxlePair* rebound, unsigned numRebound, DampingTables& out);
void ReadDampingTables(const Attrib::Gen::vehicle& v, DampingTables& out);

// Wheel i's body-axis position: x = -+0.5 (track - 0.001 tyre width) of its
// axle (left wheels negative), y 0, z the front axle, or the front axle less
// the wheelbase for the rear.
UMath::Vector3 WheelLocalPosition(const Attrib::Gen::vehicle& v, int wheel);
// Half the wheel diameter of its axle, m.
float WheelRadius(const Attrib::Gen::vehicle& v, int wheel);

// Front steer angles (radians) as fractions of a turn; rear wheels 0.
float WheelSteer(int wheel, float frontLeftAngle, float frontRightAngle);

// Standing (below 0.1 m/s), no wheel compressed, and tipped past a right angle.
bool IsStaticResetCondition(float rired, const float compression[kNumWheels], float wheelieAngle);

// A drag car's wheelie on a wheelie race, the front pair in the air and the
// rear pair down: rear loads within 200 N of each other become equal, so a
// tiny difference does not yaw the car. True when it equalised them.
bool EqualiseWheelieLoads(int driverStyle, bool wheelieRace, int wheelsOnGround, float load[kNumWheels]);

// The road-offset grip: a player's car of steering type 3 steered back
// towards the road (steering against its road offset) from more than 0.4 of
// the road's half width off its line, above 15 m/s, sliding both rear wheels
// the same way on at least three wheels, grips harder. What the car is doing
// when the flag is asked.
struct RoadOffsetGripInputs {
    int mSteeringType = 0;
    int mDriverClass = 0;
    bool mHasVehicleAI = false;
    float mSteeringOutput = 0.0f; // fraction of a turn
    float mRoadOffset = 0.0f;     // the AI's road offset, -1..1 of the half width
    float mRired = 0.0f;          // m/s
    float mRearSlipAngle[2] = {}; // rad, rear left and right
    unsigned mWheelsOnGround = 0;
};
bool RoadOffsetGrip(const RoadOffsetGripInputs& in);
// The grip scale under the flag: up to 1.35 as the offset grows from 0.4 to 0.8.
float RoadOffsetGripScale(float roadOffset);

// The drag staging burnout: while the engine revs inside the boost window
// the launch heat builds (0.0085 a tick) and the burnout's yaw settles to 0;
// outside it the heat falls (0.002 a tick) and the yaw swings towards +5
// degrees above the window or -5 below. Two seconds after the throttle falls
// from a started burnout it is done and nothing changes any more.
struct Burnout {
    static constexpr float kThrottleOff = 0.1f; // gas at or below this has fallen
    bool mStarted = false;
    bool mDone = false;
    float mYaw = 0.0f;      // degrees
    float mOffTime = 0.0f;  // s since the throttle fell
};
// window: the boost window as fractions of idle..red line, x its width and y its centre.
void StepBurnout(Burnout& b, float& heat, float rpm, float idle, float redLine, const UMath::Vector3& window,
                 float gas, float dT);

// The drag-race fishtail kick: a yaw torque while the rear wheels spin on a
// straight launch of a rear-drive car.
struct FishTailInputs {
    float mStrength = 0.0f;            // FISHTAIL_STRENGTH
    float mRearSlipRatio = 0.0f;       // average of the rear wheels
    float mRearSlipAngle = 0.0f;       // average of the rear wheels, degrees
    float mGas = 0.0f;
    float mSteering = 0.0f;
    int mWheelsOnGround = 0;
    float mFrontDriveFraction = 0.0f;
};
class FishTailEnhancer {
public:
    // The yaw torque's scale along body up (0 for none); counts the timer down.
    float Update(const FishTailInputs& in, float dT);
    float GetDirection() const { return mDirection; }
    float GetTimer() const { return mTimer; }

private:
    float mDirection = 0.0f;
    float mTimer = 0.0f; // s until another direction may kick
};

} // namespace ChassisHumanSetup
