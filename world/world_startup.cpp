// Start-up and frame calls of the world.
#include "world/world_startup.h"

#include "world/collision/collision_assets.h"

namespace {
WWorld sStartupWorld;
} // namespace


WWorld* WWorld::fgWorld = nullptr;
void WWorld::Init() { fgWorld = &sStartupWorld; }
void WWorld::Close() {
    WCollisionAssets::Shutdown();
    sStartupWorld.mMap = nullptr;
    fgWorld = nullptr;
}
void WWorld::Open(const UGroup* map) {
    WCollisionAssets::Init(map, nullptr);
    sStartupWorld.mMap = map;
}

namespace {
// The map chunk is read by the collision data's loader, which opens the world through this.
const bool sOpens = (WCollisionAssets::gOnWorldMap = &WWorld::Open, true);
} // namespace
