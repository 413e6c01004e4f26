// Start-up and frame calls of the world.
#include "world/world_startup.h"

#include "world/collision/collision_assets.h"

namespace {
WWorld sWorld;
} // namespace


WWorld* WWorld::fgWorld = nullptr;
void WWorld::Init() { fgWorld = &sWorld; }
void WWorld::Close() {
    WCollisionAssets::Shutdown();
    sWorld.mMap = nullptr;
    fgWorld = nullptr;
}
void WWorld::Open(const UGroup* map) {
    WCollisionAssets::Init(map, nullptr);
    sWorld.mMap = map;
}

namespace {
// The map chunk is read by the collision data's loader, which opens the world through this.
const bool sOpens = (WCollisionAssets::gOnWorldMap = &WWorld::Open, true);
} // namespace
