// Loaders and lookups of the track's boxes, markers, path zones and barriers.
// Every count and record size is checked against its payload before a table
// is installed; a refused chunk leaves its table empty.
#include "world/track/track_data.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"
#include "world/collision/collision_assets.h"

#include <cstdint>

// Starts with empty entries; the helpers below test an entry before calling it.
TrackDataHooks gTrackDataHooks = {};
TrackPathManager TheTrackPathManager;

namespace {

// Reports and nothing more: the caller still has to leave its table alone and return.
void Refuse(u32 id, u32 offset, const char* fault) {
    OSReport("%s: track chunk 0x%08X @0x%X: %s; chunk refused\n", bChunkLoadingBundleName(), id, offset, fault);
}

// Boxes and markers start on a 16-byte boundary counted from the payload: the
// records of the chunk, or null (reported) when the payload holds no whole number of them.
u8* AlignedRecords(bChunk* chunk, int recordSize, int* count) {
    u8* data = chunk->GetData();
    // Negating the address and keeping the low bits gives the distance to the next boundary: an
    // address ending in 0x8 needs 8 bytes, one ending in 0x0 needs none.
    const u32 pad = u32(-reinterpret_cast<uintptr_t>(data)) & (TrackData::kRecordAlignment - 1);
    *count = 0;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge size.
    if (chunk->GetSize() < pad) {
        Refuse(chunk->GetID(), 0, "payload shorter than its alignment padding");
        return nullptr;
    }
    const u32 bytes = chunk->GetSize() - pad;
    if (bytes % u32(recordSize) != 0) {
        // The reported offset is where the incomplete record starts: with 8 bytes of padding,
        // 32-byte records and 70 bytes after the padding, it is 8 + 64 = 72.
        Refuse(chunk->GetID(), pad + bytes / u32(recordSize) * u32(recordSize), "payload is not a whole number of records");
        return nullptr;
    }
    *count = int(bytes / u32(recordSize));
    // An aligned payload of no bytes returns a pointer with a count of zero, so callers recognise
    // a refusal by null and not by the count.
    return data + pad;
}

// The table points into the chunk's payload and owns nothing, so it is valid just as long as that
// chunk stays loaded.
int sNumTrackOBBs = 0;
TrackOBB* sTrackOBBTable = nullptr;

// The list runs through nodes inside the loaded records themselves, so a chunk's markers must be
// unlinked before its memory goes.
TrackList<TrackPositionMarker> sTrackPositionMarkerList;

void NotifyMarkers() {
    if (gTrackDataHooks.NotifyTrackMarkersChanged) gTrackDataHooks.NotifyTrackMarkersChanged();
}
void NotifyZones() {
    if (gTrackDataHooks.NotifyGameZonesChanged) gTrackDataHooks.NotifyGameZonesChanged();
}
// Without the hook this is 0, and lookups by the loaded track then find just the markers numbered
// 0.
int LoadedTrackNumber() { return gTrackDataHooks.GetLoadedTrackNumber ? gTrackDataHooks.GetLoadedTrackNumber() : 0; }

// Edges count as overlap, so boxes that merely touch are reported.
bool BoxesOverlap(const bVector2& aMin, const bVector2& aMax, const bVector2& bMin, const bVector2& bMax) {
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y;
}
// Edges are inside. A box whose minimum exceeds its maximum contains no point, which is how a zone
// cache is marked as not yet built.
bool InBox(const bVector2& min, const bVector2& max, const bVector2& p) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

bChunkLoader bChunkLoaderTrackOBB(TrackData::kChunkTrackOBB, &LoaderTrackOBB, &UnloaderTrackOBB);
bChunkLoader bChunkLoaderTrackPositionMarkers(TrackData::kChunkPositionMarkers, &LoaderTrackPositionMarkers,
                                              &UnloaderTrackPositionMarkers);
// Barriers can arrive inside the path container or as a chunk of their own; both IDs lead to the
// same loader, which tells them apart.
bChunkLoader bChunkLoaderTrackPath(TrackData::kChunkTrackPath, &LoaderTrackPath, &UnloaderTrackPath);
bChunkLoader bChunkLoaderTrackPathBarriers(TrackData::kChunkTrackPathBarriers, &LoaderTrackPath, &UnloaderTrackPath);

} // namespace

int LoaderTrackOBB(bChunk* chunk) {
    // The top bit of the ID is ignored, so the chunk is taken with or without it.
    if ((chunk->GetID() & 0x7FFFFFFF) != TrackData::kChunkTrackOBB) return 0;
    int count = 0;
    u8* records = AlignedRecords(chunk, int(sizeof(TrackOBB)), &count);
    // A refused chunk still returns 1, because it was recognised; 0 means the ID belongs to some
    // other loader.
    if (!records) return 1;
    sTrackOBBTable = reinterpret_cast<TrackOBB*>(records);
    sNumTrackOBBs = count;
    return 1;
}

int UnloaderTrackOBB(bChunk* chunk) {
    if ((chunk->GetID() & 0x7FFFFFFF) != TrackData::kChunkTrackOBB) return 0;
    sTrackOBBTable = nullptr;
    sNumTrackOBBs = 0;
    return 1;
}

int GetNumTrackOBBs() { return sNumTrackOBBs; }
// The range check also covers the unloaded state: with a count of 0 no index passes, and the null
// table is not touched.
TrackOBB* GetTrackOBB(int index) { return index >= 0 && index < sNumTrackOBBs ? &sTrackOBBTable[index] : nullptr; }

namespace {
// The collision world, a layer below, reads the boxes through this when it opens.
bool TrackObbFor(int index, bMatrix4& matrix, bVector3& halfExtents) {
    // The values are copied out, so the reader keeps no pointer into the chunk; a bad index leaves
    // both outputs as they were.
    const TrackOBB* box = GetTrackOBB(index);
    if (box == nullptr) return false;
    matrix = box->mMatrix;
    halfExtents = box->mHalfExtents;
    return true;
}
// The assignment runs during static initialisation, and the comma gives the constant its value;
// the constant exists just to make that happen.
const bool sObbsToCollision = (WCollisionAssets::gTrackObbs = WTrackObbReader{&GetNumTrackOBBs, &TrackObbFor}, true);
} // namespace

int LoaderTrackPositionMarkers(bChunk* chunk) {
    if (chunk->GetID() != TrackData::kChunkPositionMarkers) return 0;
    int count = 0;
    u8* records = AlignedRecords(chunk, int(sizeof(TrackPositionMarker)), &count);
    if (!records) return 1;
    TrackPositionMarker* markers = reinterpret_cast<TrackPositionMarker*>(records);
    // Markers are appended in payload order, so the index passed to a lookup follows the order of
    // the file, and a further chunk's markers come after those already linked.
    for (int i = 0; i < count; ++i) sTrackPositionMarkerList.AddTail(&markers[i]);
    NotifyMarkers();
    return 1;
}

int UnloaderTrackPositionMarkers(bChunk* chunk) {
    if (chunk->GetID() != TrackData::kChunkPositionMarkers) return 0;
    // Only markers that were linked are unlinked: a refused chunk has none.
    const u8* begin = chunk->GetData();
    // A marker belongs to this chunk if its address lies in the payload; markers from other chunks
    // stay linked.
    const u8* end = begin + chunk->GetSize();
    for (TrackPositionMarker* m = sTrackPositionMarkerList.First(); m;) {
        // Taken before the removal, which unlinks the node the walk would continue from.
        TrackPositionMarker* next = sTrackPositionMarkerList.Next(m);
        const u8* at = reinterpret_cast<const u8*>(m);
        if (at >= begin && at < end) m->mNode.Remove();
        m = next;
    }
    NotifyMarkers();
    return 1;
}

// Track 0 in the query means any track. A marker numbered 0 is not a wildcard here, unlike in
// GetTrackPositionMarker: a query for 6000 leaves it out of the count.
int GetNumTrackPositionMarkers(int track, u32 nameHash) {
    int n = 0;
    for (TrackPositionMarker* m = sTrackPositionMarkerList.First(); m; m = sTrackPositionMarkerList.Next(m))
        if (m->mNameHash == nameHash && (track == 0 || m->mTrackNumber == track)) ++n;
    return n;
}

// Here the wildcard is the marker's own number 0, which fits whatever track is asked for. The
// index counts matches from 0 in list order; one that is negative or past the last match gives
// null.
TrackPositionMarker* GetTrackPositionMarker(int track, u32 nameHash, int index) {
    for (TrackPositionMarker* m = sTrackPositionMarkerList.First(); m; m = sTrackPositionMarkerList.Next(m)) {
        if (m->mNameHash != nameHash || (m->mTrackNumber != 0 && m->mTrackNumber != track)) continue;
        if (index-- == 0) return m;
    }
    return nullptr;
}

TrackPositionMarker* GetTrackPositionMarker(u32 nameHash, int index) {
    return GetTrackPositionMarker(LoadedTrackNumber(), nameHash, index);
}
TrackPositionMarker* GetTrackPositionMarker(const char* name, int index) {
    return GetTrackPositionMarker(bStringHash(name), index);
}

// Stops as soon as fn returns false. The next marker is fetched before the call, so fn may unlink
// the marker it is given, but not the one after it.
void ForEachTrackPositionMarker(bool (*fn)(TrackPositionMarker*, u32), u32 param) {
    for (TrackPositionMarker* m = sTrackPositionMarkerList.First(); m;) {
        TrackPositionMarker* next = sTrackPositionMarkerList.Next(m);
        if (!fn(m, param)) return;
        m = next;
    }
}

int LoaderTrackPath(bChunk* chunk) { return TheTrackPathManager.Loader(chunk); }
int UnloaderTrackPath(bChunk* chunk) { return TheTrackPathManager.Unloader(chunk); }

// Walks the variable-sized records once to check them and sets the members at the very end, so a
// refusal halfway leaves no pointer to unchecked data.
bool TrackPathManager::LoadZones(bChunk* zones, u32 offsetInContainer) {
    const u32 id = zones->GetID();
    const u32 size = zones->GetSize();
    u8* data = zones->GetData();
    bool seen[TrackData::kNumZoneKinds] = {};
    u32 lastKind = ~0u;
    int count = 0;
    // Every record is checked before any table points at the data.
    for (u32 at = 0; at < size; ++count) {
        // Counted from the container's payload: a child at 0x40 with a record at 0x20 is reported
        // at 0x40 + 8 + 0x20 = 0x68, the 8 being the child's own header.
        const u32 where = offsetInContainer + 8 + at;
        if (size - at < u32(TrackData::kZoneHeaderSize)) {
            Refuse(id, where, "zone header runs past the chunk");
            return false;
        }
        // The record is read in place, so its address must be aligned, not
        // only its offset: a chunk can start anywhere in its container.
        if ((reinterpret_cast<uintptr_t>(data + at) & 3) != 0) {
            Refuse(id, where, "zone record is not 4-byte aligned");
            return false;
        }
        const TrackPathZone* z = reinterpret_cast<const TrackPathZone*>(data + at);
        if (z->mKind >= u32(TrackData::kNumZoneKinds)) {
            Refuse(id, where, "zone kind out of range");
            return false;
        }
        // A record holds its header and 8 bytes for each point, so three points need at least the
        // header plus 24. The size must also fit in what remains, because the walk steps by it.
        if (z->mNumPoints < 0 || z->mSize < TrackData::kZoneHeaderSize + 8 * z->mNumPoints || u32(z->mSize) > size - at) {
            Refuse(id, where, "zone point count or record size does not fit the chunk");
            return false;
        }
        // Kinds in the order 2, 2, 5 pass, while 2, 5, 2 is refused: the info table describes each
        // kind by a single range of addresses.
        if (z->mKind != lastKind && seen[z->mKind]) {
            Refuse(id, where, "zones of one kind are not together");
            return false;
        }
        seen[z->mKind] = true;
        lastKind = z->mKind;
        at += u32(z->mSize);
    }
    mZoneData = data;
    mZoneDataSize = int(size);
    mNumZones = count;
    return true;
}

// Turns the checked records into one range per kind. It relies on LoadZones for kinds within the
// table and for records of a kind lying together.
void TrackPathManager::BuildZoneInfoTable() {
    for (ZoneInfo& zi : mZoneInfo) {
        zi = {};
        zi.mCacheMin = bVector2(1.0f, 1.0f); // an empty box: the first query builds the cache
        zi.mCacheMax = bVector2(-1.0f, -1.0f);
    }
    TrackPathZone* z = reinterpret_cast<TrackPathZone*>(mZoneData);
    for (int i = 0; i < mNumZones; ++i, z = NextZone(z)) {
        ZoneInfo& zi = mZoneInfo[z->mKind];
        if (!zi.mFirst) zi.mFirst = z;
        ++zi.mCount;
        // Overwritten by each record of the kind, so it ends up just past the last one.
        zi.mEnd = reinterpret_cast<u8*>(z) + z->mSize;
    }
}

// Takes either a barrier chunk or the container, for which it walks the children and comes back to
// the barrier branch for a barrier child.
int TrackPathManager::Loader(bChunk* chunk) {
    if (chunk->GetID() == TrackData::kChunkTrackPathBarriers) {
        if (chunk->GetSize() % sizeof(TrackPathBarrier) != 0) {
            Refuse(chunk->GetID(), chunk->GetSize() / 24 * 24, "payload is not a whole number of barriers");
            return 1;
        }
        // Barriers are used in place; a child chunk after one of odd size starts anywhere.
        if ((reinterpret_cast<uintptr_t>(chunk->GetData()) & (alignof(TrackPathBarrier) - 1)) != 0) {
            Refuse(chunk->GetID(), 0, "barrier records are not 4-byte aligned");
            return 1;
        }
        mBarriers = reinterpret_cast<TrackPathBarrier*>(chunk->GetData());
        mNumBarriers = int(chunk->GetSize() / sizeof(TrackPathBarrier));
        return 1;
    }
    if (chunk->GetID() != TrackData::kChunkTrackPath) return 0;
    u8* at = chunk->GetData();
    u8* const end = at + chunk->GetSize();
    // A child needs 8 bytes of header; a shorter remainder at the end is ignored.
    while (end - at >= 8) {
        bChunk* child = reinterpret_cast<bChunk*>(at);
        const u32 offset = u32(at - chunk->GetData());
        // Checked before the child's payload is used or stepped over. Leaving the loop keeps the
        // children already loaded.
        if (child->GetSize() > u64(end - at - 8)) {
            Refuse(chunk->GetID(), offset, "child chunk runs past its container");
            break;
        }
        // The old zones are dropped first, so a refused zone chunk leaves none behind.
        if (child->GetID() == TrackData::kChunkTrackPathZones) {
            mNumZones = 0;
            mZoneData = nullptr;
            mZoneDataSize = 0;
            LoadZones(child, offset);
        } else if (child->GetID() == TrackData::kChunkTrackPathBarriers) {
            Loader(child);
        }
        at = reinterpret_cast<u8*>(child->GetNext());
    }
    // Runs after a broken child too, since the old ranges and caches may point at records that
    // have just been replaced.
    BuildZoneInfoTable();
    NotifyZones();
    return 1;
}

int TrackPathManager::Unloader(bChunk* chunk) {
    if (chunk->GetID() == TrackData::kChunkTrackPathBarriers) {
        // The table is dropped just when it came from this chunk; barriers installed since from
        // another one stay.
        if (mBarriers == reinterpret_cast<TrackPathBarrier*>(chunk->GetData())) {
            mBarriers = nullptr;
            mNumBarriers = 0;
        }
        return 1;
    }
    if (chunk->GetID() != TrackData::kChunkTrackPath) return 0;
    Clear();
    NotifyZones();
    return 1;
}

// Forgets the tables without freeing anything, as the records belong to the chunks. With each
// kind's first zone null, FindZone returns before it looks at a cache.
void TrackPathManager::Clear() {
    mNumZones = 0;
    mZoneDataSize = 0;
    mZoneData = nullptr;
    for (ZoneInfo& zi : mZoneInfo) zi = {};
    mNumBarriers = 0;
    mBarriers = nullptr;
}

// Returns the first zone of the kind, in data order, that lies past `after` and contains the
// point; a null point accepts any zone. Passing each result back as `after` lists overlapping
// zones one by one. `after` must be a zone of the same kind, because the uncached walk simply goes
// on from it.
TrackPathZone* TrackPathManager::FindZone(const bVector2* point, eTrackPathZoneType kind, TrackPathZone* after) {
    // The unsigned comparison turns away negative kinds as well.
    if (u32(kind) >= u32(TrackData::kNumZoneKinds)) return nullptr;
    ZoneInfo& zi = mZoneInfo[kind];
    if (!zi.mFirst) return nullptr;
    if (point) {
        // The cache holds for a square around an earlier query point and is rebuilt when a query
        // falls outside it, so a slowly moving point seldom causes a full walk.
        if (!InBox(zi.mCacheMin, zi.mCacheMax, *point)) {
            zi.mCacheMin = bVector2(point->x - kCacheReach, point->y - kCacheReach);
            zi.mCacheMax = bVector2(point->x + kCacheReach, point->y + kCacheReach);
            zi.mNumCached = 0;
            for (TrackPathZone* z = zi.mFirst; reinterpret_cast<u8*>(z) < zi.mEnd; z = NextZone(z)) {
                // Zones are tested against the whole square, not the point, so the cache can
                // answer for any later point inside it, including that there is no zone.
                if (!BoxesOverlap(z->mBBoxMin, z->mBBoxMax, zi.mCacheMin, zi.mCacheMax)) continue;
                if (zi.mNumCached < kCacheSize) {
                    z->mCacheSlot = u8(zi.mNumCached);
                    zi.mCached[zi.mNumCached] = z;
                }
                // Counts on past the capacity. A count above kCacheSize marks the stored list as
                // incomplete, and queries in this square then use the full walk at the end.
                ++zi.mNumCached;
            }
        }
        if (zi.mNumCached <= kCacheSize) {
            // Cached zones are in data order: continue with the first one past `after`.
            for (int i = 0; i < zi.mNumCached; ++i) {
                TrackPathZone* z = zi.mCached[i];
                if (after && z <= after) continue;
                // The cheap box test spares most zones the test against their outline.
                if (InBox(z->mBBoxMin, z->mBBoxMax, *point) && z->IsPointInside(point)) return z;
            }
            return nullptr;
        }
    }
    for (TrackPathZone* z = after ? NextZone(after) : zi.mFirst; reinterpret_cast<u8*>(z) < zi.mEnd; z = NextZone(z))
        if (!point || (InBox(z->mBBoxMin, z->mBBoxMax, *point) && z->IsPointInside(point))) return z;
    return nullptr;
}

void TrackPathManager::EnableBarriers(const char* groupName) {
    // Barriers are matched by the hash of the group name, and several may share one group.
    const u32 hash = bStringHash(groupName);
    for (int i = 0; i < mNumBarriers; ++i) {
        TrackPathBarrier& b = mBarriers[i];
        if (b.mGroupHash != hash) continue;
        b.mEnabled = 1;
        u8 flag = 0;
        // Resets the flag if the lookup fails, whatever it may have written by then.
        if (!gTrackDataHooks.FindSceneryGroupFlag || !gTrackDataHooks.FindSceneryGroupFlag(hash, &flag)) flag = 0;
        b.mGroupFlag = flag;
    }
}

// Group flags stay as they are. EnableBarriers switches no group off, so a change to another set
// of groups starts here.
void TrackPathManager::DisableAllBarriers() {
    for (int i = 0; i < mNumBarriers; ++i) mBarriers[i].mEnabled = 0;
}

// The walk goes by count, so with no zones loaded the null pointer is not followed.
void TrackPathManager::ResetZoneVisitInfos() {
    TrackPathZone* z = reinterpret_cast<TrackPathZone*>(mZoneData);
    for (int i = 0; i < mNumZones; ++i, z = NextZone(z)) z->mVisitInfo = 0;
}

// Solves for the crossing's fraction along each segment, t on a and u on b. For (0,0)-(2,2) and
// (0,2)-(2,0), d is -8 and both fractions are -4 / -8 = 0.5, so they cross. Touching at an end
// counts.
bool DoLinesIntersect(const bVector2& a1, const bVector2& a2, const bVector2& b1, const bVector2& b2) {
    const float d = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
    // Parallel segments have no single crossing and give false, even when they lie on top of each
    // other; so does a segment of no length.
    if (d == 0.0f) return false;
    const float t = ((a1.y - b1.y) * (b2.x - b1.x) - (a1.x - b1.x) * (b2.y - b1.y)) / d;
    if (t < 0.0f || t > 1.0f) return false;
    const float u = ((a1.y - b1.y) * (a2.x - a1.x) - (a1.x - b1.x) * (a2.y - a1.y)) / d;
    return u >= 0.0f && u <= 1.0f;
}
