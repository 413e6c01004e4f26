// Test helpers of sim/events: an event allocator that records what it is
// asked for, and block memory below 4 GB for prepared data blocks.
#pragma once
#include "sim/events/event.h"

#include <cstring>
#include <string>
#include <vector>

namespace EventsTest {

// Serves blocks from a static arena (reset once every block is back) and
// records every call. mMisalign shifts the next blocks off 16-byte alignment.
class RecordingAllocator : public EventSys::IAllocator {
public:
    struct Call {
        bool mAlloc;
        u32 mSize;
        std::string mName;
        void* mBlock;
    };

    void* Alloc(u32 size, const char* name) override {
        mUsed = (mUsed + 15) / 16 * 16 + mMisalign;
        if (size == 0 || mUsed + size > sizeof mArena) return nullptr;
        void* block = mArena + mUsed;
        mUsed += size;
        ++mLive;
        mCalls.push_back({true, size, name ? name : "", block});
        return block;
    }
    void Free(void* block, u32 size, const char* name) override {
        if (block == nullptr) return;
        mCalls.push_back({false, size, name ? name : "", block});
        if (--mLive == 0) mUsed = 0;
    }

    std::vector<Call> mCalls;
    u32 mMisalign = 0;

private:
    alignas(16) u8 mArena[1 << 20]; // instances are static: this lies in static data
    u32 mUsed = 0;
    int mLive = 0;
};

// Low, 16-byte-aligned memory for data blocks (static data of a non-PIE
// executable lies below 4 GB).
inline u8* BlockMemory(const std::vector<u8>& bytes, u32 at = 0) {
    alignas(16) static u8 sMemory[1 << 18];
    std::memset(sMemory, 0xCD, sizeof sMemory);
    std::memcpy(sMemory + at, bytes.data(), bytes.size());
    return sMemory + at;
}

} // namespace EventsTest
