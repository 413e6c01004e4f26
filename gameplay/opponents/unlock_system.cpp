// The unlock rules over the race records' context bits.
#include "gameplay/opponents/unlock_system.h"

#include "gameplay/race/race_database.h"

namespace {
// Turns the marks in a race's data into the context bits of its record, and answers from those
// bits whether the race is open. ResetDefaultUnlocks writes the starting bits, Unlock adds to
// them, and IsUnlocked reads them back once IsExcluded has let the race through. Race data comes
// from GRaceDatabase::mObj; without a database nothing is unlocked, and IsExcluded answers true
// for category 0.
GRaceParameters* UnlockRaceOf(unsigned raceHash) {
    return GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromHash(raceHash) : nullptr;
}
} // namespace

u32 GUnlockSystem::ContextBit(unsigned context) {
    switch (context) {
    case 0: return GRaceStatistics::kUnlockedQuickRace;
    case 2: return GRaceStatistics::kUnlockedOnline;
    case 3: return GRaceStatistics::kUnlockedCareer;
    default: return 0;
    }
}

void GUnlockSystem::ResetDefaultUnlocks(unsigned category, GRaceStatistics* records) {
    GRaceDatabase* db = GRaceDatabase::mObj;
    if (category != kCategoryRaces || !records || !db) return;
    for (unsigned i = 0; i < db->GetStaticRaceCount(); ++i) {
        GRaceParameters* race = db->GetRaceParameters(i);
        if (!race || race->GetIsDDayRace()) continue;
        const bool quick = race->GetInitiallyUnlockedQuickRace();
        const bool online = race->GetInitiallyUnlockedOnline();
        const bool challenge = race->GetInitiallyUnlockedChallenge() && !race->GetIsBossRace();
        const bool never = race->GetNeverInQuickRace();
        // A race without marks is passed over only if it is also never in quick race; otherwise it
        // still gets the career bit. This has to come before GetScoreInfo, which would claim a
        // record.
        if (!quick && !online && !challenge && never) continue;
        GRaceSaveInfo* r = records->GetScoreInfo(race->GetEventHash());
        if (!r) continue;
        // Clears the whole flag word, completion bits included.
        r->mFlags = 0;
        if (quick || challenge) r->mFlags |= GRaceStatistics::kUnlockedQuickRace;
        if (online) r->mFlags |= GRaceStatistics::kUnlockedOnline;
        if (!never) r->mFlags |= GRaceStatistics::kUnlockedCareer;
    }
}

void GUnlockSystem::Unlock(unsigned raceHash, unsigned category, unsigned, GRaceStatistics* records) {
    if (category != kCategoryRaces || !records) return;
    GRaceParameters* race = UnlockRaceOf(raceHash);
    // The catalogue is asked first, so an unknown hash does not use up a free record.
    if (!race) return;
    GRaceSaveInfo* r = records->GetScoreInfo(raceHash);
    if (!r) return;
    if (!race->GetNeverInQuickRace()) r->mFlags |= GRaceStatistics::kUnlockedQuickRace;
    r->mFlags |= GRaceStatistics::kUnlockedCareer;
}

bool GUnlockSystem::IsExcluded(unsigned raceHash, unsigned category, unsigned) {
    if (category != kCategoryRaces) return false;
    GRaceParameters* race = UnlockRaceOf(raceHash);
    if (!race) return true;
    if (race->GetIsOnlineOnlyRace()) return true;
    return race->GetIsSpecialEditionRace() && !IsSpecialEdition;
}

bool GUnlockSystem::IsUnlocked(unsigned raceHash, unsigned category, unsigned context, const GRaceStatistics* records) {
    const u32 bit = ContextBit(context);
    // A context without a bit stops here and is never looked up with an empty mask.
    if (category != kCategoryRaces || bit == 0 || !records) return false;
    if (IsExcluded(raceHash, category, context)) return false;
    // Set means unlocked: the sense in which the defaults and Unlock write the bit.
    return records->CheckRaceScoreFlags(raceHash, bit);
}
