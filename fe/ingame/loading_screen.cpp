// The loading screen's flags and package, and the screens' reserved storage.
#include "fe/ingame/loading_screen.h"

bool LoadingScreenBase::mDoneLoading = false;
bool LoadingScreenBase::mAllowLoadingScreenToExit = true;
void* LoadingScreen::sStorage = nullptr;
void* LoadingTips::sStorage = nullptr;
void* LoadingControllerScreen::sStorage = nullptr;

namespace {
// Room for each screen class once it is built; a plain, a tips and a
// controller-layout screen (with its configuration part) in turn.
alignas(16) unsigned char sLoadingStorage[1024];
alignas(16) unsigned char sTipsStorage[1024];
alignas(16) unsigned char sControllerStorage[4096];
} // namespace

void LoadingScreen::InitLoadingScreen() { sStorage = sLoadingStorage; }
void LoadingTips::InitLoadingTipsScreen() { sStorage = sTipsStorage; }
void LoadingControllerScreen::InitLoadingControllerScreen() { sStorage = sControllerStorage; }

const char* GetLoadingScreenPackageName() { return "LoadingScreen.fng"; }
