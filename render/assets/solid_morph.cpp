// Morph targets and normal smoothing: a solid blended between its base shape
// and up to ten targets into its drawing arrays, its markers blended the same
// way, and normals averaged across the solids of one car where they meet.
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/memory/heap.h"
#include "platform/os_cache.h"
#include "render/assets/solid.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

// Bounds the stack array in the name hash overload of eSmoothNormals; the overload taking solid
// pointers has no such limit.
constexpr int kMaxSmoothSolids = 256;

// The two tables hold the same record type. The source table is only read here, and the morphed
// one receives the blend. Null when the solid has no platform info or the chosen table is absent.
eMorphVertexData* MorphTable(const eSolid* solid, bool morphed) {
    const eSolidPlatInfo* plat = solid->mPlatInfo.Get();
    if (plat == nullptr) return nullptr;
    return reinterpret_cast<eMorphVertexData*>(morphed ? plat->mMorphed.Get() : plat->mMorphSource.Get());
}

// The output is zeroed before any test, so a missing table or a vertex out of range gives an
// all-zero vertex rather than stale data.
void ReadVertex(const eSolid* solid, int vertex, bool morphed, eMorphVertex* out) {
    *out = eMorphVertex{};
    const eMorphVertexData* table = MorphTable(solid, morphed);
    // The count is 0 unless both tables exist, so a solid with a source table but no morphed one
    // also reads as zeros.
    if (table == nullptr || vertex < 0 || vertex >= eSolidPlatInterface::GetMorphVertexNum(solid, 0)) return;
    eMorphVertexData d;
    std::memcpy(&d, table + vertex, sizeof d);
    for (int i = 0; i < 3; ++i) out->mPosition[i] = float(d.mPosition[i]) / SolidData::kMorphPositionScale;
    for (int i = 0; i < 2; ++i) out->mUV[i] = float(d.mUV[i]) / SolidData::kMorphUVScale;
    for (int i = 0; i < 3; ++i) out->mNormal[i] = float(d.mNormal[i]) / SolidData::kMorphNormalScale;
}

// Truncation toward zero into the field's width (values beyond it saturate).
s16 To16(float v) { return s16(std::clamp(std::trunc(v), -32768.0f, 32767.0f)); }
// With the morph scales, a normal component of 1.0 becomes 64.5 and is stored as 64, and a texture
// coordinate of 1.0 becomes 4096.5 and is stored as 4096: exactly 1.0 at 6 and 12 fraction bits.
s8 To8(float v) { return s8(std::clamp(std::trunc(v), -128.0f, 127.0f)); }

// The morph targets' record whose solid is loaded now, or null.
eSolid* LoadedTarget(eMorphTarget& t) {
    // Looked up again on every use, since the solid may have been loaded or unloaded since the
    // pointer was last set.
    t.Init();
    return t.mSolid.Get();
}

// The marker named by the marker's own name hash continued over "_T<n>".
ePositionMarker* SuffixMarker(const eSolid* solid, u32 markerHash, int n) {
    // Target numbers run from 0 to 10, so the longest suffix, "_T10", takes five bytes with its
    // terminator.
    char suffix[8];
    bSNPrintf(suffix, int(sizeof suffix), "_T%d", n);
    return solid->GetPostionMarker(bStringHash(suffix, markerHash));
}

} // namespace

// A name hash of 0 marks an unused record and gives null without a search.
void eMorphTarget::Init() { mSolid.Set(mNameHash != 0 ? eFindSolid(mNameHash) : nullptr); }

void eSolid::InitMorph() {
    eMorphTarget* table = GetMorphTargets();
    if (table == nullptr) return;
    bool found = false;
    for (int i = 0; i < SolidData::kNumMorphTargets; ++i) {
        table[i].Init();
        found |= table[i].mSolid.Get() != nullptr;
    }
    // One loaded record, base or target, is enough to set the flag. DeInitMorph does nothing
    // without it.
    if (found) mFlags |= SolidData::kFlagMorphed;
    ValidateMorph();
}

// The table is detached only after ResetMorph has run. Clearing the flag makes a second call
// return at once.
void eSolid::DeInitMorph() {
    if (!(mFlags & SolidData::kFlagMorphed)) return;
    ResetMorph();
    mMorphTargets.SetRaw(0);
    mFlags &= u16(~SolidData::kFlagMorphed);
}

// Gives a count above 0 only for mesh 0 with both tables present, so callers that stay below it
// may use either table pointer.
int eSolidPlatInterface::GetMorphVertexNum(const eSolid* solid, int mesh) {
    const eSolidPlatInfo* plat = solid ? solid->mPlatInfo.Get() : nullptr;
    return plat && mesh == 0 && plat->mMorphSource.Get() && plat->mMorphed.Get() ? plat->mNumMorphable : 0;
}

void eSolidPlatInterface::ReadMorphVertex(const eSolid* solid, int, int vertex, eMorphVertex* out) {
    ReadVertex(solid, vertex, false, out);
}

void eSolidPlatInterface::ReadMorphedVertex(const eSolid* solid, int, int vertex, eMorphVertex* out) {
    ReadVertex(solid, vertex, true, out);
}

// Writes only the morphed table. The source stays as loaded, so each pose starts from the
// unblended shape.
void eSolidPlatInterface::WriteMorphVertex(eSolid* solid, int, int vertex, const eMorphVertex& in) {
    eMorphVertexData* table = MorphTable(solid, true);
    if (table == nullptr || vertex < 0 || vertex >= GetMorphVertexNum(solid, 0)) return;
    eMorphVertexData d{};
    for (int i = 0; i < 3; ++i) d.mPosition[i] = To16(in.mPosition[i] * SolidData::kMorphPositionScale);
    for (int i = 0; i < 2; ++i) d.mUV[i] = To16(in.mUV[i] * SolidData::kMorphUVScale);
    for (int i = 0; i < 3; ++i) d.mNormal[i] = To8(in.mNormal[i] * SolidData::kMorphNormalScale);
    std::memcpy(table + vertex, &d, sizeof d);
}

bool eSolidPlatInterface::WriteMorphData(eSolid* solid, const eSolid* base) {
    eSolidPlatInfo* plat = solid->mPlatInfo.Get();
    const eSolidPlatInfo* basePlat = base->mPlatInfo.Get();
    if (plat == nullptr || basePlat == nullptr || basePlat->mMorphIndex.Get() == nullptr) return false;
    // The morphed integers go over unchanged: only arrays of exactly that
    // form (xyz s16, xyz s8, st 16-bit) can take them.
    const SolidData::VertexFormatDesc& f = SolidData::kVertexFormats[plat->mVertexFormat];
    // Of the formats in the table only 2 and 5 pass. The sizes tested here are the strides of the
    // copies below.
    if (f.mPositionSize != 6 || f.mNormalSize != 3 || f.mTexCoordSize != 4) return false;
    const eMorphVertexData* morphed = MorphTable(base, true);
    // This is 0 when the base lacks either table; every index is then skipped and a null morphed
    // pointer is never read.
    const int baseCount = GetMorphVertexNum(base, 0);
    // Each count was checked against its own arrays at load.
    const int n = std::min<int>(plat->mNumMorphable, basePlat->mNumMorphable);
    u8* data = plat->mVertexData.Get();
    const u16* index = basePlat->mMorphIndex.Get();
    for (int i = 0; i < n; ++i) {
        u16 m;
        // The index maps a drawing vertex to a morph record. If entry 5 holds 2, drawing vertex 5
        // takes record 2, written at byte 30 of the positions, 15 of the normals and 20 of the
        // texture coordinates. Several drawing vertices may share a record.
        std::memcpy(&m, index + i, sizeof m);
        if (m >= baseCount) continue;
        eMorphVertexData v;
        std::memcpy(&v, morphed + m, sizeof v);
        std::memcpy(data + plat->mPositionOffset + 6 * i, v.mPosition, 6);
        std::memcpy(data + plat->mNormalOffset + 3 * i, v.mNormal, 3);
        std::memcpy(data + plat->mTexCoordOffset + 4 * i, v.mUV, 4);
    }
    // The graphics processor reads main memory, not the CPU's data cache, so the new vertices must
    // be written back before they are drawn.
    DCFlushRange(data, plat->mVertexDataSize);
    return true;
}

// Blends into the base solid's morphed table, then copies the result into this solid's drawing
// arrays. Solids that share a base share that table, so the copy must come before another of them
// is posed. False if the base is missing, the arrays can't take the data, or a weighted target was
// left out.
bool eSolid::PoseMorph() {
    eMorphTarget* table = GetMorphTargets();
    if (table == nullptr) return false;
    eSolid* base = LoadedTarget(table[0]);
    if (base == nullptr || base->mPlatInfo.Get() == nullptr) return false;
    const int count = eSolidPlatInterface::GetMorphVertexNum(base, 0);
    // Targets with weight above 0 whose solid is loaded and covers the base's vertices.
    eSolid* targets[SolidData::kNumMorphTargets] = {};
    bool whole = true;
    for (int t = 1; t < SolidData::kNumMorphTargets; ++t) {
        if (!(table[t].mWeight > 0.0f)) continue;
        eSolid* target = LoadedTarget(table[t]);
        // A target with fewer vertices would read as zeros past its end and drag those vertices
        // toward the origin, so it is left out whole.
        if (target && eSolidPlatInterface::GetMorphVertexNum(target, 0) >= count) targets[t] = target;
        else whole = false;
    }
    for (int v = 0; v < count; ++v) {
        eMorphVertex b, r;
        eSolidPlatInterface::ReadMorphVertex(base, 0, v, &b);
        r = b;
        for (int t = 1; t < SolidData::kNumMorphTargets; ++t) {
            if (targets[t] == nullptr) continue;
            const float w = table[t].mWeight;
            eMorphVertex tv;
            eSolidPlatInterface::ReadMorphVertex(targets[t], 0, v, &tv);
            // Differences are taken from the base, not the running result, so targets add up
            // independently. With base 1.0, a target of 2.0 at weight 0.5 and one of 3.0 at 0.25
            // give 1.0 + 0.5 + 0.5 = 2.0.
            for (int i = 0; i < 3; ++i) r.mPosition[i] += (tv.mPosition[i] - b.mPosition[i]) * w;
            for (int i = 0; i < 2; ++i) r.mUV[i] += (tv.mUV[i] - b.mUV[i]) * w;
            for (int i = 0; i < 3; ++i) r.mNormal[i] += (tv.mNormal[i] - b.mNormal[i]) * w;
        }
        eSolidPlatInterface::WriteMorphVertex(base, 0, v, r);
    }
    // The write stands first so that the arrays are still updated when a target was left out.
    return eSolidPlatInterface::WriteMorphData(this, base) && whole;
}

void eSolid::PosePositionMarkers() {
    eMorphTarget* table = GetMorphTargets();
    if (table == nullptr) return;
    eSolid* base = LoadedTarget(table[0]);
    if (base == nullptr) return;
    eSolid* targets[SolidData::kNumMorphTargets] = {};
    for (int t = 1; t < SolidData::kNumMorphTargets; ++t)
        if (table[t].mWeight > 0.0f) targets[t] = LoadedTarget(table[t]);
    for (ePositionMarker* m = GetPostionMarker(nullptr); m; m = GetPostionMarker(m)) {
        // Marker X of this solid pairs with X_T0 in the base and, for example, X_T3 in target 3.
        // Without a base marker it keeps its present matrix.
        const ePositionMarker* baseMarker = SuffixMarker(base, m->mNameHash, 0);
        if (baseMarker == nullptr) continue;
        // Starting again from the base matrix keeps repeated poses from accumulating.
        std::memcpy(m->mMatrix, baseMarker->mMatrix, sizeof m->mMatrix);
        for (int t = 1; t < SolidData::kNumMorphTargets; ++t) {
            if (targets[t] == nullptr) continue;
            const ePositionMarker* tm = SuffixMarker(targets[t], m->mNameHash, t);
            if (tm == nullptr) continue;
            const float w = table[t].mWeight;
            // Markers are compared relative to their own solid's pivot, so a target modelled
            // elsewhere adds no shift. Target 5 with pivot 4, against base 3 with pivot 2.5, at
            // weight 0.5 adds (1 - 0.5) * 0.5 = 0.25.
            for (int k = 0; k < 16; ++k)
                m->mMatrix[k] +=
                    w * ((tm->mMatrix[k] - targets[t]->mPivot[k]) - (baseMarker->mMatrix[k] - base->mPivot[k]));
        }
    }
}

// ---- Normal smoothing ----

bool eSolidPlatInterface::SetSmoothVertex(eSolid* solid, u32 reference, const bVector3&) {
    const eSolidPlatInfo* plat = solid->mPlatInfo.Get();
    if (plat == nullptr) return false;
    // A reference of 0x00050002 means vertex 5 of strip 2.
    const u32 strip = reference & 0xFFFF, vertex = reference >> 16;
    if (strip >= plat->mNumStrips) return false;
    return vertex < plat->mStrips.Get()[strip].mNumVertices;
}

namespace {

struct SmoothingData {
    const eSmoothingKey* mKeys = nullptr;
    const eSmoothVertex* mVertices = nullptr;
    int mNumKeys = 0, mNumVertices = 0;
};

SmoothingData SmoothingOf(const eSolid* s) {
    SmoothingData d;
    const eSmoothingHeader* h = s->mSmoothing.Get();
    if (h == nullptr) return d;
    d.mKeys = reinterpret_cast<const eSmoothingKey*>(h->mKeys.Get());
    d.mVertices = reinterpret_cast<const eSmoothVertex*>(h->mVertices.Get());
    // A count is forced to 0 when its array is absent, so loops over it need no null test.
    d.mNumKeys = d.mKeys ? h->mNumKeys : 0;
    d.mNumVertices = d.mVertices ? h->mNumVertices : 0;
    return d;
}

} // namespace

// The merged keys must be in ascending order, because the search below is binary. Returns how many
// vertices SetSmoothVertex accepted.
int eSolid::SmoothNormals(const eSmoothingKey* merged, int numKeys) {
    const SmoothingData d = SmoothingOf(this);
    int handed = 0;
    for (int i = 0; i < d.mNumVertices; ++i) {
        eSmoothVertex v;
        std::memcpy(&v, d.mVertices + i, sizeof v);
        const eSmoothingKey* first = std::lower_bound(merged, merged + numKeys, v.mKey,
                                                      [](const eSmoothingKey& k, u32 key) { return k.mKey < key; });
        if (first == merged + numKeys || first->mKey != v.mKey) continue;
        float sum[3] = {};
        for (const eSmoothingKey* k = first; k != merged + numKeys && k->mKey == v.mKey; ++k) {
            // The range test comes first because shifting a 32-bit value by 32 or more is
            // undefined. A mask of 0x5 takes groups 0 and 2.
            if (k->mGroup >= 32 || !(v.mGroupMask & (1u << k->mGroup))) continue;
            float n[3] = {k->mNormal[0] / 127.0f, k->mNormal[1] / 127.0f, k->mNormal[2] / 127.0f};
            // Each normal is brought to unit length first, so rounding to bytes doesn't give one
            // more pull than another. Zero normals add nothing.
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len > 0.0f)
                for (int c = 0; c < 3; ++c) sum[c] += n[c] / len;
        }
        const float len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        // Normals that cancel out, or a mask that matches no group, give a zero vector instead of
        // a division by zero.
        const bVector3 normal = len > 0.0f ? bVector3(sum[0] / len, sum[1] / len, sum[2] / len) : bVector3(0, 0, 0);
        handed += eSolidPlatInterface::SetSmoothVertex(this, v.mReference, normal) ? 1 : 0;
    }
    return handed;
}

namespace {

// Merges the keys of the solids (ascending key; among equal keys the solid
// given first first) and smooths each; the number of vertices handed on.
int SmoothSolids(eSolid* const* solids, int count) {
    int total = 0;
    for (int i = 0; i < count; ++i)
        if (solids[i] && SmoothingOf(solids[i]).mNumKeys > 0) total += SmoothingOf(solids[i]).mNumKeys;
    if (total <= 0) return 0;
    // Loading work, not a frame's: the merged list is temporary.
    eSmoothingKey* merged = static_cast<eSmoothingKey*>(bMalloc(int(sizeof(eSmoothingKey)) * total, 0));
    if (merged == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (solids[i] == nullptr) continue;
        const SmoothingData d = SmoothingOf(solids[i]);
        if (d.mKeys == nullptr || d.mNumKeys <= 0) continue; // a solid without smoothing keys adds none
        // The conditions match those of the counting pass, so the copies exactly fill the
        // allocation.
        std::memcpy(merged + n, d.mKeys, sizeof(eSmoothingKey) * size_t(d.mNumKeys));
        n += d.mNumKeys;
    }
    std::stable_sort(merged, merged + n,
                     [](const eSmoothingKey& a, const eSmoothingKey& b) { return a.mKey < b.mKey; });
    int handed = 0;
    // Smoothing starts only once every solid's keys are merged; otherwise a vertex would miss
    // normals from solids later in the list.
    for (int i = 0; i < count; ++i)
        if (solids[i] && solids[i]->mSmoothing.Get()) handed += solids[i]->SmoothNormals(merged, n);
    bFree(merged);
    return handed;
}

} // namespace

// True means the arguments were usable, even if no vertex was smoothed.
bool eSmoothNormals(eSolid* const* solids, int count) {
    if (solids == nullptr || count < 0) return false;
    SmoothSolids(solids, count);
    return true;
}

int eSmoothNormals(const u32* nameHashes, int count) {
    if (nameHashes == nullptr || count <= 0) return 0;
    eSolid* solids[kMaxSmoothSolids];
    int n = 0;
    // The limit counts solids found, not names given: names that aren't loaded take no slot, and
    // names after the 256th solid found are ignored.
    for (int i = 0; i < count && n < kMaxSmoothSolids; ++i)
        if (eSolid* s = eFindSolid(nameHashes[i])) solids[n++] = s;
    return SmoothSolids(solids, n);
}
