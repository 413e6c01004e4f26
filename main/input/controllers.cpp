// Controller start-up.
#include "main/input/controllers.h"

namespace {
bool sActions = false;
bool sLowLevel = false;
} // namespace

void ActionInit() { sActions = true; }
void WiiLowLevelControllerInit() { sLowLevel = true; }
// True once both start-up calls have run, in either order; neither flag is ever cleared.
bool ControllersInitialized() { return sActions && sLowLevel; }
