// Inside cars/data only: the vinyl manager's indexes and the livery ids as the
// packed customisation stores them, without the vinyl format's colour type
// (which the car as built defines apart).
#pragma once
#include "platform/os_types.h"

namespace VinylIndex {
s16 FromNameHash(u32 nameHash); // -1 when the vinyl has no metadata
u32 NameHashOf(s16 index);      // 0 outside the metadata
int LiveryFromNameHash(u32 nameHash); // -1 for a hash not in the table
u32 LiveryNameHash(int id);           // 0 for an id outside the table
} // namespace VinylIndex
