// Dynamic surface patches (puddles and similar) laid over the road at run
// time. No patch source exists yet, so a query finds none and leaves the
// surface as it is.
#pragma once
#include "foundation/math/umath.h"

class SimSurface;

namespace DynamicSurface {
void Init();
void Reset();
// Rebinds surface to the patch covering position, when there is one.
void Query(const UMath::Vector3& position, SimSurface& surface);
// Queries made since start (wheels ask only when their flags say so).
unsigned GetQueryCount();
} // namespace DynamicSurface
