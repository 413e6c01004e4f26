// The race-day settings flow: defaults for the play mode, then done.
#include "fe/career/race_day_settings.h"

#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"

FERaceDaySettingsStateManager* FERaceDaySettingsStateManager::sInstance = nullptr;

FERaceDaySettingsStateManager::FERaceDaySettingsStateManager(FEStateManager* parent, int playMode, int origin, bool)
    : FEStateManager(parent, playMode), mOrigin(origin) {
    sInstance = this;
}

FERaceDaySettingsStateManager::~FERaceDaySettingsStateManager() {
    if (sInstance == this) sInstance = nullptr;
}

// Nothing is shown for change: every race day starts from its play mode's
// defaults, so no earlier choice survives into the next one.
void FERaceDaySettingsStateManager::Start() {
    if (mOrigin != 1) {
        DALRaceDayCommands::DefaultRaceDaySettings defaults(mEntryPoint);
        gTheDALManager.HandleCommand(&defaults, -1);
    }
    Exit(1, false);
}
