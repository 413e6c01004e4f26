// One vault of the gameplay pack as the manager keeps it. So far what the
// object blocks need: the loaded attribute vault and the object storage that
// holds the vault's runtime instances while gameplay runs.
#pragma once
#include "platform/os_types.h"

namespace Attrib {
class Vault;
}
class GObjectBlock;

class GVault {
public:
    explicit GVault(const char* name = "") : mName(name) {}
    ~GVault();
    GVault(const GVault&) = delete;
    GVault& operator=(const GVault&) = delete;

    const char* GetName() const { return mName; }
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

    // Builds the block at the start of the storage; false when the vault is
    // not loaded, has no storage or its instances do not fit.
    bool CreateGameplayObjects();
    void DestroyGameplayObjects();
    GObjectBlock* GetObjectBlock() const { return mObjectBlock; }

private:
    Attrib::Vault* mAttribVault = nullptr; // null while not loaded
    const char* mName;                     // not owned
    unsigned mObjectStorageSize = 0;
    unsigned mObjectCount = 0;
    GObjectBlock* mObjectBlock = nullptr;  // in the storage, while objects exist
    void* mObjectStorage = nullptr;
};
