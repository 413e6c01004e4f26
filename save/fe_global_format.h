// The front end's driver-aid records: class "fe_global" holds one collection
// per assist level (0 to 2), each with one record of six 32-bit integers per
// race mode (1 grip, 2 speed, 3 drag, 4 drift). The integers are the car's
// aid levels for its aid types 0 (traction), 1 (anti-lock), 2 (stability),
// 7 (racing line), 8 (braking) and 3 (drift), in that order.
#pragma once
#include "foundation/base/name_hash.h"

#include <cstdint>

namespace FEGlobal {

inline constexpr uint32_t kClassKey = stringhash32("fe_global");
inline constexpr uint32_t kLevelCollections[3] = {0xFADAE1C1, 0x81A7A3E5, 0x064FDAB6};
inline constexpr uint32_t kModeAttributes[4] = {0x396ACD01, 0x114391F1, 0xC7CB32B1, 0xC03361DA};
inline constexpr char kDriverAidRecordTypeName[] = "DriverAidLevels";

struct DriverAidRecord {
    int32_t mLevels[6];
};
static_assert(sizeof(DriverAidRecord) == 24);

} // namespace FEGlobal
