// UTL::FastVector: a vector whose storage comes from the small-block allocator,
// for short-lived index lists. It grows as far as gFastMem gives memory.
#pragma once
#include "foundation/memory/fast_mem.h"
#include "foundation/utl/vector.h"

namespace UTL {

template <class T, unsigned Align = 16>
class FastVector : public Vector<T, Align> {
    typedef Vector<T, Align> Base;

public:
    typedef typename Base::size_type size_type;

    FastVector() {}
    FastVector(const FastVector& other) : Base() { this->assign(other.begin(), other.end()); }
    FastVector& operator=(const FastVector& other) {
        if (this != &other) this->assign(other.begin(), other.end());
        return *this;
    }
    ~FastVector() override { this->clear(); }

protected:
    // gFastMem's 16-byte size classes give 16-byte aligned blocks.
    T* AllocVectorSpace(size_type count, unsigned) override {
        return static_cast<T*>(gFastMem.Alloc(count * unsigned(sizeof(T)), "FastVector"));
    }
    void FreeVectorSpace(T* data, size_type count) override {
        gFastMem.Free(data, count * unsigned(sizeof(T)), "FastVector");
    }
};

} // namespace UTL
