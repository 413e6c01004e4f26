// Attrib::Instance: binding and rebinding, reads, and private copies.
#include "foundation/base/bprintf.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_internal.h"
#include "sim/attrib/database.h"

namespace Attrib {

namespace {
// Ties an instance to a collection by holding one reference and caching the layout pointer that
// goes with it. Bind takes the reference but drops none, so the methods that rebind release the
// old collection themselves, after the new one is secured. ModifyInternal puts a private
// collection in front of the shared one, with the shared one as its parent, and Unmodify goes back
// to that parent. Add, SetParent and Clone act only while such a copy is bound.
u32 sUniqueKeyCounter = 1; // shared by every class
}

Instance::Instance(const Collection* collection, u32 value) : mCollection(nullptr), mLayoutPtr(nullptr), mMsgPort(value), mFlags(0) {
    // Without a collection Bind is skipped and the layout pointer stays null until
    // SetDefaultLayout fills it in.
    if (collection) Bind(const_cast<Collection*>(collection));
}

Instance::Instance(const RefSpec& ref, u32 value) : mCollection(nullptr), mLayoutPtr(nullptr), mMsgPort(value), mFlags(0) {
    if (const Collection* c = ref.GetCollection()) Bind(const_cast<Collection*>(c));
}

// Shares the collection and does not duplicate it: copying an instance with a private copy gives
// two instances that edit the same one.
Instance::Instance(const Instance& other)
    : mCollection(other.mCollection), mLayoutPtr(other.mLayoutPtr), mMsgPort(other.mMsgPort), mFlags(other.mFlags) {
    if (mCollection) {
        mCollection->AddRef();
        if (mCollection->IsDynamic()) mFlags |= kDynamic;
    }
}

Instance& Instance::operator=(const Instance& other) {
    if (this == &other) return *this;
    // Change moves the references and the layout pointer; the flags are copied after it because it
    // rewrites the dynamic bit.
    Change(other.mCollection);
    mMsgPort = other.mMsgPort;
    mFlags = other.mFlags;
    return *this;
}

Instance::~Instance() {
    if (mCollection) mCollection->Release();
}

// Overwrites mCollection without releasing it, so a caller must have saved or cleared the old
// pointer.
void Instance::Bind(Collection* collection) {
    mCollection = collection;
    if (collection == nullptr) {
        mLayoutPtr = const_cast<u8*>(DefaultDataArea);
        mFlags &= ~kDynamic;
        return;
    }
    collection->AddRef();
    mLayoutPtr = collection->GetLayout();
    if (collection->IsDynamic()) mFlags |= kDynamic;
    else mFlags &= ~kDynamic;
}

Key Instance::GetCollection() const { return mCollection ? mCollection->GetKey() : 0; }
Key Instance::GetClass() const { return mCollection ? mCollection->GetClass()->GetKey() : 0; }
Key Instance::GetParent() const { return mCollection ? GetCollectionKey(mCollection->GetParent()) : 0; }

Attribute Instance::Get(Key key) const {
    if (mCollection == nullptr) return Attribute();
    return mCollection->Get(*this, key);
}

void* Instance::GetAttributePointer(Key key, unsigned index) const {
    const Attribute a = Get(key);
    if (!a.IsValid()) return nullptr;
    if (a.GetNode()->IsArray()) return a.GetElementPointer(index);
    // A single value ignores the index, so index 3 yields the same address as index 0.
    return a.GetElementPointer(0);
}

bool Instance::Contains(Key key) const { return mCollection != nullptr && mCollection->Contains(key); }

void Instance::SetDefaultLayout(unsigned size) {
    // A block smaller than the reader's record (a collection of another class)
    // would be read past its end: such a reader sees the default area too.
    const bool tooSmall = mCollection != nullptr && mCollection->GetClass()->GetLayoutSize() < size;
    // For example, a class layout of 16 bytes read as a 32-byte record is replaced by the default
    // area. The collection itself stays bound.
    if (mLayoutPtr == nullptr || tooSmall) mLayoutPtr = const_cast<u8*>(DefaultDataArea);
}

void Instance::Change(const Collection* collection) {
    if (collection == mCollection) return;
    // Drops the private copy first, which rebinds this instance to the copy's parent. The previous
    // collection must therefore be read after this step.
    if (IsDynamic()) Unmodify();
    Collection* previous = mCollection;
    mCollection = nullptr;
    Bind(const_cast<Collection*>(collection));
    // Released last because it may be the very collection just bound. Changing from a private copy
    // to its parent takes the instance's references on the parent from 1 to 2 and back to 1.
    if (previous) previous->Release();
}

void Instance::Change(const RefSpec& ref) { Change(ref.GetCollection()); }
void Instance::ChangeWithDefault(const RefSpec& ref) { Change(ref.GetCollectionWithDefault()); }

// ---- Private copies ----

bool Instance::ModifyInternal(Key classKey, Key collectionKey, unsigned reserve) {
    // An existing private copy is kept with its old key; collectionKey and reserve are then
    // ignored.
    if (IsDynamic()) return true;
    const Database* db = Database::Get();
    Class* cls = db ? db->GetClass(classKey) : nullptr;
    // Falls back to the bound collection's class when the class key finds none.
    if (cls == nullptr && mCollection != nullptr) cls = mCollection->GetClass();
    // Without a class there is nothing to copy into; a copy into another class
    // would take a layout block of the wrong size from its parent.
    if (cls == nullptr || cls->GetCollection(collectionKey) != nullptr) return false;
    if (mCollection != nullptr && mCollection->GetClass() != cls) return false;
    // Asks for room for the bound collection's own attributes plus the reserve: 5 own and a
    // reserve of 3 make 8.
    const unsigned own = mCollection ? mCollection->GetTable().Size() : 0;
    Collection* copy = new Collection(cls, mCollection, collectionKey, reserve + own);
    Collection* previous = mCollection;
    mCollection = copy; // the creation reference is the instance's
    // Without this, layout reads would still go to the shared parent's block.
    mLayoutPtr = copy->GetLayout();
    mFlags |= kDynamic;
    if (previous) previous->Release(); // still referenced as the parent
    return true;
}

bool Instance::Modify(Key collectionKey, unsigned reserve) {
    if (mCollection == nullptr) return false;
    return ModifyInternal(mCollection->GetClass()->GetKey(), collectionKey, reserve);
}

void Instance::Unmodify() {
    Collection* copy = mCollection;
    if (copy == nullptr) return;
    mCollection = nullptr;
    // Takes a reference on the parent before the copy is released, since the copy's reference may
    // be the last one on it. A null parent leads to the default area.
    Bind(copy->GetParent());
    // Bind sets the flag when the parent is itself dynamic, so it is cleared once more afterwards.
    mFlags &= ~kDynamic;
    copy->Release();
}

bool Instance::Add(Key key, unsigned count) {
    // A shared collection is refused, because its other users would see the new attribute.
    if (!IsDynamic() || mCollection == nullptr) return false;
    return mCollection->AddAttribute(key, count);
}

void Instance::SetParent(Key collectionKey) {
    if (IsDynamic() && mCollection != nullptr) mCollection->SetParent(collectionKey);
}

void Instance::Clone(const Instance& other) {
    // Cloning from the same collection has to stop here, as Clear would wipe the source before it
    // is read.
    if (!IsDynamic() || mCollection == nullptr || other.mCollection == nullptr || other.mCollection == mCollection)
        return;
    mCollection->Clear();
    // Copies only the source's own attributes; inherited ones come through the parent set in the
    // next step.
    MergeCollection(mCollection, other, other.mCollection, false);
    mCollection->SetParent(GetCollectionKey(other.mCollection->GetParent()));
}

void Instance::MergeCollection(Collection* destination, const Instance& source, const Collection* sourceCollection,
                               bool recursive) {
    if (destination == nullptr || sourceCollection == nullptr) return;
    // Ancestors are merged first, so that an attribute nearer to the source replaces theirs.
    if (recursive && sourceCollection->GetParent())
        MergeCollection(destination, source, sourceCollection->GetParent(), true);
    const Class* cls = destination->GetClass();
    // Layout blocks are copied only between collections of one class: only then do they match.
    if (cls == sourceCollection->GetClass() && source.GetLayoutPointer() && destination->GetLayout()) {
        cls->CopyLayout(source.GetLayoutPointer(), destination->GetLayout());
        Internal::AdoptLayout(*cls, destination->GetLayout());
    }
    HashMap& own = destination->GetTable();
    const HashMap& theirs = sourceCollection->GetTable();
    // Grows once up front: going from 4 slots to 16 by insertion would take three rebuilds,
    // through 8 and 12.
    if (own.Slots() < theirs.Slots() && own.Size() < theirs.Slots()) own.RebuildTable(theirs.Slots());
    for (AttributeIterator it(sourceCollection); it.Valid(); it.Advance()) {
        const Key key = it.GetKey();
        const Attribute a = sourceCollection->Get(source, key);
        if (!a.IsValid()) continue;
        // Removes an existing entry first, so the new one is made with the source's length.
        if (destination->Contains(key)) destination->RemoveAttribute(key);
        destination->AddAttribute(key, a.GetLength());
        destination->CopyAttribute(key, *sourceCollection);
    }
}

Key Instance::GenerateUniqueKey(const char* baseName) const {
    return GUKeyInternal(mCollection ? mCollection->GetClass()->GetKey() : 0, baseName);
}

Key Instance::GUKeyInternal(Key classKey, const char* baseName) {
    const Database* db = Database::Get();
    const Class* cls = db ? db->GetClass(classKey) : nullptr;
    for (;;) {
        // The counter advances on every attempt, so a rejected key leads to a different text on
        // the next pass.
        const u32 value = sUniqueKeyCounter++;
        // The longest text takes 66 + 1 + 8 characters and a terminator, 76 bytes in all.
        char text[80];
        // Base names are at most 66 characters; a longer one is cut, bounded.
        bSNPrintf(text, int(sizeof text), "%.66s_%08x", baseName ? baseName : "", value);
        const Key key = StringHash32(text);
        // Key 0 is rejected because it stands for no collection elsewhere in this class. Without a
        // class, any other key is accepted unchecked.
        if (key != 0 && (cls == nullptr || cls->GetCollection(key) == nullptr)) return key;
    }
}

} // namespace Attrib
