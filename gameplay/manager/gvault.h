// One vault of the gameplay pack as the manager keeps it: where its parts lie
// in the pack, its flags (lock, resident, slot class), the loaded attribute
// vault, and the object storage that holds its runtime instances while
// gameplay runs.
#pragma once
#include "platform/os_types.h"

namespace Attrib {
class Vault;
struct VaultPackEntry;
}
class GObjectBlock;
class IAttribAllocator;
class BlockLoadingAttribAllocator;

class GVault {
public:
    // Flags.
    static constexpr u32 kFlagLocked = 1;
    static constexpr u32 kFlagResident = 2;
    static constexpr u32 kSlotRaceBin = 4; // slot 0
    static constexpr u32 kSlot3 = 8;
    static constexpr u32 kSlot2 = 16;
    static constexpr u32 kSlot1 = 32;

    explicit GVault(const char* name = "") : mName(name) {}
    // From a checked pack entry; sizes rounded up to 16 as they are read.
    GVault(const Attrib::VaultPackEntry& entry, const char* name);
    ~GVault();
    GVault(const GVault&) = delete;
    GVault& operator=(const GVault&) = delete;

    const char* GetName() const { return mName; }
    u32 GetDataOffset() const { return mDataOffset; }
    u32 GetDataSize() const { return mDataSize; }
    u32 GetLoadDataOffset() const { return mLoadDataOffset; }
    u32 GetLoadDataSize() const { return mLoadDataSize; }
    bool IsResident() const { return (mFlags & kFlagResident) != 0; }
    bool IsTransient() const { return !IsResident(); }
    void AddFlag(u32 flag) { mFlags |= flag; }
    bool IsFlagSet(u32 flags) const { return (mFlags & flags) != 0; }
    void LockVault() { mFlags |= kFlagLocked; }
    void UnlockVault() { mFlags &= ~kFlagLocked; }
    bool IsLocked() const { return (mFlags & kFlagLocked) != 0; }
    bool ValidateFlags() const { return mFlags != 0; }
    // 3 for flag 8, 2 for 16, 1 for 32, 0 for 4; -1 without a slot class.
    int GetSlot() const;
    Attrib::Vault* GetAttribVault() const { return mAttribVault; }
    bool IsLoaded() const { return mAttribVault != nullptr; }
    // The attribute vault once loaded; null when unloaded.
    void SetAttribVault(Attrib::Vault* vault) { mAttribVault = vault; }

    // Storage for the object block (below 4 GB; not owned here).
    void SetObjectStorage(void* storage, unsigned size) {
        mObjectStorage = storage;
        mObjectStorageSize = size;
    }
    void* GetObjectStorage() const { return mObjectStorage; }
    unsigned GetObjectStorageSize() const { return mObjectStorageSize; }
    unsigned GetObjectCount() const { return mObjectCount; }

    // ---- Loading ------------------------------------------------------------------
    // The resident vault: its data part copied out of the pack image, its
    // description part used in place. False when the attribute database refuses it.
    bool LoadResident(u8* image);
    // Measures a transient vault: adds it from the image with the allocator
    // (a LoggingAttribAllocator placed in the pooled heap, owned from now on)
    // installed and keeps what it allocated beyond allocatedBytesBefore.
    bool PreloadTransient(u8* image, IAttribAllocator* allocator, unsigned allocatedBytesBefore = 0);
    // Tests: the measured attribute bytes.
    void SetAttribBytes(unsigned bytes) { mAttribBytes = bytes; }
    // Loads a transient vault from its slot buffer (data part, then the
    // attribute block, then the object storage) and the shared description
    // buffer. A vault that needs more attribute memory than it was measured
    // with is unloaded again and refused with a message.
    bool InitTransient(u8* slotBuffer, u8* descriptionBuffer);
    // The three unload steps, in order; each does nothing when not needed.
    void UnloadDereference();
    void UnloadCollections();
    void UnloadDevault();
    void Unload();
    // Data part, attribute bytes and object storage: the slot a transient vault needs.
    unsigned GetFootprint() const { return mObjectStorageSize + mDataSize + mAttribBytes; }
    unsigned GetAttribBytes() const { return mAttribBytes; }
    unsigned GetCollectionCount() const { return mCollectionCount; }
    // Object storage sizing (start-up): one instance more of padded bytes.
    void AddObjectStorage(unsigned bytes) { mObjectStorageSize += bytes, ++mObjectCount; }
    // Rounds the storage to 16 and adds the block header room; a resident
    // vault gets its storage from the pooled heap now.
    void FinalizePreloading();

    // Builds the block at the start of the storage; false when the vault is
    // not loaded, has no storage or its instances do not fit.
    bool CreateGameplayObjects();
    void DestroyGameplayObjects();
    GObjectBlock* GetObjectBlock() const { return mObjectBlock; }

private:
    Attrib::Vault* mAttribVault = nullptr; // null while not loaded
    const char* mName;                     // in the manager's copy of the names; not owned
    u32 mFlags = 0;
    u32 mDataOffset = 0;                   // from the start of the pack
    u32 mDataSize = 0;                     // rounded up to 16
    u32 mLoadDataOffset = 0;               // the description part
    u32 mLoadDataSize = 0;                 // rounded up to 16
    // The parts' own sizes, as the attribute database is given them: it
    // refuses the padding after a description part's last chunk.
    u32 mDataBytes = 0;
    u32 mLoadDataBytes = 0;
    u8* mResidentData = nullptr;           // the resident vault's data copy; owned
    IAttribAllocator* mAllocator = nullptr; // for a transient vault; owned
    bool mAllocatorIsBlock = false;         // the block allocator (small-block allocator) or a measuring one
    unsigned mAttribBytes = 0;             // what adding the vault allocated, measured at start-up
    u8* mAttribBlock = nullptr;            // inside the slot buffer
    unsigned mObjectStorageSize = 0;
    unsigned mObjectCount = 0;
    unsigned mCollectionCount = 0;
    GObjectBlock* mObjectBlock = nullptr;  // in the storage, while objects exist
    void* mObjectStorage = nullptr;
    bool mOwnsObjectStorage = false;       // the resident vault's, from the pooled heap
    u32 mAssetID = 0;                      // of the ".vlt" name
};
