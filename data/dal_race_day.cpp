// The race-day ids over the profile's edited race day.
#include "data/dal_race_day.h"

#include "data/dal_race_source.h"

namespace {

// Looked up again at each use, so a source that is set or removed later takes effect at once. The
// result may be null.
DALRaceSource* RaceDaySource() { return DALRace::GetSource(); }
DALRaceDayRecord* RaceDayRecord() { return RaceDaySource() ? RaceDaySource()->RaceDay() : nullptr; }
uint8_t Flag(bool on) { return on ? 1 : 0; }

} // namespace

// Returns 1 when the id was answered; with 0, out has not been written. For the per-event and
// per-mode ids, a1 carries the index.
int DALRaceDay::GetInt(int id, int& out, int a1, int, int) {
    DALRaceDayRecord* r = RaceDayRecord();
    // Handled ahead of the null check because it has an answer even without a source or record,
    // namely 1. A custom hub whose record has mAIOpponents at 0 gives 0.
    if (id == 17017) {
        // Only a custom race day decides its own opponents; every other hub races them.
        out = RaceDaySource() && RaceDaySource()->CurrentHubIsCustom() && r ? r->mAIOpponents : 1;
        return 1;
    }
    // A record can come only from a source, so the cases below use RaceDaySource() without testing
    // it again.
    if (!r) return 0;
    switch (id) {
    case 17000: out = static_cast<int>(r->GetTrack()); return 1;
    case 17001: out = r->GetDifficulty(); return 1;
    case 17002: out = r->GetRepairMarkers(); return 1;
    case 17003: out = static_cast<int>(r->GetCarForMode(a1)); return 1;
    case 17004: out = r->GetBackupCarMode(); return 1;
    case 17005: out = r->GetChallenge() ? 1 : 0; return 1;
    case 17006: out = r->GetPlayMode(); return 1;
    case 17007: out = r->GetNumEvents(); return 1;
    case 17008: out = r->mNumSaves; return 1;
    case 17009: {
        int type = 0;
        // A key whose race type cannot be found fails the whole read, instead of passing off 0 as
        // a type.
        if (!RaceDaySource()->RaceTypeOfKey(r->GetEventKey(a1), type)) return 0;
        out = type;
        return 1;
    }
    case 17010: out = static_cast<int>(r->GetEventKey(a1)); return 1;
    case 17011: out = r->GetEventLaps(a1); return 1;
    case 17012: out = r->GetEventHeats(a1); return 1;
    case 17014: out = r->mRanked; return 1;
    case 17015: out = r->mCollisions; return 1;
    case 17016: out = r->mAIOpponents; return 1;
    case 17018: out = r->mMinPlayers; return 1;
    case 17019: out = r->mPrivateRace; return 1;
    default: return 0;
    }
}

// Not a mirror of GetInt: 17009 to 17012 and 17017 can be read but not set here, and 17013 can be
// set but not read.
int DALRaceDay::SetInt(int id, int value, int a1, int a2, int) {
    DALRaceDayRecord* r = RaceDayRecord();
    if (!r) return 0;
    switch (id) {
    case 17000: r->SetTrack(static_cast<uint32_t>(value)); return 1;
    case 17001: r->SetDifficulty(value); return 1;
    case 17002: r->SetRepairMarkers(value); return 1;
    case 17003: r->SetCarForMode(a1, static_cast<uint32_t>(value)); return 1;
    case 17004: r->SetBackupCarMode(value); return 1;
    case 17005: r->SetChallenge(value != 0); return 1;
    case 17006: r->SetPlayMode(value); return 1;
    case 17007: r->SetNumEvents(value); return 1;
    case 17008: r->mNumSaves = value; return 1;
    // The arguments change roles for this id: value is the event index and a1 the race key.
    case 17013: r->SetEventData(value, static_cast<uint32_t>(a1), a2); return 1;
    // Any non-zero value turns this one on, so 2 is stored as 1 here but as 0 under 17015.
    case 17014: r->mRanked = Flag(value != 0); return 1;
    // These settings count only 1 as on.
    case 17015: r->mCollisions = Flag(value == 1); return 1;
    case 17016: r->mAIOpponents = Flag(value == 1); return 1;
    case 17018: r->mMinPlayers = value; return 1;
    case 17019: r->mPrivateRace = Flag(value == 1); return 1;
    default: return 0;
    }
}

// A negative amount counts down. The event count goes through the record's setter, while the save
// count is changed in place.
int DALRaceDay::IncrementInt(int id, int amount, int, int, int) {
    DALRaceDayRecord* r = RaceDayRecord();
    if (!r) return 0;
    if (id == 17007) {
        r->SetNumEvents(r->GetNumEvents() + amount);
        return 1;
    }
    if (id == 17008) {
        r->mNumSaves += amount;
        return 1;
    }
    return 0;
}

int DALRaceDay::SetString(int id, const char* text, int, int, int, int) {
    DALRaceDayRecord* r = RaceDayRecord();
    if (!r || id != 17020) return 0;
    r->SetSaveName(text);
    return 1;
}
