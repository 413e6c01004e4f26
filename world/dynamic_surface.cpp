// Dynamic surface patches: the query over the (so far empty) patch list.
#include "world/dynamic_surface.h"

namespace {
unsigned sQueries = 0;
} // namespace

void DynamicSurface::Init() {}
void DynamicSurface::Reset() {}

void DynamicSurface::Query(const UMath::Vector3&, SimSurface&) { ++sQueries; }

unsigned DynamicSurface::GetQueryCount() { return sQueries; }
