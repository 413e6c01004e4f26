// The tuning the race's results and pacing read, each gathered from its
// attribute collection in one go (a missing attribute reads 0), and what they
// need of the layers above gameplay: the AI's lap estimate, the physics'
// performance figures, the online flag and the career's adaptive difficulty.
#pragma once
#include "gameplay/race/race_tuning_format.h"

class ISimable;


// Class 0x4DFBED79, collection "default": how results are made up for
// racers still underway.
struct GResolveTuning {
    s32 mDragFalseStartChance = 0; // percent
    float mDragWheelieDistance[4] = {}; // metres by hub difficulty
    float mDragWheelieSpread = 0.0f;
    float mDriftFactor[4] = {}; // share of the maximum by hub difficulty
    s32 mDriftRatingSpreadPercent = 0;
    float mDriftSpread = 0.0f;
    float mMaxWheeliePoints = 0.0f; // the target_time_overrides collection's
    static GResolveTuning Load();
};


// Class target_time_overrides, collection 0x0BADE6F6: the opponents' target
// times. Difficulty tables are indexed by hub difficulty 0..3.
struct GTargetTimeTuning {
    static constexpr int kMaxOverrides = 32;
    float mTimeAttackShift = 0.0f;
    float mRiredChallengeShift = 0.0f;
    float mDragShift = 0.0f;
    float mDragNoNOSShift = 0.0f;
    float mHubMin[4] = {}, mHubMax[4] = {};
    float mSSPlayerMin[4] = {}, mSSPlayerMax[4] = {};
    float mSSAIMin[4] = {}, mSSAIMax[4] = {};
    struct Override {
        u32 mVehicleKey = 0;
        const char* mEventID = ""; // never null
        float mMinDelta = 0.0f, mMaxDelta = 0.0f, mShift = 0.0f;
    };
    Override mOverrides[kMaxOverrides];
    int mNumOverrides = 0;
    float mDragBaseTime = 0.0f;
    float mBaseTime = 0.0f;
    float mBaseTimePerKm = 0.0f;
    s32 mSectorTighteningPercent = 0;
    float mRandomSectorFactorPercent = 0.0f;
    // Overrides past kMaxOverrides are not read (the data's count stands otherwise).
    static GTargetTimeTuning Load();
};

// Installed above gameplay; an empty entry answers as noted.
struct GRaceResultCalls {
    // Online play meant (false).
    bool (*mIsOnlineIntended)() = nullptr;
    // The AI's lap estimate of a car: first and following lap, and up to
    // capacity sector times; returns the number of sector times (false: none).
    bool (*mEstimateLapTimes)(ISimable* car, float& firstLap, float& followingLap, float* sectors, int capacity,
                              int& numSectors) = nullptr;
    // The top speed (mph) of a vehicle key's car for a blueprint type (0).
    float (*mTopSpeedMph)(u32 vehicleKey, int blueprintType) = nullptr;
    // The rating of a player's car by performance and blueprint type (none: not counted).
    bool (*mPlayerCarRating)(ISimable* car, int performanceType, int blueprintType, float& rating) = nullptr;
    // Whether a vehicle key's car has nitrous (true).
    bool (*mHasNitrous)(u32 vehicleKey) = nullptr;
    // The career's adaptive difficulty (none: 0); written back after an update.
    bool (*mGetAdaptiveDifficulty)(float& value) = nullptr;
    void (*mSetAdaptiveDifficulty)(float value) = nullptr;
};
inline constinit GRaceResultCalls gRaceResultCalls;

namespace GRaceTuning {
// The hub difficulty of the current hub, 0 without one.
int CurrentHubDifficulty();
// Whether there is a current hub.
bool HasCurrentHub();
// Two float values of a car: its pvehicle collection's "vehicle" references,
// elements 3 and 4, each a vehicle collection holding the float key. False
// (both 0) when any of it is missing.
bool ReadCarVehiclePair(u32 vehicleKey, u32 floatKey, float& a, float& b);
inline float Ramp(float x, float low, float high) {
    if (high - low <= 0.000001f) return 0.0f;
    const float t = (x - low) / (high - low);
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
// Compares rather than calling min and max, so a NaN passes through as the tuning always let it.
inline float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
} // namespace GRaceTuning
