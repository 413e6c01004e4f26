// Start-up and frame calls of the world.
#include "world/world_startup.h"

namespace {
WWorld sWorld;
} // namespace

void emEventManagerInit() {}
void emProcessAllEvents() {}

WWorld* WWorld::fgWorld = nullptr;
void WWorld::Init() { fgWorld = &sWorld; }
void WWorld::Close() { fgWorld = nullptr; }

void WRaceLineManager::Init() {}
void Props::Init() {}
void DebugVehicleSelection::Init() {}
void DebugWorld::Init() {}

void TickOverTimeOfday() {}
