// The event records read the race database, the race records and the track
// collections here, where gameplay and the front end are both known.
#include "fe/career/career_stats.h"
#include "gameplay/gen_gameplay.h"
#include "gameplay/opponents/race_records.h"
#include "gameplay/race/race_database.h"

namespace {

constexpr u32 kTrackNumberKey = 0xF77B36C2; // a track collection's number (6000, 6010, ...)

// Refills the caller's list from scratch, so without a race database the list comes back empty
// instead of keeping its old entries. Indexes without parameters are skipped, so a position in the
// list need not match the database's index.
void StatsStaticRaces(std::vector<FEStatsRace>& out) {
    out.clear();
    GRaceDatabase* db = GRaceDatabase::mObj;
    if (db == nullptr) return;
    for (unsigned i = 0; i < db->GetStaticRaceCount(); ++i) {
        GRaceParameters* race = db->GetRaceParameters(i);
        if (race == nullptr) continue;
        FEStatsRace r;
        r.mTrack = race->GetTrack();
        r.mLayout = race->GetTrackLayout();
        r.mEvent = race->GetEventHash();
        r.mRaceType = int(race->GetRaceType());
        r.mTutorial = race->GetIsTutorialRace();
        r.mDDay = race->GetIsDDayRace();
        out.push_back(r);
    }
}

// Writes best only on success: with no records object, or when the lookup fails, it returns false
// and the caller's three values stay as they were.
bool StatsRaceData(u32 eventHash, u32 best[3]) {
    const GRaceStatistics* records = GRaceStatistics::mObj;
    GRaceSaveInfo info{};
    if (records == nullptr || !records->GetRaceData(eventHash, info)) return false;
    for (int i = 0; i < 3; ++i) best[i] = info.mBest[i];
    return true;
}

// Returns -1 when there is no database; otherwise the database's answer goes back unchanged.
int StatsLocTag(u32 layoutKey) {
    const GRaceDatabase* db = GRaceDatabase::mObj;
    return db ? db->GetLocTagForTrackLayout(layoutKey) : -1;
}

// Callers must test the result first: number is left untouched when the key gives no valid
// collection.
bool StatsTrackNumber(u32 trackKey, int& number) {
    const Attrib::Gen::gameplay track(trackKey, 0);
    if (!track.IsValid()) return false;
    number = track.Value<int>(kTrackNumberKey);
    return true;
}

// The comma expression stores the four pointers while the program's statics are initialised.
const bool sCareerStatsLinksInstalled = (gFECareerStatsCalls.mStaticRaces = &StatsStaticRaces, gFECareerStatsCalls.mRaceData = &StatsRaceData,
                         gFECareerStatsCalls.mLocTagForTrackLayout = &StatsLocTag,
                         gFECareerStatsCalls.mTrackNumber = &StatsTrackNumber, true);

} // namespace
