// One heap pool: placement in the free list, merging on free, the integrity
// check and the listing of live blocks.
#include "foundation/memory/memory_pool.h"
#include "foundation/base/list_sort.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/heap_internal.h"
#include "platform/os_report.h"
#include "foundation/base/ticker.h"

#include <cstring>

namespace {

// Hands out and takes back ranges of memory through a circular, address-ordered list of free
// ranges whose headers lie inside the free memory itself. AllocateMemory cuts a range from either
// end of a free one, and AddFreeMemory puts ranges back and merges them with touching neighbours.
// Live blocks sit on a second circular list, kept by LinkAllocation and UnlinkAllocation and read
// by the listings and the integrity check. Init must run first, since it points both list heads at
// themselves and creates the mutex. Locked methods call each other, so the lock has to be
// re-entrant.
bool sStompReported = false; // once per run, as the console's detector

constexpr s64 kNoCandidate = 0x7FFFFFFF;
constexpr u32 kMinRange = sizeof(FreeBlock); // a leftover smaller than this cannot stay free

u8* Bytes(void* p) { return static_cast<u8*>(p); }
u32 PoolAddress(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }

struct HeaderLinks {
    static AllocationHeader* Next(AllocationHeader* n) { return n->mNext.Get(); }
    static AllocationHeader* Prev(AllocationHeader* n) { return n->mPrev.Get(); }
    static void SetNext(AllocationHeader* n, AllocationHeader* m) { n->mNext.Set(m); }
    static void SetPrev(AllocationHeader* n, AllocationHeader* m) { n->mPrev.Set(m); }
};

// The header may lie behind alignment slack: with a header at 0x1010 and a slack of 0x10, the
// block starts at 0x1000.
u8* BlockStart(AllocationHeader* h) { return Bytes(h) - h->mFrontSlack; }

int StartNotAbove(AllocationHeader* a, AllocationHeader* b) { return BlockStart(a) <= BlockStart(b) ? 1 : 0; }

void UnlinkFree(FreeBlock* b) {
    b->mPrev->mNext.Set(b->mNext.Get());
    b->mNext->mPrev.Set(b->mPrev.Get());
}

// Since the list is circular, passing the sentinel as before appends at the tail, and an empty
// list needs no special case.
void LinkFreeBefore(FreeBlock* b, FreeBlock* before) {
    FreeBlock* prev = before->mPrev.Get();
    b->mNext.Set(before);
    b->mPrev.Set(prev);
    prev->mNext.Set(b);
    before->mPrev.Set(b);
}

} // namespace

u8 MemoryPool::FillByte(u8 pattern) const {
    return bMemoryRandomFillPattern ? static_cast<u8>(bGetTicker()) : pattern;
}

// Covers only the range given to Init, its end excluded; ranges added later through AddMemory are
// not counted. A null base gives false.
bool MemoryPool::Contains(const void* p) const {
    const u8* base = static_cast<const u8*>(mBase);
    return base && p >= base && p < base + mInitialSize;
}

void MemoryPool::Init(void* base, int size, const char* name) {
    mFreeList.mNext.Set(&mFreeList);
    mFreeList.mPrev.Set(&mFreeList);
    mFreeList.mSize = 0;
    mFreeList.mMagic = kFreeBlockMagic;
    std::memset(static_cast<void*>(&mAllocList), 0, sizeof(mAllocList));
    mAllocList.mNext.Set(&mAllocList);
    mAllocList.mPrev.Set(&mAllocList);
    mNumAllocations = 0;
    mTotalAllocations = 0;
    mTotalSize = 0;
    mAllocatedSize = 0;
    mPeakAllocatedSize = 0;
    mFreeSize = 0;
    mLeastFreeSize = 0;
    mLastFreeRanges = 0;
    mDebugFill = 1;
    mDebugTrace = 1;
    mMutex.Create();
    mName = name;
    mBase = base;
    mInitialSize = size;
    // Comes last because AddMemory takes the mutex and builds on the list heads and counters set
    // above.
    AddMemory(base, size);
}

void MemoryPool::Close() {
    Lock();
    if (mNumAllocations != 0) {
        PrintAllocationsByAddress(0, 0x7FFFFFFF);
        OSPanic(__FILE__, __LINE__, "closing memory pool \"%s\" with %d allocations left", mName, mNumAllocations);
    }
    // Released first, because a mutex must not be destroyed while it is held.
    Unlock();
    mMutex.Destroy();
}

void MemoryPool::AddMemory(void* p, int size) {
    Lock();
    mTotalSize += size;
    mFreeSize = mTotalSize - mAllocatedSize;
    // The low-water mark grows with the pool: a total of 1000 with a peak of 600 gives 400, and
    // adding 200 makes it 600.
    mLeastFreeSize = mTotalSize - mPeakAllocatedSize;
    AddFreeMemory(p, size, nullptr);
    Unlock();
}

void* MemoryPool::AllocateMemory(int size, int alignment, int alignOffset, bool lowEnd, bool bestFit, int* takenSize) {
    if (size < 0 || alignment <= 0 || alignOffset < 0) return nullptr;
    // Rounds up to whole words, so 30 becomes 32. The raise to kMinRange ensures that the block
    // can hold a FreeBlock header when it comes back, and that a remainder cut behind it does not
    // overlap the header of the range being split.
    u32 need = (static_cast<u32>(size) + 3u) & ~3u;
    if (need < kMinRange) need = kMinRange;
    const u32 align = static_cast<u32>(alignment);
    const u32 offset = static_cast<u32>(alignOffset);

    Lock();
    FreeBlock* best = nullptr;
    u32 bestAdjust = 0;
    s64 bestLeft = kNoCandidate;
    FreeBlock* sentinel = &mFreeList;
    // Low requests walk upward from the lowest range and high ones downward from the highest,
    // which relies on the address order kept by AddFreeMemory.
    for (FreeBlock* b = lowEnd ? sentinel->mNext.Get() : sentinel->mPrev.Get(); b != sentinel;
         b = lowEnd ? b->mNext.Get() : b->mPrev.Get()) {
        uintptr_t start = reinterpret_cast<uintptr_t>(b);
        u32 adjust = lowEnd ? GetAlignmentAdjustTop(start, align, offset)
                            : GetAlignmentAdjustBottom(start + b->mSize - need, align, offset);
        // Signed 64-bit arithmetic makes a range that is too small come out negative instead of
        // wrapping to a huge leftover.
        s64 left = static_cast<s64>(b->mSize) - (static_cast<s64>(need) + adjust);
        // A range must fit exactly or leave room for a free header. With a need of 64 and no
        // adjustment, a range of 68 would leave 4 bytes and is passed over.
        bool fits = left == 0 || left >= static_cast<s64>(kMinRange);
        // On equal leftovers the range met first wins, so ties go to the end of the pool that the
        // search started from.
        if (!fits || left >= bestLeft) continue;
        best = b;
        bestAdjust = adjust;
        bestLeft = left;
        if (!bestFit) break;
    }
    if (!best) {
        Unlock();
        return nullptr;
    }

    const u32 taken = need + bestAdjust;
    u8* block;
    if (lowEnd) {
        block = Bytes(best);
        // The remainder is linked in front of the old range, which is then unlinked, so it
        // inherits the place in the address order without a search. On this path the alignment
        // slack stays at the front of the returned block, so the returned address itself need not
        // be aligned.
        if (bestLeft != 0) {
            FreeBlock* rest = reinterpret_cast<FreeBlock*>(block + taken);
            rest->mSize = static_cast<u32>(bestLeft);
            rest->mMagic = kFreeBlockMagic;
            LinkFreeBefore(rest, best);
        }
        UnlinkFree(best);
    } else {
        best->mSize -= taken; // the slack of the alignment lies at the block's end, inside taken
        block = Bytes(best) + best->mSize;
        // The shrunken range keeps its start and its links, so the list changes only when nothing
        // is left of it.
        if (best->mSize == 0) UnlinkFree(best);
    }

    // Must follow the unlinking, because the fill overwrites any free header that lay at the start
    // of the block.
    if (mDebugFill) std::memset(block, FillByte(kFillAllocated), taken);

    ++mNumAllocations;
    ++mTotalAllocations;
    mAllocatedSize += static_cast<int>(taken);
    if (mAllocatedSize > mPeakAllocatedSize) mPeakAllocatedSize = mAllocatedSize;
    mFreeSize = mTotalSize - mAllocatedSize;
    mLeastFreeSize = mTotalSize - mPeakAllocatedSize;
    Unlock();
    if (takenSize) *takenSize = static_cast<int>(taken);
    return block;
}

// The range must be the address AllocateMemory returned and size the amount it reported through
// takenSize, not the amount requested; otherwise the totals drift and the free list describes the
// wrong bytes.
void MemoryPool::FreeMemory(void* range, int size, const char* name) {
    Lock();
    AddFreeMemory(range, size, name);
    mAllocatedSize -= size;
    mFreeSize = mTotalSize - mAllocatedSize;
    --mNumAllocations;
    Unlock();
}

void MemoryPool::AddFreeMemory(void* range, int size, const char* name) {
    (void)name;
    if (size <= 0) return;
    Lock();
    // Read once, so that all fills of this call use the same byte even when the pattern comes from
    // the ticker.
    const u8 fill = FillByte(kFillFree);
    if (mDebugFill && size > static_cast<int>(sizeof(FreeBlock)))
        std::memset(Bytes(range) + sizeof(FreeBlock), fill, size - sizeof(FreeBlock));

    FreeBlock* b = static_cast<FreeBlock*>(range);
    b->mSize = static_cast<u32>(size);
    b->mMagic = kFreeBlockMagic;
    FreeBlock* sentinel = &mFreeList;
    FreeBlock* next = sentinel->mNext.Get();
    while (next != sentinel && next < b) next = next->mNext.Get();
    LinkFreeBefore(b, next);

    // Merges upward first: a range at 0x100 of 0x40 bytes touches one at 0x140 of 0x20 and becomes
    // 0x60 long. The swallowed header is filled only after unlinking, which still reads its links,
    // and it has to be filled because it now counts as body for the stomp check.
    if (next != sentinel && Bytes(b) + b->mSize == Bytes(next)) {
        b->mSize += next->mSize;
        UnlinkFree(next);
        if (mDebugFill) std::memset(next, fill, sizeof(FreeBlock));
    }
    FreeBlock* prev = b->mPrev.Get();
    // Uses the size already enlarged above, so freeing the gap between two free ranges leaves a
    // single one.
    if (prev != sentinel && Bytes(prev) + prev->mSize == Bytes(b)) {
        prev->mSize += b->mSize;
        UnlinkFree(b);
        if (mDebugFill) std::memset(b, fill, sizeof(FreeBlock));
    }
    Unlock();
}

int MemoryPool::GetAmountFree() {
    Lock();
    int total = 0;
    for (FreeBlock* b = mFreeList.mNext.Get(); b != &mFreeList; b = b->mNext.Get()) total += static_cast<int>(b->mSize);
    Unlock();
    return total;
}

int MemoryPool::GetLargestFreeBlock() {
    Lock();
    int largest = 0;
    for (FreeBlock* b = mFreeList.mNext.Get(); b != &mFreeList; b = b->mNext.Get())
        if (static_cast<int>(b->mSize) > largest) largest = static_cast<int>(b->mSize);
    Unlock();
    return largest;
}

// Touching ranges are merged on free, so the count measures fragmentation: one means all free
// memory is contiguous, zero that none is left.
int MemoryPool::CountFreeRanges() {
    Lock();
    int count = 0;
    for (FreeBlock* b = mFreeList.mNext.Get(); b != &mFreeList; b = b->mNext.Get()) ++count;
    Unlock();
    return count;
}

void MemoryPool::VerifyPoolIntegrity(bool checkFill) {
    Lock();
    char finding[128] = "";
    for (FreeBlock* b = mFreeList.mNext.Get(); b != &mFreeList; b = b->mNext.Get()) {
        if (b->mMagic != kFreeBlockMagic) {
            HeapPrint("ERROR:  Free memory list is missing magic number at 0x%08x\n", PoolAddress(b));
            HeapFormat(finding, sizeof(finding), "free memory list is missing magic number at 0x%08x", PoolAddress(b));
            break; // the links of a damaged range are not followed
        }
        // A random pattern cannot be predicted, so there is nothing to compare with. After one
        // reported stomp the body scan stays off for every pool, while the magic numbers are still
        // checked.
        if (!checkFill || !mDebugFill || bMemoryRandomFillPattern || sStompReported) continue;
        const u8* body = Bytes(b) + sizeof(FreeBlock);
        const u8* end = Bytes(b) + b->mSize;
        // Compares whole words with the free fill, so kFillFree has to agree with this constant.
        // Up to three trailing bytes are not examined.
        for (const u8* w = body; w + 4 <= end; w += 4) {
            u32 word;
            std::memcpy(&word, w, 4);
            if (word == 0xEEEEEEEEu) continue;
            HeapPrint("ERROR:  Memory stomp detected at 0x%08X.  Freeblock = 0x%08x\n", PoolAddress(w), PoolAddress(b));
            HeapFormat(finding, sizeof(finding), "memory stomp detected at 0x%08X in free block 0x%08x", PoolAddress(w),
                       PoolAddress(b));
            sStompReported = true;
            break;
        }
        if (finding[0]) break;
    }
    if (finding[0]) {
        HeapPrint("ERROR:  Stomp detected in pool %s.  Countinue stepping to print allocations.\n", mName);
        OSPanic(__FILE__, __LINE__, "Stomp detected in pool %s: %s", mName, finding);
    }

    AllocationHeader* prev = &mAllocList;
    for (AllocationHeader* h = mAllocList.mNext.Get(); h != &mAllocList; prev = h, h = h->mNext.Get()) {
        if (h->mMagic == kAllocationMagic) continue;
        HeapPrint("ERROR:  AllocationHeader->Magic is clobbered at 0x%08x.  Previous_header - 0x%08x\n", PoolAddress(h),
                  PoolAddress(prev));
        OSPanic(__FILE__, __LINE__, "pool %s: AllocationHeader->Magic is clobbered at 0x%08x.  Previous_header - 0x%08x",
                mName, PoolAddress(h), PoolAddress(prev));
    }
    Unlock();
}

// Appends at the tail, so blocks stay in order of linking until a listing sorts them. Neither this
// nor UnlinkAllocation takes the lock or touches the counters.
void MemoryPool::LinkAllocation(AllocationHeader* header) {
    AllocationHeader* last = mAllocList.mPrev.Get();
    header->mNext.Set(&mAllocList);
    header->mPrev.Set(last);
    last->mNext.Set(header);
    mAllocList.mPrev.Set(header);
}

void MemoryPool::UnlinkAllocation(AllocationHeader* header) {
    header->mPrev->mNext.Set(header->mNext.Get());
    header->mNext->mPrev.Set(header->mPrev.Get());
}

void MemoryPool::SortAllocationsByAddress() {
    ListSorter<AllocationHeader, HeaderLinks, int (*)(AllocationHeader*, AllocationHeader*)>::Sort(&mAllocList,
                                                                                                   StartNotAbove);
}

void MemoryPool::PrintAllocationsByAddress(int first, int last) {
    Lock();
    SortAllocationsByAddress();
    HeapPrint("\n");
    HeapPrint("MemoryPool: \"%s\"\n", mName);
    HeapPrint("AllocationNumber Address      Size    Debug Text (& Line)\n");
    HeapPrint("=========================================================\n");
    const u8* prevEnd = nullptr;
    const int number = 0; // blocks record no allocation number
    for (AllocationHeader* h = mAllocList.mNext.Get(); h != &mAllocList; h = h->mNext.Get()) {
        // With the number fixed at 0, a span that includes 0 lists every block and any other span
        // prints only the heading.
        if (number < first || number > last) continue;
        const u8* start = BlockStart(h);
        // A gap between neighbours is shown as free: a block ending at 0x1040 followed by one at
        // 0x1080 prints 64. Space before the first block or after the last is not shown.
        if (prevEnd && prevEnd != start)
            HeapPrint("     *************** FREE   %7d   **************\n", static_cast<int>(start - prevEnd));
        HeapPrint("    %5d        0x%08x %7d   %s\n", number, PoolAddress(start), static_cast<int>(h->mTakenSize), "");
        prevEnd = start + h->mTakenSize;
    }
    Unlock();
}

// Writes the addresses just past the headers, lowest block first, and returns how many were
// written; blocks beyond max are dropped. The sort reorders the pool's own list.
int MemoryPool::GetAllocations(void** out, int max) {
    Lock();
    SortAllocationsByAddress();
    int n = 0;
    for (AllocationHeader* h = mAllocList.mNext.Get(); h != &mAllocList && n < max; h = h->mNext.Get())
        out[n++] = Bytes(h) + sizeof(AllocationHeader);
    Unlock();
    return n;
}

void MemoryPoolResetStompReportForTests() { sStompReported = false; }

void MaybePrintDefragLog(MemoryPool* pool, int poolNumber) {
    if (bMemoryPrintDefragLog != poolNumber) return;
    int ranges = pool->CountFreeRanges();
    // Unless super verbose, a listing appears only when the number of free ranges has changed:
    // after 3, another 3 is silent and 4 prints.
    if (!bMemoryPrintDefragLogSuperVerbose && ranges == pool->mLastFreeRanges) return;
    pool->PrintAllocationsByAddress(0, 0x7FFFFFFF);
    pool->mLastFreeRanges = ranges;
}
