// The race-day settings the career map runs before a custom race day is
// raced: the data layer's ranked, collisions, AI opponents, minimum players
// and private-race items set to the defaults of the race day's play mode.
// It shows nothing and hands back at once with 1.
#pragma once
#include "fe/ui/fe_state_manager.h"

class FERaceDaySettingsStateManager : public FEStateManager {
public:
    // playMode 0-2 as the race day's; origin 1 leaves the settings as they are.
    FERaceDaySettingsStateManager(FEStateManager* parent, int playMode, int origin, bool flag);
    ~FERaceDaySettingsStateManager() override;
    static FEStateManager* Create(FEStateManager* parent, int playMode) {
        return new FERaceDaySettingsStateManager(parent, playMode, 0, false);
    }
    const char* GetFlowName() const override { return "FERaceDaySettingsStateManager"; }
    void Start() override;

    static FERaceDaySettingsStateManager* sInstance;

private:
    int mOrigin;
};
