// The instance map: an open-addressing table from collection key to the live
// runtime instance, homed on keys reduced by the shift chosen at start-up.
// Entries hold the full key, so two keys that agree above the shift never
// answer for each other.
#include "foundation/base/bstring.h"
#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/runtime_instance.h"

#include <algorithm>
#include <cstring>

u32 GManagerBase::GetStrippedNameKey(const char* text) {
    if (text == nullptr) return 0;
    const char* name = text;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return Attrib::StringToKey(name);
}

unsigned GManagerBase::FindUniqueKeyShift(u32* keys, unsigned count, unsigned bits) {
    if (count < 2 || bits == 0 || bits > 32) return 0;
    for (int shift = int(32 - bits); shift >= 0; --shift) {
        // Bits above the window's top are dropped; each step drops one more,
        // so masking the array in place is the same as masking afresh.
        const unsigned top = unsigned(shift) + bits;
        const u32 mask = top >= 32 ? 0xFFFFFFFFu : (u32(1) << top) - 1;
        for (unsigned i = 0; i < count; ++i) keys[i] &= mask;
        std::sort(keys, keys + count);
        bool unique = true;
        for (unsigned i = 1; i < count && unique; ++i) unique = (keys[i - 1] >> shift) != (keys[i] >> shift);
        if (unique) return unsigned(shift);
    }
    return 0;
}

void GManagerBase::FindKeyReductionShifts() {
    mKeyShift = 0;
    if (mGameplayClass == nullptr) return;
    const unsigned room = mGameplayClass->GetNumCollections() + mGameplayClass->GetNumDefinitions();
    if (room == 0) return;
    u32* keys = static_cast<u32*>(bMalloc(int(room * sizeof(u32)), 0));
    unsigned n = 0;
    for (Attrib::Key k = mGameplayClass->GetFirstDefinition(); k != 0 && n < room; k = mGameplayClass->GetNextDefinition(k))
        keys[n++] = k;
    for (Attrib::Key c = mGameplayClass->GetFirstCollection(); c != 0 && n < room; c = mGameplayClass->GetNextCollection(c)) {
        const Attrib::Gen::gameplay collection(mGameplayClass->GetCollection(c), 0);
        keys[n++] = GetStrippedNameKey(collection.CollectionName());
    }
    std::sort(keys, keys + n);
    n = unsigned(std::unique(keys, keys + n) - keys);
    mKeyShift = FindUniqueKeyShift(keys, n, 24);
    bFree(keys);
}

unsigned GManagerBase::InstanceMapSizeFor(unsigned totalObjects) {
    const u64 wanted = u64(totalObjects) + totalObjects / 2;
    unsigned size = kMinInstanceMapSize;
    while (size < wanted && size < (1u << 30)) size *= 2;
    return size;
}

void GManagerBase::CreateInstanceMap(unsigned totalObjects, unsigned totalCollections) {
    ReleaseInstanceMap();
    mTotalObjects = totalObjects;
    mTotalCollections = totalCollections;
    mMapSize = InstanceMapSizeFor(totalObjects);
    mMapMask = mMapSize - 1;
    mLongestProbe = 0;
    mMap = static_cast<InstanceMapEntry*>(AllocateInstanceMap(mMapSize * sizeof(InstanceMapEntry)));
    std::memset(static_cast<void*>(mMap), 0, mMapSize * sizeof(InstanceMapEntry));
}

void GManagerBase::ReleaseInstanceMap() {
    if (mMap) bFree(mMap);
    mMap = nullptr;
    mMapSize = 0;
    mMapMask = 0;
    mLongestProbe = 0;
}

bool GManagerBase::RegisterInstance(GRuntimeInstance* instance) {
    if (mMap == nullptr || instance == nullptr || !Ptr32<GRuntimeInstance>::Fits(instance)) return false;
    const u32 key = instance->GetCollection();
    const unsigned home = ReduceKey(key) & mMapMask;
    for (unsigned probe = 0; probe < mMapSize; ++probe) {
        InstanceMapEntry& e = mMap[(home + probe) & mMapMask];
        if (e.mInstance.Get() != nullptr) continue;
        e.mKey = key;
        e.mInstance.Set(instance);
        mLongestProbe = std::max(mLongestProbe, probe);
        return true;
    }
    return false;
}

void GManagerBase::UnregisterInstance(GRuntimeInstance* instance) {
    if (mMap == nullptr || instance == nullptr) return;
    // The entry holding this very instance: another one under the same key
    // stays. The whole ring is searched, as the longest run may have been
    // reset since the instance was placed.
    const unsigned home = ReduceKey(instance->GetCollection()) & mMapMask;
    for (unsigned probe = 0; probe < mMapSize; ++probe) {
        InstanceMapEntry& e = mMap[(home + probe) & mMapMask];
        if (e.mInstance.Get() != instance) continue;
        e.mKey = 0;
        e.mInstance.SetRaw(0);
        return;
    }
}

GRuntimeInstance* GManagerBase::FindInstance(u32 key) const {
    if (mMap == nullptr || key == 0) return nullptr;
    const unsigned home = ReduceKey(key) & mMapMask;
    for (unsigned probe = 0; probe <= mLongestProbe && probe < mMapSize; ++probe) {
        const InstanceMapEntry& e = mMap[(home + probe) & mMapMask];
        if (e.mKey == key && e.mInstance.Get() != nullptr) return e.mInstance.Get();
    }
    return nullptr;
}
