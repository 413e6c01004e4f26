// Platform start-up, the system callbacks and leaving the program.
#include "main/platform/platform_startup.h"

#include "audio/game_audio.h"
#include "data/dal_manager.h"
#include "fe/ui/fe_manager.h"
#include "foundation/files/disc_error.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/lazy_static_buffers.h"
#include "foundation/syslib/async_file.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/thread.h"
#include "foundation/syslib/timer.h"
#include "input/controllers.h"
#include "input/kpad_status_queue.h"
#include "main/main_step.h"
#include "main/platform/disc_error_task.h"
#include "main/real_time.h"
#include "platform/dvd.h"
#include "platform/gx/gx.h"
#include "platform/gx/vi.h"
#include "platform/os_arena.h"
#include "platform/os_fastcast.h"
#include "platform/os_interrupt.h"
#include "platform/os_power.h"
#include "platform/os_thread.h"
#include "platform/pad/kpad.h"
#include "render/render_startup.h"
#include "sim/iface/build_region.h"

#include <cstring>

void* arenaLo = nullptr;
u32 g_GC_Disk_GameName = 0;
volatile bool PowerButtonPressed = false;
bool AbortBootRetraceCallback = false;

namespace {

// The renderer's start-up sets up the display through this.
const bool sDisplayInstalled = (Render::SetDisplaySystemInit(&InitDisplaySystem), true);

// The base library starts with the program's static objects on the host.
void bBaseLibraryInit() {}

void InstallDVDErrorTask() {
    gDiscErrorTask = &RunDVDErrorTask;
    SYNCTASK_add(DVDErrorTask, 2, 0, nullptr);
}

// Compressed vectors and matrices are stored in these fixed-point forms.
void SetQuantisationRegisters() {
    OSInitFastCast();
    OSSetGQR(5, OSMakeGQR(OS_GQR_S16, 11)); // values / 2048
    OSSetGQR(6, OSMakeGQR(OS_GQR_U8, 7));   // values / 128
    OSSetGQR(7, OSMakeGQR(OS_GQR_S8, 6));   // values / 64
}

u32 FirstWord(const char (&name)[4]) {
    u32 w;
    std::memcpy(&w, name, 4);
    return w;
}

FILESYSOPTS sFileOptions;

} // namespace

void InitPlatform() {
    KL_MAIN_STEP(SCInit());
    KL_MAIN_STEP(bBaseLibraryInit());
    KL_MAIN_STEP(OSInit());
    KL_MAIN_STEP(DVDInit());
    KL_MAIN_STEP(VIInit());
    KL_MAIN_STEP(PADInit());
    KL_MAIN_STEP(arenaLo = OSGetArenaLo());
    KL_MAIN_STEP(bMemoryInit());
    KL_MAIN_STEP(THREAD_init());
    KL_MAIN_STEP(TIMER_init(100));
    KL_MAIN_STEP(g_GC_Disk_GameName = FirstWord(DVDGetCurrentDiskID()->mGameName));
    // The file system with 32 handles and 64 queued operations, on the game's heap.
    FILESYSOPTS& opts = sFileOptions;
    opts.mSize = kFileSysOptsSize;
    KL_MAIN_STEP(FILE_getopts(&opts));
    opts.mAllocator = gMemoryAllocator;
    opts.mNumHandles = 32;
    opts.mNumOperations = 64;
    KL_MAIN_STEP(FILE_setopts(&opts));
    KL_MAIN_STEP(FILE_init(nullptr, 0));
    KL_MAIN_STEP(ASYNCFILE_init(16, 0));
    KL_MAIN_STEP(InstallDVDErrorTask());
    KL_MAIN_STEP(DVDSetAutoFatalMessaging(false));
    KL_MAIN_STEP(SetQuantisationRegisters());
    KL_MAIN_STEP(sLazyStaticBuffers.Allocate());
    KL_MAIN_STEP(OSSetPowerCallback(PowerCallback));
}

void InitDisplaySystem() {
    int mode = bEURGB60 ? 1 : GetBuildRegionVideoMode();
    // The video interface answers with the build region's format: 50 Hz PAL, or EURGB60.
    ViSetTvFormat(mode == 0 ? VI_PAL : VI_EURGB60);
    SetVideoMode(mode);
    eSetDisplaySystem(mode);
}

void PowerCallback() { PowerButtonPressed = true; }
void EnableInterrupts() { OSEnableInterrupts(); }
void ServicePlatform() {}
void FinishedRenderingFEngLayer() {}

int GC_GetOSLanguage() { return BuildRegion::GameLanguageFor(SCGetLanguage()); }

bool MemcardBusy() {
    if (!gTheDALManager.IsReady()) return false;
    int busy = 0;
    gTheDALManager.GetInt(19012, busy);
    return busy != 0;
}

int ValidDVDErrorState(s32 status) {
    switch (status) {
    case kDvdDriveFatal:
    case kDvdDriveNoDisc:
    case kDvdDriveCoverOpen:
    case kDvdDriveWrongDisc:
    case kDvdDriveRetry: return status;
    default: return 0;
    }
}

void PrepareForShutdown() {
    AbortBootRetraceCallback = true;
    GXDrawDone();
    VISetPostRetraceCallback(nullptr);
    // The sampling queue's shutdown cancels its alarm (tag 234), the only one so tagged.
    KPADStatusQueue::Shutdown();
    if (ControllersInitialized()) {
        for (s32 channel = 0; channel < 4; ++channel) WPADControlMotor(channel, WPAD_MOTOR_STOP);
    }
    SoundPause(false, -1);
    SetSoundControlState(false, 16, "GC Error");
    if (g_pUqXSound) g_pUqXSound->CloseSound();
    GXAbortFrame();
    GXFlush();
}

void CheckReset(int mode) {
    if (MemcardBusy()) return;
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    PrepareForShutdown();
    switch (mode) {
    case 0: OSRestart(0); break;
    case 1: OSRebootSystem(); break;
    case 2: OSShutdownSystem(); break;
    case 100: OSReturnToMenu(); break;
    default: break;
    }
    // The console waits here for the system to take over; on the host the
    // calls above do not return, except under a test's leave hook.
}
