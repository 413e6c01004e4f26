// What the racer, opponent, language-hash, race-day and event interfaces read
// of the running race, the race database, the current event, the opponent
// registry, the gameplay collections and the profile's race day. Gameplay includes this layer, so it
// answers through one registered source; with none registered there is no
// race status, no registry and no record, and the ids report not handled.
// Every method has the answer of a missing object, so a source (or a test's
// fake) gives only what it has.
#pragma once
#include "data/dal_race_modes.h"

#include <cstdint>

// One racer record of the race status, as the racer ids read it. Times are
// seconds, speeds m/s, distances metres; the point total is drift or sector
// points, or the speed traps' km/h in a speed-trap race.
struct DALRacerView {
    static constexpr int kSplits = 4, kPercents = 100;
    const void* mSimable = nullptr; // identity only: two views of one car compare equal
    const char* mName = "";
    int mRanking = 0;
    uint32_t mFinishReason = 0;
    uint32_t mFlags = 0;
    float mPoints = 0.0f;
    int mLapsCompleted = 0;
    int mRiredTrapsPassed = 0;
    int mTollboothsCrossed = 0;
    float mTopSpeed = 0.0f;
    float mAverageSpeed = 0.0f;
    float mBestLapTime = -1.0f, mLastLapTime = -1.0f; // -1: none
    float mLapTimer = 0.0f, mRaceTimer = 0.0f;

    // The finish reason carries every bit of mask.
    bool FinishedAs(uint32_t mask) const { return (mFinishReason & mask) == mask; }
    float mHudPercent = 0.0f; // 0 to 100
    float mSplitTimes[kSplits] = {};
    int mSplitPositions[kSplits] = {};
    float mTotalCheckpointSpeed = 0.0f, mBestCheckpointSpeed = 0.0f;
    float mNOSUsed = 0.0f, mRiredBreakerTime = 0.0f, mJumpTime = 0.0f, mOnlineXpGain = 0.0f;
    int mTrafficCollisions = 0, mRaceBreakers = 0;
    uint8_t mShowboating = 0;
    float mBestSectorPoints = 0.0f;
    float mReactionTime = 0.0f, mSixtyFootTime = 0.0f, mZeroTo60Time = 0.0f, mZeroTo100Time = 0.0f;
    float mWheelieDistance = 0.0f;
    int mSectorsClaimed = 0, mCheckpointsWon = 0;
    bool mGaveHeadStart = false;
    bool mIsLocalPlayer = false; // a player's simable whose player is local
    bool mHasVehicleAI = false;
    int mTurnIndicatorLevel = 0;
    // Drift scoring and its report.
    int mDriftMultiplier = 0, mDriftLastAwardedMultiplier = 0, mDriftSections = 0;
    int mDriftCount = 0, mDriftAverageScore = 0;
    float mDriftAverageDistance = 0.0f, mDriftAverageTime = 0.0f;
    bool mHasDrift = false; // a drift was recorded: the three below hold
    int mDriftHighestScore = 0;
    float mDriftLongestDistance = 0.0f, mDriftLongestTime = 0.0f;
    // What the HUD reads beside the results: the lap's progress (0 to 100),
    // the distance to the next checkpoint (m), the checkpoints reached, the
    // ranking shown (0 while unknown), the sector race's points at stake and
    // progress, the drag figures past the 100 mark and the drift running now.
    float mLapPercent = 0.0f, mDistToNextCheck = 0.0f;
    int mCheckpointCount = 0, mHudRanking = 0;
    float mSectorPointsAtStake = 0.0f, mSectorPercent = 0.0f;
    float mEighthMileTime = 0.0f, mQuarterMileTime = 0.0f;
    int mDriftScore = 0;
    // The sector race: the racer dominated the sectors; it still races (not finished, not out).
    bool mSectorDominated = false;
    bool mRacing = false;
};

// The race day being edited in the profile, with the profile's count of
// saved race days and its race-day settings. The edited record keeps its own
// rules (which backup modes it takes, where an event index outside 0-7 goes,
// what a race key sets), so the record's owner answers for them.
class DALRaceDayRecord {
public:
    virtual ~DALRaceDayRecord() = default;
    virtual uint32_t GetTrack() const = 0;
    virtual void SetTrack(uint32_t) = 0;
    virtual int GetDifficulty() const = 0;
    virtual void SetDifficulty(int) = 0;
    virtual int GetRepairMarkers() const = 0;
    virtual void SetRepairMarkers(int) = 0;
    virtual uint32_t GetCarForMode(int) const = 0; // 0 outside the modes 0-4
    virtual void SetCarForMode(int, uint32_t) = 0; // ignored outside 0-4
    virtual int GetBackupCarMode() const = 0;
    virtual void SetBackupCarMode(int) = 0;
    virtual bool GetChallenge() const = 0;
    virtual void SetChallenge(bool) = 0;
    virtual int GetPlayMode() const = 0;
    virtual void SetPlayMode(int) = 0;
    virtual int GetNumEvents() const = 0;
    virtual void SetNumEvents(int) = 0;
    // Event index outside 0-7: event 0.
    virtual uint32_t GetEventKey(int) const = 0;
    virtual int GetEventLaps(int) const = 0;
    virtual int GetEventHeats(int) const = 0;
    virtual void SetEventData(int index, uint32_t raceKey, int laps) = 0;
    virtual void SetSaveName(const char*) = 0;
    // The race-day defaults: the record cleared, its identifier set, and an
    // event removed (later ones move up, the count drops by one).
    virtual void Clear() {}
    virtual void SetGUID(const char*) {}
    virtual void RemoveEventByIndex(int) {}

    // The profile's own.
    int mNumSaves = 0;
    uint8_t mRanked = 0, mCollisions = 0, mAIOpponents = 0, mPrivateRace = 0;
    int mMinPlayers = 0;
};

// One race of the race database (its race parameters) as the event ids read it.
struct DALEventRace {
    uint32_t mKey = 0;       // the race's collection key
    uint32_t mEventHash = 0;
    const char* mEventID = ""; // never null
    int mType = -1;            // the race type code; -1 none
    int mVariant = -1;         // 1 to 10, -1 none
    GRaceMode mMode = GRaceMode::None;
    float mLengthMeters = 0.0f, mCash = 0.0f, mTimeLimit = 0.0f; // seconds
    int mNumLaps = 0, mNumHeats = 0;
    int mLocalizationTag = 0;
    bool mLooping = false, mDDay = false, mPractice = false, mChallengeSeries = false, mCops = false;
    uint32_t mTrack = 0;       // the track's collection key; 0 none
    uint32_t mTrackLayout = 0; // the track layout's collection key
    float mTrackRecord = 0.0f;
    // The track record holder's name text (its collection's string 0xBEAB64C5); null without one.
    const char* mTrackRecordHolderName = nullptr;
};

class DALRaceSource {
public:
    virtual ~DALRaceSource() = default;

    // The race status and its racer records by array index.
    virtual bool HasRaceStatus() { return false; }
    virtual int RacerCount() { return 0; }
    virtual bool GetRacer(int, DALRacerView&) { return false; }
    // The array index of the first or last local player's racer; -1 none.
    virtual int LocalPlayerRacer(bool /*last*/) { return -1; }
    static constexpr int kCareerContext = 3; // RaceContext() of a career event
    virtual int RaceContext() { return 0; }
    // The race parameters; RaceType -1 without them.
    virtual bool HasRaceParameters() { return false; }
    virtual int RaceType() { return -1; }
    virtual int EventStyle() { return -1; }
    virtual float TimeLimit() { return 0.0f; }
    virtual int NumLaps() { return 0; }
    virtual float RaceTimeRemaining() { return 0.0f; }
    virtual float RaceTimeElapsed() { return 0.0f; }
    virtual unsigned NumSectors() { return 0; }
    // The points a sector race awards for dominating its sectors; 0 without race parameters.
    virtual float SectorDominationPoints() { return 0.0f; }
    // Race-status figures of the racer at an array index.
    virtual float LapTime(int /*lap*/, int /*racer*/) { return 0.0f; }
    virtual float FinishTimeBehind(int) { return 0.0f; }
    virtual float BestLapTime(int) { return 0.0f; }
    virtual int LapPosition(int /*lap*/, int /*racer*/) { return 0; }
    virtual float RiredTrapSpeed(int /*trap*/, int /*racer*/) { return 0.0f; }
    virtual int RiredTrapPosition(int /*trap*/, int /*racer*/) { return 0; }
    virtual float BestRiredTrapSpeed(int) { return 0.0f; }
    virtual float CheckpointTime(int /*checkpoint*/, int /*racer*/) { return 0.0f; }
    // The race time at which the racer reached a whole percentage 0 to 99.
    virtual float TimeAtPercent(int /*racer*/, int /*percent*/) { return 0.0f; }
    // A racer's drift report: false when it has no report for that lap (or section).
    virtual bool DriftLapScore(int /*racer*/, int /*lap*/, int&) { return false; }
    virtual bool DriftSectionScore(int /*racer*/, int /*lap*/, int /*section*/, int&) { return false; }

    // The start-up setting SkipFE.
    virtual bool SkipFE() { return false; }
    // The current event.
    virtual bool EventExists() { return false; }
    virtual float EventRaceResult() { return 0.0f; }
    // The cash value of the current event's race; false when it has none.
    virtual bool EventRaceCash(float&) { return false; }
    // The registry of opponents, by opponent id.
    virtual bool HasOpponentManager() { return false; }
    virtual bool OpponentExists(int) { return false; }
    virtual const char* OpponentName(int) { return ""; }
    virtual bool OpponentIsLocalAI(int) { return false; }
    virtual bool IsKingPresent() { return false; }
    // An opponent's heat statistics for heat 0 to 3; false when it has none.
    virtual bool HeatStat(int /*opponent*/, int /*heat*/, int& /*position*/, float& /*score*/, uint32_t& /*reason*/) {
        return false;
    }
    // An opponent's race time in its heat statistics of heat 0 to 3 (seconds); false when it has none.
    virtual bool HeatRaceTime(int /*opponent*/, int /*heat*/, float&) { return false; }
    // The post-race tables: the opponent id of the first or last local player
    // (false without the player or its opponent record), an opponent's dynamic
    // target time (s), damage severity (0-4) and grid number, and the event's
    // opponents in event order.
    virtual bool LocalPlayerOpponent(bool /*last*/, int&) { return false; }
    virtual float OpponentTargetTime(int) { return 0.0f; }
    virtual int OpponentDamageSeverity(int) { return 0; }
    virtual int OpponentGridNumber(int) { return 0; }
    virtual int EventOpponentCount() { return 0; }
    virtual int EventOpponentId(int) { return 0; }
    // The racer at an array index: its opponent's id (false without) and an
    // int attribute of its attribute record (false without the record).
    virtual bool RacerOpponentId(int, int&) { return false; }
    virtual bool RacerAttribInt(int, uint32_t, int&) { return false; }
    // The start-up setting SkipFEDemo.
    virtual bool SkipFEDemo() { return false; }
    // An opponent's event points: ranking, damage, time.
    virtual bool EventPoints(int, int&, int&, int&) { return false; }
    // An integer attribute of the current hub; false without a hub (a missing attribute reads 0).
    virtual bool CurrentHubAttribInt(uint32_t, int&) { return false; }
    virtual bool CurrentHubIsCustom() { return false; }
    virtual const char* LocalizedString(uint32_t) { return nullptr; }
    virtual bool DoesStringExist(uint32_t) { return false; }

    // The track location number of a track's gameplay collection; false when it has none.
    virtual bool TrackLocation(uint32_t, int&) { return false; }
    // The race type code of a race key; false when no such race exists.
    virtual bool RaceTypeOfKey(uint32_t, int&) { return false; }
    // The race type code of the current event's race (the race database's
    // race of the event's key); false without an event or such a race.
    virtual bool EventRaceType(int&) { return false; }

    // The first profile's race-day record; null without a profile.
    virtual DALRaceDayRecord* RaceDay() { return nullptr; }

    // The race database and its races, as the event ids read them.
    virtual bool HasRaceDatabase() { return false; }
    // The current race: the race runtime's race parameters, or without a
    // runtime the race database's start-up race; false when there is none.
    virtual bool CurrentRace(DALEventRace&) { return false; }
    virtual bool RaceFromHash(uint32_t, DALEventRace&) { return false; }
    virtual bool RaceFromKey(uint32_t, DALEventRace&) { return false; }
    // The race an event collection of a hub names for its heats (its first);
    // false when the key names no such event.
    virtual bool RaceOfEventKey(uint32_t, DALEventRace&) { return false; }
    // The race-parameters mode of a race type code.
    virtual GRaceMode RaceModeOfType(int) { return GRaceMode::None; }
    virtual int StartupRaceContext() { return 0; }
    // The start-up race's nitrous flag; false without a start-up race.
    virtual bool StartupRaceNitrous(bool&) { return false; }
    virtual bool IsChallengeRace() { return false; } // of the race runtime
    virtual int RacerClassGroup(int) { return 0; }    // of the racer at an array index
    // The current event's heat number; false without an event.
    virtual bool EventCurrentHeat(int&) { return false; }
    virtual bool IsOnlineIntended() { return false; }
    virtual bool IsRaceUnlocked(uint32_t, int /*context*/) { return true; }
    // The race statistics.
    virtual unsigned BestScore(uint32_t) { return 0; }
    virtual bool CheckRaceScoreFlags(uint32_t, unsigned) { return false; }
    virtual void ClearNewlyCompleted(uint32_t) {}
    // The current hub.
    virtual bool HasCurrentHub() { return false; }
    virtual bool CurrentHubPracticeMode() { return false; }
    virtual int CustomHubEventCount() { return 0; }
    virtual int CustomHubEventLaps(int) { return 0; }
    virtual int HubEventScore(uint32_t) { return 0; }
    virtual int HubEventRanking(uint32_t) { return 0; }
    virtual bool HubIsEventRaced(uint32_t) { return false; }
    // A track layout's path string; null or empty without one.
    virtual const char* TrackLayoutPath(uint32_t) { return nullptr; }
    virtual int LocTagForTrackLayout(uint32_t) { return -1; }
    // The damage severity of the opponent record of a player (an IPlayer);
    // false when the registry has no opponent for it.
    virtual bool PlayerOpponentDamageSeverity(const void*, int&) { return false; }
};

namespace DALRace {
// The source the racer, opponent, language-hash and race-day interfaces ask; null unregisters.
void SetSource(DALRaceSource* source);
DALRaceSource* GetSource();
} // namespace DALRace
