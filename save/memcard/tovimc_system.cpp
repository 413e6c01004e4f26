/*
 * Sends the library's allocations and frees through one installed allocator; without one,
 * allocating answers null and freeing does nothing.
 */
#include "save/memcard/tovimc_system.h"

namespace Tovimc {

Uq::Allocator::IAllocator* gAllocator = nullptr;

void SetMemAllocator(Uq::Allocator::IAllocator* allocator) { gAllocator = allocator; }

void* AllocateMem(const char* name, unsigned size, int value) {
    if (gAllocator == nullptr) return nullptr;
    // The hint list: the caller's value under kind 2 (alignment), then the name.
    const Uq::TagValuePair nameHint{Uq::kTagName, reinterpret_cast<uintptr_t>(name), nullptr};
    // A value of 0 or less asks for alignment 1. Both hints live on this stack frame, so they hold
    // only during Alloc.
    const Uq::TagValuePair hints{Uq::kTagAlignment, uintptr_t(value > 0 ? value : 1), &nameHint};
    return gAllocator->Alloc(size, hints);
}

void* AllocateMemSize(const char* name, unsigned size, int value) { return AllocateMem(name, size, value); }

void FreeMem(void* p) {
    if (gAllocator && p) gAllocator->Free(p, 0);
}

void FreeMemSize(void* p, unsigned size) {
    if (gAllocator && p) gAllocator->Free(p, size);
}

} // namespace Tovimc
