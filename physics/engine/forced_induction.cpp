// Forced induction and nitrous, ticked by the engine.
#include "physics/engine/forced_induction.h"

#include "foundation/math/umath.h"
#include "physics/physics_math.h"
#include "sim/iface/engine.h"

#include <algorithm>
#include <cmath>

namespace {
// At 60 ticks a second this is 0.5 psi a tick, so 8 psi takes 16 ticks to build or drop.
constexpr float kPressureRate = 30.0f; // psi per second, either way
constexpr float kValveHold = 0.6f;     // s a blow-off valve stays open or shut
} // namespace

// Between the thresholds the share is measured from the low one up to full throttle. With
// thresholds 0.2 and 0.8, throttle 0.5 gives 0.3 / 0.8 = 0.375, and 0.8 gives 1.
float ForcedInduction::ThrottleBypass(float throttle) const {
    const auto& l = mInduction.GetLayout();
    if (throttle >= l.THROTTLE_HIGH) return 1.0f;
    if (throttle < l.THROTTLE_LOW) return 0.0f;
    const float span = 1.0f - l.THROTTLE_LOW;
    return span <= 1e-6f ? 0.0f : PhysicsMath::Clamp01((throttle - l.THROTTLE_LOW) / span);
}

void ForcedInduction::Update(const Attrib::Gen::vehicle& vehicle, float rpm, float throttle, bool, float dT) {
    const auto& l = mInduction.GetLayout();
    const auto& v = vehicle.GetLayout();
    const float red = v.RED_LINE, idle = v.IDLE_RPM;
    mType = l.TYPE;
    // 1 up to BOOST_START of the red line, falling to 0 at the red line; it blends the low gain
    // into the red-line gain. With a red line of 7000 and BOOST_START 0.5, 5250 rpm gives an even
    // mix.
    const float x = PhysicsMath::Clamp01((red - rpm) / (red * (1.0f - l.BOOST_START)));
    float gain = v.INDUCTION_GAIN_LOW * x + v.INDUCTION_GAIN_REDLINE * (1.0f - x);
    // A type not handled below aims at the present pressure and so leaves it unchanged while the
    // blow-off valve is shut.
    float target = mPressure;
    switch (mType) {
    case 0:
        gain = 0.0f;
        target = 0.0f;
        mSpool = 0.0f;
        break;
    case 2:
    // Spool is fixed at 1, so boost follows the throttle without lag.
    case 4:
        mWastegateOpen = mBlowoffOpen = false;
        mSpool = 1.0f;
        mBypass = ThrottleBypass(throttle);
        target = l.PSI_MAX * mBypass;
        // With a red line of 7000 the loss starts at 6510 rpm, is 0.125 at 6755 and 0.25 at 7000.
        // Type 4 has no such loss.
        if (mType == 2) {
            // A supercharger runs out of breath near the red line: up to a quarter lost.
            const float c = 0.93f * red;
            const float k = std::max(0.0f, 0.25f * (rpm - c) / (red - c));
            gain *= 1.0f - k;
            target *= 1.0f - k;
        }
        break;
    case 3: {
        mWastegateOpen = false;
        mBypass = l.HAS_BYPASS ? ThrottleBypass(throttle) : 1.0f;
        if (l.HAS_BLOWOFF) {
            // Once open, the valve stays open for the hold time even if the gas returns, and must
            // then stay shut as long before it can open again.
            if (!mBlowoffOpen && throttle < 0.4f && mTimeClosed >= kValveHold) mBlowoffOpen = true;
            else if (mBlowoffOpen && mTimeOpen >= kValveHold) mBlowoffOpen = false;
        }
        const float s0 = idle + l.BOOST_START * (red - idle);
        mSpool = red - s0 <= 1e-6f ? 0.0f : PhysicsMath::Clamp01((rpm - s0) / (red - s0));
        target = l.PSI_MAX * mBypass * mSpool;
        break;
    }
    // Here spool is carried from tick to tick, which gives the lag: it climbs towards a limit set
    // by the throttle, 0 at 0.3 and 0.5 at 0.65.
    case 1: {
        mBypass = 1.0f;
        mSpoolLimit = PhysicsMath::Clamp01((throttle - 0.3f) / 0.7f);
        mWastegateOpen = mSpool >= 0.91f;
        if (l.HAS_BLOWOFF) {
            if (!mBlowoffOpen && throttle < 0.4f && mTimeClosed >= kValveHold && mSpool > 0.6f) mBlowoffOpen = true;
            else if (mBlowoffOpen && mTimeOpen >= kValveHold) mBlowoffOpen = false;
        }
        // A spool time of 0 spools at once rather than dividing by it.
        const float rate = l.SPOOL_TIME > 0.0f ? dT / l.SPOOL_TIME : 1.0f;
        // The limit applies at once when the gas is eased: a spool of 0.9 at throttle 0.65 drops
        // to 0.5 in one tick. An open wastegate slows the climb to 15 %.
        if (throttle <= l.THROTTLE_LOW || mBlowoffOpen) mSpool = std::max(0.0f, mSpool - rate);
        else if (mWastegateOpen) mSpool = std::min(mSpoolLimit, mSpool + 0.15f * rate);
        else mSpool = std::min(mSpoolLimit, mSpool + rate);
        target = l.PSI_MAX * mSpool;
        break;
    }
    default: break;
    }
    if (mBlowoffOpen) target = 0.0f;
    const float step = kPressureRate * dT;
    // Clamping the difference both ways lets the pressure land on its target without overshooting.
    mPressure += UMath::Clamp(target - mPressure, -step, step);
    mGain = gain * mBypass * mSpool;
    // The clocks advance after the valve decisions above, which therefore see the time up to the
    // previous tick. Changing state resets the other clock.
    if (mBlowoffOpen) {
        mTimeOpen += dT;
        mTimeClosed = 0.0f;
    } else {
        mTimeClosed += dT;
        mTimeOpen = 0.0f;
    }
}

// A positive duration is also what makes the division by it in Update possible.
bool Nitrous::HasNOS() const {
    const auto& l = mNos.GetLayout();
    return l.NOS_DURATION > 0.0f && l.TORQUE_BOOST > 0.0f;
}

void Nitrous::Charge() {
    if (HasNOS()) mBottles = mNos.GetLayout().NUM_BOTTLES;
}

float Nitrous::Update(float dT, bool wanted, int gear, float throttle, bool blown, float modifier, float catchup) {
    const auto& l = mNos.GetLayout();
    mBoost = 1.0f;
    if (l.NOS_DURATION <= 0.0f) mLeft = mLevel = 0.0f;
    if (!HasNOS()) return mBoost;
    // Blocks the opening of a new bottle; one already burning is not stopped by this.
    if (gear == G_REVERSE || gear == G_NEUTRAL || throttle <= 0.0f || blown) wanted = false;
    // Both the level and the bottle must have run down, so holding the button does not open the
    // next bottle until the recharge is over.
    if (wanted && mLevel < 1e-6f && mBottles > 0 && mLeft < 1e-6f) {
        // Opened now, burning from the next tick.
        --mBottles;
        mLeft = 1.0f;
        return mBoost;
    }
    // With a duration of 4 s, modifier 1 and no catch-up a bottle lasts 4 s. A modifier of 1.5 or
    // a catch-up of 1 halves the burn and makes it 8 s.
    if (mLeft > 0.0f) {
        // Once open a bottle burns until it is empty, button or not.
        const float burn = dT / l.NOS_DURATION * (2.0f - modifier) * (1.0f - 0.5f * catchup);
        mLeft = std::max(0.0f, mLeft - burn);
        mLevel = 1.0f;
        mBoost = 1.0f + l.TORQUE_BOOST;
        return mBoost;
    }
    // After the burn the level falls from 1 to 0 over the recharge time. A recharge time of 0
    // clears it at once and avoids the division.
    mLevel = mLevel > 0.0f && l.RECHARGE_TIME > 0.0f ? std::max(0.0f, mLevel - dT / l.RECHARGE_TIME) : 0.0f;
    return mBoost;
}

namespace {
// Shorter blocks would be read past: the database refuses such classes at load.
const Attrib::Gen::LayoutRequirement sForcedInductionLayout(Attrib::Gen::kForcedInductionClass,
                                                            sizeof(Attrib::Gen::ForcedInductionLayout));
const Attrib::Gen::LayoutRequirement sNosLayout(Attrib::Gen::kNosClass, sizeof(Attrib::Gen::NosLayout));
} // namespace
