// Gameplay's view of the cars: the characters', stock cars' and computer
// opponents' cars made through the simulation-object factory from a
// VehicleParams record, and the car database's preset rides and car types.
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "cars/data/car_part_db.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "foundation/base/name_hash.h"
#include "foundation/ucom/factory.h"
#include "gameplay/objects/characters.h"
#include "gameplay/opponents/car_calls.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/vehicle_ai.h"
#include "world/roads/road_nav.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr Attrib::Key kModelKey = stringhash32("MODEL");
constexpr unsigned kWheelieOffset = 476; // a float of the vehicle layout; 0.0 lets the car wheelie

// The car type whose name keys the pvehicle collection (names in lower case); -1 for none.
int CarTypeOfCollection(u32 key) {
    for (int type = 0; type < GetNumCarTypes(); ++type) {
        const char* name = GetCarTypeName(type);
        if (name == nullptr) continue;
        std::string lower(name);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (Attrib::StringToKey(lower.c_str()) == key) return type;
    }
    return -1;
}

// A player's car races as its active blueprint is saved: the parts, the paint
// and the tuning sliders the garage or the pause menu wrote into it. A car
// without a customisation record keeps the stock ride.
void WriteSavedCar(u32 handle, RideInfo& ride) {
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarRecord* car = db.GetCarRecordByHandle(handle);
    const FECarCustomizationRecord* custom = car != nullptr ? db.GetCustomizationRec(*car) : nullptr;
    if (custom != nullptr) custom->WriteRecordIntoRide(custom->GetActiveBlueprint(), &ride);
}

// A computer driver's car is its preset ride as a whole: the parts over the
// stock car and kit, the paints, the parts taken back to the kit's and the
// sculpt, so a preset's performance parts rate and drive as installed. A key
// naming no preset leaves the stock ride.
void WritePreset(u32 presetKey, RideInfo& ride) {
    const Attrib::Gen::presetride preset(Attrib::Key(presetKey), 0);
    if (!preset.IsValid()) return;
    VehicleCustomizations packed;
    packed.ReadFrom(preset);
    packed.WriteTo(&ride);
}

ISimable* CreateVehicle(const GVehicleRequest& r) {
    const Attrib::Gen::pvehicle attributes(r.mVehicleKey, 0);
    if (!attributes.IsValid()) return nullptr;
    RideInfo ride(CarTypeOfCollection(r.mVehicleKey), 0, 0, 0, nullptr);
    if (r.mHasRide) {
        ride.SetStockParts();
        if (r.mSavedCar != GVehicleRequest::kNoSavedCar) {
            GPresetRideInfo preset;
            if (r.mPresetRide != 0 && gCarCalls.mGetPresetRide && gCarCalls.mGetPresetRide(r.mPresetRide, &preset))
                ride.SetBlueprintType(preset.mBluePrint);
            WriteSavedCar(r.mSavedCar, ride);
        } else if (r.mPresetRide != 0) {
            WritePreset(r.mPresetRide, ride);
        }
    }
    Physics::Info::PerformanceMatching match;
    const bool matched = r.mMatch != nullptr && r.mMatch->mEnabled;
    if (matched) {
        match.mType = u32(r.mMatch->mType);
        match.mIsLevel = true;
        match.mValue = r.mMatch->mTarget;
    }
    const VehicleParams params(r.mDriverClass, attributes, r.mDirection, r.mPosition, r.mHasRide ? &ride : nullptr,
                               r.mCache, matched ? &match : nullptr, r.mFlags);
    return UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
}

bool GetPresetRide(u32 key, GPresetRideInfo* out) {
    const Attrib::Gen::presetride preset(key, 0);
    if (!preset.IsValid()) return false;
    out->mCarType = preset.GetLayout().CarType.mCollection;
    out->mBluePrint = preset.GetLayout().BlueprintType;
    return true;
}

bool HasPVehicle(u32 key) { return Attrib::FindCollection(Attrib::Gen::kPVehicleClass, key) != nullptr; }
bool HasVehicle(u32 key) { return Attrib::FindCollection(Attrib::Gen::kVehicleClass, key) != nullptr; }

// The pvehicle's MODEL text; a car without one, or whose model names no car
// type, is the car type its collection is named after.
u32 ModelHash(u32 key) {
    const Attrib::Gen::pvehicle attributes(key, 0);
    if (!attributes.IsValid()) return 0;
    if (const Attrib::Attribute model = attributes.Get(kModelKey); model.GetLength() > 0) {
        const char* text = model.Get<Attrib::StringKey>(0).GetString();
        const u32 hash = bStringHash(text != nullptr ? text : "");
        // A model naming no car type leaves the car the type its collection is named after.
        if (GetCarTypeInfoFromHash(hash) != nullptr || GetCarTypeInfo(CarTypeOfCollection(key)) == nullptr) return hash;
    }
    const CarTypeInfo* info = GetCarTypeInfo(CarTypeOfCollection(key));
    return info != nullptr ? info->mTypeKey : bStringHash("");
}

// The car type keyed by the hash exists (CarPartDatabase::GetCarType answers 0
// both for type 0 and for no type, so the type's record is looked up instead).
bool IsValidModel(u32 hash) { return GetCarTypeInfoFromHash(hash) != nullptr; }

bool CanWheelie(u32 key) {
    const Attrib::Gen::pvehicle attributes(key, 0);
    if (!attributes.IsValid()) return false;
    const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(&attributes);
    if (!v.IsValid()) return false;
    float at = 0.0f;
    std::memcpy(&at, reinterpret_cast<const unsigned char*>(&v.GetLayout()) + kWheelieOffset, sizeof at);
    return at == 0.0f;
}

// A character's car: its AI takes the target marker, its road navigator its
// width and a fresh trail; letting the car go stops its path finding.
AIVehicle* AIOf(ISimable* car) { return static_cast<AIVehicle*>(UCOM::QueryInterface<IVehicleAI>(car)); }

void AimCar(ISimable* car, const UMath::Vector3& position, const UMath::Vector3& direction) {
    AIVehicle* ai = AIOf(car);
    if (ai == nullptr) return;
    ai->GetTarget().Aquire(position, direction, false);
    if (WRoadNav* nav = ai->GetDriveToNav()) {
        nav->DetermineVehicleHalfWidth();
        nav->ResetCookieTrail();
    }
}

void CancelPathFinding(ISimable* car) {
    AIVehicle* ai = AIOf(car);
    if (WRoadNav* nav = ai != nullptr ? ai->GetDriveToNav() : nullptr) nav->CancelPathFinding();
}

void ClearAITarget(ISimable* car) {
    if (AIVehicle* ai = AIOf(car)) ai->GetTarget().Clear();
}

bool IsPerformanceType(int type) { return type >= 0 && type < int(Physics::NUM_PERFORMANCE_TYPES); }

// An opponent's stock and top levels are the ratings of its car model's
// stock and high-end records under the race's blueprint.
bool RecordLevels(u32 key, int performanceType, int blueprintType, float& stock, float& top) {
    const Attrib::Gen::pvehicle attributes(key, 0);
    if (!IsPerformanceType(performanceType) || !attributes.IsValid()) return false;
    const Physics::Info::BiasedCorrectedPerformance rating(attributes, blueprintType);
    stock = rating.mStockReference.mLevels.mLevels[performanceType];
    top = rating.mHighReference.mLevels.mLevels[performanceType];
    return true;
}

// The car as it is built keeps its corrected rating; the bias is its model's.
bool CarLevel(ISimable* car, int performanceType, float& level) {
    const PVehicle* vehicle = dynamic_cast<const PVehicle*>(UCOM::QueryInterface<IVehicle>(car));
    Physics::Info::CorrectedPerformance built;
    if (!IsPerformanceType(performanceType) || vehicle == nullptr || !vehicle->GetPerformance(built)) return false;
    const Physics::Info::BiasedCorrectedPerformance rating(built, vehicle->GetVehicleAttributes());
    level = rating.mLevels.mLevels[performanceType];
    return true;
}

const bool sOpponentCarLinksInstalled = [] {
    gCarCalls.mClearAITarget = &ClearAITarget;
    gCharacterCalls.mAimCar = &AimCar;
    gCharacterCalls.mCancelPathFinding = &CancelPathFinding;
    gCarCalls.mCreateVehicle = &CreateVehicle;
    gCarCalls.mGetPresetRide = &GetPresetRide;
    gCarCalls.mHasPVehicle = &HasPVehicle;
    gCarCalls.mHasVehicle = &HasVehicle;
    gCarCalls.mModelHash = &ModelHash;
    gCarCalls.mIsValidModel = &IsValidModel;
    gCarCalls.mCanWheelie = &CanWheelie;
    gCarCalls.mRecordLevels = &RecordLevels;
    gCarCalls.mCarLevel = &CarLevel;
    return true;
}();

} // namespace
