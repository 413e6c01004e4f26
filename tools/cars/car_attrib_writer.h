// Writes a car's part lists into an attribute vault: car, car_parts, car_part
// and car_kits classes and collections, over the runtime's record layouts.
#pragma once
#include "cars/data/car_attrib_format.h"
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct CarPartAttribSpec {
    std::string mKey;      // collection name
    std::string mBaseName; // "" for a part of the car's own type
    std::string mSuffix;
    uint32_t mKind = 0;    // CarPartKind
    uint32_t mFirstKit = 0;
    uint32_t mLastKit = 0;
    bool mArt = false;     // has an art reference (to a car_art record of that name)
};

struct CarSlotListSpec {
    std::string mSlotName;
    std::vector<std::string> mParts; // car_part collection names; an unknown name is written as given
};

struct CarAttribSpec {
    std::string mCarTypeName;             // keyed lower-cased, as the runtime looks it up
    std::vector<CarSlotListSpec> mSlots;  // in iteration order
    uint32_t mNumKits[4] = {0, 0, 0, 0};  // references in base, stock, autosculpt, widebody kit arrays
};

// The types the records use, for VaultWriter::AddDatabase.
std::vector<AttribTypeSpec> CarAttribTypes();
inline constexpr uint32_t kCarAttribClassCount = 5;
// The classes and collections: parts first, then one car, car_parts and
// car_kits record per car, and one car_art record named "art".
void AddCarAttribRecords(VaultWriter& v, const std::vector<CarPartAttribSpec>& parts,
                         const std::vector<CarAttribSpec>& cars);
// A vault holding only those records.
BuiltVault BuildCarAttribVault(const std::vector<CarPartAttribSpec>& parts, const std::vector<CarAttribSpec>& cars);

} // namespace kltools
