// Settling results by race kind: the extrapolation of a racer still underway,
// the zeroing of a wrecked car's result, the statistics pre-pass and the lap
// estimate the target times start from. Random draws come from the default
// generator, in the order given here, so a seeded run repeats.
#include "foundation/math/bmath.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/race_tuning.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cmath>

namespace {

int ResolutionRaceType() {
    const GRaceStatus* rs = GRaceStatus::fObj;
    return rs && rs->HasCurrentRace() ? rs->GetRaceType() : -1;
}
// low <= code < high; false without a race.
bool InGroup(int low, int high) {
    const int t = ResolutionRaceType();
    return t >= 0 && t >= low && t < high;
}

int Difficulty() {
    const int d = GRaceTuning::CurrentHubDifficulty();
    return d < 0 || d > 3 ? 0 : d;
}

using GRaceTuning::Clamp;

float RaceLengthMeters() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return 0.0f;
    if (GRaceParameters* race = rs->GetRaceParameters()) return race->GetRaceLengthMeters();
    return rs->GetRaceLength();
}

int RaceLaps() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return 0;
    if (GRaceParameters* race = rs->GetRaceParameters()) return race->GetNumLaps();
    return rs->GetRaceFigures().mNumLaps;
}

bool OnlineIntended() { return gRaceResultCalls.mIsOnlineIntended && gRaceResultCalls.mIsOnlineIntended(); }

} // namespace

unsigned GRacerInfo::ResolveRace(int table, unsigned r) {
    if (table < 0 || table > 1) return r;
    ResolveOp* ops = mResolveOps[table];
    if (InGroup(6, 16) || InGroup(0, 3)) {
        r = (this->*ops[0])(r);
        if (InGroup(12, 15) && (r & (GRacerFinish::kFinished | GRacerFinish::kForced)) == 0 && mBestLapTime < 0.0f)
            r = GRacerFinish::kForcedEnd;
    } else if (InGroup(16, 19)) {
        r = (this->*ops[1])(r);
    } else if (InGroup(19, 22)) {
        r = (this->*ops[2])(r);
    } else if (InGroup(23, 32)) {
        r = (this->*ops[3])(r);
    } else if (table == kExtrapolationTable && InGroup(3, 6)) {
        // A top-speed race ranks by its trap speeds and has no extrapolation
        // of its own, but its results still show each racer's time: left on
        // the race clock, every racer made up at the player's finish would
        // show the player's.
        r = ExtrapolateTime(r);
    }
    return r;
}

namespace {
// A wrecked car of an offline race ends in a crash.
bool Wrecked(const GOpponent* o) { return o && !OnlineIntended() && o->GetDamageSeverity() == 4; }
} // namespace

unsigned GRacerInfo::ZeroTime(unsigned r) {
    if (!Wrecked(mOpponent)) return r;
    mRaceTimer.SetTime(0.0f);
    return GRacerFinish::kTotalled;
}

unsigned GRacerInfo::ZeroDragTime(unsigned r) { return ZeroTime(r); }

unsigned GRacerInfo::ZeroDragWheelie(unsigned r) {
    if (!Wrecked(mOpponent)) return r;
    mPoints = 0.0f;
    mWheelieDistance = 0.0f;
    return GRacerFinish::kTotalled;
}

unsigned GRacerInfo::ZeroDriftPoints(unsigned r) {
    if (!Wrecked(mOpponent)) return r;
    mPoints = 0.0f;
    return GRacerFinish::kTotalled;
}

unsigned GRacerInfo::ExtrapolateTime(unsigned r) {
    // No extrapolated racer beats the local human's normal finish: only the
    // first local human opponent is looked at.
    float reference = 0.0f;
    GOpponentManager& opponents = GOpponentManager::Get();
    for (int i = 0; i < opponents.GetCount(); ++i) {
        const GOpponent* o = opponents.GetOpponent(i);
        if (!o->IsLocalHuman()) continue;
        const GRacerInfo* human = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(o) : nullptr;
        if (human && human->GetFinishReason() == GRacerFinish::kCourseCompleted) reference = human->GetRaceTime();
        break;
    }
    const float t = mRaceTimer.GetTime();
    const float c = mPctRaceComplete;
    float estimate, spread;
    if (c > 10.0f) {
        estimate = t / (0.01f * c);
        spread = 100.0f - c < 5.0f ? 100.0f - c : 5.0f;
    } else {
        estimate = mOpponent ? mOpponent->GetDynamicTargetTime() : 0.0f;
        spread = 5.0f;
        // A race run as an event sets no target times. The racer's own lap
        // estimates stand in: with none, a racer short of a tenth of the race
        // would be given a finish in 0 s, ahead of every racer that drove on.
        if (!(estimate > 0.0f)) {
            const int laps = RaceLaps();
            estimate = mLapEstimates[0] + float(laps > 1 ? laps - 1 : 0) * mLapEstimates[1];
            if (InGroup(12, 14)) estimate = mLapEstimates[1];
        }
    }
    // A target below 0 (a race run without lap estimates) would turn the
    // spread around and let the result fall below the human's finish.
    if (estimate < 0.0f) estimate = 0.0f;
    float half = estimate * spread / 100.0f * 0.5f;
    estimate = estimate + bRandom(estimate * spread / 100.0f) - half;
    if (estimate < reference) {
        // With no estimate at all the racer would tie the human's time (and
        // could rank ahead of it): it spreads after the human's time instead.
        if (!(half > 0.0f)) half = reference * spread / 100.0f * 0.5f;
        estimate = reference + bRandom(half);
    }
    mRaceTimer.SetTime(estimate);
    return r;
}

unsigned GRacerInfo::ExtrapolateDragTime(unsigned r) {
    if (!mOpponent) return r;
    const GResolveTuning tuning = GResolveTuning::Load();
    if (bRandom(100) < tuning.mDragFalseStartChance) {
        mRaceTimer.SetTime(0.0f);
        return GRacerFinish::kFalseStart;
    }
    const int blueprint = GRaceStatus::fObj ? GRaceStatus::fObj->GetAppropriateBlueprintType() : 0;
    float v = gRaceResultCalls.mTopSpeedMph ? gRaceResultCalls.mTopSpeedMph(mOpponent->GetVehicleKey(), blueprint) : 0.0f;
    v = v + bRandom(v * 0.0625f);
    mTopSpeed = 0.44702727f * v;
    return ExtrapolateTime(r);
}

unsigned GRacerInfo::ExtrapolateDragWheelie(unsigned r) {
    if (!mOpponent) return r;
    const GResolveTuning tuning = GResolveTuning::Load();
    const float base = tuning.mDragWheelieDistance[Difficulty()];
    const float p0 = mOpponent->GetPerformanceLevel(0), p1 = mOpponent->GetPerformanceLevel(1),
                p2 = mOpponent->GetPerformanceLevel(2);
    float factor = p1 > p0 ? p1 : p0;
    factor = factor < p2 ? factor : p2;
    factor = Clamp(factor, 0.1f, 1.0f);
    float w = base * factor;
    const float k = w * tuning.mDragWheelieSpread;
    w = w + bRandom(2.0f * k) - k;
    mWheelieDistance = w;
    mPoints = tuning.mMaxWheeliePoints * w / Clamp(RaceLengthMeters(), 400.0f, 1000.0f);
    // The distance ranks the field, but the results still show each racer's
    // time: left on the race clock, every racer made up at the player's finish
    // would show the player's.
    return ExtrapolateTime(r);
}

unsigned GRacerInfo::ExtrapolateDriftPoints(unsigned r) {
    if (!mOpponent) return r;
    const GResolveTuning tuning = GResolveTuning::Load();
    const float m = DriftScoring::GetMaxScoreScaled();
    float score = m * tuning.mDriftFactor[Difficulty()];
    const float range = m * float(tuning.mDriftRatingSpreadPercent) / 100.0f;
    float r3 = 0.0f, r4 = 0.0f;
    GRaceTuning::ReadCarVehiclePair(mOpponent->GetVehicleKey(), RaceTuningKeys::kVehicleClassRating, r3, r4);
    const float p0 = mOpponent->GetPerformanceLevel(0), p1 = mOpponent->GetPerformanceLevel(1),
                p2 = mOpponent->GetPerformanceLevel(2);
    const float t = GRaceTuning::Ramp(p1, p0, p2);
    const float rating = r3 + t * (r4 - r3);
    score = score - range * (1.0f - rating);
    const float k = m * tuning.mDriftSpread;
    score = score + bRandom(2.0f * k) - k;
    mPoints = std::ceil(score);
    // The rating is the one figure of the car in a made-up drift score: the
    // log tells it, so a field of alike-rated cars shows in a run.
    OSReport("drift result: \"%s\" rated %.3f (car levels %.3f, %.3f, %.3f; class ratings %.2f, %.2f), points %.0f\n",
             mName, double(rating), double(p0), double(p1), double(p2), double(r3), double(r4), double(mPoints));
    // Points rank the field, but the results still show each racer's time,
    // and equal points are ranked by it: left on the race clock, every racer
    // made up at the player's finish would show the player's time. It comes
    // from the racer's own completion and pace, as a made-up drag time does.
    return ExtrapolateTime(r);
}

void GRacerInfo::ExtrapolateFinish() {
    if (IsFinished() || !GetIsLocalRacer()) return;
    const float completion = mPctRaceComplete;
    const unsigned r = ResolveRace(kExtrapolationTable, GRacerFinish::kCourseCompleted);
    ReportMadeUpResult(completion);
    FinishRace(r);
    MNotifyRacerFinished(mSimable, static_cast<int>(r)).Enqueue(Verude::kPortGameplay, 0);
}

// A made-up result is only as good as the completion it grew from: the log
// tells it beside how far short of the line a navigator of its own finds the
// car, so a run shows when the two part.
void GRacerInfo::ReportMadeUpResult(float completion) const {
    const GRaceStatus* rs = GRaceStatus::fObj;
    ISimable* car = GetSimable();
    if (!rs || !car) return;
    const GRaceRoute& route = rs->GetRoute();
    const int laps = RaceLaps();
    float along = 0.0f;
    float shortBy = -1.0f;
    if (route.mRaceLength > 0.0f && GRace::GetRaceDistanceAtPoint(along, car->GetPosition())) {
        if (!rs->GetRaceFigures().mLooping) {
            shortBy = route.mRaceLength - along;
        } else if (route.mLapLength > 0.0f) {
            // Lap distances count from the line; laps not yet begun add whole laps.
            const int left = laps - 1 - mLapsCompleted;
            shortBy = route.mLapLength - along + float(left > 0 ? left : 0) * route.mLapLength;
        }
    }
    OSReport("race result: \"%s\" made up at %.2f %% of the race, %.1f m short of the line by the road, "
             "%d of %d lap(s) done, race %.2f s, best lap %.2f s\n",
             mName, double(completion), double(shortBy), mLapsCompleted, laps, double(mRaceTimer.GetTime()),
             double(mBestLapTime));
}

void GRacerInfo::PrePassStatistics() {
    mPrePassRaceTime = mRaceTimer.GetTime();
    if (InGroup(19, 22)) {
        const GResolveTuning tuning = GResolveTuning::Load();
        mPoints = tuning.mMaxWheeliePoints * mWheelieDistance / Clamp(RaceLengthMeters(), 400.0f, 1000.0f);
    }
}

void GRacerInfo::EstimateRacerLapTimes() {
    mLapEstimates[0] = mLapEstimates[1] = 0.0f;
    const GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || !rs->HasCurrentRace() || !gRaceResultCalls.mEstimateLapTimes) return;
    ISimable* car = GetSimable();
    if (!UCOM::QueryInterface<IVehicle>(car)) return;
    // The estimator may know more sectors than the record keeps: the rest are dropped.
    constexpr int kMaxEstimatedSectors = 16;
    float sectors[kMaxEstimatedSectors] = {};
    int count = 0;
    if (!gRaceResultCalls.mEstimateLapTimes(car, mLapEstimates[0], mLapEstimates[1], sectors, kMaxEstimatedSectors,
                                            count))
        return;
    if (count > kMaxEstimatedSectors) count = kMaxEstimatedSectors;
    for (int i = 0; i < count && i < kSplits; ++i) mSectorTargetTimes[i] = sectors[i];
}

namespace {
const GILocalHumanOpponent* LocalHumanOf(GOpponent* opponent) {
    return opponent ? UCOM::QueryInterface<GILocalHumanOpponent>(opponent) : nullptr;
}
} // namespace

void GRacerInfo::FillHeatStats(GRacerHeatStats& out) const {
    const GILocalHumanOpponent* human = LocalHumanOf(mOpponent);
    out.mRank = mRanking;
    out.mPlayerIndex = human ? human->GetPlayerIndex() : -1;
    out.mClassGroup = mClassGroup & 0xFF;
    out.mResult = mRaceResult;
    out.mPoints = mPoints;
    out.mTime = mRaceTimer.GetTime();
    out.mFinishReason = mFinishReason;
}

void GRacerInfo::CalculateStatistics() {
    GRacerHeatStats stats{};
    FillHeatStats(stats);
    GRacerPoints points{};
    GEvent::CalculatePoints(mOpponent, &points, &stats, GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr);
    mEventPoints = points.mEventBonus;
    if (const GILocalHumanOpponent* human = LocalHumanOf(mOpponent))
        MNotifyPlayerRanking(human->GetPlayerIndex(), mRanking).Enqueue(Verude::kPortGameplay, 0);
}

void GRacerInfo::StoreStatistics() {
    if (!GEvent::Exists()) return;
    GRacerHeatStats stats{};
    FillHeatStats(stats);
    GEvent::Get()->Store(mOpponent, &stats);
}
