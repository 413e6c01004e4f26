// Lookups the tactics files of this folder share: a driver's body and a world
// position seen from above, one definition for every file that reads them.
#pragma once

#include "ai/driveline/road_gate.h"
#include "foundation/math/umath.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle_ai.h"

namespace AITactics {

// The ground plane: x and z of a world position.
inline driveline::vec2 Flat(const UMath::Vector3& v) { return {v.x, v.z}; }

// Null when the driver or its simable is gone.
inline const IRigidBody* BodyOf(const IVehicleAI* ai) {
    const ISimable* s = ai != nullptr ? ai->GetSimable() : nullptr;
    return s != nullptr ? s->GetRigidBody() : nullptr;
}

} // namespace AITactics
