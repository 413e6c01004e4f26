// Vaults: a data part used in place and a description part of chunks (Vers,
// DepN, PtrN, ExpN, DatN) whose pointer fix-ups are applied to the data and
// whose exports make the database, classes and collections. Vault packs carry
// several vaults. Loading checks every offset, index and count against the
// memory it names; a vault that fails is unloaded again and reported by file,
// part, offset and fault (GetVaultLoadFault).
#pragma once
#include "platform/os_types.h"
#include "sim/attrib/vault_format.h"

namespace Attrib {

class ExportManager;

// Receives the memory of a vault's parts when the vault lets go of them.
class IGarbageCollector {
public:
    virtual ~IGarbageCollector() = default;
    virtual void ReleaseData(u8 flags, u32 key, void* data, unsigned size) = 0;
};

class Vault {
public:
    // Walks the description part's chunks and sets up the blocks: block 0 the
    // description part, then one per dependency and one per exported object.
    // Check Failed() afterwards: a malformed description part leaves no blocks.
    Vault(ExportManager* manager, u32 assetKey, void* description, unsigned size, u8 flags,
          IGarbageCollector* collector, const char* name);
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    void AddRef(u32 key = 0);
    bool Release(u32 key = 0); // true when the vault was destroyed

    const u32* GetDependencyList(unsigned& count) const; // keys of dependencies 1..n-1
    bool IsAssetDependency(unsigned i) const;
    bool ResolveDependency(unsigned i, void* data, unsigned size, u8 flags); // true when block i + 1 was set
    unsigned CountExportInstances(u32 type) const;
    unsigned GetNumDependencies() const { return mNumDependencies; }
    unsigned GetNumResolved() const { return mNumResolved; }

    // Applies the fix-ups and runs the policies; false when the vault was
    // rejected (its objects are then released again by Deinitialize).
    bool Initialize();
    void Clean();
    void Deinitialize();

    bool Export(u32 type, u32 exportKey, void* data, unsigned size);
    void ClearExport(u32 exportKey);
    int FindExportID(u32 exportKey) const;
    void* GetExportData(int index) const;
    unsigned GetNumExports() const { return mNumExports; }

    u32 GetVersion(unsigned i) const { return mVersion[i & 1]; }
    unsigned GetRefCount() const { return mRefCount; }
    bool IsInitialized() const { return mInitialized; }
    bool IsDeinitialized() const { return mDeinitialized; }
    const char* GetName() const { return mName; }

    // Load checks, for the policies. HoldsRange: [p, p + bytes) lies inside a
    // set block that stays in memory while the vault is loaded (a dependency
    // block), or, with transient, also inside the description part.
    bool Failed() const { return mFailed; }
    void Fail(const void* at, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    bool HoldsRange(const void* p, u64 bytes, bool transient) const;
    bool HoldsString(const char* s, bool transient) const; // NUL-terminated inside such a block

private:
    struct Block {
        void* mData;
        u32 mSizeFlags; // flags byte in the top 8 bits, size in the low 24
        bool IsSet() const { return mData != nullptr && (mSizeFlags >> 24) != 0; }
        u32 Size() const { return mSizeFlags & kVaultBlockMaxSize; }
        u8 Flags() const { return u8(mSizeFlags >> 24); }
    };

    ~Vault();
    bool WalkChunks(u8* start, unsigned size);
    bool ApplyFixups();
    const Block* BlockHolding(const void* p, u64 bytes, bool transient) const;
    void ReleaseBlock(unsigned i, u32 key);

    u32 mVersion[2];
    u32 mRefCount;
    ExportManager* mManager;
    IGarbageCollector* mCollector;
    u8* mDescription;         // start of the description part
    unsigned mDescriptionSize;
    const u8* mDepChunk;      // payloads, forgotten after initialisation
    unsigned mDepChunkSize;
    const u8* mPtrChunk;
    unsigned mPtrChunkSize;
    const u8* mExpChunk;
    unsigned mExpChunkSize;
    Block* mBlocks;           // dependencies, then exports; from the attribute allocator
    u32* mKeys;               // key of each dependency, then of each recorded export
    unsigned mNumDependencies;
    unsigned mNumResolved;
    unsigned mNumExportEntries;
    unsigned mNumExported;    // blocks reserved for exports
    unsigned mNumExports;     // exports recorded so far
    bool mInitialized;
    bool mDeinitialized;
    bool mFailed;
    char mName[kVaultNameMax + 8]; // the description part's name, for messages
};

// The last load fault ("" when none): file, part, offset and fault.
const char* GetVaultLoadFault();
void ClearVaultLoadFault();

// A vault pack as it lies in memory, converted to platform order once.
struct AttribVaultPackImage {
    VaultPackHeader mHeader;
    // Converts the header and entries to platform order (a no-op here: the
    // pack is little-endian like the host).
    void EndianSwap();
    int GetVaultIndex(const char* name) const; // -1 when none; names checked by the loader first
    const VaultPackEntry* GetEntry(unsigned i) const { return reinterpret_cast<const VaultPackEntry*>(this + 1) + i; }
};

// Loads one vault of a pack image of imageSize bytes. The image must lie
// below 4 GB and stay where it is while the vault uses it (always its
// description part while loading; its data part too unless copied). With
// copyData the data part is copied to the pooled heap (allocFlags) and the
// copy stored in *storeData for the caller to free after the vault is gone.
// fileName only names the pack in fault messages. Null when the vault is
// rejected (see GetVaultLoadFault).
Vault* InitializeSingleAttributeVault(void* image, unsigned imageSize, const char* vaultName, void** storeData,
                                      int allocFlags, bool copyData, const char* fileName = nullptr);

// Registers a vault by its description part's name; a name already loaded
// returns that vault. collectionCount receives the number of collection exports.
Vault* AddVault(const char* name, void* description, unsigned size, unsigned* collectionCount = nullptr);
void RemoveVault(const char* name);
Vault* FindVault(u32 assetKey);

} // namespace Attrib
