// Tests only: the attribute keys and the car type the sample car-info bundles
// and vaults of the car tests are written with, defined once so that every
// test file of a binary names the same ones.
#pragma once
#include "foundation/base/name_hash.h"

#include <cstdint>

namespace CarInfoTestKeys {
inline constexpr uint32_t kSample = bStringHash("SAMPLE");
inline constexpr uint32_t kShared = bStringHash("SHARED");
inline constexpr uint32_t kSelector = bStringHash("PART_NAME_SELECTOR");
inline constexpr uint32_t kPieces = bStringHash("PART_NAME_OFFSETS");
inline constexpr uint32_t kPartId = bStringHash("PARTID_UPGRADE_GROUP");
inline constexpr uint32_t kModelTable = bStringHash("MODEL_TABLE_OFFSET");
inline constexpr uint32_t kMorphs = bStringHash("MORPHTARGET_NUM");
// Type 0 names no car for several lookups.
inline constexpr int kSampleType = 1;
inline constexpr uint32_t kSlider = 0x111u;
} // namespace CarInfoTestKeys
