// The custom race-day race lists over the game-mode root's hubs and the race
// database.
#include "data/dal_custom_hub.h"

#include "data/dal_game_source.h"
#include "data/dal_race_source.h"
#include "foundation/base/name_hash.h"

namespace DALCustomHubCommands {

namespace {

// A hub's event key that names no event.
constexpr uint32_t kNullEvent = stringhash32("null");

// The races of the non-custom hubs, of every hub or only of the unlocked ones.
void ListHubRaces(KeySet& out, bool unlockedOnly) {
    DALGameSource* g = DALGame::GetSource();
    DALRaceSource* r = DALRace::GetSource();
    if (g == nullptr || r == nullptr) return;
    for (int h = 0; h < g->GetHubCount(); ++h) {
        DALHub_t hub = g->GetHubFromIndex(h);
        if (hub == nullptr || g->HubIsCustom(hub)) continue;
        if (unlockedOnly && !g->CareerIsHubUnlocked(hub)) continue;
        for (int e = 0; e < g->HubNumEvents(hub); ++e) {
            const uint32_t key = g->HubEventKey(hub, e);
            DALEventRace race;
            if (key == kNullEvent || !r->RaceFromKey(key, race) || race.mDDay || race.mTrack == 0) continue;
            out.insert(key);
        }
    }
}

// The race of a key that runs on the track; false otherwise.
bool RaceOnTrack(DALRaceSource& r, unsigned long key, unsigned long track, DALEventRace& race) {
    return r.RaceFromKey(uint32_t(key), race) && race.mTrack == track;
}

} // namespace

void GetAllRaces::Execute() {
    if (mRaces) ListHubRaces(*mRaces, false);
}

// Mend: the career's answer for each hub was asked and then not used, so
// the editor offered the races of hubs the player had not reached.
void GetUnlockedRaces::Execute() {
    if (mRaces) ListHubRaces(*mRaces, true);
}

void GetUnlockedTracks::Execute() {
    DALRaceSource* r = DALRace::GetSource();
    if (!mTracks || !mRaces || r == nullptr) return;
    for (unsigned long key : *mRaces) {
        DALEventRace race;
        if (r->RaceFromKey(uint32_t(key), race)) mTracks->insert(race.mTrack);
    }
}

void GetUnlockedRaceModes::Execute() {
    DALRaceSource* r = DALRace::GetSource();
    if (!mTypes || !mRaces || r == nullptr) return;
    for (unsigned long key : *mRaces) {
        DALEventRace race;
        if (!RaceOnTrack(*r, key, mTrack, race) || race.mType < 0) continue;
        if (mMode == kAnyMode || int(r->RaceModeOfType(race.mType)) == mMode) mTypes->insert((unsigned long)(race.mType));
    }
}

void GetFilteredRaces::Execute() {
    DALRaceSource* r = DALRace::GetSource();
    if (!mOut || !mRaces || r == nullptr) return;
    std::set<uint32_t> layouts;
    for (unsigned long key : *mRaces) {
        DALEventRace race;
        if (!RaceOnTrack(*r, key, mTrack, race)) continue;
        if (mType == -1) {
            mOut->insert(race.mKey);
            continue;
        }
        if (race.mType != mType || !layouts.insert(race.mTrackLayout).second) continue;
        mOut->insert(race.mKey);
    }
}

bool HasFirstProfile() {
    DALGameSource* g = DALGame::GetSource();
    return g != nullptr && g->HasProfile();
}

bool IsPresetCar(unsigned long car) {
    DALGameSource* g = DALGame::GetSource();
    return g != nullptr && g->PresetCarHandle(uint32_t(car)) != 0xFFFFFFFFu;
}

} // namespace DALCustomHubCommands
