// Controller start-up: the input action names and the console's low-level
// controller libraries.
#pragma once

void ActionInit();                // the action-name table of the action queues
void WiiLowLevelControllerInit(); // the remote libraries; no remote is read yet
bool ControllersInitialized();
