// Gameplay maps and regions; their memory is the attribute allocator's, like
// the collections they read.
#include "gameplay/objects/map_regions.h"

#include "gameplay/manager/object_block.h"
#include "sim/attrib/attrib_alloc.h"

#include <new>

namespace {
// Builds and frees an ownership tree in which the manager singleton owns its maps and a map owns
// its regions. The whole tree is made inside GMapManager::Init, so the gameplay collections have
// to be loaded by then.
alignas(16) const u8 kNoElement[12] = {};

template <class T, class... A>
T* AttribNew(A&&... args) {
    return new (Attrib::Alloc(sizeof(T), "GMap")) T(static_cast<A&&>(args)...);
}
template <class T>
void AttribDelete(T* p) {
    // Attrib::Free takes the size again, so T must be the type given to AttribNew; a base pointer
    // would pass the wrong size.
    if (p == nullptr) return;
    p->~T();
    Attrib::Free(p, sizeof(T), "GMap");
}
} // namespace

GMap::GMap(Attrib::Key collectionKey) : Attrib::Gen::gameplay(collectionKey, 0) {
    const unsigned n = NumOf(GMapManager::kMapRegionKey);
    if (n == 0) return;
    mRegions = static_cast<GMapRegion**>(Attrib::Alloc(n * sizeof(GMapRegion*), "GMap"));
    mNumRegions = n;
    for (unsigned i = 0; i < n; ++i) {
        const void* element = GetAttributePointer(GMapManager::kMapRegionKey, i);
        // The region keeps the pointer and copies nothing, so the zeros for a missing element must
        // be static.
        mRegions[i] = AttribNew<GMapRegion>(this, i, element ? element : kNoElement);
    }
}

GMap::~GMap() {
    for (unsigned i = 0; i < mNumRegions; ++i) AttribDelete(mRegions[i]);
    if (mRegions) Attrib::Free(mRegions, mNumRegions * sizeof(GMapRegion*), "GMap");
}

GMapManager* GMapManager::mObj = nullptr;

void GMapManager::Init() {
    if (mObj == nullptr) mObj = AttribNew<GMapManager>();
}

void GMapManager::Shutdown() {
    AttribDelete(mObj);
    mObj = nullptr;
}

GMapManager::GMapManager() {
    u32 keys[kMaxMaps];
    // The capacity equals the size of mMaps, so the gathered keys fit its slots.
    AttribKeyList list{keys, kMaxMaps, 0};
    GatherInstanceKeysGlobal(list, kMapTemplateKey);
    for (unsigned i = 0; i < list.mCount; ++i) mMaps[mNumMaps++] = AttribNew<GMap>(keys[i]);
}

GMapManager::~GMapManager() {
    for (unsigned i = 0; i < mNumMaps; ++i) AttribDelete(mMaps[i]);
}

GMap* GMapManager::FindMap(Attrib::Key collectionKey) const {
    for (unsigned i = 0; i < mNumMaps; ++i)
        if (mMaps[i]->GetCollection() == collectionKey) return mMaps[i];
    return nullptr;
}
