// The disc-error task and the hook of its screen.
#include "foundation/files/disc_error.h"

#include "platform/dvd.h"
#include "platform/os_report.h"

// Once per call, runs the installed hook or else checks the drive itself, using a flag to report
// each spell of error states once.
void (*gDiscErrorTask)() = nullptr;
bool gDiscErrorReported = false;

bool DiscDriveCanRead(s32 status) {
    return status == kDvdDriveReady || status == kDvdDriveBusy || status == kDvdDrivePausing;
}

void DVDErrorTask(void*, int) {
    if (gDiscErrorTask) {
        gDiscErrorTask();
        return;
    }
    s32 status = DVDGetDriveStatus();
    if (DiscDriveCanRead(status)) {
        // Clearing the flag here lets a later error be reported again.
        gDiscErrorReported = false;
        return;
    }
    if (!gDiscErrorReported) {
        OSReport("disc: the drive reports state %d; reads wait until it can read again\n", static_cast<int>(status));
        gDiscErrorReported = true;
    }
}
