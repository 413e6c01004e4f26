// The one registered HUD source and the reads every HUD command shares.
#include "data/dal_hud_source.h"

#include "data/dal_manager.h"
#include "data/dal_race_source.h"
#include "sim/iface/player.h"

#include <cmath>

namespace {
// Holds the one source through which HUD commands reach the layers above, and wraps its reads so
// that a missing object gives a plain fallback. The pointer is borrowed: whoever registers a
// source must keep it alive until it is replaced or unregistered with null.
DALHudSource* sHudSource = nullptr;
} // namespace

void DALHud::SetSource(DALHudSource* source) { sHudSource = source; }
DALHudSource* DALHud::GetSource() { return sHudSource; }

DALRaceSource* DALHud::Race() {
    DALRaceSource* s = DALRace::GetSource();
    return s != nullptr && s->HasRaceStatus() ? s : nullptr;
}

// The index stays -1 unless the source knows the player and the record can be read, so callers
// should use the record only after a true result.
bool DALHud::PlayerRacer(const IPlayer* player, int& index, DALRacerView& out) {
    index = -1;
    DALRaceSource* race = Race();
    if (player == nullptr || race == nullptr || sHudSource == nullptr) return false;
    const int i = sHudSource->RacerIndexOf(player);
    if (i < 0 || !race->GetRacer(i, out)) return false;
    index = i;
    return true;
}

int DALHud::ReadInt(int id, int fallback, int a1) {
    int value = fallback;
    gTheDALManager.GetInt(id, value, a1, -1, -1);
    return value;
}

float DALHud::ReadFloat(int id, float fallback, int a1) {
    float value = fallback;
    gTheDALManager.GetFloat(id, value, a1, -1, -1);
    return value;
}

int DALHud::SettingsIndex(const IPlayer* player) { return player != nullptr ? player->GetSettingsIndex() : -1; }

// Codes 15 and 22, like those below 0 or above 35, belong to no variant.
int DALHud::VariantOfRaceType(int type) {
    if (type >= 0 && type <= 2) return 1;
    if ((type >= 3 && type <= 5) || type == 34) return 2;
    if ((type >= 6 && type <= 8) || type == 33 || type == 35) return 3;
    if (type >= 9 && type <= 11) return 4;
    if (type >= 12 && type <= 14) return 5;
    if (type >= 16 && type <= 18) return 6;
    if (type >= 19 && type <= 21) return 7;
    if (type >= 23 && type <= 25) return 8;
    if (type >= 26 && type <= 28) return 9;
    if (type >= 29 && type <= 31) return 10;
    return -1;
}

int DALHud::RaceVariant() {
    DALRaceSource* race = Race();
    return race != nullptr && race->HasRaceParameters() ? VariantOfRaceType(race->RaceType()) : -1;
}

// Rounding matters because a float such as 59.994 may fall just under its tick, and truncation
// would then lose one.
int DALHud::Ticks(float seconds) { return int(std::lround(double(seconds) * 4000.0)); }
