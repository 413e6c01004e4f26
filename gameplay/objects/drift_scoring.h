// DriftScoring: the score of one local player's drift race. Each tick the
// racer record hands it what it sampled of the car; it detects drifts from
// the slip angle and speed, banks points for the running chain (angle, speed
// and time held), gives the one-off bonuses, ends chains on time-outs and
// faults and files every finished chain into a report by lap and section.
// Chain accumulators hold fifths of a point; awarded scores and report totals
// whole points. Chains are filed only when they end, so a tick that ends no
// chain and changes no direction allocates nothing.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

#include <map>
#include <vector>

class ISimable;

// What the scorer reads of the car each tick; the racer record fills it.
struct DriftCarSample {
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward = {0.0f, 0.0f, 1.0f};
    float mSlip = 0.0f;  // a fraction of a full turn, signed
    float mSpeed = 0.0f; // m/s
    // The road's direction at the car, from a navigator placed along its
    // velocity; without one the wrong-way test sees nothing.
    bool mRoadDirectionValid = false;
    UMath::Vector3 mRoadDirection = {0.0f, 0.0f, 1.0f};
    bool mHasChassis = false;
    int mWheels = 4;
    int mWheelsOnBand = 4;
    int mWheelsAllowedOffTrack = 0;
    // Behind its own high-water mark or below 0.1 % of the race.
    bool mBehindProgress = false;
    bool mHasAI = true; // a car without its AI gets no bonuses or points
    float mAIPctComplete = 0.0f;
    bool mNOSEngaged = false;
    float mScoreFactor = 1.0f; // the first local player's drift scoring factor
    const ISimable* mCar = nullptr; // whose HUD hears of a perfect entry; null: nobody's
};

// The flasher texts (localised string, amount formatted in, priority) and
// the perfect-entry banner of the car's player's HUD, installed by the front
// end; empty, nothing is shown.
struct DriftScoringCalls {
    void (*mFlash)(u32 stringKey, int amount, int priority) = nullptr;
    // A drift entered fast enough for the entry-speed bonus: the drift panel's banner.
    void (*mPerfectEntry)(const ISimable* car) = nullptr;
};
inline constinit DriftScoringCalls gDriftScoringCalls;
// Development setting: no bonuses.
inline bool Tweak_DriftDeactivateBonuses = false;

struct DriftChainInfo {
    enum EndState : u32 { kRunning = 0, kBroken = 1, kWrongWay = 2, kEnded = 3, kOffTrack = 4 };
    u32 mEndState = kRunning;
    u32 mPoints = 0; // fifths
    u32 mAwardedScore = 0;
    u8 mBegunInSection = 0;
    s32 mSectionIndex = 0;
    s32 mLapIndex = 0;
    float mTotalTime = 0.0f;
    float mSegmentTime = 0.0f;
    float mPreviousSegmentTime = 0.0f;
    float mDistance = 0.0f;
    u8 mLongDriftBonus = 0;
    std::vector<u32> mAccumulators = std::vector<u32>(1, 0u); // fifths
};

struct DriftSectionReport {
    u32 mScore = 0;
    u32 mTotalAtEnd = 0;
    std::vector<DriftChainInfo> mChains;
};

struct DriftLapReport {
    u32 mScore = 0;
    u32 mTotalAtEnd = 0;
    std::map<int, DriftSectionReport> mSections;
    const DriftSectionReport* GetDriftSectionReport(int section) const;
};

struct DriftScoreReport {
    u32 mTotalScore = 0;
    const DriftChainInfo* mLongestTime = nullptr;
    const DriftChainInfo* mLongestDistance = nullptr;
    const DriftChainInfo* mBestScore = nullptr;
    u32 mAverageScore = 0;
    float mAverageDistance = 0.0f;
    float mAverageTime = 0.0f;
    u32 mWrongWayChains = 0;
    u32 mBrokenChains = 0;
    u32 mNumChains = 0;
    u32 mBonusPoints = 0;
    std::map<int, DriftLapReport> mLaps;

    void Reset() { *this = DriftScoreReport(); }
    // Totals, bests and averages again from the filed chains, plus the bonuses.
    void Update();
    const DriftLapReport* GetDriftLapReport(int lap) const;
};

class DriftScoring {
public:
    static constexpr float kMaxScoreScaled = 3000.0f;
    static constexpr float kDriftTimeout = 2.0f;
    static constexpr float kMinSlip = 0.0027777799f * 5.0f; // 5 degrees of a turn
    static constexpr float kMinSpeed = 5.0f;

    DriftScoring() { Reset(); }

    void Reset();
    void UpdateScore(float dt, const DriftCarSample& car, bool facingWrongWay);
    // Sections count from 0 (the scripts' numbers less one); entering the first starts a lap.
    void DriftSectionEntered(int section, float multiplier);
    void DriftSectionExited(int section);
    static void UseSectionsInDrift(bool on) { mUseSectionsInDrift = on; }
    static bool GetUseSectionsInDrift() { return mUseSectionsInDrift; }
    static void SetMaxScoreForSection(int index, int maxScore) {
        if (index >= 0 && index < 4) mSectionMaxScores[index] = maxScore;
    }
    void Finalize();
    void FinalizeLastDrift();
    // The owner's way of breaking the running chain at the next update.
    void SetChainBreak() { mChainBreak = 1; }
    // Each chain as it is filed, and the score once finalized, printed (the
    // player's drift traced): what a driven run's slides scored is read from it.
    static inline bool sTrace = false;

    float ComputeAwardedMultiplier(const DriftChainInfo& chain) const;
    u32 GetCurrentDriftScore() const;
    u32 GetCurrentDriftChainScore() const { return mChains.back().mPoints / 5; }
    int GetCurrentMultiplier() const;
    int GetLastCompletedDriftChainAwardedMultiplier() const;
    static float GetMaxScore() { return float(mSectionMaxScores[0]); }
    static float GetMaxScoreScaled() { return kMaxScoreScaled; }
    static u32 GetUnscaledPoints(float scaled);
    static float GetScaledPoints(float points);
    float GetCurrentDriftScoreScaled() const { return GetScaledPoints(float(GetCurrentDriftScore())); }
    float GetTotalScoreScaled() const { return GetScaledPoints(float(mReport.mTotalScore)); }
    u32 GetCurrentTotalScore() const { return mReport.mTotalScore + GetCurrentDriftScore(); }
    float GetCurrentTotalScoreScaled() const;
    int GetNumberOfDriftSections() const;
    // The feedback level 1 (well ahead) .. 4 (well behind) of the score against
    // percentage of the section maximum; the text is flashed and the level
    // sent to "PlayerDriftProgress". 0 when the race gives no feedback (see the caller).
    int DriftFeedbackTriggerEntered(int section, int percentage, bool feedbackAllowed);

    const DriftScoreReport& GetReport() const { return mReport; }
    const DriftChainInfo& GetCurrentChain() const { return mChains.back(); }
    bool IsDriftActive() const { return mDriftActive != 0; }
    bool IsFinalized() const { return mFinalized != 0; }
    int GetLapIndex() const { return mLapIndex; }
    int GetSectionIndex() const { return mSectionIndex; }
    bool IsInSection() const { return mInSection != 0; }

private:
    void AddToAccumulator(u32 fifths);
    void Flash(u32 key, int amount, int priority) const;

    static inline s32 mSectionMaxScores[4] = {};
    static inline bool mUseSectionsInDrift = true;

    u8 mChainBreak;
    u8 mDriftActive;
    u8 mFinalized;
    u8 mInSection;
    u8 mWasDrifting;
    u8 mOffTrackWarningShown;
    u8 mRaceCompletionBonus;
    u8 mNitrousBonus;
    u8 mNitrousWasEngaged;
    u8 mNitrousWindowOpen;
    u8 mEntrySpeedBonus;
    s32 mSectionIndex;
    s32 mLapIndex;
    s32 mDirection;
    float mTimeInDirection;
    float mCountdownA;
    float mCountdownB;
    float mTimeNotDrifting;
    float mSectionMultiplier;
    float mNitrousWindowTime;
    UMath::Vector3 mLastPosition;
    std::vector<DriftChainInfo> mChains;
    DriftScoreReport mReport;
};
