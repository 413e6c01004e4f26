// What the race's results ask of the physics: a car's top speed from its
// performance figures, for the made-up results of drag racers.
#include "gameplay/race/race_tuning.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"

namespace {

float TopSpeedMph(u32 vehicleKey, int blueprintType) {
    const Attrib::Gen::pvehicle car(vehicleKey, 0);
    if (vehicleKey == 0 || !car.IsValid()) return 0.0f;
    const Physics::Info::CorrectedPerformance performance(car, blueprintType);
    return performance.mStats.mFigures[Physics::PERFORMANCE_TOPSPEED];
}

const bool sInstalled = (gRaceResultCalls.mTopSpeedMph = &TopSpeedMph, true);

} // namespace
