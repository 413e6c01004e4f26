// ScratchPtr<T, N>: a handle to one element of a fixed, statically allocated
// table of N Ts. Construction takes the first free entry and constructs a T in
// it; destruction frees the entry without running T's destructor. With all N in
// use the handle refers to no element (owners stay within N). Main thread only.
#pragma once

#include <new>

template <class T, int N>
class ScratchPtr {
public:
    ScratchPtr() { _Alloc(); }
    ~ScratchPtr() {
        if (mEntry) *mEntry = nullptr;
    }
    ScratchPtr(const ScratchPtr&) = delete;
    ScratchPtr& operator=(const ScratchPtr&) = delete;

    T* Get() const { return mEntry ? *mEntry : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Push(void*) {}
    void Pop() {}

    static int CountInUse() {
        int n = 0;
        for (T* p : mPointer) n += p != nullptr;
        return n;
    }

private:
    void _Alloc() {
        for (int i = 0; i < N; ++i) {
            if (mPointer[i]) continue;
            mPointer[i] = ::new (static_cast<void*>(&mRAMBuffer[i * sizeof(T)])) T();
            mEntry = &mPointer[i];
            return;
        }
    }

    T** mEntry = nullptr; // null: no element

    static inline T* mPointer[N] = {};
    alignas(T) static inline unsigned char mRAMBuffer[N * sizeof(T)];
};
