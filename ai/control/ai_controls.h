// The controls an AI car's controller runs in its slot-4 pass, and the
// controllers that make them: the simple (bang-bang steering and throttle
// toward the drive target), the PID (steering along the racing line, throttle
// held to the planned speed, shifting, drag launch and staging) and the
// empty and drift controllers, which have no steps.
#pragma once
#include "ai/ai_controller.h"
#include "ai/control/adaptive_pid.h"
#include "ai/driveline/road_gate.h"
#include "foundation/math/pid_error.h"
#include "foundation/math/umath.h"

class AIVehicle;
class IEngine;

// The racing-line point a distance (m) ahead of a position along the gates'
// line points, in the horizontal plane: its unit direction (height 0), the
// point (at the position's height) and the curvature of the first stretch
// (1/m, left as it was past it). The first stretch, from the position to gate
// 0, bends onto the line along the circle through gates 0 and 1 when the
// position is within the road's width (gate 0's band as built) of gate 0's
// line point, and runs straight (curvature left as it was) from farther.
// Fewer than 2 gates: tangent +z, the rest left as it was.
void GetTangentAhead(const driveline::gate_vector<78>& gates, const UMath::Vector3& position, float distance,
                     UMath::Vector3& tangent, UMath::Vector3& point, float& curvature);

// The names the factories know.
namespace AIControlNames {
inline constexpr const char kControllerNone[] = "AIVehicleControllerNone";
inline constexpr const char kControllerSimple[] = "AIVehicleControllerSimple";
inline constexpr const char kControllerPid[] = "AIVehicleControllerPid";
inline constexpr const char kControllerDrift[] = "AIVehicleControllerDrift";
inline constexpr const char kControlNone[] = "AIVehicleControlNone";
inline constexpr const char kControlReverse[] = "AIVehicleControlReverse";
inline constexpr const char kControlSteering[] = "AIVehicleControlSteering";
inline constexpr const char kControlThrottle[] = "AIVehicleControlThrottle";
inline constexpr const char kControlSteeringPid[] = "AIVehicleControlSteeringPid";
inline constexpr const char kControlThrottlePid[] = "AIVehicleControlThrottlePid";
inline constexpr const char kControlDrift[] = "AIVehicleControlDrift"; // no factory makes it
} // namespace AIControlNames

class AIVehicleControlSteeringPid : public AIVehicleControl {
public:
    explicit AIVehicleControlSteeringPid(AIVehicleControlParams& params);
    const char* GetName() const override { return AIControlNames::kControlSteeringPid; }
    UCrc32 GetHash() const override { return UCrc32(AIControlNames::kControlSteeringPid); }
    void Update(float dt) override;
    bool CanProcess() const override;
    void StraightenSteering();
    float GetFadeFactor() const { return mFadeFactor; }
    const PidError& GetError() const { return mError; }

private:
    float mFadeFactor = 1.0f; // 0..1
    PidError mError;
};

class AIVehicleControlThrottlePid : public AIVehicleControl {
public:
    explicit AIVehicleControlThrottlePid(AIVehicleControlParams& params);
    const char* GetName() const override { return AIControlNames::kControlThrottlePid; }
    UCrc32 GetHash() const override { return UCrc32(AIControlNames::kControlThrottlePid); }
    void Reset() override;
    void Update(float dt) override;
    bool CanProcess() const override;

    void ResetThrottleController();
    void InitFeatherPattern();
    void FeatherThrottle(float dt);
    void DoManualAIShifting();
    void DoDragStagingThrottle(float dt);
    void DoDragThrottleGear(float dt);
    bool DoWheelieNOS();

    // Read by the tests and the debug views.
    float GetThrottleCommand() const { return mCommand; }
    int GetWaitingTicks() const { return mWaitingTicks; }
    int GetShiftCount() const { return mShifts; }
    double GetChanceSum() const { return mChanceSum; }
    float GetShiftTimer() const { return mShiftTimer; }
    void SetShiftTimer(float t) { mShiftTimer = t; }
    const AdaptivePIDControllerSimple& GetSpeedController() const { return mController; }
    // The chance in 100 the next upshift (or downshift) roll would have; -1 when none is wanted.
    static int UpshiftChance(float rpm, float shiftPoint, float redline, int waitingTicks);
    static int DownshiftChance(float rpm, float shiftPoint, float minimumRpm, int waitingTicks);

private:
    IEngine* Engine() const;
    bool Shift(int gear);

    float mCommand = 0.0f;          // -1..1: positive gas, negative brake
    float mPreviousDriveRired = 0.0f; // m/s
    PidError mError;                // of the speed
    AdaptivePIDControllerSimple mController;
    float mPreviousRpm = 0.0f;
    int mWaitingTicks = 0;
    bool mBoostWindowReached = false;
    float mStagingTimer = 0.0f; // s
    int mShifts = 0;
    int mTotalWaitingTicks = 0;
    double mChanceSum = 0.0;
    float mDragThrottle = -1.0f;
    bool mFeatherOn = true;
    int mFeatherIndex = 0; // 0..3
    float mFeatherTimer = 0.0f;
    float mFeatherLow[4] = {};
    float mFeatherHigh[4] = {};
    float mFeatherGas[4] = {};
    bool mFullThrottleLaunch = false;
    bool mDragNosAllowed = false;
    bool mEarlyShift = false;
    bool mLastShiftUp = false;
    float mShiftTimer = -1.0f;       // s
    bool mChooseNewDelay = true;
    float mShiftDelayTimer = 0.0f;   // s
    int mWrongShiftsAllowed = 1;
    float mPreviousPitch = 0.0f;     // degrees
};
