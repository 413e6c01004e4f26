// Test vaults of the car database: the sample car's type, vehicle and
// front-end link, with room declared for the presets and front-end cars a
// test adds before it builds the vault.
#pragma once
#include "save/cardb/car_catalogue_format.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <vector>

namespace CarDBTest {

inline void AddSampleCarDatabase(kltools::VaultWriter& v) {
    std::vector<kltools::AttribTypeSpec> types = kltools::CarAttribTypes();
    for (const auto& t : kltools::PresetRideTypes()) types.push_back(t);
    types.push_back({"Attrib::StringKey", 8});
    types.push_back({"UCrc32", 4});
    types.push_back({"float", 4});
    v.AddDatabase(kltools::kCarAttribClassCount + 2 + kltools::kPresetRideClassCount + kltools::kCarCatalogueClassCount,
                  types);
    kltools::CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    car.mModelName = "SAMPLE";
    kltools::AddCarAttribRecords(v, {}, {}, {car}, {});
    kltools::AddVehicleClasses(v);
    kltools::PVehicleSpec p;
    p.mName = "samplecar";
    p.mModel = "SAMPLE";
    p.mShowInFE = true;
    p.mRefs = {{CarCatalogue::kFrontEndRef, {CarCatalogue::kFrontEndClass, "samplecar_fe"}}};
    v.AddCollection(kltools::PVehicleCollectionSpec(p));
}

} // namespace CarDBTest
