// The attribute data model every reader uses: keys, classes with their field
// definitions, collections with parent chains and fixed-layout blocks, and the
// handles values are read through (Instance, Attribute, TAttrib, RefSpec,
// StringKey, AttributeIterator), plus the variable-length arrays behind array
// attributes. A missing attribute is never an error: reads give zeros from the
// default area, writes return false.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib_format.h"
#include "sim/attrib/hash_map.h"
#include "sim/attrib/key_table.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Attrib {

class Class;
class Collection;
class Instance;
class Vault;
class Attribute;

// ---- Keys -------------------------------------------------------------------

typedef u32 Key;

// The stringhash32 of a name; 0 for null or "".
constexpr Key StringHash32(const char* name) { return stringhash32(name); }
Key StringToKey(const char* name);
Key StringToAssetID(const char* name);
Key StringToTypeID(const char* name);
// The key of the name with A-Z lowered; names are cut at 255 characters.
Key StringToLowerCaseKey(const char* name);

inline constexpr Key kDefaultCollectionKey = 0xEEC2271Au; // "default"

// ---- Default area -------------------------------------------------------------

// Zeros for every typed read of a missing value and for the layout fields of an
// unbound accessor. Its size bounds the largest layout a class may have.
inline constexpr unsigned kDefaultDataAreaSize = 1368;
alignas(16) extern const u8 DefaultDataArea[kDefaultDataAreaSize];

// ---- Value records --------------------------------------------------------------

// A reference to a collection, stored as a value (12 bytes). The cache holds
// one reference on the collection it resolved; it is zero in data files.
class RefSpec {
public:
    RefSpec() : mClassKey(0), mCollectionKey(0) { mCollectionPtr.SetRaw(0); }
    explicit RefSpec(Key collectionKey) : mClassKey(0), mCollectionKey(collectionKey) { mCollectionPtr.SetRaw(0); }
    RefSpec(Key classKey, Key collectionKey) : mClassKey(classKey), mCollectionKey(collectionKey) {
        mCollectionPtr.SetRaw(0);
    }
    RefSpec(const RefSpec& other);
    RefSpec& operator=(const RefSpec& other);
    ~RefSpec() { Clean(); }

    Key GetClassKey() const { return mClassKey; }
    Key GetCollectionKey() const { return mCollectionKey; }
    const Class* GetClass() const;
    const Collection* GetCollection() const;
    const Collection* GetCollectionWithDefault() const;
    // Drops the resolved collection and its reference.
    void Clean() const;
    // After a byte copy of a resolved reference: takes the reference the copy holds.
    void AdoptCopy() const;
    const Collection* GetCachedCollection() const { return mCollectionPtr.Get(); }

    friend bool operator==(const RefSpec& a, const RefSpec& b) {
        return a.mClassKey == b.mClassKey && a.mCollectionKey == b.mCollectionKey;
    }
    friend bool operator<(const RefSpec& a, const RefSpec& b) {
        return a.mClassKey != b.mClassKey ? a.mClassKey < b.mClassKey : a.mCollectionKey < b.mCollectionKey;
    }

private:
    const Collection* Resolve(bool withDefault) const;

    Key mClassKey;      // 0 when not given
    Key mCollectionKey; // 0 = no reference
    mutable Ptr32<Collection> mCollectionPtr;
};
static_assert(sizeof(RefSpec) == 12 && std::is_standard_layout_v<RefSpec>);

// The key of a text and the text (not copied; it must lie below 4 GB, as data
// and literals do).
class StringKey {
public:
    StringKey() : mHash(0) { mString.SetRaw(0); }
    explicit StringKey(const char* text) : mHash(StringHash32(text)) { mString.Set(text); }

    Key GetHash() const { return mHash; }
    bool IsEmpty() const { return mString.Get() == nullptr || *mString.Get() == '\0'; }
    bool IsNotEmpty() const { return !IsEmpty(); }
    const char* GetString() const { return mString.Get() ? mString.Get() : ""; }

private:
    Key mHash;
    Ptr32<const char> mString;
};
static_assert(sizeof(StringKey) == 8);

// ---- Arrays ------------------------------------------------------------------

// A header followed by its elements (at 8 bytes, 16 when aligned). Element
// size 0: elements are 4-byte pointers managed by the type's handler.
class Array {
public:
    // From the attribute allocator, with count empty elements.
    static Array* Create(Key typeKey, unsigned count);
    static Array* CreateInPlace(void* memory, Key typeKey, unsigned count, unsigned capacity);
    // Capacity that fits count elements in the smallest multiple of 64 bytes; bytes = storage needed.
    static unsigned AllocSizeFromCount(unsigned count, unsigned elementSize, bool aligned, unsigned& bytes);
    // Releases pointer elements, then returns the storage to the attribute allocator.
    static void Destroy(Array* array);

    void* GetData(unsigned i) const; // null when i >= count
    void SetData(unsigned i, const void* source);
    void CopyData(unsigned i, const void* source);
    bool SetCount(unsigned n);
    unsigned GetAlloc() const; // storage bytes
    void SetTypeIndex(unsigned index) { mType = u16((mType & kArrayAligned) | (index & kArrayTypeMask)); }
    // Releases every stored element with the type's handler (the destructor's work).
    void ReleaseElements();

    unsigned GetCount() const { return mCount; }
    unsigned GetCapacity() const { return mAlloc; }
    unsigned GetElementSize() const { return mSize; }
    unsigned GetSlotSize() const { return mSize ? mSize : 4u; }
    unsigned GetTypeIndex() const { return mType & kArrayTypeMask; }
    bool IsAligned() const { return (mType & kArrayAligned) != 0; }
    bool IsPointerElements() const { return mSize == 0; }
    unsigned HeaderSize() const { return IsAligned() ? kArrayAlignedHeaderSize : kArrayHeaderSize; }
    u8* Slot(unsigned i) const { return const_cast<u8*>(reinterpret_cast<const u8*>(this)) + HeaderSize() + i * GetSlotSize(); }

private:
    Array() = default;

    u16 mAlloc; // capacity
    u16 mCount;
    u16 mSize;  // element size
    u16 mType;  // type index, kArrayAligned
};
static_assert(sizeof(Array) == 8);

// ---- Classes -------------------------------------------------------------------

struct TablePolicy {
    static void* Alloc(unsigned bytes);
    static void Free(void* p, unsigned bytes);
};

typedef VecHashMap<Key, Collection, TablePolicy, 96> CollectionTable;

class Class {
public:
    // The class table is built at exactly tableSlots (a vault's choice).
    Class(Key key, unsigned tableSlots, unsigned tableRotation, unsigned collectionSlots, unsigned layoutSize,
          unsigned numDefinitions, const Definition* definitions, Vault* source);
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    Key GetKey() const { return mKey; }
    const Definition* GetDefinition(Key key) const;
    unsigned GetNumDefinitions() const { return mNumDefinitions; }
    const Definition* GetDefinitions() const { return mDefinitions; }
    Key GetFirstDefinition() const { return mNumDefinitions ? mDefinitions[0].mKey : 0; }
    Key GetNextDefinition(Key key) const;

    Collection* GetCollection(Key key) const { return mCollections.Find(key); }
    Collection* GetCollectionWithDefault(Key key) const;
    unsigned GetNumCollections() const { return mCollections.size(); }
    Key GetFirstCollection() const;
    Key GetNextCollection(Key key) const;
    void Reserve(unsigned n) { mCollections.Reserve(mCollections.size() + n); }
    bool SetTableBuffer(void* buffer, unsigned bytes) { return mCollections.SetTableBuffer(buffer, bytes); }
    static constexpr unsigned GetTableNodeSize() { return CollectionTable::GetNodeSize(); }
    const CollectionTable& GetCollectionTable() const { return mCollections; }
    bool AddCollection(Collection* collection);
    void RemoveCollection(Collection* collection);

    unsigned GetLayoutSize() const { return mLayoutSize; }
    void* AllocLayout() const;
    void* CloneLayout(const void* source) const;
    void CopyLayout(const void* source, void* destination) const;
    void FreeLayout(void* block) const;
    void* GetStaticBlock() const { return mStaticData; }

    // The class table (keyed layout fields) and the reference count in it.
    HashMap& GetTable() const { return mTable; }
    void AddRef() const { mTable.AddRef(); }
    void Release() const; // the last one queues the class for deletion
    unsigned GetRefCount() const { return mTable.GetRefCount(); }
    Vault* GetSource() const { return mSource; }

    // Destroys at once (the garbage pass does this).
    void Delete();

private:
    ~Class();

    Key mKey;
    mutable HashMap mTable;
    CollectionTable mCollections;
    u16 mLayoutSize;
    u16 mNumDefinitions;
    const Definition* mDefinitions; // sorted by key; in the vault's data part
    Vault* mSource;                 // holds one reference
    void* mStaticData;              // nothing in this system sets it
};

// ---- Collections -----------------------------------------------------------------

class Collection {
public:
    // A run-time collection (no source vault): its own layout block, a copy of
    // the parent's (the parent is cleaned first) or a fresh one. Takes a
    // reference on the class and the parent and starts with one of its own.
    Collection(Class* cls, Collection* parent, Key key, unsigned reserve);
    // A loaded collection: table at exactly tableSlots, layout in the vault's
    // data (not owned). A null source is trusted in-memory data, used in place.
    Collection(Class* cls, Collection* parent, Key key, unsigned tableSlots, unsigned tableRotation, void* layout,
               Vault* source);
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // Read side.
    Attribute Get(const Instance& instance, Key key) const;
    void* GetData(Key key, unsigned index) const;
    bool Contains(Key key) const;
    unsigned Count() const;
    Key FirstKey(bool& inClassTable) const;
    Key NextKey(Key key, bool& inClassTable) const;
    // The lookup behind every read: own table, parents, then the class table
    // (reported as this collection's). Null when missing.
    HashMap::Node* GetNode(Key key, const Collection*& owner) const;

    // Edit side (only dynamic collections are changed by their users).
    bool AddAttribute(Key key, unsigned count);
    bool RemoveAttribute(Key key);
    bool CopyAttribute(Key key, const Collection& source);
    void SetParent(Key collectionKey);
    void Clear();
    void Clean() const;

    Key GetKey() const { return mKey; }
    Collection* GetParent() const { return mParent; }
    Class* GetClass() const { return mClass; }
    Vault* GetSource() const { return mSource; }
    void* GetLayout() const { return mLayout; }
    bool IsDynamic() const { return mSource == nullptr; }
    HashMap& GetTable() const { return mTable; }

    void AddRef() const { mTable.AddRef(); }
    void Release() const; // the last one queues the collection for deletion
    unsigned GetRefCount() const { return mTable.GetRefCount(); }

    // Destroys at once (the garbage pass does this).
    void Delete();

private:
    ~Collection();
    void* Locate(const HashMap::Node& node) const { return node.GetPointer(mLayout, mClass->GetStaticBlock()); }
    void FreeEntryData(const HashMap::Node& entry, void* value);
    void ResetLayoutField(Key key, const HashMap::Node& field);

    mutable HashMap mTable; // own attributes; holds the reference count
    Collection* mParent;    // holds one reference
    Key mKey;
    Class* mClass;          // holds one reference
    void* mLayout;          // class layout size bytes, or null
    Vault* mSource;         // holds one reference; null = dynamic
    bool mOwnsLayout;       // made at run time: the block is the attribute allocator's
};

// ---- Handles ----------------------------------------------------------------------

// How a value type is stored in attribute data: 32-bit longs and 4-byte
// pointer slots, as the data was made for.
template <class T>
struct AttribStorage {
    typedef T Type;
};
template <>
struct AttribStorage<long> {
    typedef s32 Type;
};
template <>
struct AttribStorage<unsigned long> {
    typedef u32 Type;
};
template <>
struct AttribStorage<const char*> {
    typedef Ptr32<const char> Type;
};

template <class T>
using Stored = typename AttribStorage<T>::Type;

class AttributeIterator {
public:
    explicit AttributeIterator(const Collection* collection);
    bool Valid() const { return mKey != 0; }
    Key GetKey() const { return mKey; }
    bool Advance();

private:
    Key mKey;                      // 0 = finished
    const Collection* mCollection;
    bool mInClassTable;
};

class Attribute {
public:
    Attribute() : mInstance(nullptr), mCollection(nullptr), mInternal(nullptr), mDataPointer(nullptr) {}
    Attribute(const Instance* instance, const Collection* collection, HashMap::Node* node);

    bool IsValid() const { return mInternal != nullptr; }
    bool IsMutable() const { return IsValid() && mCollection->IsDynamic(); }
    Key GetKey() const { return IsValid() ? mInternal->mKey : 0; }
    Key GetType() const;
    const Collection* GetCollection() const { return mCollection; }
    unsigned GetLength() const;
    void* GetElementPointer(unsigned index) const;
    void* GetInternalPointer(unsigned index) const;
    bool SetLength(unsigned n);
    HashMap::Node* GetNode() const { return mInternal; }

    template <class T>
    const Stored<T>& Get(unsigned index) const {
        static_assert(sizeof(Stored<T>) <= kDefaultDataAreaSize);
        const void* p = GetElementPointer(index);
        return *static_cast<const Stored<T>*>(p ? p : static_cast<const void*>(DefaultDataArea));
    }
    template <class T>
    bool Get(unsigned index, T& out) const {
        const void* p = GetElementPointer(index);
        if (p == nullptr) return false;
        out = static_cast<T>(*static_cast<const Stored<T>*>(p));
        return true;
    }
    template <class T>
    bool Set(unsigned index, const T& value) {
        if (!IsMutable()) return false;
        void* p = GetElementPointer(index);
        if (p == nullptr) return false;
        *static_cast<Stored<T>*>(p) = value;
        return true;
    }

private:
    void* ArrayOf() const; // the array an array entry locates

    const Instance* mInstance;
    const Collection* mCollection; // where the entry was found
    HashMap::Node* mInternal;      // null when missing
    void* mDataPointer;            // single values: the value
};

template <class T>
class TAttrib : public Attribute {
public:
    TAttrib() = default;
    TAttrib(const Attribute& a) : Attribute(a) {}
    const Stored<T>& Get(unsigned index) const { return Attribute::Get<T>(index); }
    bool Set(unsigned index, const T& value) { return Attribute::Set<T>(index, value); }
};

// The handle through which every reader reaches a collection.
class Instance {
public:
    Instance() : mCollection(nullptr), mLayoutPtr(nullptr), mMsgPort(0), mFlags(0) {}
    explicit Instance(const Collection* collection, u32 value = 0);
    explicit Instance(const RefSpec& ref, u32 value = 0);
    Instance(const Instance& other);
    Instance& operator=(const Instance& other);
    ~Instance();

    static constexpr u32 kDynamic = 1;

    bool IsValid() const { return mCollection != nullptr; }
    bool IsDynamic() const { return (mFlags & kDynamic) != 0; }
    Key GetCollection() const;
    Key GetClass() const;
    Key GetParent() const;
    const Collection* GetConstCollection() const { return mCollection; }
    const void* GetLayoutPointer() const { return mLayoutPtr; }
    void* GetLayoutPointer() { return mLayoutPtr; }
    u32 GetValue() const { return mMsgPort; }

    Attribute Get(Key key) const;
    void* GetAttributePointer(Key key, unsigned index) const;
    bool Contains(Key key) const;
    AttributeIterator Iterator() const { return AttributeIterator(mCollection); }
    // Points the layout pointer at the default area when it is null, or when
    // the bound collection's layout block is smaller than size bytes.
    void SetDefaultLayout(unsigned size);

    void Change(const Collection* collection);
    void Change(const RefSpec& ref);
    void ChangeWithDefault(const RefSpec& ref);

    // Private copies.
    bool ModifyInternal(Key classKey, Key collectionKey, unsigned reserve);
    bool Modify(Key collectionKey, unsigned reserve);
    void Unmodify();
    bool Add(Key key, unsigned count);
    void SetParent(Key collectionKey);
    void Clone(const Instance& other);
    static void MergeCollection(Collection* destination, const Instance& source, const Collection* sourceCollection,
                                bool recursive);
    Key GenerateUniqueKey(const char* baseName) const;
    static Key GUKeyInternal(Key classKey, const char* baseName);

    template <class T>
    TAttrib<T> GetOrClone(Key key);

private:
    void Bind(Collection* collection); // takes a reference; the current binding is already dropped

    Collection* mCollection; // holds one reference
    void* mLayoutPtr;        // the bound collection's layout block, or the default area
    u32 mMsgPort;            // the creator's value, stored and copied, never read
    u32 mFlags;              // kDynamic
};

template <class T>
TAttrib<T> Instance::GetOrClone(Key key) {
    Attribute h = Get(key);
    if (!h.IsValid() || h.GetCollection() == mCollection) return TAttrib<T>(h);
    const unsigned n = h.GetLength();
    if (!Add(key, n)) return TAttrib<T>(h);
    TAttrib<T> own(Get(key));
    for (unsigned i = 0; i < n; ++i) {
        T value = h.Get<T>(i);
        own.Set(i, value);
    }
    return own;
}

// ---- Free functions ---------------------------------------------------------------

Collection* FindCollection(Key classKey, Key collectionKey);
Collection* FindCollectionWithDefault(Key classKey, Key collectionKey);
Key GetCollectionKey(const Collection* collection);
Collection* GetCollectionParent(const Collection* collection);
Class* GetCollectionClass(const Collection* collection);
Vault* GetCollectionSource(const Collection* collection);
bool IsSourceVault(const Collection* collection, const Vault* vault);
void ReleaseCollection(const Collection* collection);
// The first in-use key after slot i of a key table (0 when none).
template <class Table>
Key ScanForValidKey(const Table& table, int i) {
    const unsigned s = table.GetNextValidIndex(i);
    return table.ValidIndex(s) ? table.GetNode(s).mKey : 0;
}

} // namespace Attrib
