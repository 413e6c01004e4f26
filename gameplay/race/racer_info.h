// GRacerInfo: one racer of the race being driven: who it is (opponent, car,
// name), where it stands (state, ranking, laps, checkpoint, completion), how it
// is doing (times, splits, speeds, drag and wheelie figures) and why its race
// ended (the finish-reason bits). The race status holds six inline and ticks
// each; nothing here allocates.
#pragma once
#include "foundation/math/umath.h"
#include "gameplay/objects/drift_scoring.h"
#include "gameplay/objects/gameplay_timers.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

class ISimable;
class GOpponent;
class GCharacter;
class GRuntimeInstance;

namespace GRacerFinish {
inline constexpr unsigned kFinished = 0x2;
inline constexpr unsigned kTimed = 0x4;   // finished with a time
inline constexpr unsigned kForced = 0x8;  // time expired or ended by the game
inline constexpr unsigned kCourseCompleted = 0x6;
inline constexpr unsigned kForcedEnd = 0x0A;
inline constexpr unsigned kKnockedOut = 0x1A;
inline constexpr unsigned kTotalled = 0x2A;
inline constexpr unsigned kEngineBlown = 0x4A;
inline constexpr unsigned kChallengeComplete = 0x102;
inline constexpr unsigned kDisconnected = 0x20A;
inline constexpr unsigned kFalseStart = 0x40A;
} // namespace GRacerFinish

// The localised texts racer names come from (the front end's string table by
// label hash), installed above gameplay; without them every racer is a
// numbered debug racer.
struct GRacerTextCalls {
    bool (*mDoesStringExist)(u32 labelHash) = nullptr;
    const char* (*mGetLocalizedString)(u32 labelHash) = nullptr;
};
extern constinit GRacerTextCalls gRacerTextCalls;

// Sector points are paid out in whole multiples of this.
inline constexpr float Twk_SectorPointsAtStakeGranularity = 1.0f;

class GRacerInfo : public GElapsedCallback {
public:
    static constexpr int kNameSize = 32;
    static constexpr int kMaxTraps = 16;
    static constexpr int kMaxTollbooths = 16;
    static constexpr int kMaxCheckpointSpeeds = 16;
    static constexpr int kPercentEntries = 100;
    static constexpr int kSplits = 4;
    static constexpr int kStateRacing = 8;

    static constexpr unsigned kFlag_CountdownDisabled = 0x2;
    static constexpr unsigned kFlag_Totalled = 0x4;
    static constexpr unsigned kFlag_CameraDetached = 0x100; // the scripts' detached camera; cleared on abandon
    static constexpr unsigned kFlag_RaceStarted = 0x1000;

    // Drag figures, each the race time it first happened (0 = not yet).
    enum DragFigure { kZeroTo60, kZeroTo100, k70To150, kSixtyFoot, kQuarterMile, kEighthMile, kGearEngaged, kDragFigures };

    // One racer's result of a heat (or an event's total), as the event keeps them.
    struct GRacerHeatStats {
        s32 mRank;          // 1 = first, 0 = not ranked
        s32 mPlayerIndex;   // -1 for a computer opponent
        s32 mClassGroup;
        float mResult;
        float mPoints;      // drift or sector points
        float mTime;        // seconds
        u32 mFinishReason;  // GRacerFinish bits
    };
    static_assert(sizeof(GRacerHeatStats) == 28);
    struct GRacerPoints {
        s32 mRankingPoints;
        s32 mDamageBonus;
        s32 mEventBonus;
        s32 Total() const { return mRankingPoints + mDamageBonus + mEventBonus; }
    };
    static_assert(sizeof(GRacerPoints) == 12);

    GRacerInfo();

    // Empties the slot: no opponent, car or name, index -1, then Reset.
    void ClearAll();
    // Prepares the record for a race or heat; keeps who the racer is.
    void Reset();
    void Elapsed(GCallbackTimer* timer) override;

    // The tick (see the per-tick update); the race status calls it in racing mode.
    void Update(float dt);
    void UpdatePctComplete();
    float CalcDistToNextCheck(float raceDistance, int* segment) const;
    void UpdateSplits();

    // Identity.
    ISimable* GetSimable() const; // null when the car no longer exists
    HSIMABLE GetSimableHandle() const { return mSimable; }
    void SetSimable(HSIMABLE simable) { mSimable = simable; }
    GOpponent* GetOpponent() const { return mOpponent; }
    void SetOpponent(GOpponent* opponent);
    GCharacter* GetCharacter() const { return mCharacter; }
    void SetCharacter(GCharacter* character) { mCharacter = character; }
    GRuntimeInstance* GetInstance() const { return mInstance; }
    void SetInstance(GRuntimeInstance* instance) { mInstance = instance; }
    const char* GetName() const { return mName; }
    void SetName(const char* name); // cut to 31 characters
    // The class label shown beside the racer (multi-class races); cut to 31 characters.
    const char* GetLabel() const { return mLabel; }
    void SetLabel(const char* label);
    int GetIndex() const { return mIndex; }
    void SetIndex(int index);
    bool GetIsHuman() const;
    bool ChooseRacerName();
    void ChooseRandomName();
    static void ResetRandomNames() { sDebugNameCounter = 1; }

    // State, ranking and progress.
    int GetState() const { return mState; }
    void SetState(int state);
    unsigned GetFlags() const { return mFlags; }
    void AddFlags(unsigned flags) { mFlags |= flags; }
    void ClearFlags(unsigned flags) { mFlags &= ~flags; }
    void SetRanking(int r) {
        mRankingChange = mRanking - r;
        mRanking = r;
    }
    int GetRanking() const { return mRanking; }
    int GetRankingChange() const { return mRankingChange; }
    int GetHudRanking() const;
    int GetAIRanking() const { return mAIRanking; }
    void SetAIRanking(int r) { mAIRanking = r; }
    int GetClassGroup() const { return mClassGroup; }
    void SetClassGroup(int group) { mClassGroup = group; }
    int GetLapsCompleted() const { return mLapsCompleted; }
    int GetCheckpointIndex() const { return mCheckpointIndex; }
    float GetHudPctRaceComplete() const { return mPctRaceComplete; }
    // As the tick computes it; tests and results made up for a racer set it.
    void SetHudPctRaceComplete(float pct) { mPctRaceComplete = pct; }
    float GetPctLapComplete() const { return mPctLapComplete; }
    float GetPctHighWaterMark() const { return mPctHighWater; }
    float GetDistToNextCheck() const { return mDistToNextCheck; }
    float GetDistFromStart() const { return mDistFromStart; }
    // The time-at-percent table; percent is held to 0..99.
    float GetTimeAtPercent(int percent) const;
    bool IsPctRaceCompleteBelowHighWaterMark() const;

    // Laps and checkpoints.
    void StartRace();
    // A local drag racer already rolling at the go is disqualified.
    void CheckForFalseStart();
    void StartLap(int lapsCompleted);
    void StartCheckpoint(int index);
    void CheckpointReached(int index);
    float GetBestLapTime() const { return mBestLapTime; }
    float GetLastLapTime() const { return mLastLapTime; }

    // Finish.
    unsigned GetFinishReason() const { return mFinishReason; }
    bool IsFinished() const { return (mFinishReason & GRacerFinish::kFinished) != 0; }
    bool IsKnockedOut() const { return (mFinishReason & GRacerFinish::kKnockedOut) == GRacerFinish::kKnockedOut; }
    // Only the finished bit counts: a forced or knocked-out bit on its own
    // (a script's FinishRace of it) is no finish yet.
    bool HasFinishReason() const { return IsFinished(); }
    // Every bit of the mask is set.
    bool IsFinishReason(unsigned mask) const { return (mFinishReason & mask) == mask; }
    // Once finished the reason stays; the first one is posted to "Adapter".
    void SetFinishReason(unsigned reason);
    void FinishRace(unsigned reason);
    void StoreRaceResults();

    // Result resolution by race kind: the extrapolation table gives a racer
    // still underway a believable result, the zeroing table turns the result
    // of a wrecked car into a crash with no score. Each operation takes and
    // returns a finish reason.
    enum ResolveTable { kExtrapolationTable = 0, kZeroingTable = 1 };
    typedef unsigned (GRacerInfo::*ResolveOp)(unsigned reason);
    static constexpr int kResolveOps = 4;
    unsigned ResolveRace(int table, unsigned reason);
    unsigned ExtrapolateTime(unsigned reason);
    unsigned ExtrapolateDragTime(unsigned reason);
    unsigned ExtrapolateDragWheelie(unsigned reason);
    unsigned ExtrapolateDriftPoints(unsigned reason);
    unsigned ZeroTime(unsigned reason);
    unsigned ZeroDragTime(unsigned reason);
    unsigned ZeroDragWheelie(unsigned reason);
    unsigned ZeroDriftPoints(unsigned reason);
    // Ends the race of an unfinished local racer with an extrapolated result.
    void ExtrapolateFinish();
    void ReportMadeUpResult(float completion) const;
    void PrePassStatistics();
    float GetPrePassRaceTime() const { return mPrePassRaceTime; }
    // Both lap estimates, and the sector target times from the estimator's list.
    void EstimateRacerLapTimes();
    float GetFirstLapEstimate() const { return mLapEstimates[0]; }
    float GetFollowingLapEstimate() const { return mLapEstimates[1]; }
    float GetSectorDynamicTargetTime(int i) const { return i >= 0 && i < kSplits ? mSectorTargetTimes[i] : 0.0f; }
    void SetSectorDynamicTargetTime(int i, float seconds) {
        if (i >= 0 && i < kSplits) mSectorTargetTimes[i] = seconds;
    }
    // Sector races: the sector timer runs against sector i's target time; a
    // sector outside the table runs against no time (0 left at once).
    void StartSectorTimerForSector(int i);
    float GetSectorTimeLeft() const;
    // What claiming the sector now is worth: the time left at the race's
    // points per second, rounded up to the granularity. 0 without a race.
    float GetSectorPointsAtStake() const;
    void SetSectorDominated() { mSectorDominated = 1; }
    bool GetSectorDominated() const { return mSectorDominated != 0; }
    // Drift races: what the player's car's points are multiplied by.
    float GetDriftScoreFactor() const { return mDriftScoreFactor; }
    void SetDriftScoreFactor(float f) { mDriftScoreFactor = f; }
    DriftScoring& GetDriftScoring() { return mDriftScoring; }
    const DriftScoring& GetDriftScoring() const { return mDriftScoring; }
    float GetRaceResult() const { return mRaceResult; }
    // The heat as the event keeps it: ranking, the local human's player index
    // (-1 for others), the class group's low byte, result, points, race time
    // and finish reason.
    void FillHeatStats(GRacerHeatStats& out) const;
    // The event's points for the heat (their third figure kept as the event
    // points); a local human hears its ranking (MNotifyPlayerRanking).
    void CalculateStatistics();
    // The heat handed to the event, when there is one.
    void StoreStatistics();
    int GetEventPoints() const { return mEventPoints; }
    bool GetDidDisconnect() const { return IsFinishReason(0x20A); }
    bool IsCountdownDisabled() const { return (mFlags & kFlag_CountdownDisabled) != 0; }
    void SetCountdownDisabled(bool on) {
        if (on)
            mFlags |= kFlag_CountdownDisabled;
        else
            mFlags &= ~kFlag_CountdownDisabled;
    }
    void TotalVehicle();
    bool IsBehind(const GRacerInfo& other, bool (*inFront)(const GRacerInfo&, const GRacerInfo&)) const;

    // Car control; each does nothing without the car or the interface.
    void ForceStop();
    void ForceCoast();
    void EndForceStop();
    // Hands the car to the AI (or back); handing it over aims it at the next goal
    // and lets it start at once.
    void EnableAiControl(bool on);
    bool GetAiControl() const { return mAiControl; }
    // The goal the racer drives to next (a checkpoint or the line): its AI
    // target takes the trigger's place and heading. Null changes nothing.
    void SetNextGoal(GRuntimeInstance* goal);
    u32 GetNextGoal() const { return mNextGoal; }
    void EnterStaging();
    void ExitStaging();
    // Rolling starts put the car down where it is at its start speed.
    void SetStaging(bool on);
    void Launch();
    void EnableDamage(bool on);
    void RaceOver() { EnableDamage(false); }
    void ShowModel(bool show);
    // The car's collisions with other cars. A hidden opponent or a parked car
    // stays out of them: it would hit what it cannot be seen to touch.
    void EnableCollisions();
    void DisableCollisions();
    // Finish requests the scripts answer with FinishRace; local racers only.
    void KnockOut();
    void BlowEngine();
    void ChallengeComplete();
    // Every opponent the opponent table makes is a local one.
    bool GetIsLocalRacer() const { return mOpponent != nullptr; }
    bool GetIsLocalPlayer() const { return GetIsHuman() && GetIsLocalRacer(); }

    // Positions.
    void GetPosition(UMath::Vector3& out) const;
    void ForceStartPosition(const UMath::Vector3& position, const UMath::Vector3& direction) {
        mStartPosition = position;
        mStartDirection = direction;
    }
    void SaveStartPosition();
    // The car's racer puts it back on its saved start at its start speed;
    // false without a car that races or where it cannot be placed.
    bool RestoreStartPosition();
    // Whether the car's driver gave the others a head start; false without a racer.
    bool GaveHeadStart() const;
    void RestoreStartRired();
    // A local racer's car put back on the road by its driver's own reset.
    void ResetToRoad();
    const UMath::Vector3& GetStartPosition() const { return mStartPosition; }
    const UMath::Vector3& GetStartDirection() const { return mStartDirection; }
    float GetStartRired() const { return mStartRired; }
    float GetStartHeat() const { return mStartHeat; }
    const UMath::Vector3& GetCrashPosition() const { return mCrashPosition; }
    const UMath::Vector3& GetCrashDirection() const { return mCrashDirection; }
    // Where the car was wrecked, from its rigid body (GRace::CrashPlaceAt).
    void SaveCrashPosition();

    // Timers.
    bool SetTimer(const char* name, float seconds);
    void KillTimer(const char* name);
    void ResetCallbackTimers() { mCallbackTimer.Reset(); }
    void UpdateCallbackTimers(float dt) { mCallbackTimer.Update(dt); }
    void StopTimers();
    void ResetRaceTimer() { mRaceTimer.Reset(0.0f); }
    float GetRaceTime() const { return mRaceTimer.GetTime(); }
    GTimer& GetLapTimer() { return mLapTimer; }
    GTimer& GetRaceTimer() { return mRaceTimer; }

    // Statistics and scores.
    void AddToPointTotal(float x) { mPoints = mPoints + x > 0.0f ? mPoints + x : 0.0f; }
    void SetSectorPoints(float x) { mPoints = x; }
    void SetPoints(float x) { mPoints = x; }
    float GetPoints() const { return mPoints; }
    // The best a sector of the race gave the racer, as the race script scores it.
    void SetForBestSector(float x) { mBestSector = x > mBestSector ? x : mBestSector; }
    float GetBestSector() const { return mBestSector; }
    // When the car left the line: the race time at which its clutch first
    // took a gear (0 until then).
    float GetLaunchTime() const { return mDrag[kGearEngaged]; }
    void SetDistDriven(float x) { mDistDriven = x; }
    float GetDistDriven() const { return mDistDriven; }
    // Metres per second over the race so far; 0 before the clock has run.
    float CalcAverageRired() const {
        const float t = GetRaceTime();
        return t > 0.0f ? mDistDriven / t : 0.0f;
    }
    void SetHandicap(float x) { mHandicap += x; }
    float GetHandicap() const { return mHandicap; }
    // Traps and tollbooths outside the 16 entries are ignored.
    void NotifyRiredTrapTriggered(int trap, float speed);
    void NotifyTollboothCrossed(float timeRemaining);
    int GetNumRiredTraps() const { return mNumTraps; }
    float GetRiredTrapSpeed(int trap) const { return trap >= 0 && trap < kMaxTraps ? mTrapSpeeds[trap] : 0.0f; }
    float GetRiredTrapSpeedSum() const; // m/s: every trap's speed added, what a top-speed race ranks by
    int GetRiredTrapRanking(int trap) const { return trap >= 0 && trap < kMaxTraps ? mTrapRankings[trap] : -1; }
    int GetTollboothCount() const { return mTollboothCount; }
    // Traffic cars the racer's car ran into at fault (its driver counts them).
    int GetTrafficCollisions() const { return mTrafficCollisions; }
    void AddTrafficCollision() { ++mTrafficCollisions; }
    float GetTotalCheckpointRired() const { return mTotalCheckpointSpeed; }
    float GetCheckpointRired(int i) const { return i >= 0 && i < kMaxCheckpointSpeeds ? mCheckpointSpeeds[i] : 0.0f; }
    void SetTotalCheckpointRired(float x) { mTotalCheckpointSpeed = x; }
    // The fastest of the checkpoint speeds (km/h, 0 when none was taken).
    float GetBestCheckpointRired() const;
    // Checkpoints where this racer was timed (0.1 km/h or more) and no racer
    // of the race status was faster: a tie wins for both.
    int GetNumTopRiredCheckpointsWon() const;
    // Sectors owned by this racer's place in the race status; 0 for a record
    // the race status does not hold.
    int GetSectorsClaimed() const;
    // A speed at a checkpoint counts in the total; it is kept in the
    // checkpoint's slot only when the slot exists.
    void StoreCheckpointRired(int checkpoint, float kmh);
    float GetWheelieDistance() const { return mWheelieDistance; }
    void SetWheelieDistance(float x) { mWheelieDistance = x; }
    bool IsInWheelie() const { return mInWheelie != 0; }
    float GetDragFigure(DragFigure f) const { return mDrag[f]; }
    float GetTopSpeed() const { return mTopSpeed; }
    float GetNOSUsed() const { return mNOSUsed; }
    float GetAirtime() const { return mAirtime; }
    float GetLongestAirtime() const { return mLongestAirtime; }
    float GetWrongWayTime() const { return mWrongWayTime; }
    float GetUpsideDownTime() const { return mUpsideDownTime; }
    float GetUpdatedTime() const { return mUpdatedTime; }
    float GetSplitTime(int i) const { return mSplitTimes[i]; }
    int GetSplitRanking(int i) const { return mSplitRankings[i]; }
    float GetFinishSpeed() const { return mFinishSpeed; }
    bool GetFinishedReversing() const { return mFinishedReversing != 0; }
    u32 GetCareerValue() const { return mCareerValue; }
    void SetCareerValue(u32 v) { mCareerValue = v; }

private:
    float ReadSpeed(ISimable* car) const;

    static int sDebugNameCounter;

    int mState;
    unsigned mFlags;
    GOpponent* mOpponent;
    HSIMABLE mSimable;
    GCharacter* mCharacter;
    GRuntimeInstance* mInstance;
    char mName[kNameSize];
    char mLabel[kNameSize];
    int mIndex;
    int mRanking;
    int mRankingChange;
    int mAIRanking;
    unsigned mFinishReason;
    float mPoints;
    float mBestSector;
    int mLapsCompleted;
    float mTopSpeed;
    float mBestLapTime;
    float mLastLapTime;
    float mNOSUsed;
    float mCheckpointSpeeds[kMaxCheckpointSpeeds];
    float mRaceResult;
    int mEventPoints = 0;
    float mTotalCheckpointSpeed;
    float mWheelieDistance;
    float mPctRaceComplete;
    float mPctLapComplete;
    float mPctHighWater;
    int mCheckpointIndex;
    float mTollboothTimes[kMaxTollbooths];
    int mTollboothCount;
    int mTrafficCollisions;
    float mDistToNextCheck;
    float mDistDriven;
    float mWrongWayTime;
    float mTimeAtPercent[kPercentEntries];
    u8 mFinishedReversing;
    u32 mCareerValue;
    float mAirtime;
    float mLongestAirtime;
    float mRaceTimeAtLastCheckpoint;
    float mUpdatedTime;
    float mHandicap;
    int mNumTraps;
    float mTrapSpeeds[kMaxTraps];
    int mTrapRankings[kMaxTraps];
    float mFinishSpeed;
    float mDrag[kDragFigures];
    float mSplitTimes[kSplits];
    int mSplitRankings[kSplits];
    int mClassGroup;
    float mUpsideDownTime;
    float mDistFromStart;
    GTimer mRaceTimer, mLapTimer, mCheckpointTimer, mTotalledTimer, mWreckTimer, mSectorTimer;
    GCallbackTimer mCallbackTimer;
    u32 mCallbackTimerKey;
    int m70To150Phase;
    float m70To150Elapsed;
    u8 mInWheelie;
    u8 mWheelieEnded;
    UMath::Vector3 mWheelieReference;
    UMath::Vector3 mCrashPosition;
    UMath::Vector3 mCrashDirection{0.0f, 0.0f, 1.0f}; // unit, horizontal; (0, 0, 1) when cleared
    UMath::Vector3 mStartPosition;
    UMath::Vector3 mStartDirection;
    float mStartRired;
    float mStartHeat; // the car's heat when its start was saved; 0 without a perpetrator
    DriftScoring mDriftScoring;
    bool mAiControl;
    u32 mNextGoal; // collection key of the goal trigger; 0 none
    float mPrePassRaceTime;
    float mLapEstimates[2];
    float mSectorTargetTimes[kSplits];
    float mSectorTimeLimit;
    u8 mSectorDominated;
    float mDriftScoreFactor;
    ResolveOp mResolveOps[2][kResolveOps];
};

// The comparison functions of the rankings: whether a is in front of b.
bool DefaultRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b);
bool RaceTimeRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b);
bool TimeAttackRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b);
bool RiredTrapRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b);
bool DragWheelieRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b);
bool DriftAndSectorShootoutRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b);

// Whether the second wheelie of a race and later ones add distance.
inline bool Tweak_DragWheelieOnlyCountFirstWheelie = false;
