// Attrib::Gen::gameplay: the accessor of one collection of class "gameplay".
// Layout fields are one load at a fixed offset; the keyed attributes grow here
// as the gameplay objects come to read them. A key without a collection gives
// an accessor whose reads are the defaults (zeros, null texts).
#pragma once
#include "gameplay/gameplay_format.h"
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {

class gameplay : public Accessor<Gameplay::kClassKey, Gameplay::Layout> {
public:
    using Accessor::Accessor;
    gameplay(Key collectionKey, u32 value) : Accessor(collectionKey, value) {}
    gameplay(const Collection* collection, u32 value) : Accessor(collection, value) {}

    // Layout fields.
    const char* ShortName() const { return GetLayout().mShortName.Get(); }
    const char* CollectionName() const { return GetLayout().mCollectionName.Get(); }
    const float* Position() const { return GetLayout().mPosition; } // 3 floats, render axes
    bool IsTemplate() const { return GetLayout().mIsTemplate != 0; }
    float Rotation() const { return GetLayout().mRotation; } // degrees

    unsigned Num_Children() const { return NumOf(Gameplay::kChildrenKey); }
    // Element index of Children; 0 when missing.
    Key Children(unsigned index) const { return Ref<u32>(Gameplay::kChildrenKey, index); }
    u8 TemplateBinding() const { return Ref<u8>(Gameplay::kTemplateBindingKey); }
    bool AutoStart() const { return Ref<bool>(Gameplay::kAutoStartKey); }
    bool FreeRoamOnly() const { return Ref<bool>(Gameplay::kFreeRoamOnlyKey); }
    bool DebugActivity() const { return Ref<bool>(Gameplay::kDebugActivityKey); }

    // Keyed attributes read by key (races, bins, layouts): element index, the
    // zero default when missing.
    template <class T>
    T Value(Key key, unsigned index = 0) const {
        return static_cast<T>(Ref<T>(key, index));
    }
    // A keyed attribute's element copied into out; false (out unchanged) when
    // the collection has none, for a reader that must tell a missing value
    // from a zero.
    using Accessor::Read;
    // A text attribute's element; null when missing.
    const char* Text(Key key, unsigned index = 0) const { return Ref<const char*>(key, index).Get(); }
    unsigned Count(Key key) const { return NumOf(key); }
};

} // namespace Attrib::Gen
