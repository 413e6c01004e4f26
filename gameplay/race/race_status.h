// GRaceStatus: the one runtime object of the race being driven. It registers
// up to six racers, keeps the race clock and the racing or roaming mode, and
// each tick updates every racer, ranks them by the race variant's rule and
// tells "Gameplay" what happened. Between races it stays alive roaming.
// GRaceStatus::fObj is null while no gameplay session has one.
#pragma once
#include "gameplay/objects/gameplay_timers.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_tuning.h"
#include "gameplay/race/racer_info.h"

#include <map>
#include <vector>

class ISimable;
class GIOpponent;
class GOpponent;
class WRoadNav;
class GRaceBin;
class GTrigger;
class GRuntimeInstance;
class WorldModel;

// The current race's figures the tick reads, taken once when the race is set
// so that the tick reads no attributes.
struct GRaceFigures {
    int mType = -1; // GRace::Type code, -1 without a race
    float mTimeLimit = 0.0f;
    float mStartTime = 0.0f;
    bool mLooping = false;
    bool mChallenge = false;
    int mNumLaps = 0;
    UMath::Vector3 mStartPosition = {0.0f, 0.0f, 0.0f};
};

// The route as the completion reads it (the race route fills it when a race
// starts; empty, completion stays 0).
struct GRaceRoute {
    static constexpr int kMaxSegments = 64;
    int mSegmentCount = 0;
    float mSegmentLengths[kMaxSegments] = {};
    float mRaceLength = 0.0f;
    float mFirstLapLength = 0.0f;
    float mLapLength = 0.0f;
    int mCheckpointCount = 0;
};

// What the race needs of the AI drivers for a racer's car: the distance left
// to the next checkpoint along its path (< 0: none found). Installed by the AI;
// empty, no distance is known and the completion holds.
struct GRaceAICalls {
    float (*mPathDistanceRemaining)(ISimable* car) = nullptr;
    bool (*mIsFacingWrongWay)(ISimable* car) = nullptr;
    // The car's drive-to navigator placed at its rigid body on the race's
    // roads (racers' driver class only): its cookie's segment word and segment
    // parameter; false when the car has no such navigator or it found no road.
    bool (*mDriveToNavCookie)(ISimable* car, unsigned short& segmentWord, unsigned short& parameter) = nullptr;
    // The braking demand of the bend ahead, 0 to 2, that the car's AI wants its
    // turn arrow tinted by; false for a car without one.
    bool (*mTurnIndicatorLevel)(ISimable* car, int& level) = nullptr;
};
inline constinit GRaceAICalls gRaceAICalls;
// What laying a race asks of the world's barrier groups; installed by the
// game above gameplay (an empty entry is skipped).
struct GRaceWorldCalls {
    void (*mDisableAllBarriers)() = nullptr;
    void (*mEnableBarriers)(const char* group) = nullptr;
};
inline constinit GRaceWorldCalls gRaceWorldCalls;
// Completion from the race distance at the car's navigator (else from the AI's path).
inline bool bEnableDAT = true;
// What preparing a race asks of the game above gameplay (an empty entry is
// skipped): a reduced frame that keeps the display alive, the loading screen,
// the commit of the race's audio and render assets, and the sound system's
// start of a new gameplay.
struct GRacePrepareCalls {
    void (*mMiniMainLoop)() = nullptr;
    void (*mLoadingScreenOn)() = nullptr;  // ELoadingScreenOn (request 3, direction 0)
    // ELoadingScreenOff (request 10): a start without the front end has no
    // front end to take its loading screen down once the world roams.
    void (*mLoadingScreenReset)() = nullptr;
    // ELoadingScreenOff (request 3) once the restart's loading screen is up:
    // true when it was taken down (or none is coming), false to ask again
    // next tick. Empty: nothing to take down.
    bool (*mLoadingScreenOff)() = nullptr;
    // Whether every local player's HUD has been made and has loaded, so it
    // can count a race in. Empty: no HUD to wait for.
    bool (*mLocalHudsLoaded)() = nullptr;
    void (*mCommitAssets)() = nullptr;     // ECommitAudioAssets, then ECommitRenderAssets
    void (*mStartNewGamePlay)() = nullptr;
    // Loading the race script may wait for: the track streamer's or the car
    // loader's, and the sound system's resource loads; the car loader's
    // unused ride infos are dropped once loading is done.
    bool (*mWorldLoading)() = nullptr;
    bool (*mSoundLoadsPending)() = nullptr;
    void (*mUnloadUnusedCars)() = nullptr;
    // The physics objects' deferred deletion run at once when a race is
    // cleaned up, so the cars it let go are gone before the next are made.
    void (*mCollectPhysicsGarbage)() = nullptr;
};
inline constinit GRacePrepareCalls gRacePrepareCalls;

// A selection-set provider: the current race's enabled sets while racing.
class GRaceStatus : public ISelectionSet {
public:
    static constexpr int kMaxRacers = 6;
    static constexpr int kModeRoaming = 0;
    static constexpr int kModeRacing = 1;
    static GRaceStatus* fObj; // the one instance; null when none exists

    static void Init();
    static void Shutdown();

    GRaceStatus();
    virtual ~GRaceStatus();
    GRaceStatus(const GRaceStatus&) = delete;
    GRaceStatus& operator=(const GRaceStatus&) = delete;

    const char* GetCacheName() const { return "GRaceStatus"; }
    void ResetRaceData();

    // Racer registry. A seventh racer is refused (null).
    GRacerInfo* AddRacer(GRuntimeInstance* instance);
    GRacerInfo* AddSimablePlayer(ISimable* simable);
    // Kills the racing cars nobody drives (traffic's own and players' stay), then empties the table.
    void ClearRacers();
    int GetRacerCount() const { return mRacerCount; }
    int GetNumRacers() const { return mRacerCount; }
    // Null outside 0..count-1.
    GRacerInfo* GetRacerInfo(int index) { return index >= 0 && index < mRacerCount ? &mRacers[index] : nullptr; }
    GRacerInfo* GetRacerInfoByIndex(int index) { return GetRacerInfo(index); }
    int GetRacerIndex(const ISimable* simable) const;
    GRacerInfo* GetRacerInfo(const ISimable* simable);
    GRacerInfo* GetRacerInfo(const GOpponent* opponent);
    GRacerInfo* GetRaceLeader();
    // The first player's racer that finished first by completing the race; null for none.
    GRacerInfo* GetWinningPlayerInfo();
    bool GetPlayerWon();
    int GetNumVisibleRacers() const;

    // Modes.
    bool IsRacing() const { return mMode == kModeRacing; }
    int GetMode() const { return mMode; }
    void SetRacing();
    // Racing ends: no current race, the career context, MNotifyRoamStarted.
    void SetRoaming();
    // The marker (collection key, 0 none) the player is warped to once
    // roaming; kept until a warp there is under way.
    void SetWarpMarker(u32 markerKey) { mWarpMarker = markerKey; }
    u32 GetWarpMarker() const { return mWarpMarker; }
    // Free roaming: no race is being run.
    bool IsFreeRoaming() const { return !HasCurrentRace(); }
    bool HasCurrentRace() const { return mRaceParameters != nullptr || mFigures.mType >= 0; }
    GRaceParameters* GetRaceParameters() const { return mRaceParameters; }
    // Sets the current race and takes its figures.
    void SetRaceParameters(GRaceParameters* parameters);
    // The race of the activity (the race database's) becomes the current
    // race; an activity that is no race leaves none.
    void SetRaceActivity(const GRuntimeInstance* activity);
    // Questions about the current race, false (behaviour 1) without one.
    bool IsPracticeMode() const;
    bool IsSlotcarRace() const;
    // Practice races and D-Day races go to the grid without the match-up screen.
    bool ShouldSkipMatchupScreen() const;
    int GetRaceBehaviour() const;
    GRacerInfo* GetRacerInfoByOpponentId(unsigned id);
    void EnableDamage(bool on);
    // The script hears MLoadingComplete once nothing of the race is loading
    // any more, and MNotifyAudioTransitionDone once the sound system has no
    // loads pending (both checked by the tick).
    void NotifyScriptWhenLoaded() { mNotifyWhenLoaded = true; }
    bool GetNotifyScriptWhenLoaded() const { return mNotifyWhenLoaded; }
    void SetWaitForMusicTransition() { mWaitForMusicTransition = true; }
    bool GetWaitForMusicTransition() const { return mWaitForMusicTransition; }
    void OnLoadComplete();
    // Every local player's screen shows its own car (render ports 1, 2, ...),
    // or the cinematic view shows the first player's alone.
    // Every racer's race timer set to its statistics pre-pass time; then the
    // racers' heat points, and their heats handed to the event.
    void FinalizeStatistics();
    void CalculateStatistics();
    void StoreStatistics();
    // The turn arrow on a racer's own HUD: shown with the indicator and flag
    // the turn instance carries (none while the car faces the wrong way, whose
    // warning has the screen), hidden again; a racer with no player has no
    // HUD to show it on.
    void ShowTurnIndicator(int racer, GRuntimeInstance* turn);
    void HideTurnIndicator(int racer);
    // The checkpoint triggers of the race, as its script lists them; one past
    // the capacity, or an instance that is no trigger, is dropped.
    static constexpr int kMaxCheckpointTriggers = 32;
    void ClearCheckpoints() { mNumCheckpointTriggers = 0; }
    void AddCheckpoint(GRuntimeInstance* trigger);
    int GetCheckpointCount() const { return mNumCheckpointTriggers; }
    // The marker over the next checkpoint, for races that show their
    // checkpoints: made on the first call with a checkpoint, moved by later
    // ones, and gone with a null checkpoint, a race that hides them, a new
    // race or the race status itself.
    static constexpr u32 kCheckpointMarkerModel = 0x738B1F9Bu;
    void SetNextCheckpointPos(GRuntimeInstance* next);
    WorldModel* GetCheckpointMarker() const { return mCheckpointMarker; }
    GTrigger* GetCheckpoint(int i) const { return i >= 0 && i < mNumCheckpointTriggers ? mCheckpointTriggers[i] : nullptr; }
    // The current race's enabled selection sets, when wanted.
    void GetEnabledSelectionSets(GPresentationController& controller, bool wanted) override;
    void ChangeToPlayerView();
    void ChangeToCinematicView();
    // The figures alone, for a race without parameters (tests and custom races).
    void SetRaceFigures(const GRaceFigures& figures) { mFigures = figures; }
    const GRaceFigures& GetRaceFigures() const { return mFigures; }
    int GetRaceType() const { return mFigures.mType; }
    // The performance type the race variant rates cars by, and the blueprint
    // type of the race mode.
    int GetAppropriatePerformanceType() const;
    int GetAppropriateBlueprintType() const;
    int GetRaceVariant() const { return GRaceParameters::GetRaceVariant(static_cast<GRace::Type>(mFigures.mType)); }
    GRaceRoute& GetRoute() { return mRoute; }
    const GRaceRoute& GetRoute() const { return mRoute; }
    float GetRaceLength() const { return mRoute.mRaceLength; }
    // Stretch index's length in lap number lap: after the first lap the
    // opening stretch also covers what the first lap had more than a lap.
    float GetSegmentLength(int index, int lap) const;
    // The race distance of a checkpoint: the stretches before it, as in a following lap.
    float DATAtCheckpoint(int checkpoint) const;
    // Race distances of the road nodes on the route, kept when the race is laid
    // on the roads (set-up time only; lookups allocate nothing).
    bool GetNodeRaceDistance(unsigned short node, float* out) const;
    void SetNodeRaceDistance(unsigned short node, float distance) { mNodeDistances[node] = distance; }
    void ClearNodeRaceDistances() { mNodeDistances.clear(); }
    int GetRaceContext() const { return mRaceContext; }
    void SetRaceContext(int context) { mRaceContext = context; }
    GRaceBin* GetCurrentBin() const { return mCurrentBin; }
    void SetCurrentBin(GRaceBin* bin) { mCurrentBin = bin; }
    // Multiplayer events (the data-access answer 3037) are told by the front end.
    void SetIsMultiplayerEvent(bool on) { mMultiplayerEvent = on; }
    GHurryUpTimer& GetHurryUpTimer() { return mHurryUpTimer; }
    bool IsMultiplayerEvent() const { return mMultiplayerEvent; }

    // Clock.
    void StartMasterTimer();
    void StopMasterTimer() { mRaceClock.Stop(); }
    bool IsMasterTimerRunning() const { return mRaceClock.IsRunning(); }
    float GetRaceTimeElapsed() const { return HasCurrentRace() ? mRaceClock.GetTime() : 0.0f; }
    float GetRaceTimeRemaining() const;
    void AwardBonusTime(float seconds);
    float GetBonusTime() const { return mBonusTime; }
    void ClearTimes();
    bool IsTimeExpired() const { return mTimeExpired; }

    // Script flags.
    void SetIsRestartAllowed(bool b) { mRestartAllowed = b; }
    bool GetIsRestartAllowed() const { return mRestartAllowed; }
    void SetHasBeenWon(bool b) { mHasBeenWon = b; }
    bool GetHasBeenWon() const { return mHasBeenWon; }
    void SetTaskTime(float t) { mTaskTime = t; }
    float GetTaskTime() const { return mTaskTime; }
    void SetActivelyRacing(bool b) { mActivelyRacing = b; }
    bool GetActivelyRacing() const { return mActivelyRacing; }
    void EnterSuddenDeath() { mSuddenDeath = true; }
    bool IsSuddenDeath() const { return mSuddenDeath; }
    void SetIsLoading(bool b) { mIsLoading = b; }
    bool GetIsLoading() const { return mIsLoading; }
    void SetHandicap(float h) { mHandicap = h; }
    float GetHandicap() const { return mHandicap; }
    float GetWeightedMeanCompletion() const { return mWeightedMeanCompletion; }
    // As the tick computes it from the racers; tests set it.
    void SetWeightedMeanCompletion(float percent) { mWeightedMeanCompletion = percent; }

    // The finish line's flare in a looping race: switched off while the field
    // is in the first tenth of the first lap, then on for the rest of the race.
    static constexpr int kFlareUntouched = 0, kFlareOff = 1, kFlareOn = 2;
    int GetFinishFlareState() const { return mFinishFlareState; }
    void UpdateFinishFlareVisibility();

    // Loading.
    // Loading: the flags, or a racer's car whose sound or models are not ready.
    bool IsLoading() const { return IsAudioLoading() || IsModelsLoading(); }
    bool IsAudioLoading() const;
    bool IsModelsLoading() const;

    // Racer states (kind 1 human racers, 2 computer racers, other none).
    void StateOverrideAll(int s);
    bool StateCheckAll(int n) const;
    bool StateCheckAny(int n) const;
    bool StateCheck(int n, int kind) const;
    bool StateCheckAny(int n, int kind) const;
    bool StateCheckFirst(int n) const;
    bool StateCheckFirst(int n, int kind) const;
    void StateCatchupAll(int from, int to);
    bool StateRangeCheckAny(int low, int high, int kind) const;
    void RacerStateChanged(int oldState, int newState);

    // The tick and the rankings.
    void Update(float dt);
    void CalculateRankings();
    void EndStopAll();

    // Shortcuts 0-31 (the race's shortcut markers in order): revealed to the
    // racers or not, and the shortcut each is paired with (255: none).
    static constexpr int kMaxShortcuts = 32;
    bool IsShortcutRevealed(int n) const { return n >= 0 && n < kMaxShortcuts && (mShortcutsRevealed >> n & 1u) != 0; }
    void RevealShortcut(int n) {
        if (n >= 0 && n < kMaxShortcuts) mShortcutsRevealed |= 1u << n;
    }
    int GetShortcutPair(int n) const { return n >= 0 && n < kMaxShortcuts ? mShortcutPairs[n] : 255; }
    void SetShortcutPair(int a, int b);
    // The shortcut whose side route is the road (255: road -1 or none).
    int GetSideRouteShortcutNumber(short road) const;
    short GetSideRoute(int n) const { return n >= 0 && n < kMaxShortcuts ? mSideRoutes[n] : short(-1); }
    // Which road is each shortcut's side route, found at the junctions where
    // the race's shortcuts branch off the route, and which shortcuts face
    // each other across a crosscut. Reset: no side routes, no pairs.
    void ResetRuntimeShortcutData();
    void ResolveRuntimeShortcutData();
    void LinkSideRoutes();
    // With side routes on the roads, a line for each racer that comes onto
    // one, naming the shortcut the roads answer for it, and for each that
    // comes onto a shortcut's own road or leaves it: the roads answer a car
    // there no side route, so only these lines tell it from a car off both.
    void ReportSideRoutesTaken();
    // Lays the current race on the roads: its route from the start through
    // the checkpoints to the finish, marked, with shortcuts and barriers
    // resolved; false (the roads left unmarked) without race parameters or a route.
    bool LayRaceOnRoads();
    const WRoadNav* GetRaceRoute() const { return mRaceRoute; }
    // The current race's stretches measured on the roads (start, checkpoints,
    // finish; looping: finish back to the first checkpoint as well), the lap,
    // first-lap and race lengths and the race distance of every route node.
    // Nothing without a current race with a finish line.
    void DetermineRaceLength();
    // n checkpoints between positions[0] (start) and positions[n + 1] (finish).
    void DoDetermineRaceLength(int n, const UMath::Vector3* positions, const UMath::Vector3* directions, bool looping,
                               int laps);
    // One stretch: its road path's length, else (status bit 0x1) the straight
    // distance; the path's nodes get race distances from distanceSoFar on.
    float DetermineRaceSegmentLength(const UMath::Vector3* positions, const UMath::Vector3* directions, int from, int to,
                                     float distanceSoFar, float closingLength, bool closing);
    // One way through a stretch: its road segments from the navigator's
    // segment on, the way and fraction it left from, its length and the first
    // shortcut it takes (255: none).
    struct RaceLeg {
        std::vector<u16> mSegments;
        int mDirection = 1;
        float mFraction = 0.0f;
        float mLength = 0.0f;
        int mShortcut = 255;
    };
    // Race distances along a found path: start at the navigator, wrapped at wrap (> 0).
    void SetPathDistanceAtNodes(const RaceLeg& leg, float start, float wrap);
    // Marks the roads past the last of count points (forward: maxSteps metres,
    // kEndOffsetSteps when negative) or behind the first (backward:
    // kStartOffsetSteps) as race route, up to a segment already on it; without
    // stopAtBudget it goes on along connectors past the budget.
    static constexpr int kEndOffsetSteps = 300, kStartOffsetSteps = 30;
    void ExtendRaceRoute(int count, const UMath::Vector3* positions, const UMath::Vector3* directions, bool forward,
                         int maxSteps, bool stopAtBudget);
    static constexpr int kRouteNoPath = 0x1;
    static constexpr int kRouteClosingShortcut = 0x2; // the closing stretch of a loop had a shortcut way

    // ---- Lap, checkpoint and sector tables (scripts write them as the race goes) ----
    // Indices outside the tables are ignored by setters and read as 0 (or -1).
    static constexpr int kMaxTimedLaps = 10, kMaxTimedRacers = 6, kMaxTimedCheckpoints = 16, kMaxSectors = 4;
    void SetLapTime(int lap, int racer, float seconds);
    void SetCheckpointTime(int lap, int checkpoint, int racer, float seconds);
    float GetCheckpointTime(int lap, int checkpoint, int racer) const;
    // Cumulative: laps 0..lap summed, 0.0 as soon as one of them is not set.
    float GetLapTime(int lap, int racer, bool cumulative) const;
    // Lap 0's time, or a faster set later lap; 0.0 while lap 0 is unset.
    float GetBestLapTime(int racer) const;
    // 1 + the racers with a set, smaller time on that lap.
    int GetLapPosition(int lap, int racer, bool cumulative) const;
    void ClearLapTimes();
    void ClearSectorShootoutData();
    void SetNumSectors(unsigned n) { mNumSectors = n < unsigned(kMaxSectors) ? n : unsigned(kMaxSectors); }
    unsigned GetNumSectors() const { return mNumSectors; }
    // Setters take 1-based sectors (and racers); getters 0-based.
    void SetSectorOwner(unsigned sector, unsigned racer);
    int GetSectorOwner(unsigned index) const { return index < unsigned(kMaxSectors) ? mSectorOwner[index] : -1; }
    void SetSectorTime(unsigned sector, float seconds);
    float GetSectorTime(unsigned index) const { return index < unsigned(kMaxSectors) ? mSectorTime[index] : 0.0f; }
    void SetSectorBestPoints(unsigned sector, float points);
    float GetSectorBestPoints(unsigned index) const { return index < unsigned(kMaxSectors) ? mSectorBestPoints[index] : 0.0f; }
    void SetSectorDistance(unsigned index, float metres);
    // Each sector's end from the race's sector triggers, as a route distance (0 off the route).
    void SetSectorDistances();
    // How far through the sectors a race distance is, 0..100.
    float GetSectorDistancePercent(float distance) const;
    int GetRouteStatus() const { return mRouteStatus; }
    // A race started without the front end: the race made current, its
    // barrier groups closed, the race laid on the roads and its start line and
    // checkpoints made world volumes; what the roads became is reported. False
    // when nothing could be laid.
    bool SetUpRaceOnRoads(GRaceParameters* race);
    // The current race's line loaded again (the world generates one where its
    // layout has none) and the players' AI plans its speeds along it at once,
    // not at its next think. False without a race or a stored line.
    bool SetupAIRaceLine();

    // ---- Race preparation, the grid, handicaps and the finish ----
    // The opponents of the race, by opponent id in grid order once sorted; at
    // most one per opponent record.
    static constexpr int kMaxOpponentIds = 12;
    // The field: opponents picked, computer drivers up to the grid size, each
    // opponent's car and racer made, handicaps and classes given out.
    void Prepare();
    // Computer opponents up to the grid size (small: the player alone).
    void FillGridWithAI(bool small);
    // The grid size FillGridWithAI fills to, at most the six racers.
    int GetGridSize(bool small) const;
    void AddOpponentsToRace();
    void AddOpponent(GIOpponent* opponent); // a thirteenth is refused
    void ClearOpponents() { mNumOpponents = 0; }
    int GetNumOpponents() const { return mNumOpponents; }
    unsigned GetOpponentId(int i) const { return i >= 0 && i < mNumOpponents ? mOpponentIds[i] : 0u; }
    // Ascending grid number.
    void SortOpponentsForGrid();
    // fn for each id in list order; keepDisplayAlive runs a reduced frame after each.
    void EnumerateOpponents(void (*fn)(unsigned id, void* data), void* data, bool keepDisplayAlive);
    static void PrepareOpponent(unsigned id, void* flags); // flags: a GIOpponent::Flags
    static void CleanupOpponent(unsigned id, void* data);
    static void FinishDisconnectedOpponent(unsigned id, void* data);
    // Every racer's car activated and put on the ground on its grid place, the
    // race's handicap added to its own.
    void PlaceGrid(GRuntimeInstance* grid);
    // The race from its grid again (the restart gameplay hears of): every
    // racer's record starts over and its car stands where the grid put it,
    // the clocks are cleared and the race's activity stops; it starts over in
    // its countdown once the local HUDs have loaded (Update). False, changing
    // nothing, without a race that runs.
    bool RestartRace();
    bool IsRestartCountdownOwed() const { return mRestartCountdownOwed; }
    // The race left unfinished: a career boss race's engage triggers show
    // their icons again.
    void RaceAbandoned();
    bool IsTutorialRace() const { return mRaceParameters && mRaceParameters->GetIsTutorialRace(); }
    static constexpr float kRestartHudWait = 5.0f; // seconds
    void SetRacerHandicaps();
    void SetMulticlassPerformance();
    void UpdateOpponentVisibilityForTournament();
    int GetHeatGroup(const GIOpponent* opponent) const;
    void ResetDamageOnAllOpponents(bool store);
    void DoDDayRaceResetDamageCleanup();
    // After the race: every listed opponent cleaned up; in practice every
    // opponent's damage restored to where it started.
    void CleanupOpponents();
    // Every local racer still driving is finished: reason 0 for mode 0 (and
    // for a computer racer with mode 2 in a drift race), 10 otherwise.
    void Finish(int mode);
    void FinishDisconnected();
    bool IsPreparingGrid() const { return mPreparingGrid; }
    // The race's handicap mode (2: multi-class), 0 without race parameters.
    int GetHandicapMode() const;
    static constexpr u32 kHeatGroupSizeKey = 0xF0FEB148u;
    static constexpr u32 kClassLabel0 = 0x1EA7C407u;
    static constexpr u32 kClassLabel1 = 0x0AE998E8u;

    // ---- Opponent target times and performance factors ----
    // Every racer's lap estimates once the field is in place, each printed.
    void EstimateLapTimesForAllRacers();
    // Every opponent's dynamic target time when racing starts (the tuning from
    // its collection, or as given); nothing in an event run in heats.
    void SetTargetTimesForAllRacers();
    void SetTargetTimesForAllRacers(const GTargetTimeTuning& tuning);
    // The delta range of the hub's difficulty (hasHub false: the easy pair);
    // a difficulty outside 0..3 leaves both unchanged.
    void GetDelta(const GTargetTimeTuning& tuning, bool hasHub, int difficulty, const GOpponent* opponent,
                  float& minDelta, float& maxDelta) const;
    void CheckForModeOverride(const GTargetTimeTuning& tuning, const GOpponent* opponent, float& shift) const;
    void CheckForTargetTimeOverride(const GTargetTimeTuning& tuning, const GOpponent* opponent, float& minDelta,
                                    float& maxDelta, float& shift) const;
    // The mean rating of the players' cars for this race, 0.0 without any.
    float GetAveragePlayerPerformance() const;
    // The current race status's average (0.0 without one): what computer cars are matched to.
    static float AveragePlayerPerformanceOfRace();
    // Drift races: each player's racer scores by its car's place between its
    // stock and top builds; every other racer by 1.0.
    void SetDriftScoringFactorBasedOnPerformance();

    // ---- Adaptive difficulty and catch-up ----
    enum eAdaptiveGainReason {
        kAdaptiveGain_EngineBlown = 0,
        kAdaptiveGain_Destroyed = 1,
        kAdaptiveGain_Unused = 2,
        kAdaptiveGain_KnockedOut = 3,
        kAdaptiveGain_Finished = 4,
        kAdaptiveGain_Restart = 5,
    };
    // D in the career, else 0.0.
    float GetAdaptiveDifficutly() const {
        return mRaceContext == GRace::kRaceContext_Career ? mAdaptiveDifficulty : 0.0f;
    }
    void SetAdaptiveDifficulty(float d) { mAdaptiveDifficulty = d; }
    float GetStoredAdaptiveDifficulty() const { return mAdaptiveDifficulty; }
    bool GetAdaptiveUpdatedThisRace() const { return mAdaptiveUpdated; }
    // D again from the career (0.0 when it does not answer).
    void SyncronizeAdaptiveBonus();
    // Moves D once per race from the gap between the player and the others.
    void UpdateAdaptiveDifficulty(eAdaptiveGainReason reason, ISimable* simable);
    struct CatchUpData {
        static constexpr int kTableSize = 11;
        float mIntegral = 0.0f;
        float mDerivative = 0.0f;
        int mSkillCount = 0;
        float mSkill[kTableSize] = {};
        int mSpreadCount = 0;
        float mSpread[kTableSize] = {};
    };
    void MakeCatchUpData();
    void MakeDefaultCatchUpData();
    void ParseCatchUpData(const char* skill, const char* spread);
    const CatchUpData& GetCatchUpData() const { return mCatchUp; }

    // A fold of the race clock and every racer's state, completion, ranking and
    // finish reason, for the input log's per-frame checksum.
    unsigned ComputeChecksum() const;

    bool mAudioLoading = false;
    bool mModelsLoading = false;
    bool mNotifyLoadingFinishedPending = false; // the race script is yet to hear that loading finished

    // Whether the first racer is in front of the second.
    typedef bool (*InFrontComp)(const GRacerInfo&, const GRacerInfo&);
    // The comparison the racers are ranked by: the current race variant's,
    // the default one without a race or for a variant outside the table.
    InFrontComp GetRankingFunc() const;

private:
    void UpdateRacers(float dt, float elapsed, int type);
    void InitRankingFuncs();
    GRacerInfo* TakeRecord();

    GRacerInfo mRacers[kMaxRacers];
    int mRacerCount = 0;
    float mHandicap = 0.0f;
    bool mIsLoading = false;
    int mMode = kModeRacing;
    int mRaceContext = GRace::kRaceContext_Career;
    GRaceParameters* mRaceParameters = nullptr; // not owned
    GRaceBin* mCurrentBin = nullptr;             // the race database's
    GRaceFigures mFigures;
    GRaceRoute mRoute;
    std::map<unsigned short, float> mNodeDistances;
    int mRouteStatus = 0;
    u32 mWarpMarker = 0;
    float mLapTimes[kMaxTimedLaps][kMaxTimedRacers] = {};
    float mCheckpointTimes[kMaxTimedLaps][kMaxTimedCheckpoints][kMaxTimedRacers] = {};
    unsigned mNumSectors = 0;
    int mSectorOwner[kMaxSectors] = {-1, -1, -1, -1};
    float mSectorTime[kMaxSectors] = {};
    float mSectorBestPoints[kMaxSectors] = {};
    float mSectorDistance[kMaxSectors] = {};
    u32 mShortcutsRevealed = 0;
    u8 mShortcutPairs[kMaxShortcuts];
    short mSideRoutes[kMaxShortcuts]; // road index, -1: none
    bool mHasSideRoutes = false;
    u8 mRacerSideRoute[kMaxRacers] = {255, 255, 255, 255, 255, 255}; // the last answered, 255: none
    u8 mRacerShortcut[kMaxRacers] = {255, 255, 255, 255, 255, 255};  // the shortcut last driven, 255: none
    WRoadNav* mRaceRoute = nullptr; // owned; made when a race is first laid on the roads
    GTimer mRaceClock;
    float mBonusTime = 0.0f;
    float mTaskTime = 0.0f;
    bool mSuddenDeath = false;
    bool mTimeExpired = false;
    bool mActivelyRacing = false;
    int mLastSecond = 0;
    bool mHasBeenWon = false;
    bool mRestartAllowed = true;
    bool mMultiplayerEvent = false;
    GHurryUpTimer mHurryUpTimer; // counts down a race ended early; listens on "Gameplay" while the status lives
    float mWeightedMeanCompletion = 0.0f;
    int mFinishFlareState = kFlareUntouched;
    InFrontComp mRankingFuncs[11] = {};
    float mAdaptiveDifficulty = 0.0f;
    bool mAdaptiveUpdated = false;
    CatchUpData mCatchUp;
    u32 mOpponentIds[kMaxOpponentIds] = {};
    int mNumOpponents = 0;
    bool mPreparingGrid = false;
    u32 mGridKey = 0; // the grid the race was placed on, for a restart
    // The loading screen the restart was asked behind goes with the next
    // tick, once the front end has put it up.
    bool mRestartCoverOwed = false;
    // A restarted race counts in once its new HUDs have loaded (they are made
    // behind the restart's loading screen and load over a few frames); a HUD
    // that never loads holds it no longer than kRestartHudWait seconds.
    bool mRestartCountdownOwed = false;
    float mRestartHudWaited = 0.0f;
    void UpdateRestartCountdown(float dt);
    bool mNotifyWhenLoaded = false;
    GTrigger* mCheckpointTriggers[kMaxCheckpointTriggers] = {};
    int mNumCheckpointTriggers = 0;
    WorldModel* mCheckpointMarker = nullptr;
    void DeleteCheckpointMarker();
    bool mWaitForMusicTransition = false;
};

// The catch-up tables' text form: numbers cut out of the text at every
// character that is not a digit, '-' or '.'. More numbers than capacity are
// resampled over capacity places keeping both ends; a single number counts
// twice. Returns the count written.
int ParseArray(const char* text, float* out, int capacity);
float ParseFloat(char* text);
// Cuts text in place at separators; *tokens gets a new[] array of the token
// starts (delete[] it), the count is returned.
int SplitChars(char* text, char*** tokens, int (*isSeparator)(char));
bool NotNumeric(char c);

// Frees a race route navigator (its type is the roads').
void DeleteRaceRoute(WRoadNav* route);

namespace GRace {
// How many seconds a is ahead of b; false when it cannot be estimated.
bool EstimateTimeAhead(float& out, const GRacerInfo* a, const GRacerInfo* b);

// The race distance at fraction t of a road segment driven in direction
// (0: towards its first node, 1: towards its second). False without a race,
// for a segment the road network does not have, or when either end node has
// no race distance.
bool GetRaceDistance(float& out, short segment, float t, unsigned char direction);
// The same from a navigator's cookie: its segment word (segment x 2 +
// direction) and its segment parameter in 65,535ths.
bool GetRaceDistanceAtNavCookie(float& out, unsigned short segmentWord, unsigned short parameter);
// The same at a navigator's place: its segment, how far along it and its way.
bool GetRaceDistanceAtNav(float& out, const WRoadNav* nav);
// The same at a point, through a racer's navigator placed there; false off the roads.
bool GetRaceDistanceAtPoint(float& out, const UMath::Vector3& point);
// Where a car at `car` crashed, as the crash cinematic is placed: position on
// the nearest road (the car's own off the roads) and direction along the road,
// the horizontal perpendicular to the car's offset from it; (0, 0, 1) when the
// car stands on the road's line or off the roads.
void CrashPlaceAt(const UMath::Vector3& car, UMath::Vector3& position, UMath::Vector3& direction);
// The distance of p in front of the plane through q with normal n (any length).
float SignedDistanceToPlane(const UMath::Vector3& p, const UMath::Vector3& q, const UMath::Vector3& n);
inline float DistanceToPlane(const UMath::Vector3& p, const UMath::Vector3& q, const UMath::Vector3& n) {
    const float d = SignedDistanceToPlane(p, q, n);
    return d < 0.0f ? -d : d;
}
} // namespace GRace
