// The pre-race matchup rows over the race status, the racers' cars and the
// opponents' grid numbers, and the three orders of the screen's tables.
#include "data/dal_hud_matchup.h"

#include "data/dal_hud_race_info.h"
#include "data/dal_hud_source.h"
#include "data/dal_post_race.h"
#include "data/dal_race_source.h"
#include "foundation/base/name_hash.h"

#include <cstdio>
#include <utility>

namespace DALRacerCommands {

namespace {

// Fills up to eight matchup rows from the race status and the HUD's car data, then orders them as
// mTableType asks. Execute has to run first: it stores a racer index in each row it fills, and the
// name and mark getters use that index, not the row number, to ask the live sources. Sorting swaps
// whole rows, so index, car name and horsepower stay together. The class order is built on top of
// the horsepower order.
bool IsFeatured(int value) { return value == 3 || value == 2; }

} // namespace

int PreRaceMatchupInfo::Filled() const {
    DALRaceSource* race = DALHud::Race();
    const int n = race != nullptr ? race->RacerCount() : 0;
    // Clamps the racer count to the table: -1 gives 0 and 12 gives 8, so loops up to this count
    // stay inside mRows.
    return n < 0 ? 0 : n > kRows ? kRows : n;
}

void PreRaceMatchupInfo::Execute() {
    DALRaceSource* race = DALHud::Race();
    DALHudSource* hud = DALHud::GetSource();
    if (race == nullptr || !race->HasRaceParameters()) return;
    const int n = Filled();
    float playerPower = 0.0f;
    for (int i = 0; i < n; ++i) {
        stMatchupInfo& row = mRows[i];
        DALRacerView r;
        if (!race->GetRacer(i, r)) continue;
        // Stored before the car is checked, so a racer whose car data is incomplete still answers
        // its name while the row stays invalid with 0 horsepower.
        row.mRacer = i;
        DALHudMatchupCar car;
        if (hud == nullptr || !hud->MatchupCar(i, car) || !car.mCar || !car.mVehicle || !car.mAttributes) continue;
        row.mCarName = GetShortCarName(i);
        row.mHorsePower = car.mHorsePower;
        row.mValid = true;
        if (car.mIsPlayer) playerPower = car.mHorsePower;
    }
    // A challenge race day races every car at the player's figure.
    if (hud != nullptr && hud->CurrentHubIsChallenge())
        for (int i = 0; i < n; ++i) mRows[i].mHorsePower = playerPower;
    switch (mTableType) {
    case FEEventMatchup::kByHorsePower: SortByBHP(); break;
    case FEEventMatchup::kByGrid: SortByOpponents(); break;
    case FEEventMatchup::kByClass: SortByClass(); break;
    default: break;
    }
}

const char* PreRaceMatchupInfo::GetRacerName(int i) const {
    if (!InRange(i) || mRows[i].mRacer < 0) return nullptr;
    DALRaceSource* race = DALHud::Race();
    DALRacerView r;
    return race != nullptr && race->GetRacer(mRows[i].mRacer, r) ? r.mName : nullptr;
}

bool PreRaceMatchupInfo::IsPlayer(int i) const {
    if (!InRange(i) || mRows[i].mRacer < 0) return false;
    DALHudSource* hud = DALHud::GetSource();
    DALHudMatchupCar car;
    return hud != nullptr && hud->MatchupCar(mRows[i].mRacer, car) && car.mCar && car.mIsPlayer;
}

int PreRaceMatchupInfo::GetRacerType(int i) const {
    DALRaceSource* race = DALHud::Race();
    if (!InRange(i) || mRows[i].mRacer < 0 || race == nullptr) return 0;
    const int racer = mRows[i].mRacer;
    // The first local player is tested before the last, so a racer that is both answers 1, not 2.
    if (race->LocalPlayerRacer(false) == racer) return 1;
    const int last = race->LocalPlayerRacer(true);
    if (last >= 0 && last == racer) return 2;
    int value = 0;
    if (!race->RacerAttribInt(racer, kFeaturedAttrib, value)) return 0;
    return IsFeatured(value) ? 3 : 0;
}

// Takes a race-status index, not a table row; after sorting the two differ.
const char* PreRaceMatchupInfo::GetShortCarName(int racer) {
    DALHudSource* hud = DALHud::GetSource();
    DALRaceSource* race = DALRace::GetSource();
    DALHudMatchupCar car;
    if (hud == nullptr || race == nullptr || !hud->MatchupCar(racer, car) || !car.mAttributes)
        return DALPostRace::Text(kNoText);
    char key[kShortNameSize];
    std::snprintf(key, sizeof key, "CARNAME_%s_SHORT", car.mCollectionName != nullptr ? car.mCollectionName : "");
    const uint32_t hash = bStringHashUpper(key);
    return race->DoesStringExist(hash) ? DALPostRace::Text(hash) : DALPostRace::Text(kNoText);
}

void PreRaceMatchupInfo::SortByBHP() {
    const int n = Filled();
    for (int last = n - 1; last >= 0; --last)
        for (int j = 1; j <= last; ++j)
            if (mRows[j - 1].mHorsePower < mRows[j].mHorsePower) SwapMatchupInfos(j - 1, j);
}

int PreRaceMatchupInfo::FindGridIndex(int grid) const {
    DALRaceSource* race = DALHud::Race();
    if (race == nullptr) return -1;
    int found = -1;
    for (int j = 0; j < Filled(); ++j) {
        int opponent = 0;
        if (mRows[j].mRacer >= 0 && race->RacerOpponentId(mRows[j].mRacer, opponent) &&
            race->OpponentGridNumber(opponent) == grid)
            found = j;
    }
    return found;
}

void PreRaceMatchupInfo::SortByOpponents() {
    for (int i = 0; i < Filled(); ++i) {
        // Searched afresh for each place because earlier swaps move rows. Grid numbers 1, 2, 0
        // become 0, 2, 1 and then 0, 1, 2. A number that no row has leaves its place as it is.
        const int g = FindGridIndex(i);
        if (g != -1) SwapMatchupInfos(i, g);
    }
}

void PreRaceMatchupInfo::SortByClass() {
    DALRaceSource* race = DALHud::Race();
    if (race == nullptr) return;
    SortByBHP();
    const int n = Filled();
    auto classOf = [race, this](int row) { return mRows[row].mRacer >= 0 ? race->RacerClassGroup(mRows[row].mRacer) : 0; };
    int k = 0;
    for (int j = 0; j < n; ++j)
        if (classOf(j) == 0) SwapMatchupInfos(k++, j);
    // Restores falling horsepower among the non-zero classes, giving B500 C350 B300 in that
    // example. Those classes are mixed together, not grouped by number.
    for (int last = n - 1; last >= 0; --last)
        for (int j = 1; j <= last; ++j)
            if (classOf(j - 1) != 0 && classOf(j) != 0 && mRows[j - 1].mHorsePower < mRows[j].mHorsePower)
                SwapMatchupInfos(j - 1, j);
}

void PreRaceMatchupInfo::SwapMatchupInfos(int a, int b) {
    if (InRange(a) && InRange(b)) std::swap(mRows[a], mRows[b]);
}

} // namespace DALRacerCommands
