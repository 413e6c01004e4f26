// The export manager and the database, class and collection policies. Load
// data from a vault is checked before anything is made: every pointer must
// lie inside the vault's memory with room for what is read through it, every
// count must fit the record, and layouts must fit the default area.
#include "sim/attrib/export_policy.h"

#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_internal.h"
#include "sim/attrib/database.h"
#include "sim/attrib/gen_accessor.h"
#include "sim/attrib/vault.h"

#include <cstring>

namespace Attrib {

// These three keys tie a kind of load data to its policy: GetExportPolicies registers each policy
// under the hash of the record's name.
u32 DatabaseLoadDataType() { return StringHash32(kDatabaseLoadDataName); }
u32 ClassLoadDataType() { return StringHash32(kClassLoadDataName); }
u32 CollectionLoadDataType() { return StringHash32(kCollectionLoadDataName); }

// ---- Export manager ----

ExportManager::ExportManager(unsigned capacity) : mPairs{}, mCapacity(capacity), mCount(0) {
    // mPairs has a fixed size, so a larger request is cut down to it.
    if (mCapacity > kMaxPolicies) mCapacity = kMaxPolicies;
}

void ExportManager::AddExportPolicy(u32 type, IExportPolicy* policy) {
    // When the manager is full the policy is dropped without notice, so the capacity given at
    // construction must cover every policy to be added.
    if (mCount < mCapacity) mPairs[mCount++] = Pair{type, policy};
}

void ExportManager::Seal() {
    // Insertion sort by type key: 30, 10, 20 becomes 10, 30, 20 and then 10, 20, 30. Indices
    // change here, so one obtained before Seal may name another policy afterwards.
    for (unsigned i = 1; i < mCount; ++i)
        for (unsigned j = i; j > 0 && mPairs[j].mType < mPairs[j - 1].mType; --j) {
            const Pair t = mPairs[j];
            mPairs[j] = mPairs[j - 1];
            mPairs[j - 1] = t;
        }
}

int ExportManager::GetExportPolicyIndex(u32 type) const {
    // The search is linear and does not depend on the order, so it works before Seal as well. If a
    // type was added twice, the first match is returned.
    for (unsigned i = 0; i < mCount; ++i)
        if (mPairs[i].mType == type) return int(i);
    return -1;
}

IExportPolicy* ExportManager::GetExportPolicy(u32 type) const {
    const int i = GetExportPolicyIndex(type);
    return i < 0 ? nullptr : mPairs[i].mPolicy;
}

IExportPolicy* ExportManager::GetExportPolicyByIndex(unsigned i) const { return i < mCount ? mPairs[i].mPolicy : nullptr; }
u32 ExportManager::GetExportPolicyTypeByIndex(unsigned i) const { return i < mCount ? mPairs[i].mType : 0; }

void ExportManager::PrepareToClean(Vault* vault) const {
    // Each policy is told about the vault in table order, which after Seal follows the type keys
    // and not the order of adding.
    for (unsigned i = 0; i < mCount; ++i) mPairs[i].mPolicy->PrepareToClean(vault);
}

void ExportManager::PrepareToDeinitialize(Vault* vault) const {
    for (unsigned i = 0; i < mCount; ++i) mPairs[i].mPolicy->PrepareToDeinitialize(vault);
}

namespace {

struct RecordCheckEntry {
    u32 mTypeKey;
    // A null check marks a free slot; mTypeKey then means nothing.
    RecordLoadCheck mCheck;
};
// Filled by static installers before any vault loads; read while loading.
RecordCheckEntry sRecordChecks[kMaxRecordLoadChecks];

// Runs the record check of typeKey on a value, if the type has one.
bool RecordUsable(Vault& vault, u32 typeKey, const void* value) {
    // A null value has nothing to examine and passes, so callers that need a value must test for
    // null themselves.
    if (value == nullptr) return true;
    // Free slots are skipped by their null check, and a type without a registered check passes.
    for (const RecordCheckEntry& c : sRecordChecks)
        if (c.mCheck != nullptr && c.mTypeKey == typeKey) return c.mCheck(vault, value);
    return true;
}

// The low two bits must be zero: 0x1004 passes, 0x1006 does not. Null passes too, so it has to be
// tested separately.
bool Aligned4(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Walks every class of the database; f(class).
template <class F>
void ForEachClass(F f) {
    Database* db = Database::Get();
    if (db == nullptr) return;
    // The walk finds its place again from the key k, and key 0 ends it. f may release a class,
    // since that only queues it, but taking the class out of the table would cut the walk short.
    for (Key k = db->GetFirstClass(); k != 0; k = db->GetNextClass(k))
        if (Class* c = db->GetClass(k)) f(*c);
}

template <class F>
void ForEachCollection(const Class& cls, F f) {
    const CollectionTable& t = cls.GetCollectionTable();
    // The walk goes by slot: -1 starts before slot 0, and an index of Slots() or more means no
    // used slot is left.
    for (unsigned i = t.GetNextValidIndex(-1); i < t.Slots(); i = t.GetNextValidIndex(int(i))) f(*t.GetNode(i).mValue);
}

// Storage an array header claims, or 0 when the header is inconsistent.
u64 ArrayExtent(const Array& a) {
    // A return of 0 stands for a bad header, which CheckArray refuses. A good one has at least its
    // header's size, so the two cannot be confused.
    if (a.GetCount() > a.GetCapacity()) return 0;
    // The aligned flag must be set exactly when elements have 16 bytes or more; otherwise the
    // header size would not match the place where the elements start.
    if (a.IsAligned() != (a.GetElementSize() >= 16)) return 0;
    // The product is formed in 64 bits so that a huge capacity from the data cannot wrap round to
    // a small extent and pass the range test.
    return u64(a.HeaderSize()) + u64(a.GetCapacity()) * a.GetSlotSize();
}

// The bytes at offset of a layout block of layoutSize that a definition uses.
u64 DefinitionExtent(const Definition& d) {
    const u32 typeSize = TypeDescOf(d.mType).mSize;
    if (!d.IsArray()) {
        const ITypeHandler* h = Internal::HandlerOfKey(d.mType);
        // The largest of three sizes is taken, since each may be used on the field: a definition
        // of 4 bytes, a type of 8 and a handler record of 12 need 12.
        u64 size = d.mSize > typeSize ? d.mSize : typeSize;
        if (h && h->RecordSize() > size) size = h->RecordSize();
        return size;
    }
    // A type of size 0 is counted with 4-byte slots, so its array still takes up room for its
    // elements.
    const unsigned slot = typeSize ? typeSize : 4;
    // The space depends on the declared maximum count, not on how many elements are in use. The
    // header is the larger aligned one from 16-byte elements on.
    return u64(typeSize >= 16 ? kArrayAlignedHeaderSize : kArrayHeaderSize) + u64(d.mMaxCount) * slot;
}

// Checks a handled value (or each element of an array) holds no cached state.
bool HandledClean(const ITypeHandler* h, bool isArray, const void* value) {
    if (h == nullptr) return true;
    bool clean = true;
    // Each handled element is visited and a single one with cached state decides the result. The
    // cast only suits the walker's signature; the callback just asks IsClean.
    Internal::ForEachHandled(h, isArray, const_cast<void*>(value), [&clean](const ITypeHandler* handler, void* e) {
        if (!handler->IsClean(e)) clean = false;
    });
    return clean;
}

// ---- Database policy ----

class DatabaseExportPolicy : public IExportPolicy {
public:
    bool IsExported(u32) override { return true; }

    void Initialize(Vault* vault, u32 type, u32 exportKey, const void* data, unsigned size) override {
        if (Database::Get() != nullptr) return; // one database: the first vault to make it wins
        const DatabaseLoadData* d = static_cast<const DatabaseLoadData*>(data);
        // Without a vault there are no bounds to check against, so the load data is used as it
        // comes.
        if (vault && !Check(*vault, d, size)) return;
        Database* db = new Database(*d);
        Database::sThis = db;
        if (vault) {
            // The vault takes a reference to itself for as long as it exports the database;
            // Deinitialize gives it back.
            vault->AddRef();
            vault->Export(type, exportKey, db, 0);
        }
    }

    bool AnyReferences(Vault*) override { return false; }
    bool IsReferenced(Vault* vault, u32, u32 exportKey) override {
        const Database* db = static_cast<const Database*>(vault->GetExportData(vault->FindExportID(exportKey)));
        // The database counts as in use while its table holds a class. An export that has already
        // been cleared gives null and counts as unused.
        return db != nullptr && db->GetNumClasses() != 0;
    }
    void PrepareToClean(Vault*) override {}
    void Clean(Vault*, u32, u32) override {}
    void PrepareToDeinitialize(Vault*) override {}
    void Deinitialize(Vault* vault, u32, u32 exportKey) override {
        // Queued classes and collections are deleted first, while the database is still exported.
        Database::CollectGarbage();
        vault->ClearExport(exportKey);
        // This may be the vault's last reference, so it comes after the final use of vault.
        vault->Release();
        // The mark is set after the pass above, so the database survives this call and goes at the
        // end of a later CollectGarbage.
        gDatabaseSelfDestruct = true;
    }

private:
    static bool Check(Vault& vault, const DatabaseLoadData* d, unsigned size) {
        // This test comes first because the later ones read fields of the record.
        if (size < sizeof(DatabaseLoadData) || !Aligned4(d)) {
            vault.Fail(d, "database load data of %u bytes is too small or misaligned", size);
            return false;
        }
        // Dividing the remaining bytes avoids a product that could wrap. With 10 bytes after the
        // header there is room for 2 sizes, so a count of 3 is refused.
        if (d->mNumTypes > (size - sizeof(DatabaseLoadData)) / 4) {
            vault.Fail(d, "type count %u exceeds the %u bytes of load data", d->mNumTypes, size);
            return false;
        }
        if (d->mNumClasses > CollectionTable::kMaxSlots) {
            vault.Fail(d, "class count %u exceeds %u", d->mNumClasses, CollectionTable::kMaxSlots);
            return false;
        }
        const char* name = d->mTypeNames.Get();
        for (u32 i = 0; i < d->mNumTypes; ++i) {
            // Each name must be known to end inside the data before it is hashed here and measured
            // by strlen below; the position of the next name depends on that length.
            if (!vault.HoldsString(name, false)) {
                vault.Fail(&d->mTypeNames, "type name %u lies outside the vault's data", i);
                return false;
            }
            const u32 typeSize = d->TypeSizes()[i];
            const ITypeHandler* h = TypeDesc::Lookup(StringHash32(name));
            // A handler works on records of its own fixed size, so a type that has one must
            // declare exactly that size. Other types may have any size up to 0xFFFF.
            if (typeSize > 0xFFFF || (h && typeSize != h->RecordSize())) {
                vault.Fail(&d->TypeSizes()[i], "type %s has size %u", name, typeSize);
                return false;
            }
            name += std::strlen(name) + 1;
        }
        return true;
    }
};

// ---- Class policy ----

class ClassExportPolicy : public IExportPolicy {
public:
    bool IsExported(u32) override { return false; }

    void Initialize(Vault* vault, u32, u32, const void* data, unsigned size) override {
        Database* db = Database::Get();
        const ClassLoadData* d = static_cast<const ClassLoadData*>(data);
        if (db == nullptr) return;
        if (vault && !Check(*vault, d, size)) return;
        if (db->GetClass(d->mKey) != nullptr) return; // the first vault to load a class wins
        // Check makes the same test, but it does not run when there is no vault.
        if (d->mLayoutSize > kDefaultDataAreaSize) {
            // Unbound readers point at the default area: a larger layout would be read past its end.
            OSReport("attribute class 0x%08x refused: layout of %u bytes exceeds the default area\n", d->mKey,
                     d->mLayoutSize);
            return;
        }
        // The static record is written only after the tests above, so a second vault bringing the
        // same class does not overwrite the values in use.
        CopyStatic(*d);
        // Only the low byte of the rotation is used: 0x105 gives 5.
        Class* cls = new Class(d->mKey, d->mTableSlots, d->mTableRotation & 0xFF, d->mNumCollections, d->mLayoutSize,
                               d->mNumDefinitions, d->mDefinitions.Get(), vault);
        // A class that the table refused is known to nobody else, so it is deleted at once instead
        // of going through the garbage bag.
        if (!db->AddClass(cls)) cls->Delete();
    }

    bool AnyReferences(Vault* vault) override {
        bool any = false;
        // One reference belongs to the creation of the class and is dropped in
        // PrepareToDeinitialize. A count of 2 or more means that something else still uses it.
        ForEachClass([&](Class& c) { any |= c.GetSource() == vault && c.GetRefCount() >= 2; });
        return any;
    }
    bool IsReferenced(Vault*, u32, u32) override { return false; }

    void PrepareToClean(Vault*) override {
        // This covers every class with a registered static record, whichever vault the class came
        // from.
        ForEachClass([](Class& c) {
            const ClassStaticDesc* s = ClassStaticDesc::GetStatic(c.GetKey());
            if (s == nullptr) return;
            CleanStatic(c.GetDefinitions(), c.GetNumDefinitions(), *s);
        });
    }
    void Clean(Vault*, u32, u32) override {}
    void PrepareToDeinitialize(Vault* vault) override {
        ForEachClass([vault](Class& c) {
            // This drops the creation reference. A class that reaches 0 is queued and not deleted
            // here, so the walk over the classes stays valid.
            if (c.GetSource() == vault) c.Release();
        });
    }
    void Deinitialize(Vault*, u32, u32) override {}

private:
    // Cleans the handled static fields that lie inside the registered record.
    static void CleanStatic(const Definition* defs, unsigned count, const ClassStaticDesc& s) {
        for (unsigned i = 0; i < count; ++i) {
            const Definition& d = defs[i];
            const ITypeHandler* h = Internal::HandlerOfKey(d.mType);
            if (!d.IsStatic() || h == nullptr) continue;
            // A field that runs past the registered record is skipped: offset 12 with 8 bytes ends
            // at 20, beyond a record of 16. The sum is 64-bit so that a large offset cannot wrap.
            if (u64(d.mOffset) + DefinitionExtent(d) > s.mSize) continue;
            Internal::ForEachHandled(h, d.IsArray(), static_cast<u8*>(s.mStatic) + d.mOffset,
                                     [](const ITypeHandler* handler, void* e) { handler->Clean(e); });
        }
    }

    static void CopyStatic(const ClassLoadData& d) {
        const ClassStaticDesc* s = ClassStaticDesc::GetStatic(d.mKey);
        // Without a registered record there is nowhere to copy to, and without data the record
        // keeps its present values.
        if (s == nullptr || d.mStaticSize == 0 || d.mStaticData.Get() == nullptr) return;
        // What the record holds now is dropped before the file's bytes replace it.
        CleanStatic(d.mDefinitions.Get(), d.mNumDefinitions, *s);
        // The shorter size wins: 48 bytes of data fill a record of 32, while 16 bytes leave its
        // second half as it was.
        std::memcpy(s->mStatic, d.mStaticData.Get(), d.mStaticSize < s->mSize ? d.mStaticSize : s->mSize);
    }

    static bool Check(Vault& vault, const ClassLoadData* d, unsigned size) {
        if (size < sizeof(ClassLoadData) || !Aligned4(d)) {
            vault.Fail(d, "class load data of %u bytes is too small or misaligned", size);
            return false;
        }
        // Key 0 is what GetNextClass returns at the end, so a class with that key would stop every
        // walk over the classes.
        if (d->mKey == 0) {
            vault.Fail(d, "class key 0 names no class");
            return false;
        }
        const Definition* defs = d->mDefinitions.Get();
        // A definition takes 16 bytes, and the total is computed in 64 bits. With a count of 0 the
        // pointer is not looked at, so it may be null.
        if (d->mNumDefinitions > 0xFFFF ||
            (d->mNumDefinitions != 0 && (!Aligned4(defs) || !vault.HoldsRange(defs, u64(d->mNumDefinitions) * 16, false)))) {
            vault.Fail(&d->mDefinitions, "%u definitions of class 0x%08x lie outside the vault's data",
                       d->mNumDefinitions, d->mKey);
            return false;
        }
        if (d->mLayoutSize > kDefaultDataAreaSize) {
            vault.Fail(&d->mLayoutSize, "class 0x%08x layout of %u bytes exceeds the default area of %u", d->mKey,
                       d->mLayoutSize, kDefaultDataAreaSize);
            return false;
        }
        // The class's accessor reads up to its own required size, so a shorter layout block would
        // be read past its end.
        if (Gen::LayoutRequirement::For(d->mKey) > d->mLayoutSize) {
            vault.Fail(&d->mLayoutSize, "class 0x%08x layout of %u bytes is smaller than its accessor's %u", d->mKey,
                       d->mLayoutSize, Gen::LayoutRequirement::For(d->mKey));
            return false;
        }
        for (u32 i = 0; i < d->mNumDefinitions; ++i) {
            // Values are made and copied with the definition's size, and handled with the type's.
            const Definition& def = defs[i];
            // Lookups search the definitions by key: a repeated or out-of-order
            // key would find another field than the class table points at.
            if (i > 0 && def.mKey <= defs[i - 1].mKey) {
                // Equal keys fail as well as descending ones: in 5, 9, 9 the third definition is
                // refused.
                vault.Fail(&def, "field 0x%08x of class 0x%08x is not in ascending key order", def.mKey, d->mKey);
                return false;
            }
            const u32 typeSize = TypeDescOf(def.mType).mSize;
            // A size of 0 means that the type table has no size for this type, so there is nothing
            // to compare with.
            if (typeSize != 0 && def.mSize != typeSize) {
                vault.Fail(&def, "field 0x%08x of %u bytes differs from its type's %u", def.mKey, def.mSize, typeSize);
                return false;
            }
            // A field lives in one place: the class table would take a static one for a layout field.
            if (def.IsStatic() && def.InLayout()) {
                vault.Fail(&def, "field 0x%08x is flagged both static and in the layout", def.mKey);
                return false;
            }
            // Fields outside the layout have no layout offset to test; static ones are looked at
            // further down against the static record.
            if (!def.InLayout() || def.IsStatic()) continue;
            // Array headers and handled values are accessed as words, so their offsets must be
            // multiples of 4. Plain values may lie at any offset.
            const bool wordAligned = def.IsArray() || Internal::HandlerOfKey(def.mType) != nullptr;
            // The end of the field may touch the end of the layout but not pass it: in 32 bytes, a
            // field of 8 fits at offset 24 and fails at 28.
            if (u64(def.mOffset) + DefinitionExtent(def) > d->mLayoutSize || (wordAligned && (def.mOffset & 3) != 0)) {
                vault.Fail(&def, "field 0x%08x at %u does not fit the layout of %u bytes", def.mKey, def.mOffset,
                           d->mLayoutSize);
                return false;
            }
        }
        if (d->mStaticSize != 0 && d->mStaticData.Get() != nullptr) {
            if (!vault.HoldsRange(d->mStaticData.Get(), d->mStaticSize, true)) {
                vault.Fail(&d->mStaticData, "static record of %u bytes lies outside the vault", d->mStaticSize);
                return false;
            }
            if (const ClassStaticDesc* s = ClassStaticDesc::GetStatic(d->mKey)) {
                // This is the same length that CopyStatic will copy, so just the bytes that reach
                // the live record are judged.
                const u32 copied = d->mStaticSize < s->mSize ? d->mStaticSize : s->mSize;
                for (u32 i = 0; i < d->mNumDefinitions; ++i) {
                    const Definition& def = defs[i];
                    const ITypeHandler* h = Internal::HandlerOfKey(def.mType);
                    // A handled field that is not copied in full is left out of the test, because
                    // its bytes may end before the handler's record does.
                    if (!def.IsStatic() || h == nullptr || u64(def.mOffset) + DefinitionExtent(def) > copied) continue;
                    // The file's own bytes are tested, before CopyStatic puts them over the live
                    // record. A cached reference in them would later be released without ever
                    // having been counted.
                    if (!HandledClean(h, def.IsArray(), static_cast<const u8*>(d->mStaticData.Get()) + def.mOffset)) {
                        vault.Fail(d->mStaticData.Get(), "static field 0x%08x holds a cached reference", def.mKey);
                        return false;
                    }
                }
            }
        }
        return true;
    }
};

// ---- Collection policy ----

class CollectionExportPolicy : public IExportPolicy {
public:
    bool IsExported(u32) override { return false; }

    void Initialize(Vault* vault, u32, u32, const void* data, unsigned size) override {
        Database* db = Database::Get();
        const CollectionLoadData* d = static_cast<const CollectionLoadData*>(data);
        if (db == nullptr) return;
        // Check reads the entry counts from the header, so the header must be known to fit before
        // it is called.
        if (vault && (size < sizeof(CollectionLoadData) || !Aligned4(d))) {
            vault->Fail(d, "collection load data of %u bytes is too small or misaligned", size);
            return;
        }
        Class* cls = db->GetClass(d->mClass);
        if (cls == nullptr || cls->GetCollection(d->mKey) != nullptr) return; // no class, or the first one wins
        // The parent is looked up in the same class and must already be loaded, so a parent has to
        // come before its children.
        Collection* parent = d->mParent ? cls->GetCollection(d->mParent) : nullptr;
        if (vault && !Check(*vault, *cls, d, size, parent)) return;
        // With a vault, Check reports the missing parent. Without one, the collection is just not
        // made.
        if (vault == nullptr && d->mParent != 0 && parent == nullptr) return;
        // A class without a layout gets no block here, even if the data names one; Check ignores
        // the pointer in the same case.
        void* layout = cls->GetLayoutSize() ? d->mLayout.Get() : nullptr;
        Collection* c = new Collection(cls, parent, d->mKey, d->mTableSlots, d->mTableRotation & 0xFF, layout, vault);
        HashMap& table = c->GetTable();
        const u32* types = d->Types();
        const CollectionEntry* entries = d->Entries();
        for (u32 i = 0; i < d->mNumEntries; ++i) {
            const CollectionEntry& e = entries[i];
            // Check has already refused an index out of range, but data without a vault has not
            // been through it, so such an entry gets type key 0 instead of a read past the list.
            const u32 typeKey = e.mTypeIndex < d->mNumTypes ? types[e.mTypeIndex] : 0;
            // The kEntryInUse bit is masked out, so the table does not receive it from the data.
            table.Add(e.mKey, typeKey, e.mValue, u8(e.mFlags & ~kEntryInUse), true);
        }
        // This walks the finished table, so it has to come after all entries were added.
        SetArrayTypes(*c);
    }

    bool AnyReferences(Vault* vault) override {
        bool any = false;
        ForEachClass([&](Class& cls) {
            // As with classes, the first reference is the one from creation, so 2 or more means
            // that an instance, a child or other code still holds the collection.
            ForEachCollection(cls, [&](Collection& c) { any |= c.GetSource() == vault && c.GetRefCount() >= 2; });
        });
        return any;
    }
    bool IsReferenced(Vault*, u32, u32) override { return false; }

    void PrepareToClean(Vault* vault) override {
        ForEachClass([vault](Class& cls) {
            ForEachCollection(cls, [vault](Collection& c) {
                if (c.GetSource() == vault) c.Clean();
            });
        });
    }
    void Clean(Vault*, u32, u32) override {}
    void PrepareToDeinitialize(Vault* vault) override {
        ForEachClass([vault](Class& cls) {
            ForEachCollection(cls, [vault](Collection& c) {
                // Clean runs on every collection, including those of other vaults, while only this
                // vault's own ones lose their creation reference. Release merely queues a
                // collection, so the table can still be walked.
                c.Clean();
                if (c.GetSource() == vault) c.Release();
            });
        });
    }
    void Deinitialize(Vault*, u32, u32) override {}

private:
    // Arrays in vault data get the run-time index of their attribute's type.
    static void SetArrayTypes(Collection& c) {
        // Arrays are reached in two ways: through the collection's own entries, and through the
        // class table's fields, which need the collection's layout block. Without a block the
        // second table is left out.
        const HashMap* tables[2] = {&c.GetTable(), c.GetLayout() ? &c.GetClass()->GetTable() : nullptr};
        for (const HashMap* t : tables) {
            if (t == nullptr) continue;
            for (unsigned i = t->GetNextValidIndex(-1); i < t->Slots(); i = t->GetNextValidIndex(int(i))) {
                const HashMap::Node* n = t->GetNode(i);
                if (!n->IsArray()) continue;
                // An own entry takes the place of the class field with the same key, and its array
                // was already handled in the first round.
                if (t != &c.GetTable() && c.GetTable().Find(n->mKey) != nullptr) continue; // overridden
                if (Array* a = static_cast<Array*>(n->GetPointer(c.GetLayout(), c.GetClass()->GetStaticBlock())))
                    a->SetTypeIndex(n->mTypeIndex);
            }
        }
    }

    // An array header of typeKey at p, with room inside [p, limit) when limit
    // is given (a layout block) or inside the vault's data otherwise.
    // field: where the array is referred to from, named in a fault.
    static bool CheckArray(Vault& vault, const void* p, const u8* limit, u32 typeKey, const char* where, u32 key,
                           const void* field) {
        const TypeDesc& desc = TypeDescOf(typeKey);
        const Array* a = static_cast<const Array*>(p);
        // Only the header is tested at first. The full extent depends on the capacity stored in
        // it, which may be read only once the header is known to lie in bounds.
        const bool headerFits = limit ? static_cast<const u8*>(p) + sizeof(Array) <= limit
                                      : vault.HoldsRange(p, sizeof(Array), false);
        if (p == nullptr || !Aligned4(p) || !headerFits) {
            vault.Fail(field, "array of %s attribute 0x%08x lies outside its memory", where, key);
            return false;
        }
        const u64 extent = ArrayExtent(*a);
        const bool fits = limit ? u64(limit - static_cast<const u8*>(p)) >= extent : vault.HoldsRange(p, extent, false);
        // An extent of 0 is ArrayExtent's sign for a bad header. The element size must equal the
        // type's, since elements are later read and copied by that size.
        if (extent == 0 || !fits || a->GetElementSize() != desc.mSize) {
            vault.Fail(field, "array of %s attribute 0x%08x (capacity %u, count %u, element %u bytes) is malformed", where,
                       key, a->GetCapacity(), a->GetCount(), a->GetElementSize());
            return false;
        }
        const ITypeHandler* h = desc.mHandler;
        for (unsigned i = 0; i < a->GetCount(); ++i) {
            if (a->IsPointerElements()) {
                // With pointer elements the extent covers just the slots; the records lie
                // elsewhere, so each is tested before the handler reads it. Null records are
                // allowed.
                const void* record = a->GetData(i);
                const u64 bytes = h ? h->RecordSize() : 1;
                if (record != nullptr && !vault.HoldsRange(record, bytes, false)) {
                    vault.Fail(a->Slot(i), "element %u of attribute 0x%08x lies outside the vault", i, key);
                    return false;
                }
            }
            const void* e = a->GetData(i);
            if (h && e && !h->IsClean(e)) {
                vault.Fail(e, "element %u of attribute 0x%08x holds a cached reference", i, key);
                return false;
            }
            // The type's own check runs last, after the element's place and state have been
            // accepted. It receives the vault, so it can report the fault itself.
            if (!RecordUsable(vault, typeKey, e)) return false;
        }
        return true;
    }

    static bool Check(Vault& vault, const Class& cls, const CollectionLoadData* d, unsigned size, const Collection* parent) {
        // A type key takes 4 bytes and an entry 12: 2 types and 3 entries need 44 bytes on top of
        // the header. The sum is 64-bit, so large counts cannot wrap.
        const u64 needed = CollectionLoadData::SizeFor(0, 0) + 4 * u64(d->mNumTypes) + 12 * u64(d->mNumEntries);
        if (needed > size) {
            vault.Fail(&d->mNumEntries, "%u types and %u entries exceed the %u bytes of collection load data",
                       d->mNumTypes, d->mNumEntries, size);
            return false;
        }
        // In mParent, 0 stands for no parent, so a collection with key 0 could never be named as
        // one.
        if (d->mKey == 0) {
            vault.Fail(d, "collection key 0 names no collection");
            return false;
        }
        if (d->mTableSlots > HashMap::kMaxSlots) {
            vault.Fail(&d->mTableSlots, "table of %u slots exceeds %u", d->mTableSlots, HashMap::kMaxSlots);
            return false;
        }
        if (d->mParent != 0 && parent == nullptr) {
            vault.Fail(&d->mParent, "parent collection 0x%08x of 0x%08x is not loaded", d->mParent, d->mKey);
            return false;
        }
        const unsigned layoutSize = cls.GetLayoutSize();
        const u8* layout = static_cast<const u8*>(d->mLayout.Get());
        if (layoutSize == 0) layout = nullptr;
        if (layout && (!Aligned4(layout) || !vault.HoldsRange(layout, layoutSize, false))) {
            vault.Fail(&d->mLayout, "layout block of %u bytes lies outside the vault's data", layoutSize);
            return false;
        }
        // The fields are found through the class's definitions, whose offsets were tested when the
        // class was loaded. What remains is their contents in this block.
        if (layout) {
            for (unsigned i = 0; i < cls.GetNumDefinitions(); ++i) {
                const Definition& def = cls.GetDefinitions()[i];
                if (!def.InLayout() || def.IsStatic()) continue;
                const u8* field = layout + def.mOffset;
                if (def.IsArray()) {
                    // The class check used the declared maximum count, but the header in the block
                    // states its own capacity, so the array is measured again up to the end of the
                    // block.
                    if (!CheckArray(vault, field, layout + layoutSize, def.mType, "layout", def.mKey, field)) return false;
                } else if (!HandledClean(Internal::HandlerOfKey(def.mType), false, field)) {
                    vault.Fail(field, "layout field 0x%08x holds a cached reference", def.mKey);
                    return false;
                } else if (!RecordUsable(vault, def.mType, field)) {
                    return false;
                }
            }
        }
        const u32* types = d->Types();
        const CollectionEntry* entries = d->Entries();
        for (u32 i = 0; i < d->mNumEntries; ++i) {
            const CollectionEntry& e = entries[i];
            // The index is tested before the CheckEntry call below uses it to read the type list.
            if (e.mTypeIndex >= d->mNumTypes) {
                vault.Fail(&e, "entry 0x%08x has type index %u of %u types", e.mKey, e.mTypeIndex, d->mNumTypes);
                return false;
            }
            if (!CheckEntry(vault, e, types[e.mTypeIndex], layout, layoutSize)) return false;
        }
        return true;
    }

    static bool CheckEntry(Vault& vault, const CollectionEntry& e, u32 typeKey, const u8* layout, unsigned layoutSize) {
        const u8 flags = e.mFlags;
        const TypeDesc& desc = TypeDescOf(typeKey);
        const ITypeHandler* h = desc.mHandler;
        // Owned blocks come from the allocator, never from data; static blocks do not exist here.
        if ((flags & (kEntryOwned | kEntryStatic)) != 0 || ((flags & kEntryInline) && (flags & (kEntryArray | kEntryLayout)))) {
            vault.Fail(&e, "entry 0x%08x has flags 0x%02x", e.mKey, flags);
            return false;
        }
        const bool isArray = (flags & kEntryArray) != 0;
        if (flags & kEntryInline) {
            // An inline value lives in the 4-byte word itself, so a larger type cannot be stored
            // that way. There is no address to follow, so a fitting one is accepted at once.
            if (desc.mSize > 4) {
                vault.Fail(&e, "inline entry 0x%08x of a %u-byte type", e.mKey, desc.mSize);
                return false;
            }
            return true;
        }
        if (flags & kEntryLayout) {
            // For a layout entry the word is an offset into the block, not an address. It is
            // widened so that adding the size cannot wrap.
            const u64 offset = e.mValue;
            const bool wordAligned = isArray || h != nullptr;
            if (layout == nullptr || (wordAligned && (offset & 3) != 0) ||
                offset + (isArray ? sizeof(Array) : desc.mSize) > layoutSize) {
                vault.Fail(&e, "layout entry 0x%08x at %u does not fit the layout of %u bytes", e.mKey, e.mValue,
                           layoutSize);
                return false;
            }
            const u8* p = layout + offset;
            // At this point only the array's header is known to fit; CheckArray measures the
            // elements up to the end of the block.
            if (isArray) return CheckArray(vault, p, layout + layoutSize, typeKey, "entry", e.mKey, &e);
            if (!HandledClean(h, false, p)) {
                vault.Fail(p, "entry 0x%08x holds a cached reference", e.mKey);
                return false;
            }
            return RecordUsable(vault, typeKey, p);
        }
        Ptr32<const void> slot;
        // For the remaining entries the word is a stored pointer, and Ptr32 turns it into an
        // address.
        slot.SetRaw(e.mValue);
        const void* p = slot.Get();
        // A null limit makes CheckArray test against the vault's data, because this array does not
        // lie in the layout block.
        if (isArray) return CheckArray(vault, p, nullptr, typeKey, "entry", e.mKey, &e);
        // A type of size 0 must still point at one byte inside the data. Alignment is asked for
        // from 4 bytes on, so shorter values may lie anywhere.
        if (!vault.HoldsRange(p, desc.mSize ? desc.mSize : 1, false) || (desc.mSize >= 4 && !Aligned4(p))) {
            vault.Fail(&e, "value of entry 0x%08x lies outside the vault's data", e.mKey);
            return false;
        }
        if (!HandledClean(h, false, p)) {
            vault.Fail(p, "entry 0x%08x holds a cached reference", e.mKey);
            return false;
        }
        // The type's own check reads the value, so it comes after the range, alignment and handler
        // tests.
        return RecordUsable(vault, typeKey, p);
    }
};

} // namespace

bool SetRecordLoadCheck(u32 typeKey, RecordLoadCheck check) {
    RecordCheckEntry* free = nullptr;
    for (RecordCheckEntry& c : sRecordChecks) {
        if (c.mCheck != nullptr && c.mTypeKey == typeKey) {
            // Setting a null check here frees the slot, because a null mCheck is what marks it as
            // free.
            c.mCheck = check;
            return true;
        }
        // The first free slot is only remembered while the scan goes on. Taking it at once could
        // register a type twice when its present entry lies further along.
        if (c.mCheck == nullptr && free == nullptr) free = &c;
    }
    // Removing a check that was never set succeeds without any change.
    if (check == nullptr) return true;
    // The table has a fixed size; false tells the installer that its check was not registered.
    if (free == nullptr) return false;
    *free = {typeKey, check};
    return true;
}

ExportManager* Database::GetExportPolicies() {
    // Made once, on first use, and kept for the whole run.
    static DatabaseExportPolicy sDatabasePolicy;
    static ClassExportPolicy sClassPolicy;
    static CollectionExportPolicy sCollectionPolicy;
    static ExportManager* sManager = [] {
        // The capacity matches the three policies added below. A fourth would be dropped by
        // AddExportPolicy unless this number is raised too.
        static ExportManager manager(3);
        manager.AddExportPolicy(DatabaseLoadDataType(), &sDatabasePolicy);
        manager.AddExportPolicy(ClassLoadDataType(), &sClassPolicy);
        manager.AddExportPolicy(CollectionLoadDataType(), &sCollectionPolicy);
        // Sealing comes after the last addition and before the manager is handed out, so callers
        // see just the final indices.
        manager.Seal();
        return &manager;
    }();
    return sManager;
}

} // namespace Attrib
