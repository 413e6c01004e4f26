// The shape of a collision primitive, shared by the bodies that collide
// through primitives and the collision records that describe them.
#pragma once
#include "platform/os_types.h"

namespace Sim::Collision {
enum Shape : u32 { kNone = 0, kBox = 1, kSphere = 2 };
} // namespace Sim::Collision

// A collision primitive's handle: unique for the run, never reused; 0 is none.
using HCOLPRIM = u32;
