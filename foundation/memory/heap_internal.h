// Shared inside the heap's files: the pool tables, start-up state and the
// diagnostic print channel.
#pragma once
#include "foundation/memory/heap.h"
#include "foundation/memory/memory_pool.h"

#include <cstddef>

struct MemoryPoolInfo {
    u8 mReserved;         // never handed out by bGetFreeMemoryPoolNum
    u8 mInvertPlacement;  // invert bit 6 of every request to this number
    u8 mSharedWithThreads; // a thread besides the main one allocates here (set by the pool's owner)
    int mDefaultAlignment;
    MemoryPoolOverrideInfo* mOverride; // null when none
};

extern MemoryPool* MemoryPools[BMALLOC_MAX_POOLS];
extern MemoryPoolInfo MemoryPoolInfoTable[BMALLOC_MAX_POOLS];
extern MemoryPool MemoryPoolStorage[BMALLOC_MAX_POOLS];
extern bool MemoryInitialized;
extern int PoolRevMEM2;

// The heap's messages go to the release-print channel (silent unless enabled);
// what a stop needs to say is repeated in the stop's own text.
void HeapPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void HeapFormat(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

void MaybePrintDefragLog(MemoryPool* pool, int poolNumber);
void HeapResetCountersForTests();
void MemoryPoolResetStompReportForTests();
