// The platform's static scratch buffers: five blocks allocated once at
// platform start-up and never freed, each with one user (the sphere map's
// display list, 32-bit texture tiling, the light-flare pool, scenery culling
// and the one-player section lookup).
#pragma once

class LazyStaticBuffers {
public:
    static constexpr int kCount = 5;
    static constexpr int kSizes[kCount] = {20480, 0x4000, 14400, 42000, 11200};

    // In the order of the table; the first from the second memory arena. Once.
    void Allocate();
    // Null until allocated (or when the heap had no room).
    void* Get(int index) const { return index >= 0 && index < kCount ? mBuffers[index] : nullptr; }
    bool IsAllocated() const { return mBuffers[0] != nullptr; }

private:
    void* mBuffers[kCount] = {}; // owned for the program's life
};

extern LazyStaticBuffers sLazyStaticBuffers;
