// Inside cars/data only: reading a car's attribute records (its car record,
// the records it references, a car_part record's fixed part).
#pragma once
#include "cars/data/car_attrib_format.h"

namespace Attrib {
class Collection;
}

namespace CarAttrib {

// The car record of a type; null for a type without a name or record.
const Attrib::Collection* CarRecordOf(int type);
// The collection a stored reference attribute of a record names (resolved
// without caching, so nothing is held on the vault's data); null when none.
const Attrib::Collection* ReferencedBy(const Attrib::Collection* record, u32 attribute, u32 classKey);
// The fixed part of a car_part record; false (out zeroed) when there is no record.
bool ReadCarPart(u32 collectionKey, CarPartLayout& out);
// The collection key of the tuning slider list's slider i; 0 beyond it or without the list.
u32 SliderKeyAt(unsigned i);

} // namespace CarAttrib
