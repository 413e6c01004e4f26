// Collections: creation, the lookup order (own table, parents, class table),
// iteration, cleaning, clearing and deletion.
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/attrib_internal.h"
#include "sim/attrib/database.h"
#include "sim/attrib/vault.h"

namespace Attrib {

// Creates collections, finds attributes through the chain of parents, walks keys, and takes
// collections apart again. GetNode does the searching and reports which collection owns the entry;
// Get, GetData and Clean build on it, while AttributeIterator is driven by FirstKey and NextKey. A
// collection holds references on its class, its parent and its source vault, and the count in
// mTable is its own. When that count reaches zero, Release passes the collection to the database,
// and the destructor then undoes these ties in a fixed order.
void* Collection::operator new(size_t size) { return Attrib::Alloc(unsigned(size)); }
void Collection::operator delete(void* p, size_t size) { Attrib::Free(p, unsigned(size)); }

// Makes a collection at run time, with a layout block it owns: a copy of the parent's, or a zeroed
// one if there is no parent.
Collection::Collection(Class* cls, Collection* parent, Key key, unsigned reserve)
    : mTable(reserve, 0, false), mParent(parent), mKey(key), mClass(cls), mLayout(nullptr), mSource(nullptr),
      mOwnsLayout(true) {
    mClass->AddRef();
    if (mParent) {
        mParent->AddRef();
        // Cleaned before its layout is copied, so that handled values do not carry cached state of
        // the parent into the new block.
        mParent->Clean();
    }
    mLayout = mClass->CloneLayout(mParent ? mParent->mLayout : nullptr);
    // Only a block copied from a parent has values to adopt; a fresh one from AllocLayout has
    // none.
    if (mParent && mParent->mLayout) Internal::AdoptLayout(*mClass, mLayout);
    mTable.AddRef(); // owned by the creator
    mClass->AddCollection(this);
}

// Wraps a layout supplied by the caller. It is not owned, so the destructor releases the values in
// it but leaves the block itself. Nothing is copied from the parent, so it needs no cleaning.
Collection::Collection(Class* cls, Collection* parent, Key key, unsigned tableSlots, unsigned tableRotation,
                       void* layout, Vault* source)
    : mTable(tableSlots, tableRotation, true), mParent(parent), mKey(key), mClass(cls), mLayout(layout),
      mSource(source), mOwnsLayout(false) {
    if (mSource) mSource->AddRef();
    mClass->AddRef();
    if (mParent) mParent->AddRef();
    mTable.AddRef(); // the creation reference, dropped when its vault is unloaded
    mClass->AddCollection(this);
}

Collection::~Collection() {
    // Unregistered first, so a lookup by key cannot find a collection that is being taken apart.
    mClass->RemoveCollection(this);
    // Must run while the layout block and the class are still there: it releases values inside the
    // block and reads the class table to find them.
    Clear();
    if (mOwnsLayout) mClass->FreeLayout(mLayout);
    if (mSource) mSource->Release();
    // The class and parent go last: releasing them may queue them, never delete them now.
    Collection* parent = mParent;
    Class* cls = mClass;
    mParent = nullptr;
    cls->Release();
    if (parent) parent->Release();
}

void Collection::Delete() { delete this; }

void Collection::Release() const {
    if (!mTable.Release()) return;
    if (Database* db = Database::Get()) db->Delete(this);
}

HashMap::Node* Collection::GetNode(Key key, const Collection*& owner) const {
    // The nearest collection wins: this one, then its parent, and so on up the chain. The loop
    // ends because SetParent refuses cycles.
    for (const Collection* c = this; c != nullptr; c = c->mParent) {
        if (HashMap::Node* n = c->mTable.Find(key)) {
            owner = c;
            return n;
        }
    }
    // The layout comes after every parent, so an ancestor's own entry hides this collection's
    // layout field of the same key.
    if (mLayout != nullptr) {
        if (HashMap::Node* n = mClass->GetTable().Find(key)) {
            // The node belongs to the class, but its offset applies to this collection's block, so
            // this collection counts as the owner.
            owner = this;
            return n;
        }
    }
    owner = nullptr;
    return nullptr;
}

Attribute Collection::Get(const Instance& instance, Key key) const {
    const Collection* owner = nullptr;
    HashMap::Node* n = GetNode(key, owner);
    if (n == nullptr) return Attribute();
    return Attribute(&instance, owner, n);
}

void* Collection::GetData(Key key, unsigned index) const {
    const Collection* owner = nullptr;
    HashMap::Node* n = GetNode(key, owner);
    if (n == nullptr) return nullptr;
    void* p = n->GetPointer(mLayout, mClass->GetStaticBlock());
    // The index is ignored for a single value, unlike in Attribute::GetElementPointer, which
    // returns null for anything but 0.
    if (!n->IsArray()) return p;
    return p ? static_cast<Array*>(p)->GetData(index) : nullptr;
}

// Parents are not searched, so a key that Get finds only through a parent gives false here.
bool Collection::Contains(Key key) const { return mTable.Find(key) != nullptr || mClass->GetTable().Find(key) != nullptr; }

// A key that overrides a layout field is in both tables and counts twice; iteration visits it
// twice as well.
unsigned Collection::Count() const { return mTable.Size() + mClass->GetTable().Size(); }

Key Collection::FirstKey(bool& inClassTable) const {
    const unsigned i = mTable.GetNextValidIndex(-1);
    if (i < mTable.Slots()) {
        inClassTable = false;
        return mTable.GetNode(i)->mKey;
    }
    // Set even if the class table is empty too, in which case the key returned is 0.
    inClassTable = true;
    const HashMap& classTable = mClass->GetTable();
    const unsigned j = classTable.GetNextValidIndex(-1);
    return j < classTable.Slots() ? classTable.GetNode(j)->mKey : 0;
}

Key Collection::NextKey(Key key, bool& inClassTable) const {
    const HashMap& classTable = mClass->GetTable();
    // The flag is needed because a key can be in both tables: searching the own table first for an
    // overridden layout field would send the walk back to where it had already been.
    if (!inClassTable) {
        const unsigned i = mTable.FindIndex(key);
        if (mTable.ValidIndex(i)) {
            const unsigned next = mTable.GetNextValidIndex(int(i));
            if (next < mTable.Slots()) return mTable.GetNode(next)->mKey;
        }
        // The end of the own table, or a key no longer in it: on to the class table.
        inClassTable = true;
        const unsigned j = classTable.GetNextValidIndex(-1);
        return j < classTable.Slots() ? classTable.GetNode(j)->mKey : 0;
    }
    const unsigned i = classTable.FindIndex(key);
    if (!classTable.ValidIndex(i)) return 0;
    const unsigned next = classTable.GetNextValidIndex(int(i));
    return next < classTable.Slots() ? classTable.GetNode(next)->mKey : 0;
}

void Collection::Clean() const {
    bool inClass = false;
    for (Key key = FirstKey(inClass); key != 0; key = NextKey(key, inClass)) {
        const Collection* owner = nullptr;
        HashMap::Node* n = GetNode(key, owner);
        // A class key can be hidden by an ancestor's entry; that value is the ancestor's and is
        // left alone here.
        if (n == nullptr || owner != this) continue;
        Internal::ForEachHandled(Internal::HandlerOfIndex(n->mTypeIndex), n->IsArray(), Locate(*n),
                                 [](const ITypeHandler* h, void* e) { h->Clean(e); });
    }
    if (mLayout == nullptr) return;
    // Unkeyed fields are not in the class table, so the key walk above cannot reach them.
    for (unsigned i = 0; i < mClass->GetNumDefinitions(); ++i) {
        const Definition& d = mClass->GetDefinitions()[i];
        if ((d.mFlags & kDefLayoutUnkeyed) == 0 || d.IsStatic()) continue;
        Internal::ForEachHandled(Internal::HandlerOfKey(d.mType), d.IsArray(), static_cast<u8*>(mLayout) + d.mOffset,
                                 [](const ITypeHandler* h, void* e) { h->Clean(e); });
    }
}

void Collection::FreeEntryData(const HashMap::Node& entry, void* value) {
    const ITypeHandler* handler = Internal::HandlerOfIndex(entry.mTypeIndex);
    if (entry.IsArray()) {
        Array* a = static_cast<Array*>(value);
        // An array entry may have no block yet; then there is nothing to release or destroy.
        if (a == nullptr) return;
        if (handler) a->ReleaseElements();
        if (entry.IsOwned()) Array::Destroy(a);
        return;
    }
    // The handler runs before the memory is freed, since it works on the value in place.
    if (handler && value) handler->Release(value);
    if (entry.IsOwned()) {
        const Definition* d = mClass->GetDefinition(entry.mKey);
        // The free must name the size used for the allocation: the definition's if the class has
        // one for this key, otherwise that of the type.
        Attrib::Free(value, d ? d->mSize : IndexedTypeDesc(entry.mTypeIndex).mSize);
    }
}

void Collection::Clear() {
    for (unsigned i = mTable.GetNextValidIndex(-1); i < mTable.Slots(); i = mTable.GetNextValidIndex(int(i))) {
        HashMap::Node* n = mTable.GetNode(i);
        // Copied because the node's slot is given up by Remove, while FreeEntryData still needs
        // the key, type and flags.
        const HashMap::Node copy = *n;
        void* value = mTable.Remove(n, mLayout, mClass->GetStaticBlock(), false);
        FreeEntryData(copy, value);
    }
    if (mLayout == nullptr) return;
    const HashMap& classTable = mClass->GetTable();
    for (unsigned i = classTable.GetNextValidIndex(-1); i < classTable.Slots(); i = classTable.GetNextValidIndex(int(i))) {
        const HashMap::Node* n = classTable.GetNode(i);
        // These values live inside the layout, so they are released but not freed one by one; an
        // owned block is freed later by the destructor.
        Internal::ForEachHandled(Internal::HandlerOfIndex(n->mTypeIndex), n->IsArray(), Locate(*n),
                                 [](const ITypeHandler* h, void* e) { h->Release(e); });
    }
}

void Collection::SetParent(Key collectionKey) {
    // An unknown key gives null, which detaches the collection from its parent. The layout is not
    // touched: only entries inherited through the tables change.
    Collection* next = mClass->GetCollection(collectionKey);
    // A collection cannot inherit from itself or its own descendants: lookups would never end.
    for (const Collection* c = next; c != nullptr; c = c->mParent)
        if (c == this) return;
    // Taken before the old parent is released, so that setting the same parent again never lets
    // its count fall to zero.
    if (next) next->AddRef();
    Collection* previous = mParent;
    mParent = next;
    if (previous) previous->Release();
}

// ---- Free functions ----

Collection* FindCollection(Key classKey, Key collectionKey) {
    // A missing database, class or collection each gives null. No reference is added, so a caller
    // that keeps the pointer must take its own.
    const Database* db = Database::Get();
    const Class* cls = db ? db->GetClass(classKey) : nullptr;
    return cls ? cls->GetCollection(collectionKey) : nullptr;
}

Collection* FindCollectionWithDefault(Key classKey, Key collectionKey) {
    const Database* db = Database::Get();
    const Class* cls = db ? db->GetClass(classKey) : nullptr;
    // The default stands in for a missing collection only; an unknown class still gives null.
    return cls ? cls->GetCollectionWithDefault(collectionKey) : nullptr;
}

Key GetCollectionKey(const Collection* c) { return c ? c->GetKey() : 0; }
Collection* GetCollectionParent(const Collection* c) { return c ? c->GetParent() : nullptr; }
Class* GetCollectionClass(const Collection* c) { return c ? c->GetClass() : nullptr; }
Vault* GetCollectionSource(const Collection* c) { return c ? c->GetSource() : nullptr; }
// A null vault matches a collection made at run time, as that has no source.
bool IsSourceVault(const Collection* c, const Vault* vault) { return c && c->GetSource() == vault; }
void ReleaseCollection(const Collection* c) {
    if (c) c->Release();
}

// ---- Iterator ----

AttributeIterator::AttributeIterator(const Collection* collection)
    : mKey(0), mCollection(collection), mInClassTable(false) {
    // A null or empty collection leaves the key at 0, which marks the iterator as finished.
    if (mCollection) mKey = mCollection->FirstKey(mInClassTable);
}

bool AttributeIterator::Advance() {
    // Also guards the call below, since a null collection always comes with key 0.
    if (mKey == 0) return false;
    mKey = mCollection->NextKey(mKey, mInClassTable);
    return mKey != 0;
}

} // namespace Attrib
