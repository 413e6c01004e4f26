// The console's power and reset buttons and the ways a program leaves, on the
// host. SIGINT, SIGTERM and closing the window press the power button; the
// reset button is a key of the pad layer (and an item of its scripts). The
// system calls that leave (restart, return to the menu, shut down, reboot)
// run the host's leave hook, then re-execute kerbline with its arguments
// (restart) or end the program with status 0 (the others).
#pragma once
#include "platform/os_types.h"

typedef void (*OSPowerCallback)();
// Returns the previous callback. A press made while none was installed is
// delivered when one is.
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);
// True while the reset button is held.
bool OSGetResetButtonState();

// The system's ways out: none returns (except under a test's leave hook).
void OSRestart(u32 resetCode);
void OSReturnToMenu();
void OSShutdownSystem();
void OSRebootSystem();

// ---- host side
// Presses the power button: async-signal-safe (it only calls the callback,
// which only sets a flag, or marks the press pending).
void PlatformPressPowerButton();
// Whether the power button has been pressed since start-up (waits on the
// host's disc give up then: the player has stopped waiting too).
bool PlatformPowerButtonWasPressed();
// Tests that wait on the host's disc in a binary whose earlier tests pressed
// the button start from a console nobody has switched off.
void PlatformPowerButtonForgetForTests();
// SIGINT and SIGTERM press the power button; a second one of either ends the
// program at once, so a run that no longer serves its tasks can still be stopped.
void PlatformInstallPowerSignals();
// The reset button's state as the pad layer reads it each frame.
void PlatformSetResetButton(bool down);

enum class PlatformLeave { kRestart, kReturnToMenu, kShutdown, kReboot };
// Runs before the program leaves (final reports, stopping device threads).
// A hook that returns false keeps the program running: tests use that to
// watch a leave without leaving; the system call then returns.
typedef bool (*PlatformLeaveHook)(PlatformLeave how);
PlatformLeaveHook PlatformSetLeaveHook(PlatformLeaveHook hook);
// The arguments OSRestart runs kerbline again with (argv[0] is ignored: the
// running executable is used).
void PlatformSetRestartArguments(int argc, char** argv);
