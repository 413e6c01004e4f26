// Start-up and frame calls of vehicle physics.
#include "physics/physics_startup.h"

namespace {
int sDamageUpdates = 0;
bool sInfoInitialized = false;
} // namespace

void DamagePublic::Init() {}
void DamagePublic::Update() { ++sDamageUpdates; }
int DamagePublic::GetUpdates() { return sDamageUpdates; }

void Physics::Info::Init() { sInfoInitialized = true; }
bool Physics::Info::IsInitialized() { return sInfoInitialized; }
