/*
 * Binds the generated vinyl table to its global and looks up a name hash by bisection, which
 * relies on the rows ascending by hash.
 */
#include "cars/skins/vinyl_offset_table.h"

#include "cars/skins/vinyl_tables.h"

VinylSystem::VectorDataOffsetTable gVinylOffsetTable{gVinylOffsetTable_Data, gNumVinylOffsets};

namespace VinylSystem {

bool VectorDataOffsetTable::GetOffsetAndSize(u32 nameHash, u32* offset, u32* size) const {
    // Half-open range [lo, hi): an empty table returns false at once.
    int lo = 0, hi = mCount;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const Entry& e = mEntries[mid];
        if (e.mNameHash == nameHash) {
            *offset = e.mOffset;
            *size = e.mSize;
            return true;
        }
        if (nameHash < e.mNameHash) hi = mid;
        else lo = mid + 1;
    }
    return false;
}

} // namespace VinylSystem
