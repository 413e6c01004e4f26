// Changing run-time collections: adding, removing and copying attributes.
// Byte copies of handled values are followed by the handler's Adopt, and the
// value overwritten is released first, so references stay counted right.
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/attrib_internal.h"

#include <cstring>

namespace Attrib {

namespace {

// Bytes a single value found through an entry occupies: the value word for
// inline values, else the size of the entry's type.
unsigned ValueSize(const HashMap::Node& n) {
    // An inline value counts as the whole 4-byte word even when its type is smaller, so copies
    // between two inline entries move the full word.
    if (n.IsInline()) return 4;
    return IndexedTypeDesc(n.mTypeIndex).mSize;
}

void ReleaseValue(const ITypeHandler* h, void* value) {
    // Both the handler and the value may be null: types without a handler need no reference
    // counting, and AdoptValue follows the same rule.
    if (h && value) h->Release(value);
}

void AdoptValue(const ITypeHandler* h, void* value) {
    if (h && value) h->Adopt(value);
}

// Copies count elements of source over destination (count already set),
// releasing what the destination held.
void CopyElements(Array* destination, const Array* source) {
    // The handler comes from the destination's type alone, so both arrays are expected to hold the
    // same type.
    const ITypeHandler* h = Internal::HandlerOfIndex(destination->GetTypeIndex());
    // The smaller count bounds the loop. When the destination was cut to its capacity of 4 and the
    // source holds 6, elements 0 to 3 are copied.
    const unsigned n = destination->GetCount() < source->GetCount() ? destination->GetCount() : source->GetCount();
    for (unsigned i = 0; i < n; ++i) {
        // With pointer elements on either side, a slot holds a pointer instead of the value, so a
        // byte copy by slot size would be wrong; CopyData takes the element instead.
        if (destination->IsPointerElements() || source->IsPointerElements()) {
            destination->CopyData(i, source->GetData(i));
            continue;
        }
        void* to = destination->GetData(i);
        const unsigned bytes = destination->GetSlotSize() < source->GetSlotSize() ? destination->GetSlotSize()
                                                                                 : source->GetSlotSize();
        // Release must see the old bytes and Adopt the new ones, so the copy has to stay between
        // the two calls.
        ReleaseValue(h, to);
        std::memcpy(to, source->GetData(i), bytes);
        AdoptValue(h, to);
    }
}

// Replaces an owned array by one of capacity for n elements, moving the
// elements across (references travel with them).
Array* GrowOwnedArray(HashMap::Node& entry, Array* old, unsigned n) {
    // Create wants a type key while the array stores a type index, so the index is turned back
    // into its key here.
    Array* grown = Array::Create(IndexedTypeDesc(old->GetTypeIndex()).mKey, n);
    if (grown == nullptr) return nullptr;
    // The block copy below is only right when both arrays use the same slot size. On a mismatch
    // the new array goes and the old one stays in place, untouched.
    if (grown->GetSlotSize() != old->GetSlotSize()) {
        Array::Destroy(grown);
        return nullptr;
    }
    std::memcpy(grown->Slot(0), old->Slot(0), old->GetCount() * old->GetSlotSize());
    // The old array is freed as a plain block, with no Release on its elements, because the grown
    // array now holds them.
    Attrib::Free(old, old->GetAlloc());
    // The entry is repointed here, but the caller's own pointer still names the freed block, so it
    // must go on with the returned one.
    entry.mPtr.SetRaw(Internal::AddressWord(grown));
    return grown;
}

} // namespace

bool Collection::AddAttribute(Key key, unsigned count) {
    // This looks at the collection's own table and the class table but not at the parent, so a key
    // the parent holds can still be added here to override it.
    if (mTable.Find(key) != nullptr || mClass->GetTable().Find(key) != nullptr) return false;
    const Definition* d = mClass->GetDefinition(key);
    if (d == nullptr) return false;
    if (d->IsArray()) {
        // count matters only for array attributes, where it becomes the capacity; single values
        // ignore it.
        Array* a = Array::Create(d->mType, count);
        if (a == nullptr) return false;
        // Until the table accepts the word, nothing else knows the array, so a refused Add has to
        // destroy it here or it would leak.
        if (!mTable.Add(key, d->mType, Internal::AddressWord(a), kEntryOwned | kEntryArray, false)) {
            Array::Destroy(a);
            return false;
        }
        return true;
    }
    // Up to 4 bytes fit in the entry's value word, which starts at 0. A 4-byte attribute is stored
    // inline, a 5-byte one gets its own block below.
    if (d->mSize < 5) return mTable.Add(key, d->mType, 0, kEntryInline, false);
    void* block = Attrib::Alloc(d->mSize);
    // The block is cleared so that a new value starts at zero, as an inline one does.
    std::memset(block, 0, d->mSize);
    if (!mTable.Add(key, d->mType, Internal::AddressWord(block), kEntryOwned, false)) {
        Attrib::Free(block, d->mSize);
        return false;
    }
    return true;
}

void Collection::ResetLayoutField(Key key, const HashMap::Node& field) {
    void* mine = field.GetPointer(mLayout, mClass->GetStaticBlock());
    if (mine == nullptr) return;
    const ITypeHandler* h = Internal::HandlerOfIndex(field.mTypeIndex);
    const Definition* d = mClass->GetDefinition(key);
    // The definition's size comes first; the size of the node's type is used when the class has no
    // definition for the key.
    const unsigned size = d ? d->mSize : IndexedTypeDesc(field.mTypeIndex).mSize;
    const Collection* owner = nullptr;
    const HashMap::Node* theirs = mParent ? mParent->GetNode(key, owner) : nullptr;
    const void* source = theirs ? theirs->GetPointer(mParent->mLayout, mClass->GetStaticBlock()) : nullptr;

    if (field.IsArray()) {
        Array* a = static_cast<Array*>(mine);
        // With no parent array to copy from, the field ends up empty instead of keeping its old
        // elements.
        if (source == nullptr || !theirs->IsArray()) {
            a->SetCount(0);
            return;
        }
        const Array* from = static_cast<const Array*>(source);
        // An array inside the layout block cannot grow, so the parent's elements are cut to the
        // capacity: 6 elements into room for 4 leaves the first 4.
        const unsigned n = from->GetCount() < a->GetCapacity() ? from->GetCount() : a->GetCapacity();
        a->SetCount(n);
        CopyElements(a, from);
        return;
    }
    // The old value is released before either path below clears its bytes; afterwards the handler
    // could no longer find the reference.
    ReleaseValue(h, mine);
    if (source == nullptr || theirs->IsArray()) {
        std::memset(mine, 0, size);
        return;
    }
    const unsigned theirSize = ValueSize(*theirs);
    // The parent's value may be shorter than the field. For an 8-byte field and a 4-byte source,
    // the last 4 bytes stay zero instead of keeping old data.
    std::memset(mine, 0, size);
    std::memcpy(mine, source, theirSize < size ? theirSize : size);
    AdoptValue(h, mine);
}

bool Collection::RemoveAttribute(Key key) {
    const Collection* owner = nullptr;
    HashMap::Node* n = GetNode(key, owner);
    // GetNode can also answer with a parent's node, which must not be removed through this
    // collection.
    if (n == nullptr || owner != this) return false;
    // A node of this collection that is not in its own table belongs to the class table, which the
    // collections of the class share, so it cannot be removed for just one of them.
    if (mTable.Find(key) != n) {
        // A layout field stays; it takes the parent's value again.
        ResetLayoutField(key, *n);
        return true;
    }
    // Remove gives up the slot, while FreeEntryData still needs the entry's type and flags, so the
    // node is copied first.
    const HashMap::Node copy = *n;
    void* value = mTable.Remove(n, mLayout, mClass->GetStaticBlock(), true);
    FreeEntryData(copy, value);
    return true;
}

bool Collection::CopyAttribute(Key key, const Collection& source) {
    const Collection* owner = nullptr;
    const Collection* sourceOwner = nullptr;
    HashMap::Node* mine = GetNode(key, owner);
    const HashMap::Node* theirs = source.GetNode(key, sourceOwner);
    // Only a value of this collection itself is written, never a parent's.
    if (mine == nullptr || theirs == nullptr || owner != this) return false;
    void* to = mine->GetPointer(mLayout, mClass->GetStaticBlock());
    const void* from = theirs->GetPointer(source.mLayout, source.mClass->GetStaticBlock());
    if (to == nullptr) return false;

    if (mine->IsArray()) {
        Array* a = static_cast<Array*>(to);
        // A single value is not spread into an array: the count becomes 0, the destination is
        // emptied and the call still succeeds.
        const Array* b = theirs->IsArray() ? static_cast<const Array*>(from) : nullptr;
        const unsigned count = b ? b->GetCount() : 0;
        // Only an array in its own block can be replaced by a larger one. For others, such as
        // those in a layout, it is left to SetCount whether the count is accepted.
        if (mine->IsOwned() && count > a->GetCapacity()) {
            a = GrowOwnedArray(*mine, a, count);
            if (a == nullptr) return false;
        }
        if (!a->SetCount(count)) return false;
        if (b) CopyElements(a, b);
        return true;
    }
    // A source without a value counts as success and leaves the destination as it was.
    if (from == nullptr) return true;
    const unsigned toSize = ValueSize(*mine);
    // The size is read while from still points at the array header; the next line moves it to
    // element 0, the one copied into a single value.
    const unsigned fromSize = theirs->IsArray() ? static_cast<const Array*>(from)->GetElementSize() : ValueSize(*theirs);
    if (theirs->IsArray()) from = static_cast<const Array*>(from)->GetData(0);
    if (from == nullptr) return true;
    const ITypeHandler* h = Internal::HandlerOfIndex(mine->mTypeIndex);
    ReleaseValue(h, to);
    // The shorter size wins: 8 bytes into a 4-byte word copies the first 4. Into a larger
    // destination, the bytes past the source keep their old contents.
    std::memcpy(to, from, fromSize < toSize ? fromSize : toSize);
    AdoptValue(h, to);
    return true;
}

bool Attribute::SetLength(unsigned n) {
    if (!IsMutable() || !mInternal->IsArray()) return false;
    Array* a = static_cast<Array*>(ArrayOf());
    if (a == nullptr) return false;
    if (mInternal->IsOwned() && n > a->GetCapacity()) {
        // Growth gives a capacity of exactly n, with nothing to spare, so lengthening step by step
        // reallocates each time. The replaced pointer a must not be used afterwards.
        a = GrowOwnedArray(*mInternal, a, n);
        if (a == nullptr) return false;
    }
    return a->SetCount(n);
}

} // namespace Attrib
