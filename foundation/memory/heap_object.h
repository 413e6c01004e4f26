// Routing of new and delete to the pooled heap. The global operators stay the
// host's (sanitizers and the host libraries depend on them); a class routes its
// own objects here by deriving from bHeapObject, and other objects use bNew and
// bDelete. new (flags) T picks the pool, placement and alignment (heap.h).
#pragma once
#include "foundation/memory/heap.h"

#include <cstddef>
#include <new>
#include <utility>

class bHeapObject {
public:
    static void* operator new(size_t size) { return bMalloc(static_cast<int>(size), 0); }
    static void* operator new[](size_t size) { return bMalloc(static_cast<int>(size), 0); }
    static void* operator new(size_t size, int flags) { return bMalloc(static_cast<int>(size), flags); }
    static void* operator new[](size_t size, int flags) { return bMalloc(static_cast<int>(size), flags); }
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) { bFree(p); }
    static void operator delete[](void* p) { bFree(p); }
    static void operator delete(void* p, int) { bFree(p); }
    static void operator delete[](void* p, int) { bFree(p); }
    static void operator delete(void*, void*) noexcept {}
};

// A T in a heap block made with the flags word; destroy it with bDelete.
template <class T, class... Args>
T* bNew(int flags, Args&&... args) {
    return ::new (bMalloc(static_cast<int>(sizeof(T)), flags)) T(std::forward<Args>(args)...);
}

template <class T>
void bDelete(T* p) {
    if (!p) return;
    p->~T();
    bFree(const_cast<void*>(static_cast<const volatile void*>(p)));
}
