// The pooled heap: the general-purpose allocator of the whole system. Up to 32
// numbered pools; every request names its pool, placement and alignment in one
// flags word, and every block carries a 20-byte header in front of the caller's
// pointer. Exhaustion and damaged headers stop the program; nothing returns null.
#pragma once
#include "platform/os_types.h"

// The flags word of bMalloc:
//   bits 0-4   pool number 0-31
//   bit 6      0x40: placement at the LOW-address end of the pool (blocks come in
//              ascending addresses); without it the block is placed at the HIGH
//              end (descending addresses). This is the one meaning in this code,
//              whatever a caller's own name for the bit says ("top end" etc.).
//   bit 7      0x80: best fit (least remainder) instead of first fit
//   bits 8-18  alignment in units of 4 bytes (a power of two); 0 = the pool default, 16
//   bits 19-29 alignment offset in units of 4 bytes: the caller's pointer plus
//              this many bytes times 4 is what is aligned
// Bits 5, 30 and 31 are not interpreted. Flags 0 = pool 0, high end, first fit, 16-aligned.
constexpr int BMALLOC_POOL_MASK = 0x1F;
constexpr int BMALLOC_LOW_END = 0x40;
constexpr int BMALLOC_BEST_FIT = 0x80;
constexpr int BMALLOC_ALIGN_SHIFT = 8;
constexpr int BMALLOC_ALIGN_MASK = 0x7FF;
constexpr int BMALLOC_ALIGN_OFFSET_SHIFT = 19;
constexpr int BMALLOC_ALIGN_OFFSET_MASK = 0x7FF;

constexpr int BMALLOC_MAX_POOLS = 32;
constexpr int BMALLOC_HEADER_SIZE = 20;
constexpr int BMALLOC_DEFAULT_ALIGNMENT = 16;

// The flags bits for a byte alignment (power of two, multiple of 4) and a byte offset.
constexpr int bMallocAlignFlags(int alignBytes) { return ((alignBytes / 4) & BMALLOC_ALIGN_MASK) << BMALLOC_ALIGN_SHIFT; }
constexpr int bMallocAlignOffsetFlags(int offsetBytes) {
    return ((offsetBytes / 4) & BMALLOC_ALIGN_OFFSET_MASK) << BMALLOC_ALIGN_OFFSET_SHIFT;
}
static_assert(bMallocAlignFlags(32) == 0x800 && (bMallocAlignFlags(64) | BMALLOC_LOW_END) == 0x1040);

// Filled in by a subsystem that takes a pool number over with its own allocator.
// Owned by that subsystem; must outlive its installation.
struct MemoryPoolOverrideInfo {
    const char* mName;  // for bGetMemoryPoolNum
    void* mContext;     // passed back to every function below
    void* mBase;        // the address range the override allocator owns
    int mSize;
    void* (*Malloc)(void* context, int size, const char* name, int line, int flags); // null on failure
    void (*Free)(void* context, void* p);
    int (*GetAmountFree)(void* context);
    int (*GetLargestFreeBlock)(void* context);
};

// Allocation: never returns null (failure prints and stops). The first call sets up pools 0 and 1.
void* bMalloc(int size, int flags);
void* bMallocNamed(int size, const char* name, int line, int flags);
void bFree(void* p); // null is ignored; a block that is not live stops the program

int bGetMallocSize(const void* p);       // the requested size; 0 for null
int bGetMallocPool(void* p);             // 0 for null
const char* bGetMallocName(void* p);     // "" (blocks record no name); null for null

int bCountFreeMemory(int pool);  // free bytes, free-range headers included
int bLargestMalloc(int flags);   // a size that is sure to succeed with these flags (0: none)

void bInitMemoryPool(int pool, void* base, int size, const char* name); // name is not copied
void bCloseMemoryPool(int pool); // stops, after a listing, when allocations remain
int bGetFreeMemoryPoolNum();     // lowest unreserved number without pool or override; -1 when none
void bReserveMemoryPool(int pool);
void bSetMemoryPoolOverrideInfo(int pool, MemoryPoolOverrideInfo* info);
void bSetMemoryPoolTopDirection(int pool, bool invert); // invert bit 6 of every request to this pool
bool bSetMemoryPoolDebugFill(int pool, bool on);        // -> previous setting
bool bSetMemoryPoolDebugTracing(int pool, bool on);     // -> previous setting
bool bIsInMemoryPool(int pool, void* p);
// Declared by a pool's owner when a thread besides the main one allocates
// from it: memory borrowed from such a pool for a while (scratch storage)
// could be taken from under that thread's feet, so borrowers skip it.
// Cleared when the pool closes.
void bSetMemoryPoolSharedWithThreads(int pool, bool shared);
bool bIsMemoryPoolSharedWithThreads(int pool);
int bGetMemoryPoolNum(const char* name); // case-insensitive; -1 when none

void bVerifyPoolIntegrity(int pool); // stops with a message on a damaged free or allocation list
void bMemoryPrintAllocationsByAddress(int pool, int first, int last);
int bMemoryGetAllocations(int pool, void** out, int max); // caller pointers in address order
int bMemoryGetAllocationNumber();

void bMemoryCreateTempHeapPool(int size);
void bMemoryInit(); // run by the first allocation; idempotent
int bMemoryGetPoolRevMEM2();

// Pool number of the temporary pool, -1 until it exists.
extern int bMemoryTempHeapPoolNumber;

// Debug switches, all off by default.
extern int bMemoryAutomaticVerifyPoolIntegrity; // N > 0: verify on every Nth allocation number
extern bool bMemoryRandomFillPattern;           // fill with the ticker's low byte instead of 0xAA/0xEE
extern bool bMemoryTracing;                     // trace records (no consumer in this system)
extern int bMemoryPrintDefragLog;               // pool listed after frees; -1 = none
extern bool bMemoryPrintDefragLogSuperVerbose;

// Tests only: forgets every pool, override, reservation and temporary pool, hands
// the main arena back to the OS allocator and empties the objects that hold heap
// memory (gFastMem, the slot-pool list, the pointer-list node pool), so that the
// next allocation sets the heap up again, over the arenas mapped then.
void bMemoryResetForTests();
// A module above that keeps heap memory in a static (a slot pool) gives how to
// let it go; each such call runs at the start of the next bMemoryResetForTests,
// while the heap still stands. Adding one twice keeps one.
void bMemoryAddResetHookForTests(void (*reset)());
