// What an AI car is doing, as its engine sound guesses it without reading the
// car's engine: debounced thresholds over running averages of its steering,
// speed change and throttle, and a small state machine with minimum sustain
// times over them. Owned by the AI physics controller, which is not registered.
#pragma once
#include "foundation/math/average.h"

class SFXCTL_AIPhysics;

// One debounced threshold on a running average. Every comparison is made on
// direction x value, so a direction of -1 turns "above" into "below".
class SndAITrigger {
public:
    struct Tuning {
        int mSamples;       // the running average's length
        float mLevel;       // held this long beyond, the trigger begins (signal units)
        float mInstant;     // beyond this the trigger begins at once
        float mStartDelay;  // s beyond the level before it begins
        float mEndDelay;    // s at or within the level before it ends
        float mDirection;   // +1 or -1
    };

    void Load(const Tuning& tuning);
    void Initialize(int samples);
    void Update(float value, float dt);
    void BeginTrigger();
    void EndTrigger();

    bool IsTriggered() const { return mTriggered; }
    float GetLastAverage() const { return mLastAverage; }

private:
    float mLevel = 0.0f, mInstant = 0.0f;
    float mStartDelay = 0.0f, mEndDelay = 0.0f;
    float mDirection = 1.0f;
    Average mAverage;
    bool mTriggered = false;
    float mStartTimer = -1.0f, mEndTimer = -1.0f; // s left before beginning / ending
    float mLastAverage = -1.0f;
};

class SndAIStateManager {
public:
    enum : int { kInitial = 0, kUnused = 1, kStanding = 2, kAccelerating = 3, kDecelerating = 4,
                 kBrakingRight = 5, kBrakingLeft = 6, kNumStates = 7 };
    enum : int { kSteerPositive = 0, kSteerNegative = 1, kAccel = 2, kDecel = 3, kThrottle = 4, kNumTriggers = 5 };
    static const SndAITrigger::Tuning kSteeringMonitor, kAccelMonitor, kDeccelMonitor, kThrottleMonitor;
    static const float kMinStateSustainTime[kNumStates]; // s, by state

    // What one update reads of the car.
    struct Signals {
        float mSteeringDegrees; // -180..180
        float mSpeedChange;     // m/s since the last update
        float mThrottle;        // 0..100
        float mSpeedMPH;
    };

    void Initialize(SFXCTL_AIPhysics* owner); // owner: not owned; null for a manager fed by hand
    // Reads the owner's car; nothing without an owner or its car.
    void Update(float dt);
    void Feed(const Signals& signals, float dt);

    int GetState() const { return mState; }
    int GetPrevState() const { return mPrevState; }
    bool HasChanged() const { return mChanged; }
    const SndAITrigger& GetTrigger(int i) const { return mTriggers[i]; }
    // The speed change the acceleration trigger averages (m/s per update).
    float GetAverageSpeedGain() const { return mTriggers[kAccel].GetLastAverage(); }

    // A car's steering value (a 16-bit angle) in degrees, -180..180.
    static float SteeringDegrees(int steering);

private:
    void UpdateState(float dt);
    void SwitchState(int state);
    void GeneratePotentialStates(bool* potentials) const;

    SndAITrigger mTriggers[kNumTriggers];
    SFXCTL_AIPhysics* mOwner = nullptr;
    int mState = kInitial, mPrevState = kInitial;
    bool mChanged = false;
    float mSwitchTime = 0.0f; // SndBase::m_fRunningTime at the last switch
    float mSpeedMPH = 0.0f;   // of the last update
};
