// The one replaceable allocator of the attribute system: every object, table,
// array and layout block is taken from the current IAttribAllocator and given
// back to it with its exact size. Blocks must lie below 4 GB: attribute data
// stores their addresses in 4-byte slots.
#pragma once
#include "platform/os_types.h"

class FastMem;

class IAttribAllocator {
public:
    virtual void* Allocate(unsigned size, const char* name) = 0; // never null: exhaustion stops the program
    virtual void Free(void* block, unsigned size, const char* name) = 0;
    virtual unsigned AmountFree() = 0;
    virtual void Dump() = 0;
    virtual ~IAttribAllocator() = default;
};

// The default allocator: a small-block allocator of 0xC3000 bytes over the
// pooled heap that never grows (larger requests go to the pooled heap itself).
class AttribAllocator : public IAttribAllocator {
public:
    static constexpr unsigned kPoolSize = 0xC3000; // 798,720 bytes

    AttribAllocator();
    ~AttribAllocator() override;
    void* Allocate(unsigned size, const char* name) override;
    void Free(void* block, unsigned size, const char* name) override;
    unsigned AmountFree() override;
    void Dump() override;

private:
    FastMem* mFastMem; // owned; from the pooled heap
};

namespace AttribAlloc {

extern IAttribAllocator* mAllocator; // the current allocator; null until Init

// Makes the default allocator current (once; later calls do nothing).
void Init();
// Collects garbage, makes allocator current and returns the previous one;
// callers restore the previous one the same way.
IAttribAllocator* OverrideAllocator(IAttribAllocator* allocator);

} // namespace AttribAlloc

namespace Attrib {

// Through the current allocator (made by AttribAlloc::Init when none is current).
void* Alloc(unsigned size, const char* name = nullptr);
void Free(void* block, unsigned size, const char* name = nullptr);

} // namespace Attrib
