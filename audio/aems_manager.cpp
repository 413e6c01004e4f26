// Module-bank places in the game's audio memory: 32-byte aligned blocks (the
// voices read embedded samples by DMA), named for the memory reports.
#include "audio/aems_manager.h"

#include "foundation/memory/heap.h"

void* UqXAemsManager::ResidentAllocCB(AemsDef::ModuleBank*, int size, int) { return AsyncResidentAllocCB(size); }

void* UqXAemsManager::AsyncResidentAllocCB(int size) {
    constexpr int kFlags = bMallocAlignFlags(32);
    // A bank that does not fit is refused (-6), never the end of the program.
    if (size <= 0 || size > bLargestMalloc(kFlags)) return nullptr;
    return bMallocNamed(size, "AUD:AemsResident", __LINE__, kFlags);
}

void UqXAemsManager::FreeResident(void* place) { bFree(place); }
