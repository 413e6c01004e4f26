// Attribute handles and collection references.
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_internal.h"
#include "sim/attrib/database.h"

namespace Attrib {

// ---- Attribute ----

Attribute::Attribute(const Instance* instance, const Collection* collection, HashMap::Node* node)
    : mInstance(instance), mCollection(collection), mInternal(node), mDataPointer(nullptr) {
    // The address of a single value is taken once, here, while an array is located again on each
    // access. The other members must be set first, as GetInternalPointer reads them; node must not
    // be null.
    if (!node->IsArray()) mDataPointer = GetInternalPointer(0);
}

Key Attribute::GetType() const { return IsValid() ? IndexedTypeDesc(mInternal->mTypeIndex).mKey : 0; }

void* Attribute::ArrayOf() const {
    if (!IsValid()) return nullptr;
    // The layout comes from the instance, not from mCollection, which may be an ancestor that
    // merely owns the entry.
    void* layout = const_cast<void*>(mInstance->GetLayoutPointer());
    // Despite the method's name, for a single value this is the address of the value itself; for
    // an array it is the Array header.
    return mInternal->GetPointer(layout, mCollection->GetClass()->GetStaticBlock());
}

unsigned Attribute::GetLength() const {
    if (!IsValid()) return 0;
    if (!mInternal->IsArray()) return 1;
    const Array* a = static_cast<const Array*>(ArrayOf());
    return a ? a->GetCount() : 0;
}

void* Attribute::GetElementPointer(unsigned index) const {
    if (!IsValid()) return nullptr;
    // A single value has index 0 only. Null for the rest is what lets typed reads such as
    // Get<float>(5) fall back to zeros.
    if (!mInternal->IsArray()) return index == 0 ? mDataPointer : nullptr;
    const Array* a = static_cast<const Array*>(ArrayOf());
    return a ? a->GetData(index) : nullptr;
}

void* Attribute::GetInternalPointer(unsigned index) const {
    if (!IsValid()) return nullptr;
    void* p = ArrayOf();
    if (!mInternal->IsArray()) return index == 0 ? p : nullptr;
    return p ? static_cast<const Array*>(p)->GetData(index) : nullptr;
}

// ---- RefSpec ----

RefSpec::RefSpec(const RefSpec& other) : mClassKey(other.mClassKey), mCollectionKey(other.mCollectionKey) {
    mCollectionPtr.SetRaw(other.mCollectionPtr.Raw());
    // The cached word was copied as it stands, so this object must add its own reference or its
    // later Clean would release the other's.
    AdoptCopy();
}

RefSpec& RefSpec::operator=(const RefSpec& other) {
    // Without this check, Clean would drop the cache that is about to be copied.
    if (this == &other) return *this;
    // The old reference is released before its pointer is overwritten. If both sides share a
    // target, the other side's reference keeps its count above zero.
    Clean();
    mClassKey = other.mClassKey;
    mCollectionKey = other.mCollectionKey;
    mCollectionPtr.SetRaw(other.mCollectionPtr.Raw());
    AdoptCopy();
    return *this;
}

void RefSpec::AdoptCopy() const {
    if (const Collection* c = mCollectionPtr.Get()) c->AddRef();
}

const Class* RefSpec::GetClass() const {
    if (const Collection* c = mCollectionPtr.Get()) return c->GetClass();
    if (mClassKey == 0) return nullptr;
    const Database* db = Database::Get();
    return db ? db->GetClass(mClassKey) : nullptr;
}

const Collection* RefSpec::Resolve(bool withDefault) const {
    // A cached collection wins over the keys and over withDefault until Clean drops it.
    if (const Collection* c = mCollectionPtr.Get()) return c;
    const Database* db = Database::Get();
    const Class* cls = (db && mClassKey != 0) ? db->GetClass(mClassKey) : nullptr;
    if (cls == nullptr) return nullptr;
    Collection* c = withDefault ? cls->GetCollectionWithDefault(mCollectionKey) : cls->GetCollection(mCollectionKey);
    // Failure is not cached, so a collection added later is found by the next call.
    if (c == nullptr) return nullptr;
    mCollectionPtr.SetRaw(Internal::AddressWord(c));
    c->AddRef();
    return c;
}

const Collection* RefSpec::GetCollection() const {
    if (mCollectionKey == 0) return nullptr;
    return Resolve(false);
}

// Unlike GetCollection, a collection key of 0 is looked up too and ends at the default collection
// if the class has one.
const Collection* RefSpec::GetCollectionWithDefault() const { return Resolve(true); }

void RefSpec::Clean() const {
    const Collection* c = mCollectionPtr.Get();
    if (c == nullptr) return;
    // Cleared before the release, so this object cannot give up the same reference twice.
    mCollectionPtr.SetRaw(0);
    c->Release();
}

} // namespace Attrib
