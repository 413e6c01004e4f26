// Bounds pack registration and lookup. The packs are stored in the platform's
// byte order here, so preparing a collection swaps nothing: it links the
// clouds' points and the nodes' owner and marks the collection prepared.
#include "physics/dynamics/bounds_pack.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/timer.h"
#include "platform/os_report.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace CollisionGeometry {

// Turns a loaded chunk into collections that can be looked up by key, without copying the nodes or
// the points. LoaderBounds builds a BoundsPack, whose constructor walks the sub-chunks and files a
// view of each collection in a sorted table; a pack that succeeds joins TheCollections, a failed
// one is reported and deleted. A lookup walks that list and searches each pack's table in turn.
// The views point into the chunk's own memory, so the chunk must stay where it is until
// UnloaderBounds or Shutdown has removed its pack.
Collections TheCollections;

namespace {

// Rounds up to the next multiple of 16 and leaves an aligned address alone: 0x1008 + 15 = 0x1017,
// which masks to 0x1010.
unsigned char* Align16(unsigned char* p) {
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}

} // namespace

// Two walks over the payload: the first proves that every sub-chunk lies within the pack and
// counts them, so the second can step by their sizes without checking again. An empty payload
// gives a valid pack with no collections.
BoundsPack::BoundsPack(bChunk* chunk) : mChunk(chunk) {
    unsigned char* const payload = chunk->GetData();
    unsigned char* const end = payload + chunk->GetSize();
    // Sub-chunks first, so that the views never move once made.
    unsigned subChunks = 0;
    for (unsigned char* at = payload; at < end;) {
        // The header must fit before its size may be read. This check also keeps the subtraction
        // in the next one from wrapping: with 40 bytes left and an 8-byte header, a sub-chunk may
        // hold at most 32.
        if (end - at < std::ptrdiff_t(sizeof(bChunk))) {
            mFault.Set(u64(at - payload), "a sub-chunk header runs past the pack's %u bytes", chunk->GetSize());
            return;
        }
        const bChunk* sub = reinterpret_cast<const bChunk*>(at);
        if (u64(end - at) - sizeof(bChunk) < sub->GetSize()) {
            mFault.Set(u64(at - payload), "a sub-chunk of %u bytes runs past the pack's %u bytes", sub->GetSize(),
                       chunk->GetSize());
            return;
        }
        ++subChunks;
        at += sizeof(bChunk) + sub->GetSize();
    }
    // An upper bound: a repeated key adds no entry.
    mTable.reserve(subChunks);
    for (unsigned char* at = payload; at < end;) {
        bChunk* sub = reinterpret_cast<bChunk*>(at);
        if (!Register(sub->GetData(), sub->GetData() + sub->GetSize(), payload)) {
            // One bad collection refuses the whole pack. Emptying the table after freeing the
            // views keeps the destructor from freeing them a second time.
            for (Entry& e : mTable) bFree(e.mCollection);
            mTable.clear();
            return;
        }
        at += sizeof(bChunk) + sub->GetSize();
    }
}

BoundsPack::~BoundsPack() {
    for (Entry& e : mTable) bFree(e.mCollection);
}

// One collection in [at, end): checked whole before anything is written.
bool BoundsPack::Register(unsigned char* at, unsigned char* end, const unsigned char* payload) {
    // The header is found by its absolute address, not by its offset in the pack, so the chunk has
    // to be loaded at the alignment its padding was laid out for.
    unsigned char* start = Align16(at);
    const u64 offset = u64(start - payload);
    // Bytes left before the end, and 0 for a pointer beyond it, so that the unsigned difference
    // never wraps to a huge number.
    auto room = [end](const unsigned char* p) { return p <= end ? u64(end - p) : 0; };
    if (start > end || room(start) < sizeof(PackCollectionHeader))
        return mFault.Set(u64(at - payload), "a collection header runs past its sub-chunk");
    PackCollectionHeader* header = reinterpret_cast<PackCollectionHeader*>(start);
    const UCrc32 key = header->mKey;
    // The first of a key in a pack is the one used; a later one is not even read.
    const auto slot = std::upper_bound(mTable.begin(), mTable.end(), key,
                                       [](UCrc32 k, const Entry& e) { return k < e.mKey; });
    if (slot != mTable.begin() && (slot - 1)->mKey == key) return true;

    const s32 numBounds = header->mNumBounds;
    unsigned char* nodesAt = start + sizeof(PackCollectionHeader);
    // The sign is tested first, as a negative count would turn huge in the cast; the product is
    // taken in 64 bits so that a large count cannot overflow. The cloud count's header must fit
    // too, even for a collection without clouds.
    if (numBounds < 0 || room(nodesAt) < u64(numBounds) * sizeof(Bounds) + sizeof(PackCloudsHeader))
        return mFault.Set(offset + offsetof(PackCollectionHeader, mNumBounds),
                          "collection 0x%08X: %d nodes do not fit its sub-chunk", key.GetValue(), numBounds);
    Bounds* nodes = reinterpret_cast<Bounds*>(nodesAt);
    PackCloudsHeader* clouds = reinterpret_cast<PackCloudsHeader*>(nodesAt + u64(numBounds) * sizeof(Bounds));
    const u64 cloudsOffset = u64(reinterpret_cast<unsigned char*>(clouds) - payload);
    if (clouds->mNumClouds < 0)
        return mFault.Set(cloudsOffset, "collection 0x%08X: point-cloud count %d", key.GetValue(), clouds->mNumClouds);
    // The view and its clouds in one block; the pack's size bounds the count.
    const unsigned numClouds = unsigned(clouds->mNumClouds);
    // Bounds the count before the reserve below, so that a damaged count cannot ask for a vast
    // allocation.
    if (room(reinterpret_cast<unsigned char*>(clouds + 1)) / sizeof(PackCloudHeader) < numClouds)
        return mFault.Set(cloudsOffset, "collection 0x%08X: %u point clouds do not fit its sub-chunk", key.GetValue(),
                          numClouds);
    std::vector<PCloud> views;
    views.reserve(numClouds);
    unsigned char* cloudAt = reinterpret_cast<unsigned char*>(clouds + 1);
    for (s32 i = 0; i < clouds->mNumClouds; ++i) {
        PackCloudHeader* cloud = reinterpret_cast<PackCloudHeader*>(cloudAt);
        // The order matters: mNumPoints may be read only once its header is known to fit. Clouds
        // differ in length, so each one's position comes from the sizes of those before it.
        if (room(cloudAt) < sizeof(PackCloudHeader) ||
            room(cloudAt + sizeof(PackCloudHeader)) < u64(cloud->mNumPoints) * sizeof(UMath::Vector4))
            return mFault.Set(u64(cloudAt - payload), "collection 0x%08X: point cloud %d runs past its sub-chunk",
                              key.GetValue(), i);
        const UMath::Vector4* points = reinterpret_cast<const UMath::Vector4*>(cloudAt + sizeof(PackCloudHeader));
        views.push_back(PCloud{points, cloud->mNumPoints});
        cloudAt += sizeof(PackCloudHeader) + u64(cloud->mNumPoints) * sizeof(UMath::Vector4);
    }
    for (s32 i = 0; i < numBounds; ++i) {
        const Bounds& b = nodes[i];
        const u64 nodeOffset = u64(reinterpret_cast<const unsigned char*>(&b) - payload);
        // A negative child index means no children, and the child count is then not looked at.
        // With 3 nodes, first child 1 and 2 children end at 3 and pass; 3 children would end at 4
        // and are refused.
        if (b.mChildIndex >= 0 && (b.mChildIndex >= numBounds || b.mChildIndex + b.mNumChildren > numBounds))
            return mFault.Set(nodeOffset + offsetof(Bounds, mChildIndex),
                              "collection 0x%08X node %d: children %d..%d past its %d nodes", key.GetValue(), i,
                              b.mChildIndex, b.mChildIndex + b.mNumChildren - 1, numBounds);
        // A negative index passes: the node has no cloud.
        if (b.mPCloudIndex >= clouds->mNumClouds)
            return mFault.Set(nodeOffset + offsetof(Bounds, mPCloudIndex),
                              "collection 0x%08X node %d: point cloud %d past its %d clouds", key.GetValue(), i,
                              b.mPCloudIndex, clouds->mNumClouds);
    }

    // Prepared before (the same memory again): only the links are made anew.
    header->mPrepared = 1;
    cloudAt = reinterpret_cast<unsigned char*>(clouds + 1);
    for (const PCloud& view : views) {
        PackCloudHeader* cloud = reinterpret_cast<PackCloudHeader*>(cloudAt);
        cloud->mPoints.TrySet(view.mVertices);
        cloudAt += sizeof(PackCloudHeader) + u64(view.mCount) * sizeof(UMath::Vector4);
    }
    // One block holds the Collection with its clouds right behind it, so a single bFree releases
    // both. That runs no destructor, so a Collection must not come to own anything that needs one.
    void* block = bMalloc(int(sizeof(Collection) + views.size() * sizeof(PCloud)), bMallocAlignFlags(16));
    if (block == nullptr) return mFault.Set(offset, "collection 0x%08X: no memory for its view", key.GetValue());
    PCloud* kept = reinterpret_cast<PCloud*>(static_cast<unsigned char*>(block) + sizeof(Collection));
    for (size_t i = 0; i < views.size(); ++i) kept[i] = views[i];
    Collection* view = new (block) Collection(nodes, unsigned(numBounds), kept, unsigned(views.size()));
    for (s32 i = 0; i < numBounds; ++i) nodes[i].mCollection.TrySet(view);
    // The slot from the search above is still valid, because nothing has touched mTable since.
    mTable.insert(slot, Entry{key, view});
    return true;
}

const Collection* BoundsPack::Find(UCrc32 key) const {
    // Finds the first entry not below the key, which is either the match or proof that there is
    // none. This relies on Register keeping the table sorted.
    const auto it = std::lower_bound(mTable.begin(), mTable.end(), key,
                                     [](const Entry& e, UCrc32 k) { return e.mKey < k; });
    return it != mTable.end() && it->mKey == key ? it->mCollection : nullptr;
}

void Collections::Clear() {
    while (!mList.IsEmpty()) delete At(mList.RemoveHead());
}

// Matches by the chunk's address, not its contents: a pack is found only through the same chunk it
// was loaded from.
BoundsPack* Collections::Find(const bChunk* chunk) {
    for (bNode* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext())
        if (At(n)->GetChunk() == chunk) return At(n);
    return nullptr;
}

// Add puts packs at the head, so the first hit comes from the newest pack holding the key.
const Collection* Collections::Find(UCrc32 key) const {
    for (bNode* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext())
        if (const Collection* c = At(n)->Find(key)) return c;
    return nullptr;
}

// The list node is part of the pack, so it is unlinked before the delete. Collections handed out
// by lookups in this pack are freed with it and must no longer be used.
void Collections::Remove(BoundsPack* pack) {
    mList.Remove(pack);
    delete pack;
}

const Collection* Lookup(UCrc32 key) { return TheCollections.Find(key); }

void Shutdown() { TheCollections.Clear(); }

int LoaderBounds(bChunk* chunk) {
    if (chunk->GetID() != kChunkBoundsPack) return 0;
    BoundsPack* pack = new BoundsPack(chunk);
    if (pack->Failed()) {
        const DataFault& f = pack->GetFault();
        // Reported before the delete, because the fault and its text live in the pack. Its offset
        // counts from the payload, so the payload's place in the bundle is added to it.
        OSReport("%s: bounds pack at offset %u refused: %s (at offset %llu)\n", bChunkLoadingBundleName(),
                 bChunkLoadingBundleOffset(chunk), f.mText,
                 static_cast<unsigned long long>(bChunkLoadingBundleOffset(chunk->GetData()) + f.mOffset));
        delete pack;
        return 1;
    }
    TheCollections.Add(pack);
    SYSTEM_addexit(&Shutdown); // once: a function already listed is not added again
    return 1;
}

int UnloaderBounds(bChunk* chunk) {
    if (chunk->GetID() != kChunkBoundsPack) return 0;
    // No pack is found for a chunk that was refused on loading or has been removed already; it
    // still counts as handled.
    if (BoundsPack* pack = TheCollections.Find(chunk)) TheCollections.Remove(pack);
    return 1;
}

namespace {
const bChunkFallback sBoundsSlot(kFallbackBounds, &LoaderBounds, &UnloaderBounds);
}

} // namespace CollisionGeometry
