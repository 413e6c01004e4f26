// The opponents' dynamic target times when a race starts, and the drift
// scoring factor of the players' cars.
#include "foundation/math/bmath.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "platform/os_report.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

#include <cstring>

namespace {
// Both ends count, so 19 to 21 takes in three race types.
bool Between(int t, int low, int high) { return t >= low && t <= high; }

// Never returns null, because the caller hands the result straight to strcmp.
const char* CurrentEventID(const GRaceStatus& rs) {
    GRaceParameters* race = rs.GetRaceParameters();
    const char* id = race ? race->GetEventID() : nullptr;
    return id ? id : "";
}
} // namespace

void GRaceStatus::EstimateLapTimesForAllRacers() {
    for (int k = 0; k < mRacerCount; ++k) {
        GRacerInfo& r = mRacers[k];
        r.EstimateRacerLapTimes();
        OSReport("race set-up: racer %d \"%s\" estimated first lap %.1f s, later lap %.1f s\n", k,
                 r.GetName() != nullptr ? r.GetName() : "", double(r.GetFirstLapEstimate()),
                 double(r.GetFollowingLapEstimate()));
    }
}

void GRaceStatus::SetTargetTimesForAllRacers() { SetTargetTimesForAllRacers(GTargetTimeTuning::Load()); }

// Sets each opponent's target as its estimated time less a percentage of a base time. The
// percentage comes from the hub's range, the car's performance level and a shift for the race
// mode, which an override may replace. Events with heats are left alone.
void GRaceStatus::SetTargetTimesForAllRacers(const GTargetTimeTuning& tuning) {
    if (GEvent* event = GEvent::Get(); event && event->GetNumHeats() != 0) return;
    const int type = GetRaceType();
    // These types get a target of zero and none of the work below, so of the range 16 to 22 only
    // 16 to 18 and 22 go on.
    if (Between(type, 19, 21) || Between(type, 23, 31)) {
        GOpponentManager& opponents = GOpponentManager::Get();
        for (int i = 0; i < opponents.GetCount(); ++i) opponents.GetOpponent(i)->SetDynamicTargetTime(0.0f);
        return;
    }
    const bool timeAttack = Between(type, 12, 14);
    const int laps = mRaceParameters ? mRaceParameters->GetNumLaps() : mFigures.mNumLaps;
    const bool hasHub = GRaceTuning::HasCurrentHub();
    const int difficulty = GRaceTuning::CurrentHubDifficulty();
    for (int k = 0; k < mRacerCount; ++k) {
        GRacerInfo& r = mRacers[k];
        GOpponent* o = r.GetOpponent();
        if (!o) continue;
        // Estimated afresh here, so the result does not depend on EstimateLapTimesForAllRacers
        // having run.
        r.EstimateRacerLapTimes();
        float estimate = r.GetFirstLapEstimate();
        // A time attack is measured over one later lap. Other races add up: a first lap of 95 s
        // and later laps of 90 s make 275 s over three laps. With no lap count the first lap
        // stands alone.
        if (timeAttack)
            estimate = r.GetFollowingLapEstimate();
        else if (laps >= 1)
            estimate = r.GetFirstLapEstimate() + float(laps - 1) * r.GetFollowingLapEstimate();

        float minDelta = 0.0f, maxDelta = 0.0f, shift = 0.0f;
        // The order matters: the hub's range first, then the mode's shift, then the override,
        // which replaces what the first two have set.
        GetDelta(tuning, hasHub, difficulty, o, minDelta, maxDelta);
        CheckForModeOverride(tuning, o, shift);
        CheckForTargetTimeOverride(tuning, o, minDelta, maxDelta, shift);

        // Equal stock and top levels leave no range to place the car in: the bottom of it.
        const float p0 = o->GetPerformanceLevel(0), p2 = o->GetPerformanceLevel(2), p1 = o->GetPerformanceLevel(1);
        float f = 0.0f;
        if (p2 > p0) {
            // Holding the level between its two limits keeps f within 0 to 1, so the car never
            // leaves the range.
            const float held = p1 < p0 ? p0 : (p1 > p2 ? p2 : p1);
            f = (held - p0) / (p2 - p0);
        }
        // Levels of 2 and 6 with the car at 3 give f = 0.25. A range of 4 to 8 then gives 5, and a
        // shift of 1 makes it 6.
        const float delta = minDelta + f * (maxDelta - minDelta) + shift;

        float base;
        if (Between(type, 16, 22)) {
            base = tuning.mDragBaseTime;
        } else {
            base = tuning.mBaseTime + (GetRaceLength() / 1000.0f) * tuning.mBaseTimePerKm;
            // The estimate covers one lap in a time attack, so the base time is cut down to one
            // lap as well.
            if (timeAttack && laps > 0) base /= float(laps);
        }
        // An estimate of 275 s, a base of 190 s and a delta of 6 give 263.6 s. A negative delta
        // makes the target slower than the estimate.
        o->SetDynamicTargetTime(estimate - base * delta / 100.0f);

        if (Between(type, 9, 11)) {
            int first = 255, second = 255;
            if (!o->IsLocalHuman()) {
                // Two sectors are drawn for a different cut. If both draws name the same one, the
                // factor is still applied only once.
                first = bRandom(4);
                second = bRandom(4);
            }
            for (int i = 0; i < kMaxSectors; ++i) {
                const float target = r.GetSectorDynamicTargetTime(i);
                // A sector without a positive target has nothing to tighten.
                if (!(target > 0.0f)) continue;
                // The cut is taken off directly and is not a share of the sector's time: a delta
                // of 6 at 50 percent takes off 3, and a random factor of 150 makes that 4.5.
                float cut = delta * float(tuning.mSectorTighteningPercent) / 100.0f;
                if (i == first || i == second) cut = cut * tuning.mRandomSectorFactorPercent / 100.0f;
                r.SetSectorDynamicTargetTime(i, target - cut);
            }
        }
    }
}

// Picks the range by difficulty, from the tables for types 9 to 11 or the hub's. Without a hub the
// first entry is used, and the player's own table is not.
void GRaceStatus::GetDelta(const GTargetTimeTuning& tuning, bool hasHub, int difficulty, const GOpponent* opponent,
                           float& minDelta, float& maxDelta) const {
    const float* mins = tuning.mHubMin;
    const float* maxs = tuning.mHubMax;
    if (Between(GetRaceType(), 9, 11)) {
        const bool human = hasHub && opponent && opponent->IsLocalHuman();
        mins = human ? tuning.mSSPlayerMin : tuning.mSSAIMin;
        maxs = human ? tuning.mSSPlayerMax : tuning.mSSAIMax;
    }
    if (!hasHub) difficulty = 0;
    // The outputs are left as they came in; the caller starts them at zero.
    if (difficulty < 0 || difficulty > 3) return;
    minDelta = mins[difficulty];
    maxDelta = maxs[difficulty];
}

// Race types outside these groups keep the caller's shift. The extra drag shift needs a hook that
// answers no for the car; an unset hook adds nothing.
void GRaceStatus::CheckForModeOverride(const GTargetTimeTuning& tuning, const GOpponent* opponent,
                                       float& shift) const {
    const int type = GetRaceType();
    if (Between(type, 16, 22)) {
        shift = tuning.mDragShift;
        const u32 key = opponent ? opponent->GetVehicleKey() : 0;
        if (gRaceResultCalls.mHasNitrous && !gRaceResultCalls.mHasNitrous(key)) shift += tuning.mDragNoNOSShift;
    } else if (Between(type, 0, 5)) {
        shift = tuning.mRiredChallengeShift;
    } else if (Between(type, 12, 14)) {
        shift = tuning.mTimeAttackShift;
    }
}

// The first entry that matches ends the search, so the order of the table decides between several.
void GRaceStatus::CheckForTargetTimeOverride(const GTargetTimeTuning& tuning, const GOpponent* opponent,
                                             float& minDelta, float& maxDelta, float& shift) const {
    const char* eventID = CurrentEventID(*this);
    const u32 vehicle = opponent ? opponent->GetVehicleKey() : 0;
    for (int i = 0; i < tuning.mNumOverrides; ++i) {
        const GTargetTimeTuning::Override& o = tuning.mOverrides[i];
        const bool namesEvent = o.mEventID[0] != '\0';
        const bool sameEvent = namesEvent && std::strcmp(o.mEventID, eventID) == 0;
        bool match;
        // An entry that names an event must match on both event and vehicle when the vehicle is
        // known. One without an event matches on the vehicle alone.
        if (namesEvent && vehicle != 0)
            match = o.mVehicleKey == vehicle && sameEvent;
        else
            match = (vehicle != 0 && o.mVehicleKey == vehicle) || sameEvent;
        if (!match) continue;
        // Zero means not given, and the range is replaced only when both of its ends are given.
        if (o.mMinDelta != 0.0f && o.mMaxDelta != 0.0f) {
            minDelta = o.mMinDelta;
            maxDelta = o.mMaxDelta;
        }
        // Replaces the mode's shift and does not add to it.
        if (o.mShift != 0.0f) shift = o.mShift;
        return;
    }
}

// Players without a car or a rating are left out of the count as well as the sum, so they do not
// pull the average down.
float GRaceStatus::GetAveragePlayerPerformance() const {
    if (!gRaceResultCalls.mPlayerCarRating) return 0.0f;
    float sum = 0.0f;
    int count = 0;
    for (IPlayer* p : IPlayer::GetList(PLAYER_ALL)) {
        ISimable* car = p->GetSimable();
        float rating = 0.0f;
        if (!car || !gRaceResultCalls.mPlayerCarRating(car, GetAppropriatePerformanceType(),
                                                       GetAppropriateBlueprintType(), rating))
            continue;
        sum += rating;
        ++count;
    }
    return count > 0 ? sum / float(count) : 0.0f;
}

// The drift update reads this factor while scoring. Racers that are not player cars are set back
// to 1, so no factor from an earlier race stays.
void GRaceStatus::SetDriftScoringFactorBasedOnPerformance() {
    if (!Between(GetRaceType(), 23, 31)) return;
    for (int i = 0; i < mRacerCount; ++i) {
        GRacerInfo& r = mRacers[i];
        float factor = 1.0f;
        const ISimable* car = r.GetSimable();
        const GOpponent* o = r.GetOpponent();
        float a = 0.0f, b = 0.0f;
        // A car whose data lacks the factors scores as any other.
        if (car && car->IsPlayer() && o &&
            GRaceTuning::ReadCarVehiclePair(o->GetVehicleKey(), RaceTuningKeys::kVehicleDriftFactor, a, b)) {
            const float t = GRaceTuning::Ramp(o->GetPerformanceLevel(1), o->GetPerformanceLevel(0),
                                              o->GetPerformanceLevel(2));
            // Runs from a to b as t goes from 0 to 1: with 1.0 and 1.5, a t of 0.4 gives 1.2.
            factor = a + t * (b - a);
        }
        r.SetDriftScoreFactor(factor);
    }
}
