// Type descriptions (key, name, size, index, handler) and the type handlers
// that let generic code copy, clean and release records holding collection
// references without knowing their layout; the static handler registry and
// the registry of class-wide static records.
#pragma once
#include "platform/os_types.h"

namespace Attrib {

class ITypeHandler {
public:
    virtual ~ITypeHandler() = default;
    virtual void* Retain(void* record) const = 0;       // the pointer to store for a record held by pointer
    virtual void* Clone(const void* record) const = 0;  // a new copy (its references taken)
    virtual void Clean(void* record) const = 0;         // drop cached state (resolved collections)
    virtual void Release(void* record) const = 0;       // drop everything before the record is discarded
    // A byte copy of a record was just made: make the copy hold its own
    // references, so that the copy and the original are released separately.
    virtual void Adopt(void* record) const = 0;
    // Whether the record holds no cached state, as records in data files must.
    virtual bool IsClean(const void* record) const = 0;
    virtual unsigned RecordSize() const = 0;
};

struct TypeDesc {
    u32 mKey;
    const char* mName;              // not copied: in the database vault's data, or static
    u32 mSize;                      // bytes of one value
    u32 mIndex;                     // position in the database's indexed list
    const ITypeHandler* mHandler;   // null for plain types

    // A search key: the key and its handler.
    explicit TypeDesc(u32 key);
    TypeDesc(const char* name, u32 size, u32 index);

    static const ITypeHandler* Lookup(u32 key);
    static u32 NameToType(const char* name);
    // Installs the handler of a registered record type (the owner of a record
    // type whose layout this subsystem does not know, such as Curve). Returns
    // false when the key is not one of the registry's types.
    static bool SetHandler(u32 key, const ITypeHandler* handler);

    static const TypeDesc kDefault; // key 0, name "", size 0, index 0, no handler
};

inline constexpr unsigned kTypeHandlerCount = 19;
// Laid out as an implicit search tree: smaller keys than entry i under 2i + 1, larger under 2i + 2.
extern const u32 kTypeHandlerIds[kTypeHandlerCount];
extern const ITypeHandler* kTypeHandlers[kTypeHandlerCount];

// The type names of the registry, sorted by name.
extern const char* const kTypeHandlerNames[kTypeHandlerCount];

// Class-wide static records, searched like the handler registry.
struct ClassStaticDesc {
    u32 mClassKey;
    void* mStatic;
    u32 mSize;

    static const ClassStaticDesc* GetStatic(u32 classKey);
};

// The run-time type index of a type key (0 when unknown or without a database).
u16 TypeIndexOf(u32 typeKey);
// The description of a type index (the default one when unknown).
const TypeDesc& IndexedTypeDesc(unsigned index);
const TypeDesc& TypeDescOf(u32 typeKey);

} // namespace Attrib
