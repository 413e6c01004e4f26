// The vinyl system's allocator: bitmaps register the buffers they need, and
// AllocateAll takes them from the pooled heap in order. Skin composition hands
// its buffers in from textures instead and does not use it.
#pragma once
#include "cars/skins/vinyl_bitmap.h"

class VinylSystemAllocator : public VinylSystem::IVinylSystemAllocator {
public:
    static constexpr int kMaxAllocations = 16; // registrations past this are refused (AllocateAll then fails)
    static constexpr int kFallbackPool = 7;

    struct AllocInfo {
        void** mSlot;  // where the block's address is written
        void* mBlock;  // owned between AllocateAll and DeAllocateAll
        u32 mSize;
        u32 mFlags;
    };

    ~VinylSystemAllocator() override { DeAllocateAll(); }
    // The slot must outlive the allocator (its destructor clears it).
    void AddAllocation(void** slot, u32 size, u32 flags) override;
    // Each registration in order from the default pool (0) when its largest free
    // block fits, else pool 7; false at the first that fits neither (those
    // before it stay allocated until DeAllocateAll).
    bool AllocateAll() override;
    void DeAllocateAll() override; // frees every block, clears the slots, forgets the entries
    int NumAllocations() const { return mCount; }

private:
    AllocInfo mInfo[kMaxAllocations] = {};
    int mCount = 0;
    bool mOverflow = false;
};
