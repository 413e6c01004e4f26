// The construction printout of a car's figures.
#include "physics/performance/vehicle_figures.h"

#include "foundation/base/setting_registry.h"
#include "physics/chassis/curve.h"
#include "platform/os_report.h"

#include <algorithm>

// Gathers a car's performance figures into one struct and prints them through OSReport.
// PrintVehicleConstruction finds the car's record by name and hands it to PrintVehicleFigures,
// which has ComputeVehicleFigures fill a VehicleFigures before it prints. TimeToRired integrates
// the acceleration table for the sprint time. None of these functions tests
// Tweak_PrintVehicleConstruction, so a call prints whatever the flag holds.
bool Tweak_PrintVehicleConstruction = false;

static SettingRegistration sPrintVehicleConstruction("Tweak_PrintVehicleConstruction", Tweak_PrintVehicleConstruction);

namespace Physics::Info {

void ComputeVehicleFigures(const vehicle& v, VehicleFigures& out) {
    out = VehicleFigures{};
    // MaxInductedTorque answers in ft·lbf, so 300 becomes about 407 N m here.
    out.mPeakTorque = 1.3558f * MaxInductedTorque(v, out.mPeakTorqueRpm);
    out.mPeakPower = MaxInductedPower(v, out.mPeakPowerRpm);
    out.mForwardGears = NumFowardGears(v);
    ShiftPoints(v, out.mUpShift, out.mDownShift, kMaxGearRatios);
    out.mRedLineRired = MaximumRired(v);
    out.mHasTable = ComputeAccelerationTable(v, out.mTableTopRired, out.mTable, VehicleFigures::kTableSize);
    out.mTopRired = out.mHasTable ? std::min(out.mTableTopRired, out.mRedLineRired) : out.mRedLineRired;
    // The entries are spread over mTableTopRired, so that speed, not the capped mTopRired, must
    // set their spacing.
    if (out.mHasTable)
        out.mZeroTo100 = TimeToRired(out.mTable, VehicleFigures::kTableSize, out.mTableTopRired, 100.0f / 3.6f);
}

float TimeToRired(const float* table, int count, float topRired, float target) {
    if (table == nullptr || count < 2 || topRired <= 0.0f || target >= topRired) return -1.0f;
    const float step = topRired / float(count - 1);
    constexpr float kDv = 0.01f; // m/s
    float t = 0.0f;
    for (float speed = 0.0f; speed < target; speed += kDv) {
        const float p = speed / step;
        // With 10 entries up to 90 m/s the step is 10, so 25 m/s gives p = 2.5, halfway between
        // entries 2 and 3. The cap keeps i + 1 inside the table.
        const int i = std::min(int(p), count - 2);
        const float a = table[i] + (table[i + 1] - table[i]) * (p - float(i));
        // A car that stops accelerating short of the target never arrives; leaving here also
        // avoids dividing by zero.
        if (a <= 0.0f) return -1.0f;
        t += kDv / a;
    }
    return t;
}

void PrintVehicleFigures(const char* name, const vehicle& v) {
    VehicleFigures f;
    ComputeVehicleFigures(v, f);
    OSReport("vehicle %s: peak torque %.0f N m at %.0f rpm, peak power %.0f hp at %.0f rpm\n", name, f.mPeakTorque,
             f.mPeakTorqueRpm, f.mPeakPower, f.mPeakPowerRpm);
    const auto& l = v.GetLayout();
    OSReport("vehicle %s: idle %.0f rpm, red line %.0f rpm, maximum %.0f rpm, %u forward gears\n", name, l.IDLE_RPM,
             l.RED_LINE, l.MAX_RPM, f.mForwardGears);
    // Six forward gears run from g = 2 to 7 and print as 1 to 6. The second bound is needed
    // because mForwardGears counts the whole ratio list while the shift arrays end at
    // kMaxGearRatios.
    for (unsigned g = 2; g < f.mForwardGears + 2 && g < kMaxGearRatios; ++g)
        OSReport("vehicle %s: gear %u up at %.0f rpm, down at %.0f rpm, %.0f km/h at the red line\n", name, g - 1,
                 f.mUpShift[g], f.mDownShift[g], 3.6f * MaximumRired(v, GearID(g)));
    OSReport("vehicle %s: top speed %.0f km/h (red line %.0f km/h, drag %.0f km/h)\n", name, 3.6f * f.mTopRired,
             3.6f * f.mRedLineRired, 3.6f * f.mTableTopRired);
    if (f.mZeroTo100 >= 0.0f) OSReport("vehicle %s: 0-100 km/h in %.1f s\n", name, f.mZeroTo100);
    else OSReport("vehicle %s: 0-100 km/h not reached\n", name);
}

void PrintVehicleConstruction(const char* carName) {
    const Attrib::Gen::pvehicle car(Attrib::StringToLowerCaseKey(carName), 0);
    if (car.GetConstCollection() == nullptr || car.Num_vehicle() == 0) {
        OSReport("vehicle %s: no pvehicle collection with a vehicle record\n", carName ? carName : "(null)");
        return;
    }
    const vehicle machine(car.vehicle(0), 0);
    if (machine.GetConstCollection() == nullptr) {
        OSReport("vehicle %s: its vehicle collection is missing\n", carName);
        return;
    }
    PrintVehicleFigures(carName, machine);
}

} // namespace Physics::Info
