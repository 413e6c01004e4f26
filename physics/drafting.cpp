// The drafting tick. No car drafts until the chassis exist, so a tick does nothing.
#include "physics/drafting.h"

#include "sim/iface/physics_calls.h"

void UpdateDrafters(float) {}

namespace {
const bool sInstalled = (Sim::gPhysicsCalls.mUpdateDrafters = &UpdateDrafters, true);
}
