// The disc-error task, run by the file layer's service after the file
// callbacks and, from platform start-up, as a synchronous task of period 2.
// When the drive reports an error state the front end's disc-error screen
// takes over (it pauses sound and movies, shows "DiscError.fng" and services
// the front end until the disc can be read again); until boot installs that
// screen, the state is reported once. Otherwise the task returns at once.
#pragma once
#include "platform/os_types.h"

// Installed by the boot code with the front end; null until then.
extern void (*gDiscErrorScreen)(s32 driveStatus);
extern bool gDiscErrorReported; // the state was reported since the drive last could read

// The states in which the disc can be read; every other one is an error state.
bool DiscDriveCanRead(s32 status);

void DVDErrorTask(void*, int);
