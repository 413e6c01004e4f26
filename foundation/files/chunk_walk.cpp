// Byte-order detection, header swaps and the load, unload and move walks over
// a chunk bundle used in place. Headers are read through byte copies: chunk
// sizes need not be multiples of 4, so headers need not be aligned.
#include "foundation/files/chunk_walk.h"

#include "foundation/files/chunk_loader.h"
#include "platform/os_cache.h"
#include "platform/os_report.h"

#include <cstring>

// Validates a bundle's chunk structure, brings its headers into the platform's byte order and
// passes the top-level chunks to their loaders or unloaders. LoadChunks does this in order:
// detect, swap if needed, load front to back, fix up. UnloadChunks expects headers already in
// platform order and works back to front. MoveChunks combines the two, unloading, copying and
// reloading one range after another. Structural faults end in a panic that names the bundle and
// the offset. The renderer hooks, the movement offset and the current bundle's name and start are
// shared state without a lock.
int ChunkMovementOffset = 0;
// Nonzero turns PostLoadFixup into a no-op. That matters for moves, where each range otherwise
// triggers it twice, once after unloading and once after loading.
unsigned char PostLoadFixupDisabled = 0;

namespace {

bChunkRendererHooks sHooks;

const char* BundleName(const char* name) { return name ? name : "(unnamed bundle)"; }

// The swapped form lets a bundle be examined in the other byte order without changing it.
uint32_t ReadWord(const unsigned char* p, bool swapped) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return swapped ? bChunkSwap32(v) : v;
}

void SwapWordInPlace(unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = bChunkSwap32(v);
    std::memcpy(p, &v, 4);
}

// Walks the top-level chain of [base, base+size): true when it ends exactly at
// the end. On failure `failAt` is the offset of the chunk that broke it.
bool ChainsExactly(const unsigned char* base, uint32_t size, bool swapped, uint32_t* failAt) {
    // 64-bit offsets keep a huge size from wrapping: a first chunk of size 0xFFFFFFFF gives
    // 0x100000007, which is past the end, where 32 bits would leave 7.
    uint64_t off = 0;
    while (off != size) {
        if (size - off < sizeof(bChunk)) {
            *failAt = static_cast<uint32_t>(off);
            return false;
        }
        uint64_t next = off + sizeof(bChunk) + ReadWord(base + off + 4, swapped);
        if (next > size) {
            *failAt = static_cast<uint32_t>(off);
            return false;
        }
        off = next;
    }
    return true;
}

// Checks that the children of [begin, end) chain exactly within it, and nest
// no deeper than kChunkMaxNesting. `base` is the bundle start, for offsets.
bool CheckRange(const unsigned char* base, uint64_t begin, uint64_t end, int depth, bool swapped, DataFault* fault) {
    uint64_t off = begin;
    while (off < end) {
        // Fewer than 8 bytes left cannot hold a header, so the id and size are read only after
        // this test.
        if (end - off < sizeof(bChunk)) {
            fault->Set(off, "chunk header runs past the end of its container");
            return false;
        }
        uint32_t id = ReadWord(base + off, swapped);
        uint64_t next = off + sizeof(bChunk) + ReadWord(base + off + 4, swapped);
        if (next > end) {
            fault->Set(off, "chunk size runs past the end of its container");
            return false;
        }
        if (id & bChunk::kContainerBit) {
            // An empty container is accepted at depth 10, but one with content would put chunks at
            // depth 11. The limit also bounds the recursion here and in SwapRange.
            if (next > off + sizeof(bChunk) && depth >= kChunkMaxNesting) {
                fault->Set(off, "containers nest deeper than 10 levels");
                return false;
            }
            // The children get the container's own end as their limit, so a child that overruns
            // its parent is caught even when it still lies inside the bundle.
            if (!CheckRange(base, off + sizeof(bChunk), next, depth + 1, swapped, fault)) return false;
        }
        off = next;
    }
    return true;
}

// Swaps every header of a range that CheckRange accepted as swapped.
void SwapRange(unsigned char* p, unsigned char* end) {
    while (p < end) {
        // Both words are swapped before they are read again, since the container bit and the step
        // to the next chunk need platform order. Payload bytes outside nested headers keep their
        // order.
        SwapWordInPlace(p);
        SwapWordInPlace(p + 4);
        uint32_t id = ReadWord(p, false);
        unsigned char* next = p + sizeof(bChunk) + ReadWord(p + 4, false);
        if (id & bChunk::kContainerBit) SwapRange(p + sizeof(bChunk), next);
        p = next;
    }
}

// Does not return, so callers need no path for carrying on with a faulty bundle.
[[noreturn]] void StopOnFault(const char* name, const DataFault& fault) {
    OSPanic(__FILE__, __LINE__, "%s @0x%X: %s", BundleName(name), unsigned(fault.mOffset), fault.mText);
}

uint32_t CheckedSize(int size, const char* name) {
    // A negative size would turn into a huge unsigned one and send the walks far past the bundle.
    if (size < 0) {
        DataFault fault;
        fault.Set(0, "negative bundle size");
        StopOnFault(name, fault);
    }
    return static_cast<uint32_t>(size);
}

} // namespace

void bChunkSetRendererHooks(const bChunkRendererHooks& hooks) { sHooks = hooks; }

bChunkOrder bChunkDetectOrder(const void* chunks, uint32_t size, DataFault* fault) {
    DataFault local;
    if (!fault) fault = &local;
    *fault = DataFault();
    if (size == 0) return bChunkOrder::Empty;
    const unsigned char* base = static_cast<const unsigned char*>(chunks);
    uint32_t nativeFail = 0, swappedFail = 0;
    // Platform order is tried first and wins when both orders chain. A bundle that was already
    // swapped is thus recognised and left alone when it is loaded again after a move.
    if (ChainsExactly(base, size, false, &nativeFail)) {
        // The top-level chain alone picks the byte order. A fault deeper down makes the bundle
        // corrupt; it does not lead to a try in the other order.
        return CheckRange(base, 0, size, 1, false, fault) ? bChunkOrder::Platform : bChunkOrder::Corrupt;
    }
    // Example: a size of 16 stored the other way round reads as 0x10000000 and overruns a small
    // bundle, while the swapped reading chains.
    if (ChainsExactly(base, size, true, &swappedFail)) {
        return CheckRange(base, 0, size, 1, true, fault) ? bChunkOrder::Swapped : bChunkOrder::Corrupt;
    }
    fault->Set(nativeFail, "chunk sizes chain to the end of the bundle in neither byte order");
    return bChunkOrder::Corrupt;
}

void EndianSwapChunksIfNeeded(bChunk* chunks, int size, const char* name) {
    DataFault fault;
    switch (bChunkDetectOrder(chunks, CheckedSize(size, name), &fault)) {
    case bChunkOrder::Empty:
    case bChunkOrder::Platform: return;
    case bChunkOrder::Swapped: {
        unsigned char* p = reinterpret_cast<unsigned char*>(chunks);
        // Detection has already checked every nested header in this order, so the swap needs no
        // bounds tests of its own.
        SwapRange(p, p + size);
        return;
    }
    case bChunkOrder::Corrupt: StopOnFault(name, fault);
    }
}

// Takes for granted that the headers are in the other byte order and does not detect it, so it
// must not run on a range already converted. The whole range is checked before the first byte
// changes.
void EndianSwapChunkHeadersRecursive(bChunk* begin, bChunk* end, const char* name) {
    unsigned char* b = reinterpret_cast<unsigned char*>(begin);
    unsigned char* e = reinterpret_cast<unsigned char*>(end);
    if (e <= b) return;
    DataFault fault;
    if (!CheckRange(b, 0, static_cast<uint64_t>(e - b), 1, true, &fault)) StopOnFault(name, fault);
    SwapRange(b, e);
}

void EndianSwapChunkHeadersRecursive(bChunk* chunks, int size, const char* name) {
    uint32_t n = CheckedSize(size, name);
    EndianSwapChunkHeadersRecursive(chunks, reinterpret_cast<bChunk*>(reinterpret_cast<unsigned char*>(chunks) + n), name);
}

void PostLoadFixup() {
    if (!PostLoadFixupDisabled && sHooks.mFixUpTables) sHooks.mFixUpTables();
}

namespace {
const char* sLoadingBundleName = ""; // the bundle LoadChunks is walking; loads may nest
const unsigned char* sLoadingBundleStart = nullptr;
} // namespace

const char* bChunkLoadingBundleName() { return sLoadingBundleName; }
// Gives 0 when no load is running or p lies before the bundle. The bundle's end is not tested, so
// p should point into the bundle being loaded.
unsigned bChunkLoadingBundleOffset(const void* p) {
    const auto* q = static_cast<const unsigned char*>(p);
    return sLoadingBundleStart && q >= sLoadingBundleStart ? unsigned(q - sLoadingBundleStart) : 0u;
}

void LoadChunks(bChunk* chunks, int size, const char* name) {
    uint32_t n = CheckedSize(size, name);
    if (n == 0) return;
    EndianSwapChunksIfNeeded(chunks, size, name);
    // A loader may itself call LoadChunks; the outer values are put back after the walk so that
    // its later chunks report the right bundle.
    const char* outer = sLoadingBundleName;
    const unsigned char* outerStart = sLoadingBundleStart;
    sLoadingBundleName = BundleName(name);
    unsigned char* base = reinterpret_cast<unsigned char*>(chunks);
    sLoadingBundleStart = base;
    bool anyChunk = false;
    // The step reads the size after the loader has returned, so a loader must leave its chunk's
    // header intact. Only top-level chunks are visited; the children of a container are its
    // loader's business.
    for (unsigned char* p = base; p < base + n; p += sizeof(bChunk) + ReadWord(p + 4, false)) {
        bChunk* chunk = reinterpret_cast<bChunk*>(p);
        anyChunk |= ReadWord(p, false) != ChunkIds::kPad;
        if (!CallChunkLoader(chunk)) {
            OSPanic(__FILE__, __LINE__, "%s @0x%X: no loader handles chunk 0x%08X", BundleName(name),
                    static_cast<unsigned>(p - base), ReadWord(p, false));
        }
    }
    sLoadingBundleName = outer;
    sLoadingBundleStart = outerStart;
    // Padding chunks carry their size: a bundle of nothing but zero bytes chains
    // as empty padding, yet no writer makes one. It was overwritten; say so.
    if (!anyChunk) {
        // Example: 24 zero bytes pass as three empty padding chunks, whereas 20 leave a 4-byte
        // remainder and already stop as corrupt. Padding with a nonzero size or payload gives no
        // warning.
        bool allZero = true;
        for (uint32_t i = 0; i < n && allZero; ++i) allZero = base[i] == 0;
        if (allZero)
            OSReport("warning: %s: all %u bytes are zero (an overwritten file); nothing is loaded from it\n",
                     BundleName(name), n);
    }
    PostLoadFixup();
    // Swapping and loaders write to the bundle in place, so the range is stored from the data
    // cache to main memory, where hardware that bypasses the cache reads it.
    DCStoreRange(chunks, n);
}

void UnloadChunks(bChunk* chunks, int size, const char* name) {
    uint32_t n = CheckedSize(size, name);
    // The wait comes before the first unloader, so nothing is released ahead of it.
    if (sHooks.mWaitUntilRenderingDone) sHooks.mWaitUntilRenderingDone();
    unsigned char* base = reinterpret_cast<unsigned char*>(chunks);
    unsigned char* end = base + n;
    // Walking from the start each time keeps the walk forward-only; the last
    // 64 chunks before the current end are unloaded newest first.
    constexpr int kBatch = 64;
    unsigned char* recent[kBatch];
    while (end > base) {
        int count = 0;
        unsigned char* p = base;
        while (p < end) {
            // The array works as a ring: once 64 chunks have passed, each new one replaces the
            // oldest, leaving the last 64 before end.
            recent[count % kBatch] = p;
            ++count;
            p += sizeof(bChunk) + ReadWord(p + 4, false);
        }
        // Each pass repeats this test, so it also catches an unloader that damaged the header of
        // an earlier chunk.
        if (p != end) StopOnFault(name, {static_cast<uint32_t>(end - base), "loaded chunks no longer chain to the end"});
        int batch = count < kBatch ? count : kBatch;
        for (int i = 0; i < batch; ++i) {
            // With 150 chunks the passes unload 149 down to 86, then 85 down to 22, then 21 down
            // to 0. In the first pass the newest sits at slot 149 % 64 = 21.
            unsigned char* chunk = recent[(count - 1 - i) % kBatch];
            if (!CallChunkUnloader(reinterpret_cast<bChunk*>(chunk))) {
                OSPanic(__FILE__, __LINE__, "%s @0x%X: no unloader handles chunk 0x%08X", BundleName(name),
                        static_cast<unsigned>(chunk - base), ReadWord(chunk, false));
            }
            // Once unloaded, a chunk lies outside the range still walked, so its unloader may
            // overwrite it, header included.
            end = chunk;
        }
    }
    PostLoadFixup();
}

int LoadTempPermChunks(bChunk** chunks, int* size, int /*allocFlags*/, const char* name) {
    // Missing pointers and an empty bundle count as nothing to do; the result is 0 in every case,
    // and the caller's pointer and size stay unchanged.
    if (!chunks || !*chunks || !size || *size == 0) return 0;
    LoadChunks(*chunks, *size, name);
    return 0;
}

namespace {

int MoveClass(uint32_t id, int previous) {
    // Padding takes the class of the chunk before it, so it travels with that chunk and opens no
    // range, except at the very start of the bundle.
    if (id == ChunkIds::kPad) return previous;
    if (id == ChunkIds::kSolidList) return 1;
    if (id == ChunkIds::kTexturePack || id == ChunkIds::kTexturePackData) return 2;
    return 0;
}

} // namespace

// The order is fixed: unloaders need the data at its old address, and loaders must see it at the
// new one. The headers are in platform order by then, so the reload swaps nothing.
void MoveChunksRange(bChunk* range, int size, int offset, const char* name) {
    UnloadChunks(range, size, name);
    unsigned char* from = reinterpret_cast<unsigned char*>(range);
    ScratchPadMemCpy(from + offset, from, CheckedSize(size, name));
    LoadChunks(reinterpret_cast<bChunk*>(from + offset), size, name);
}

void MoveChunks(bChunk* destination, bChunk* source, int size, const char* name) {
    uint32_t n = CheckedSize(size, name);
    unsigned char* base = reinterpret_cast<unsigned char*>(source);
    // The extra element holds the end of the last range, so each length is starts[r + 1] -
    // starts[r].
    uint32_t starts[kMaxMoveRanges + 1];
    int ranges = 0;
    int previous = 0;
    for (uint32_t off = 0; off + sizeof(bChunk) <= n; off += sizeof(bChunk) + ReadWord(base + off + 4, false)) {
        uint32_t id = ReadWord(base + off, false);
        int cls = MoveClass(id, previous);
        // Solid list, padding, texture pack, texture pack data, solid list gives three ranges: the
        // padding stays with the first list, the data joins its pack, and the second list starts
        // anew. Neighbouring chunks of class 0 share one range.
        bool starts_range = off == 0 || cls != previous || id == ChunkIds::kSolidList || id == ChunkIds::kTexturePack;
        if (starts_range) {
            if (ranges == kMaxMoveRanges) {
                OSPanic(__FILE__, __LINE__, "%s @0x%X: more than %d chunk ranges to move", BundleName(name), off,
                        kMaxMoveRanges);
            }
            starts[ranges++] = off;
        }
        previous = cls;
    }
    starts[ranges] = n;
    int offset = static_cast<int>(reinterpret_cast<unsigned char*>(destination) - base);
    // Set before the first unloader runs and cleared after the last loader, so both can read how
    // far the data moves.
    ChunkMovementOffset = offset;
    for (int i = 0; i < ranges; ++i) {
        // Moving up by 50 with ranges at 0 and 100, the first would land on 50 to 150 and hit the
        // second, so the last goes first; moving down reverses this. While a range reloads, others
        // may still be at their old addresses.
        int r = offset < 0 ? i : ranges - 1 - i; // never overwrite a range before it has moved
        MoveChunksRange(reinterpret_cast<bChunk*>(base + starts[r]), static_cast<int>(starts[r + 1] - starts[r]), offset,
                        name);
    }
    ChunkMovementOffset = 0;
}

// A range that moves by less than its own length overlaps its destination, which memmove allows
// and memcpy does not.
void ScratchPadMemCpy(void* destination, const void* source, unsigned size) { std::memmove(destination, source, size); }
