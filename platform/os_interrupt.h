// The console's interrupt control. The host has no interrupts to mask, so
// "interrupts disabled" is one lock shared by every thread: the audio frame
// holds it while it reads voice blocks and calls back, and code that changes
// voice blocks takes it the same way. It is recursive in the console's sense:
// the calls switch a per-thread state, and only the first disable takes it.
#pragma once
#include "platform/os_types.h"

// Each returns whether interrupts were enabled before the call (the level
// OSRestoreInterrupts puts back).
bool OSDisableInterrupts();
bool OSEnableInterrupts();
bool OSRestoreInterrupts(bool level);
bool PlatformInterruptsDisabled(); // by the calling thread
