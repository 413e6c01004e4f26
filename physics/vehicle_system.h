// The vehicle globals, started and stopped as the simulation subsystem "VehicleSystem".
#pragma once

namespace VehicleSystem {
void Init();
void Shutdown(); // does nothing
} // namespace VehicleSystem
