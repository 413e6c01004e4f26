// The engine's gearbox and clutch figures: the clutch record, the drift
// clutch kick, the shift-point tables per gear, and the engine's stateless
// rules (engine-speed smoothing, engine braking, the speed limiter, the
// traction-control multiplier, the drag launch window, the gear and engine
// speed for a car placed at a speed). The engine behaviour holds and ticks
// them.
#pragma once
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/engine.h"

// 0 engaged, 1 disengaged, 2 engaging after an upshift, 3 after a downshift.
struct Clutch {
    int mState = 0;
    float mTimer = 0.0f;    // s of engagement left
    bool mUpshift = false;  // the last change went up
    float mPosition = 1.0f; // fraction passed on
    float mRelease = 0.0f;  // how far it is still open while engaging (from the clutch curves)

    // Only from disengaged: engaging over seconds, or engaged at once for 0.
    void Engage(float seconds);
    float Update(float dT); // the position
    int SetManualClutchState(float position);
};

// The drift technique: pedal fully in, then released, throws ten times the
// torque at the wheels for a moment.
struct ClutchKick {
    int mState = 0;      // 0 idle, 1 pedal in, 2 released
    float mTimer = 0.0f; // s left of a released kick
    // False (and idle) outside drift.
    bool Update(int driverStyle, float pedal);
};

// The engine's gear tables hold ten gears.
inline constexpr int kEngineGears = 10;

// The top gear the engine uses: the ratio list's last, within the tables.
GearID EngineTopGear(const Attrib::Gen::vehicle& v);

struct ShiftTable {
    float mUp[kEngineGears] = {};
    float mDown[kEngineGears] = {};
    float mPeakTorque = 0.0f; // N m, with induction
    float mPeakTorqueRpm = 0.0f;
    float mPeakPower = 0.0f;  // hp

    void Calc(const Attrib::Gen::vehicle& v);
    // 0 beyond the tables.
    float GetShiftUpRPM(int gear) const { return gear >= 0 && gear < kEngineGears ? mUp[gear] : 0.0f; }
    float GetShiftDownRPM(int gear) const { return gear >= 0 && gear < kEngineGears ? mDown[gear] : 0.0f; }
    // Upshift rpm of from going up, downshift rpm of from going down; 0 from
    // or to reverse, to neutral, or to the same gear.
    float GetShiftPoint(GearID from, GearID to) const;
};

// The reported engine speed falls no faster than a rate set by the inertia
// (faster while shifting above first gear or in neutral), then blends 0.55
// toward the target.
float Engine_SmoothRPM(bool shifting, GearID gear, float dT, float rpm, float targetRpm, float inertia);

namespace EngineRules {

// Braking torque (negative) from the full torque at rpm, by ENGINE_BRAKING
// over the rev range (NEUTRAL_ENGINE_BRAKING in neutral).
float BrakingTorque(const Attrib::Gen::vehicle& v, GearID gear, float fullTorque, float rpm);

// The throttle cut of the speed limiter between RIRED_LIMITER's two speeds.
struct SpeedLimiter {
    float mStart = -1.0f, mEnd = -1.0f; // m/s; -1 until read
    void Read(const Attrib::Gen::vehicle& v);
    // The throttle after the limiter, forward gears only; speed is absolute.
    float Apply(const Attrib::Gen::vehicle& v, GearID gear, float speed, float throttle);
};

// Traction control's cap on the torque ratio by level; 0 (no cap) for off
// and unknown levels.
float GetTargetTorqueRatioMultiplier(int level);

// The perfect launch window's low edge (rpm) and width, neutral or first gear
// only (else width 0, result 0); the window ends at red - 500 at the latest.
float GetPerfectLaunchRange(GearID gear, float dragBoost, float idle, float red, float peakTorqueRpm, float& width);
// -1..1: how far rpm lies below or above the window, 0 inside.
float CalcPerfectLaunchError(float rpm, float lo, float width);

// The engine speed a car at speed (m/s) runs at in gear, mapped from the
// wheels into idle..red.
float GuessRPM(const Attrib::Gen::vehicle& v, float speed, GearID gear);
// The gear for a car placed at speed: reverse backwards, else from first
// (neutral for a drag car) up while the engine would pass the upshift point.
GearID GuessGear(const Attrib::Gen::vehicle& v, const ShiftTable& shifts, float speed, int driverStyle);

} // namespace EngineRules
