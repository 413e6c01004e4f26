// The game source as the data interfaces' files reach it: the source, its
// career record and whether the game flow is in the front end, one definition
// for every file of the folder that reads them.
#pragma once

#include "data/dal_game_source.h"

namespace DALGameAccess {

constexpr int kFrontEnd = 3; // the game flow state of the front end

inline DALGameSource* Game() { return DALGame::GetSource(); }
inline DALCareerRecord* Record() { return Game() ? Game()->CareerRecord() : nullptr; }
inline bool InFrontEnd() { return Game() && Game()->GameFlowState() == kFrontEnd; }

} // namespace DALGameAccess
