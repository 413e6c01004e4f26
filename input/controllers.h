// Controller start-up: the input action names and the console's low-level
// remote libraries with the sampling queue.
#pragma once
#include "input/action_id.h"

// Once per program (later calls do nothing): the remote library's allocator
// pair, KPADInit, the sampling queue (KPADStatusQueue::Init), auto-sleep after 5 minutes.
void WiiLowLevelControllerInit();
bool ControllersInitialized();
