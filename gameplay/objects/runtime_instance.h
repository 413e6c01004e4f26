// The base of every live gameplay object: an accessor of one gameplay
// collection that is registered in the manager's instance map, linked into the
// ring list of its kind and connected to the instances its attributes name.
// Also the kind codes, GCollectionKey and the per-kind iterators.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/umath.h"
#include "gameplay/gen_gameplay.h"

enum GameplayObjType : u32 {
    kGameplayObjType_Activity = 0,
    kGameplayObjType_Handler = 1,
    kGameplayObjType_State = 2,
    kGameplayObjType_Character = 3,
    kGameplayObjType_Trigger = 4,
    kGameplayObjType_Marker = 5,
    kGameplayObjType_TrackLayout = 6,
    kGameplayObjType_Count = 7,
};

class GRuntimeInstance : public Attrib::Gen::gameplay {
public:
    // Flag bits; 0x10 and up belong to the concrete kind.
    static constexpr u16 kFlagRegistered = 0x1;  // in the instance map
    static constexpr u16 kFlagLocked = 0x2;      // connections sorted: lookups are valid
    static constexpr u16 kFlagOwnsBuffer = 0x4;  // the connection buffer is the instance's to free

    // One link to another instance, 8 bytes as the connection sizing counts
    // them: the instance is addressed in 4 bytes (object blocks lie below 4 GB).
    struct ConnectedInstance {
        u32 mKey; // MakePackedKey
        Ptr32<GRuntimeInstance> mInstance;
    };
    static_assert(sizeof(ConnectedInstance) == 8);

    // Binds to the collection with that key, joins the ring list of the kind and
    // the instance map. The object must lie below 4 GB to be registered.
    GRuntimeInstance(Attrib::Key collectionKey, GameplayObjType kind);
    virtual ~GRuntimeInstance();
    GRuntimeInstance(const GRuntimeInstance&) = delete;
    GRuntimeInstance& operator=(const GRuntimeInstance&) = delete;

    virtual GameplayObjType GetType() const = 0;

    u16 GetFlags() const { return mFlags; }
    bool IsRegistered() const { return (mFlags & kFlagRegistered) != 0; }
    unsigned GetConnectionCount() const { return mConnectionCount; }
    unsigned GetConnectionCapacity() const { return mConnectionCapacity; }
    const ConnectedInstance* GetConnections() const { return mConnections; }
    GRuntimeInstance* GetNextInstance() const { return mNext; }
    GRuntimeInstance* GetPrevInstance() const { return mPrev; }

    // The reduced key (instance-map shift) in bits 8-31, the low 8 bits of index in 0-7.
    static u32 MakePackedKey(u32 key, unsigned index);

    // A buffer of count connections from the general heap, owned by the instance.
    void AllocateConnectionBuffer(unsigned count);
    // A slice of an object block, not owned; the count starts at 0.
    void SetConnectionBuffer(ConnectedInstance* buffer, unsigned capacity);
    // Appends a connection; one past the capacity the pass counted is dropped.
    void ConnectToInstance(u32 key, unsigned index, GRuntimeInstance* other);
    void LockConnections();
    // The connected instance under (key, index); null before LockConnections.
    GRuntimeInstance* GetConnectedInstance(u32 key, unsigned index) const;
    void DisconnectInstances();
    // Empties the connections before a new connection pass (the buffer stays).
    void ResetConnections();

    // True when a strict ancestor of the collection has the template key.
    bool IsDerivedFromTemplate(Attrib::Key templateKey) const;

    // Triggers and markers write their placement (simulation axes) and answer
    // true; other kinds leave the output as it is.
    bool GetPosition(UMath::Vector3& out) const;
    bool GetDirection(UMath::Vector3& out) const;

    // The first instance of each kind's ring, null when the kind has none.
    static GRuntimeInstance* sRingListHead[kGameplayObjType_Count];

    // The first live instance of kind T with that collection key, or null.
    template <class T>
    static T* FindObject(Attrib::Key collectionKey);

protected:
    // The kind's own flag bits (0x10 and up).
    void AddFlags(u16 flags) { mFlags = u16(mFlags | flags); }
    void ClearFlags(u16 flags) { mFlags = u16(mFlags & ~flags); }

private:
    void AddToTypeList(GameplayObjType kind);
    void RemoveFromTypeList();

    u16 mFlags = 0;
    u16 mConnectionCount = 0;
    u16 mConnectionCapacity = 0; // what the buffer holds; bounds ConnectToInstance
    ConnectedInstance* mConnections = nullptr;
    GRuntimeInstance* mNext = nullptr; // ring list of the same kind
    GRuntimeInstance* mPrev = nullptr;
};

template <class T>
T* GRuntimeInstance::FindObject(Attrib::Key collectionKey) {
    GRuntimeInstance* head = sRingListHead[T::kType];
    if (head == nullptr) return nullptr;
    GRuntimeInstance* i = head;
    do {
        if (i->GetCollection() == collectionKey) return static_cast<T*>(i);
        i = i->GetNextInstance();
    } while (i != head);
    return nullptr;
}

// A reference to a runtime instance by collection key, as messages and saved
// data carry it; 0 for none.
struct GCollectionKey {
    u32 mKey = 0;

    GCollectionKey() = default;
    explicit GCollectionKey(u32 key) : mKey(key) {}
    explicit GCollectionKey(const GRuntimeInstance* instance) : mKey(instance ? instance->GetCollection() : 0) {}
    // The live instance of the key (instance map), or null.
    GRuntimeInstance* GetInstance() const;
    operator GRuntimeInstance*() const { return GetInstance(); }
};
static_assert(sizeof(GCollectionKey) == 4);

// Walks the live instances of kind T whose flags share a bit with the mask
// (0xFFFFFFFF: all, every registered instance has bit 0).
template <class T>
class GObjectIterator {
public:
    explicit GObjectIterator(u32 mask) : mCurrent(GRuntimeInstance::sRingListHead[T::kType]), mMask(mask) {
        if (mCurrent != nullptr && (mCurrent->GetFlags() & mMask) == 0) Advance();
    }
    T* GetInstance() const { return static_cast<T*>(mCurrent); }
    bool IsValid() const { return mCurrent != nullptr; }
    void Advance() {
        GRuntimeInstance* head = GRuntimeInstance::sRingListHead[T::kType];
        while (mCurrent != nullptr) {
            mCurrent = mCurrent->GetNextInstance();
            if (mCurrent == head) mCurrent = nullptr;
            else if ((mCurrent->GetFlags() & mMask) != 0) return;
        }
    }

private:
    GRuntimeInstance* mCurrent; // null when finished
    u32 mMask;
};
