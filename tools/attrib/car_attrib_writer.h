// Writes a car's part lists into an attribute vault: car, car_parts, car_part
// and car_kits classes and collections, over the runtime's record layouts.
#pragma once
#include "cars/data/car_attrib_format.h"
#include "fe/garage/fe_part_data_format.h"
#include "save/cardb/car_price_format.h"
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

// The sculpt screen's camera of each zone of a part's or kit's selectable
// regions (0 to 2): fecameras collection keys, zone by zone; none: the
// region names no camera.
struct ZoneCameraSpec {
    std::vector<uint32_t> mKeys[3];
};

struct CarPartAttribSpec {
    std::string mKey;      // collection name
    std::string mBaseName; // "" for a part of the car's own type
    std::string mSuffix;
    uint32_t mKind = 0;    // CarPartKind
    uint32_t mFirstKit = 0;
    uint32_t mLastKit = 0;
    bool mArt = false;     // has an art reference (to a car_art record of that name)
    // The price array by kit number (price, counted flag); none: no price reference.
    std::vector<std::pair<int32_t, uint8_t>> mPrices = {};
    // The garage's front-end data by kit number (name, price, tier, modes);
    // written where the price reference goes when there are no prices.
    std::vector<FEPartData> mFEPartData = {};
    // Art that is streamed geometry: the art reference names a collection of
    // that name in the class GarageKeys::kStreamedGeometryClass (which the
    // caller adds) in place of the car_art record; "": none.
    std::string mStreamedGeometry = {};
    // The part_physics collection kit 0 names (which the caller adds); "": none.
    std::string mPhysics = {};
    // In place of mPhysics, the part_physics collections by kit number; and
    // the caraudio collections by kit number (its `audio` array): none when empty.
    std::vector<std::string> mPhysicsByKit = {};
    std::vector<std::string> mAudioByKit = {};
    // The zone cameras written with mFEPartData, by kit number; none past the end.
    std::vector<ZoneCameraSpec> mZoneCameras = {};
    // The collection of the car_art class that the wind-tunnel reference
    // names (written once however many parts name it); "": none.
    std::string mWindTunnel = {};
};

struct CarSlotListSpec {
    std::string mSlotName;
    std::vector<std::string> mParts; // car_part collection names; an unknown name is written as given
};

// A car_kit record: (slot name, car_part collection name) entries.
struct CarKitSpec {
    std::string mKey;
    std::vector<std::pair<std::string, std::string>> mParts;
    // The kit type its price is found by and the price array by kit number;
    // a type below 0 writes no price layout.
    int32_t mKitType = -1;
    std::vector<int32_t> mPrices = {};
    // The garage's front-end data by kit number; when given it is written in
    // place of the prices (its price is the kit's price).
    std::vector<FEPartData> mFEPartData = {};
    // Written with the price layout: the player may sculpt the kit.
    bool mSculptable = false;
    // The zone cameras written with mFEPartData, by kit number.
    std::vector<ZoneCameraSpec> mZoneCameras = {};
};

// One element of a car record's stockPaint list.
struct CarStockPaintSpec {
    uint32_t mPaintSlot = 0;
    std::string mGroup;  // car_part collection names
    std::string mSwatch;
    uint32_t mSwatchKit = 0;
    float mSaturation = 0.0f;
    float mValue = 0.0f;
};

struct CarAttribSpec {
    std::string mCarTypeName;             // keyed lower-cased, as the runtime looks it up
    std::vector<CarSlotListSpec> mSlots;  // in iteration order
    std::vector<std::string> mKits[4];    // car_kit names of the base, stock, autosculpt, widebody kit arrays
    std::vector<int8_t> mAutosculptArt;   // art index of each autosculpt kit
    std::vector<int8_t> mWidebodyArt;
    std::vector<CarStockPaintSpec> mStockPaint; // none: no stockPaint attribute
    std::string mDefaultPaint;                  // "": no defaultPaint attribute
    // The pvehicle MODEL the car database matches it by; "": none written
    // (no car is then valid on the platform by this record).
    std::string mModelName;
    bool mValidOnPlatform = true;
    bool mSpecialEdition = false;
};

// The types the records use, for VaultWriter::AddDatabase.
// A package of parts sold together (the garage's quick upgrades).
struct PackageSpec {
    std::string mKey; // collection name
    int32_t mType;    // 0 power, 1 handling
    std::vector<std::pair<std::string, uint8_t>> mParts; // car_part collection names and their variants
    std::vector<std::string> mCars;                      // car type names
    FEPartData mData;                                    // its name, price and tier
};
// The class "package" and a collection per package (each holding its own front-end data).
void AddPackageRecords(VaultWriter& v, const std::vector<PackageSpec>& packages);

std::vector<AttribTypeSpec> CarAttribTypes();
inline constexpr uint32_t kCarAttribClassCount = 9; // with the packages' class
// The classes and collections: parts and kits first, then one car,
// car_parts, car_kits and car_art record per car, one car_art record named
// "art" (what parts with geometry reference) and the tuning slider list
// holding references to the given slider keys.
void AddCarAttribRecords(VaultWriter& v, const std::vector<CarPartAttribSpec>& parts,
                         const std::vector<CarKitSpec>& kits, const std::vector<CarAttribSpec>& cars,
                         const std::vector<uint32_t>& sliders);
// A vault holding only those records.
BuiltVault BuildCarAttribVault(const std::vector<CarPartAttribSpec>& parts, const std::vector<CarKitSpec>& kits,
                               const std::vector<CarAttribSpec>& cars, const std::vector<uint32_t>& sliders = {});

} // namespace kltools
