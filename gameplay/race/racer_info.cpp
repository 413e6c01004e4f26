// The racer record: clearing, the race progress calls, the finish, and the
// comparison functions of the rankings.
#include "gameplay/race/racer_info.h"

#include "data/dal_event.h"
#include "data/dal_manager.h"
#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/objects/stat_values.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/chassis.h"
#include "sim/iface/player.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/racer.h"
#include "sim/iface/resetable.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Keeps one racer's record through a race, from the clear before the start to the stored result,
// and supplies the comparisons that rank the field. StartRace starts the timers and the first lap,
// and StartLap and StartCheckpoint then move the record along and take the lap times. FinishRace
// settles the reason, stops the timers and only then stores the result. The car is held as a
// handle and looked up for each use, so the record can outlast it. Much of the traffic with the
// rest of the game goes through queued messages, while GRaceStatus::fObj supplies the race's type,
// its parameters and the other racers.
int GRacerInfo::sDebugNameCounter = 1;

namespace {
// Without a status the type is -1, which lies outside the type ranges tested below.
int CurrentType() { return GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceType() : -1; }
// All bits of kForcedEnd must be set; a reason that shares only some of them is not forced.
bool IsForced(unsigned reason) { return (reason & GRacerFinish::kForcedEnd) == GRacerFinish::kForcedEnd; }
// A drag racer rolled more than this before the go has jumped the start.
constexpr float kFalseStartDistance = 0.35f;
constexpr u32 kFalseStartText = 0x38809A24u;
constexpr u32 kFalseStartFlasher = 0xA2B7D07Cu;
// A staged launch on a chassis boosted past this counts as a boosted drag start.
constexpr float kDragBoostStatThreshold = 0.95f;
constexpr int kStatDragBoostLaunches = 29;
} // namespace

GRacerInfo::GRacerInfo() {
    // The first row makes up figures for a racer still underway, the second zeroes them. Both rows
    // list the same figures in the same order (time, drag time, wheelie, drift), so a new
    // operation has to go into the same column of each.
    static constexpr ResolveOp kOps[2][kResolveOps] = {
        {&GRacerInfo::ExtrapolateTime, &GRacerInfo::ExtrapolateDragTime, &GRacerInfo::ExtrapolateDragWheelie,
         &GRacerInfo::ExtrapolateDriftPoints},
        {&GRacerInfo::ZeroTime, &GRacerInfo::ZeroDragTime, &GRacerInfo::ZeroDragWheelie, &GRacerInfo::ZeroDriftPoints}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < kResolveOps; ++i) mResolveOps[t][i] = kOps[t][i];
    ClearAll();
}

// Drops who the racer is as well as what it has done: opponent, car, name, grid index and start
// position. Reset alone keeps those, so the same racer can run the race again.
void GRacerInfo::ClearAll() {
    mOpponent = nullptr;
    mSimable = nullptr;
    mCharacter = nullptr;
    mInstance = nullptr;
    mIndex = -1;
    mRanking = 0;
    mRankingChange = 0;
    // The flags must be zeroed before Reset, which would otherwise carry kFlag_CountdownDisabled
    // over to the record's next user.
    mFlags = 0;
    Reset();
    mCareerValue = 0;
    mName[0] = '\0';
    mLabel[0] = '\0';
    mHandicap = 0.0f;
    mClassGroup = 0;
    mEventPoints = 0;
    mStartPosition = {0.0f, 0.0f, 0.0f};
    mStartDirection = {0.0f, 0.0f, 0.0f};
    mStartRired = 0.0f;
    mStartHeat = 0.0f;
    mFlags = 0;
    mInWheelie = 0;
    mWheelieEnded = 0;
    mWheelieReference = {0.0f, 0.0f, 0.0f};
    mAiControl = false;
    mNextGoal = 0;
    mPrePassRaceTime = 0.0f;
    mLapEstimates[0] = mLapEstimates[1] = 0.0f;
    mDriftScoreFactor = 1.0f;
    mDriftScoring.Reset();
}

void GRacerInfo::Reset() {
    // Set directly and not through SetState, so a reset posts no exit or enter message and
    // GRaceStatus isn't told.
    mState = 1;
    // Everything but the countdown flag goes. Losing kFlag_RaceStarted is what lets StartRace run
    // again, and losing kFlag_Totalled lets the car be wrecked again.
    mFlags &= kFlag_CountdownDisabled;
    mFinishReason = 0;
    mRanking = 0;
    mAIRanking = 0;
    mPoints = 0.0f;
    mBestSector = 0.0f;
    mLapsCompleted = 0;
    mCheckpointIndex = 0;
    mRaceResult = 0.0f;
    mTotalCheckpointSpeed = 0.0f;
    mWheelieDistance = 0.0f;
    mPctRaceComplete = 0.0f;
    mPctLapComplete = 0.0f;
    mPctHighWater = 0.0f;
    mDistToNextCheck = 0.0f;
    mDistDriven = 0.0f;
    mWrongWayTime = 0.0f;
    mAirtime = 0.0f;
    mLongestAirtime = 0.0f;
    mUpdatedTime = 0.0f;
    mUpsideDownTime = 0.0f;
    mTopSpeed = 0.0f;
    mNOSUsed = 0.0f;
    // Minus one stands for no lap yet. StartLap takes a best below 1 second as unset, and the time
    // attack comparison puts a best of 0 or less behind a real one.
    mBestLapTime = -1.0f;
    mLastLapTime = -1.0f;
    mRaceTimeAtLastCheckpoint = 0.0f;
    mFinishSpeed = 0.0f;
    mFinishedReversing = 0;
    mDistFromStart = 0.0f;
    for (float& f : mCheckpointSpeeds) f = 0.0f;
    for (float& f : mTollboothTimes) f = 0.0f;
    mTollboothCount = 0;
    mTrafficCollisions = 0;
    mNumTraps = 0;
    for (int i = 0; i < kMaxTraps; ++i) {
        mTrapSpeeds[i] = 0.0f;
        // Minus one marks a trap not yet passed.
        mTrapRankings[i] = -1;
    }
    for (int i = 0; i < kSplits; ++i) {
        mSplitTimes[i] = 0.0f;
        mSplitRankings[i] = 0;
    }
    for (float& f : mDrag) f = 0.0f;
    for (float& f : mTimeAtPercent) f = 0.0f;
    m70To150Phase = 0;
    m70To150Elapsed = 0.0f;
    mInWheelie = 0;
    mWheelieEnded = 0;
    mCrashPosition = {0.0f, 0.0f, 0.0f};
    mCrashDirection = {0.0f, 0.0f, 1.0f};
    mRaceTimer.Stop();
    mRaceTimer.Reset(0.0f);
    mLapTimer.Stop();
    mLapTimer.Reset(0.0f);
    mCheckpointTimer.Stop();
    mCheckpointTimer.Reset(0.0f);
    mTotalledTimer.Stop();
    mTotalledTimer.Reset(0.0f);
    mWreckTimer.Stop();
    mWreckTimer.Reset(0.0f);
    mSectorTimer.Stop();
    mSectorTimer.Reset(0.0f);
    mCallbackTimer.Reset();
    mCallbackTimerKey = 0;
    for (float& f : mSectorTargetTimes) f = 0.0f;
    mSectorTimeLimit = 0.0f;
    mSectorDominated = 0;
}

// Called back by mCallbackTimer, which SetTimer points at this record. Stopping the timer here
// makes it fire once per SetTimer call and frees it for another name.
void GRacerInfo::Elapsed(GCallbackTimer* timer) {
    MNotifyRacerTimer(timer->GetName(), mSimable).Enqueue(Verude::kPortGameplay, 0);
    timer->Stop();
}

// Looked up from the handle at each call, so the result should be tested and not kept.
ISimable* GRacerInfo::GetSimable() const { return ISimable::FindInstance(mSimable); }

// The opponent gets the index the record has now, which is -1 until SetIndex is called; SetIndex
// passes the new one on, so the two calls may come in either order.
void GRacerInfo::SetOpponent(GOpponent* opponent) {
    mOpponent = opponent;
    if (opponent) opponent->SetGridNumber(mIndex);
}

void GRacerInfo::SetName(const char* name) {
    std::snprintf(mName, sizeof mName, "%s", name ? name : "");
}

void GRacerInfo::SetLabel(const char* label) {
    std::snprintf(mLabel, sizeof mLabel, "%s", label ? label : "");
}

void GRacerInfo::SetIndex(int index) {
    if (mOpponent) mOpponent->SetGridNumber(index);
    mIndex = index;
}

// The opponent's own answer comes first. The car is asked only for a record without an opponent,
// and a record with neither isn't human.
bool GRacerInfo::GetIsHuman() const {
    if (mOpponent) return mOpponent->IsHuman();
    ISimable* car = GetSimable();
    return car && car->IsPlayer();
}

bool GRacerInfo::ChooseRacerName() {
    // Characters give no localised names yet, so no career racer is named by one.
    return false;
}

constinit GRacerTextCalls gRacerTextCalls;

namespace {

// Draws of a localised name before a debug racer is taken instead: with every
// name of the table in the race the draw would never end.
constexpr int kMaxNameDraws = 15;
constexpr int kNumRacerNames = 162;

// Looks for the exact same text among the other racers. The record itself is left out, so its
// present name doesn't count as taken.
bool NameTaken(const GRacerInfo* self, const char* name) {
    GRaceStatus* status = GRaceStatus::fObj;
    if (!status) return false;
    for (int i = 0; i < status->GetRacerCount(); ++i) {
        const GRacerInfo* r = status->GetRacerInfo(i);
        if (r && r != self && std::strcmp(r->GetName(), name) == 0) return true;
    }
    return false;
}

} // namespace

void GRacerInfo::ChooseRandomName() {
    const GRacerTextCalls& t = gRacerTextCalls;
    // The first name of the table stands in for all of them: if it doesn't exist, or a text call
    // isn't installed, no draw is made and the debug name is used.
    if (t.mDoesStringExist && t.mGetLocalizedString && t.mDoesStringExist(bStringHash("RACERNAME_000"))) {
        for (int draw = 0; draw < kMaxNameDraws; ++draw) {
            char label[16];
            // The number is padded to three digits, so a draw of 7 looks up RACERNAME_007. A label
            // has 13 characters and fits the buffer with its terminator.
            std::snprintf(label, sizeof label, "RACERNAME_%03d", bRandom(kNumRacerNames));
            const char* text = t.mGetLocalizedString(bStringHash(label));
            if (!text || NameTaken(this, text)) continue;
            std::snprintf(mName, sizeof mName, "%s", text);
            return;
        }
    }
    // Numbered debug racers run 1..15 and start again.
    std::snprintf(mName, sizeof mName, "debug racer %d", sDebugNameCounter);
    // The counter is shared by all records, so debug racers named one after another get different
    // numbers until it wraps from 15 to 1.
    sDebugNameCounter = sDebugNameCounter >= 15 ? 1 : sDebugNameCounter + 1;
}

// Setting the present state again does nothing, so exit and enter messages come in pairs. The exit
// is queued before the enter, and GRaceStatus is told between them, when mState already holds the
// new value.
void GRacerInfo::SetState(int state) {
    if (state == mState) return;
    const int old = mState;
    MPlayerStateExit(mSimable, static_cast<unsigned>(old)).Enqueue(Verude::kPortGameplay, 0);
    mState = state;
    if (GRaceStatus::fObj) GRaceStatus::fObj->RacerStateChanged(old, state);
    MPlayerStateEnter(mSimable, static_cast<unsigned>(state)).Enqueue(Verude::kPortGameplay, 0);
}

// In two race variants the rank is held at 0 until it means something: in variant 5 until a lap is
// completed, in variant 2 until the first checkpoint is passed.
int GRacerInfo::GetHudRanking() const {
    const GRaceStatus* status = GRaceStatus::fObj;
    if (!status || !status->HasCurrentRace()) return mRanking;
    const int variant = status->GetRaceVariant();
    if (variant == 5 && mLapsCompleted == 0) return 0;
    if (variant == 2 && mCheckpointIndex == 0) return 0;
    return mRanking;
}

// A percent outside the table is pulled to its nearest end instead of being refused.
float GRacerInfo::GetTimeAtPercent(int percent) const {
    if (percent < 0) percent = 0;
    if (percent > kPercentEntries - 1) percent = kPercentEntries - 1;
    return mTimeAtPercent[percent];
}

// Being slightly behind the best progress so far doesn't count. The margin is one unit of race
// length as a percentage, or 0.2 without a length: at a length of 5000 it is 0.02, so a high-water
// mark of 40 is undercut only below 39.98.
bool GRacerInfo::IsPctRaceCompleteBelowHighWaterMark() const {
    const float length = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceLength() : 0.0f;
    const float margin = length > 0.0f ? 100.0f * 1.0f / length : 0.2f;
    float mark = mPctHighWater - margin;
    if (mark < 0.0f) mark = 0.0f;
    if (mark > 100.0f) mark = 100.0f;
    return mPctRaceComplete < mark;
}

// Runs once per Reset, guarded by kFlag_RaceStarted. The race timer must be set before StartLap,
// which goes on to StartCheckpoint, where that timer's time is stored as the time at the last
// checkpoint.
void GRacerInfo::StartRace() {
    if (mFlags & kFlag_RaceStarted) return;
    const GRaceStatus* status = GRaceStatus::fObj;
    const float start = status && status->HasCurrentRace() ? status->GetRaceFigures().mStartTime : 0.0f;
    mRaceTimer.Reset(start);
    mRaceTimer.Start();
    mLapTimer.Reset(start);
    mLapTimer.Start();
    StartLap(1);
    mFlags |= kFlag_RaceStarted;
    // A sector race times the local player against the first sector at once.
    const int type = status ? status->GetRaceType() : -1;
    if (type >= 9 && type <= 11 && GetIsLocalPlayer()) {
        mSectorTimeLimit = 0.0f;
        mSectorTimer.Stop();
        mSectorTimer.Reset(0.0f);
        StartSectorTimerForSector(0);
    }
    CheckForFalseStart();
}

// Runs at the go, so any distance already driven was rolled before it. Only race types 16 to 22
// and local racers are tested. The finish itself is only requested by a message, and a car without
// a player gets that message but no flasher.
void GRacerInfo::CheckForFalseStart() {
    const GRaceStatus* status = GRaceStatus::fObj;
    const int type = status ? status->GetRaceType() : -1;
    if (type < 16 || type > 22 || !GetIsLocalRacer() || !(mDistDriven > kFalseStartDistance)) return;
    ISimable* car = GetSimable();
    if (car == nullptr) return;
    if (IPlayer* player = car->GetPlayer(); player != nullptr && gPresentationCalls.mShowFlasher != nullptr)
        gPresentationCalls.mShowFlasher(nullptr, kFalseStartText, kFalseStartFlasher, 3, player, false);
    MNotifyRacerFinished(car->GetInstanceHandle(), int(GRacerFinish::kFalseStart)).Enqueue(Verude::kPortGameplay, 0);
}

// The timer always restarts from 0 and the limit belongs to sector i alone, so time left over from
// one sector isn't carried into the next.
void GRacerInfo::StartSectorTimerForSector(int i) {
    mSectorTimer.Stop();
    mSectorTimer.Reset(0.0f);
    mSectorTimer.Start();
    mSectorTimeLimit = GetSectorDynamicTargetTime(i);
}

float GRacerInfo::GetSectorTimeLeft() const {
    const float left = mSectorTimeLimit - mSectorTimer.GetTime();
    return left > 0.0f ? left : 0.0f;
}

float GRacerInfo::GetSectorPointsAtStake() const {
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    if (!race) return 0.0f;
    constexpr float g = Twk_SectorPointsAtStakeGranularity;
    // Rounding up to the next step keeps the stake above 0 while any time is left. With a step of
    // 10, say, 12.3 seconds at 25 points a second are 307.5 and show as 310.
    return g * std::ceil(GetSectorTimeLeft() * race->GetPointsPerSecond() / g);
}

// The total takes every speed, while the table drops a checkpoint beyond its end, so the total can
// exceed the sum of the table.
void GRacerInfo::StoreCheckpointRired(int checkpoint, float kmh) {
    mTotalCheckpointSpeed += kmh;
    if (checkpoint >= 0 && checkpoint < kMaxCheckpointSpeeds) mCheckpointSpeeds[checkpoint] = kmh;
}

// Despite its name the argument is the number of the lap now beginning, counted from 1:
// StartLap(3) stores 2 completed laps.
void GRacerInfo::StartLap(int lapsCompleted) {
    mLapsCompleted = lapsCompleted - 1;
    mCheckpointIndex = 0;
    const float t = mLapTimer.GetTime();
    // A second or less isn't taken as a lap. Otherwise the time becomes the last lap and, if
    // shorter or the first, the best: from -1, laps of 62, 61 and 63 leave 61 as the best and 63
    // as the last.
    if (t > 1.0f && !IsFinished()) {
        mLastLapTime = t;
        if (t < mBestLapTime || mBestLapTime < 1.0f) mBestLapTime = t;
    }
    mLapTimer.Reset(0.0f);
    mLapTimer.Start();
    StartCheckpoint(0);
}

void GRacerInfo::StartCheckpoint(int index) {
    // The index moves only to the checkpoint directly after the present one. At 3, reaching 4
    // advances it, while 6 leaves it at 3; the timer and the stored race time start afresh in both
    // cases.
    if (index == mCheckpointIndex + 1) mCheckpointIndex = index;
    mCheckpointTimer.Reset(0.0f);
    mCheckpointTimer.Start();
    mRaceTimeAtLastCheckpoint = mRaceTimer.GetTime();
    mDistToNextCheck = 0.0f;
}

void GRacerInfo::CheckpointReached(int index) { StartCheckpoint(index); }

// The first reason stands, and later ones are ignored once the racer has finished. The rankings
// are worked out again after the reason is stored, since the comparisons look at it, and before
// the message is queued.
void GRacerInfo::SetFinishReason(unsigned reason) {
    if (IsFinished()) return;
    mFinishReason |= reason;
    if (GRaceStatus::fObj) GRaceStatus::fObj->CalculateRankings();
    MNotifyRacerFinished(mSimable, static_cast<int>(reason)).Enqueue(Verude::kPortAdapter, 0);
}

// The wish is recorded even without a car. Switching on also hands the AI the last goal stored,
// and sets it ready and allowed to start so that it isn't left waiting as on the grid.
void GRacerInfo::EnableAiControl(bool on) {
    ISimable* car = GetSimable();
    if (IHumanAI* human = car ? UCOM::QueryInterface<IHumanAI>(car) : nullptr) human->SetAiControl(on);
    mAiControl = on;
    if (!on) return;
    SetNextGoal(GRuntimeInstance::FindObject<GTrigger>(mNextGoal));
    if (IVehicleAI* ai = car ? UCOM::QueryInterface<IVehicleAI>(car) : nullptr) {
        ai->SetReadyToStart(true);
        ai->SetCanStart(true);
    }
}

// A null goal leaves the old one in force. The key is stored before the car is looked up, so a
// goal set without a car is still there for EnableAiControl later.
void GRacerInfo::SetNextGoal(GRuntimeInstance* goal) {
    if (goal == nullptr) return;
    mNextGoal = goal->GetCollection();
    ISimable* car = GetSimable();
    if (IVehicleAI* ai = car ? UCOM::QueryInterface<IVehicleAI>(car) : nullptr) {
        // Goals are triggers; a marker serves as well, having a place and a heading.
        if (goal->GetType() == GTrigger::kType) {
            const GTrigger* t = static_cast<const GTrigger*>(goal);
            ai->AquireTarget(t->GetPosition(), t->GetDirection(), false);
        } else if (goal->GetType() == GMarker::kType) {
            const GMarker* m = static_cast<const GMarker*>(goal);
            ai->AquireTarget(m->GetPosition(), m->GetDirection(), false);
        }
        ai->CancelDriveToPathFinding();
    }
    // The first local player's goal is the one the checkpoint marker shows.
    const IPlayer* first = IPlayer::First(PLAYER_LOCAL);
    if (car && first && first->GetSimable() == car && GRaceStatus::fObj) GRaceStatus::fObj->SetNextCheckpointPos(goal);
}

// The order matters: ResolveRace can change the reason, SetFinishReason ranks the field with it,
// and the timers are stopped before StoreRaceResults reads them. Multiplayer events skip the
// resolving and keep the reason as given.
void GRacerInfo::FinishRace(unsigned reason) {
    const GRaceStatus* status = GRaceStatus::fObj;
    if (!status || !status->IsMultiplayerEvent()) reason = ResolveRace(kZeroingTable, reason);
    SetFinishReason(reason);
    // An exact match is needed, so a reason with any further bit stops the car. After a plain
    // completion the AI drives on in the player's place.
    if (reason == GRacerFinish::kCourseCompleted) {
        mPctRaceComplete = 100.0f;
        EnableAiControl(true);
    } else {
        ForceStop();
    }
    StopTimers();
    if (ISimable* car = GetSimable()) {
        // The sign of the speedometer is kept apart, because the finish speed below is a length
        // and can't show that the car crossed the line backwards.
        if (IVehicle* v = UCOM::QueryInterface<IVehicle>(car)) mFinishedReversing = v->GetSpeedometer() < 0.0f;
        UMath::Vector3 velocity;
        car->GetLinearVelocity(velocity);
        mFinishSpeed = UMath::fpu::Length(velocity);
    }
    StoreRaceResults();
}

// The type decides which figure counts: wheelie distance for 19 to 21, points for 9 to 11 and 23
// to 31, best lap for 12 to 14, summed checkpoint speeds for 3 to 5, and race time for the rest. A
// forced end is tested first and gives 0 in any type, with the race timer cleared too.
void GRacerInfo::StoreRaceResults() {
    const int type = CurrentType();
    if (IsForced(mFinishReason)) {
        mRaceTimer.SetTime(0.0f);
        mRaceResult = 0.0f;
    } else if (type >= 19 && type <= 21) {
        mRaceResult = mWheelieDistance;
    } else if ((type >= 9 && type <= 11) || (type >= 23 && type <= 31)) {
        mRaceResult = mPoints;
    } else if (type >= 12 && type <= 14) {
        mRaceResult = mBestLapTime;
    } else if (type >= 3 && type <= 5) {
        mRaceResult = mTotalCheckpointSpeed;
    } else {
        mRaceResult = mRaceTimer.GetTime();
    }
}

void GRacerInfo::TotalVehicle() {
    // A wrecked car is wrecked once. Damage keeps arriving while it rests
    // against what it hit, and starting the totalled timer again on each
    // message kept it short of the rest the wreck sequence waits for: the
    // race never ended for the car.
    if (IsFinished() || (mFlags & kFlag_Totalled) != 0) return;
    // Nothing but a reset or a clear takes this flag away again, so the steps below run once per
    // race.
    mFlags |= kFlag_Totalled;
    SaveCrashPosition();
    mTotalledTimer.Reset(0.0f);
    mTotalledTimer.Start();
    ForceStop();
}

// A forced end ranks behind any other, whatever the comparison says. Between two forced ends the
// greater completion leads, and with equal completion neither is behind. Only when neither was
// forced does inFront decide.
bool GRacerInfo::IsBehind(const GRacerInfo& other, bool (*inFront)(const GRacerInfo&, const GRacerInfo&)) const {
    const bool forced = IsForced(mFinishReason);
    const bool otherForced = IsForced(other.mFinishReason);
    if (forced && !otherForced) return true;
    if (!forced && otherForced) return false;
    if (forced && otherForced) return other.mPctRaceComplete > mPctRaceComplete;
    return !inFront(*this, other);
}

void GRacerInfo::ForceStop() {
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable())) v->ForceStopOn(1);
}

void GRacerInfo::ForceCoast() {
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable())) v->ForceStopOn(4);
}

void GRacerInfo::EndForceStop() {
    // Whatever is set at present is handed back to be released, so this ends a ForceStop and a
    // ForceCoast alike.
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable())) v->ForceStopOff(v->GetForceStop());
}

void GRacerInfo::EnterStaging() {
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable())) v->SetDragStaging(true);
}

void GRacerInfo::ExitStaging() {
    ISimable* car = GetSimable();
    int splitScreen = 0;
    // A value that can't be read counts as no split screen.
    if (!gTheDALManager.GetInt(DALEvent::kSplitScreen, splitScreen)) splitScreen = 0;
    if (splitScreen == 0 && GetIsLocalPlayer()) {
        const IChassis* chassis = UCOM::QueryInterface<IChassis>(car);
        // The boost is read before staging is switched off further down, so the figure is that of
        // the staged car.
        if (chassis && chassis->GetDragBoost() > kDragBoostStatThreshold) {
            GStats stats(nullptr, 0, 1);
            if (GStats::GStatsImpl* impl = stats.GetImpl())
                impl->UpdateStat(kStatDragBoostLaunches, 1.0f, GStats::GStatsImpl::Add);
            // The update above only goes into the stats object; Execute comes after it to carry it
            // out.
            stats.Execute();
        }
    }
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(car)) v->SetDragStaging(false);
}

// In a rolling start the car isn't staged, and the value of on isn't looked at: the car is set on
// the ground where it is, facing the way it faces, and gets its saved start speed back.
void GRacerInfo::SetStaging(bool on) {
    ISimable* car = GetSimable();
    IVehicle* v = UCOM::QueryInterface<IVehicle>(car);
    if (!v) return;
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    if (race && race->GetIsRollingStart()) {
        if (IRigidBody* body = car->GetRigidBody()) {
            UMath::Vector3 forward;
            body->GetForwardVector(forward);
            v->SetVehicleOnGround(body->GetPosition(), forward, true);
            RestoreStartRired();
        }
        return;
    }
    v->SetStaging(on);
}

void GRacerInfo::Launch() {
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable())) v->Launch();
}

void GRacerInfo::EnableDamage(bool on) {
    if (IAttachmentSystem* a = UCOM::QueryInterface<IAttachmentSystem>(GetSimable())) a->SetDamageDisabled(!on);
}

// Nothing happens when the vehicle is already in the wanted state, so repeated calls don't
// activate it twice.
void GRacerInfo::ShowModel(bool show) {
    IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable());
    if (!v || v->IsActive() == show) return;
    if (show)
        v->Activate();
    else
        v->Deactivate();
}

void GRacerInfo::EnableCollisions() {
    IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable());
    // Collisions come on only for an opponent that is neither hidden nor inactive, so
    // ShowModel(true) has to come first. Switching them off has no such conditions.
    if (!mOpponent || mOpponent->IsHidden() || !v || !v->IsActive()) return;
    if (IRBVehicle* body = UCOM::QueryInterface<IRBVehicle>(GetSimable())) body->EnableObjectCollisions(true);
}

void GRacerInfo::DisableCollisions() {
    if (IRBVehicle* body = UCOM::QueryInterface<IRBVehicle>(GetSimable())) body->EnableObjectCollisions(false);
}

// This and the next two only post a request to the gameplay port; the record isn't finished here.
// SetFinishReason posts the same kind of message to the adapter port once the finish is recorded.
void GRacerInfo::KnockOut() {
    if (GetIsLocalRacer())
        MNotifyRacerFinished(mSimable, static_cast<int>(GRacerFinish::kKnockedOut)).Enqueue(Verude::kPortGameplay, 0);
}

void GRacerInfo::BlowEngine() {
    if (GetIsLocalRacer())
        MNotifyRacerFinished(mSimable, static_cast<int>(GRacerFinish::kEngineBlown)).Enqueue(Verude::kPortGameplay, 0);
}

void GRacerInfo::ChallengeComplete() {
    if (GetIsLocalRacer())
        MNotifyRacerFinished(mSimable, static_cast<int>(GRacerFinish::kChallengeComplete))
            .Enqueue(Verude::kPortGameplay, 0);
}

void GRacerInfo::GetPosition(UMath::Vector3& out) const {
    const ISimable* car = GetSimable();
    out = car ? car->GetPosition() : UMath::Vector3{0.0f, 0.0f, 0.0f};
}

// The defaults stand when there is no car or body. The direction starts as a unit vector, so it is
// usable as a heading even then.
void GRacerInfo::SaveCrashPosition() {
    mCrashPosition = {0.0f, 0.0f, 0.0f};
    mCrashDirection = {0.0f, 0.0f, 1.0f};
    ISimable* car = GetSimable();
    IRigidBody* body = car ? car->GetRigidBody() : nullptr;
    if (body) GRace::CrashPlaceAt(body->GetPosition(), mCrashPosition, mCrashDirection);
}

// Everything is cleared first, so without a race or a body the record holds zeros and not the
// place of an earlier race.
void GRacerInfo::SaveStartPosition() {
    mStartRired = 0.0f;
    mStartHeat = 0.0f;
    mStartPosition = {0.0f, 0.0f, 0.0f};
    mStartDirection = {0.0f, 0.0f, 0.0f};
    GRaceStatus* status = GRaceStatus::fObj;
    if (!status || !status->HasCurrentRace()) return;
    ISimable* car = GetSimable();
    IRigidBody* body = car ? car->GetRigidBody() : nullptr;
    if (!body) return;
    mStartPosition = body->GetPosition();
    mStartRired = body->GetRired();
    body->GetForwardVector(mStartDirection);
    // A car that is moving gets the race's own starting speed in place of the speed it happens to
    // have; a standing car keeps 0.
    if (mStartRired > 0.0f) {
        if (GRaceParameters* race = status->GetRaceParameters()) mStartRired = race->GetInitialPlayerRired();
    }
    if (const IPerpetrator* perp = UCOM::QueryInterface<IPerpetrator>(car)) mStartHeat = perp->GetHeat();
}

// Puts back what SaveStartPosition stored, which must therefore have run before. False means there
// was no racer interface to ask or that it refused.
bool GRacerInfo::RestoreStartPosition() {
    IRacer* racer = UCOM::QueryInterface<IRacer>(GetSimable());
    if (!racer) return false;
    const RacePreparationInfo info{mStartPosition, mStartRired, mStartDirection, mStartHeat, 1u};
    return racer->PrepareForRace(info);
}

bool GRacerInfo::GaveHeadStart() const {
    const IRacer* racer = UCOM::QueryInterface<IRacer>(GetSimable());
    return racer && racer->GaveHeadStart();
}

// The record keeps no reset position of its own: the driver's reset knows the road.
void GRacerInfo::ResetToRoad() {
    if (!GetIsLocalRacer()) return;
    ISimable* car = GetSimable();
    IHumanAI* human = UCOM::QueryInterface<IHumanAI>(car);
    // IResetable is only asked for to see that the car has it; the reset itself goes through the
    // driver.
    if (human && UCOM::QueryInterface<IResetable>(car)) human->ResetVehicle();
}

void GRacerInfo::RestoreStartRired() {
    if (IVehicle* v = UCOM::QueryInterface<IVehicle>(GetSimable())) v->SetRired(mStartRired);
}

// A racer has a single named timer. Calling again with the same name restarts it with the new
// interval, while another name is refused with false as long as the timer runs. With "a" running,
// "b" gets false until "a" has elapsed or been killed.
bool GRacerInfo::SetTimer(const char* name, float seconds) {
    const u32 key = bStringHash(name);
    if (mCallbackTimerKey == key && mCallbackTimerKey != 0) {
        mCallbackTimer.Stop();
        mCallbackTimer.SetInterval(seconds);
        mCallbackTimer.Start();
        return true;
    }
    if (mCallbackTimer.IsRunning()) return false;
    mCallbackTimer.SetName(name);
    mCallbackTimer.SetCallback(this);
    mCallbackTimer.SetInterval(seconds);
    mCallbackTimer.Start();
    mCallbackTimerKey = key;
    return true;
}

void GRacerInfo::KillTimer(const char* name) {
    // The key stays behind, so the same name can be set again by the short way; another name can
    // take over too, since the timer no longer runs.
    if (mCallbackTimerKey == bStringHash(name)) mCallbackTimer.Stop();
}

// The named timer is wiped with its key. The others are only stopped and keep their times, which
// StoreRaceResults and the rankings still read.
void GRacerInfo::StopTimers() {
    mCallbackTimer.Reset();
    mCallbackTimerKey = 0;
    mRaceTimer.Stop();
    mLapTimer.Stop();
    mCheckpointTimer.Stop();
    mSectorTimer.Stop();
    mTotalledTimer.Stop();
    mWreckTimer.Stop();
}

void GRacerInfo::NotifyRiredTrapTriggered(int trap, float speed) {
    // Races with more traps than the table holds lose the extra ones rather than the record's neighbours.
    if (trap < 0 || trap >= kMaxTraps) return;
    // A speed of 0 means the trap wasn't passed yet, so a second pass replaces the speed and the
    // rank without being counted again.
    if (mTrapSpeeds[trap] == 0.0f) ++mNumTraps;
    mTrapSpeeds[trap] = speed;
    mTrapRankings[trap] = mRanking;
}

float GRacerInfo::GetRiredTrapSpeedSum() const {
    float sum = 0.0f;
    for (int i = 0; i < kMaxTraps; ++i) sum += mTrapSpeeds[i];
    return sum;
}

float GRacerInfo::GetBestCheckpointRired() const {
    float best = 0.0f;
    for (float kmh : mCheckpointSpeeds)
        if (kmh > best) best = kmh;
    return best;
}

// A speed below 0.1 counts as a checkpoint not driven. Only a strictly greater speed beats it, so
// a tie is won by both: 180 against 175 and 180 is a win.
int GRacerInfo::GetNumTopRiredCheckpointsWon() const {
    GRaceStatus* rs = GRaceStatus::fObj;
    int won = 0;
    for (int i = 0; i < kMaxCheckpointSpeeds; ++i) {
        const float mine = mCheckpointSpeeds[i];
        if (mine < 0.1f) continue;
        bool beaten = false;
        for (int k = 0; rs && k < rs->GetRacerCount() && !beaten; ++k) {
            const GRacerInfo* other = rs->GetRacerInfo(k);
            beaten = other != this && other->GetCheckpointRired(i) > mine;
        }
        if (!beaten) ++won;
    }
    return won;
}

// Sectors are owned by position in the status's racer list, which isn't necessarily mIndex, so the
// record first finds itself there. Unowned sectors hold -1 and can't match a position of 0 or
// more.
int GRacerInfo::GetSectorsClaimed() const {
    GRaceStatus* rs = GRaceStatus::fObj;
    int position = -1;
    for (int k = 0; rs && k < rs->GetRacerCount() && position < 0; ++k)
        if (rs->GetRacerInfo(k) == this) position = k;
    if (position < 0) return 0;
    int claimed = 0;
    for (unsigned s = 0; s < unsigned(GRaceStatus::kMaxSectors); ++s)
        if (rs->GetSectorOwner(s) == position) ++claimed;
    return claimed;
}

// The times go in by order of crossing and not by booth number; with the table full, further ones
// are dropped.
void GRacerInfo::NotifyTollboothCrossed(float timeRemaining) {
    if (mTollboothCount < 0 || mTollboothCount >= kMaxTollbooths) return;
    mTollboothTimes[mTollboothCount++] = timeRemaining;
}

// The comparison functions.

bool DefaultRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b) {
    const float ca = a.GetHudPctRaceComplete(), cb = b.GetHudPctRaceComplete();
    if (ca != 0.0f || cb != 0.0f) {
        if (ca != cb) return ca > cb;
    } else if (a.GetDistFromStart() != b.GetDistFromStart()) {
        return a.GetDistFromStart() < b.GetDistFromStart();
    }
    // The index settles what is still equal, the higher one in front, so two different racers
    // never tie here and a racer is never in front of itself.
    return a.GetIndex() > b.GetIndex();
}

// A time counts only if the racer has both finished and been timed, and such racers come before
// those without. Among the rest, progress decides.
bool RaceTimeRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b) {
    const unsigned timed = GRacerFinish::kFinished | GRacerFinish::kTimed;
    const bool ta = (a.GetFinishReason() & timed) == timed, tb = (b.GetFinishReason() & timed) == timed;
    if (ta && !tb) return true;
    if (!ta && tb) return false;
    if (ta && tb) return a.GetRaceTime() < b.GetRaceTime();
    return DefaultRacerInFrontComp(a, b);
}

bool TimeAttackRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b) {
    // Equality is tested first so that two racers without a lap, both at -1, are compared by race
    // time and progress and not by the tests for a missing lap.
    if (a.GetBestLapTime() == b.GetBestLapTime()) return RaceTimeRacerInFrontComp(a, b);
    if (b.GetBestLapTime() <= 0.0f) return true;
    if (a.GetBestLapTime() <= 0.0f) return false;
    return a.GetBestLapTime() < b.GetBestLapTime();
}

// At the start all the sums are 0, so the fallback ranks the field until the first trap is passed.
// The wheelie and points comparisons below work the same way.
bool RiredTrapRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b) {
    const float sa = a.GetRiredTrapSpeedSum(), sb = b.GetRiredTrapSpeedSum();
    if (sa == sb) return RaceTimeRacerInFrontComp(a, b);
    return sa > sb;
}

bool DragWheelieRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b) {
    if (a.GetWheelieDistance() == b.GetWheelieDistance()) return RaceTimeRacerInFrontComp(a, b);
    return a.GetWheelieDistance() > b.GetWheelieDistance();
}

bool DriftAndSectorShootoutRacerInFrontComp(const GRacerInfo& a, const GRacerInfo& b) {
    if (a.GetPoints() == b.GetPoints()) return RaceTimeRacerInFrontComp(a, b);
    return a.GetPoints() > b.GetPoints();
}
