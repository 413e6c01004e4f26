// The attributes the car database's catalogue is walked from: the front-end
// entries of the cars (class "frontend"), the stock car list ("car_list"),
// the platform and special-edition bytes of the car records ("car") and the
// pvehicle's shown-in-front-end byte. All are keyed attributes, read by key
// and not through a fixed layout, so that an entry without one reads as 0.
// The disc writer and the tests build collections from these keys.
#pragma once
#include "foundation/base/name_hash.h"

namespace CarCatalogue {

inline constexpr unsigned kFrontEndClass = stringhash32("frontend");
inline constexpr unsigned kCarListClass = stringhash32("car_list");
inline constexpr unsigned kCarClass = stringhash32("car");
inline constexpr unsigned kPVehicleClass = stringhash32("pvehicle");

// The frontend collection every car's front-end entry is a child of.
inline constexpr unsigned kCarEntriesParent = 0x1B676B66u;
// The frontend collection "default" and its reference to the default preset.
inline constexpr unsigned kDefaultFrontEnd = 0xEEC2271Au;
inline constexpr unsigned kDefaultPresetCar = stringhash32("default_preset_car");
// The car_list collection of the stock cars and its list of pvehicle references.
inline constexpr unsigned kStockCarList = 0xCDCA884Cu;
inline constexpr unsigned kStockCars = stringhash32("StockCars");

// Of a front-end entry: its category (int, 0-3), its stock-car byte, its
// preset category (int; also on presetride collections), the preset skin it
// is shown as (int; 0xFFFFFFFF none), its pvehicle reference and its cost (int).
inline constexpr unsigned kCategory = 0x0DE009BEu;
inline constexpr unsigned kStockCar = 0xFBCF1A48u;
inline constexpr unsigned kPresetCategory = 0xB216255Au;
inline constexpr unsigned kPresetCar = stringhash32("PresetCar");
inline constexpr unsigned kNoPresetCar = 0xFFFFFFFFu;
inline constexpr unsigned kVehicle = stringhash32("pvehicle");
inline constexpr unsigned kCost = stringhash32("Cost");
// Of a front-end entry: the index (byte, 0-8) of the career tier that unlocks
// the car (DALCareer::kCarTiers); 0, the start tier, when absent.
inline constexpr unsigned kTierIndex = stringhash32("TierIndex");
// Of a front-end entry's parent, the car's maker: its name (char*), as the
// car name texts and the maker logos spell it ("CARNAME_<maker>_<entry>").
inline constexpr unsigned kManufacturerName = stringhash32("ManufacturerName");
// Of a front-end entry: its own name (char*). The vault keys a collection by
// the hash of its name alone, so the entry spells the name its car's text
// label is built from.
inline constexpr unsigned kEntryName = stringhash32("EntryName");

// Of a car record: its model name (char*, compared with the pvehicle's MODEL),
// the byte telling that the car is valid on this platform, the special-edition byte.
inline constexpr unsigned kModelName = stringhash32("ModelName");
inline constexpr unsigned kValidOnPlatform = stringhash32("ValidOnPlatform");
inline constexpr unsigned kSpecialEdition = stringhash32("SpecialEdition");

// Of a pvehicle: the byte telling that the car is shown in the front end, and
// its reference to its front-end entry.
inline constexpr unsigned kShowInFE = stringhash32("ShowInFE");
inline constexpr unsigned kFrontEndRef = stringhash32("frontend");

// The infraction fines: one collection per infraction type, named as the
// type, its fine the first int of its layout.
inline constexpr unsigned kInfractionsClass = stringhash32("infractions");

} // namespace CarCatalogue
