// The pre-race matchup flow: its one instance (null while it is not
// running), which the pause rules ask about. The matchup screens are not
// built yet: the flow hands back at once, and the manager then tells
// gameplay the matchup is over.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FEPreRaceMatchupStateManager : public FEStateManager {
public:
    static constexpr int kGameModeMatchup = 16;
    static inline FEPreRaceMatchupStateManager* sInstance = nullptr;

    FEPreRaceMatchupStateManager(FEStateManager* parent, int entryPoint);
    ~FEPreRaceMatchupStateManager() override;
    const char* GetFlowName() const override { return "FEPreRaceMatchupStateManager"; }
    void Start() override;
    bool HandleIsGameMode(int mode) const override { return mode == kGameModeMatchup; }
};
