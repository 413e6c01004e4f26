// The frontend and car_list classes and collections, the garage's part cameras among them.
#include "tools/attrib/car_catalogue_writer.h"

#include "cars/data/preset_ride_format.h"
#include "foundation/base/name_hash.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <cstddef>
#include <cstring>

namespace kltools {

namespace {

constexpr uint32_t kRefType = stringhash32("Attrib::RefSpec");
constexpr uint32_t kIntType = stringhash32("int");
constexpr uint32_t kByteType = stringhash32("char");

std::vector<uint8_t> RefBytes(uint32_t classKey, uint32_t collectionKey) {
    std::vector<uint8_t> b(12, 0);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(classKey >> (8 * i)), b[4 + i] = uint8_t(collectionKey >> (8 * i));
    return b;
}

} // namespace

void AddCarCatalogueClasses(VaultWriter& v) {
    for (uint32_t key : {CarCatalogue::kFrontEndClass, CarCatalogue::kCarListClass}) {
        AttribClassSpec c;
        c.mKey = key;
        c.mTableSlots = 1;
        v.AddClass(c);
    }
}

void AddFrontEndCars(VaultWriter& v, const std::vector<FrontEndCarSpec>& cars, const std::string& defaultPreset) {
    AttribCollectionSpec parent;
    parent.mKey = CarCatalogue::kCarEntriesParent;
    parent.mClass = CarCatalogue::kFrontEndClass;
    v.AddCollection(parent);
    AttribCollectionSpec def;
    def.mKey = CarCatalogue::kDefaultFrontEnd;
    def.mClass = CarCatalogue::kFrontEndClass;
    if (!defaultPreset.empty())
        def.mEntries.push_back(AttribEntrySpec::Value(
            CarCatalogue::kDefaultPresetCar, kRefType,
            RefBytes(Attrib::Gen::kPresetRideClass, stringhash32(defaultPreset.c_str()))));
    v.AddCollection(def);
    for (const FrontEndCarSpec& car : cars) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(car.mName.c_str());
        c.mClass = CarCatalogue::kFrontEndClass;
        if (car.mCarEntry) c.mParent = CarCatalogue::kCarEntriesParent;
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kCategory, kIntType, uint32_t(car.mCategory)));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kStockCar, kByteType, car.mStockCar ? 1 : 0));
        c.mEntries.push_back(
            AttribEntrySpec::Inline(CarCatalogue::kPresetCategory, kIntType, uint32_t(car.mPresetCategory)));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kPresetCar, kIntType, car.mPresetCar));
        c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kCost, kIntType, uint32_t(car.mCost)));
        if (!car.mVehicle.empty())
            c.mEntries.push_back(AttribEntrySpec::Value(
                CarCatalogue::kVehicle, kRefType,
                RefBytes(CarCatalogue::kPVehicleClass, stringhash32(car.mVehicle.c_str()))));
        v.AddCollection(c);
    }
}

void AddStockCarList(VaultWriter& v, const std::vector<std::string>& vehicles) {
    AttribCollectionSpec c;
    c.mKey = CarCatalogue::kStockCarList;
    c.mClass = CarCatalogue::kCarListClass;
    std::vector<uint8_t> refs;
    for (const std::string& name : vehicles) {
        const std::vector<uint8_t> r = RefBytes(CarCatalogue::kPVehicleClass, stringhash32(name.c_str()));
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
        for (int i = 0; i < 4; ++i) f.mLayout[i] = uint8_t(uint32_t(fine) >> (8 * i));
        f.mEntries.push_back(AttribEntrySpec::InLayout(stringhash32("Fine"), kIntType, 0, false));
        v.AddCollection(f);
    }
}

void AddPartCameras(VaultWriter& v, const std::vector<std::pair<std::string, std::string>>& cameras) {
    constexpr uint32_t kHeader = 16; // Attrib::Array's header for aligned (16-byte) elements
    std::vector<uint8_t> elements(cameras.size() * sizeof(FEPartCameraEntry), 0);
    for (size_t i = 0; i < cameras.size(); ++i) {
        const uint32_t cls = GarageKeys::kFeCamerasClass, key = stringhash32(cameras[i].second.c_str());
        uint8_t* e = elements.data() + i * sizeof(FEPartCameraEntry);
        std::memcpy(e + offsetof(FEPartCameraEntry, mCameraClass), &cls, 4);
        std::memcpy(e + offsetof(FEPartCameraEntry, mCameraKey), &key, 4);
    }
    AttribEntrySpec entry = AttribEntrySpec::ArrayOf(GarageKeys::kPartCameraArray, stringhash32(GarageKeys::kPartCameraTypeName),
                                                 uint16_t(sizeof(FEPartCameraEntry)), uint16_t(cameras.size()), elements);
    // The slot names follow the array; the writer links each element's name.
    for (size_t i = 0; i < cameras.size(); ++i) {
        const uint32_t at = uint32_t(entry.mBytes.size());
        entry.mBytes.insert(entry.mBytes.end(), cameras[i].first.begin(), cameras[i].first.end());
        entry.mBytes.push_back(0);
        entry.mPointers.push_back({uint32_t(kHeader + i * sizeof(FEPartCameraEntry)), at});
    }
    AttribCollectionSpec c;
    c.mKey = GarageKeys::kCustomizationCollection;
    c.mClass = CarCatalogue::kFrontEndClass;
    c.mEntries.push_back(entry);
    v.AddCollection(c);
}

std::vector<std::pair<std::string, std::string>> SamplePartCameras() {
    std::vector<std::pair<std::string, std::string>> cameras;
    for (const char* slot : {"ENGINE_PACKAGE", "DRIVETRAIN_PACKAGE", "FORCED_INDUCTION_PACKAGE", "SUSPENSION_PACKAGE",
                             "BRAKE_ROTOR_FRONT", "TIRE_PACKAGE", "NITROUS_PACKAGE", "BODY", "HOOD", "SPOILER",
                             "WHEEL_FRONT", "WHEEL_REAR", "EXHAUST", "ROLL_CAGE", "SEAT_LEFT", GarageKeys::kAllWheelsCamera})
        cameras.emplace_back(slot, "garage_cam_main");
    return cameras;
}

std::vector<std::pair<std::string, int32_t>> SampleInfractionFines() {
    return {{"speeding", 250},         {"racing", 1000},     {"reckless_driving", 500}, {"assault", 2000},
            {"hit_and_run", 1500},     {"damage", 300},      {"resisting_arrest", 2500}, {"off_road", 100}};
}

void AddSampleCarCatalogue(VaultWriter& v) {
    AddCarCatalogueClasses(v);
    FrontEndCarSpec own;
    own.mName = kSampleCarName;
    own.mCarEntry = false;
    own.mCost = 20000;
    FrontEndCarSpec striped;
    striped.mName = std::string(kSampleCarName) + "_fe_striped";
    striped.mVehicle = kSampleCarName;
    striped.mPresetCar = bStringHashUpper(kSampleStripedPresetName);
    AddFrontEndCars(v, {own, striped}, "samplecar_grip");
    AddStockCarList(v, {kSampleCarName});
    AddInfractionFines(v, SampleInfractionFines());
    AddPartCameras(v, SamplePartCameras());
}

} // namespace kltools
