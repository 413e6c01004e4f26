// The heap's allocator objects: bMemoryAllocator, its global instances, and the
// sound module's fixed-slot core allocator.
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

// Library requests become either bMalloc calls or fixed slots here. A hint list is folded into one
// flags word for bMalloc, and blocks go back to bFree by pointer alone. Allocator objects made
// with new are reference counted and live in that same heap. The sound module's requests draw on
// one shared slot pool, which has to exist before the first of them.
constinit bMemoryAllocator TheMemoryAllocator("gMemoryAllocator", 0, false);
constinit bMemoryAllocator TheMemoryPersistentAllocator("gMemoryPersistentAllocator", 0, false);
Uq::Allocator::IAllocator* gMemoryAllocator = &TheMemoryAllocator;
Uq::Allocator::IAllocator* gMemoryPersistentAllocator = &TheMemoryPersistentAllocator;

SlotPool* pCsisSlotPools = nullptr;
bCsisCoreAllocator TheCsisCoreAllocator;

int bMemoryAllocator::FlagsFor(const Uq::TagValuePair& hints) const {
    int flags = BMALLOC_LOW_END;
    for (const Uq::TagValuePair* h = &hints; h; h = h->mNext) {
        // The heap's alignment fields count in units of 4 bytes: an alignment of 64 is stored as
        // 16.
        const int value = static_cast<int>(h->mValue / 4);
        switch (h->mTag) {
        case Uq::kTagAlignment: flags |= (value & BMALLOC_ALIGN_MASK) << BMALLOC_ALIGN_SHIFT; break;
        case Uq::kTagAlignmentOffset: flags |= (value & BMALLOC_ALIGN_OFFSET_MASK) << BMALLOC_ALIGN_OFFSET_SHIFT; break;
        case Uq::kTagHighEnd: flags &= ~BMALLOC_LOW_END; break;
        default: break; // names and unknown tags are passed over
        }
    }
    // Runs after the walk so that it swaps the default and the high-end hint alike; mExtraFlags is
    // OR-ed in later and is not inverted.
    if (mInvert) flags ^= BMALLOC_LOW_END;
    return flags | (mPool & BMALLOC_POOL_MASK) | mExtraFlags;
}

void* bMemoryAllocator::Alloc(unsigned long size, const Uq::TagValuePair& hints) {
    return bMalloc(static_cast<int>(size), FlagsFor(hints));
}

void bMemoryAllocator::Free(void* p, unsigned long size) {
    (void)size;
    bFree(p);
}

int bMemoryAllocator::AddRef() { return ++mRefCount; }

int bMemoryAllocator::Release() {
    if (--mRefCount > 0) return mRefCount;
    // Ends in this class's operator delete, and so in bFree. No member may be read afterwards,
    // hence the constant 0.
    delete this;
    return 0;
}

// Flags 0 carry no low-end bit, so these objects are placed at the high end of pool 0.
void* bMemoryAllocator::operator new(size_t size) { return bMalloc(static_cast<int>(size), 0); }
void bMemoryAllocator::operator delete(void* p) { bFree(p); }

void* bCsisCoreAllocator::Alloc(unsigned long size, const char* name, unsigned flags) {
    (void)flags;
    if (!pCsisSlotPools)
        OSPanic(__FILE__, __LINE__, "sound allocator: %lu bytes (%s) asked before its slot pool exists", size,
                name ? name : "");
    if (size > static_cast<unsigned long>(pCsisSlotPools->GetSlotSize()))
        OSPanic(__FILE__, __LINE__, "sound allocator: %lu bytes (%s) do not fit a %d-byte slot", size, name ? name : "",
                pCsisSlotPools->GetSlotSize());
    return bOMalloc(pCsisSlotPools);
}

void* bCsisCoreAllocator::Alloc(unsigned long size, const char* name, unsigned flags, unsigned align,
                                unsigned alignOffset) {
    (void)align;
    (void)alignOffset;
    // Alignment is dropped: the caller gets whatever alignment the slots have.
    return Alloc(size, name, flags);
}

void bCsisCoreAllocator::Free(void* p, unsigned long size) {
    (void)size;
    if (p && pCsisSlotPools) bFree(pCsisSlotPools, p);
}
