// Heap start-up: the main arena through the OS allocator becomes pool 0, the
// second arena pool 1 (normally), and the temporary pool is carved from pool 0.
#include "foundation/base/plist.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/heap_internal.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"

#include <cstring>

bool MemoryInitialized = false;
int PoolRevMEM2 = -1;
int bMemoryTempHeapPoolNumber = -1;

namespace {

constexpr u32 kOsLibraryReserve = 0x40000;  // left in the OS heap for the console libraries
constexpr u32 kMem2PoolLimit = 0x33DF800;   // the most of the second arena the pool takes
constexpr uintptr_t kArenaAlign = 32;

// What start-up took from the OS, so that tests can hand it back.
void* sArenaLoBefore = nullptr;
void* sArenaLoAfter = nullptr;

u8* ArenaAlignUp(void* p) { return reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(p) + kArenaAlign - 1) & ~(kArenaAlign - 1)); }
u8* AlignDown(void* p) { return reinterpret_cast<u8*>(reinterpret_cast<uintptr_t>(p) & ~(kArenaAlign - 1)); }

} // namespace

void bMemoryInit() {
    if (MemoryInitialized) return;
    MemoryInitialized = true;
    // A program or test that has not mapped the arenas gets the standard ones.
    if (!PlatformArenaIsMapped() && !PlatformArenaInit())
        OSPanic(__FILE__, __LINE__, "bMemoryInit: the memory arenas cannot be mapped");

    sArenaLoBefore = OSGetArenaLo();
    void* arenaHi = OSGetArenaHi();
    void* lo = OSInitAlloc(sArenaLoBefore, arenaHi, 1);
    OSSetArenaLo(lo);
    u8* heapStart = ArenaAlignUp(lo);
    u8* heapEnd = AlignDown(arenaHi);
    OSHeapHandle heap = heapEnd > heapStart ? OSCreateHeap(heapStart, heapEnd) : -1;
    if (heap < 0) OSPanic(__FILE__, __LINE__, "bMemoryInit: no OS heap over the main arena");
    OSSetCurrentHeap(heap);
    OSSetArenaLo(arenaHi); // the whole arena now belongs to the OS heap
    sArenaLoAfter = arenaHi;

    const uintptr_t heapSize = static_cast<uintptr_t>(heapEnd - heapStart);
    if (heapSize <= kOsLibraryReserve + 0x1000)
        OSPanic(__FILE__, __LINE__, "bMemoryInit: main arena of %u bytes is too small", static_cast<u32>(heapSize));
    const int mainSize = static_cast<int>(heapSize - kOsLibraryReserve);
    void* main = OSAllocFromHeap(heap, static_cast<u32>(mainSize));
    if (!main) OSPanic(__FILE__, __LINE__, "bMemoryInit: the OS heap refused %d bytes for the main pool", mainSize);
    bInitMemoryPool(0, main, mainSize, "Main Pool");

    // The second arena's bounds stay as they are: the pool only uses the range.
    u8* mem2Lo = ArenaAlignUp(OSGetMEM2ArenaLo());
    u8* mem2Hi = AlignDown(OSGetMEM2ArenaHi());
    uintptr_t mem2Size = mem2Hi > mem2Lo ? static_cast<uintptr_t>(mem2Hi - mem2Lo) : 0;
    if (mem2Size > kMem2PoolLimit) mem2Size = kMem2PoolLimit;
    PoolRevMEM2 = bGetFreeMemoryPoolNum();
    if (PoolRevMEM2 < 0 || mem2Size == 0)
        OSPanic(__FILE__, __LINE__, "bMemoryInit: no pool for the second arena (%u bytes)", static_cast<u32>(mem2Size));
    bInitMemoryPool(PoolRevMEM2, mem2Lo, static_cast<int>(mem2Size), "Revolution MEM2");
    HeapPrint("MEM2  pool is %d bytes\n", static_cast<int>(mem2Size));
}

int bMemoryGetPoolRevMEM2() { return PoolRevMEM2; }

void bMemoryCreateTempHeapPool(int size) {
    void* block = bMalloc(size, 0);
    int pool = bGetFreeMemoryPoolNum();
    if (pool < 0) OSPanic(__FILE__, __LINE__, "bMemoryCreateTempHeapPool: every pool number is taken");
    bMemoryTempHeapPoolNumber = pool;
    bInitMemoryPool(pool, block, size, "TempHeap Pool");
}

namespace {
constexpr int kMaxResetHooks = 16;
void (*sResetHooks[kMaxResetHooks])() = {};
} // namespace

void bMemoryAddResetHookForTests(void (*reset)()) {
    for (auto& hook : sResetHooks) {
        if (hook == reset) return;
        if (!hook) {
            hook = reset;
            return;
        }
    }
}

void bMemoryResetForTests() {
    for (auto* hook : sResetHooks)
        if (hook) hook();
    gFastMem.ResetForTests();
    TheSlotPoolManager.ResetForTests();
    bPNodeSlotPool = nullptr;
    bPListWantToClose = false;

    for (int n = 0; n < BMALLOC_MAX_POOLS; ++n) MemoryPools[n] = nullptr;
    std::memset(static_cast<void*>(MemoryPoolInfoTable), 0, sizeof(MemoryPoolInfoTable));
    std::memset(static_cast<void*>(MemoryPoolStorage), 0, sizeof(MemoryPoolStorage));
    if (MemoryInitialized && OSGetArenaLo() == sArenaLoAfter) OSSetArenaLo(sArenaLoBefore);
    MemoryInitialized = false;
    PoolRevMEM2 = -1;
    bMemoryTempHeapPoolNumber = -1;
    bMemoryAutomaticVerifyPoolIntegrity = 0;
    bMemoryRandomFillPattern = false;
    bMemoryTracing = false;
    bMemoryPrintDefragLog = -1;
    bMemoryPrintDefragLogSuperVerbose = false;
    HeapResetCountersForTests();
    MemoryPoolResetStompReportForTests();
}
