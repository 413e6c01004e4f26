// The pattern every generated accessor (Attrib::Gen::<class>) follows: an
// Instance bound to a collection of one class, with the class key and the
// layout record as compile-time constants. Layout fields are one load at a
// fixed offset; other attributes are one keyed lookup. An accessor whose
// collection does not exist reads zeros from the default area.
#pragma once
#include "sim/attrib/attrib.h"

namespace Attrib::Gen {

// A class's layout must be at least as large as its accessor's record, or the
// accessor would read past the collection's block: classes are refused at
// load when they are smaller. One static object per accessor with a record.
struct LayoutRequirement {
    LayoutRequirement(Key classKey, unsigned size);
    Key mClassKey;
    unsigned mSize;
    const LayoutRequirement* mNext;

    // The record size registered for a class, 0 when none.
    static unsigned For(Key classKey);
};

template <Key kClassKey, class Layout>
class Accessor : public Instance {
    static_assert(sizeof(Layout) <= kDefaultDataAreaSize, "a layout record must fit the default area");

public:
    static constexpr Key ClassKey() { return kClassKey; }
    typedef Layout _LayoutStruct;

    Accessor(Key collectionKey, u32 value) : Instance(FindCollection(kClassKey, collectionKey), value) {
        SetDefaultLayout(sizeof(Layout));
    }
    Accessor(const Collection* collection, u32 value) : Instance(collection, value) { SetDefaultLayout(sizeof(Layout)); }
    Accessor(const RefSpec& ref, u32 value) : Instance(ref, value) { SetDefaultLayout(sizeof(Layout)); }
    Accessor(const Accessor& other) = default;
    // Every rebinding ends by checking the layout pointer against the record.
    Accessor& operator=(const Accessor& other) {
        Instance::operator=(other);
        SetDefaultLayout(sizeof(Layout));
        return *this;
    }

    bool Modify(Key collectionKey, unsigned reserve) {
        const bool done = ModifyInternal(kClassKey, collectionKey, reserve);
        SetDefaultLayout(sizeof(Layout));
        return done;
    }
    void Unmodify() {
        Instance::Unmodify();
        SetDefaultLayout(sizeof(Layout));
    }
    Key GenerateUniqueKey(const char* baseName) const { return GUKeyInternal(kClassKey, baseName); }
    void Change(const RefSpec& ref) {
        Instance::Change(ref);
        SetDefaultLayout(sizeof(Layout));
    }
    void Change(const Collection* collection) {
        Instance::Change(collection);
        SetDefaultLayout(sizeof(Layout));
    }
    void ChangeWithDefault(const RefSpec& ref) {
        Instance::ChangeWithDefault(ref);
        SetDefaultLayout(sizeof(Layout));
    }

    const Layout& GetLayout() const { return *static_cast<const Layout*>(GetLayoutPointer()); }

protected:
    // The element count of a keyed attribute (0 when missing).
    unsigned NumOf(Key key) const { return Get(key).GetLength(); }
    // Copies element index into out; false and out unchanged when missing.
    template <class T>
    bool Read(Key key, T& out, unsigned index = 0) const {
        const void* p = GetAttributePointer(key, index);
        if (p == nullptr) return false;
        out = static_cast<T>(*static_cast<const Stored<T>*>(p));
        return true;
    }
    // A reference to element index, zeros from the default area when missing.
    template <class T>
    const Stored<T>& Ref(Key key, unsigned index = 0) const {
        return Get(key).template Get<T>(index);
    }
};

struct NoLayout {};

} // namespace Attrib::Gen
