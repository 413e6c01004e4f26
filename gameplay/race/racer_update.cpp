// The racer's tick: completion, distance and speeds, drag figures, airtime,
// wheelies and the wreck sequence; the splits and the time-ahead estimate.
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"

#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/chassis.h"
#include "sim/iface/powertrain.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_network.h"

#include <cmath>

namespace {
// Miles per hour and feet in metres (per second).
const float kMph70 = 31.2921f;
const float kMph150 = 67.05450f;
const float kMph60 = 26.8218f;
const float kMph100 = 44.703f;
const float kSixtyFeet = 18.287954f;
const float kEighthMileMetres = 201.16750f;
const float kQuarterMileMetres = 402.33500f;
const float kPi = 3.14159265358979f;

// A NaN passes through unchanged, since both comparisons fail on it.
float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The road's way at a drifting car, for the scorer's wrong-way test: one
// navigator placed afresh each tick, so nothing is allocated per frame.
bool RoadDirectionAt(const UMath::Vector3& position, const UMath::Vector3& velocity, UMath::Vector3& out) {
    // The navigator is shared by all callers and keeps its state between calls, so only one caller
    // at a time may use this function.
    static WRoadNav sNav;
    const float speed = UMath::fpu::Length(velocity);
    // A standing car has no heading to place the navigator by. The negated test also turns away a
    // NaN speed, and out is then left untouched.
    if (!(speed > 0.0f)) return false;
    const UMath::Vector3 heading{velocity.x / speed, velocity.y / speed, velocity.z / speed};
    sNav.fNavType = WRoadNav::kTypeDirection;
    sNav.SetPathType(WRoadNav::kPathPlayer);
    sNav.fRaceFilter = WRoadNetwork::fValidRaceFilter;
    sNav.InitAtPoint(position, heading, false, 1.0f);
    if (!sNav.fValid) return false;
    out = sNav.fForwardVector;
    return true;
}

// Takes the factor of the first local player in the racer table. With no local player the result
// is 1, which leaves a score unscaled.
float FirstLocalPlayerDriftFactor(const GRaceStatus* status) {
    GRaceStatus* rs = const_cast<GRaceStatus*>(status);
    for (int i = 0; i < rs->GetRacerCount(); ++i)
        if (const GRacerInfo* r = rs->GetRacerInfo(i); r && r->GetIsLocalPlayer()) return r->GetDriftScoreFactor();
    return 1.0f;
}
} // namespace

// Runs one tick in a fixed order: timers, wreck sequence, drift score, speed and distance figures,
// completion, airtime and wheelies. Later steps use what earlier ones stored, such as mTopSpeed
// for the 0 to 60 time and mPctRaceComplete for the time table.
void GRacerInfo::Update(float dt) {
    // Comes before the car check, so the callback timers keep running for a racer that has no car.
    UpdateCallbackTimers(dt);
    ISimable* car = GetSimable();
    if (!car) return;

    UMath::Vector3 v, w;
    car->GetLinearVelocity(v);
    car->GetAngularVelocity(w);
    const float speed = UMath::fpu::Length(v);
    const float spin = UMath::fpu::Length(w);
    IRigidBody* body = car->GetRigidBody();
    if (body) {
        UMath::Vector3 up;
        body->GetUpVector(up);
        // Holds the race time of the latest tick spent upside down, not a length of time.
        if (up.y < 0.0f) mUpsideDownTime = mRaceTimer.GetTime();
    }

    // The wreck has two stages. The totalled timer runs until the car has settled, then the wreck
    // timer runs for two seconds, and then the messages go out. A racer that is not human passes
    // through both stages in a single tick.
    if (mTotalledTimer.IsRunning() || mWreckTimer.IsRunning()) {
        const bool human = GetIsHuman();
        const float t = mTotalledTimer.GetTime();
        // The car counts as settled after at least 3 s, once it has nearly stopped moving and
        // turning, or after 20 s whatever it does. A car still rolling at 5 s waits; one at rest
        // at 5 s is done.
        const bool done = t >= 3.0f && (t >= 20.0f || (speed < 0.3f && spin < 0.3f));
        if ((done && mTotalledTimer.IsRunning()) || !human) {
            // The reset makes t zero on later ticks, so this stage cannot restart the wreck timer
            // while that runs.
            mTotalledTimer.Stop();
            mTotalledTimer.Reset(0.0f);
            mWreckTimer.Start();
        }
        if (mWreckTimer.GetTime() >= 2.0f || !human) {
            mWreckTimer.Stop();
            mWreckTimer.Reset(0.0f);
            // Both timers were cleared just above, so the two messages are queued once for each
            // wreck.
            MNotifyRacerFinished(mSimable, static_cast<int>(GRacerFinish::kTotalled)).Enqueue(Verude::kPortGameplay, 0);
            MNotifyVehicleDestroyed(mSimable).Enqueue(Verude::kPortGameplay, 0);
            return;
        }
    }
    // From here on a finished racer is frozen: distance, drag figures, completion and airtime keep
    // their final values.
    if (IsFinished()) return;

    // The time counts only an unbroken stretch of wrong-way driving, as one tick the right way
    // returns it to zero. An unset hook counts as the right way.
    if (gRaceAICalls.mIsFacingWrongWay && gRaceAICalls.mIsFacingWrongWay(car))
        mWrongWayTime += dt;
    else
        mWrongWayTime = 0.0f;

    const GRaceStatus* status = GRaceStatus::fObj;
    if (!status) return;
    const int type = status->GetRaceType();

    // The drift score is taken only from player cars, in race types 23 to 31, while the race is
    // on.
    if (car->IsPlayer() && type >= 23 && type <= 31 && status->IsRacing()) {
        DriftCarSample sample;
        sample.mPosition = car->GetPosition();
        if (body) body->GetForwardVector(sample.mForward);
        sample.mSpeed = speed;
        sample.mRoadDirectionValid = RoadDirectionAt(sample.mPosition, v, sample.mRoadDirection);
        const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
        sample.mSlip = vehicle ? vehicle->GetSlipAngle() : 0.0f;
        if (const IChassis* chassis = UCOM::QueryInterface<IChassis>(car)) {
            sample.mHasChassis = true;
            sample.mWheels = int(chassis->GetNumWheels());
            sample.mWheelsOnBand = int(chassis->GetNumWheelsOnBand());
        }
        if (GRaceParameters* race = status->GetRaceParameters())
            sample.mWheelsAllowedOffTrack = race->GetWheelsAllowedOffTrack();
        // Completion is refreshed further down, so this reads last tick's value. The limit is 0.1
        // on a scale of 0 to 100, which makes a car that has barely left the start count as
        // behind.
        sample.mBehindProgress = IsPctRaceCompleteBelowHighWaterMark() || mPctRaceComplete < 0.1f;
        // The AI interface is asked of the vehicle first and of the car itself only when that
        // gives nothing.
        const IVehicleAI* ai = vehicle ? vehicle->GetAIVehiclePtr() : nullptr;
        if (!ai) ai = UCOM::QueryInterface<IVehicleAI>(car);
        sample.mHasAI = ai != nullptr;
        sample.mAIPctComplete = ai ? ai->GetPercentRaceComplete() : 0.0f;
        if (const IEngine* engine = UCOM::QueryInterface<IEngine>(car)) sample.mNOSEngaged = engine->IsNOSEngaged();
        sample.mScoreFactor = FirstLocalPlayerDriftFactor(status);
        sample.mCar = car;
        mDriftScoring.UpdateScore(dt, sample, mWrongWayTime > 0.0f);
        mPoints = mDriftScoring.GetCurrentTotalScoreScaled();
    }
    if (const IEngine* engine = UCOM::QueryInterface<IEngine>(car)) {
        // Flow rate times dt adds up the amount used, not the time the system was engaged.
        if (engine->IsNOSEngaged()) mNOSUsed += dt * engine->GetNOSFlowRate();
    }
    if (mState == kStateRacing && speed > mTopSpeed) mTopSpeed = speed;
    // A car a cinematic moves (the intro drives the field onto the grid) is
    // not driven: counted, every drag racer would have jumped the start.
    const IVehicle* driven = UCOM::QueryInterface<IVehicle>(car);
    // Speeds up to 0.2 m/s are left out, so that the small movements of a standing car do not add
    // up to distance.
    if (speed > 0.2f && !(driven != nullptr && driven->IsAnimating())) mDistDriven += speed * dt;
    mUpdatedTime += dt;

    // The 70 to 150 measurement has three phases: 0 waits for 70 mph, 1 is timing, 2 is done.
    // Falling to 70 or below returns it to 0, so a car that drops from 120 to 65 starts again from
    // nothing.
    if (speed <= kMph70) {
        m70To150Phase = 0;
        m70To150Elapsed = 0.0f;
    }
    // At exactly 70 mph the block above has just cleared the phase, and this line starts it again,
    // so timing begins on the last tick spent at that speed.
    if (speed >= kMph70 && m70To150Phase == 0) m70To150Phase = 1;
    if (speed >= kMph150 && m70To150Phase == 1) {
        m70To150Phase = 2;
        if (m70To150Elapsed > mDrag[k70To150]) mDrag[k70To150] = m70To150Elapsed;
        m70To150Elapsed = 0.0f;
    }
    // On the tick that reaches 150 mph the phase is already 2, so that tick's dt is not added.
    if (m70To150Phase == 1) m70To150Elapsed += dt;

    const float raceTime = mRaceTimer.GetTime();
    // In the figures from here to the 0 to 100 time, zero means not yet taken. Each is stamped
    // with the race time once and then kept.
    if (mDrag[kGearEngaged] == 0.0f && mState == kStateRacing) {
        if (const ITransmission* gearbox = UCOM::QueryInterface<ITransmission>(car)) {
            if (gearbox->IsClutchEngaged() && gearbox->GetGear() != 1) mDrag[kGearEngaged] = raceTime;
        }
    }
    if (mDrag[kSixtyFoot] == 0.0f && mDistDriven >= kSixtyFeet) mDrag[kSixtyFoot] = raceTime;
    if (mDrag[kEighthMile] == 0.0f && mDistDriven >= kEighthMileMetres) mDrag[kEighthMile] = raceTime;
    if (mDrag[kQuarterMile] == 0.0f && mDistDriven >= kQuarterMileMetres) mDrag[kQuarterMile] = raceTime;
    if (mState == kStateRacing) {
        // Tests the top speed rather than the current one. Since mTopSpeed grows only while racing
        // and was updated above, a figure is stamped on the very tick the speed is first reached.
        if (mDrag[kZeroTo60] == 0.0f && mTopSpeed >= kMph60) mDrag[kZeroTo60] = raceTime;
        if (mDrag[kZeroTo100] == 0.0f && mTopSpeed >= kMph100) mDrag[kZeroTo100] = raceTime;
    }

    // Must run before percent is read, or the time table would be filled from last tick's
    // completion.
    UpdatePctComplete();
    // The fraction is cut off, so 41.9 uses entry 41. Each tick spent in the same percent
    // overwrites the entry, which leaves the last time the racer was there.
    const int percent = static_cast<int>(mPctRaceComplete);

    const IChassis* chassis = UCOM::QueryInterface<IChassis>(car);
    if (chassis) {
        // Only a car with no wheel at all on the ground is airborne, and a single touch ends the
        // jump. The longest jump is raised while still in the air, so it needs no landing to
        // count.
        if (chassis->GetNumWheelsOnGround() == 0) {
            mAirtime += dt;
            if (mAirtime > mLongestAirtime) mLongestAirtime = mAirtime;
        } else {
            mAirtime = 0.0f;
        }
    }
    // A racer at exactly 100 % writes the last entry, which the table holds.
    mTimeAtPercent[percent < 0 ? 0 : (percent > kPercentEntries - 1 ? kPercentEntries - 1 : percent)] = raceTime;

    if (type >= 19 && type <= 21 && mState >= kStateRacing && body) {
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        // The nose's height on the unit forward vector is the sine of the pitch. Dividing by a
        // full turn and multiplying by 360 gives degrees: 0.5 becomes 30.
        const float pitch = std::asin(forward.y) * (1.0f / (2.0f * kPi)) * 360.0f;
        // A raised nose alone could be a slope, so wheels 0 and 1 must also carry no load.
        const bool wheeling =
            pitch > 1.0f && chassis && chassis->GetCompression(0) == 0.0f && chassis->GetCompression(1) == 0.0f;
        const UMath::Vector3& position = body->GetPosition();
        // The first tick only sets the reference point; distance starts to add up from the next
        // one.
        if (wheeling && !mInWheelie) {
            mInWheelie = 1;
            mWheelieReference = position;
            MWheelieStart(car->GetOwnerHandle()).Enqueue(Verude::kPortGameplay, 0);
        } else if (wheeling) {
            // mWheelieEnded is set when a wheelie ends, so with the tweak on, later wheelies still
            // send their messages but add no distance.
            if (!(mWheelieEnded && Tweak_DragWheelieOnlyCountFirstWheelie)) {
                UMath::Vector3 d = {position.x - mWheelieReference.x, position.y - mWheelieReference.y,
                                    position.z - mWheelieReference.z};
                // Summing the short steps between ticks follows the path driven, where a single
                // line from start to end would cut its curves.
                mWheelieDistance += UMath::fpu::Length(d);
                mWheelieReference = position;
            }
        } else if (mInWheelie) {
            mInWheelie = 0;
            mWheelieEnded = 1;
            MWheelieEnd(car->GetOwnerHandle()).Enqueue(Verude::kPortGameplay, 0);
        }
    }
}

// Finds the distance left to the next checkpoint, from the navigation position or else from the
// path, and works out lap and race completion by adding up the segments before it.
void GRacerInfo::UpdatePctComplete() {
    ISimable* car = GetSimable();
    if (!car) return;
    GRaceStatus* status = GRaceStatus::fObj;
    mDistToNextCheck = 0.0f;
    int next = mCheckpointIndex;
    bool found = false;
    unsigned short segmentWord = 0, parameter = 0;
    if (bEnableDAT && gRaceAICalls.mDriveToNavCookie && car->GetRigidBody() &&
        gRaceAICalls.mDriveToNavCookie(car, segmentWord, parameter)) {
        float distance = 0.0f;
        if (GRace::GetRaceDistanceAtNavCookie(distance, segmentWord, parameter)) {
            // May move next to another segment than mCheckpointIndex, and the sums below then use
            // that segment.
            mDistToNextCheck = CalcDistToNextCheck(distance, &next);
            found = true;
        }
    }
    if (!found && gRaceAICalls.mPathDistanceRemaining) {
        const float d = gRaceAICalls.mPathDistanceRemaining(car);
        // A negative distance is not taken, which leaves the zero that stands for unknown.
        if (d >= 0.0f) mDistToNextCheck = d;
    }
    if (status) {
        const GRaceRoute& route = status->GetRoute();
        const float length = route.mRaceLength;
        if (length > 0.0f && route.mSegmentCount > 0) {
            int laps = mLapsCompleted;
            if (status->GetRaceFigures().mLooping && laps > 0 && next == 0 && route.mCheckpointCount > 0 &&
                route.mSegmentCount - next == 2)
                --laps;
            // The first lap has a length of its own. With a first lap of 1200 m, later laps of
            // 1000 m and a race of 3200 m, two laps done and 500 m into the third give 2700 m:
            // 84.4 percent of the race and 50 of the lap.
            float done = laps > 0 ? route.mFirstLapLength : 0.0f;
            if (laps > 1) done += static_cast<float>(laps - 1) * route.mLapLength;
            float lapDone = 0.0f;
            for (int s = 0; s < next && s < route.mSegmentCount; ++s) lapDone += status->GetSegmentLength(s, laps);
            // With no known distance the percentages keep their last values instead of dropping.
            if (mDistToNextCheck != 0.0f && next >= 0 && next < route.mSegmentCount) {
                lapDone += status->GetSegmentLength(next, laps) - mDistToNextCheck;
                done += lapDone;
                const float lapLength = laps == 0 ? route.mFirstLapLength : route.mLapLength;
                mPctLapComplete = lapLength > 0.0f ? 100.0f * Clamp01(lapDone / lapLength) : 100.0f;
                mPctRaceComplete = 100.0f * Clamp01(done / length);
                if (mPctRaceComplete > mPctHighWater) mPctHighWater = mPctRaceComplete;
            }
        }
        const UMath::Vector3& start = status->GetRaceFigures().mStartPosition;
        const UMath::Vector3& p = car->GetPosition();
        // Measured on the ground plane, so height differences do not count.
        const float dx = p.x - start.x, dz = p.z - start.z;
        mDistFromStart = std::sqrt(dx * dx + dz * dz);
    }
}

// Turns a distance along the route into the distance left in the segment it falls in, and stores
// that segment's index. Segments of 300, 400 and 500 m and a distance of 450 m give segment 1 with
// 250 m left. When no segment fits, the result is 0 and the index stays as it was.
float GRacerInfo::CalcDistToNextCheck(float d, int* segment) const {
    const GRaceStatus* status = GRaceStatus::fObj;
    if (!status) return 0.0f;
    const GRaceRoute& route = status->GetRoute();
    const int n = route.mSegmentCount;
    if (!status->GetRaceFigures().mLooping) {
        for (int i = 0; i < n; ++i) {
            const float r = route.mSegmentLengths[i] - d;
            if (r >= 0.0f) {
                *segment = i;
                return r;
            }
            d = -r;
        }
        return 0.0f;
    }
    // The distance is brought within one lap; the length test keeps fmod from dividing by zero.
    if (route.mLapLength > 0.0f) d = std::fmod(d, route.mLapLength);
    // Further than the checkpoint it is heading for: the car is still at the
    // end of the lap before, short of the line.
    if (mCheckpointIndex < route.mCheckpointCount && status->DATAtCheckpoint(mCheckpointIndex + 1) < d)
        d -= route.mLapLength;
    // The first lap may start elsewhere than the line. With a first lap of 900 m against 1000 m, a
    // distance of 250 m becomes 150 m since the start.
    if (mLapsCompleted == 0) d += route.mFirstLapLength - route.mLapLength;
    for (int i = 0; i < n - 1; ++i) {
        // The last entry holds the opening leg of later laps and entry 0 that of the first lap,
        // which is why the loop stops at n - 1. A distance of -50 m, short of the line, on a leg
        // of 300 m leaves 350 m.
        const float len = (i == 0 && mLapsCompleted > 0) ? route.mSegmentLengths[n - 1] : route.mSegmentLengths[i];
        const float r = len - d;
        if (r >= 0.0f) {
            *segment = i;
            return r;
        }
        d = -r;
    }
    return 0.0f;
}

// Stores at most one split a call, the highest one reached and still empty. A zero time marks an
// empty slot, and the ranking is the one held at that moment.
void GRacerInfo::UpdateSplits() {
    const float c = mPctRaceComplete;
    int slot = -1;
    if (c >= 80.0f && mSplitTimes[3] == 0.0f) slot = 3;
    else if (c >= 60.0f && mSplitTimes[2] == 0.0f) slot = 2;
    else if (c >= 40.0f && mSplitTimes[1] == 0.0f) slot = 1;
    else if (c >= 20.0f && mSplitTimes[0] == 0.0f) slot = 0;
    if (slot < 0) return;
    mSplitTimes[slot] = mRaceTimer.GetTime();
    mSplitRankings[slot] = mRanking;
}

namespace GRace {

// The result is positive when a is ahead. Close racers are compared by distance and speed, others
// by the times they passed the same percent. On failure the result is 0 and false.
bool EstimateTimeAhead(float& out, const GRacerInfo* a, const GRacerInfo* b) {
    out = 0.0f;
    const GRaceStatus* status = GRaceStatus::fObj;
    if (!a || !b || !status) return false;
    const int pa = static_cast<int>(a->GetHudPctRaceComplete());
    const int pb = static_cast<int>(b->GetHudPctRaceComplete());
    if (pa == 0 || pb == 0) return false;
    const int gapPct = pa > pb ? pa - pb : pb - pa;
    // A racer at 100 percent goes to the time table instead, however close the other is.
    if (gapPct <= 2 && pa <= 99 && pb <= 99) {
        const float gap =
            (a->GetHudPctRaceComplete() / 100.0f - b->GetHudPctRaceComplete() / 100.0f) * status->GetRaceLength();
        const GRacerInfo* behind = gap > 0.0f ? b : a;
        ISimable* car = behind->GetSimable();
        IRigidBody* body = car ? car->GetRigidBody() : nullptr;
        if (!body) return false;
        const float speed = body->GetRired();
        // The floor of 30 keeps a slow or standing car from giving a huge time. A gap of 50 m at
        // 20 gives 1.67 s, not 2.5 s.
        out = gap / (speed > 30.0f ? speed : 30.0f);
        return true;
    }
    // Both have passed the lower percent, so both have a time there. If b reached it at 100 s and
    // a at 90 s, a is 10 s ahead.
    const int i = pa < pb ? pa : pb;
    out = b->GetTimeAtPercent(i) - a->GetTimeAtPercent(i);
    return true;
}

} // namespace GRace
