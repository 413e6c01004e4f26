// The engine's heap: one pool of FEngMemoryPoolSize bytes set up at start-up,
// with the default pool as the fallback once a block (plus 64 bytes to spare)
// no longer fits in it, and the engine's alignment rule. Every engine record
// and buffer comes from here and goes back through FEngFree.
#pragma once
#include "platform/os_types.h"

#include <new>

extern int FEngMemoryPoolNumber;          // -1 until InitFEngMemoryPool took a pool
extern int FEngMemoryPoolSize;            // bytes; 768,000
extern void* pFEngMemoryPoolMemory;       // the pool's memory (pool 0), null until taken
extern bool FEngMemoryPoolTracingEnabled; // allocation tracing of the engine pool

// Takes the first free heap pool number and sets the engine pool up over
// FEngMemoryPoolSize bytes of the default pool. Once set up, a second call
// changes nothing; with no pool number free the engine allocates from pool 0.
void InitFEngMemoryPool();

// The bMalloc flags word the engine uses for a block of size bytes:
// (alignment / 4) << 8 | pool, where the alignment is 16 for sizes of 64 or
// more and multiples of 16, else 4, and the pool is the engine pool while its
// largest free block exceeds size + 64, else pool 0.
int FEngMallocFlags(int size);
// Never null (the heap stops the program when it is exhausted).
void* FEngMalloc(int size, const char* name, int line);
inline void* FEngMalloc(int size) { return FEngMalloc(size, "FEngMalloc", 0); }
// As FEngMalloc, aligned to at least minAlignment bytes (a power of two). The
// rule's 4-byte blocks suit 32-bit records; a record holding 64-bit pointers
// (every engine node, their arrays) asks for its own alignment on this host.
int FEngMallocFlags(int size, int minAlignment);
void* FEngMallocAligned(int size, int minAlignment);
// Null is ignored.
void FEngFree(void* p);
// A copy of text on the engine heap; null for null.
char* FEngStrDup(const char* text);

// Arrays of engine records on the engine heap. The count is kept in a word in
// front of the elements so that FEngDeleteArray can destroy them.
template <class T>
T* FEngNewArray(u32 count) {
    if (count == 0) return nullptr;
    constexpr u32 kLead = alignof(T) > 8 ? alignof(T) : 8;
    u8* block = static_cast<u8*>(FEngMallocAligned(int(kLead + count * sizeof(T)), int(kLead)));
    *reinterpret_cast<u32*>(block) = count;
    T* items = reinterpret_cast<T*>(block + kLead);
    for (u32 i = 0; i < count; ++i) new (items + i) T();
    return items;
}
template <class T>
void FEngDeleteArray(T* items) {
    if (!items) return;
    constexpr u32 kLead = alignof(T) > 8 ? alignof(T) : 8;
    u8* block = reinterpret_cast<u8*>(items) - kLead;
    u32 count = *reinterpret_cast<u32*>(block);
    for (u32 i = count; i-- > 0;) items[i].~T();
    FEngFree(block);
}

// Tests only: forgets the engine pool (the heap was reset under it).
void FEngMemoryResetForTests();
