// The system's arrays: UTL::Vector takes its storage from the class derived
// from it; UTL::FixedVector keeps storage for N elements inside itself and
// never touches a heap. Elements are plain records: they are copied byte for
// byte and no constructor or destructor runs when they move.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace UTL {

// An append found no room (a fixed vector at N, or an allocator that gave
// nothing): stops the program with the element size and capacity.
[[noreturn]] void VectorOutOfRoom(unsigned elementSize, unsigned capacity);

template <class T, unsigned Align = 16>
class Vector {
    static_assert(std::is_trivially_copyable_v<T>, "UTL::Vector elements are copied as plain bytes");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef unsigned size_type;

    virtual ~Vector() {} // frees only the object: the derived class owns the storage

    constexpr void Init() {
        mBegin = nullptr;
        mCapacity = 0;
        mSize = 0;
    }

    void reserve(size_type n) {
        if (n <= mCapacity) return;
        const size_type most = GetMaxCapacity();
        if (n > most) n = most;
        if (n <= mCapacity) return;
        OnGrowRequest(n);
        T* fresh = AllocVectorSpace(n, Align);
        if (fresh == nullptr) VectorOutOfRoom(unsigned(sizeof(T)), n);
        T* old = mBegin;
        const size_type oldCapacity = mCapacity;
        mBegin = fresh;
        mCapacity = n;
        if (fresh == old) return; // a fixed vector: same storage, nothing moves
        if (mSize != 0) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(old), mSize * sizeof(T));
        if (old != nullptr) FreeVectorSpace(old, oldCapacity);
    }

    void push_back(const T& x) {
        if (mSize >= mCapacity) Grow();
        std::memcpy(static_cast<void*>(mBegin + mSize), static_cast<const void*>(&x), sizeof(T));
        ++mSize;
    }
    // Appends a zero-filled element.
    void push_back() {
        if (mSize >= mCapacity) Grow();
        std::memset(static_cast<void*>(mBegin + mSize), 0, sizeof(T));
        ++mSize;
    }
    void pop_back() { --mSize; }

    // Moves the later elements down (keeping their order) and returns the
    // position of the first of them, or end() when none follows.
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        const size_type i = size_type(first - mBegin);
        const size_type k = size_type(last - first);
        const size_type after = mSize - (i + k);
        if (after != 0) std::memmove(static_cast<void*>(first), static_cast<const void*>(last), after * sizeof(T));
        mSize -= k;
        return mBegin + i;
    }
    iterator erase(iterator at) { return erase(at, at + 1); }

    void make_empty() { mSize = 0; }
    void clear() {
        make_empty();
        if (mBegin == nullptr) return;
        FreeVectorSpace(mBegin, mCapacity);
        Init();
    }

    void resize(size_type n) {
        if (mSize < n) {
            reserve(n);
            while (mSize < n) push_back();
            return;
        }
        mSize = n;
    }

    // Makes the vector a copy of [first, last), which may lie inside it.
    void assign(const T* first, const T* last) {
        const size_type n = size_type(last - first);
        if (first == mBegin) {
            resize(n);
            return;
        }
        if (mCapacity < n) {
            if (!Contains(first)) make_empty();
            reserve(n);
        }
        size_type written = 0;
        for (; written < mSize && first != last; ++written, ++first)
            std::memmove(static_cast<void*>(mBegin + written), static_cast<const void*>(first), sizeof(T));
        mSize = written;
        for (; first != last; ++first) push_back(*first);
    }

    // Whether p points into the storage (anywhere in the capacity).
    bool Contains(const T* p) const {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        const uintptr_t lo = reinterpret_cast<uintptr_t>(mBegin);
        return mBegin != nullptr && at >= lo && at < lo + uintptr_t(mCapacity) * sizeof(T);
    }

    iterator begin() { return mBegin; }
    iterator end() { return mBegin + mSize; }
    const_iterator begin() const { return mBegin; }
    const_iterator end() const { return mBegin + mSize; }
    size_type size() const { return mSize; }
    size_type capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T& operator[](size_type i) { return mBegin[i]; }
    const T& operator[](size_type i) const { return mBegin[i]; }
    T& front() { return mBegin[0]; }
    T& back() { return mBegin[mSize - 1]; }
    const T& front() const { return mBegin[0]; }
    const T& back() const { return mBegin[mSize - 1]; }

protected:
    constexpr Vector() : mBegin(nullptr), mCapacity(0), mSize(0) {}
    // Starts with storage already attached (a fixed vector built at compile time).
    constexpr Vector(T* storage, size_type capacity) : mBegin(storage), mCapacity(capacity), mSize(0) {}
    // A copy never shares storage: the derived class copies the elements.
    constexpr Vector(const Vector&) : Vector() {}
    Vector& operator=(const Vector&) = delete;

    virtual T* AllocVectorSpace(size_type count, unsigned alignment) = 0;
    virtual void FreeVectorSpace(T* data, size_type count) = 0;
    virtual size_type GetGrowSize(size_type wanted) const {
        const size_type step = mCapacity + (mCapacity + 1) / 2;
        return wanted > step ? wanted : step;
    }
    virtual size_type GetMaxCapacity() const { return 0x7FFFFFFF; }
    virtual void OnGrowRequest(size_type) {}

private:
    void Grow() {
        reserve(GetGrowSize(mSize + 1));
        if (mSize >= mCapacity) VectorOutOfRoom(unsigned(sizeof(T)), mCapacity);
    }

    T* mBegin;            // null while no storage is held
    size_type mCapacity;  // elements the storage holds
    size_type mSize;      // elements in use
};

// Asks a fixed vector to start with its storage attached (capacity N).
struct ReserveAllTag {};
inline constexpr ReserveAllTag kReserveAll{};

// Storage for N elements inside the object; attached on the first growth and
// detached by clear(). Both constructors are constant expressions, so static
// registries are ready before any other static constructor runs. Holds 8-byte
// native pointers, so the storage starts 32 bytes in rather than the console's 16.
template <class T, unsigned N, unsigned Align = 16>
class FixedVector : public Vector<T, Align> {
    static_assert(N > 0);
    typedef Vector<T, Align> Base;

public:
    typedef typename Base::size_type size_type;

    constexpr FixedVector() {}
    constexpr explicit FixedVector(ReserveAllTag) : Base(mItems, N) {}
    FixedVector(const FixedVector& other) : Base() { this->assign(other.begin(), other.end()); }
    FixedVector& operator=(const FixedVector& other) {
        if (this != &other) this->assign(other.begin(), other.end());
        return *this;
    }
    ~FixedVector() override { this->clear(); }

protected:
    T* AllocVectorSpace(size_type, unsigned) override { return mItems; }
    void FreeVectorSpace(T*, size_type) override {}
    size_type GetGrowSize(size_type) const override { return N; }
    size_type GetMaxCapacity() const override { return N; }

private:
    // Raw storage: elements are written as bytes, never constructed. The
    // placeholder member lets the constructors be constant expressions.
    union {
        unsigned char mUnused = 0;
        alignas(Align) T mItems[N];
    };
};

} // namespace UTL
