// A car's engineering figures from its vehicle record: engine torque and
// power with forced induction, shift points, road speed from engine speed,
// top speed per gear, wheel size, engine inertia, the aerodynamic vertical and
// side forces, the tyre-patch constants per axle, the drag-staging boost
// window, the AI's acceleration table and the dynometer's horsepower figure.
// Stateless: nothing here allocates or keeps anything between calls.
#pragma once
#include "foundation/math/umath.h"
#include "physics/chassis/tire.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/engine.h"

class Curve;

namespace Physics::Info {

// Reverse, neutral and ten forward gears: the most ratios a working table
// takes; longer lists are read only this far.
inline constexpr unsigned kMaxGearRatios = 12;

// What the chassis hands the vertical-force figure, in this order.
struct AerodynamicState {
    float mBaseCoefficient;
    float mLowHeightCoefficient;  // reached at or below the low-height edge
    float mLiftCoefficient;       // reached at or above the high-height edge
    float mSlipDownforceCoefficient;
    float mLowHeightEdge;         // percent of the rest height
    float mHighHeightEdge;        // percent of the rest height
    float mFrontRestHeight;       // m
    float mRearRestHeight;        // m
    float mRired;                 // m/s
    float mSlipAngle;             // turns
    float mHeight;                // m, current body height
    float mStableHeight;          // m, static clearance
    float mFrontToRearHeightRatio;
    float mUnused;
    float mGroundedFraction;      // of the wheels
};
static_assert(sizeof(AerodynamicState) == 60);

using Attrib::Gen::vehicle;

float Torque(const Curve& curve, float rpm);
float InductionBoost(float idle, float red, float gainLow, float gainRed, float rpm);
float InductionBoost(const vehicle& v, float rpm);
float MaxTorque(const Curve& curve, float idle, float red, float& rpm);
float MaxTorque(const vehicle& v, float& rpm);
float MaxInductedTorque(const Curve& curve, float idle, float red, float gainLow, float gainRed, float& rpm);
float MaxInductedTorque(const vehicle& v, float& rpm);
float MaxInductedPower(const Curve& curve, float idle, float red, float gainLow, float gainRed, float& rpm);
float MaxInductedPower(const vehicle& v, float& rpm);
float AvgInductedTorque(const vehicle& v, bool fromPeak);
// Upshift and downshift rpm by gear number; false (outputs zeroed) when the
// outputs are shorter than the ratio list or the list is empty.
bool ShiftPoints(const Curve& curve, float idle, float red, const float* ratios, unsigned ratioCount, float gainLow,
                 float gainRed, float* up, float* down, unsigned count);
bool ShiftPoints(const vehicle& v, float* up, float* down, unsigned count);
// Road speed in m/s; 0 for a gear outside the ratio list.
float Speedometer(const float* ratios, unsigned count, float finalDrive, float idle, float red, float limiter,
                  float diameterA, float diameterB, GearID gear, float rpm);
float Speedometer(const vehicle& v, float rpm, GearID gear);
float MaximumRired(const vehicle& v);
float MaximumRired(const vehicle& v, GearID gear);
unsigned NumFowardGears(const vehicle& v);
float WheelDiameter(float rimMetres, float widthMm, float aspectPercent);
float WheelDiameter(const vehicle& v, bool front);
float EngineInertia(const vehicle& v, bool coupled);
float AerodynamicDownforceAtAngle(const AerodynamicState& s);
float AerodynamicSideForceAtAngle(const vehicle& v, float speed, float slipAngle);
void PrepareTirePatch(const vehicle& v, Physics::Core::TirePatch::State& state, int axle);
inline bool HasRunflatTires(const vehicle&) { return false; }
// x width and y centre, as fractions of the span from idle to red line; z 0.
UMath::Vector3 GetBoostWindowSizes(const vehicle& v);
UMath::Vector3 GetBoostWindowPositions(const vehicle& v);
UMath::Vector3 GetCurrentBoostWindow(const vehicle& v, float heat);
// count accelerations (m/s^2) evenly from 0 to topRired; false leaves table as it was.
bool ComputeAccelerationTable(const vehicle& v, float& topRired, float* table, int count);
float GetFudgedHorsePower(float a, float b, float c, float d, float e, float f, float& out);

} // namespace Physics::Info
