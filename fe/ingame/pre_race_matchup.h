// The pre-race matchup flow as the pause rules see it: its one instance,
// null while it is not running. The matchup screens are not built yet, so
// nothing makes one.
#pragma once

class FEPreRaceMatchupStateManager {
public:
    static inline FEPreRaceMatchupStateManager* sInstance = nullptr;
};
