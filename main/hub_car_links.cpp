// The hub world builds a player's own car from the profile's car database:
// the record of the career car's handle gives the vehicle, its car type and
// the preset ride its customisation is read from. A race's clean-up deletes
// the physics objects its cars left at once, as a hub car's change does.
#include "gameplay/career/hub_player_cars.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/race/race_status.h"
#include "physics/physics_object.h"
#include "save/cardb/player_car_db.h"
#include "sim/sim/sim_system.h"

namespace {

bool GetHubCarRecord(unsigned carHandle, GHubCarRecord* out) {
    if (out == nullptr || carHandle == GHubSimHelper::kNoCar) return false;
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(carHandle);
    if (car == nullptr || car->IsFree() || car->mVehicleKey == 0) return false;
    out->mVehicleKey = car->mVehicleKey;
    out->mRideCarType = GCars::ModelHash(car->mVehicleKey);
    out->mCustomization = car->mPresetKey;
    return true;
}

void CollectPhysicsGarbage() {
    if (SimSystem* system = Sim::Internal::mSystem) system->CollectGarbage();
}

// Only the physics objects: the other families wait for the next tick's pass.
void CollectRacePhysicsGarbage() {
    UTL::GarbageNode<PhysicsObject, PhysicsObject::kMaxObjects>::_mCollector.Collect();
}

const bool sHubCarCallsInstalled = [] {
    gHubCarCalls.mGetCarRecord = &GetHubCarRecord;
    gHubCarCalls.mCollectPhysicsGarbage = &CollectPhysicsGarbage;
    gRacePrepareCalls.mCollectPhysicsGarbage = &CollectRacePhysicsGarbage;
    return true;
}();

} // namespace
