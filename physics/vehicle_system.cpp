// The simulation subsystem "VehicleSystem". No vehicle globals exist yet to initialise.
#include "physics/vehicle_system.h"

#include "sim/sim/sim_system.h"

namespace VehicleSystem {
void Init() {}
void Shutdown() {}
} // namespace VehicleSystem

namespace {
const Sim::SubSystem sVehicleSystem("VehicleSystem", &VehicleSystem::Init, &VehicleSystem::Shutdown);
}
