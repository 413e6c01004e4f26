// The two tuning collections the race's results and target times read: the
// resolution class (collection "default") and target_time_overrides
// (collection 0x0BADE6F6), with the Overrides record as the data holds it.
// Shared by the runtime and the writers in tools/.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

namespace RaceTuningKeys {
inline constexpr u32 kResolutionClass = 0x4DFBED79u;
inline constexpr u32 kTargetTimeOverridesClass = stringhash32("target_time_overrides");
inline constexpr u32 kTargetTimeOverridesCollection = 0x0BADE6F6u;
inline constexpr u32 kDragBaseTime = 0x32152826u;
inline constexpr u32 kBaseTime = 0x9D60ABC1u;
inline constexpr u32 kBaseTimePerKm = 0x062E3FD3u;
inline constexpr u32 kSectorTighteningPercent = 0xD5F675CCu;  // int32
inline constexpr u32 kRandomSectorFactorPercent = 0x3CB32CF4u;
inline constexpr u32 kVehicleClassRating = 0x496CAD7Cu; // a vehicle collection's class rating
inline constexpr u32 kVehicleDriftFactor = 0xCF986DB8u; // a vehicle collection's drift scoring factor
// The type name the writers give the Overrides records.
inline constexpr const char kOverrideRecordTypeName[] = "TargetTimeOverride";
} // namespace RaceTuningKeys

// One Overrides record.
struct GTargetTimeOverrideRecord {
    u32 mVehicleClass;
    u32 mVehicleKey; // the vehicle collection the record is for (0: any)
    u32 mVehicleCache;
    Ptr32<const char> mEventID; // empty or null: any event
    float mMinDelta;
    float mMaxDelta;
    float mShift;
};
static_assert(sizeof(GTargetTimeOverrideRecord) == 28);
