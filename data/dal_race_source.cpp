// The one registered race source.
#include "data/dal_race_source.h"

namespace {
DALRaceSource* sSource = nullptr;
} // namespace

void DALRace::SetSource(DALRaceSource* source) { sSource = source; }
DALRaceSource* DALRace::GetSource() { return sSource; }
