// The heap as the library's allocator, for the back end's tests: every block
// is counted, so a test sees what was left allocated.
#pragma once
#include "foundation/memory/allocator.h"

#include <cstdlib>
#include <map>

namespace TovimcTest {

class HeapAllocator : public Uq::Allocator::IAllocator {
public:
    void* Alloc(unsigned long size, const Uq::TagValuePair&) override {
        void* p = std::aligned_alloc(32, (size + 31) / 32 * 32);
        mBlocks[p] = size;
        return p;
    }
    void Free(void* p, unsigned long) override {
        mBlocks.erase(p);
        std::free(p);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    std::map<void*, unsigned long> mBlocks;
};

} // namespace TovimcTest
