// Admission of new bodies: the physics pools hold 64 rigid and 96 simple
// bodies, and ordinary requests leave headroom for important ones (cars), so
// a request may first dispose of removable props to make room.
#pragma once
#include "foundation/math/umath.h"

namespace Sim {

inline constexpr unsigned kRigidBodyLimit = 52;          // ordinary requests
inline constexpr unsigned kRigidBodyLimitImportant = 64;
inline constexpr unsigned kSimpleBodyLimit = 72;
inline constexpr unsigned kSimpleBodyLimitImportant = 96;

// Above the limit, kills the farthest sleeping disposable that is not
// required. True exactly when fewer rigid bodies than the limit exist (a
// killed object goes at a later garbage pass, so the answer does not change at once).
bool CanSpawnRigidBody(const UMath::Vector3& position, bool important);
// From 72 simple bodies on, kills sleeping simple-bodied disposables that are
// not required, one more than the excess over 72. True exactly when fewer
// simple bodies than the limit exist.
bool CanSpawnSimpleRigidBody(const UMath::Vector3& position, bool important);

} // namespace Sim
