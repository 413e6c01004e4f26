// Dependency file and vault registries: sorted arrays from the small-block
// allocator, searched by halving.
#include "sim/attrib/dep_files.h"

#include "foundation/utl/fast_vector.h"
#include "sim/attrib/attrib.h"

namespace {

struct VaultRecord {
    u32 mKey;
    Attrib::Vault* mVault;
};

UTL::FastVector<DepFileRecord>& DepFiles() {
    static UTL::FastVector<DepFileRecord> sFiles;
    return sFiles;
}
UTL::FastVector<VaultRecord>& Vaults() {
    static UTL::FastVector<VaultRecord> sVaults;
    return sVaults;
}

// The first position whose key is not below key.
template <class V>
unsigned LowerBound(const V& v, u32 key) {
    unsigned lo = 0, hi = v.size();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (v[mid].mKey < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

template <class V, class R>
R* InsertSorted(V& v, const R& record) {
    const unsigned at = LowerBound(v, record.mKey);
    v.push_back(record);
    for (unsigned i = v.size() - 1; i > at; --i) v[i] = v[i - 1];
    v[at] = record;
    return &v[at];
}

// An emptied registry gives its array back: a registry with no record holds
// no block of a heap that may go before the program ends (the statics are
// destroyed at exit, after a test's heap has been reset).
template <class V>
void EraseAt(V& v, unsigned at) {
    v.erase(v.begin() + at);
    if (v.empty()) v.clear();
}

} // namespace

void AddDepFile(const char* name, void* data, unsigned size) {
    Attrib::AddDepFileKey(Attrib::StringToAssetID(name), data, size);
}

void RemoveDepFile(const char* name) { Attrib::RemoveDepFileKey(Attrib::StringToAssetID(name)); }

namespace Attrib {

DepFileRecord* FindDepFile(u32 key) {
    UTL::FastVector<DepFileRecord>& files = DepFiles();
    const unsigned at = LowerBound(files, key);
    return at < files.size() && files[at].mKey == key ? &files[at] : nullptr;
}

DepFileRecord* AddDepFileKey(u32 key, void* data, unsigned size) {
    if (DepFileRecord* found = FindDepFile(key)) return found;
    return InsertSorted(DepFiles(), DepFileRecord{key, 0, data, size});
}

bool RemoveDepFileKey(u32 key) {
    UTL::FastVector<DepFileRecord>& files = DepFiles();
    const unsigned at = LowerBound(files, key);
    if (at >= files.size() || files[at].mKey != key || files[at].mRefCount != 0) return false;
    EraseAt(files, at);
    return true;
}

Vault* FindVault(u32 assetKey) {
    UTL::FastVector<VaultRecord>& vaults = Vaults();
    const unsigned at = LowerBound(vaults, assetKey);
    return at < vaults.size() && vaults[at].mKey == assetKey ? vaults[at].mVault : nullptr;
}

void AddVaultRecord(u32 key, Vault* vault) {
    if (FindVault(key) != nullptr) return;
    InsertSorted(Vaults(), VaultRecord{key, vault});
}

void RemoveVaultRecord(u32 key) {
    UTL::FastVector<VaultRecord>& vaults = Vaults();
    const unsigned at = LowerBound(vaults, key);
    if (at < vaults.size() && vaults[at].mKey == key) EraseAt(vaults, at);
}

unsigned GetNumVaultRecords() { return Vaults().size(); }
unsigned GetNumDepFiles() { return DepFiles().size(); }

GarbageCollector TheGarbageCollector;

void GarbageCollector::ReleaseData(u8 flags, u32 key, void*, unsigned) {
    if (flags != 1) return;
    DepFileRecord* record = FindDepFile(key);
    if (record != nullptr && record->mRefCount != 0) --record->mRefCount;
}

} // namespace Attrib
