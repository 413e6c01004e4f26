// The game's memory for the speech fuzz targets: a static bump arena (below
// 4 GB, as the Csis client lists need), emptied before each input.
#pragma once
#include "platform/os_types.h"

template <unsigned kBytes>
struct SpchFuzzArena {
    alignas(16) static inline u8 sBytes[kBytes];
    static inline unsigned sUsed = 0;
    static void* Alloc(unsigned size) {
        if (size > kBytes - sUsed) return nullptr;
        void* p = sBytes + sUsed;
        sUsed += (size + 15) & ~15u;
        if (sUsed > kBytes) sUsed = kBytes;
        return p;
    }
    static void Free(void*) {}
    static void Reset() { sUsed = 0; }
};
