// The default attribute allocator and the current-allocator switch.
#include "sim/attrib/attrib_alloc.h"

#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "sim/attrib/database.h"

#include <new>

AttribAllocator::AttribAllocator() {
    void* memory = bMalloc(int(sizeof(FastMem)), 0);
    // Built in place in pooled-heap storage, so the destructor has to run ~FastMem by hand before
    // bFree.
    mFastMem = new (memory) FastMem(nullptr, kPoolSize, "AttribAllocator", 0, 0);
}

AttribAllocator::~AttribAllocator() {
    mFastMem->~FastMem();
    bFree(mFastMem);
}

void* AttribAllocator::Allocate(unsigned size, const char* name) {
    // A zero-byte request is served as 1 byte; Free makes the same substitution so both calls name
    // the same size.
    return mFastMem->Alloc(size == 0 ? 1 : size, name);
}

void AttribAllocator::Free(void* block, unsigned size, const char* name) {
    if (block == nullptr) return;
    mFastMem->Free(block, size == 0 ? 1 : size, name);
}

unsigned AttribAllocator::AmountFree() {
    unsigned free = mFastMem->GetCurrentBlockSize() - mFastMem->GetCarved();
    // Class c holds free blocks of (c + 1) * kClassSize bytes, so 3 free blocks in class 1 add 6 *
    // kClassSize to the uncarved rest.
    for (int c = 0; c < FastMem::kNumClasses; ++c)
        free += unsigned(mFastMem->CountFree(c)) * FastMem::kClassSize * unsigned(c + 1);
    return free;
}

void AttribAllocator::Dump() { mFastMem->DumpRecord(); }

namespace AttribAlloc {

IAttribAllocator* mAllocator = nullptr;

void Init() {
    if (mAllocator != nullptr) return;
    void* memory = bMalloc(int(sizeof(AttribAllocator)), 0);
    mAllocator = new (memory) AttribAllocator();
}

IAttribAllocator* OverrideAllocator(IAttribAllocator* allocator) {
    // Must come before the switch: Attrib::Free uses whichever allocator is current, so garbage
    // destroyed later would go back to the wrong one.
    Attrib::Database::CollectGarbage();
    IAttribAllocator* previous = mAllocator;
    mAllocator = allocator;
    return previous;
}

} // namespace AttribAlloc

namespace Attrib {

void* Alloc(unsigned size, const char* name) {
    if (AttribAlloc::mAllocator == nullptr) AttribAlloc::Init();
    return AttribAlloc::mAllocator->Allocate(size, name);
}

void Free(void* block, unsigned size, const char* name) {
    if (block == nullptr) return;
    // The block goes to the allocator current now, which must be the one that supplied it.
    AttribAlloc::mAllocator->Free(block, size, name);
}

} // namespace Attrib
