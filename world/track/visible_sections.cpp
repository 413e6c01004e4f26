// The visible-section chunk family: checked, linked in place, and queried.
// A container whose children do not fit their payloads is refused whole.
#include "world/track/visible_sections.h"

#include "foundation/base/bstring.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// The hooks start out null, and the code below tests each one before calling it.
VisibleSectionHooks gVisibleSectionHooks = {};
VisibleSectionManager TheVisibleSectionManager;

namespace {

using ElevPoly = VisibleSectionBoundary::ElevPoly;

// No prefix is the start of another, so the order of the rows does not affect a lookup:
// "BARRIERS_A" already differs from "BARRIER_" at the eighth character.
const VisibleGroupInfo kVisibleGroupInfoTable[5] = {
    {"BARRIER_", 1}, {"BARRIERS_", 1}, {"PLAYER_BARRIERS_", 1}, {"SCENERY_GROUP_", 1}, {"FREE_ROAM", 0}};

// Always returns false, so a check can report and fail in one statement.
bool RefuseVisibleSections(u32 id, u32 offset, const char* fault) {
    OSReport("%s: visible sections chunk 0x%08X @0x%X: %s; chunk refused\n", bChunkLoadingBundleName(), id, offset,
             fault);
    return false;
}

// Bytes from the payload's start to the next 16-byte boundary: 8 for an address ending in 8, 0 for
// one already aligned. It depends on where the chunk lies in memory, so checking and linking must
// both see the chunk at the same place.
u32 ElevPolyPadding(const bChunk* chunk) {
    return u32(-reinterpret_cast<uintptr_t>(chunk->GetData())) & (VisibleSectionData::kElevPolyAlignment - 1);
}

// The edges count as inside, so a point lying exactly on the box still reaches the outline test.
bool InSectionBox(const bVector2& min, const bVector2& max, const bVector2& p) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

// Every record of a child is checked before anything is linked. `base` is the
// child's offset in the container's payload, for the message.
bool CheckChild(bChunk* child, u32 base) {
    const u32 id = child->GetID();
    const u32 size = child->GetSize();
    const u8* data = child->GetData();
    // Skips the child's 8-byte header, so reported offsets point at the record itself.
    const u32 at0 = base + 8;
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0 && id != VisibleSectionData::kChunkIgnored)
        return RefuseVisibleSections(id, at0, "payload is not 4-byte aligned");
    switch (id) {
    case VisibleSectionData::kChunkBoundaries:
        for (u32 at = 0; at < size;) {
            // The header must fit before its point count is read. `at` is below `size` here, so
            // the unsigned subtraction cannot wrap.
            if (size - at < sizeof(VisibleSectionBoundary)) return RefuseVisibleSections(id, at0 + at, "boundary header runs past the chunk");
            const auto* b = reinterpret_cast<const VisibleSectionBoundary*>(data + at);
            // The count is a signed byte, so negative values are ruled out before it goes into the
            // record size. Four points give 48 + 32 = 80 bytes.
            if (b->mNumPoints < 0 || b->mNumPoints > VisibleSectionData::kMaxBoundaryPoints)
                return RefuseVisibleSections(id, at0 + at, "boundary point count out of range (at most 16)");
            if (u32(VisibleSectionBoundary::RecordSize(b->mNumPoints)) > size - at)
                return RefuseVisibleSections(id, at0 + at, "boundary outline runs past the chunk");
            at += u32(VisibleSectionBoundary::RecordSize(b->mNumPoints));
        }
        return true;
    case VisibleSectionData::kChunkDrivableSections:
        for (u32 at = 0; at < size;) {
            if (size - at < sizeof(DrivableScenerySection)) return RefuseVisibleSections(id, at0 + at, "drivable section header runs past the chunk");
            const auto* d = reinterpret_cast<const DrivableScenerySection*>(data + at);
            // An even capacity keeps the next record 4-byte aligned: 6 entries make 32 bytes,
            // while 5 would make 30.
            if (d->mMaxVisibleSections < 0 || (d->mMaxVisibleSections & 1) != 0)
                return RefuseVisibleSections(id, at0 + at, "visible list capacity is negative or odd");
            if (d->mNumVisibleSections < 0 || d->mNumVisibleSections > d->mMaxVisibleSections)
                return RefuseVisibleSections(id, at0 + at, "visible section count exceeds the list's capacity");
            if (u32(DrivableScenerySection::RecordSize(d->mMaxVisibleSections)) > size - at)
                return RefuseVisibleSections(id, at0 + at, "visible list runs past the chunk");
            at += u32(DrivableScenerySection::RecordSize(d->mMaxVisibleSections));
        }
        return true;
    case VisibleSectionData::kChunkRegionHeader: {
        if (size < 8) return RefuseVisibleSections(id, at0, "region header shorter than 8 bytes");
        u32 count;
        std::memcpy(&count, data + 4, 4);
        // Each entry takes two bytes after the 8-byte header. Dividing the room left, rather than
        // multiplying the count, means that a huge count cannot overflow its way past the test.
        if (count > (size - 8) / 2) return RefuseVisibleSections(id, at0 + 4, "drivable section count exceeds the payload");
        return true;
    }
    case VisibleSectionData::kChunkLoadingSections:
        if (size % sizeof(LoadingSection) != 0) return RefuseVisibleSections(id, at0, "payload is not a whole number of loading sections");
        for (u32 at = 0; at < size; at += sizeof(LoadingSection)) {
            // The size is known to be a whole number of records, so each one can be read in full.
            const auto* l = reinterpret_cast<const LoadingSection*>(data + at);
            if (l->mNumDrivableSections < 0 || l->mNumDrivableSections > VisibleSectionData::kMaxLoadingDrivable ||
                l->mNumExtraSections < 0 || l->mNumExtraSections > VisibleSectionData::kMaxLoadingExtra)
                return RefuseVisibleSections(id, at0 + at, "loading section count exceeds its list");
        }
        return true;
    case VisibleSectionData::kChunkElevPolys: {
        const u32 pad = ElevPolyPadding(child);
        // The pad is compared first because the unsigned subtraction after it would wrap on a
        // shorter payload.
        if (size < pad || (size - pad) % sizeof(ElevPoly) != 0)
            return RefuseVisibleSections(id, at0, "payload is not a whole number of elevation triangles");
        return true;
    }
    default:
        return true; // accepted and ignored
    }
}

// The fallback object takes plain function pointers, so the calls on the global manager are
// wrapped here.
int LoaderFallback(bChunk* chunk) { return TheVisibleSectionManager.Loader(chunk); }
int UnloaderFallback(bChunk* chunk) { return TheVisibleSectionManager.Unloader(chunk); }
bChunkFallback sVisibleSectionsFallback(kFallbackVisibleSections, &LoaderFallback, &UnloaderFallback);

} // namespace

int LoaderVisibleSections(bChunk* chunk) { return TheVisibleSectionManager.Loader(chunk); }
int UnloaderVisibleSections(bChunk* chunk) { return TheVisibleSectionManager.Unloader(chunk); }

// Even-odd test: counts the edges crossed by a ray from the point towards larger x. For a square
// from 0 to 4 and the point (1, 1), only the side at x = 4 lies to the right, and one crossing
// means inside. An empty outline contains nothing.
bool MyIsPointInPoly(const bVector2* p, const bVector2* poly, int count) {
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const bVector2& a = poly[i];
        const bVector2& b = poly[j];
        // Each edge includes its lower end but not its upper, so a corner shared by a rising pair
        // of edges counts once. A horizontal edge is never in range, which also keeps the division
        // below from having a zero divisor.
        const bool inRange = (p->y >= a.y && p->y < b.y) || (p->y >= b.y && p->y < a.y);
        if (inRange && p->x < a.x + (p->y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

bool VisibleSectionBoundary::IsPointInside(const bVector2* p) const {
    // The box test is cheap and spares most distant points the walk round the outline.
    return InSectionBox(mBBoxMin, mBBoxMax, *p) && MyIsPointInPoly(p, GetPoints(), mNumPoints);
}

// Gives 0 inside and otherwise the distance to the nearest edge, capped at `max`. A result equal
// to `max` therefore means no nearer than that, not a measured distance.
float VisibleSectionBoundary::GetDistanceOutside(const bVector2* p, float max) const {
    const bVector2 lo(mBBoxMin.x - max, mBBoxMin.y - max);
    const bVector2 hi(mBBoxMax.x + max, mBBoxMax.y + max);
    // With a box from 0 to 10 and a `max` of 5, a point at x = 16 cannot be nearer than 5, so no
    // edge is measured.
    if (!InSectionBox(lo, hi, *p)) return max;
    if (IsPointInside(p)) return 0.0f;
    float best = max;
    const bVector2* pts = GetPoints();
    for (int i = 0; i < mNumPoints; ++i) {
        // The modulo closes the outline: with four points, the last edge runs from point 3 back to
        // point 0.
        const float d = bDistToLine(p, &pts[i], &pts[(i + 1) % mNumPoints]);
        if (d < best) best = d;
    }
    return best;
}

int VisibleSectionBoundary::GetSectionNumber(u32 depthName) const {
    // Zero stands for no depth name, as GetDepthName returns when no triangle qualifies. It must
    // select the outline's main section even if a slot's name is zero too.
    if (depthName != 0 && depthName == mDepthName[0]) return mDepthSection[0];
    if (depthName != 0 && depthName == mDepthName[1]) return mDepthSection[1];
    return mSectionNumber;
}

// Builds the triangle's plane from the cross product of two sides and solves it for z at the given
// x and y. It does not test whether the point is within the triangle; GetDepthName does that
// first.
float VisibleSectionBoundary::ElevPoly::GetElevation(const bVector2* p) const {
    const bVector3& P = mVertex[0];
    const bVector3& Q = mVertex[1];
    const bVector3& R = mVertex[2];
    const float ux = Q.x - P.x, uy = Q.y - P.y, uz = Q.z - P.z;
    const float vx = R.x - P.x, vy = R.y - P.y, vz = R.z - P.z;
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0.0f || nz == 0.0f) return P.z; // degenerate or vertical: no height to interpolate
    nx /= len;
    ny /= len;
    nz /= len;
    const float d = P.x * nx + P.y * ny + P.z * nz;
    // With corners (0,0,0), (1,0,0) and (0,1,1) the plane is z = y, so y = 0.5 gives 0.5. Reversed
    // winding flips every sign and leaves the quotient unchanged.
    return -(nx * p->x + ny * p->y - d) / nz;
}

bool DrivableScenerySection::IsSectionVisible(int section) const {
    const s16* list = GetVisibleSections();
    for (int i = 0; i < mNumVisibleSections; ++i)
        if (list[i] == section) return true;
    return false;
}

// A full list or a section already present leaves the record as it is, without a report;
// ActivateOverlay notices by comparing visibility before and after.
void DrivableScenerySection::AddVisibleSection(int section) {
    if (mNumVisibleSections >= mMaxVisibleSections || IsSectionVisible(section)) return;
    GetVisibleSections()[mNumVisibleSections++] = s16(section);
    // The count never exceeds the capacity, itself a signed byte, so the narrowing loses nothing.
    if (mNumVisibleSections > mMostVisibleSections) mMostVisibleSections = s8(mNumVisibleSections);
}

// Closes the gap so the remaining order is kept: removing 5 from 3, 5, 9 leaves 3, 9 and a zeroed
// slot. The high-water mark stays where it was.
void DrivableScenerySection::RemoveVisibleSection(int section) {
    s16* list = GetVisibleSections();
    for (int i = 0; i < mNumVisibleSections; ++i) {
        if (list[i] != section) continue;
        for (int k = i; k + 1 < mNumVisibleSections; ++k) list[k] = list[k + 1];
        list[--mNumVisibleSections] = 0;
        return;
    }
}

void DrivableScenerySection::SortVisibleSections() {
    s16* list = GetVisibleSections();
    // Each pass carries the largest remaining number to the end, so the inner loop gets one step
    // shorter. Lists of zero or one entry are left alone.
    for (int pass = 0; pass + 1 < mNumVisibleSections; ++pass)
        for (int i = 0; i + 1 < mNumVisibleSections - pass; ++i)
            if (list[i] > list[i + 1]) {
                const s16 t = list[i];
                list[i] = list[i + 1];
                list[i + 1] = t;
            }
}

VisibleSectionManager::VisibleSectionManager() {
    // The free list is a stack, so filling it backwards makes the first allocation take entry 0 of
    // the store.
    for (int i = kNumUserInfos - 1; i >= 0; --i) mFreeUserInfos[mNumFreeUserInfos++] = &mUserInfoStore[i];
}

// Walks the children as Loader will, but changes nothing, so a bad child found late leaves no
// earlier one half linked.
bool VisibleSectionManager::CheckContainer(bChunk* chunk) {
    u8* at = chunk->GetData();
    u8* const end = at + chunk->GetSize();
    while (at < end) {
        const u32 offset = u32(at - chunk->GetData());
        if (end - at < 8) return RefuseVisibleSections(chunk->GetID(), offset, "child chunk header runs past its container");
        bChunk* child = reinterpret_cast<bChunk*>(at);
        // At least 8 bytes remain here, so the difference is not negative and the 64-bit
        // comparison holds for any size a header can state.
        if (child->GetSize() > u64(end - at - 8)) return RefuseVisibleSections(chunk->GetID(), offset, "child chunk runs past its container");
        if (!CheckChild(child, offset)) return false;
        at = reinterpret_cast<u8*>(child->GetNext());
    }
    return true;
}

// Returns 1 for the two chunk ids it handles, even when the contents are refused, and 0 for any
// other id. Accepted records are linked where they lie, so the chunk must stay in memory at the
// same address until Unloader has run.
int VisibleSectionManager::Loader(bChunk* chunk) {
    if (chunk->GetID() == VisibleSectionData::kChunkOverlay) {
        if (chunk->GetSize() < sizeof(VisibleSectionOverlay) || (reinterpret_cast<uintptr_t>(chunk->GetData()) & 3) != 0) {
            RefuseVisibleSections(chunk->GetID(), 0, "overlay header runs past the chunk");
            return 1;
        }
        auto* overlay = reinterpret_cast<VisibleSectionOverlay*>(chunk->GetData());
        // The header is known to fit, so the subtraction cannot wrap. Entries are 6 bytes each,
        // and 48 is the offset of the count field being reported.
        if (overlay->mNumEntries > (chunk->GetSize() - sizeof(VisibleSectionOverlay)) / 6) {
            RefuseVisibleSections(chunk->GetID(), 48, "overlay entry count exceeds the payload");
            return 1;
        }
        // Forces a terminator, because ActivateOverlay later compares this name as a string.
        overlay->mName[sizeof overlay->mName - 1] = 0;
        mOverlayList.AddTail(overlay);
        return 1;
    }
    if (chunk->GetID() != VisibleSectionData::kChunkContainer) return 0;
    // From here on, the loops rely on the counts and sizes having been checked and do not test
    // them again.
    if (!CheckContainer(chunk)) return 1;
    for (bChunk* child = chunk->GetFirstChunk(); child != chunk->GetLastChunk(); child = child->GetNext()) {
        u8* data = child->GetData();
        const u32 size = child->GetSize();
        switch (child->GetID()) {
        case VisibleSectionData::kChunkBoundaries:
            for (u32 at = 0; at < size;) {
                auto* b = reinterpret_cast<VisibleSectionBoundary*>(data + at);
                (IsScenerySectionDrivable(b->mSectionNumber) ? mDrivableBoundaryList : mBoundaryList).AddTail(b);
                at += u32(VisibleSectionBoundary::RecordSize(b->mNumPoints));
            }
            break;
        case VisibleSectionData::kChunkDrivableSections:
            for (u32 at = 0; at < size;) {
                auto* d = reinterpret_cast<DrivableScenerySection*>(data + at);
                mDrivableSectionList.AddTail(d);
                // Finds only outlines that are already linked, so the boundaries child has to come
                // before this one in the container.
                d->mBoundary = FindBoundary(d->mSectionNumber);
                at += u32(DrivableScenerySection::RecordSize(d->mMaxVisibleSections));
            }
            break;
        case VisibleSectionData::kChunkRegionHeader:
            mRegionHeader = data;
            // The first four bytes hold the offset that GetSectionsToLoad adds to drivable section
            // numbers.
            std::memcpy(&mLODOffset, data, 4);
            if (gVisibleSectionHooks.SetScenerySectionLODOffset) gVisibleSectionHooks.SetScenerySectionLODOffset(mLODOffset);
            break;
        case VisibleSectionData::kChunkLoadingSections:
            for (u32 at = 0; at < size; at += sizeof(LoadingSection))
                mLoadingSectionList.AddTail(reinterpret_cast<LoadingSection*>(data + at));
            break;
        case VisibleSectionData::kChunkElevPolys: {
            // The chunk has not moved since it was checked, so this is the same pad and the
            // division comes out even.
            const u32 pad = ElevPolyPadding(child);
            mElevPolys = reinterpret_cast<ElevPoly*>(data + pad);
            mNumElevPolys = int((size - pad) / sizeof(ElevPoly));
            break;
        }
        default:
            break;
        }
    }
    // Runs after all children are linked, so a hook that queries the manager sees the complete
    // lists.
    if (gVisibleSectionHooks.InitVisibleZones) gVisibleSectionHooks.InitVisibleZones();
    if (gVisibleSectionHooks.RefreshTrackStreamer) gVisibleSectionHooks.RefreshTrackStreamer();
    return 1;
}

int VisibleSectionManager::Unloader(bChunk* chunk) {
    if (chunk->GetID() == VisibleSectionData::kChunkOverlay) {
        auto* overlay = reinterpret_cast<VisibleSectionOverlay*>(chunk->GetData());
        // Looks the overlay up before unlinking it: one that Loader refused was never added, and
        // its node must not be treated as linked.
        for (VisibleSectionOverlay* o = mOverlayList.First(); o; o = mOverlayList.Next(o)) {
            if (o != overlay) continue;
            // Must happen before the record goes away, or mActiveOverlay would keep pointing into
            // the unloaded chunk.
            if (mActiveOverlay == overlay) UnactivateOverlay();
            mOverlayList.Remove(overlay);
            break;
        }
        return 1;
    }
    if (chunk->GetID() != VisibleSectionData::kChunkContainer) return 0;
    // The lists' records live in this chunk: an active overlay's undo refers to them.
    if (mActiveOverlay) UnactivateOverlay();
    // Empties the lists as a whole rather than picking out this chunk's records.
    mDrivableBoundaryList.InitList();
    mBoundaryList.InitList();
    mDrivableSectionList.InitList();
    mLoadingSectionList.InitList();
    mElevPolys = nullptr;
    mNumElevPolys = 0;
    mRegionHeader = nullptr;
    return 1;
}

VisibleSectionBoundary* VisibleSectionManager::FindBoundary(int section) {
    // Drivable outlines are searched first and win if both lists have a match. Sections stacked
    // inside an outline count as well as its main number.
    for (auto* list : {&mDrivableBoundaryList, &mBoundaryList})
        for (VisibleSectionBoundary* b = list->First(); b; b = list->Next(b))
            if (b->ContainsSection(section)) return b;
    return nullptr;
}

VisibleSectionBoundary* VisibleSectionManager::FindBoundary(const bVector2* point) {
    float d = 0.0f;
    VisibleSectionBoundary* b = FindClosestBoundary(point, &d);
    return b && d < kOutsideTolerance ? b : nullptr;
}

// Searches only the drivable outlines. A point inside one ends the search; otherwise the nearest
// is returned, or null when the list is empty.
VisibleSectionBoundary* VisibleSectionManager::FindClosestBoundary(const bVector2* point, float* outDistance) {
    float best = 9999999.0f;
    VisibleSectionBoundary* closest = nullptr;
    for (VisibleSectionBoundary* b = mDrivableBoundaryList.First(); b; b = mDrivableBoundaryList.Next(b)) {
        if (b->IsPointInside(point)) {
            // Successive queries tend to be for nearby points, so the last hit is tried first next
            // time. The function returns straight away, so the reordering does not disturb the
            // walk.
            mDrivableBoundaryList.MoveToFront(b);
            if (outDistance) *outDistance = 0.0f;
            return b;
        }
        // The best distance so far is the cap, so farther outlines drop out early: after a best of
        // 8, one that is 20 away returns 8 and does not replace it.
        const float d = b->GetDistanceOutside(point, best);
        // The first outline is taken whatever its distance, so a list that is not empty always
        // yields a result.
        if (!closest || d < best) {
            closest = b;
            best = d;
        }
    }
    if (outDistance) *outDistance = best;
    return closest;
}

// Goes from the point to an outline, from there to a section number, and then to the section's
// record. Height matters only where an outline has sections stacked in it.
DrivableScenerySection* VisibleSectionManager::FindDrivableSection(const bVector3* point) {
    const bVector2 p(point->x, point->y);
    float d = 0.0f;
    VisibleSectionBoundary* b = FindClosestBoundary(&p, &d);
    if (!b || d > kOutsideTolerance) return nullptr;
    // GetDepthName goes through every elevation triangle, so it is called only when the outline
    // has a stacked section to choose.
    const u32 depthName = b->mDepthSection[0] != 0 ? GetDepthName(point) : 0;
    return FindDrivableSection(b->GetSectionNumber(depthName));
}

DrivableScenerySection* VisibleSectionManager::FindDrivableSection(int section) {
    for (DrivableScenerySection* d = mDrivableSectionList.First(); d; d = mDrivableSectionList.Next(d)) {
        if (d->mSectionNumber != section) continue;
        // Moves the hit to the front for the next lookup, so this must not be called from inside a
        // walk over the same list.
        mDrivableSectionList.MoveToFront(d);
        return d;
    }
    return nullptr;
}

LoadingSection* VisibleSectionManager::FindLoadingSection(int section) {
    for (LoadingSection* l = mLoadingSectionList.First(); l; l = mLoadingSectionList.Next(l))
        for (int i = 0; i < l->mNumDrivableSections; ++i)
            if (l->mDrivableSections[i] == section) return l;
    return nullptr;
}

// Collects the sections visible from the group's drivable ones, then the extras, without
// duplicates. Once `max` is reached further sections are dropped, so the extras are the first to
// lose out.
int VisibleSectionManager::GetSectionsToLoad(LoadingSection* group, short* out, int max) {
    if (!group) return 0;
    int n = 0;
    auto add = [&](int section) {
        if (n >= max) return;
        for (int i = 0; i < n; ++i)
            if (out[i] == section) return;
        out[n++] = short(section);
    };
    for (int i = 0; i < group->mNumDrivableSections; ++i) {
        DrivableScenerySection* d = FindDrivableSection(group->mDrivableSections[i]);
        // A group may name a section with no loaded record; it then adds nothing.
        if (!d) continue;
        for (int k = 0; k < d->mNumVisibleSections; ++k) add(d->GetVisibleSections()[k]);
    }
    for (int i = 0; i < group->mNumExtraSections; ++i) {
        const int s = group->mExtraSections[i];
        add(s);
        // A drivable extra brings along its counterpart mLODOffset higher: with an offset of 100,
        // section 12 adds 112 too.
        if (IsScenerySectionDrivable(s)) add(s + mLODOffset);
    }
    return n;
}

// Names the highest triangle lying below the point, or gives 0 if there is none. With surfaces at
// heights 0 and 10, a point at 5 gets the lower one's name and a point at 12 the upper one's.
u32 VisibleSectionManager::GetDepthName(const bVector3* point) {
    const bVector2 p(point->x, point->y);
    // Also acts as a floor: surfaces at or below this height are never chosen.
    float best = -999.0f;
    u32 name = 0;
    for (int i = 0; i < mNumElevPolys; ++i) {
        const ElevPoly& e = mElevPolys[i];
        if (!bIsPointInPoly(&p, e.mVertex, 3)) continue;
        const float h = e.GetElevation(&p);
        if (h < point->z && h > best) {
            best = h;
            name = e.mDepthName;
        }
    }
    return name;
}

namespace {
// The undo record of the one active overlay: held here, so activating allocates nothing.
struct UndoOverlayStore {
    VisibleSectionOverlay mHeader;
    VisibleSectionOverlay::OverlayEntry mEntries[VisibleSectionManager::kUndoCapacity];
};
// GetEntries takes the entries to start right after the header, so padding between the two members
// would make it read and write the wrong bytes.
static_assert(offsetof(UndoOverlayStore, mEntries) == sizeof(VisibleSectionOverlay));
UndoOverlayStore sUndoOverlay;
} // namespace

void VisibleSectionManager::ActivateOverlay(const char* name) {
    VisibleSectionOverlay* found = nullptr;
    for (VisibleSectionOverlay* o = mOverlayList.First(); o && !found; o = mOverlayList.Next(o))
        if (bStrICmp(o->mName, name) == 0) found = o;
    // An unknown name leaves the present overlay active, and asking for the active one again does
    // nothing.
    if (!found || found == mActiveOverlay) return;
    // There is a single undo record, so the old overlay's changes have to be reverted before it is
    // overwritten.
    if (mActiveOverlay) UnactivateOverlay();
    if (gVisibleSectionHooks.ChangeDisablePrecullerCounter) gVisibleSectionHooks.ChangeDisablePrecullerCounter(1);
    mActiveOverlay = found;
    // Clearing the header sets the entry count to zero, which is enough to discard the old
    // entries.
    std::memset(&sUndoOverlay.mHeader, 0, sizeof sUndoOverlay.mHeader);
    bSafeStrCpy(sUndoOverlay.mHeader.mName, "Undo", int(sizeof sUndoOverlay.mHeader.mName));
    mUndoOverlay = &sUndoOverlay.mHeader;
    ActivateOverlay(found, mUndoOverlay);
    if (gVisibleSectionHooks.RefreshTrackStreamer) gVisibleSectionHooks.RefreshTrackStreamer();
}

// Applies the entries in order and, given an undo record, notes the inverse of those that took
// effect. The same function replays that record later.
void VisibleSectionManager::ActivateOverlay(VisibleSectionOverlay* overlay, VisibleSectionOverlay* undo) {
    VisibleSectionOverlay::OverlayEntry* entries = overlay->GetEntries();
    for (u32 i = 0; i < overlay->mNumEntries; ++i) {
        const VisibleSectionOverlay::OverlayEntry e = entries[i];
        DrivableScenerySection* d = FindDrivableSection(e.mDrivableSection);
        if (!d) continue;
        // Comparing before with after catches entries without effect, such as adding a section
        // already listed or adding to a full list.
        const bool was = d->IsSectionVisible(e.mVisibleSection);
        if (e.mAdd)
            d->AddVisibleSection(e.mVisibleSection);
        else
            d->RemoveVisibleSection(e.mVisibleSection);
        if (was == d->IsSectionVisible(e.mVisibleSection)) continue;
        d->SortVisibleSections();
        // Only changes are recorded, so undoing restores exactly what changed.
        if (undo && undo->mNumEntries < u32(kUndoCapacity)) {
            VisibleSectionOverlay::OverlayEntry inverse = e;
            // An entry that added section 35 to drivable section 20 is recorded as removing 35
            // from 20.
            inverse.mAdd = e.mAdd ? 0 : 1;
            undo->GetEntries()[undo->mNumEntries++] = inverse;
        }
    }
}

void VisibleSectionManager::UnactivateOverlay() {
    if (!mActiveOverlay) return;
    // Balances the +1 made on activation; the early return above keeps a second call from lowering
    // the counter again.
    if (gVisibleSectionHooks.ChangeDisablePrecullerCounter) gVisibleSectionHooks.ChangeDisablePrecullerCounter(-1);
    // Passing no undo record keeps the replay from appending to the very entries it is reading.
    if (mUndoOverlay) ActivateOverlay(mUndoOverlay, nullptr);
    mUndoOverlay = nullptr;
    mActiveOverlay = nullptr;
}

// The first request for a section takes an entry from the free stack, and later ones share it and
// raise its count. Each successful call needs one matching UnallocateUserInfo. Null means a
// section number out of range or no free entry.
VisibleSectionUserInfo* VisibleSectionManager::AllocateUserInfo(int section) {
    if (section < 0 || section >= kMaxSectionNumber) return nullptr;
    // A reference to the table's pointer, so assigning to it fills the section's place in the
    // table.
    VisibleSectionUserInfo*& slot = mUserInfo[section];
    if (!slot) {
        if (mNumFreeUserInfos == 0) return nullptr;
        slot = mFreeUserInfos[--mNumFreeUserInfos];
        *slot = {};
        ++mNumAllocatedUserInfos;
    }
    ++slot->mReferenceCount;
    return slot;
}

void VisibleSectionManager::UnallocateUserInfo(int section) {
    if (section < 0 || section >= kMaxSectionNumber || !mUserInfo[section]) return;
    VisibleSectionUserInfo*& slot = mUserInfo[section];
    // Other users still hold the entry, so it stays in the table.
    if (--slot->mReferenceCount > 0) return;
    mFreeUserInfos[mNumFreeUserInfos++] = slot;
    // Clearing the place makes GetUserInfo return null and the next request start with a fresh
    // entry.
    slot = nullptr;
    --mNumAllocatedUserInfos;
}

VisibleSectionUserInfo* VisibleSectionManager::GetUserInfo(int section) const {
    return section >= 0 && section < kMaxSectionNumber ? mUserInfo[section] : nullptr;
}

const VisibleGroupInfo* VisibleSectionManager::GetGroupInfo(const char* name) const {
    // Only the prefix's length is compared, so whatever follows it in the name is ignored. The
    // result points into the static table and must not be freed.
    for (const VisibleGroupInfo& g : kVisibleGroupInfoTable)
        if (bStrNICmp(name, g.mPrefix, int(std::strlen(g.mPrefix))) == 0) return &g;
    return nullptr;
}

void VisibleSectionManager::EnableGroup(u32 nameHash) {
    // Zero marks a free slot, and the first one found is used. When none is left the hash is not
    // stored.
    for (u32& slot : mEnabledGroups)
        if (slot == 0) {
            slot = nameHash;
            return;
        }
}

bool VisibleSectionManager::IsGroupEnabled(u32 nameHash) const {
    for (u32 slot : mEnabledGroups)
        if (slot == nameHash) return true;
    return false;
}
