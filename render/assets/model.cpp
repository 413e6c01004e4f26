// Model handles: a name that follows the loaded solid of that name, the
// per-handle replacement textures laid over it while it draws, and the
// solid's box, pivot, markers and light materials seen through the handle.
#include "foundation/memory/slot_pool.h"
#include "render/assets/replacement_textures.h"
#include "render/assets/solid_internal.h"

#include <cstring>

namespace {
SlotPool* ModelSlotPool = nullptr;
}

void eInitModels() {
    // The null check makes repeat calls harmless, which operator new relies on, as it calls this
    // before each allocation.
    if (!ModelSlotPool) ModelSlotPool = bNewSlotPool(int(sizeof(eModel)), eModel::kPoolSlots, "Glimmor:ModelSlotPool", 0);
}

// A full pool or an oversized request gives null. Because the operator is noexcept, the new
// expression then yields null without running the constructor, so callers must test the result.
void* eModel::operator new(size_t size) noexcept {
    eInitModels();
    if (size > size_t(ModelSlotPool->GetSlotSize()) || ModelSlotPool->IsFull()) return nullptr;
    return bOMalloc(ModelSlotPool);
}
void eModel::operator delete(void* p) {
    if (p) bFree(ModelSlotPool, p);
}

// Only forgets the pool, so the next allocation makes another. A handle from the old pool must not
// be deleted afterwards, since operator delete would hand it to the wrong pool.
void eSolidsResetForTests() { ModelSlotPool = nullptr; }

void eModel::Init(u32 nameHash) {
    if (IsLinked()) Unlink();
    mNameHash = nameHash;
    mSolid = nullptr;
    mReplacementTextureTable = nullptr;
    mWorldModelSlot = -1;
    if (nameHash == 0) return;
    // Joining the unattached list comes first: when no solid is found, ConnectSolid(nullptr) sees
    // a linked handle whose solid is already null and returns, leaving it waiting here.
    UnattachedModelList.AddTail(this);
    ReconnectSolid();
}

void eModel::UnInit() {
    if (IsLinked()) Unlink();
    mNameHash = 0;
    mSolid = nullptr;
    mReplacementTextureTable = nullptr;
}

void eModel::ReconnectSolid() {
    if (mNameHash != 0) ConnectSolid(eFindSolid(mNameHash));
}

void eModel::ConnectSolid(eSolid* solid) {
    if (mNameHash == 0 || (solid == mSolid && IsLinked())) return;
    if (IsLinked()) Unlink();
    // A solid without a runtime block has no list to hold the handle, so it counts as no solid:
    // the handle waits on the unattached list and mSolid becomes null.
    eSolidRuntime* rt = solid ? solid->mRuntime.Get() : nullptr;
    if (rt) rt->mModels.AddTail(this);
    else UnattachedModelList.AddTail(this), solid = nullptr;
    mSolid = solid;
}

void eModel::ApplyReplacementTextureTable(bool update) {
    eReplacementTextures* t = mReplacementTextureTable;
    if (!t || !mSolid || t->GetNumEntries() < 1 || !mSolid->GetTextureTableField()) return;
    if (update) t->Update();
    // Apply redirects the solid's own field, so other handles on this solid see the substitutes
    // too until RestoreReplacementTextureTable runs. The same solid must still be attached then.
    t->Apply(mSolid->GetTextureTableField(), mSolid->mNumTextures);
}

void eModel::RestoreReplacementTextureTable() {
    eReplacementTextures* t = mReplacementTextureTable;
    if (!t || !mSolid || !mSolid->GetTextureTableField()) return;
    t->Restore(mSolid->GetTextureTableField());
}

bool eModel::GetBoundingBox(bVector3* min, bVector3* max) const {
    if (!mSolid) {
        *min = *max = bVector3(0.0f, 0.0f, 0.0f);
        return false;
    }
    mSolid->GetBoundingBox(min, max);
    return true;
}

// The w components tell the cases apart as well: 0 without a solid, 1 with one.
bool eModel::GetBoundingBox(bVector4* min, bVector4* max) const {
    if (!mSolid) {
        *min = *max = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    mSolid->GetBoundingBox(min, max);
    return true;
}

void eModel::ReplaceLightMaterial(u32 nameHash, eLightMaterialRecord* material) {
    if (mSolid) mSolid->ReplaceLightMaterial(nameHash, material);
}
ePositionMarker* eModel::GetPostionMarker(const ePositionMarker* previous) const {
    return mSolid ? mSolid->GetPostionMarker(previous) : nullptr;
}
ePositionMarker* eModel::GetPostionMarker(u32 nameHash) const {
    return mSolid ? mSolid->GetPostionMarker(nameHash) : nullptr;
}

// The solid's own -----------------------------------------------------------------

void eSolid::GetBoundingBox(bVector3* min, bVector3* max) const {
    *min = bVector3(mBBoxMin[0], mBBoxMin[1], mBBoxMin[2]);
    *max = bVector3(mBBoxMax[0], mBBoxMax[1], mBBoxMax[2]);
}
void eSolid::GetBoundingBox(bVector4* min, bVector4* max) const {
    *min = bVector4(mBBoxMin[0], mBBoxMin[1], mBBoxMin[2], 1.0f);
    *max = bVector4(mBBoxMax[0], mBBoxMax[1], mBBoxMax[2], 1.0f);
}

ePositionMarker* eSolid::GetPostionMarker(const ePositionMarker* previous) const {
    ePositionMarker* first = mMarkers.Get();
    if (!first || mNumMarkers <= 0) return nullptr;
    if (!previous) return first;
    // By address, not by pointer arithmetic on a pointer that may be foreign.
    const uintptr_t p = reinterpret_cast<uintptr_t>(previous), a = reinterpret_cast<uintptr_t>(first);
    if (p < a || (p - a) % sizeof(ePositionMarker) != 0) return nullptr;
    // Steps to the marker after the given one. With three markers, passing the one at index 2
    // gives i = 3, which ends the walk with null.
    const uintptr_t i = (p - a) / sizeof(ePositionMarker) + 1;
    return i < uintptr_t(mNumMarkers) ? first + i : nullptr;
}

// When several markers share a name, the one with the lowest index is returned.
ePositionMarker* eSolid::GetPostionMarker(u32 nameHash) const {
    ePositionMarker* m = mMarkers.Get();
    for (int i = 0; m && i < mNumMarkers; ++i)
        if (m[i].mNameHash == nameHash) return &m[i];
    return nullptr;
}
