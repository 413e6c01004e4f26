// The in-race flows wired to the game: the loading screens reach the
// resource loader, and the pause menu's restart, quit and demonstration
// setting reach gameplay and the development settings, and the pause menu's
// photo mode is the real one.
#include "data/dal_career_commands.h"
#include "fe/ingame/flows/car_repair.h"
#include "fe/ingame/flows/loading_screens.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_manager.h"
#include "foundation/files/bfile.h"
#include "main/dev_settings.h"
#include "main/flow/resource_file.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "save/cardb/easter_eggs.h"
#include "save/cardb/vehicle_commands.h"

namespace {

const bool sIngameFlowCallsInstalled = [] {
    LoadingScreenCalls& l = gLoadingScreenCalls;
    l.mBundleSize = [](const char* name) { return bFileSize(name); };
    l.mIsLoadingInProgress = [] { return !IsResourceLoadingComplete(); };
    l.mServiceResourceLoading = [] { ServiceResourceLoading(); };

    FEPauseFlowCalls& p = gFEPauseFlowCalls;
    p.mSkipFEDemo = [] { return SkipFEDemo; };
    p.mIsCustomizableCar = [](unsigned car) {
        DALVehicleCommands::IsCustomizableCar command{car};
        command.Execute();
        return command.mCustomizable;
    };
    p.mRestartRace = [] { MRestartRace().Enqueue(Verude::kPortGameplay, 0); };
    p.mQuitToFE = [](int entryPoint, int) {
        if (FEManager::mInstance) FEManager::mInstance->OnQuitToFE(entryPoint);
    };
    // The restart's repair offer is the post-race pages' own repair flow.
    p.mCreateRepairFlow = [](FEStateManager* parent, DALCareerCommands::CarDamageInfoFromRace* damage) -> FEStateManager* {
        if (damage && damage->mDamageLevel == 3) return new FixTotaledCarStateManager(parent, damage);
        return new FixDamagedCarStateManager(parent, damage);
    };
    p.mCreatePhotoModeFlow = &FEPhotoModeStateManager::Create;
    gPhotoModeRightStickInFrontend = [] { return bEnableRightStickInFrontend; };
    return true;
}();

} // namespace
