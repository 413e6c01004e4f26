// The allocator objects handed to libraries: Uq::Allocator::IAllocator with its
// list of allocation hints, bMemoryAllocator over the pooled heap (global
// instances gMemoryAllocator and gMemoryPersistentAllocator), and the fixed-slot
// core allocator given to the sound module interface.
#pragma once
#include "platform/os_types.h"

#include <cstdint>

class SlotPool;

namespace Uq {

// Allocation hint tags.
constexpr u32 kTagEnd = 0;
constexpr u32 kTagName = 1;            // value: const char*; passed over by the heap allocators
constexpr u32 kTagAlignment = 2;       // value: bytes
constexpr u32 kTagAlignmentOffset = 3; // value: bytes
constexpr u32 kTagHighEnd = 4;         // place at the high end

// One entry of a linked list of hints. The value is pointer-wide here, since a
// name hint carries a pointer (the console's entry is three 32-bit words).
struct TagValuePair {
    u32 mTag;
    uintptr_t mValue;
    const TagValuePair* mNext; // null at the end
};

namespace Allocator {

class IAllocator {
public:
    virtual void* Alloc(unsigned long size, const TagValuePair& hints) = 0;
    virtual void Free(void* p, unsigned long size) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual ~IAllocator() = default;
};

class ICoreAllocator {
public:
    virtual ~ICoreAllocator() = default;
    virtual void* Alloc(unsigned long size, const char* name, unsigned flags) = 0;
    virtual void* Alloc(unsigned long size, const char* name, unsigned flags, unsigned align, unsigned alignOffset) = 0;
    virtual void Free(void* p, unsigned long size) = 0;
};

} // namespace Allocator
} // namespace Uq

// The pooled heap as an IAllocator. Requests go to the low end unless a hint
// asks for the high end; the invert flag swaps the two.
class bMemoryAllocator : public Uq::Allocator::IAllocator {
public:
    constexpr bMemoryAllocator(const char* name, int extraFlags, bool invert)
        : mRefCount(1), mName(name), mPool(0), mExtraFlags(extraFlags), mInvert(invert ? 1 : 0) {}

    void* Alloc(unsigned long size, const Uq::TagValuePair& hints) override;
    void Free(void* p, unsigned long size) override;
    int AddRef() override;
    int Release() override; // at 0 or below the object deletes itself (it must come from new)

    // The bMalloc flags word a request with these hints makes.
    int FlagsFor(const Uq::TagValuePair& hints) const;

    const char* GetName() const { return mName; }
    int GetPool() const { return mPool; }
    void SetPool(int pool) { mPool = pool & 0x1F; }

    // Instances made with new come from the pooled heap.
    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    int mRefCount;
    const char* mName; // not copied
    int mPool;
    int mExtraFlags;   // OR-ed into every request
    u8 mInvert;        // invert the low-end bit of every request
};

extern bMemoryAllocator TheMemoryAllocator;           // "gMemoryAllocator", pool 0
extern bMemoryAllocator TheMemoryPersistentAllocator; // "gMemoryPersistentAllocator", pool 0
extern Uq::Allocator::IAllocator* gMemoryAllocator;
extern Uq::Allocator::IAllocator* gMemoryPersistentAllocator;

// Every request, whatever its size, is one slot of pCsisSlotPools (made by the
// game audio layer: 256 slots of nCsisSlotPoolSizes bytes). Called under the
// sound library's mutex. A request larger than a slot, or one made before the
// pool exists, stops the program.
class bCsisCoreAllocator : public Uq::Allocator::ICoreAllocator {
public:
    void* Alloc(unsigned long size, const char* name, unsigned flags) override;
    void* Alloc(unsigned long size, const char* name, unsigned flags, unsigned align, unsigned alignOffset) override;
    void Free(void* p, unsigned long size) override;
};

constexpr int nCsisSlotPoolSizes = 136;
constexpr int kCsisSlotPoolCount = 256;
extern SlotPool* pCsisSlotPools; // null until the audio layer creates it
extern bCsisCoreAllocator TheCsisCoreAllocator;
