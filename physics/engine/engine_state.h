// Parts of the engine's state that keep their own rules: its temperature in
// drag races and the blow-up it leads to, sabotage and repair, the gas
// re-press that lifts traction control, and the torque the engine makes and
// the ideal torque the driven wheels can take. The engine behaviour holds one
// of each and calls them from its tick.
#pragma once
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/engine.h"

extern float Tweak_EngineTemperatureBlow; // 250

// Blown and sabotaged.
struct EngineDamageState {
    bool mBlown = false;
    float mSabotageTime = 0.0f; // simulation time it blows; 0 not sabotaged

    // False when already blown (no second event).
    bool Blow();
    // Only a sound engine not already sabotaged, for more than 1e-6 s.
    void Sabotage(float seconds, float now);
    bool IsSabotaged() const { return mSabotageTime > 0.0f; }
    void Repair() { mBlown = false, mSabotageTime = 0.0f; }
    // A sabotaged engine sputters at 12 Hz, +-50 %, until its time, then blows
    // (returns true on the tick it blows). angularVelocity is changed in place.
    bool Sputter(float now, float& angularVelocity);
};

// Drag races only, below the top gear and not staging: holding the limiter
// heats the engine 175 a second (it cools 30 a second otherwise, not below
// 200); more than a second at the blow temperature blows it.
struct EngineTemperature {
    float mTemperature = 200.0f;
    float mTimeAtMax = 0.0f;
    // True when the engine should blow.
    bool Update(bool dragStyle, bool staging, GearID gear, GearID topGear, float rpm, float limitRpm, float dT);
};

// Human drivers: pressing the gas again within 0.22 s of releasing it lifts
// the traction-control cap until the gas is fully released.
struct TractionBypass {
    float mSinceRelease = 0.0f; // s since the gas was last above 0
    bool mBypass = false;
    // True when the tick ends here (the bypass was just set).
    bool Update(bool human, float gas, float dT);
};

namespace EngineRules {

// Full-throttle torque, N m: the curve with the induction gain, the nitrous
// multiplier unless the car is remote (class 6), and in a cinematic in neutral
// scaled so every car revs alike.
float EngineTorque(const Attrib::Gen::vehicle& v, float rpm, float inductionGain, float nosMultiplier, int driverClass,
                   bool cinematicNeutral);
// What a launch bog (at most half) and a releasing clutch kick (ten times)
// make of the full torque.
float DriveTorqueFactor(float bogRpm, float idle, GearID gear, bool kickReleasing);
// The torque at the engine the driven wheels can take at multiplier k (the
// traction-control level's): 0.959 k of their ideal torque less their brake
// torque, through |ratio| and the gear's efficiency.
float IdealDriveTorque(const float idealTorque[4], const float brakeTorque[4], float torqueSplit, float ratio,
                       float efficiency, float k);

} // namespace EngineRules
