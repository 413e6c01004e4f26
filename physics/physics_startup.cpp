// Start-up and frame calls of vehicle physics.
#include "physics/physics_startup.h"

namespace {
int sDamageUpdates = 0;
} // namespace

void DamagePublic::Init() {}
void DamagePublic::Update() { ++sDamageUpdates; }
int DamagePublic::GetUpdates() { return sDamageUpdates; }

// Physics::Info::Init and IsInitialized are the performance ratings' (performance/performance_info.cpp).
