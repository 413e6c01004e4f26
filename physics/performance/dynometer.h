// Dynometer: a development behaviour that turns a player's car into a
// rolling-road rig. It blocks the player's controls, holds the car where it
// was made, drives it through launch and acceleration, top speed and braking
// by its input, and posts the measured figures as MDynoResults on "yo".
#pragma once
#include "physics/behavior.h"
#include "foundation/math/umath.h"
#include "physics/performance/performance_format.h"

#include <map>

class IInput;
class IRigidBody;
class ICollisionBody;
class IEngine;
class ITransmission;
class IChassis;

// The mechanic the car's DoDebug loads the rig for.
inline constexpr UCrc32 BEHAVIOR_MECHANIC_DYNOMETER{stringhash32("BEHAVIOR_MECHANIC_DYNOMETER")};

// 4 runs every test and repeats; 0 grip (to 100 mph), 2 drag (the quarter
// mile) and 3 speed challenge (to 150 mph, then top speed) run once.
extern int Tweak_DynoOptimization;
extern bool Tweak_RunDyno; // physics/car_dev_settings
extern bool Tweak_CompareDynoResults;

class Dynometer : public VehicleBehavior {
public:
    enum Test : u32 { kSetup = 0, kSettle = 1, kAcceleration = 2, kTopSpeed = 3, kBraking = 4, kDone = 5 };
    static constexpr unsigned kNumStats = 27;
    // Statistics: times to 20..150 mph (1-6), eighth and quarter mile time and
    // speed (13-16), top speed and its time (19, 20), braking feet from 100,
    // 80, 60, 40, 20 mph (21-25).
    enum Stat : u32 { kTime20 = 1, kTime150 = 6, kEighthTime = 13, kQuarterTime = 15, kTopRired = 19, kTopTime = 20,
                      kBrake100 = 21, kBrake20 = 25 };

    struct DynoParameters {
        float mRired = 0.0f;    // mph
        float mTime = 0.0f;     // s
        float mDistance = 0.0f; // m
        float mValue = 0.0f;    // the figure of the record's type
    };

    // Clears the player's input and blocks or unblocks it; false when the car
    // has no input player. Installed by the players' input; empty: none.
    static inline bool (*sBlockPlayerInput)(ISimable* car, bool block) = nullptr;

    static Behavior* Construct(const BehaviorParams& params);
    explicit Dynometer(const BehaviorParams& params);
    ~Dynometer() override;

    void Reset() override { mTest = kSetup; }
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;

    Test OnTest(Test current, float dT);
    void OnTestChange(Test from, Test to);
    void ComputeAbsolutePerformance(const DynoParameters& sample, const Test& test);
    void ClearStats(unsigned first, unsigned last);
    void SetStat(unsigned i, float v); // statistic i holds v, its mask bit set
    void BlockInput(bool block);
    void Dump();

    // The settle test holds while no more than 3 s have passed on the
    // simulation clock since it began (the built-in mode only). That clock is
    // a float sum of tick steps, so the same 3 s last 180 or 181 ticks by
    // where in the run the test begins.
    bool Settling() const;

    Test GetTest() const { return mTest; }
    float GetStat(unsigned i) const { return i < kNumStats ? mStats[i] : 0.0f; }
    u32 GetValidMask() const { return mValidMask; }
    const DynoParameters& GetRecord(u32 type) const { return mRecords.at(type); }
    bool IsInputBlocked() const { return mInputBlocked; }
    float GetLaunchRpm() const { return mLaunchRpm; }

private:
    void Refetch();
    void HoldInPlace();
    Test Accelerate(float speed);
    Test TopSpeed(float speed);
    Test Brake(float speed);
    float Now() const;

    Test mTest = kSetup;
    IInput* mInput = nullptr;
    IRigidBody* mRigidBody = nullptr;
    ICollisionBody* mCollisionBody = nullptr;
    IEngine* mEngine = nullptr;
    ITransmission* mTransmission = nullptr;
    IChassis* mChassis = nullptr;
    UMath::Vector3 mPinnedCog{};
    float mStats[kNumStats] = {};
    float mSequenceStart = 0.0f;
    float mBaseTime = 0.0f;
    bool mBrakingStarted = false;
    bool mLaunched = false;
    u32 mValidMask = 0;
    bool mInputBlocked = false;
    float mDistance = 0.0f;
    float mLaunchRpm = 0.0f;
    float mRiredLimiter = 0.0f; // mph
    std::map<u32, DynoParameters> mRecords;
    std::map<u32, bool> mRecordFlags;
    DynoParameters mLastSample;
    UMath::Vector3 mStartPosition{};
    UMath::Vector3 mStartDirection{};
    float mBrakingMarks[5] = {};
    // The player's transmission setting before the rig took it over; -1 until read.
    int mSavedTransmission = -1;
};
