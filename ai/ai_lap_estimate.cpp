// What the race's target times ask of the AI: a car's estimated laps and
// speed-trap times for the race being set up, from the handling figures its
// AI plans speeds with.
#include "ai/ai_vehicle.h"
#include "gameplay/race/race_checkpoints.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/race_tuning.h"
#include "sim/iface/simable.h"
#include "world/roads/laps/lap_estimate.h"

namespace {

bool EstimateCarLapTimes(ISimable* car, float& firstLap, float& laterLap, float* sectors, int capacity,
                         int& numSectors) {
    numSectors = 0;
    const GRaceStatus* status = GRaceStatus::fObj;
    GRaceParameters* race = status != nullptr ? status->GetRaceParameters() : nullptr;
    AIVehicle* ai = car != nullptr ? dynamic_cast<AIVehicle*>(UCOM::QueryInterface<IVehicleAI>(car)) : nullptr;
    if (race == nullptr || ai == nullptr) return false;
    // The figures follow the car's engine and chassis as they are now.
    ai->SetupHandlingStats();
    WRaceCheckpoints course;
    GetRaceCheckpoints(*race, course);
    const WLapEstimate estimate = EstimateLapTimes(ai->GetHandlingStats(), course);
    firstLap = estimate.mFirstLap;
    laterLap = estimate.mLaterLap;
    for (unsigned i = 0; i < estimate.mNumTraps && int(i) < capacity; ++i) sectors[numSectors++] = estimate.mTrapTimes[i];
    return true;
}

const bool sLapEstimateInstalled = (gRaceResultCalls.mEstimateLapTimes = &EstimateCarLapTimes, true);

} // namespace
