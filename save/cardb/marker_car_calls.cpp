// The marker manager's car awards reach the active profile's car database
// here, the layer that holds it.
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "save/marker_manager.h"

namespace {

const bool sMarkerCarCallsInstalled = [] {
    gFEMarkerCarCalls.mAwardRivalCar = [](u32 presetKey) { CarDB::ActiveDatabase().AwardRivalCar(presetKey); };
    gFEMarkerCarCalls.mAddMarkerPartToInventory = [](u32 partIdHash, u32 carHandle, u32 carSlot, u32 partTier) {
        DALVehicleCommands::AddMarkerPartToInventory c(partIdHash, carHandle, int(carSlot), int(partTier));
        c.Execute();
    };
    return true;
}();

} // namespace
