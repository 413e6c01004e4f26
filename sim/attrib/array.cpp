// Attrib::Array: capacity rule, element access and count changes.
#include "sim/attrib/attrib.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/attrib_internal.h"

#include <cstring>

namespace Attrib {

unsigned Array::AllocSizeFromCount(unsigned count, unsigned elementSize, bool aligned, unsigned& bytes) {
    const unsigned h = aligned ? kArrayAlignedHeaderSize : kArrayHeaderSize;
    const unsigned e = elementSize ? elementSize : 4;
    const unsigned storage = (h + count * e + 63) & ~63u;
    unsigned capacity = (storage - h) / e;
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    bytes = h + capacity * e;
    return capacity;
}

Array* Array::Create(Key typeKey, unsigned count) {
    const TypeDesc& desc = TypeDescOf(typeKey);
    if (count > 0xFFFF || desc.mSize > 0xFFFF) return nullptr;
    const bool aligned = desc.mSize >= 16;
    unsigned bytes = 0;
    const unsigned capacity = AllocSizeFromCount(count, desc.mSize, aligned, bytes);
    return CreateInPlace(Attrib::Alloc(bytes), typeKey, count, capacity);
}

Array* Array::CreateInPlace(void* memory, Key typeKey, unsigned count, unsigned capacity) {
    const TypeDesc& desc = TypeDescOf(typeKey);
    Array* a = static_cast<Array*>(memory);
    a->mAlloc = u16(capacity > 0xFFFF ? 0xFFFF : capacity);
    a->mCount = 0;
    a->mSize = u16(desc.mSize);
    a->mType = u16((desc.mIndex & kArrayTypeMask) | (desc.mSize >= 16 ? kArrayAligned : 0));
    std::memset(static_cast<u8*>(memory) + kArrayHeaderSize, 0, a->GetAlloc() - kArrayHeaderSize);
    a->SetCount(count > a->GetCapacity() ? a->GetCapacity() : count);
    return a;
}

void Array::Destroy(Array* a) {
    if (a == nullptr) return;
    if (a->IsPointerElements()) a->ReleaseElements();
    Attrib::Free(a, a->GetAlloc());
}

void* Array::GetData(unsigned i) const {
    if (i >= mCount) return nullptr;
    if (IsPointerElements()) return reinterpret_cast<const Ptr32<void>*>(Slot(i))->Get();
    return Slot(i);
}

void Array::SetData(unsigned i, const void* source) {
    if (i >= mCount) return;
    if (IsPointerElements()) {
        Ptr32<void>* slot = reinterpret_cast<Ptr32<void>*>(Slot(i));
        const ITypeHandler* h = Internal::HandlerOfIndex(GetTypeIndex());
        if (h && slot->Get()) h->Release(slot->Get());
        void* kept = source ? (h ? h->Retain(const_cast<void*>(source)) : const_cast<void*>(source)) : nullptr;
        slot->Set(kept);
        return;
    }
    if (source) std::memcpy(Slot(i), source, mSize);
    else std::memset(Slot(i), 0, mSize);
}

void Array::CopyData(unsigned i, const void* source) {
    if (i >= mCount) return;
    if (!IsPointerElements()) {
        SetData(i, source);
        return;
    }
    Ptr32<void>* slot = reinterpret_cast<Ptr32<void>*>(Slot(i));
    const ITypeHandler* h = Internal::HandlerOfIndex(GetTypeIndex());
    if (h && slot->Get()) h->Release(slot->Get());
    slot->Set(source && h ? h->Clone(source) : const_cast<void*>(source));
}

bool Array::SetCount(unsigned n) {
    if (n > mAlloc) return false;
    const ITypeHandler* h = Internal::HandlerOfIndex(GetTypeIndex());
    // Elements cut off drop what they hold, so that a later growth can clear them.
    for (unsigned i = n; i < mCount; ++i)
        if (h)
            if (void* e = GetData(i)) h->Release(e);
    // Elements made visible start empty: zero values, null pointers.
    for (unsigned i = mCount; i < n; ++i) std::memset(Slot(i), 0, GetSlotSize());
    mCount = u16(n);
    return true;
}

unsigned Array::GetAlloc() const { return HeaderSize() + unsigned(mAlloc) * GetSlotSize(); }

void Array::ReleaseElements() {
    const ITypeHandler* h = Internal::HandlerOfIndex(GetTypeIndex());
    if (h == nullptr) return;
    for (unsigned i = 0; i < mCount; ++i)
        if (void* e = GetData(i)) h->Release(e);
}

} // namespace Attrib
