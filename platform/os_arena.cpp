// Fixed low mappings standing in for the console's arenas, and a simple
// bump-with-free-list OS heap over them.
#include "platform/os_arena.h"
#include "platform/os_report.h"

#include <sys/mman.h>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KL_LSAN_ROOTS 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define KL_LSAN_ROOTS 1
#endif
#ifdef KL_LSAN_ROOTS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

PlatformArenaConfig sConfig;
bool sMapped = false;
u8* sMem1Lo = nullptr;
u8* sMem1Hi = nullptr;
u8* sMem2Lo = nullptr;
u8* sMem2Hi = nullptr;

bool MapFixed(u32 base, u32 size, const char* name) {
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(base));
    void* got = mmap(want, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE, -1, 0);
    if (got == MAP_FAILED || got != want) {
        OSReport("platform: cannot map %s arena at 0x%08X (%u bytes): %s\n", name, base, size,
                 got == MAP_FAILED ? strerror(errno) : "placed elsewhere");
        if (got != MAP_FAILED) munmap(got, size);
        return false;
    }
    // The memory pools fill their whole range at boot (the free-memory
    // pattern), so every page is touched at once: in huge pages that is a
    // few dozen faults instead of some twenty thousand, a fifth of a short
    // run's time. Only a hint: where the host gives none, nothing changes.
    madvise(got, size, MADV_HUGEPAGE);
    return true;
}

// The game's own heaps live in the arenas, out of the leak checker's sight:
// what only arena objects point to (a car's behaviours, say) would be called
// lost at exit, where the world is left standing. The arenas are scanned as roots.
void WatchArenas(bool on) {
#ifdef KL_LSAN_ROOTS
    for (const auto& [base, size] : {std::pair{sConfig.mMem1Base, sConfig.mMem1Size}, std::pair{sConfig.mMem2Base, sConfig.mMem2Size}}) {
        void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(base));
        if (on) __lsan_register_root_region(p, size);
        else __lsan_unregister_root_region(p, size);
    }
#else
    (void)on;
#endif
}

void Unmap() {
    if (!sMapped) return;
    WatchArenas(false);
    munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(sConfig.mMem1Base)), sConfig.mMem1Size);
    munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(sConfig.mMem2Base)), sConfig.mMem2Size);
    sMapped = false;
}

// The OS heaps: a handful of ranges, each handing out blocks from a free list.
struct OsBlock {
    u32 mSize; // bytes including this header
    OsBlock* mNext;
};
struct OsHeap {
    u8* mStart = nullptr;
    u8* mEnd = nullptr;
    OsBlock* mFree = nullptr;
};
constexpr int kMaxOsHeaps = 8;
OsHeap sHeaps[kMaxOsHeaps];
int sMaxHeaps = 0;
OSHeapHandle sCurrentHeap = -1;

constexpr u32 kOsAlign = 32;
u8* AlignUp(u8* p, u32 a) { return reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~uintptr_t(a - 1)); }
u8* AlignDown(u8* p, u32 a) { return reinterpret_cast<u8*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(a - 1)); }

} // namespace

bool PlatformArenaInit(const PlatformArenaConfig& config) {
    Unmap();
    if (config.mMem1Size == 0 || config.mMem2Size == 0) {
        OSReport("platform: arena sizes must be non-zero\n");
        return false;
    }
    sConfig = config;
    if (!MapFixed(config.mMem1Base, config.mMem1Size, "MEM1")) return false;
    if (!MapFixed(config.mMem2Base, config.mMem2Size, "MEM2")) {
        munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(config.mMem1Base)), config.mMem1Size);
        return false;
    }
    sMapped = true;
    WatchArenas(true);
    sMem1Lo = reinterpret_cast<u8*>(static_cast<uintptr_t>(config.mMem1Base));
    sMem1Hi = sMem1Lo + config.mMem1Size;
    sMem2Lo = reinterpret_cast<u8*>(static_cast<uintptr_t>(config.mMem2Base));
    sMem2Hi = sMem2Lo + config.mMem2Size;
    for (OsHeap& h : sHeaps) h = OsHeap();
    sMaxHeaps = 0;
    sCurrentHeap = -1;
    return true;
}

bool PlatformArenaIsMapped() { return sMapped; }
const PlatformArenaConfig& PlatformArenaGetConfig() { return sConfig; }

void* OSGetArenaLo() { return sMem1Lo; }
void* OSGetArenaHi() { return sMem1Hi; }
void OSSetArenaLo(void* newLo) { sMem1Lo = static_cast<u8*>(newLo); }
void OSSetArenaHi(void* newHi) { sMem1Hi = static_cast<u8*>(newHi); }
void* OSGetMEM2ArenaLo() { return sMem2Lo; }
void* OSGetMEM2ArenaHi() { return sMem2Hi; }
void OSSetMEM2ArenaLo(void* newLo) { sMem2Lo = static_cast<u8*>(newLo); }
void OSSetMEM2ArenaHi(void* newHi) { sMem2Hi = static_cast<u8*>(newHi); }

void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps) {
    (void)arenaEnd;
    sMaxHeaps = maxHeaps < kMaxOsHeaps ? maxHeaps : kMaxOsHeaps;
    for (OsHeap& h : sHeaps) h = OsHeap();
    sCurrentHeap = -1;
    // The console keeps its heap descriptors at the start of the arena.
    return AlignUp(static_cast<u8*>(arenaStart), kOsAlign) + kOsAlign * sMaxHeaps;
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
    u8* s = AlignUp(static_cast<u8*>(start), kOsAlign);
    u8* e = AlignDown(static_cast<u8*>(end), kOsAlign);
    if (e <= s + sizeof(OsBlock)) return -1;
    for (int i = 0; i < sMaxHeaps; ++i) {
        if (sHeaps[i].mStart) continue;
        sHeaps[i].mStart = s;
        sHeaps[i].mEnd = e;
        sHeaps[i].mFree = reinterpret_cast<OsBlock*>(s);
        sHeaps[i].mFree->mSize = static_cast<u32>(e - s);
        sHeaps[i].mFree->mNext = nullptr;
        return i;
    }
    return -1;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
    OSHeapHandle old = sCurrentHeap;
    sCurrentHeap = heap;
    return old;
}

void* OSAllocFromHeap(OSHeapHandle heap, u32 size) {
    if (heap < 0 || heap >= sMaxHeaps || !sHeaps[heap].mStart) return nullptr;
    u32 need = (size + kOsAlign + kOsAlign - 1) & ~(kOsAlign - 1);
    if (need < size) return nullptr;
    OsBlock** link = &sHeaps[heap].mFree;
    for (OsBlock* b = *link; b; link = &b->mNext, b = b->mNext) {
        if (b->mSize < need) continue;
        if (b->mSize - need >= 2 * kOsAlign) {
            OsBlock* rest = reinterpret_cast<OsBlock*>(reinterpret_cast<u8*>(b) + need);
            rest->mSize = b->mSize - need;
            rest->mNext = b->mNext;
            *link = rest;
            b->mSize = need;
        } else {
            *link = b->mNext;
        }
        return reinterpret_cast<u8*>(b) + kOsAlign; // keep the caller's pointer 32-aligned
    }
    return nullptr;
}

void OSFreeToHeap(OSHeapHandle heap, void* ptr) {
    if (!ptr || heap < 0 || heap >= sMaxHeaps || !sHeaps[heap].mStart) return;
    OsBlock* b = reinterpret_cast<OsBlock*>(static_cast<u8*>(ptr) - kOsAlign);
    b->mNext = sHeaps[heap].mFree;
    sHeaps[heap].mFree = b;
}

u32 OSCheckHeap(OSHeapHandle heap) {
    if (heap < 0 || heap >= sMaxHeaps || !sHeaps[heap].mStart) return 0xFFFFFFFFu;
    u32 total = 0;
    for (OsBlock* b = sHeaps[heap].mFree; b; b = b->mNext) total += b->mSize;
    return total;
}

void OSInit() {}
