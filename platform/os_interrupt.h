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

// The calling thread runs an interrupt handler (the audio frame stands for the
// DSP's) from Enter to the matching Leave; they nest. A thread the clock's
// driver wakes inside a handler runs once the handler has returned, not at
// the wake: taking its turn at once, it met the interrupt lock the handler
// holds and handed the turn back, two turns for one wake. Leave takes the
// turn, or, for a wake handed over with PlatformWakeupOrTakeTurn, takes it
// on the driver itself. Host threads off the virtual clock are woken at once,
// as elsewhere.
void PlatformInterruptHandlerEnter();
void PlatformInterruptHandlerLeave();
struct PlatformInterruptHandlerScope {
    PlatformInterruptHandlerScope() { PlatformInterruptHandlerEnter(); }
    ~PlatformInterruptHandlerScope() { PlatformInterruptHandlerLeave(); }
    PlatformInterruptHandlerScope(const PlatformInterruptHandlerScope&) = delete;
    PlatformInterruptHandlerScope& operator=(const PlatformInterruptHandlerScope&) = delete;
};
