// Export policies turn a vault's exports into database objects and release
// them again when the vault is unloaded: one policy per export type, found
// through the export manager. The database, class and collection policies
// are the system's three.
#pragma once
#include "platform/os_types.h"

namespace Attrib {

class Vault;

class IExportPolicy {
public:
    virtual ~IExportPolicy() = default;
    virtual bool IsExported(u32 type) = 0;
    // Makes the object. Load data that cannot be used safely fails the vault
    // (Vault::Fail) and makes nothing; a null vault means trusted in-memory data.
    virtual void Initialize(Vault* vault, u32 type, u32 exportKey, const void* data, unsigned size) = 0;
    virtual bool AnyReferences(Vault* vault) = 0;
    virtual bool IsReferenced(Vault* vault, u32 type, u32 exportKey) = 0;
    virtual void PrepareToClean(Vault* vault) = 0;
    virtual void Clean(Vault* vault, u32 type, u32 exportKey) = 0;
    virtual void PrepareToDeinitialize(Vault* vault) = 0;
    virtual void Deinitialize(Vault* vault, u32 type, u32 exportKey) = 0;
};

class ExportManager {
public:
    static constexpr unsigned kMaxPolicies = 8;

    explicit ExportManager(unsigned capacity);
    // Appends; the caller keeps within the capacity (beyond it the pair is dropped).
    void AddExportPolicy(u32 type, IExportPolicy* policy);
    void Seal(); // sorts by type key, ascending unsigned

    IExportPolicy* GetExportPolicy(u32 type) const;
    int GetExportPolicyIndex(u32 type) const;
    IExportPolicy* GetExportPolicyByIndex(unsigned i) const;
    u32 GetExportPolicyTypeByIndex(unsigned i) const;
    unsigned GetNumPolicies() const { return mCount; }
    void PrepareToClean(Vault* vault) const;
    void PrepareToDeinitialize(Vault* vault) const;

private:
    struct Pair {
        u32 mType;
        IExportPolicy* mPolicy;
    };
    Pair mPairs[kMaxPolicies];
    unsigned mCapacity;
    unsigned mCount;
};

// A load check for a plain record type whose layout only its owner knows
// (such as a count and a pointer into the vault's data): run on every value
// and array element of that type in a loaded collection. It fails the vault
// itself (Vault::Fail) and returns false when the record cannot be used safely.
using RecordLoadCheck = bool (*)(Vault& vault, const void* record);
inline constexpr unsigned kMaxRecordLoadChecks = 8;
// Installs (or, with a null check, removes) the check of a record type;
// false when all kMaxRecordLoadChecks places are taken.
bool SetRecordLoadCheck(u32 typeKey, RecordLoadCheck check);

// The export type keys, from the load-data type names.
u32 DatabaseLoadDataType();
u32 ClassLoadDataType();
u32 CollectionLoadDataType();

} // namespace Attrib
