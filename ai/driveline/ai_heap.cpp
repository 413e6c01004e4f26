// The block allocator of the AI scratch heap. Every link is an arena offset,
// so the chunk arithmetic is that of a 32-bit space whatever the host word.

#include "ai/driveline/ai_heap.h"

#include <bit>
#include <cstring>

namespace misc {
namespace {

constexpr uint32_t kPinuse = 1;
constexpr uint32_t kCinuse = 2;
constexpr uint32_t kInuse = kPinuse | kCinuse;
constexpr uint32_t kFlags = 7;
// Chunk sizes are multiples of 16, which leaves the low bits of head free for flags; Size masks
// them off.
constexpr uint32_t kAlignMask = 15;
constexpr uint32_t kOverhead = 4;           // an in-use chunk's own share; its user may use the next prev_foot
constexpr uint32_t kMinChunk = 16;
constexpr uint32_t kMinRequest = kMinChunk - kOverhead - 1;  // 11
constexpr uint32_t kSmallShift = 3;
constexpr uint32_t kTreeShift = 8;
constexpr uint32_t kMinLarge = 1u << kTreeShift;              // 256
// The largest request whose padded chunk still fits a small bin: 236 bytes pad to 240, while 237
// pad to 256 and go to the trees.
constexpr uint32_t kMaxSmallRequest = (kMinLarge - 1) - kAlignMask - kOverhead;  // 236
constexpr uint64_t kMaxRequest = (uint64_t{1} << 32) - 64;
constexpr uint32_t kTopFoot = 8;
constexpr uint32_t kMemOffset = 8;

// Adds the 4 bytes of overhead and rounds up to 16, so 12 bytes take a chunk of 16 and 13 take 32.
// Callers keep bytes below kMaxRequest so that the sum cannot wrap.
constexpr uint32_t PadRequest(uint32_t bytes) { return (bytes + kOverhead + kAlignMask) & ~kAlignMask; }
constexpr uint32_t SmallIndex(uint32_t size) { return size >> kSmallShift; }
constexpr uint32_t SmallIndexToSize(uint32_t i) { return i << kSmallShift; }
constexpr uint32_t IndexToBit(uint32_t i) { return 1u << i; }
// Mask of the bits strictly above the lowest set bit of x: for 4 it is every bit from 3 up, and
// for bit 31 it is 0.
constexpr uint32_t LeftBits(uint32_t x) { return (x << 1) | (0u - (x << 1)); }
constexpr uint32_t LeastBit(uint32_t x) { return x & (0u - x); }
constexpr uint32_t BitIndex(uint32_t x) { return static_cast<uint32_t>(std::countr_zero(x)); }

constexpr uint32_t TreeIndex(uint32_t size) {
    uint32_t x = size >> kTreeShift;
    if (x == 0) return 0;
    if (x > 0xFFFF) return 31;
    uint32_t k = 31u - static_cast<uint32_t>(std::countl_zero(x));
    // Each power of two gets two bins, split by the next lower size bit: 512 goes to bin 2 and 768
    // to bin 3. Sizes from 16 MB up share bin 31.
    return (k << 1) + ((size >> (k + (kTreeShift - 1))) & 1);
}
constexpr uint32_t LeftShiftForTreeIndex(uint32_t i) {
    // Shifts out the size bits that the bin already fixes, so that bit 31 picks the first child.
    // In bin 0 the shift is 25, which brings bit 6 to the top: 320 goes right and 256 goes left.
    return i == 31 ? 0 : 31 - ((i >> 1) + kTreeShift - 2);
}
// The state's chunk: with a 16-aligned arena a fresh top is 20,016 bytes.
static_assert(PadRequest(sizeof(block_heap_state)) == 448);
static_assert(TreeIndex(256) == 0 && TreeIndex(384) == 1 && TreeIndex(512) == 2);

// All the arithmetic of one space, over its arena base.
struct Space {
    // Offset 0 serves as the null link. That works because the chunk nearest the base holds the
    // state and is never handed out or binned.
    unsigned char* base;
    block_heap_state* m;

    block_chunk* C(uint32_t off) const { return reinterpret_cast<block_chunk*>(base + off); }
    block_tree_chunk* T(uint32_t off) const { return reinterpret_cast<block_tree_chunk*>(base + off); }
    uint32_t Off(const void* p) const { return static_cast<uint32_t>(static_cast<const unsigned char*>(p) - base); }

    uint32_t Size(uint32_t p) const { return C(p)->head & ~kFlags; }
    bool Pinuse(uint32_t p) const { return (C(p)->head & kPinuse) != 0; }
    bool Cinuse(uint32_t p) const { return (C(p)->head & kCinuse) != 0; }

    // Small bin i's pseudo-chunk: its fd and bk are the heads' slots 2i+2 and 2i+3.
    uint32_t SmallBin(uint32_t i) const { return Off(&m->smallbins[i << 1]); }
    uint32_t* TreeBin(uint32_t i) const { return &m->treebins[i]; }
    uint32_t* Field(uint32_t off) const { return reinterpret_cast<uint32_t*>(base + off); }

    // Used when the whole chunk is taken: p keeps its own previous-in-use bit, and the chunk after
    // it is told that its neighbour is now in use.
    void SetInuseAndPinuse(uint32_t p, uint32_t s) {
        C(p)->head = (C(p)->head & kPinuse) | s | kCinuse;
        C(p + s)->head |= kPinuse;
    }
    // Does not touch the following chunk, so the caller must write that head itself, as it does
    // when a remainder is split off.
    void SetSizeAndPinuseOfInuse(uint32_t p, uint32_t s) { C(p)->head = s | kInuse; }
    void SetSizeAndPinuseOfFree(uint32_t p, uint32_t s) {
        C(p)->head = s | kPinuse;
        // The size is repeated in the foot so that freeing the following chunk can step back to p.
        // It is valid just while that chunk's kPinuse is clear.
        C(p + s)->prev_foot = s;
    }
    void SetFreeWithPinuse(uint32_t p, uint32_t s, uint32_t next) {
        C(next)->head &= ~kPinuse;
        SetSizeAndPinuseOfFree(p, s);
    }

    void InsertSmall(uint32_t p, uint32_t s) {
        uint32_t i = SmallIndex(s);
        uint32_t b = SmallBin(i);
        // In an empty bin the new chunk's neighbour on both sides is the bin head itself, so the
        // four link writes need no special case.
        uint32_t f = b;
        if (!(m->smallmap & IndexToBit(i)))
            m->smallmap |= IndexToBit(i);
        else
            f = C(b)->fd;
        C(b)->fd = p;
        C(f)->bk = p;
        C(p)->fd = f;
        C(p)->bk = b;
    }
    void UnlinkSmall(uint32_t p, uint32_t s) {
        uint32_t f = C(p)->fd, b = C(p)->bk;
        // Both links are equal only when they both point at the bin head, which means that p was
        // the last chunk in the bin.
        if (f == b) m->smallmap &= ~IndexToBit(SmallIndex(s));
        C(f)->bk = b;
        C(b)->fd = f;
    }
    void UnlinkFirstSmall(uint32_t b, uint32_t p, uint32_t i) {
        uint32_t f = C(p)->fd;
        if (b == f) m->smallmap &= ~IndexToBit(i);
        C(b)->fd = f;
        C(f)->bk = b;
    }
    void ReplaceDv(uint32_t p, uint32_t s) {
        // The old victim goes straight to a small bin, so it must be under 256 bytes. Callers get
        // here after finding it too small for a request of at most 240.
        if (m->dvsize != 0) InsertSmall(m->dv, m->dvsize);
        m->dvsize = s;
        m->dv = p;
    }

    void InsertLarge(uint32_t x, uint32_t s) {
        uint32_t i = TreeIndex(s);
        uint32_t* h = TreeBin(i);
        block_tree_chunk* X = T(x);
        X->index = i;
        X->child[0] = X->child[1] = 0;
        if (!(m->treemap & IndexToBit(i))) {
            m->treemap |= IndexToBit(i);
            *h = x;
            // A root's parent is the offset of its bin slot, which is never 0. Chunks that merely
            // share a size have parent 0, and UnlinkLarge tells the two apart by that.
            X->parent = Off(h);
            X->fd = X->bk = x;
            return;
        }
        uint32_t t = *h;
        uint32_t k = s << LeftShiftForTreeIndex(i);
        for (;;) {
            // Goes down one size bit at a time until it meets an empty child slot or a chunk of
            // the same size.
            if (Size(t) != s) {
                uint32_t* c = &T(t)->child[(k >> 31) & 1];
                k <<= 1;
                if (*c != 0) {
                    t = *c;
                } else {
                    *c = x;
                    X->parent = t;
                    X->fd = X->bk = x;
                    return;
                }
            } else {
                // Same size: joins the node's list and stays out of the trie.
                uint32_t f = T(t)->fd;
                T(t)->fd = x;
                C(f)->bk = x;
                X->fd = f;
                X->bk = t;
                X->parent = 0;
                return;
            }
        }
    }

    void UnlinkLarge(uint32_t x) {
        block_tree_chunk* X = T(x);
        uint32_t xp = X->parent;
        uint32_t r;
        // Another chunk of the same size can take over the place in the trie without moving any
        // others.
        if (X->bk != x) {
            uint32_t f = X->fd;
            r = X->bk;
            C(f)->bk = r;
            C(r)->fd = f;
        } else {
            // Without a twin, a leaf from below takes the place. Any descendant fits, since all of
            // them share the size bits that lead to this node.
            uint32_t* rp = &X->child[1];
            r = *rp;
            if (r == 0) {
                rp = &X->child[0];
                r = *rp;
            }
            if (r != 0) {
                // The trie's rightmost-leaf of this node replaces it.
                for (;;) {
                    uint32_t* cp = &T(r)->child[1];
                    if (*cp == 0) cp = &T(r)->child[0];
                    if (*cp == 0) break;
                    rp = cp;
                    r = *rp;
                }
                *rp = 0;
            }
        }
        // A chunk with no parent was just a list member, so the trie needs no repair.
        if (xp == 0) return;
        uint32_t* h = TreeBin(X->index);
        if (x == *h) {
            *h = r;
            if (r == 0) m->treemap &= ~IndexToBit(X->index);
        } else {
            block_tree_chunk* XP = T(xp);
            if (XP->child[0] == x)
                XP->child[0] = r;
            else
                XP->child[1] = r;
        }
        if (r == 0) return;
        block_tree_chunk* R = T(r);
        R->parent = xp;
        // Read after the leaf was detached. If r was a direct child of x, that slot is already 0
        // and r does not become its own child.
        if (uint32_t c0 = X->child[0]) {
            R->child[0] = c0;
            T(c0)->parent = r;
        }
        if (uint32_t c1 = X->child[1]) {
            R->child[1] = c1;
            T(c1)->parent = r;
        }
    }

    void InsertChunk(uint32_t p, uint32_t s) {
        if (s < kMinLarge)
            InsertSmall(p, s);
        else
            InsertLarge(p, s);
    }
    void UnlinkChunk(uint32_t p, uint32_t s) {
        if (s < kMinLarge)
            UnlinkSmall(p, s);
        else
            UnlinkLarge(p);
    }

    uint32_t LeftmostChild(uint32_t t) const { return T(t)->child[0] ? T(t)->child[0] : T(t)->child[1]; }

    // Splits v at nb; the remainder goes to the bins or becomes the victim.
    void* TakeTreeChunk(uint32_t v, uint32_t nb, uint32_t rsize, bool remainderToDv) {
        UnlinkLarge(v);
        // A leftover under 16 bytes cannot hold a chunk's links, so it stays with the allocation.
        if (rsize < kMinChunk) {
            SetInuseAndPinuse(v, rsize + nb);
        } else {
            // Marking the predecessor as in use is right here because Free merges neighbours, so
            // no free chunk directly follows another.
            SetSizeAndPinuseOfInuse(v, nb);
            uint32_t r = v + nb;
            SetSizeAndPinuseOfFree(r, rsize);
            if (remainderToDv)
                ReplaceDv(r, rsize);
            else
                InsertChunk(r, rsize);
        }
        return base + v + kMemOffset;
    }

    void* TreeMallocLarge(uint32_t nb) {
        uint32_t v = 0;
        // The starting remainder is 2^32 - nb. A chunk smaller than nb wraps to something larger
        // than that and cannot win, so no separate size test is needed.
        uint32_t rsize = 0u - nb;
        uint32_t idx = TreeIndex(nb);
        uint32_t t = *TreeBin(idx);
        if (t != 0) {
            // The trie holds sizes of this bin's range; walk it by the size bits.
            uint32_t sizebits = nb << LeftShiftForTreeIndex(idx);
            uint32_t rst = 0;  // the deepest untaken right subtree
            for (;;) {
                uint32_t trem = Size(t) - nb;
                if (trem < rsize) {
                    v = t;
                    rsize = trem;
                    if (rsize == 0) break;
                }
                uint32_t rt = T(t)->child[1];
                t = T(t)->child[(sizebits >> 31) & 1];
                // Noted when the walk turns left past a right subtree. Its sizes all exceed nb,
                // and the deepest one holds the closest of them, so the search resumes there if
                // the path runs out.
                if (rt != 0 && rt != t) rst = rt;
                if (t == 0) {
                    t = rst;
                    break;
                }
                sizebits <<= 1;
            }
        }
        if (t == 0 && v == 0) {
            // Nothing in this bin fits, so the next filled bin above is used, where every size is
            // large enough.
            uint32_t leftbits = LeftBits(IndexToBit(idx)) & m->treemap;
            if (leftbits != 0) t = *TreeBin(BitIndex(LeastBit(leftbits)));
        }
        while (t != 0) {
            uint32_t trem = Size(t) - nb;
            if (trem < rsize) {
                rsize = trem;
                v = t;
            }
            t = LeftmostChild(t);
        }
        // A victim too small to serve wraps to a huge remainder and loses.
        if (v != 0 && rsize < m->dvsize - nb) return TakeTreeChunk(v, nb, rsize, false);
        return nullptr;
    }

    void* TreeMallocSmall(uint32_t nb) {
        // Needs a treemap that is not empty. Tree chunks are at least 256 bytes and nb at most
        // 240, so the subtraction cannot wrap; the lowest bin and its leftmost path hold the
        // smallest chunk.
        uint32_t i = BitIndex(LeastBit(m->treemap));
        uint32_t v = *TreeBin(i);
        uint32_t t = v;
        uint32_t rsize = Size(t) - nb;
        while ((t = LeftmostChild(t)) != 0) {
            uint32_t trem = Size(t) - nb;
            if (trem < rsize) {
                rsize = trem;
                v = t;
            }
        }
        return TakeTreeChunk(v, nb, rsize, true);
    }

    void* Malloc(unsigned long bytes) {
        uint32_t nb;
        // The order is an exact small bin, then larger bins and trees if the victim is too small,
        // then the victim, then top. A request for 20 bytes pads to 32 and looks in bin 4; a
        // request for 0 still gets a chunk of 16.
        if (bytes <= kMaxSmallRequest) {
            uint32_t req = static_cast<uint32_t>(bytes);
            nb = req < kMinRequest ? kMinChunk : PadRequest(req);
            uint32_t idx = SmallIndex(nb);
            uint32_t smallbits = m->smallmap >> idx;
            if (smallbits & 3) {
                // Stays at idx if that bin is filled, otherwise moves to the one above it.
                idx += ~smallbits & 1;
                uint32_t b = SmallBin(idx);
                uint32_t p = C(b)->fd;
                UnlinkFirstSmall(b, p, idx);
                SetInuseAndPinuse(p, SmallIndexToSize(idx));
                return base + p + kMemOffset;
            }
            if (nb > m->dvsize) {
                if (smallbits != 0) {
                    // Shifting back restores the bin numbers. The two lowest bits were just found
                    // clear, so a set bit remains and BitIndex has something to find.
                    uint32_t leftbits = (smallbits << idx) & LeftBits(IndexToBit(idx));
                    uint32_t i = BitIndex(LeastBit(leftbits));
                    uint32_t b = SmallBin(i);
                    uint32_t p = C(b)->fd;
                    UnlinkFirstSmall(b, p, i);
                    uint32_t rsize = SmallIndexToSize(i) - nb;
                    if (rsize < kMinChunk) {
                        SetInuseAndPinuse(p, SmallIndexToSize(i));
                    } else {
                        SetSizeAndPinuseOfInuse(p, nb);
                        uint32_t r = p + nb;
                        SetSizeAndPinuseOfFree(r, rsize);
                        ReplaceDv(r, rsize);
                    }
                    return base + p + kMemOffset;
                }
                if (m->treemap != 0) return TreeMallocSmall(nb);
            }
        } else if (bytes >= kMaxRequest) {
            return nullptr;
        } else {
            nb = PadRequest(static_cast<uint32_t>(bytes));
            if (m->treemap != 0)
                if (void* mem = TreeMallocLarge(nb)) return mem;
        }

        if (nb <= m->dvsize) {
            uint32_t rsize = m->dvsize - nb;
            uint32_t p = m->dv;
            // The front of the victim is handed out and the rest stays the victim: 96 bytes less
            // 32 leaves 64. Successive small requests therefore tend to lie side by side.
            if (rsize >= kMinChunk) {
                uint32_t r = m->dv = p + nb;
                m->dvsize = rsize;
                SetSizeAndPinuseOfFree(r, rsize);
                SetSizeAndPinuseOfInuse(p, nb);
            } else {
                uint32_t dvs = m->dvsize;
                m->dvsize = 0;
                m->dv = 0;
                SetInuseAndPinuse(p, dvs);
            }
            return base + p + kMemOffset;
        }
        // Strictly less, so top is never used up and always has a head to write.
        if (nb < m->topsize) {
            uint32_t rsize = m->topsize -= nb;
            uint32_t p = m->top;
            uint32_t r = m->top = p + nb;
            C(r)->head = rsize | kPinuse;
            SetSizeAndPinuseOfInuse(p, nb);
            return base + p + kMemOffset;
        }
        return nullptr;
    }

    void Free(void* mem) {
        uint32_t p = Off(mem) - kMemOffset;
        uint32_t psize = Size(p);
        uint32_t next = p + psize;
        // The foot may be read only when the previous chunk is free; otherwise those bytes can
        // belong to its user. The victim is in no bin, so it is merged without unlinking.
        if (!Pinuse(p)) {
            uint32_t prevsize = C(p)->prev_foot;
            p -= prevsize;
            psize += prevsize;
            if (p != m->dv) {
                UnlinkChunk(p, prevsize);
            } else if ((C(next)->head & kInuse) == kInuse) {
                m->dvsize = psize;
                SetFreeWithPinuse(p, psize, next);
                return;
            }
        }
        if (!Cinuse(next)) {
            if (next == m->top) {
                uint32_t tsize = m->topsize += psize;
                m->top = p;
                C(p)->head = tsize | kPinuse;
                // If the backward merge took in the victim, it is now part of top and must be
                // forgotten, or the same bytes could be handed out twice.
                if (p == m->dv) {
                    m->dv = 0;
                    m->dvsize = 0;
                }
                return;
            }
            if (next == m->dv) {
                uint32_t dsize = m->dvsize += psize;
                m->dv = p;
                SetSizeAndPinuseOfFree(p, dsize);
                return;
            }
            uint32_t nsize = Size(next);
            // Freeing 32 bytes between free chunks of 48 and 64 gives 80, then 144. The result is
            // binned unless it contains the victim, which just grows.
            psize += nsize;
            UnlinkChunk(next, nsize);
            SetSizeAndPinuseOfFree(p, psize);
            if (p == m->dv) {
                m->dvsize = psize;
                return;
            }
        } else {
            SetFreeWithPinuse(p, psize, next);
        }
        InsertChunk(p, psize);
    }
};

}  // namespace

template <class Traits> bool block_heap<Traits>::init(unsigned char* base, uint32_t size) {
    // Cleared first, so a refused arena leaves a heap whose alloc returns null and whose free does
    // nothing.
    mState = nullptr;
    mBase = base;
    if (!base || (reinterpret_cast<uintptr_t>(base) & 7) || size < 1024) return false;
    // The first chunk is placed so that its user address is 16-aligned; it
    // holds the state and stays in use for the heap's life.
    uint32_t first = static_cast<uint32_t>((16 - ((reinterpret_cast<uintptr_t>(base) + kMemOffset) & kAlignMask)) & kAlignMask);
    auto* st = reinterpret_cast<block_heap_state*>(base + first + kMemOffset);
    std::memset(st, 0, sizeof(*st));
    Space s{base, st};
    uint32_t stateChunk = PadRequest(sizeof(block_heap_state));
    s.C(first)->head = stateChunk | kInuse;
    st->least_addr = 0;
    st->footprint = st->max_footprint = size;
    for (uint32_t i = 0; i < block_heap_state::kSmallBins; ++i) {
        // An empty bin is a head linked to itself.
        uint32_t b = s.SmallBin(i);
        s.C(b)->fd = s.C(b)->bk = b;
    }
    uint32_t top = first + stateChunk;
    // With a 16-aligned base of 20480 bytes the state chunk starts at 8 and top at 456; taking off
    // the 8-byte foot leaves 20016, already a multiple of 16.
    uint32_t topsize = (size - top - kTopFoot) & ~kAlignMask;
    st->top = top;
    st->topsize = topsize;
    s.C(top)->head = topsize | kPinuse;
    s.C(top + topsize)->head = kTopFoot;
    st->owner = this;
    mState = st;
    return true;
}

template <class Traits> void* block_heap<Traits>::alloc(unsigned long bytes) {
    void* mem = mState ? Space{mBase, mState}.Malloc(bytes) : nullptr;
    // The failure hook is called when an initialised heap runs out, not when there is no heap at
    // all.
    if (!mem && mState) Traits::allocation_failed();
    return mem;
}

template <class Traits> void block_heap<Traits>::free(void* mem) {
    if (!mState || !mem) return;
    Space{mBase, mState}.Free(mem);
}

template class block_heap<AIHeapTraits>;

}  // namespace misc

AIHeap* AIHeap::Create() {
    auto* h = new (std::nothrow) AIHeap;
    // The arena is part of the object, so pointers from this heap are good only as long as the
    // AIHeap itself. The result is null when the object cannot be allocated.
    if (h) h->heap.init(h->arena, kArenaSize);
    return h;
}
