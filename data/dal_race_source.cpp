// The one registered race source.
#include "data/dal_race_source.h"

namespace {
DALRaceSource* sRaceSource = nullptr;
} // namespace

void DALRace::SetSource(DALRaceSource* source) { sRaceSource = source; }
DALRaceSource* DALRace::GetSource() { return sRaceSource; }
