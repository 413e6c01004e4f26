// Which races are unlocked per race context: quick race (0), online (2) and
// career (3), each one bit of the race's record, so the unlocks are saved
// with the race records. Only category 0 (races) has unlocks.
#pragma once
#include "gameplay/opponents/race_records.h"
#include "gameplay/race/race_parameters.h"

// Races reserved for a special edition count only in one; this is not one.
extern bool IsSpecialEdition;

namespace GUnlockSystem {
inline constexpr unsigned kCategoryRaces = 0;

// The record bit of a race context; 0 for contexts without one (1, above 3).
u32 ContextBit(unsigned context);

// Each race's record gets the unlocks its data marks as initial (D-Day races
// and races in no context are skipped). Called when the records are reset.
void ResetDefaultUnlocks(unsigned category, GRaceStatistics* records = GRaceStatistics::mObj);
// Unlocked for the career, and for quick race unless the race never is one.
// Nothing for a hash the race database does not know or a full table.
void Unlock(unsigned raceHash, unsigned category, unsigned context,
            GRaceStatistics* records = GRaceStatistics::mObj);
// Unknown, online-only and (outside a special edition) special-edition races.
bool IsExcluded(unsigned raceHash, unsigned category, unsigned context);
// The context's bit is set and the race is not excluded. Contexts without a
// bit are never unlocked.
bool IsUnlocked(unsigned raceHash, unsigned category, unsigned context,
                const GRaceStatistics* records = GRaceStatistics::mObj);
} // namespace GUnlockSystem

// The race-shaped front door of the scripts and the data-access layer.
namespace GUnlockRace {
inline void Unlock(unsigned raceHash) { GUnlockSystem::Unlock(raceHash, GUnlockSystem::kCategoryRaces, 0); }
inline void Unlock(GRaceParameters* race) {
    if (race) Unlock(race->GetEventHash());
}
inline bool IsUnlocked(unsigned raceHash, GRace::Context context) {
    return GUnlockSystem::IsUnlocked(raceHash, GUnlockSystem::kCategoryRaces, unsigned(context));
}
} // namespace GUnlockRace
