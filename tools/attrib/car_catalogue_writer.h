// Writes what the player car database's catalogue walks: the frontend
// class with the cars' front-end entries (children of the car entries'
// parent), the front end's "default" entry naming the default preset, and
// the car_list class with the stock car list. Keys are the runtime's
// (save/cardb/car_catalogue_format.h).
#pragma once
#include "save/cardb/car_catalogue_format.h"
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kltools {

struct FrontEndCarSpec {
    std::string mName;          // frontend collection name
    std::string mVehicle;       // pvehicle collection the entry refers to; "": none
    bool mCarEntry = true;      // a child of the car entries' parent; else a plain entry
    int32_t mCategory = 0;      // front-end category 0-3
    bool mStockCar = true;
    int32_t mPresetCategory = 0;
    uint32_t mPresetCar = CarCatalogue::kNoPresetCar; // skin key (bStringHashUpper of its name)
    int32_t mCost = 0;
    // The maker: a frontend collection of this name (upper case, as the name
    // texts spell it) becomes the entry's parent in place of the car entries'
    // one; "": none.
    std::string mManufacturer;
    uint8_t mTierIndex = 0; // the career tier (0-8) that unlocks the car; 0 is written as no attribute
};

inline constexpr uint32_t kCarCatalogueClassCount = 2; // frontend, car_list
void AddCarCatalogueClasses(VaultWriter& v);
// The car entries' parent, "default" (naming defaultPreset unless empty), the
// entries' makers (each once, in order of first use) and the entries, in order.
void AddFrontEndCars(VaultWriter& v, const std::vector<FrontEndCarSpec>& cars, const std::string& defaultPreset);
// The stock car list of those pvehicle collection names (an unknown name is written as given).
void AddStockCarList(VaultWriter& v, const std::vector<std::string>& vehicles);

// The infractions class (a 4-byte layout: the fine) and a collection per
// (type name, fine).
inline constexpr uint32_t kInfractionsClassCount = 1;
void AddInfractionFines(VaultWriter& v, const std::vector<std::pair<std::string, int32_t>>& fines);

// The sample disc's (with its infraction fines): the stock cars' entries
// "samplecar" (maker ARDEN), "samplecar_fwd" and "samplecar_awd" (maker
// BRISK; the latter locked in the sample career), a car entry showing the
// sample car as its striped preset skin, the default preset and the three
// stock cars.
void AddSampleCarCatalogue(VaultWriter& v);
std::vector<std::pair<std::string, int32_t>> SampleInfractionFines();

} // namespace kltools
