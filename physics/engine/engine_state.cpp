// Engine temperature, damage, the traction-control bypass and torques.
#include "physics/engine/engine_state.h"

#include "foundation/base/setting_registry.h"
#include "foundation/math/umath.h"
#include "physics/chassis/curve.h"
#include "physics/performance/vehicle_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

float Tweak_EngineTemperatureBlow = 250.0f;
static SettingRegistration sEngineTemperatureBlow("Tweak_EngineTemperatureBlow", Tweak_EngineTemperatureBlow, 200.0f,
                                                  1000.0f);

bool EngineDamageState::Blow() {
    if (mBlown) return false;
    mBlown = true;
    mSabotageTime = 0.0f;
    return true;
}

// The end is kept as an absolute time, so now must come from the same clock Sputter is given.
// While one sabotage is pending, a second neither extends nor restarts it.
void EngineDamageState::Sabotage(float seconds, float now) {
    if (!IsSabotaged() && seconds > 1e-6f && !mBlown) mSabotageTime = now + seconds;
}

// True only on the call where the time runs out and Blow succeeds.
bool EngineDamageState::Sputter(float now, float& angularVelocity) {
    if (!IsSabotaged()) return false;
    const float r = mSabotageTime - now;
    if (r <= 0.0f) {
        mSabotageTime = 0.0f;
        return Blow();
    }
    // A 12 Hz swing in the time left; each call scales the speed by 0.5 to 1.5.
    angularVelocity += angularVelocity * 0.5f * std::sin(6.28318531f * 12.0f * r);
    return false;
}

bool EngineTemperature::Update(bool dragStyle, bool staging, GearID gear, GearID topGear, float rpm, float limitRpm,
                               float dT) {
    // Temperature and time at the maximum are frozen here, not reset.
    if (!dragStyle || staging || gear == topGear) return false;
    // From 200, holding the limiter reaches 250 after 50 / 175, about 0.29 s; just over one
    // further second there returns true.
    if (rpm >= limitRpm - 1.0f && gear >= G_FIRST) mTemperature += 175.0f * dT;
    else mTemperature -= 30.0f * dT;
    if (mTemperature >= Tweak_EngineTemperatureBlow) {
        mTemperature = Tweak_EngineTemperatureBlow;
        mTimeAtMax += dT;
    } else {
        // One tick of cooling drops below the maximum and restarts that second.
        mTimeAtMax = 0.0f;
        mTemperature = std::max(mTemperature, 200.0f);
    }
    return mTimeAtMax > 1.0f;
}

bool TractionBypass::Update(bool human, float gas, float dT) {
    if (!human) return false;
    // Gas again within 0.22 s of release starts the bypass. mSinceRelease is left as it is, so
    // this stays true until the gas is released.
    if (mSinceRelease > 0.0f && mSinceRelease < 0.22f && gas > 0.0f) {
        mBypass = true;
        return true;
    }
    if (gas == 0.0f) mBypass = false;
    if (gas > 0.0f) mSinceRelease = 0.0f;
    else mSinceRelease += dT;
    return false;
}

namespace EngineRules {

float EngineTorque(const Attrib::Gen::vehicle& v, float rpm, float inductionGain, float nosMultiplier, int driverClass,
                   bool cinematicNeutral) {
    // 1.3558 turns pound-feet into newton metres.
    float t = Physics::Info::Torque(v.GetLayout().TORQUE_CURVE, rpm) * 1.3558f * (1.0f + inductionGain);
    if (driverClass != 6) t *= nosMultiplier;
    if (cinematicNeutral) {
        float peakRpm = 0.0f;
        const float peak = Physics::Info::MaxTorque(v, peakRpm);
        // A car without a torque curve stays as it is rather than dividing by 0.
        if (peak > 0.0f) t *= 600.0f / peak;
    }
    return t;
}

float DriveTorqueFactor(float bogRpm, float idle, GearID gear, bool kickReleasing) {
    float f = 1.0f;
    if (bogRpm > 1e-6f && gear != G_NEUTRAL) {
        // The lower the bog speed, the more torque: 800 over an idle of 1000 gives 0.5 + 0.5 * 0.2
        // = 0.6, at idle or above 0.5.
        const float x = idle > 1e-6f ? UMath::Clamp(bogRpm / idle, 0.0f, 1.0f) : 0.0f;
        f *= 0.5f + 0.5f * (1.0f - x);
    }
    if (kickReleasing) f *= 10.0f;
    return f;
}

float IdealDriveTorque(const float ideal[4], const float brake[4], float torqueSplit, float ratio, float efficiency,
                       float k) {
    float s = 0.0f;
    // Only driven axles count. Front drive alone, ideal 1000 and brake 100 a wheel, k 1: 1918 -
    // 200 = 1718, then divided by ratio and efficiency.
    if (torqueSplit > 0.0f) s += 0.959f * k * (ideal[0] + ideal[1]) - (brake[0] + brake[1]);
    if (torqueSplit < 1.0f) s += 0.959f * k * (ideal[2] + ideal[3]) - (brake[2] + brake[3]);
    const float d = std::fabs(ratio) * efficiency;
    // Without a ratio (neutral) the wheels take nothing from the engine, so
    // there is nothing to cap: no limit rather than a division by zero.
    return d > 0.0f ? s / d : std::numeric_limits<float>::max();
}

} // namespace EngineRules
