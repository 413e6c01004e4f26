// The loading screen's flags and package.
#include "fe/ingame/loading_screen.h"

bool LoadingScreenBase::mDoneLoading = false;
bool LoadingScreenBase::mAllowLoadingScreenToExit = true;

const char* GetLoadingScreenPackageName() { return "LoadingScreen.fng"; }
