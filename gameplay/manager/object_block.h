// An object block: every runtime instance of one vault, built in place in the
// vault's object storage, the seven kinds one after another, each kind's
// connection slices after its instances. Destroying the block runs the
// destructors in place; the memory stays with the vault.
#pragma once
#include "gameplay/objects/runtime_instance.h"

class GVault;

// Collection keys gathered by template, into a caller's array.
struct AttribKeyList {
    u32* mKeys = nullptr;
    unsigned mCapacity = 0;
    unsigned mCount = 0;
    // False (nothing stored) when full.
    bool Append(u32 key) {
        if (mCount >= mCapacity) return false;
        mKeys[mCount++] = key;
        return true;
    }
};

class GObjectBlock {
public:
    GObjectBlock(GVault* vault, void* data) : mVault(vault), mData(static_cast<u8*>(data)) {}
    ~GObjectBlock();
    GObjectBlock(const GObjectBlock&) = delete;
    GObjectBlock& operator=(const GObjectBlock&) = delete;

    // Builds every kind in order from the data; false (nothing built) when the
    // instances would not fit size bytes.
    bool Initialize(unsigned size);

    template <class T>
    unsigned CreateObjects(GVault* vault, u8* address);
    // The vault's collections of kind T: keys (when a list is given), counts
    // added to the outputs; the bytes the kind needs.
    template <class T>
    static unsigned FindInstances(const GVault* vault, AttribKeyList* keys, unsigned* count, unsigned* connections);
    template <class T>
    void DeleteObjects();

    // The exact bytes a vault's storage needs: the block object and every kind.
    static unsigned MeasureStorage(const GVault* vault);

    // The number of connections an instance of the collection can get.
    static unsigned CalcNumConnections(u32 collectionKey);
    static bool CollectionIsInstanceOfTemplate(const Attrib::Gen::gameplay& collection,
                                               const Attrib::Gen::gameplay& templateCollection);

    unsigned GetCount(GameplayObjType kind) const { return mCounts[kind]; }
    unsigned GetPaddedSize(GameplayObjType kind) const { return mSizes[kind]; }
    u8* GetFirst(GameplayObjType kind) const { return mFirst[kind]; }
    u8* GetData() const { return mData; }
    GVault* GetVault() const { return mVault; }

    template <class T>
    static constexpr unsigned GetPaddedObjectSize() {
        return unsigned((sizeof(T) + 15) & ~size_t(15));
    }
    // The padded object size of a kind.
    static unsigned PaddedSizeOf(GameplayObjType kind);

private:
    GVault* mVault;
    u8* mData;
    u32 mCounts[kGameplayObjType_Count] = {};
    u32 mSizes[kGameplayObjType_Count] = {};
    u8* mFirst[kGameplayObjType_Count] = {};
};

// Where the object data starts in a vault's storage: after the block object.
inline constexpr unsigned kObjectBlockDataOffset = unsigned((sizeof(GObjectBlock) + 15) & ~size_t(15));
// What a measurement from per-object sizes adds for the block object and for
// rounding each of the seven kinds to 16 bytes. Native pointers make the block
// object larger than 160 bytes less that rounding, so the room is computed.
inline constexpr unsigned kObjectBlockHeaderRoom = kObjectBlockDataOffset + 16 * kGameplayObjType_Count;

// Gathering by template (milestones, speed traps, map regions).
// Appends the root and its Children, depth first, that derive from the
// template; returns the root's number of children.
unsigned GatherInstanceKeys(const Attrib::Gen::gameplay& root, AttribKeyList& list, u32 templateKey);
// Appends every gameplay collection that is an instance of the template.
void GatherInstanceKeysGlobal(AttribKeyList& list, u32 templateKey);
