// The library heap: the records are kept sorted by offset, record i at
// (block end - 8 * (i + 1)), so the walk over the gaps is in address order.
#include "sndlib/system/snd_mem.h"

#include <cstdint>
#include <cstring>

namespace {

SNDMEMHEADER* sHeap = nullptr; // inside the caller's block; null while no heap is set

constexpr int kHeaderSlack = 47; // header, base rounding and the first record slot
constexpr int kLowWaterStart = 15;

u8* BlockEnd() { return reinterpret_cast<u8*>(sHeap) + sHeap->mSize; }
int Count() { return -sHeap->mCount; }
SNDMEMREC* Record(int i) { return reinterpret_cast<SNDMEMREC*>(BlockEnd() - 8 * (i + 1)); }

// Bytes from the base up to the record table once it holds `records` entries.
s64 Limit(int records) { return (BlockEnd() - 8 * records) - sHeap->mBase; }

void UpdateLeft() {
    int n = Count();
    s64 top = n ? static_cast<s64>(Record(n - 1)->mOffset) + Record(n - 1)->mSize : 0;
    // Counted as at the start (the worst base rounding), so that freeing everything restores it exactly.
    sHeap->mLeft = static_cast<s32>(sHeap->mSize - kHeaderSlack - top - 8 * static_cast<s64>(n));
}

} // namespace

int SNDMEMI_init(void* block, int size) {
    sHeap = nullptr;
    if (!block || size < 64) return 0;
    std::memset(block, 0, sizeof(SNDMEMHEADER));
    SNDMEMHEADER* h = static_cast<SNDMEMHEADER*>(block);
    uintptr_t base = (reinterpret_cast<uintptr_t>(block) + 24 + 15) & ~uintptr_t(15);
    h->mBase = reinterpret_cast<u8*>(base);
    h->mSize = size;
    h->mRecords = static_cast<u8*>(block) + size - 8;
    h->mLeft = size - kHeaderSlack;
    h->mLowWater = size - kLowWaterStart;
    h->mCount = 0;
    sHeap = h;
    return 1;
}

int SNDMEMI_restore() {
    int high = SNDMEM_gethighwater();
    sHeap = nullptr;
    return high;
}

void* SNDMEMI_allocz(int size) {
    if (!sHeap || size < 0) return nullptr;
    s64 need = (static_cast<s64>(size) + 15) & ~s64(15);
    int n = Count();
    s64 limit = Limit(n + 1); // the table grows by one record
    s64 at = 0;
    int slot = 0;
    for (; slot <= n; ++slot) {
        s64 gapEnd = slot < n ? static_cast<s64>(Record(slot)->mOffset) : limit;
        if (gapEnd > limit) gapEnd = limit;
        if (gapEnd - at >= need) break;
        if (slot < n) at = static_cast<s64>(Record(slot)->mOffset) + Record(slot)->mSize;
    }
    if (slot > n) return nullptr;
    // Open the table at `slot`: the records from there move one place down.
    for (int i = n; i > slot; --i) *Record(i) = *Record(i - 1);
    *Record(slot) = {static_cast<u32>(at), static_cast<u32>(need)};
    sHeap->mCount = -(n + 1);
    sHeap->mRecords = BlockEnd() - 8 * (n + 2);
    UpdateLeft();
    s64 above = Limit(n + 1) - (at + need);
    if (above < sHeap->mLowWater) sHeap->mLowWater = static_cast<s32>(above);
    return sHeap->mBase + at;
}

void SNDMEMI_free(void* p) {
    if (!sHeap || !p) return;
    s64 off = static_cast<u8*>(p) - sHeap->mBase;
    int n = Count();
    for (int i = 0; i < n; ++i) {
        if (static_cast<s64>(Record(i)->mOffset) != off) continue;
        for (int j = i; j < n - 1; ++j) *Record(j) = *Record(j + 1);
        sHeap->mCount = -(n - 1);
        sHeap->mRecords = BlockEnd() - 8 * n;
        UpdateLeft();
        return;
    }
}

int SNDMEM_gethighwater() {
    if (!sHeap || sHeap->mSize <= 0) return 0;
    return static_cast<int>((static_cast<s64>(sHeap->mSize) - sHeap->mLowWater) * 100 / sHeap->mSize);
}

const SNDMEMHEADER* SNDMEMI_header() { return sHeap; }
