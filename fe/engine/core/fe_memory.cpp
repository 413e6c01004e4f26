// The engine heap: pool choice, alignment rule and start-up.
#include "fe/engine/core/fe_memory.h"

#include "foundation/memory/heap.h"

#include <cstring>

int FEngMemoryPoolNumber = -1;
int FEngMemoryPoolSize = 768000;
void* pFEngMemoryPoolMemory = nullptr;
bool FEngMemoryPoolTracingEnabled = false;

namespace {
void ForgetEnginePool() {
    FEngMemoryPoolNumber = -1;
    pFEngMemoryPoolMemory = nullptr;
}
} // namespace

void InitFEngMemoryPool() {
    // Taking a second number and setting a second pool up over the same memory
    // would corrupt the first one's blocks.
    if (FEngMemoryPoolNumber > 0) {
        if (bGetMemoryPoolNum("FEngMemoryPool") == FEngMemoryPoolNumber) return;
        // The heap was started afresh under the engine (a test's reset): its
        // pool and memory are gone.
        ForgetEnginePool();
    }
    // Before the heap's first allocation pool 0 does not exist yet and would
    // be offered as free.
    bMemoryInit();
    int number = bGetFreeMemoryPoolNum();
    if (number <= 0) return;
    if (!pFEngMemoryPoolMemory) pFEngMemoryPoolMemory = bMalloc(FEngMemoryPoolSize, 0);
    FEngMemoryPoolNumber = number;
    bInitMemoryPool(number, pFEngMemoryPoolMemory, FEngMemoryPoolSize, "FEngMemoryPool");
    bSetMemoryPoolDebugTracing(number, FEngMemoryPoolTracingEnabled);
}

int FEngMallocFlags(int size) { return FEngMallocFlags(size, 4); }

int FEngMallocFlags(int size, int minAlignment) {
    int pool = 0;
    if (FEngMemoryPoolNumber > 0 && bLargestMalloc(FEngMemoryPoolNumber) > size + 64) pool = FEngMemoryPoolNumber;
    int alignment = (size >= 64 || size % 16 == 0) ? 16 : 4;
    if (alignment < minAlignment) alignment = minAlignment;
    return (alignment / 4) << 8 | (pool & 0x1F);
}

void* FEngMalloc(int size, const char* name, int line) { return bMallocNamed(size, name, line, FEngMallocFlags(size)); }

void* FEngMallocAligned(int size, int minAlignment) {
    return bMallocNamed(size, "FEngMalloc", 0, FEngMallocFlags(size, minAlignment));
}

void FEngFree(void* p) { bFree(p); }

char* FEngStrDup(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(FEngMalloc(int(length + 1)));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FEngMemoryResetForTests() { ForgetEnginePool(); }
