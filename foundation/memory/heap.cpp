// bMalloc and bFree over the pool table, and the table's administration:
// numbers, reservations, overrides, placement inversion, queries.
#include "foundation/memory/heap.h"
#include "foundation/base/bprintf.h"
#include "foundation/memory/heap_internal.h"
#include "platform/os_report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

// Hands out and takes back heap blocks from up to 32 numbered pools, and keeps the table that says
// what each number currently means. An allocation reads the pool number from its flags, goes to an
// installed override or else to the pool under its lock, and fills in a header in front of the
// returned pointer. A free gets no pool number: it tries the override ranges first and then finds
// the pool through the checked header. The arrays below are the shared state, and a null entry in
// MemoryPools means that the number has no real pool.
MemoryPool* MemoryPools[BMALLOC_MAX_POOLS];
MemoryPoolInfo MemoryPoolInfoTable[BMALLOC_MAX_POOLS];
MemoryPool MemoryPoolStorage[BMALLOC_MAX_POOLS];

int bMemoryAutomaticVerifyPoolIntegrity = 0;
bool bMemoryRandomFillPattern = false;
bool bMemoryTracing = false;
int bMemoryPrintDefragLog = -1;
bool bMemoryPrintDefragLogSuperVerbose = false;

namespace {

// Successful allocations since start; pools lock separately, so the count is atomic.
std::atomic<int> sAllocationNumber{0};

bool ValidPoolNumber(int pool) { return pool >= 0 && pool < BMALLOC_MAX_POOLS; }

AllocationHeader* HeaderOf(const void* p) {
    return reinterpret_cast<AllocationHeader*>(static_cast<u8*>(const_cast<void*>(p)) - sizeof(AllocationHeader));
}

// The alignment in bytes. Flags 0x1040 hold 0x10 in the field, which gives 16 * 4 = 64. A zero
// field takes the pool's default, and a table entry still zero falls back to 16.
int AlignmentOf(int flags) {
    int field = (flags >> BMALLOC_ALIGN_SHIFT) & BMALLOC_ALIGN_MASK;
    if (field != 0) return field * 4;
    int def = MemoryPoolInfoTable[flags & BMALLOC_POOL_MASK].mDefaultAlignment;
    return def > 0 ? def : BMALLOC_DEFAULT_ALIGNMENT;
}

// The count moves only with allocations, so with N = 4 and a count of 8 each free verifies until
// the next allocation makes it 9. Testing n > 0 first also avoids a division by zero.
void AutomaticVerify(int pool) {
    int n = bMemoryAutomaticVerifyPoolIntegrity;
    if (n > 0 && sAllocationNumber.load(std::memory_order_relaxed) % n == 0) bVerifyPoolIntegrity(pool);
}

// Folds only the letters a to z. Both arguments must be non-null. A name that is a prefix of the
// other fails where its terminator meets a letter.
bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// The name an out-of-memory message shows: "file(line n)" of the part after the last separator.
void TraceName(char* dst, size_t size, const char* name, int line) {
    if (!name) name = "";
    if (line == 0) {
        HeapFormat(dst, size, "%s", name);
        return;
    }
    const char* base = name;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/') base = c + 1;
    HeapFormat(dst, size, "%s(line %d)", base, line);
}

// The caller must have found the pool to exist and released its lock. The sizes are worked out
// once, before either message, so the printed line and the stop text agree.
[[noreturn]] void OutOfMemory(int pool, int size, const char* name, int line, int flags) {
    MemoryPool* mp = MemoryPools[pool];
    mp->PrintAllocationsByAddress(0, 0x7FFFFFFF);
    char what[64];
    TraceName(what, sizeof(what), name, line);
    const int largest = bLargestMalloc(flags);
    const int total = bCountFreeMemory(pool);
    HeapPrint("ERROR:  Out of memory in pool %s allocating %s (size = %d).  Largest possible = %d  Total = %d\n",
              mp->GetName(), what, size, largest, total);
    OSPanic(__FILE__, __LINE__, "ERROR:  Out of memory in pool %s allocating %s (size = %d).  Largest possible = %d  Total = %d",
            mp->GetName(), what, size, largest, total);
}

} // namespace

void HeapPrint(const char* fmt, ...) {
    if (!EnableReleasePrintf) return; // the channel is off in this system: skip the formatting too
    char text[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign inside a pool or block name is
    // not read as a format again.
    bReleasePrintf("%s", text);
}

void HeapFormat(char* dst, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vsnprintf(dst, size, fmt, args);
    va_end(args);
}

void HeapResetCountersForTests() { sAllocationNumber.store(0); }

void* bMalloc(int size, int flags) { return bMallocNamed(size, nullptr, 0, flags); }

void* bMallocNamed(int size, const char* name, int line, int flags) {
    const int pool = flags & BMALLOC_POOL_MASK;
    const MemoryPoolInfo& info = MemoryPoolInfoTable[pool];
    // Done before the override is asked, so an override sees the final placement bit. The
    // exclusive or works both ways: a low-end request becomes high-end as well as the reverse.
    if (info.mInvertPlacement) flags ^= BMALLOC_LOW_END;
    // Returns before start-up, header and count: an override can serve requests while the heap
    // itself is not yet set up.
    if (info.mOverride) return info.mOverride->Malloc(info.mOverride->mContext, size, name, line, flags);
    if (!MemoryInitialized) bMemoryInit();
    MemoryPool* mp = MemoryPools[pool];
    if (!mp) OSPanic(__FILE__, __LINE__, "bMalloc: pool %d does not exist (size = %d)", pool, size);
    AutomaticVerify(pool);

    const int alignment = AlignmentOf(flags);
    // Distance from the block's header to the byte that must be aligned. For an offset of 8 bytes
    // it is 20 + 8 = 28, so header + 28, which is the caller's pointer + 8, lands on the boundary.
    const int alignOffset = BMALLOC_HEADER_SIZE + ((flags >> BMALLOC_ALIGN_OFFSET_SHIFT) & BMALLOC_ALIGN_OFFSET_MASK) * 4;
    const bool lowEnd = (flags & BMALLOC_LOW_END) != 0;
    mp->Lock();
    int taken = 0;
    void* range = nullptr;
    // Size 0 is valid and takes just a header. The upper limit keeps size + 20 from overflowing an
    // int; sizes outside the limits leave range null and end as out of memory.
    if (size >= 0 && size <= 0x7FFFFFFF - BMALLOC_HEADER_SIZE)
        range = mp->AllocateMemory(size + BMALLOC_HEADER_SIZE, alignment, alignOffset, lowEnd,
                                   (flags & BMALLOC_BEST_FIT) != 0, &taken);
    if (!range) {
        mp->Unlock();
        OutOfMemory(pool, size, name, line, flags);
    }
    // A low-end range begins right where free memory began, so the padding goes in front of the
    // header. A high-end block has its header at the start of the range and needs no front slack.
    const u32 slack = lowEnd ? GetAlignmentAdjustTop(reinterpret_cast<uintptr_t>(range), alignment, alignOffset) : 0;
    AllocationHeader* header = reinterpret_cast<AllocationHeader*>(static_cast<u8*>(range) + slack);
    mp->LinkAllocation(header);
    header->mPool = static_cast<u8>(pool);
    header->mMagic = kAllocationMagic;
    // Fits 16 bits: the largest alignment the flags can express is 0x7FF * 4 = 8188 bytes, and the
    // slack is smaller than the alignment.
    header->mFrontSlack = static_cast<u16>(slack);
    header->mTakenSize = static_cast<u32>(taken);
    header->mRequestedSize = static_cast<u32>(size);
    sAllocationNumber.fetch_add(1, std::memory_order_relaxed);
    mp->Unlock();
    return header + 1;
}

void bFree(void* p) {
    if (!p) return;
    // Overrides come first because their blocks need not carry this heap's header, so the bytes in
    // front of p must not be read before the ranges are ruled out.
    for (int n = 0; n < BMALLOC_MAX_POOLS; ++n) {
        MemoryPoolOverrideInfo* o = MemoryPoolInfoTable[n].mOverride;
        if (!o) continue;
        const u8* base = static_cast<const u8*>(o->mBase);
        if (p < base || p >= base + o->mSize) continue;
        // A pool made inside the override's range owns its own blocks.
        bool inOwnPool = false;
        // Pool 0 and the second arena's pool are left out of the search. An override's range may
        // itself be a block of such a pool, which would then contain p too and hide the override.
        for (int k = 1; k < BMALLOC_MAX_POOLS && !inOwnPool; ++k)
            inOwnPool = k != PoolRevMEM2 && MemoryPools[k] && MemoryPools[k]->Contains(p);
        if (inOwnPool) continue;
        o->Free(o->mContext, p);
        return;
    }

    AllocationHeader* header = HeaderOf(p);
    const int pool = header->mPool;
    // The stored number can be as large as 255, so it is checked before it indexes the table.
    MemoryPool* mp = header->mMagic == kAllocationMagic && ValidPoolNumber(pool) ? MemoryPools[pool] : nullptr;
    // Beyond the marker, the taken size must be sane: a freed block's header is
    // overwritten by its free range (size and marker words), which the marker
    // byte alone may not show.
    if (!mp || header->mTakenSize > static_cast<u32>(mp->GetTotalSize()) ||
        header->mFrontSlack + sizeof(AllocationHeader) > header->mTakenSize)
        OSPanic(__FILE__, __LINE__,
                "bFree: block 0x%08x is not allocated (marker 0x%02x): double free, foreign pointer or damaged header",
                static_cast<u32>(reinterpret_cast<uintptr_t>(p)), header->mMagic);

    mp->Lock();
    AutomaticVerify(pool);
    header->mMagic = 0;
    mp->UnlinkAllocation(header);
    // Gives back the range exactly as it was taken, front slack included; otherwise the padding
    // would be lost between free ranges. Both values are read from the header before FreeMemory
    // can write over it.
    mp->FreeMemory(reinterpret_cast<u8*>(header) - header->mFrontSlack, static_cast<int>(header->mTakenSize), nullptr);
    MaybePrintDefragLog(mp, pool);
    mp->Unlock();
}

// Reads the header without checking the marker, so p must be null or a live block of a real pool.
int bGetMallocSize(const void* p) { return p ? static_cast<int>(HeaderOf(p)->mRequestedSize) : 0; }
int bGetMallocPool(void* p) { return p ? HeaderOf(p)->mPool : 0; }
const char* bGetMallocName(void* p) { return p ? "" : nullptr; }

// Asks the real pool if there is one, and the override only for a number without a pool.
int bCountFreeMemory(int pool) {
    if (!ValidPoolNumber(pool)) return 0;
    if (MemoryPools[pool]) return MemoryPools[pool]->GetAmountFree();
    MemoryPoolOverrideInfo* o = MemoryPoolInfoTable[pool].mOverride;
    return o ? o->GetAmountFree(o->mContext) : 0;
}

int bLargestMalloc(int flags) {
    const int pool = flags & BMALLOC_POOL_MASK;
    MemoryPool* mp = MemoryPools[pool];
    if (!mp) {
        MemoryPoolOverrideInfo* o = MemoryPoolInfoTable[pool].mOverride;
        return o ? o->GetLargestFreeBlock(o->mContext) : 0;
    }
    const int alignment = AlignmentOf(flags);
    // Covers the header, the rounding and the alignment slack, with room to spare.
    int largest = mp->GetLargestFreeBlock() - 92 - (alignment > 128 ? alignment : 128);
    // A largest range of 200 bytes gives 200 - 92 - 128 = -20, which is reported as 0.
    return largest > 0 ? largest : 0;
}

// Resets placement and default alignment, so a reused number does not inherit its predecessor's;
// call bSetMemoryPoolTopDirection after this, not before. Reservation, sharing and override are
// left as they were.
void bInitMemoryPool(int pool, void* base, int size, const char* name) {
    if (!ValidPoolNumber(pool)) OSPanic(__FILE__, __LINE__, "bInitMemoryPool: no pool number %d", pool);
    MemoryPools[pool] = &MemoryPoolStorage[pool];
    MemoryPoolInfoTable[pool].mInvertPlacement = 0;
    MemoryPoolInfoTable[pool].mDefaultAlignment = BMALLOC_DEFAULT_ALIGNMENT;
    MemoryPoolStorage[pool].Init(base, size, name);
}

void bCloseMemoryPool(int pool) {
    if (!ValidPoolNumber(pool) || !MemoryPools[pool]) return;
    MemoryPools[pool]->Close();
    // From here bGetFreeMemoryPoolNum can hand the number out again, unless it is reserved or
    // overridden.
    MemoryPools[pool] = nullptr;
    MemoryPoolInfoTable[pool].mSharedWithThreads = 0;
}

// Only looks and claims nothing: a second call before the number is initialized or reserved
// returns the same one.
int bGetFreeMemoryPoolNum() {
    for (int n = 0; n < BMALLOC_MAX_POOLS; ++n) {
        const MemoryPoolInfo& info = MemoryPoolInfoTable[n];
        if (!info.mReserved && !MemoryPools[n] && !info.mOverride) return n;
    }
    return -1;
}

// Affects just the search for a free number; bInitMemoryPool still accepts a reserved one.
void bReserveMemoryPool(int pool) {
    if (ValidPoolNumber(pool)) MemoryPoolInfoTable[pool].mReserved = 1;
}

void bSetMemoryPoolOverrideInfo(int pool, MemoryPoolOverrideInfo* info) {
    if (ValidPoolNumber(pool)) MemoryPoolInfoTable[pool].mOverride = info;
}

void bSetMemoryPoolSharedWithThreads(int pool, bool shared) {
    if (ValidPoolNumber(pool)) MemoryPoolInfoTable[pool].mSharedWithThreads = shared ? 1 : 0;
}

bool bIsMemoryPoolSharedWithThreads(int pool) {
    return ValidPoolNumber(pool) && MemoryPoolInfoTable[pool].mSharedWithThreads != 0;
}

void bSetMemoryPoolTopDirection(int pool, bool invert) {
    if (ValidPoolNumber(pool)) MemoryPoolInfoTable[pool].mInvertPlacement = invert ? 1 : 0;
}

// False can mean either that the fill was off or that the pool does not exist.
bool bSetMemoryPoolDebugFill(int pool, bool on) {
    if (!ValidPoolNumber(pool) || !MemoryPools[pool]) return false;
    bool old = MemoryPools[pool]->mDebugFill != 0;
    MemoryPools[pool]->mDebugFill = on ? 1 : 0;
    return old;
}

bool bSetMemoryPoolDebugTracing(int pool, bool on) {
    if (!ValidPoolNumber(pool) || !MemoryPools[pool]) return false;
    bool old = MemoryPools[pool]->mDebugTrace != 0;
    MemoryPools[pool]->mDebugTrace = on ? 1 : 0;
    return old;
}

bool bIsInMemoryPool(int pool, void* p) {
    if (!ValidPoolNumber(pool)) return false;
    MemoryPoolOverrideInfo* o = MemoryPoolInfoTable[pool].mOverride;
    if (o) {
        const u8* base = static_cast<const u8*>(o->mBase);
        if (p >= base && p < base + o->mSize) return true;
    }
    return MemoryPools[pool] && MemoryPools[pool]->Contains(p);
}

// The lowest matching number wins, and within one number the pool's name is compared before the
// override's.
int bGetMemoryPoolNum(const char* name) {
    if (!name) return -1;
    for (int n = 0; n < BMALLOC_MAX_POOLS; ++n) {
        if (MemoryPools[n] && MemoryPools[n]->GetName() && SameNameIgnoringCase(MemoryPools[n]->GetName(), name)) return n;
        MemoryPoolOverrideInfo* o = MemoryPoolInfoTable[n].mOverride;
        if (o && o->mName && SameNameIgnoringCase(o->mName, name)) return n;
    }
    return -1;
}

MemoryPool* bGetMemoryPool(int pool) { return ValidPoolNumber(pool) ? MemoryPools[pool] : nullptr; }

void bVerifyPoolIntegrity(int pool) {
    if (ValidPoolNumber(pool) && MemoryPools[pool]) MemoryPools[pool]->VerifyPoolIntegrity(true);
}

void bMemoryPrintAllocationsByAddress(int pool, int first, int last) {
    if (ValidPoolNumber(pool) && MemoryPools[pool]) MemoryPools[pool]->PrintAllocationsByAddress(first, last);
}

int bMemoryGetAllocations(int pool, void** out, int max) {
    if (!ValidPoolNumber(pool) || !MemoryPools[pool]) return 0;
    return MemoryPools[pool]->GetAllocations(out, max);
}

// Requests served by an override are not counted.
int bMemoryGetAllocationNumber() { return sAllocationNumber.load(std::memory_order_relaxed); }
