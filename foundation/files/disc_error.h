// The disc-error task, run by the file layer's service after the file
// callbacks and, from platform start-up, as a synchronous task of period 2.
// Boot installs the full task through the hook: when the drive reports an
// error state the front end's disc-error screen takes over (it pauses sound
// and movies, shows "DiscError.fng" and services the front end until the disc
// can be read again), and the power and reset buttons are served there. Until
// it is installed, an error state is reported once and the task otherwise
// returns at once.
#pragma once
#include "platform/os_types.h"

// Installed by the boot code; null until then. Runs in place of the least
// form on every call of DVDErrorTask.
extern void (*gDiscErrorTask)();
extern bool gDiscErrorReported; // the state was reported since the drive last could read

// The states in which the disc can be read; every other one is an error state.
bool DiscDriveCanRead(s32 status);

void DVDErrorTask(void*, int);
