// Platform start-up.
#include "main/platform/platform_startup.h"

#include "foundation/files/disc_error.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/lazy_static_buffers.h"
#include "foundation/syslib/async_file.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/synctask.h"
#include "foundation/syslib/thread.h"
#include "foundation/syslib/timer.h"
#include "main/real_time.h"
#include "platform/os_arena.h"
#include "render/render_startup.h"

void* arenaLo = nullptr;
volatile bool PowerButtonPressed = false;

// The renderer's start-up sets up the display through this.
static const bool sDisplayInstalled = (Render::SetDisplaySystemInit(&InitDisplaySystem), true);

void InitPlatform() {
    arenaLo = OSGetArenaLo();
    bMemoryInit();
    THREAD_init();
    TIMER_init(100);
    // The file system with 32 handles and 64 queued operations, on the game's heap.
    FILESYSOPTS opts;
    opts.mSize = kFileSysOptsSize;
    FILE_getopts(&opts);
    opts.mAllocator = gMemoryAllocator;
    opts.mNumHandles = 32;
    opts.mNumOperations = 64;
    FILE_setopts(&opts);
    FILE_init(nullptr, 0);
    ASYNCFILE_init(16, 0); // the whole-file loader, 16 slots
    SYNCTASK_add(DVDErrorTask, 2, 0, nullptr);
    sLazyStaticBuffers.Allocate();
}

void InitDisplaySystem() {
    int mode = bEURGB60 ? 1 : GetBuildRegionVideoMode();
    SetVideoMode(mode);
    eSetDisplaySystem(mode);
}

void PowerCallback() { PowerButtonPressed = true; }
void EnableInterrupts() {}
void ServicePlatform() {}
