// The lap-time estimate's course of a race: its start, checkpoints and finish
// in order, and the triggers of its speed traps.
#include "gameplay/race/race_checkpoints.h"

#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_parameters.h"
#include "platform/os_report.h"

#include <algorithm>

namespace {

// Only races of this variant have their trap list read; for the others the trap counts stay at
// their reset values.
constexpr int kTrapVariant = 4;

// The fourth component is 0 for positions and directions alike.
UMath::Vector4 V4(const UMath::Vector3& v) { return UMath::Vector4{v.x, v.y, v.z, 0.0f}; }

} // namespace

// Slot 0 takes the start, slots 1 to n the checkpoints and slot n + 1 the finish, so positions and
// directions share one index.
bool GetRaceCheckpoints(GRaceParameters& race, WRaceCheckpoints& out) {
    out = WRaceCheckpoints();
    out.mLooping = race.GetIsLoopingRace();
    // Counted from the layout before the clamp below: with 17 listed and 16 read, the caller can
    // still see that one was left out.
    out.mListedCheckpoints = Attrib::Gen::gameplay(race.GetTrackLayout(), 0).Count(RaceKeys::kCheckpoint);
    const unsigned n = std::min(race.GetNumCheckpoints(), WRaceCheckpoints::kMaxCheckpoints);
    UMath::Vector3 p, d;
    race.GetStartPosition(p);
    race.GetStartDirection(d);
    out.mPositions[0] = V4(p);
    out.mDirections[0] = V4(d);
    for (unsigned i = 0; i < n; ++i) {
        race.GetCheckpointPosition(i, p);
        race.GetCheckpointDirection(i, d);
        out.mPositions[i + 1] = V4(p);
        out.mDirections[i + 1] = V4(d);
    }
    race.GetFinishPosition(p);
    race.GetFinishDirection(d);
    out.mPositions[n + 1] = V4(p);
    out.mDirections[n + 1] = V4(d);
    out.mCount = n + 2;

    if (GRaceParameters::GetRaceVariant(race.GetRaceType()) != kTrapVariant) return out.mLooping;
    const Attrib::Gen::gameplay* obj = race.GetGameplayObj();
    if (obj == nullptr) return out.mLooping;
    out.mListedTraps = obj->Count(RaceKeys::kRiredTrapList);
    const unsigned traps = std::min(out.mListedTraps, WRaceCheckpoints::kMaxTraps);
    for (unsigned i = 0; i < traps; ++i) {
        const u32 key = obj->Value<u32>(RaceKeys::kRiredTrapList, i);
        // A key of 0 is not looked up and counts as a missing trigger.
        const GTrigger* t = key != 0 ? GRuntimeInstance::FindObject<GTrigger>(key) : nullptr;
        if (t == nullptr) {
            // Timing the traps either side of a missing one as one would misplace every later time.
            OSReport("race %08x: speed trap %u names trigger %08x, which is not there; no trap is timed\n",
                     unsigned(race.GetCollectionKey()), i, unsigned(key));
            // Entries already written to mTraps stay there, but with both counts at 0 none of them
            // is valid.
            out.mNumTraps = out.mListedTraps = 0;
            return out.mLooping;
        }
        out.mTraps[i] = trigger_info{t->GetPosition(), t->GetDirection(), t->GetDimensions().x};
    }
    // Set only once every trap in range has been found.
    out.mNumTraps = traps;
    return out.mLooping;
}
