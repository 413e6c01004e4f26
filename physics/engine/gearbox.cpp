// Gearbox, clutch and the engine's stateless rules.
#include "physics/engine/gearbox.h"

#include "foundation/math/umath.h"
#include "physics/performance/vehicle_info.h"
#include "physics/physics_math.h"

#include <algorithm>
#include <cmath>

namespace {
using PhysicsMath::kTwoPi;
} // namespace

// Works out the figures the engine and gearbox run on: clutch position, shift points, engine
// speed, braking torque and throttle cut. Clutch and ClutchKick are small state machines that move
// on when they are updated, while ShiftTable must be filled by Calc before its shift points mean
// anything. The rules keep no state, except that SpeedLimiter reads its two speeds once and holds
// them. GuessGear joins the parts, comparing GuessRPM with the table's upshift points gear by
// gear.
void Clutch::Engage(float seconds) {
    if (mState != 1) return;
    mState = seconds > 0.0f ? (mUpshift ? 2 : 3) : 0;
    mTimer = seconds;
}

// The timer is tested before it is reduced, so the step that brings it to 0 still reports an
// engaging clutch and the next call engages it. With 0.2 s left and steps of 0.1 s, the third call
// returns 1.
float Clutch::Update(float dT) {
    if (mTimer > 0.0f) {
        mTimer -= dT;
        // A timer set while the clutch is disengaged starts the engagement here, without a call to
        // Engage.
        if (mState == 1) mState = mUpshift ? 2 : 3;
    } else if (mState == 2 || mState == 3) {
        mState = 0;
    }
    mPosition = mState == 1 ? 0.2f : mState == 0 ? 1.0f : 1.0f - mRelease;
    return mPosition;
}

int Clutch::SetManualClutchState(float position) {
    mPosition = position;
    mState = position == 0.0f ? 1 : position == 1.0f ? 0 : (mUpshift ? 2 : 3);
    return mState;
}

bool ClutchKick::Update(int driverStyle, float pedal) {
    if (driverStyle != 2) {
        mState = 0;
        return false;
    }
    // The pedal has to go fully in before a release counts, and a released kick stays in state 2
    // until the style is no longer drift.
    if (pedal > 0.999999f && mState == 0) {
        mState = 1;
    } else if (pedal < 1e-6f && mState == 1) {
        mState = 2;
        mTimer = 1.0f;
    }
    return true;
}

GearID EngineTopGear(const Attrib::Gen::vehicle& v) {
    // The signed type matters: an empty list gives -1, which clamps to 0, where an unsigned count
    // would wrap. Eight ratios give 7, and fourteen give 9.
    const int count = int(v.Num_GEAR_RATIO());
    // Gears past the tables would read past them.
    return GearID(std::clamp(count - 1, 0, kEngineGears - 1));
}

void ShiftTable::Calc(const Attrib::Gen::vehicle& v) {
    Physics::Info::ShiftPoints(v, mUp, mDown, kEngineGears);
    mPeakTorque = 1.3558f * Physics::Info::MaxInductedTorque(v, mPeakTorqueRpm);
    float powerRpm = 0.0f;
    // The speed of peak power is required by the call but not kept.
    mPeakPower = Physics::Info::MaxInductedPower(v, powerRpm);
}

float ShiftTable::GetShiftPoint(GearID from, GearID to) const {
    if (from == G_REVERSE || to == G_REVERSE || to == G_NEUTRAL) return 0.0f;
    if (to > from) return GetShiftUpRPM(from);
    if (to < from) return GetShiftDownRPM(from);
    return 0.0f;
}

float Engine_SmoothRPM(bool shifting, GearID gear, float dT, float rpm, float targetRpm, float inertia) {
    static constexpr float SmoothRPMDecel[2] = {2.5f, 15.0f};
    const float d = (shifting && gear > G_FIRST) || gear == G_NEUTRAL ? SmoothRPMDecel[1] : SmoothRPMDecel[0];
    // The steepest allowed fall in rpm per second. An inertia of 0.3 gives about -8333 in gear, or
    // 139 rpm in a 60 Hz tick: from 5000 toward 1000 the target is raised to 4861, and the blend
    // returns about 4924.
    const float m = -1000.0f * d / inertia;
    if (dT > 0.0f && (targetRpm - rpm) / dT < m) targetRpm = std::max(targetRpm, rpm + m * dT);
    return 0.45f * rpm + 0.55f * targetRpm;
}

namespace EngineRules {

float BrakingTorque(const Attrib::Gen::vehicle& v, GearID gear, float full, float rpm) {
    const unsigned n = v.Num_ENGINE_BRAKING();
    if (n <= 1) return -full * v.ENGINE_BRAKING(0);
    const auto& l = v.GetLayout();
    rpm = UMath::Clamp(rpm, l.IDLE_RPM, l.RED_LINE);
    const float span = l.MAX_RPM - l.IDLE_RPM;
    // Maps the engine speed to a place in the table. With four entries, idle 900 and maximum 7500,
    // 4200 rpm gives 1.5, halfway between entries 1 and 2. The scale runs to the maximum although
    // rpm is held at the red line.
    const float x = span > 1e-6f ? float(n - 1) * (rpm - l.IDLE_RPM) / span : 0.0f;
    const unsigned i = std::min(unsigned(x), n - 1);
    const float f = x - float(i);
    float a = v.ENGINE_BRAKING(i), b = v.ENGINE_BRAKING(std::min(i + 1, n - 1));
    if (gear == G_NEUTRAL) a = b = v.NEUTRAL_ENGINE_BRAKING();
    return -full * PhysicsMath::Clamp01(a + (b - a) * f);
}

void SpeedLimiter::Read(const Attrib::Gen::vehicle& v) {
    mStart = v.RIRED_LIMITER(0) * 0.44703f;
    mEnd = v.RIRED_LIMITER(1) * 0.44703f;
    // Equal ends would leave no range to fade over. 100 in both becomes 44.603 to 44.803 m/s, so
    // 44.703 halves the throttle. Two zeros become -0.1 and 0.1, and the start above 0 that Apply
    // asks for then turns the limiter off.
    if (mStart == mEnd) {
        mStart -= 0.1f;
        mEnd += 0.1f;
    }
}

float SpeedLimiter::Apply(const Attrib::Gen::vehicle& v, GearID gear, float speed, float throttle) {
    if (gear < G_FIRST) return throttle;
    if (mStart == -1.0f && mEnd == -1.0f) Read(v);
    if (mStart > 0.0f && mEnd >= mStart && speed > mStart) {
        const float span = mEnd - mStart;
        const float x = span > 1e-6f ? PhysicsMath::Clamp01((speed - mStart) / span) : 0.0f;
        throttle *= 1.0f - x;
    }
    return throttle;
}

float GetTargetTorqueRatioMultiplier(int level) {
    switch (level) {
    case 1: return 2.0f;
    case 2: return 1.5f;
    case 3: return 1.0f;
    case 4: return 0.8f;
    case 5: return 2.0f;
    default: return 0.0f;
    }
}

float GetPerfectLaunchRange(GearID gear, float dragBoost, float idle, float red, float peakTorqueRpm, float& width) {
    if (gear != G_NEUTRAL && gear != G_FIRST) {
        width = 0.0f;
        return 0.0f;
    }
    width = (0.25f * dragBoost + 0.15f) * (red - idle);
    return std::min(peakTorqueRpm + width, red - 500.0f) - width;
}

float CalcPerfectLaunchError(float rpm, float lo, float width) {
    // The error grows by 0.5 per 1000 rpm, so it reaches its limit 2000 rpm outside the window.
    if (rpm < lo) return std::max(0.0005f * (rpm - lo), -1.0f);
    if (rpm > lo + width) return std::min(0.0005f * (rpm - (lo + width)), 1.0f);
    return 0.0f;
}

float GuessRPM(const Attrib::Gen::vehicle& v, float speed, GearID gear) {
    const auto& l = v.GetLayout();
    // A quarter of the two diameters added together is the mean wheel radius.
    const float r = 0.25f * (Physics::Info::WheelDiameter(v, true) + Physics::Info::WheelDiameter(v, false));
    if (r <= 0.0f) return l.IDLE_RPM;
    const float a = std::fabs(speed) / r * v.GEAR_RATIO(unsigned(std::max(int(gear), 0))) * l.FINAL_DRIVE;
    const float ir = kTwoPi * l.IDLE_RPM / 60.0f, lr = kTwoPi * l.RED_LINE / 60.0f;
    const float mapped = lr > 0.0f ? ir + a * (lr - ir) / lr : ir;
    return UMath::Clamp(mapped * 60.0f / kTwoPi, l.IDLE_RPM, l.RED_LINE);
}

GearID GuessGear(const Attrib::Gen::vehicle& v, const ShiftTable& shifts, float speed, int driverStyle) {
    if (speed < 0.0f) return G_REVERSE;
    GearID guess = driverStyle == 1 ? G_NEUTRAL : G_FIRST;
    const GearID top = EngineTopGear(v);
    // Stops at the first gear that does not pass its upshift point. GuessRPM is capped at the red
    // line, so a gear whose point lies there is never passed.
    for (int g = G_FIRST; g < top; ++g) {
        if (GuessRPM(v, speed, GearID(g)) > shifts.GetShiftPoint(GearID(g), GearID(g + 1))) guess = GearID(g + 1);
        else break;
    }
    return guess;
}

} // namespace EngineRules
