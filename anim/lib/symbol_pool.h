// Name-keyed tables of the animation library: the symbol pool (name to value,
// open addressing, doubling when full) and the constructor pool that maps a
// data type name to the C++ constructor and destructor registered for it.
#pragma once

namespace UqGL4 {

constexpr unsigned INIT_TABLE_SIZE = 256;

unsigned elfhash(const char* name); // bucket 0..255

class SymbolPool {
public:
    SymbolPool() = default;
    SymbolPool(const SymbolPool&) = delete;
    SymbolPool& operator=(const SymbolPool&) = delete;
    ~SymbolPool() { FreeMemory(); }

    // Copies the name. False when memory for the entry or the table is refused.
    bool AddSymbol(const char* name, void* value);
    void* Search(const char* name, bool& found) const;
    void Empty();
    void FreeMemory();

    unsigned Count() const { return mCount; }
    unsigned Capacity() const { return mCapacity; }

private:
    struct Entry;
    bool Insert(Entry* entry);
    unsigned Slot(const char* name) const;

    unsigned mCount = 0;
    unsigned mCapacity = INIT_TABLE_SIZE;
    Entry** mSlots = nullptr; // owned; through the library's hooks
};

class DynamicLoader;
using ConstructorFn = void (*)(void* object, DynamicLoader* loader, const char* name);
using DestructorFn = void (*)(void* object);

// The runtime allocators: by the type of an import named "RUNTIME_ALLOC::name",
// a constructor that makes the object the import then points at. It is given
// the name behind the prefix, the loader and the full name; it reports the
// object's size and whether the object must be destroyed with the loader.
using RuntimeAllocConstructorFn = void* (*)(const char* name, DynamicLoader* loader, unsigned& size, bool& needsDestroying,
                                            const char* fullName);
using RuntimeAllocDestructorFn = void (*)(void* object, unsigned size);

// A type's constructor and destructor, each kept in a symbol pool by the
// type's name; the loader's constructors and its runtime allocators differ
// only in the functions' signatures.
template <class Constructor, class Destructor>
class TypeFunctionPool {
public:
    bool AddType(const char* type, Constructor constructor, Destructor destructor) {
        return mConstructors.AddSymbol(type, reinterpret_cast<void*>(constructor)) &&
               mDestructors.AddSymbol(type, reinterpret_cast<void*>(destructor));
    }
    Constructor FindConstructor(const char* type) const {
        bool found;
        return reinterpret_cast<Constructor>(mConstructors.Search(type, found));
    }
    Destructor FindDestructor(const char* type) const {
        bool found;
        return reinterpret_cast<Destructor>(mDestructors.Search(type, found));
    }
    void FreeMemory() {
        mConstructors.FreeMemory();
        mDestructors.FreeMemory();
    }

private:
    SymbolPool mConstructors;
    SymbolPool mDestructors;
};

using ConstructorPool = TypeFunctionPool<ConstructorFn, DestructorFn>;
using RuntimeAllocConstructorPool = TypeFunctionPool<RuntimeAllocConstructorFn, RuntimeAllocDestructorFn>;

} // namespace UqGL4
