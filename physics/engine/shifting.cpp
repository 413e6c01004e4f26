// Gear changes: the automatic box, the driver's shifts and the drag race's
// shift timing.
#include "physics/engine/shifting.h"

#include "physics/chassis/curve.h"
#include "sim/sim/sim_random.h"

#include <algorithm>

namespace {
// Decides when the gear changes and what each change costs in time. AutoShift acts on the stored
// shift potential and SportShift on the driver's request; both go through DoGearChange, which
// checks the request, lets OnGearChange apply it and then tells the listener. OnGearChange sets
// the shift timer, and AutoShift does nothing until that has run out. SetAttributes has to come
// first, since the shift points, delays and gear limits are all copied there.
constexpr float kReady = 0.5f;      // s between an upshift and a downshift, either way
constexpr float kSportHold = 1.25f; // s the automatic box waits after a driver's shift
} // namespace

void Shifting::SetAttributes(const Attrib::Gen::vehicle& v, const Attrib::Gen::shift_timing& timing) {
    const auto& l = v.GetLayout();
    mTable.Calc(v);
    mTiming = timing;
    for (int g = 0; g < kEngineGears; ++g) mPerfectWindow[g] = timing.PERFECT_SHIFT_WINDOW(unsigned(g));
    mUpshiftGripFirst = l.UPSHIFT_GRIP_FIRST;
    mUpshiftGrip = l.UPSHIFT_GRIP;
    mUpshiftDelay = l.UPSHIFT_THROTTLE_CURVE.mMaxX;
    mDownshiftDelay = l.DOWNSHIFT_THROTTLE_CURVE.mMaxX;
    mRedLine = l.RED_LINE;
    mIdle = l.IDLE_RPM;
    mRatioCount = v.Num_GEAR_RATIO();
    mTopGear = EngineTopGear(v);
}

float Shifting::GetShiftPoint(GearID from, GearID to) const { return mTable.GetShiftPoint(from, to); }

// For an upshift this includes mShiftPenalty, so the penalty must be worked out before the delay
// is asked for.
float Shifting::GetShiftDelay(unsigned, bool upshift) const {
    return upshift ? mShiftPenalty + mUpshiftDelay : mDownshiftDelay;
}

// The window is centred on the upshift point unless the red line cuts it. A point of 6500 with a
// window of 400 gives 6300..6700; with the red line at 6600 the minimum follows the maximum down,
// giving 6200..6600.
float Shifting::GetPerfectShiftMaxRPM(GearID g) const {
    const float window = g >= G_FIRST && g - G_FIRST < kEngineGears ? mPerfectWindow[g - G_FIRST] : 0.0f;
    return std::min(GetShiftUpRPM(g) + 0.5f * window, mRedLine);
}

float Shifting::GetPerfectShiftMinRPM(GearID g) const {
    const float window = g >= G_FIRST && g - G_FIRST < kEngineGears ? mPerfectWindow[g - G_FIRST] : 0.0f;
    return std::max(GetPerfectShiftMaxRPM(g) - window, mIdle);
}

void Shifting::BeginTick(float brakeInput) {
    // Averages with the past, so a brake pressed fully reads 0.5, 0.75, 0.875 on successive ticks.
    mSmoothedBrake = 0.5f * mSmoothedBrake + 0.5f * brakeInput;
    if (mGrindTicks > 0) --mGrindTicks;
    else mGrind = 0.0f;
}

void Shifting::SetClutchGrind(float x) {
    mGrind = x;
    // Four calls to BeginTick count this down and the fifth clears the grind, so a brief grind
    // lasts long enough to be noticed.
    if (x > 1e-6f) mGrindTicks = 4;
}

void Shifting::DoShifting(const ShiftContext& c, float dT) {
    // Runs before the shift timer is reduced, so the box acts at the earliest on the tick after
    // the timer reaches 0.
    if (c.mHasInput && c.mAutomaticShift && c.mTransmissionOverride != 1) AutoShift(c, dT);
    if (mShiftTimer > 0.0f) mShiftTimer = std::max(0.0f, mShiftTimer - dT);
    // Full gas lets the hold run down at its own pace, no gas twice as fast.
    if (mHold > 0.0f && mShiftPotential != 0) mHold = c.mHasInput ? std::max(0.0f, mHold - dT * (2.0f - c.mGas)) : 0.0f;
}

void Shifting::AutoShift(const ShiftContext& c, float dT) {
    if (mGear == G_REVERSE || mShiftTimer > 0.0f || c.mStaging || mHold > 0.0f) return;
    // These counters stand still during a shift or a hold because of the return above, so the half
    // second starts only once the shift is over.
    if (mUpReady < kReady) mUpReady += dT;
    if (mDownReady < kReady) mDownReady += dT;
    if (mGear == G_NEUTRAL) {
        mGear = G_FIRST;
        return;
    }
    if (mShiftPotential == 1 && mDownReady >= kReady) {
        // Set before the change because the clutch picks its engaging state, up or down, from this
        // flag.
        mClutch.mUpshift = false;
        DoGearChange(c, GearID(mGear - 1), true);
        // Holds back only the opposite direction: another downshift may follow without the half
        // second, which keeps the box from hunting between two gears.
        mUpReady = 0.0f;
    } else if (mShiftPotential == 2 && c.mAllWheelsGrip && mUpReady >= kReady) {
        mClutch.mUpshift = true;
        DoGearChange(c, GearID(mGear + 1), true);
        mDownReady = 0.0f;
    }
}

// Both the engine speed and the speed the road gives must agree, so wheelspin alone cannot force
// an upshift. With a point of 6500 and a grip factor of 0.8, groundRpm must reach 5200.
int Shifting::FindShiftPotential(GearID gear, float rpm, float groundRpm, float brakeInput) const {
    if (gear == G_REVERSE || gear == G_NEUTRAL) return 0;
    const float up = GetShiftUpRPM(gear), down = GetShiftDownRPM(gear);
    const float f = gear == G_FIRST ? mUpshiftGripFirst : mUpshiftGrip;
    // A 0 upshift point (a gear past the tables) never shifts.
    if (up > 0.0f && rpm >= up && groundRpm >= up * f && gear < mTopGear && brakeInput < 1e-6f) return 2;
    if (rpm <= down && groundRpm <= down && gear > G_FIRST) return 1;
    return 0;
}

bool Shifting::SportShift(const ShiftContext& c, GearID g) {
    if (g == mGear || g < G_FIRST || mClutch.mTimer > 0.0f) return false;
    // Refuses a driver's shift that goes against the one the engine speed calls for.
    if ((g > mGear && mShiftPotential == 1) || (g < mGear && mShiftPotential == 2)) return false;
    mClutch.mUpshift = g > mGear;
    if (!DoGearChange(c, g, false)) return false;
    mHold = kSportHold;
    return true;
}

bool Shifting::DoGearChange(const ShiftContext& c, GearID g, bool automatic) {
    if (g > mTopGear || g < 0) return false;
    if (c.mDragStaging && g != G_FIRST) return false;
    // Taken now because OnGearChange overwrites mGear, and the listener needs both gears.
    const GearID from = mGear;
    const int s = OnGearChange(c, g);
    if (s == 0) return false;
    mShiftStatus = s;
    // The old potential belonged to the gear just left; keeping it could trigger a second shift.
    mShiftPotential = 0;
    if (mListener != nullptr) mListener(mListenerContext, GearChange{s, automatic, from, g});
    return true;
}

int Shifting::OnGearChange(const ShiftContext& c, GearID g) {
    if (g < 0 || unsigned(g) >= mRatioCount || g == mGear) return 0;
    mShiftPenalty = 0.0f;
    const bool up = g > mGear;
    const auto& t = mTiming.GetLayout();
    if (c.mDriverStyle == 1 && up && mGear >= G_FIRST && !c.mWheelieRace) {
        // Drag: an upshift outside the perfect window costs time.
        const float lo = GetPerfectShiftMinRPM(mGear), hi = GetPerfectShiftMaxRPM(mGear);
        if (c.mRpm < lo) mShiftPenalty = std::min((lo - c.mRpm) * t.EARLY_PENALTY, t.MAX_PENALTY);
        else if (c.mRpm > hi) mShiftPenalty = std::min((c.mRpm - hi) * t.LATE_PENALTY, t.MAX_PENALTY);
    }
    float p = mShiftPenalty;
    const bool reverseInvolved = g == G_REVERSE || mGear == G_REVERSE;
    // Under half clutch the shift grinds and takes longer: an input of 0.3 adds 0.7 s. Below 0.2
    // it grinds and the gear stays as it was, so the caller gets 0.
    if (c.mManualClutch && c.mClutchInput < 0.5f && !reverseInvolved) {
        SetClutchGrind(1.0f - c.mClutchInput);
        p += 1.0f - c.mClutchInput;
        if (c.mClutchInput < 0.2f) return 0;
    } else {
        mGrind = 0.0f;
        // The worst shift may grind even with an automatic clutch: 4 draws in 10.
        if (!c.mManualClutch && p == t.MAX_PENALTY && p > 0.0f) {
            const unsigned draw = (Sim::GetRandom()->Generate() * 10u) >> 16;
            if (draw <= 3) SetClutchGrind(1.0f);
        }
    }
    // With a manual clutch the time is the penalty alone, so a clean shift costs none; otherwise
    // the throttle curve's length is the base.
    if (c.mManualClutch) mShiftTimer = mClutch.mTimer = p;
    else mShiftTimer = GetShiftDelay(unsigned(g), up);
    mGear = g;
    // A clutch already open or engaging keeps its state.
    if (mClutch.mState == 0) mClutch.mState = 1;
    return 1;
}
