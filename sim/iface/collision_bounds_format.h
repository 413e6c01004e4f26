// The collision bounds of a model part as loaded from a bounds pack: 48-byte
// nodes whose children follow their parent's first-child index. Compressed
// vectors are millimetres, compressed quaternions fractions of 32,767.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"

#include <cstddef>

namespace CollisionGeometry {

class Collection;

struct _V3c {
    s16 x, y, z;
    void Decompress(UMath::Vector3& out) const { out = UMath::Vector3{x / 1000.0f, y / 1000.0f, z / 1000.0f}; }
};
static_assert(sizeof(_V3c) == 6);

struct _Q4c {
    s16 x, y, z, w;
    void Decompress(UMath::Vector4& out) const {
        out = UMath::Vector4{x / 32767.0f, y / 32767.0f, z / 32767.0f, w / 32767.0f};
    }
};
static_assert(sizeof(_Q4c) == 8);

struct Bounds {
    _Q4c mOrientation;
    _V3c mPosition;       // relative to the parent node
    u16 mFlags;           // BoundFlags
    _V3c mHalfDimensions;
    u8 mNumChildren;
    s8 mPCloudIndex;      // -1 for none
    s16 mUnused[3];
    s16 mChildIndex;      // of the first child; -1 for none
    u32 mKey;
    UCrc32 mSurface;      // a simsurface collection key; 0 = the body's default surface
    UCrc32 mNameHash;
    Ptr32<Collection> mCollection; // set on load: the node's collection
};
static_assert(sizeof(Bounds) == 48 && offsetof(Bounds, mFlags) == 14 && offsetof(Bounds, mNumChildren) == 22 &&
              offsetof(Bounds, mChildIndex) == 30 && offsetof(Bounds, mSurface) == 36 &&
              offsetof(Bounds, mCollection) == 44);

} // namespace CollisionGeometry
