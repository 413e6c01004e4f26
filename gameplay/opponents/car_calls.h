// What gameplay asks of the cars below it: making a car from a creation
// record through the simulation-object factory, and the car database's
// answers about preset rides and car types. The game installs them over the
// physics cars and the car part database (main/); empty, no car is made and
// no preset ride exists.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

class ISimable;
class IVehicleCache;

// The performance a computer car is blended to (Physics::Info::PerformanceMatching).
struct GPerformanceMatch {
    int mType = 0;          // performance type
    bool mEnabled = false;
    float mTarget = 0.0f;   // performance level
};

// A car's creation record as gameplay fills it (VehicleParams): a ride only
// for a preset's car, a match only for a computer racer.
struct GVehicleRequest {
    static constexpr u32 kNoSavedCar = 0xFFFFFFFFu;
    IVehicleCache* mCache = nullptr;
    int mDriverClass = 1;
    u32 mVehicleKey = 0;    // the pvehicle collection (Attrib::StringToKey of the car name)
    UMath::Vector3 mDirection = {0.0f, 0.0f, 1.0f};
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    u32 mFlags = 0;
    bool mHasRide = false;
    u32 mRideCarType = 0;   // bStringHash of the pvehicle's MODEL
    u32 mPresetRide = 0;    // the presetride collection the customisation is read from; 0 none
    // A player's own car (its car-database handle): the ride is its active
    // blueprint as saved, parts and tuning with it; kNoSavedCar: the stock car.
    u32 mSavedCar = kNoSavedCar;
    const GPerformanceMatch* mMatch = nullptr;
};

// A presetride collection as the pickers read it.
struct GPresetRideInfo {
    u32 mCarType = 0;  // the pvehicle collection key its CarType names
    int mBluePrint = 0;
};

struct GCarCalls {
    // The "PVehicle" product for the record; null when none can be made.
    ISimable* (*mCreateVehicle)(const GVehicleRequest& request) = nullptr;
    // False when no presetride collection has the key.
    bool (*mGetPresetRide)(u32 presetKey, GPresetRideInfo* out) = nullptr;
    bool (*mHasPVehicle)(u32 key) = nullptr;
    bool (*mHasVehicle)(u32 key) = nullptr;
    // bStringHash of the pvehicle's MODEL text (of "" when it has none); 0 without the collection.
    u32 (*mModelHash)(u32 pvehicleKey) = nullptr;
    // ValidCarType(CarPartDatabase::GetCarType(model hash)) is 1.
    bool (*mIsValidModel)(u32 modelHash) = nullptr;
    // The pvehicle's vehicle collection has 0.0 at byte 476 of its layout.
    bool (*mCanWheelie)(u32 pvehicleKey) = nullptr;
    // The car's AI aims at nothing (IVehicleAI's target cleared).
    void (*mClearAITarget)(ISimable* car) = nullptr;
    // The biased, corrected rating for a performance type under a blueprint
    // type: of a pvehicle collection's stock and high-end records (false
    // without the collection), and of a car as it is built (false when it is
    // no car with a rating).
    bool (*mRecordLevels)(u32 pvehicleKey, int performanceType, int blueprintType, float& stock, float& top) = nullptr;
    bool (*mCarLevel)(ISimable* car, int performanceType, float& level) = nullptr;
};
inline constinit GCarCalls gCarCalls;

// The calls made through the table, each safe while it is empty.
namespace GCars {
ISimable* CreateVehicle(const GVehicleRequest& request);
bool GetPresetRide(u32 presetKey, GPresetRideInfo* out);
bool HasPVehicle(u32 key);
bool HasVehicle(u32 key);
u32 ModelHash(u32 pvehicleKey);
bool IsValidModel(u32 modelHash);
bool CanWheelie(u32 pvehicleKey);
bool RecordLevels(u32 pvehicleKey, int performanceType, int blueprintType, float& stock, float& top);
bool CarLevel(ISimable* car, int performanceType, float& level);
} // namespace GCars
