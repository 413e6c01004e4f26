// A car's figures at a glance, for the construction printout
// (Tweak_PrintVehicleConstruction): peak torque and power, shift points, top
// speed and 0-100 km/h from the AI's acceleration table.
#pragma once
#include "physics/performance/vehicle_info.h"

extern bool Tweak_PrintVehicleConstruction;

namespace Physics::Info {

struct VehicleFigures {
    static constexpr int kTableSize = 10; // as the AI asks for it
    float mPeakTorque = 0.0f;             // N m
    float mPeakTorqueRpm = 0.0f;
    float mPeakPower = 0.0f;              // hp
    float mPeakPowerRpm = 0.0f;
    unsigned mForwardGears = 0;
    float mUpShift[kMaxGearRatios] = {};  // rpm by gear number
    float mDownShift[kMaxGearRatios] = {};
    float mRedLineRired = 0.0f;           // m/s: top gear at the red line, the limiter applied
    bool mHasTable = false;
    float mTable[kTableSize] = {};        // m/s^2 from 0 to mTableTopRired
    float mTableTopRired = 0.0f;          // m/s where the acceleration runs out
    float mTopRired = 0.0f;               // m/s: the lower of the two
    float mZeroTo100 = -1.0f;             // s; -1 when the table never gets there
};

void ComputeVehicleFigures(const vehicle& v, VehicleFigures& out);
// Seconds from standing to target (m/s), reading the acceleration between
// the table's evenly spaced speeds linearly; -1 when it cannot get there.
float TimeToRired(const float* table, int count, float topRired, float target);
// One line per figure, through the system's report.
void PrintVehicleFigures(const char* name, const vehicle& v);
// The figures of the car whose pvehicle collection has that name (any case),
// through the vehicle collection it refers to; a line saying so when the car
// is not in the database.
void PrintVehicleConstruction(const char* carName);

} // namespace Physics::Info
