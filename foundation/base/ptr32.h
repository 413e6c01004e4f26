// A 4-byte pointer slot for loaded and fixed-layout data: it holds a 32-bit
// address, the width the data files were made for. Every address stored must
// fit in 32 bits; the arenas and the executable are placed low so that it does.
#pragma once
#include "platform/os_report.h"
#include "platform/os_types.h"

#include <cstdint>
#include <type_traits>

[[noreturn]] void Ptr32Refused(const volatile void* p);

template <class T>
class Ptr32 {
public:
    static bool Fits(const volatile void* p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFFFFFFu; }

    // Stores p; refuses (returns false, slot unchanged) an address above 4 GB.
    bool TrySet(T* p) {
        if (!Fits(p)) return false;
        mAddress = static_cast<u32>(reinterpret_cast<uintptr_t>(p));
        return true;
    }
    // Stores p; an address that does not fit stops the program: the data would be corrupt.
    void Set(T* p) {
        if (!TrySet(p)) Ptr32Refused(p);
    }
    T* Get() const { return reinterpret_cast<T*>(static_cast<uintptr_t>(mAddress)); }

    // The raw slot value: before a fix-up it is an offset, not an address.
    u32 Raw() const { return mAddress; }
    void SetRaw(u32 value) { mAddress = value; }

    Ptr32& operator=(T* p) {
        Set(p);
        return *this;
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return mAddress != 0; }

    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>>
    U& operator*() const { return *Get(); }

private:
    u32 mAddress; // left uninitialised so the slot stays trivial inside loaded records
};

static_assert(sizeof(Ptr32<int>) == 4 && alignof(Ptr32<int>) == 4);
static_assert(std::is_trivially_copyable_v<Ptr32<int>> && std::is_standard_layout_v<Ptr32<int>>);
