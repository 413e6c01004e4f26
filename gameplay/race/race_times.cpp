// The race's timing tables: lap and checkpoint times per racer and the
// sector table of sector races. Scripts write them; the HUD and the post-race
// screens read them. Indices come from scripts, so every one is checked.
// The finish line's flare follows the field through the first lap.
#include "gameplay/race/race_status.h"

#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_parameters.h"
#include "platform/os_report.h"

namespace {
bool InRange(int i, int n) { return i >= 0 && i < n; }
} // namespace

// A call with a lap or racer outside the table is dropped silently. Lap and racer count from 0
// here, while the sector setters further down count from 1.
void GRaceStatus::SetLapTime(int lap, int racer, float seconds) {
    if (InRange(lap, kMaxTimedLaps) && InRange(racer, kMaxTimedRacers)) mLapTimes[lap][racer] = seconds;
}

void GRaceStatus::SetCheckpointTime(int lap, int checkpoint, int racer, float seconds) {
    if (InRange(lap, kMaxTimedLaps) && InRange(checkpoint, kMaxTimedCheckpoints) && InRange(racer, kMaxTimedRacers))
        mCheckpointTimes[lap][checkpoint][racer] = seconds;
}

float GRaceStatus::GetCheckpointTime(int lap, int checkpoint, int racer) const {
    if (!InRange(lap, kMaxTimedLaps) || !InRange(checkpoint, kMaxTimedCheckpoints) || !InRange(racer, kMaxTimedRacers))
        return 0.0f;
    return mCheckpointTimes[lap][checkpoint][racer];
}

// A time of 0 or less means the lap has no time yet, and the answer for a bad index reads the same
// way. The cumulative figure is the racer's time at the end of the lap, so a gap makes it 0 rather
// than a sum that is too small: laps of 60, 0 and 62 seconds give 60 for lap 0 and 0 for laps 1
// and 2.
float GRaceStatus::GetLapTime(int lap, int racer, bool cumulative) const {
    if (!InRange(lap, kMaxTimedLaps) || !InRange(racer, kMaxTimedRacers)) return 0.0f;
    if (!cumulative) return mLapTimes[lap][racer];
    float sum = 0.0f;
    for (int i = 0; i <= lap; ++i) {
        if (mLapTimes[i][racer] <= 0.0f) return 0.0f;
        sum += mLapTimes[i][racer];
    }
    return sum;
}

// Without a time for lap 0 there is no best lap at all. Later laps without a time are passed over:
// 64, 0 and 61 seconds give 61.
float GRaceStatus::GetBestLapTime(int racer) const {
    if (!InRange(racer, kMaxTimedRacers)) return 0.0f;
    float best = mLapTimes[0][racer];
    if (best <= 0.0f) return 0.0f;
    // Without race parameters the whole table is searched. The loop tests kMaxTimedLaps as well,
    // so a longer race can't read past the table.
    const int laps = mRaceParameters != nullptr ? mRaceParameters->GetNumLaps() : kMaxTimedLaps;
    for (int lap = 1; lap < laps && lap < kMaxTimedLaps; ++lap)
        if (const float t = mLapTimes[lap][racer]; t > 0.0f && t < best) best = t;
    return best;
}

// Counts the other racers whose time is set and strictly shorter, so equal times share a position:
// with 61, 60 and 60 seconds the two at 60 are both 1 and the one at 61 is 3.
int GRaceStatus::GetLapPosition(int lap, int racer, bool cumulative) const {
    const float mine = GetLapTime(lap, racer, cumulative);
    int position = 1;
    for (int other = 0; other < kMaxTimedRacers; ++other) {
        if (other == racer) continue;
        const float t = GetLapTime(lap, other, cumulative);
        if (t > 0.0f && t < mine) ++position;
    }
    return position;
}

void GRaceStatus::ClearLapTimes() {
    for (auto& lap : mLapTimes)
        for (float& t : lap) t = 0.0f;
    for (auto& lap : mCheckpointTimes)
        for (auto& checkpoint : lap)
            for (float& t : checkpoint) t = 0.0f;
}

void GRaceStatus::ClearSectorShootoutData() {
    mNumSectors = 0;
    for (int i = 0; i < kMaxSectors; ++i) {
        // Unowned is -1 because 0 is a real owner, the first racer.
        mSectorOwner[i] = -1;
        mSectorTime[i] = mSectorBestPoints[i] = mSectorDistance[i] = 0.0f;
    }
}

// Sector and racer both count from 1. Racer 0 becomes -1, the mark of an unowned sector: (3, 1)
// stores 0 in slot 2, and (3, 0) makes that sector unowned again.
void GRaceStatus::SetSectorOwner(unsigned sector, unsigned racer) {
    if (sector >= 1 && sector <= unsigned(kMaxSectors)) mSectorOwner[sector - 1] = int(racer) - 1;
}

void GRaceStatus::SetSectorTime(unsigned sector, float seconds) {
    if (sector >= 1 && sector <= unsigned(kMaxSectors)) mSectorTime[sector - 1] = seconds;
}

void GRaceStatus::SetSectorBestPoints(unsigned sector, float points) {
    if (sector >= 1 && sector <= unsigned(kMaxSectors)) mSectorBestPoints[sector - 1] = points;
}

// mNumSectors has to be set first, as only that many entries are filled. A sector whose end
// trigger has no position gets 0.
void GRaceStatus::SetSectorDistances() {
    GRaceParameters* race = GetRaceParameters();
    for (unsigned i = 0; i < mNumSectors && i < unsigned(kMaxSectors); ++i) {
        UMath::Vector3 end;
        float metres = 0.0f;
        if (race && race->GetSectorTriggerPosition(i, end)) GRace::GetRaceDistanceAtPoint(metres, end);
        SetSectorDistance(i, metres);
        OSReport("race: sector %u ends at %.1f m\n", i + 1, double(metres));
    }
}

void GRaceStatus::SetSectorDistance(unsigned index, float metres) {
    if (index < unsigned(kMaxSectors)) mSectorDistance[index] = metres;
}

// Each sector is worth an equal share of 100 whatever its length. With four sectors ending at 100,
// 200, 400 and 800 m, a distance of 300 m is halfway through the third: (2 + 0.5) * 100 / 4 =
// 62.5. The ends must rise from sector to sector; a distance beyond the last one gives 100.
float GRaceStatus::GetSectorDistancePercent(float distance) const {
    if (distance <= 0.0f || mNumSectors == 0) return 0.0f;
    float previous = 0.0f;
    for (unsigned i = 0; i < mNumSectors; ++i) {
        const float end = mSectorDistance[i];
        if (distance > previous && distance <= end) {
            const float span = end - previous;
            const float within = span > 0.0f ? (distance - previous) / span : 1.0f;
            return (float(i) + within) * 100.0f / float(mNumSectors);
        }
        previous = end;
    }
    return 100.0f;
}

namespace {
// The layout's 32-bit key of the collection of the line whose flare waits.
constexpr u32 kFinishFlareTriggerKey = 0xB0A24ADCu;
} // namespace

void GRaceStatus::UpdateFinishFlareVisibility() {
    GRaceParameters* race = mRaceParameters;
    // kFlareOn is the final state: once the line has been switched back on, later calls leave
    // here.
    if (!race || !race->GetIsLoopingRace() || mFinishFlareState == kFlareOn) return;
    const u32 layout = race->GetTrackLayout();
    if (layout == 0) return;
    const u32 flare = Attrib::Gen::gameplay(layout, 0).Value<u32>(kFinishFlareTriggerKey);
    if (flare == 0) return;
    // Completion is a percentage of the race: times the laps, of a lap.
    const bool early = mWeightedMeanCompletion * float(race->GetNumLaps()) < 10.0f;
    // The line is already off, so the trigger search can wait until the tenth of a lap is over. In
    // a 3-lap race 3 % is 9 % of a lap and still early, while 4 % is 12 % and no longer so.
    if (early && mFinishFlareState == kFlareOff) return;
    for (GObjectIterator<GTrigger> it(GTrigger::kFlagRaceLine); it.IsValid(); it.Advance()) {
        GTrigger* line = it.GetInstance();
        if (line->GetCollection() != flare) continue;
        if (line->IsEnabled() && early) {
            line->Enable(false);
            mFinishFlareState = kFlareOff;
            OSReport("race status: the finish line %08x is off for the first tenth of a lap\n", flare);
        } else if (!line->IsEnabled() && !early) {
            mFinishFlareState = kFlareOn;
            line->Enable(true);
            OSReport("race status: the finish line %08x is on at %.1f %% of the race\n", flare,
                     double(mWeightedMeanCompletion));
        } else {
            // The line already stands as wanted. The state is left alone, so the next call looks
            // again.
            return;
        }
        if (GManager::mObj) GManager::mObj->RefreshWorldParticleEffects();
        return;
    }
}
