// The platform layer's disc-error task, run by the file layer's service after
// the file callbacks and as a synchronous task of period 2. When the drive
// reports an error state the front end's disc-error screen takes over (it
// pauses sound and movies, shows "DiscError.fng" and services the front end
// until the disc can be read again); until that screen is installed, the
// state is reported once. Otherwise the task returns at once.
#pragma once
#include "platform/dvd.h"
#include "platform/os_report.h"

// Installed by the boot code with the front end; null until then.
inline void (*gDiscErrorScreen)(s32 driveStatus) = nullptr;
inline bool gDiscErrorReported = false;

// The states in which the disc can be read; every other one is an error state.
inline bool DiscDriveCanRead(s32 status) {
    return status == kDvdDriveReady || status == kDvdDriveBusy || status == kDvdDrivePausing;
}

inline void DVDErrorTask(void*, int) {
    s32 status = DVDGetDriveStatus();
    if (DiscDriveCanRead(status)) {
        gDiscErrorReported = false;
        return;
    }
    if (gDiscErrorScreen) {
        gDiscErrorScreen(status);
        return;
    }
    if (!gDiscErrorReported) {
        OSReport("disc: the drive reports state %d; reads wait until it can read again\n", static_cast<int>(status));
        gDiscErrorReported = true;
    }
}
