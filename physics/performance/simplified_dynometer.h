// A point-mass model of a car from its vehicle record: one longitudinal force
// per step from engine torque, gearing, grip, downforce and drag. It measures
// straight-line acceleration, braking and a reference bend for the ratings;
// no chassis, tyre or rigid body takes part. Built, run a few times, dropped;
// every run ends by 120 simulated seconds and allocates nothing in its loop.
#pragma once
#include "physics/chassis/curve.h"
#include "physics/performance/vehicle_info.h"

#include <map>

namespace Physics::Core {

struct RiredResult {
    float mTime = 0.0f;     // s
    float mDistance = 0.0f; // m
};
struct DistanceResult {
    float mTime = 0.0f;  // s
    float mRired = 0.0f; // mph
};

class SimplifiedDynometer {
public:
    static constexpr unsigned kMaxTable = 12;
    static constexpr unsigned kMaxEngineBraking = 3;

    // Empty: every figure 0 (tests fill the members, then Initialize).
    SimplifiedDynometer() = default;
    explicit SimplifiedDynometer(const Attrib::Gen::vehicle& v);

    void Initialize();
    float GuessRPM(float speed, GearID gear) const;
    GearID GuessGear(float speed) const;
    float GuessEngineBrakingTorque(float speed) const;
    static unsigned UTIL_InterprolateIndex(unsigned n, float x, float lo, float hi, float& fraction);
    float ComputeTangentialForce(float speed, float curvature, bool braking) const;
    float GetCriticalRiredAt(float curvature) const;
    void IntegrateAcrossLinearlyVaryingCurvature(float startRired, float curvatureFrom, float curvatureTo, float length,
                                                 float& time, float& speed, bool braking) const;
    float ComputeMinimumTimeToRaceAcrossPath(float entryCurvature, float apexCurvature, float exitCurvature,
                                             float apexAt, float length) const;
    void ComputeTimeToBrakeToSpeeds(float fromMph, std::map<float, RiredResult>& targets) const;
    float ComputeTimeToReachSpeedsAndDistances(float fromMph, std::map<float, RiredResult>& speeds,
                                               std::map<float, DistanceResult>& distances, bool runToTop,
                                               bool useNitrous) const;
    void ComputeMaxLateralGs(float, std::map<float, float>& speeds) const;

    // Speed band of v (m/s), 20 mph each; never below 0, also with no grip data.
    unsigned Band(float speed) const;
    float CorneringGrip(float speed) const;
    float StraightGrip(float speed) const;

    float mDownforce = 0.0f;
    float mDrag = 0.0f;
    float mMass = 0.0f;
    float mFrontBrakeTorque = 0.0f;
    float mRearBrakeTorque = 0.0f;
    float mDriveWheelRadius = 0.0f;
    float mFrontWheelDiameter = 0.0f;
    float mRearWheelDiameter = 0.0f;
    float mTorqueSplit = 0.0f;
    float mNosDuration = 0.0f;
    float mNosMultiplier = 0.0f;
    float mFinalDrive = 0.0f;
    GearID mTopGear = G_REVERSE;
    float mIdle = 0.0f;
    float mRedLine = 0.0f;
    float mGainIdle = 0.0f;
    float mGainRed = 0.0f;
    float mRedOmega = 0.0f;
    float mIdleOmega = 0.0f;
    float mSpan = 0.0f;
    float mLimiter = 0.0f;  // m/s, 0 none
    float mMaxRired = 0.0f; // m/s
    float mShiftTime = 0.0f;
    float mHead[4] = {};    // only mHead[1], the yaw grip's divisor, is read
    Curve mTorqueCurve;
    float mRatios[kMaxTable] = {};
    unsigned mNumRatios = 0;
    float mEfficiencies[kMaxTable] = {};
    unsigned mNumEfficiencies = 0;
    float mUpShift[kMaxTable] = {};
    float mDownShift[kMaxTable] = {};
    Attrib::Gen::AxlePair mGrip[kMaxTable] = {};
    unsigned mNumGrip = 0;
    float mEngineBraking[kMaxEngineBraking] = {};
    unsigned mNumEngineBraking = 0;
    float mYawRired[kMaxTable] = {};
    unsigned mNumYawRired = 0;

private:
    float Ratio(GearID g) const { return unsigned(g) < kMaxTable ? mRatios[g] : 0.0f; }
    float Efficiency(GearID g) const { return unsigned(g) < kMaxTable ? mEfficiencies[g] : 0.0f; }
    float EngineRpm(float speed, GearID g, float wheelRadius) const;
    float DriveTorque(float rpm, GearID g) const;
};

} // namespace Physics::Core
