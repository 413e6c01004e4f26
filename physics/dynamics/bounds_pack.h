// Collision bounds packs: the container chunk 0x8003B900 holds one sub-chunk
// per bounds collection (a model part's tree of boxes, spheres and point
// clouds). Registering a pack checks every collection against its sub-chunk,
// prepares it in place and files it by key; lookups ask the packs newest
// first, so a key loaded again by a later bundle hides the earlier one until
// that bundle goes.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/base/list.h"
#include "foundation/files/chunk_format.h"
#include "physics/collision_bounds.h"

#include <cstddef>
#include <vector>

namespace CollisionGeometry {

inline constexpr uint32_t kChunkBoundsPack = 0x8003B900u;

// The in-place header of one collection, 16-byte aligned in its sub-chunk:
// the nodes follow it, then the point-cloud count, 12 reserved bytes and the
// clouds back to back.
struct PackCollectionHeader {
    UCrc32 mKey;
    s32 mNumBounds;
    u32 mPrepared; // 0 in the file; 1 once prepared in memory
    u32 mReserved;
};
static_assert(sizeof(PackCollectionHeader) == 16);

struct PackCloudsHeader {
    s32 mNumClouds;
    u32 mReserved[3];
};
static_assert(sizeof(PackCloudsHeader) == 16);

// One point cloud: its header, then mNumPoints points of four floats.
struct PackCloudHeader {
    u32 mNumPoints;
    u32 mReserved[2];
    Ptr32<const UMath::Vector4> mPoints; // set on load: the first point
};
static_assert(sizeof(PackCloudHeader) == 16);

class BoundsPack : public bTNode<BoundsPack> {
public:
    // Registers the collections of the chunk's payload; Failed() with the
    // fault when a collection does not fit its sub-chunk or is inconsistent.
    explicit BoundsPack(bChunk* chunk);
    ~BoundsPack();
    BoundsPack(const BoundsPack&) = delete;
    BoundsPack& operator=(const BoundsPack&) = delete;

    bool Failed() const { return mFault.Failed(); }
    const DataFault& GetFault() const { return mFault; } // offset from the payload start
    const bChunk* GetChunk() const { return mChunk; }
    // The collection of the exact key, or null.
    const Collection* Find(UCrc32 key) const;
    unsigned Count() const { return unsigned(mTable.size()); }
    // The i-th registered collection, in key order; null past Count().
    const Collection* GetCollection(unsigned i) const {
        return i < mTable.size() ? mTable[i].mCollection : nullptr;
    }

private:
    struct Entry {
        UCrc32 mKey;
        Collection* mCollection; // owned: one heap block with its clouds
    };
    bool Register(unsigned char* at, unsigned char* end, const unsigned char* payload);

    bChunk* mChunk;
    DataFault mFault;
    // Sorted by key, one entry per distinct key. The views live in the game's
    // heap, below 4 GB, because the nodes' owner slots point at them.
    std::vector<Entry> mTable;
};

// Every registered pack, newest first.
class Collections {
public:
    // Packs still registered when the program ends are left to it: their
    // views live in the game's heap, which may be gone by then. Clear() is the
    // shut-down's.
    ~Collections() = default;
    void Clear();
    void Add(BoundsPack* pack) { mList.AddHead(pack); }
    BoundsPack* Find(const bChunk* chunk);
    const Collection* Find(UCrc32 key) const;
    void Remove(BoundsPack* pack);
    unsigned Count() const { return unsigned(mList.CountElements()); }

private:
    mutable bList mList; // of BoundsPack, not owning
    static BoundsPack* At(bNode* n) { return static_cast<BoundsPack*>(n); }
};

extern Collections TheCollections;

// The collection of the key in the newest pack holding it, or null.
const Collection* Lookup(UCrc32 key);

// Chunk loading: 1 for a bounds pack (a refused one is reported naming the
// bundle and the offset, and registers nothing), 0 for any other chunk.
int LoaderBounds(bChunk* chunk);
// Empties TheCollections. The first pack loaded adds it to the host's exit
// functions, so that the packs go while the game's heap is still there.
void Shutdown();
int UnloaderBounds(bChunk* chunk);

} // namespace CollisionGeometry
