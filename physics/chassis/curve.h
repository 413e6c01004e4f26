// Curve: the attribute value type of one-dimensional tuning functions, a
// natural cubic spline over normalised keys with the x and y ranges it stands
// for. A curve read from attribute data points into the loaded data; a curve
// filled by Clone (or Get<Curve>) owns its arrays.
#pragma once
#include "foundation/base/ptr32.h"
#include "sim/attrib/attrib.h"

#include <cstddef>

class Curve {
public:
    // A key table: 4-byte pointer slots, as the stored data was made for.
    struct Table {
        Ptr32<float> mArray;
        u32 mCount;
    };

    // Empty: no keys, zero ranges (GetValue gives 0).
    Curve();
    // A copy of a curve that owns its arrays gets arrays of its own, so each
    // copy frees only what it allocated; a copy of a loaded curve shares the
    // loaded arrays and owns nothing.
    Curve(const Curve& other);
    Curve& operator=(const Curve& other);
    ~Curve();

    // Frees owned arrays (to gFastMem, with their allocation names) and leaves
    // an empty curve behind, so a second Clean frees nothing.
    void Clean();
    // Deep copy: Clean, then the ranges, counts and every element in arrays of
    // this curve's own.
    void Clone(const Curve& other);
    float GetValue(float x) const;

    // The three key counts agree and every non-empty table has its array.
    bool IsValid() const;
    bool OwnsArrays() const { return mOwnsArrays != 0; }

    float mMinX;  // x that maps to key position 0
    float mMaxX;  // x that maps to key position 1
    float mMinY;  // value a normalised key value of 0 stands for
    float mMaxY;  // value a normalised key value of 1 stands for
    Table X;      // key positions, ascending, normally 0 .. 1; its count governs evaluation
    Table Y;      // normalised key values
    Table Y2;     // second derivatives of the natural spline through (X, Y)
    u8 mOwnsArrays; // 1: the arrays came from gFastMem for this curve; 0: they belong to loaded data
    u8 mPad[3];

private:
    void CopyFields(const Curve& other); // every field, the arrays shared
};
static_assert(sizeof(Curve) == 44 && offsetof(Curve, X) == 16 && offsetof(Curve, Y) == 24 &&
              offsetof(Curve, Y2) == 32 && offsetof(Curve, mOwnsArrays) == 40);

namespace Attrib {
// A curve attribute reads as a deep copy (Clone); a missing element leaves out untouched.
template <>
bool Attribute::Get<Curve>(unsigned index, Curve& out) const;
// Writes a deep copy, into a mutable (run-time modified) collection only.
template <>
bool Attribute::Set<Curve>(unsigned index, const Curve& value);
} // namespace Attrib

namespace Attrib {
class ITypeHandler;
}
// The handler the attribute database uses for curve values (installed at start).
const Attrib::ITypeHandler& CurveTypeHandler();
