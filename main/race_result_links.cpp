// What the race's results ask of the physics: a car's top speed from its
// performance figures, for the made-up results of drag racers; and what an
// event's rewards ask of the player's car database: the king's car.
#include "data/dal_manager.h"
#include "data/dal_race_modes.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_tuning.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "physics/performance/performance_info.h"
#include "physics/performance/performance_format.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

namespace {

float TopSpeedMph(u32 vehicleKey, int blueprintType) {
    const Attrib::Gen::pvehicle car(vehicleKey, 0);
    if (vehicleKey == 0 || !car.IsValid()) return 0.0f;
    const Physics::Info::CorrectedPerformance performance(car, blueprintType);
    return performance.mStats.mFigures[Physics::PERFORMANCE_TOPSPEED];
}

// A player's car rated as performance matching compares cars: the biased,
// corrected performance of its vehicle for the race's blueprint type.
bool PlayerCarRating(ISimable* car, int performanceType, int blueprintType, float& rating) {
    if (car == nullptr || performanceType < 0 || performanceType >= int(Physics::NUM_PERFORMANCE_TYPES)) return false;
    const PVehicle* vehicle = dynamic_cast<const PVehicle*>(UCOM::QueryInterface<IVehicle>(car));
    if (vehicle == nullptr || !vehicle->GetVehicleAttributes().IsValid()) return false;
    const Physics::Info::BiasedCorrectedPerformance performance(vehicle->GetVehicleAttributes(), blueprintType);
    rating = performance.mLevels.mLevels[performanceType];
    return true;
}

// The king's car goes into the player's car database: a customisable car of
// the preset's record, made by the data layer's command and kept as the last
// king car awarded.
bool AwardKingCar(u32 presetRideKey, int blueprint) {
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    const FECarRecord* preset = db.GetPresetCarRecord(presetRideKey);
    if (!preset) return false;
    DALVehicleCommands::CreateCustomizableCar create(preset->mHandle, RaceModes::VehicleRaceModeFromInt(blueprint));
    gTheDALManager.HandleCommand(&create, -1);
    if (create.mHandle == 0) return false;
    db.SetLastAwardedKingCar(create.mHandle, blueprint);
    return true;
}

const bool sRaceResultLinksInstalled = (gRaceResultCalls.mTopSpeedMph = &TopSpeedMph, gRaceResultCalls.mPlayerCarRating = &PlayerCarRating,
                         gEventRewardCalls.mAwardKingCar = &AwardKingCar, true);

} // namespace
