// Runtime instances: registration, the ring lists of each kind, the sorted
// connection table and the placement queries.
#include "gameplay/objects/runtime_instance.h"

#include "foundation/memory/heap.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/triggers.h"

#include <algorithm>

// Keeps live gameplay objects findable in two ways: a circular list for each kind, and a table in
// each instance of the others it connects to. Construction joins the ring and then asks the
// manager's map to take the instance; destruction leaves the map, drops the table and leaves the
// ring. A table needs a fixed order of calls: set a buffer, append connections, lock to sort them,
// then look up.
GRuntimeInstance* GRuntimeInstance::sRingListHead[kGameplayObjType_Count] = {};

GRuntimeInstance::GRuntimeInstance(Attrib::Key collectionKey, GameplayObjType kind)
    : Attrib::Gen::gameplay(collectionKey, 0) {
    // An instance the map refuses is still in its ring, so FindObject can return it.
    AddToTypeList(kind);
    // Marked registered only when the map took it, so that the destructor
    // never removes an entry that belongs to another instance.
    if (GManagerBase::mObj && GManagerBase::mObj->RegisterInstance(this)) mFlags |= kFlagRegistered;
}

GRuntimeInstance::~GRuntimeInstance() {
    if ((mFlags & kFlagRegistered) && GManagerBase::mObj) GManagerBase::mObj->UnregisterInstance(this);
    DisconnectInstances();
    RemoveFromTypeList();
    mFlags &= u16(~kFlagRegistered);
}

u32 GRuntimeInstance::MakePackedKey(u32 key, unsigned index) {
    const unsigned shift = GManagerBase::mObj ? GManagerBase::mObj->GetKeyShift() : 0;
    // Shifting a 32-bit value by 32 or more is undefined, so such a shift yields 0 explicitly.
    const u32 reduced = shift >= 32 ? 0 : key >> shift;
    // With shift 8, key 0x12345678 and index 3 give 0x12345603. Lookups rebuild this value, so the
    // manager's shift must be the same as when the connection was made.
    return (reduced << 8) | (index & 0xFFu);
}

void GRuntimeInstance::AllocateConnectionBuffer(unsigned count) {
    DisconnectInstances();
    const unsigned capacity = std::min(count, 0xFFFFu);
    // A count of 0 still gets 8 bytes, but the capacity stays 0 and every later connection is
    // dropped.
    mConnections = static_cast<ConnectedInstance*>(bMalloc(int(capacity ? capacity * sizeof(ConnectedInstance) : 8), 0));
    mConnectionCapacity = u16(capacity);
    mConnectionCount = 0;
    mFlags |= kFlagOwnsBuffer;
}

void GRuntimeInstance::SetConnectionBuffer(ConnectedInstance* buffer, unsigned capacity) {
    // Must come first: it frees an owned buffer and clears the ownership flag, without which the
    // borrowed slice would later be freed.
    DisconnectInstances();
    mConnections = buffer;
    mConnectionCapacity = u16(std::min(capacity, 0xFFFFu));
    mConnectionCount = 0;
}

void GRuntimeInstance::ConnectToInstance(u32 key, unsigned index, GRuntimeInstance* other) {
    if (other == nullptr || mConnectionCount >= mConnectionCapacity || !Ptr32<GRuntimeInstance>::Fits(other)) return;
    ConnectedInstance& c = mConnections[mConnectionCount++];
    c.mKey = MakePackedKey(key, index);
    c.mInstance.Set(other);
}

void GRuntimeInstance::LockConnections() {
    // Binary search depends on this order. Among equal keys, which one a lookup returns is
    // unspecified.
    std::sort(mConnections, mConnections + mConnectionCount,
              [](const ConnectedInstance& a, const ConnectedInstance& b) { return a.mKey < b.mKey; });
    mFlags |= kFlagLocked;
}

GRuntimeInstance* GRuntimeInstance::GetConnectedInstance(u32 key, unsigned index) const {
    if ((mFlags & kFlagLocked) == 0 || mConnectionCount == 0) return nullptr;
    const u32 packed = MakePackedKey(key, index);
    int low = 0, high = int(mConnectionCount) - 1;
    while (low <= high) {
        // For keys 10, 20, 30, 40 and a search for 30, the middle is 1 (20, too small), then 2, a
        // match.
        const int middle = (low + high) / 2;
        const u32 k = mConnections[middle].mKey;
        if (k == packed) return mConnections[middle].mInstance.Get();
        if (k < packed) low = middle + 1;
        else high = middle - 1;
    }
    return nullptr;
}

void GRuntimeInstance::ResetConnections() {
    mConnectionCount = 0;
    mFlags &= u16(~kFlagLocked);
}

void GRuntimeInstance::DisconnectInstances() {
    if ((mFlags & kFlagOwnsBuffer) && mConnections) bFree(mConnections);
    mConnections = nullptr;
    mConnectionCount = 0;
    mConnectionCapacity = 0;
    mFlags &= u16(~(kFlagLocked | kFlagOwnsBuffer));
}

void GRuntimeInstance::AddToTypeList(GameplayObjType kind) {
    GRuntimeInstance*& head = sRingListHead[kind];
    if (head == nullptr) {
        head = this;
        mNext = mPrev = this;
        return;
    }
    // Before the head: at the tail of the ring.
    mNext = head;
    // The old tail is read from the head before the head's link is overwritten. Adding C to A, B
    // links B to C and C to A.
    mPrev = head->mPrev;
    head->mPrev->mNext = this;
    head->mPrev = this;
}

void GRuntimeInstance::RemoveFromTypeList() {
    if (mNext == nullptr) return;
    // Every head is checked because the kind isn't stored, and GetType is pure virtual, so it
    // can't be called from this class's destructor.
    for (GRuntimeInstance*& head : sRingListHead)
        if (head == this) head = mNext == this ? nullptr : mNext;
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    mNext = mPrev = nullptr;
}

bool GRuntimeInstance::IsDerivedFromTemplate(Attrib::Key templateKey) const {
    const Attrib::Collection* c = GetConstCollection();
    // Starts at the parent, so a collection doesn't count as derived from itself.
    for (c = c ? c->GetParent() : nullptr; c != nullptr; c = c->GetParent())
        if (c->GetKey() == templateKey) return true;
    return false;
}

bool GRuntimeInstance::GetPosition(UMath::Vector3& out) const {
    switch (GetType()) {
    case kGameplayObjType_Trigger: out = static_cast<const GTrigger*>(this)->GetPosition(); return true;
    case kGameplayObjType_Marker: out = static_cast<const GMarker*>(this)->GetPosition(); return true;
    default: return false;
    }
}

bool GRuntimeInstance::GetDirection(UMath::Vector3& out) const {
    switch (GetType()) {
    case kGameplayObjType_Trigger: out = static_cast<const GTrigger*>(this)->GetDirection(); return true;
    case kGameplayObjType_Marker: out = static_cast<const GMarker*>(this)->GetDirection(); return true;
    default: return false;
    }
}

GRuntimeInstance* GCollectionKey::GetInstance() const {
    return GManagerBase::mObj ? GManagerBase::mObj->FindInstance(mKey) : nullptr;
}
