// The start-up code's registries that vault loading fills: loaded files by
// asset key with a reference count (the dependency file registry), loaded
// vaults by the key of their description part's name, and the garbage
// collector that vaults hand their parts back to. Kept ordered by key.
#pragma once
#include "platform/os_types.h"
#include "sim/attrib/vault.h"

struct DepFileRecord {
    u32 mKey;
    u32 mRefCount;
    void* mData;
    u32 mSize;
};

// A new record {0, data, size} under the key of name; an existing one stays as it was.
void AddDepFile(const char* name, void* data, unsigned size);
// Removes the record when its count is 0; a counted or unknown name is left alone.
void RemoveDepFile(const char* name);

namespace Attrib {

DepFileRecord* FindDepFile(u32 key);
// As AddDepFile by key; returns the record (new or existing).
DepFileRecord* AddDepFileKey(u32 key, void* data, unsigned size);
bool RemoveDepFileKey(u32 key);

void AddVaultRecord(u32 key, Vault* vault);
void RemoveVaultRecord(u32 key);
unsigned GetNumVaultRecords();
unsigned GetNumDepFiles();

// ReleaseData with flags 1 lowers the count of the record with that key;
// other flags do nothing. It never frees memory.
class GarbageCollector : public IGarbageCollector {
public:
    void ReleaseData(u8 flags, u32 key, void* data, unsigned size) override;
};
extern GarbageCollector TheGarbageCollector;

} // namespace Attrib
