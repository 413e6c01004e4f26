// The frontend and car_list classes and collections.
#include "tools/attrib/car_catalogue_writer.h"

#include "cars/data/preset_ride_format.h"
#include "foundation/base/name_hash.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <algorithm>

namespace kltools {

namespace {

// Writes the catalogue side of the cars: a front-end record per entry, grouped under maker
// records, plus the list of stock cars and the fines for infractions. Records are tied together by
// hashed names; vehicles and the default preset are referenced by key and not created here.
// AddCarCatalogueClasses declares the classes that AddFrontEndCars and AddStockCarList fill, while
// AddInfractionFines declares its own. AddSampleCarCatalogue runs the whole sequence with the
// sample data.
constexpr uint32_t kCharType = stringhash32("char");

// Writes the low byte first whatever the host's byte order: a key of 0x11223344 becomes 44 33 22
// 11. The last four bytes of the reference stay zero.
std::vector<uint8_t> CatalogueRefBytes(uint32_t classKey, uint32_t collectionKey) {
    std::vector<uint8_t> b(12, 0);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(classKey >> (8 * i)), b[4 + i] = uint8_t(collectionKey >> (8 * i));
    return b;
}

} // namespace

// Neither class has definitions or a layout; their collections consist of entries that carry their
// own key and type.
void AddCarCatalogueClasses(VaultWriter& v) {
    for (uint32_t key : {CarCatalogue::kFrontEndClass, CarCatalogue::kCarListClass}) {
        AttribClassSpec c;
        c.mKey = key;
        c.mTableSlots = 1;
        v.AddClass(c);
    }
}

// Parents go in before the cars that name them. Makers and cars are keyed by name in the same
// class, so a car must not have the name of a maker.
void AddFrontEndCars(VaultWriter& v, const std::vector<FrontEndCarSpec>& cars, const std::string& defaultPreset) {
    AttribCollectionSpec parent;
    parent.mKey = CarCatalogue::kCarEntriesParent;
    parent.mClass = CarCatalogue::kFrontEndClass;
    v.AddCollection(parent);
    AttribCollectionSpec def;
    def.mKey = CarCatalogue::kDefaultFrontEnd;
    def.mClass = CarCatalogue::kFrontEndClass;
    // Without a default preset the record is still added, just without the reference.
    if (!defaultPreset.empty())
        def.mEntries.push_back(AttribEntrySpec::Value(
            CarCatalogue::kDefaultPresetCar, kRefType,
            CatalogueRefBytes(Attrib::Gen::kPresetRideClass, stringhash32(defaultPreset.c_str()))));
    v.AddCollection(def);
    std::vector<std::string> makers;
    for (const FrontEndCarSpec& car : cars) {
        // Skips cars without a maker and makers already written. Names are compared exactly, so a
        // different spelling makes a second maker.
        if (car.mManufacturer.empty() ||
            std::find(makers.begin(), makers.end(), car.mManufacturer) != makers.end())
            continue;
        makers.push_back(car.mManufacturer);
        AttribCollectionSpec maker;
        maker.mKey = stringhash32(car.mManufacturer.c_str());
        maker.mClass = CarCatalogue::kFrontEndClass;
        // The maker's name is stored here and not repeated on the cars, which are tied to it
        // through their parent key.
        maker.mEntries.push_back(AttribEntrySpec::Text(CarCatalogue::kManufacturerName, kTextType, car.mManufacturer));
        v.AddCollection(maker);
    }
    for (const FrontEndCarSpec& car : cars) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(car.mName.c_str());
        c.mClass = CarCatalogue::kFrontEndClass;
        // A maker takes precedence over the general car-entries parent; a car with neither gets no
        // parent assigned.
        if (!car.mManufacturer.empty()) c.mParent = stringhash32(car.mManufacturer.c_str());
        else if (car.mCarEntry) c.mParent = CarCatalogue::kCarEntriesParent;
        // Tier index 0 is expressed by leaving the entry out, while the number entries below are
        // written even when zero.
        if (car.mTierIndex != 0)
            c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kTierIndex, kCharType, car.mTierIndex));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kCategory, kIntType, uint32_t(car.mCategory)));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kStockCar, kCharType, car.mStockCar ? 1 : 0));
        c.mEntries.push_back(
            AttribEntrySpec::Inline(CarCatalogue::kPresetCategory, kIntType, uint32_t(car.mPresetCategory)));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kPresetCar, kIntType, car.mPresetCar));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kCost, kIntType, uint32_t(car.mCost)));
        c.mEntries.push_back(AttribEntrySpec::Text(CarCatalogue::kEntryName, kTextType, car.mName));
        // The vehicle may differ from the entry's own name, which lets several entries share one
        // vehicle.
        if (!car.mVehicle.empty())
            c.mEntries.push_back(AttribEntrySpec::Value(
                CarCatalogue::kVehicle, kRefType,
                CatalogueRefBytes(CarCatalogue::kPVehicleClass, stringhash32(car.mVehicle.c_str()))));
        v.AddCollection(c);
    }
}

// The references name vehicles, not front-end records, and keep the given order. An empty list
// still writes the collection, with a count of 0.
void AddStockCarList(VaultWriter& v, const std::vector<std::string>& vehicles) {
    AttribCollectionSpec c;
    c.mKey = CarCatalogue::kStockCarList;
    c.mClass = CarCatalogue::kCarListClass;
    std::vector<uint8_t> refs;
    for (const std::string& name : vehicles) {
        const std::vector<uint8_t> r = CatalogueRefBytes(CarCatalogue::kPVehicleClass, stringhash32(name.c_str()));
        refs.insert(refs.end(), r.begin(), r.end());
    }
    c.mEntries.push_back(
        AttribEntrySpec::ArrayOf(CarCatalogue::kStockCars, kRefType, 12, uint16_t(vehicles.size()), refs));
    v.AddCollection(c);
}

void AddInfractionFines(VaultWriter& v, const std::vector<std::pair<std::string, int32_t>>& fines) {
    AttribClassSpec c;
    c.mKey = CarCatalogue::kInfractionsClass;
    c.mLayoutSize = 4;
    c.mDefinitions.push_back(DefinitionOf(stringhash32("Fine"), kIntType, 0, 4, Attrib::kDefInLayout));
    v.AddClass(c);
    for (const auto& [name, fine] : fines) {
        AttribCollectionSpec f;
        f.mKey = stringhash32(name.c_str());
        f.mClass = c.mKey;
        f.mLayout.resize(4);
        // A fine of 1000 is stored as E8 03 00 00. The cast to unsigned keeps the shifts well
        // defined for a negative value.
        for (int i = 0; i < 4; ++i) f.mLayout[i] = uint8_t(uint32_t(fine) >> (8 * i));
        // The entry refers to offset 0 of the layout, where the value was just put.
        f.mEntries.push_back(AttribEntrySpec::InLayout(stringhash32("Fine"), kIntType, 0, false));
        v.AddCollection(f);
    }
}

std::vector<std::pair<std::string, int32_t>> SampleInfractionFines() {
    return {{"speeding", 250},         {"racing", 1000},     {"reckless_driving", 500}, {"assault", 2000},
            {"hit_and_run", 1500},     {"damage", 300},      {"resisting_arrest", 2500}, {"off_road", 100}};
}

void AddSampleCarCatalogue(VaultWriter& v) {
    AddCarCatalogueClasses(v);
    // The car lot's stock cars of two makers: the rear-drive sample car, the
    // one of its maker, first; front drive; four-wheel drive. The first two
    // come with the tier the sample career opens from the start (index 3),
    // the last with a tier it does not have (index 1): locked.
    FrontEndCarSpec own;
    own.mName = kSampleCarName;
    own.mCarEntry = false;
    own.mCost = 20000;
    own.mTierIndex = 3;
    own.mManufacturer = "ARDEN";
    // Each copy inherits what is not overwritten: this one keeps tier index 3, and the
    // four-wheel-drive car copied from it keeps the maker BRISK. Changing an earlier car therefore
    // changes the later ones.
    FrontEndCarSpec frontDrive = own;
    frontDrive.mName = kSampleFrontDriveCarName;
    frontDrive.mCost = 15000;
    frontDrive.mManufacturer = "BRISK";
    FrontEndCarSpec allDrive = frontDrive;
    allDrive.mName = kSampleAllDriveCarName;
    allDrive.mCost = 30000;
    allDrive.mTierIndex = 1;
    // Begins from the defaults rather than a copy, so it has no maker, and points back at the
    // sample car as its vehicle.
    FrontEndCarSpec striped;
    striped.mName = std::string(kSampleCarName) + "_fe_striped";
    striped.mVehicle = kSampleCarName;
    // The preset is stored as an integer made with bStringHashUpper, not as a stringhash32
    // reference like the default preset; the two hashes are not interchangeable.
    striped.mPresetCar = bStringHashUpper(kSampleStripedPresetName);
    AddFrontEndCars(v, {own, frontDrive, allDrive, striped}, "samplecar_grip");
    // The striped entry is a preset of the first car and so is not listed as a stock car.
    AddStockCarList(v, {kSampleCarName, kSampleFrontDriveCarName, kSampleAllDriveCarName});
    AddInfractionFines(v, SampleInfractionFines());
}

} // namespace kltools
