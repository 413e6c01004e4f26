// The one registered game source.
#include "data/dal_game_source.h"

namespace {
DALGameSource* sSource = nullptr;
} // namespace

void DALGame::SetSource(DALGameSource* source) { sSource = source; }
DALGameSource* DALGame::GetSource() { return sSource; }
