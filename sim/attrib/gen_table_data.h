// Attrib::Gen::table_data: a numeric table (up to 100 float values over an
// input range) and TableValue, the lookup that interpolates in it.
#pragma once
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {

struct TableDataLayout {
    Array mData;           // header of the in-place float array
    float mValues[100];    // its room
    float mMinimum;        // of the input range, offset 408
    float mMaximum;        // offset 412
};
static_assert(sizeof(TableDataLayout) == 416 && offsetof(TableDataLayout, mMinimum) == 408 &&
              offsetof(TableDataLayout, mMaximum) == 412);

class table_data : public Accessor<0xE1800567u, TableDataLayout> {
public:
    using Accessor::Accessor;
    table_data(Key collectionKey, u32 value) : Accessor(collectionKey, value) {}

    // The value at i, or the default area's zero when i >= count.
    const float& data(unsigned i) const;
    unsigned Num_data() const { return GetLayout().mData.GetCount(); }
    const float& MinValue() const { return GetLayout().mMinimum; }
    const float& MaxValue() const { return GetLayout().mMaximum; }
};

} // namespace Attrib::Gen

// The value of table tableKey at x: the n values cover n equal steps of the
// input range, interpolated linearly, clamped to the first and last values; 0
// for a missing table.
float TableValue(float x, Attrib::Key tableKey);
