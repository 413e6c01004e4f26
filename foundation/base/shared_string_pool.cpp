// Entries of the shared string pool: next-fit allocation with splitting,
// reference counts, and merging of free neighbours.
#include "foundation/base/shared_string_pool.h"

#include "foundation/base/bstring.h"
#include "foundation/base/name_hash.h"
#include "foundation/memory/heap.h"

#include <cstdint>
#include <cstring>

bSharedStringPool gSharedStringPool;

namespace {
unsigned SlotOf(const char* s) { return bStringHash(s) & (bSharedStringPool::kIndexSlots - 1); }

// Holds the pool's mutex for one scope (the mutex is recursive).
class PoolLock {
public:
    explicit PoolLock(bMutex& m) : mMutex(m) { mMutex.Lock(); }
    ~PoolLock() { mMutex.Unlock(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;

private:
    bMutex& mMutex;
};
} // namespace

void bSharedStringPool::Init(int size) {
    if (mBlock != nullptr || size < kUnitSize) return;
    u32 units = u32(size) / kUnitSize;
    if (units > kMaxUnits) units = kMaxUnits;
    mMutex.Create();
    mNumUnits = units;
    mBlockSize = units * kUnitSize;
    mBlock = static_cast<u8*>(bMalloc(int(mBlockSize), 0));
    Entry* all = At(0);
    all->mUnits = u16(units);
    all->mPrevUnits = 0;
    all->mRefCount = 0;
    all->mText[0] = '\0';
    mRover = all;
}

void bSharedStringPool::Close() {
    if (mBlock == nullptr) return;
    bFree(mBlock);
    mMutex.Destroy();
    mBlock = nullptr;
    mNumUnits = mBlockSize = 0;
    mBytesUsed = mBytesUsedPeak = mNumStrings = mNumStringsPeak = 0;
    std::memset(mIndex, 0, sizeof mIndex);
    std::memset(mHashCounts, 0, sizeof mHashCounts);
    mRover = nullptr;
}

bSharedStringPool::Entry* bSharedStringPool::NextOf(const Entry* e) const {
    const u32 next = UnitOf(e) + e->mUnits;
    return next < mNumUnits ? At(next) : nullptr;
}

bSharedStringPool::Entry* bSharedStringPool::PrevOf(const Entry* e) const {
    return e->mPrevUnits == 0 ? nullptr : At(UnitOf(e) - e->mPrevUnits);
}

bSharedStringPool::Entry* bSharedStringPool::FindUsed(const char* s) const {
    for (Entry* e = At(0); e != nullptr; e = NextOf(e))
        if (e->mRefCount != 0 && bStrCmp(e->mText, s) == 0) return e;
    return nullptr;
}

// Next fit from the rover, wrapping once round the block.
bSharedStringPool::Entry* bSharedStringPool::TakeFree(u32 need) {
    Entry* e = mRover;
    do {
        if (e->mRefCount == 0 && e->mUnits >= need) {
            if (e->mUnits > need) {
                Entry* rest = At(UnitOf(e) + need);
                rest->mUnits = u16(e->mUnits - need);
                rest->mPrevUnits = u16(need);
                rest->mRefCount = 0;
                rest->mText[0] = '\0';
                if (Entry* after = NextOf(rest)) after->mPrevUnits = rest->mUnits;
                e->mUnits = u16(need);
            }
            return e;
        }
        e = NextOf(e);
        if (e == nullptr) e = At(0);
    } while (e != mRover);
    return nullptr;
}

const char* bSharedStringPool::Allocate(const char* s) {
    if (s == nullptr || mBlock == nullptr) return nullptr;
    PoolLock lock(mMutex);
    const unsigned slot = SlotOf(s);
    Entry* indexed = mIndex[slot];
    if (indexed != nullptr && bStrCmp(indexed->mText, s) == 0) {
        ++indexed->mRefCount;
        return indexed->mText;
    }
    // Only a slot shared by other live strings needs the full scan.
    const bool mayBePresent = mHashCounts[slot] > 1 || (mHashCounts[slot] == 1 && indexed == nullptr);
    if (mayBePresent) {
        if (Entry* found = FindUsed(s)) {
            mIndex[slot] = found;
            ++found->mRefCount;
            return found->mText;
        }
    }

    const size_t length = std::strlen(s);
    if (length > size_t(mNumUnits) * kUnitSize) return nullptr;
    const u32 need = u32(UnitsFor(int(length)));
    Entry* e = TakeFree(need);
    if (e == nullptr) return nullptr;
    e->mRefCount = 1;
    std::memcpy(e->mText, s, length + 1);
    mIndex[slot] = e;
    ++mHashCounts[slot];
    mBytesUsed += need * kUnitSize;
    if (mBytesUsed > mBytesUsedPeak) mBytesUsedPeak = mBytesUsed;
    if (++mNumStrings > mNumStringsPeak) mNumStringsPeak = mNumStrings;
    Entry* next = NextOf(e);
    mRover = next != nullptr ? next : At(0);
    return e->mText;
}

void bSharedStringPool::Free(const char* s) {
    if (s == nullptr || mBlock == nullptr) return;
    const intptr_t offset = reinterpret_cast<const u8*>(s) - mBlock;
    if (offset < 0 || offset >= intptr_t(mBlockSize)) return;
    PoolLock lock(mMutex);
    Entry* e = At(u32(offset) / kUnitSize);
    // A string that holds no reference (already freed, or a free entry) is
    // left alone: counting below 0 would pin it for ever.
    if (e->mRefCount <= 0) return;
    if (--e->mRefCount != 0) return;

    const unsigned slot = SlotOf(e->mText);
    if (mIndex[slot] == e) mIndex[slot] = nullptr;
    --mHashCounts[slot];
    e->mText[0] = '\0';
    mBytesUsed -= e->mUnits * kUnitSize;
    --mNumStrings;

    if (Entry* next = NextOf(e); next != nullptr && next->mRefCount == 0) {
        e->mUnits = u16(e->mUnits + next->mUnits);
        if (Entry* after = NextOf(e)) after->mPrevUnits = e->mUnits;
    }
    if (Entry* prev = PrevOf(e); prev != nullptr && prev->mRefCount == 0) {
        prev->mUnits = u16(prev->mUnits + e->mUnits);
        if (Entry* after = NextOf(prev)) after->mPrevUnits = prev->mUnits;
        e = prev;
    }
    // The rover may now point into the merged entry (at a header that no
    // longer exists, always smaller than it): move it to the merged entry.
    if (mRover->mUnits < e->mUnits) mRover = e;
}

int bSharedStringPool::CheckEntries() const {
    if (mBlock == nullptr) return -1;
    u32 unit = 0, prevUnits = 0;
    bool prevFree = false;
    int freeEntries = 0;
    while (unit < mNumUnits) {
        const Entry* e = At(unit);
        if (e->mUnits == 0 || e->mPrevUnits != prevUnits || e->mRefCount < 0) return -1;
        const bool isFree = e->mRefCount == 0;
        if (isFree && prevFree) return -1;
        freeEntries += isFree ? 1 : 0;
        prevFree = isFree;
        prevUnits = e->mUnits;
        unit += e->mUnits;
    }
    return unit == mNumUnits ? freeEntries : -1;
}

void bInitSharedStringPool(int size) { gSharedStringPool.Init(size); }
const char* bAllocateSharedString(const char* s) { return gSharedStringPool.Allocate(s); }
void bFreeSharedString(const char* s) { gSharedStringPool.Free(s); }
