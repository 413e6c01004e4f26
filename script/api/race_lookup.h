// The current race's records and a racer's AI as the script calls reach them:
// each answers null rather than failing when there is no race or no car.
#pragma once
#include "gameplay/race/race_status.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

namespace ScriptRace {

inline GRacerInfo* RecordOf(ISimable* simable) {
    GRaceStatus* rs = GRaceStatus::fObj;
    return rs && simable ? rs->GetRacerInfo(static_cast<const ISimable*>(simable)) : nullptr;
}
// A script's racer numbers start at 1.
inline GRacerInfo* RecordAt(int racer) { return GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(racer - 1) : nullptr; }

inline IVehicleAI* AIOf(ISimable* simable) {
    IVehicle* v = simable ? UCOM::QueryInterface<IVehicle>(simable) : nullptr;
    return v ? v->GetAIVehiclePtr() : nullptr;
}

inline GRaceParameters* CurrentRace() { return GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr; }

} // namespace ScriptRace
