// The relocatable object loader: links an ELF32 object held in memory in place
// (symbol index, relocations against itself and the objects loaded before it,
// and imports that a runtime allocator makes), runs the C++ constructor
// registered for each of its typed symbols and lets its owner enumerate
// symbols by type. Objects are data: every offset and index
// is checked against the object, and nothing in it is ever executed.
#pragma once
#include "anim/lib/symbol_pool.h"
#include "foundation/base/data_fault.h"
#include "platform/os_types.h"

namespace UqGL4 {

// Where a symbol's address came from, kept in its st_other byte. A file's own
// st_other values are cleared at load: the marker is the loader's alone.
enum SymbolSource : u8 {
    kSourceNone = 0,
    kSourceAbsolute = 1,    // never set by this loader: no address comes from a file
    kSourceOtherObject = 2, // defined by an object loaded earlier
    kSourceResolver = 3,
    kSourcePool = 4,        // the global symbol pool
    kSourceRuntimeAlloc = 5 // made by a runtime allocator for a "RUNTIME_ALLOC::" import
};

class DynamicLoader;
struct Elf32Header;
struct Elf32SectionHeader;
struct Elf32Symbol;

// The symbol index of one loaded object; one per loader, linked in hashhead.
struct HashPointer {
    HashPointer* mNext;
    HashPointer* mPrev;
    const char* mStringTable;
    unsigned mStringTableSize;
    bool mResolved;
    int mSymbolCount;
    Elf32Symbol* mSymbols;
    Elf32SectionHeader* mSections;
    Elf32Header* mHeader;
    unsigned mSectionCount;
    s32 mBuckets[256];
    s32* mChain;            // one per symbol: next in the same bucket, -1 at the end
    u8* mDefined;           // one per symbol: 1 when defined by this object at load
    u8** mSectionData;      // one per section: its bytes inside the payload, null for none
    u32* mImportAddress;    // one per symbol: the address an import resolved to
    DynamicLoader* mOwner;
};

extern HashPointer* hashhead; // every loaded object, newest first

class DynamicLoader {
public:
    struct Symbol {
        const char* mName = nullptr;
        const char* mType = nullptr; // the text behind the name, or ""
        void* mAddress = nullptr;
        bool mOwn = false;
    };
    // Gives the address of a name this object imports; found says whether it knows it.
    using ResolverFn = void* (*)(const char* name, bool& found);

    // Links the object in place. The bytes must stay where they are for the
    // loader's life and lie below 4 GB (relocated words hold 32-bit addresses).
    // On a fault nothing is constructed, the object is left unlinked and Fault()
    // names the file, the offset and the fault.
    DynamicLoader(void* payload, unsigned size, ResolverFn resolver, const char* fileName = "object");
    ~DynamicLoader();
    DynamicLoader(const DynamicLoader&) = delete;
    DynamicLoader& operator=(const DynamicLoader&) = delete;

    // The loader itself through the library's hooks; null (fault set) on any failure.
    static DynamicLoader* Create(void* payload, unsigned size, ResolverFn resolver, const char* fileName, DataFault& fault);
    static void Destroy(DynamicLoader* loader);

    bool Loaded() const { return mResolved; }
    const DataFault& Fault() const { return mFault; }

    void Release();
    int GetCount() const;
    Symbol GetSymbol(int i) const;
    bool GetNextSymbol(const char* type, int& index, Symbol& out) const;
    bool GetNextAddr(const char* type, int& index, void*& address) const;
    const HashPointer* Index() const { return mIndex; }

    static void* dlsym(const HashPointer* index, const char* name);

    static SymbolPool gSymbolPool;
    static ConstructorPool gConsPool;
    static RuntimeAllocConstructorPool gRuntimeAllocConsPool;
    static constexpr char kRuntimeAllocPrefix[] = "RUNTIME_ALLOC::";

    // An object a runtime allocator made for this loader, destroyed with it.
    struct RuntimeAllocDestructorEntry {
        RuntimeAllocDestructorFn mDestructor;
        void* mObject;
        unsigned mSize;
        RuntimeAllocDestructorEntry* mNext;
    };
    const RuntimeAllocDestructorEntry* RuntimeAllocations() const { return mRuntimeAllocs; } // newest first

private:
    struct Constructed {
        DestructorFn mDestructor;
        void* mObject;
    };

    bool Initialize();
    bool Resolve();
    bool CheckOverlaps(int symtab, int strtab);
    bool RunConstructors();
    void RunDestructors();
    bool Fail(u64 offset, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool SymbolAddress(int i, u32& address);
    bool LookUpImport(int i, const char* name);
    void* RuntimeAllocate(int i, const char* name, bool& found);
    const char* SymbolName(int i) const;

    HashPointer* mIndex = nullptr;
    int mConstructedCount = 0;
    Constructed* mConstructed = nullptr;
    RuntimeAllocDestructorEntry* mRuntimeAllocs = nullptr; // owned, newest first
    u8* mPayload;
    unsigned mPayloadSize;
    ResolverFn mResolver;
    bool mResolved = false;
    const char* mFileName;
    DataFault mFault;
};

} // namespace UqGL4
