// The gear changes of the engine's gearbox: the driver's and the automatic
// box's, the drag race's shift timing with its penalty and grind, the shift
// potential, and the readiness and hold that space the shifts. The engine
// owns one, with its clutch, and hands it what the car reports each tick.
#pragma once
#include "physics/engine/engine_format.h"
#include "physics/engine/gearbox.h"

// What the gearbox reads of the car and the driver each tick.
struct ShiftContext {
    bool mAutomaticShift = true; // the driver's setting
    bool mManualClutch = false;
    float mClutchInput = 0.0f;   // 1 pedal fully in
    float mGas = 0.0f;
    float mBrake = 0.0f;         // raw input
    bool mStaging = false;
    bool mDragStaging = false;
    int mDriverStyle = 0;        // the engine's cached one
    bool mWheelieRace = false;   // race types 19..21: no shift timing
    float mRpm = 0.0f;           // smoothed engine speed
    bool mAllWheelsGrip = true;  // every wheel down with more traction than the upshift grip fraction
    bool mHasInput = true;
    int mTransmissionOverride = 0; // 1 suspends the automatic box
};

// A gear change that went through, as the gearbox's listener hears it.
struct GearChange {
    int mStatus;
    bool mAutomatic;
    GearID mFrom, mTo;
};

class Shifting {
public:
    // Told of every change DoGearChange makes (not the automatic box's move
    // from neutral to first, which is no gear change).
    void SetListener(void (*listener)(void* context, const GearChange& change), void* context) {
        mListener = listener;
        mListenerContext = context;
    }

    // Reads the shift points and the upshift grip and shift timing figures.
    void SetAttributes(const Attrib::Gen::vehicle& v, const Attrib::Gen::shift_timing& timing);

    GearID GetGear() const { return mGear; }
    void SetGear(GearID g) { mGear = g; }
    GearID GetTopGear() const { return mTopGear; }
    const ShiftTable& GetTable() const { return mTable; }
    Clutch& GetClutch() { return mClutch; }
    const Clutch& GetClutch() const { return mClutch; }

    float GetShiftUpRPM(int gear) const { return mTable.GetShiftUpRPM(gear); }
    // Braking raises the downshift point by up to an eighth.
    float GetShiftDownRPM(int gear) const { return mTable.GetShiftDownRPM(gear) * (1.0f + 0.125f * mSmoothedBrake); }
    float GetShiftPoint(GearID from, GearID to) const;
    float GetShiftDelay(unsigned gear, bool upshift) const;
    float GetPerfectShiftMaxRPM(GearID g) const;
    float GetPerfectShiftMinRPM(GearID g) const;

    // Each engine tick: the smoothed brake and the grind's ticks.
    void BeginTick(float brakeInput);
    // The engine tick's shifting step, on the ground.
    void DoShifting(const ShiftContext& c, float dT);
    void AutoShift(const ShiftContext& c, float dT);
    // 0 none, 1 down, 2 up.
    int FindShiftPotential(GearID gear, float rpm, float groundRpm, float brakeInput) const;
    void SetShiftPotential(int p) { mShiftPotential = p; }
    int GetShiftPotential() const { return mShiftPotential; }
    // The driver's shift alongside the automatic box.
    bool SportShift(const ShiftContext& c, GearID g);
    bool DoGearChange(const ShiftContext& c, GearID g, bool automatic);
    // 0 refused, 1 changed.
    int OnGearChange(const ShiftContext& c, GearID g);
    void SetClutchGrind(float x);
    // A reset engine: no change in progress, no status; a placed car also loses the hold.
    void ClearShift(bool hold) {
        mShiftTimer = 0.0f;
        mShiftStatus = 0;
        if (hold) mHold = 0.0f;
    }

    float GetShiftTimer() const { return mShiftTimer; }
    bool IsShiftingGear() const { return mShiftTimer > 0.0f; }
    float GetAutoShiftHold() const { return mHold; }
    float GetShiftPenalty() const { return mShiftPenalty; }
    float GetClutchGrind() const { return mGrind; }
    int GetShiftStatus() const { return mShiftStatus; }
    float GetUpshiftReadiness() const { return mUpReady; }
    float GetDownshiftReadiness() const { return mDownReady; }

private:
    ShiftTable mTable;
    Clutch mClutch;
    Attrib::Gen::shift_timing mTiming;
    float mPerfectWindow[kEngineGears] = {};  // rpm by forward gear, from first
    float mUpshiftGripFirst = 0.0f, mUpshiftGrip = 0.0f;
    float mUpshiftDelay = 0.0f, mDownshiftDelay = 0.0f; // the throttle curves' lengths, s
    float mRedLine = 0.0f, mIdle = 0.0f;
    unsigned mRatioCount = 0;
    GearID mGear = G_FIRST;
    GearID mTopGear = G_FIRST;
    float mShiftTimer = 0.0f;
    float mHold = 0.0f;
    float mUpReady = 0.5f, mDownReady = 0.5f;
    int mShiftStatus = 0;
    int mShiftPotential = 0;
    float mShiftPenalty = 0.0f;
    float mGrind = 0.0f;
    int mGrindTicks = 0;
    float mSmoothedBrake = 0.0f;
    void (*mListener)(void*, const GearChange&) = nullptr;
    void* mListenerContext = nullptr;
};
