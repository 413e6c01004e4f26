// Attribute classes: definitions, the class table of keyed layout fields, the
// collection table and layout blocks.
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/attrib_internal.h"
#include "sim/attrib/database.h"
#include "sim/attrib/vault.h"

#include <cstring>

namespace Attrib {

// Builds an attribute class from its definitions, finds definitions by key, and manages its
// collections and the layout blocks they use. The constructor enters the keyed layout fields in
// mTable, whose reference count also serves as that of the class. Collections take a reference on
// the class when built and register through AddCollection, so the class outlives them. When the
// last reference goes, Release hands the class to the database, and the destructor later
// unregisters it and lets go of the source vault.
void* TablePolicy::Alloc(unsigned bytes) { return Attrib::Alloc(bytes); }
void TablePolicy::Free(void* p, unsigned bytes) { Attrib::Free(p, bytes); }

void* Class::operator new(size_t size) { return Attrib::Alloc(unsigned(size)); }
// The sized form of delete is used because Attrib::Free must be told the size that was allocated.
void Class::operator delete(void* p, size_t size) { Attrib::Free(p, unsigned(size)); }

// The definitions are not copied: they must outlive the class and be sorted by ascending key for
// the binary searches below. Collection slots above kMaxSlots are cut to that limit, and source
// may be null.
Class::Class(Key key, unsigned tableSlots, unsigned tableRotation, unsigned collectionSlots, unsigned layoutSize,
             unsigned numDefinitions, const Definition* definitions, Vault* source)
    : mKey(key),
      mTable(tableSlots, tableRotation, true),
      mCollections(collectionSlots > CollectionTable::kMaxSlots ? CollectionTable::kMaxSlots : collectionSlots),
      mLayoutSize(u16(layoutSize)),
      mNumDefinitions(u16(numDefinitions)),
      mDefinitions(definitions),
      mSource(source),
      mStaticData(nullptr) {
    if (mSource) mSource->AddRef();
    mTable.AddRef(); // the creation reference, dropped when its vault is unloaded
    for (unsigned i = 0; i < mNumDefinitions; ++i) {
        const Definition& d = mDefinitions[i];
        // Unkeyed layout fields stay out of the table, so they are reached by offset only.
        if ((d.mFlags & kDefInLayout) == 0 || (d.mFlags & kDefLayoutUnkeyed) != 0) continue;
        const u8 flags = u8(kEntryLayout | (d.IsArray() ? kEntryArray : 0));
        // The entry stores the field's offset, not an address, so one class table serves the
        // layouts of all collections.
        mTable.Add(d.mKey, d.mType, d.mOffset, flags, true);
    }
}

Class::~Class() {
    // Every collection holds a class reference, so none is left by now; any
    // that is goes with its class.
    while (mCollections.size() != 0) {
        const unsigned i = mCollections.GetNextValidIndex(-1);
        Collection* c = mCollections.GetNode(i).mValue;
        // Taken out of the table before it is deleted, because the collection's destructor
        // searches this table for itself.
        mCollections.RemoveIndex(i);
        c->Delete();
    }
    mCollections.Clear();
    if (Database* db = Database::Get()) db->RemoveClass(this);
    if (mSource) mSource->Release();
}

void Class::Delete() { delete this; }

void Class::Release() const {
    if (!mTable.Release()) return;
    if (Database* db = Database::Get()) db->Delete(this);
}

// Lower-bound search. With keys 10, 20, 30 and key 25, mid 1 moves lo to 2, mid 2 moves hi to 2,
// and index 2 holds 30, so the result is null. For 40, lo ends at 3, which the range check stops.
const Definition* Class::GetDefinition(Key key) const {
    unsigned lo = 0, hi = mNumDefinitions;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (mDefinitions[mid].mKey < key) lo = mid + 1;
        else hi = mid;
    }
    return lo < mNumDefinitions && mDefinitions[lo].mKey == key ? &mDefinitions[lo] : nullptr;
}

// Expects a key that is defined, as returned by GetFirstDefinition or an earlier call: with 10,
// 20, 30, key 10 gives 20 and key 30 gives 0, the end.
Key Class::GetNextDefinition(Key key) const {
    unsigned lo = 0, hi = mNumDefinitions;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (mDefinitions[mid].mKey < key) lo = mid + 1;
        else hi = mid;
    }
    return lo + 1 < mNumDefinitions ? mDefinitions[lo + 1].mKey : 0;
}

Collection* Class::GetCollectionWithDefault(Key key) const {
    if (Collection* c = mCollections.Find(key)) return c;
    return mCollections.Find(kDefaultCollectionKey);
}

Key Class::GetFirstCollection() const { return ScanForValidKey(mCollections, -1); }

Key Class::GetNextCollection(Key key) const {
    const unsigned i = mCollections.FindIndex(key);
    // A key no longer in the table ends the walk, so fetch the next key before removing the
    // current collection.
    if (!mCollections.ValidIndex(i)) return 0;
    return ScanForValidKey(mCollections, int(i));
}

bool Class::AddCollection(Collection* collection) { return mCollections.Add(collection->GetKey(), collection); }

void Class::RemoveCollection(Collection* collection) {
    const unsigned i = mCollections.FindIndex(collection->GetKey());
    // The pointer is compared as well as the key, so a collection cannot remove another one
    // registered under the same key.
    if (mCollections.ValidIndex(i) && mCollections.GetNode(i).mValue == collection) mCollections.RemoveIndex(i);
}

void* Class::AllocLayout() const {
    if (mLayoutSize == 0) return nullptr;
    u8* block = static_cast<u8*>(Attrib::Alloc(mLayoutSize));
    std::memset(block, 0, mLayoutSize);
    for (unsigned i = 0; i < mNumDefinitions; ++i) {
        const Definition& d = mDefinitions[i];
        // Zeroed memory is not yet a usable array: each one needs its header, with count 0 and
        // room for mMaxCount. Static arrays are skipped, as they do not live in this block.
        if (d.IsArray() && d.InLayout() && !d.IsStatic())
            Array::CreateInPlace(block + d.mOffset, d.mType, 0, d.mMaxCount);
    }
    return block;
}

void* Class::CloneLayout(const void* source) const {
    if (source == nullptr) return AllocLayout();
    if (mLayoutSize == 0) return nullptr;
    void* block = Attrib::Alloc(mLayoutSize);
    // A plain byte copy. Values with a type handler still share what the source holds until the
    // caller runs AdoptLayout on the new block.
    std::memcpy(block, source, mLayoutSize);
    return block;
}

void Class::CopyLayout(const void* source, void* destination) const {
    // Equal pointers are excluded because memcpy must not be given overlapping blocks.
    if (source != nullptr && destination != nullptr && source != destination)
        std::memcpy(destination, source, mLayoutSize);
}

void Class::FreeLayout(void* block) const {
    if (block != nullptr) Attrib::Free(block, mLayoutSize);
}

namespace Internal {

void AdoptLayout(const Class& cls, void* block) {
    if (block == nullptr) return;
    // Walks the definitions and not the class table, so that unkeyed fields are adopted too.
    for (unsigned i = 0; i < cls.GetNumDefinitions(); ++i) {
        const Definition& d = cls.GetDefinitions()[i];
        if (!d.InLayout() || d.IsStatic()) continue;
        void* field = static_cast<u8*>(block) + d.mOffset;
        // Pointer elements are shared by a byte copy, not duplicated: nothing to adopt.
        if (d.IsArray() && static_cast<Array*>(field)->IsPointerElements()) continue;
        // Gives each handled element of the copied block a claim of its own, which
        // Collection::Clear later releases for keyed fields.
        ForEachHandled(HandlerOfKey(d.mType), d.IsArray(), field,
                       [](const ITypeHandler* h, void* e) { h->Adopt(e); });
    }
}

} // namespace Internal

} // namespace Attrib
