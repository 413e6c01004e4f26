// The game's layer over the console: the operating-system services in order
// at start-up, the quantisation registers, the video mode, and the console's
// mandatory behaviour: the power and reset buttons, the Home-button menu's
// reset and return-to-menu choices, and the disc-error screen that takes over
// the game while the disc cannot be read.
#pragma once
#include "platform/os_types.h"

extern void* arenaLo;                     // the OS arena start at start-up
extern u32 g_GC_Disk_GameName;            // the first word of the disc id
extern volatile bool PowerButtonPressed;  // set by the power callback
extern bool AbortBootRetraceCallback;     // set when the program prepares to leave

// Start-up, from InitializeEverything.
void InitPlatform();
// Video mode 1 (60 Hz) when the console's EURGB60 setting is on, else the
// build region's mode; then the renderer's display system. Run by the
// renderer's start-up.
void InitDisplaySystem();
void PowerCallback(); // only sets PowerButtonPressed
void EnableInterrupts();
void ServicePlatform(); // empty
void FinishedRenderingFEngLayer();

// The game language for the console language (the build region decides).
int GC_GetOSLanguage();

// The memory-card manager is busy (data-access id 19012); false while the
// data-access manager is not ready.
bool MemcardBusy();
// Leaves the game in mode 0 (restart), 1 (reboot), 2 (shut down) or 100
// (return to the system menu) after blanking the screen and preparing for
// shutdown; does nothing while the memory card is busy. Never returns when it
// leaves (a test's leave hook can keep the program running; it returns then).
void CheckReset(int mode);
void PrepareForShutdown();
// The drive status itself for the error states -1, 4, 5, 6 and 11, else 0.
int ValidDVDErrorState(s32 status);
