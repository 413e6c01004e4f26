// The AI's own scratch heap: one fixed 20,480-byte arena shared by every AI
// car, managed by a best-fit boundary-tag allocator (exact small bins, bitwise
// tries of large chunks, a designated victim and a top chunk). Chunk links and
// the allocator state are 32-bit arena offsets, so chunk sizes are those of the
// 32-bit layout on any host: smallest chunk 16 bytes, a fresh top 20,016 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace misc {

// Chunk header inside the arena. `prev_foot` is the previous chunk's size when
// that chunk is free (else it belongs to the previous chunk's user); `head` is
// this chunk's size with bit 0 = previous in use, bit 1 = this in use. A free
// chunk keeps its list links (arena offsets, 0 = none) after the header.
struct block_chunk {
    uint32_t prev_foot;
    uint32_t head;
    uint32_t fd;
    uint32_t bk;
};
// A free chunk of 256 bytes or more is also a node of its tree bin's trie.
struct block_tree_chunk : block_chunk {
    uint32_t child[2];
    uint32_t parent;  // arena offset of the parent node, or of the bin slot for a trie root; 0 in a node's list
    uint32_t index;   // tree bin index
};
static_assert(sizeof(block_chunk) == 16 && sizeof(block_tree_chunk) == 32);

template <class Traits> class block_heap;

// The allocator state; it lives in the arena's first chunk. Every pointer
// field is an arena offset (0 = none).
struct block_heap_state {
    static constexpr int kSmallBins = 32;
    static constexpr int kTreeBins = 32;
    uint32_t smallmap;   // bit i: small bin i not empty
    uint32_t treemap;    // bit i: tree bin i not empty
    uint32_t dvsize;
    uint32_t topsize;
    uint32_t least_addr; // the arena start (offset 0)
    uint32_t dv;
    uint32_t top;
    uint32_t smallbins[(kSmallBins + 1) * 2];  // compact heads: bin i's pseudo-chunk starts at smallbins[2i]
    uint32_t treebins[kTreeBins];
    uint32_t footprint;
    uint32_t max_footprint;
    void* owner;         // the block_heap holding this state (a host pointer, never followed by the allocator)
};

// Block allocator over one caller-given fixed space.
template <class Traits> class block_heap {
public:
    block_heap() = default;
    ~block_heap() { delete[] mBuffer; }
    block_heap(const block_heap&) = delete;
    block_heap& operator=(const block_heap&) = delete;

    // Lays a fresh state and top chunk over [base, base + size); base must be
    // 8-aligned and size at least 1 KiB. Returns false (no state) otherwise.
    bool init(unsigned char* base, uint32_t size);

    void* alloc(unsigned long bytes);  // at least `bytes`, 16-aligned, or null
    void free(void* mem);              // null does nothing

    block_heap_state* state() { return mState; }
    const block_heap_state* state() const { return mState; }
    unsigned char* base() const { return mBase; }

private:
    unsigned char* mBuffer = nullptr;  // owned buffer, released with delete[]; null for a caller-given space
    uint32_t mUnused = 0;
    block_heap_state* mState = nullptr;
    unsigned char* mBase = nullptr;    // arena start that the offsets count from
};

// Policy of the AI heap: nothing to report on a corrupt chunk or a failed request.
struct AIHeapTraits {
    static void on_error() {}
    static void allocation_failed() {}
};

// Reference-counted single instance: the first holder creates the object, the
// last destroys it. Holders are the AI cars (for their life) and each solver
// call. `get()` is null when the general heap could not supply the object.
template <class T> class singleton_ptr {
public:
    singleton_ptr() { Acquire(); }
    singleton_ptr(const singleton_ptr&) { Acquire(); }
    singleton_ptr& operator=(const singleton_ptr&) { return *this; }
    ~singleton_ptr() { Release(); }

    T* get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

    static inline int refcount = 0;
    static inline T* object = nullptr;

private:
    static void Acquire() {
        if (refcount++ == 0) object = T::Create();
    }
    static void Release() {
        if (refcount <= 0) return;
        if (--refcount == 0) {
            delete object;
            object = nullptr;
        }
    }
};

// Standard-library allocator over a block heap, for the solver's vectors.
// A failed request answers null (no exceptions in this system).
template <class T, class Heap> class block_allocator {
public:
    using value_type = T;
    explicit block_allocator(Heap* heap) : mHeap(heap) {}
    template <class U> block_allocator(const block_allocator<U, Heap>& o) : mHeap(o.heap()) {}

    T* allocate(std::size_t n) { return mHeap ? static_cast<T*>(mHeap->alloc(n * sizeof(T))) : nullptr; }
    void deallocate(T* p, std::size_t) { if (mHeap) mHeap->free(p); }
    Heap* heap() const { return mHeap; }
    template <class U> bool operator==(const block_allocator<U, Heap>& o) const { return mHeap == o.heap(); }

private:
    Heap* mHeap;
};

}  // namespace misc

// The AI scratch heap: the arena and the block heap over it.
struct AIHeap {
    static constexpr uint32_t kArenaSize = 20480;

    alignas(16) unsigned char arena[kArenaSize];
    misc::block_heap<misc::AIHeapTraits> heap;

    // From the general heap; a heap whose state could not be laid answers every
    // request with null. Null when the general heap has no room.
    static AIHeap* Create();
};

using AIHeapRef = misc::singleton_ptr<AIHeap>;
