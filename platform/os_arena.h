// The console's two memory arenas (MEM1 and MEM2) and its simple OS allocator.
// On this host both arenas are fixed mappings below 4 GB so that 32-bit
// address slots in loaded data can point into them.
#pragma once
#include "platform/os_types.h"

struct PlatformArenaConfig {
    u32 mMem1Base = 0x50000000; // above where the brk heap of a non-PIE program can start (up to 1 GB past the executable), below ASan's shadow
    u32 mMem1Size = 24 * 1024 * 1024;
    u32 mMem2Base = 0x60000000;
    u32 mMem2Size = 64 * 1024 * 1024;
};

// Maps the arenas (once; a later call with other sizes remaps them, for tests).
// Returns false, after an OSReport naming the fault, when a mapping fails.
bool PlatformArenaInit(const PlatformArenaConfig& config = PlatformArenaConfig());
bool PlatformArenaIsMapped();
const PlatformArenaConfig& PlatformArenaGetConfig();

// The OS start-up: on the host the arenas are mapped before it (PlatformArenaInit)
// and nothing else needs starting.
void OSInit();

void* OSGetArenaLo();
void* OSGetArenaHi();
void OSSetArenaLo(void* newLo);
void OSSetArenaHi(void* newHi);
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM2ArenaLo(void* newLo);
void OSSetMEM2ArenaHi(void* newHi);

// The OS allocator: one arena given to OSInitAlloc, split into heaps by OSCreateHeap.
typedef int OSHeapHandle;
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
OSHeapHandle OSCreateHeap(void* start, void* end);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
void* OSAllocFromHeap(OSHeapHandle heap, u32 size);
void OSFreeToHeap(OSHeapHandle heap, void* ptr);
u32 OSCheckHeap(OSHeapHandle heap); // bytes still free in the heap, or 0xFFFFFFFF for a bad handle
