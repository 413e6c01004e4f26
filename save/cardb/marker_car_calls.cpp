// The marker manager's car awards reach the active profile's car database
// here, the layer that holds it.
#include "save/cardb/player_car_db.h"
#include "save/marker_manager.h"

namespace {

const bool sMarkerCarCallsInstalled = [] {
    gFEMarkerCarCalls.mAwardRivalCar = [](u32 presetKey) { CarDB::ActiveDatabase().AwardRivalCar(presetKey); };
    return true;
}();

} // namespace
