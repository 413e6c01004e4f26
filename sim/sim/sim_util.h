// Geometry helpers of car set-up: a rotation that looks along a direction, and
// the principal moments of inertia of a solid box.
#pragma once
#include "foundation/math/umath.h"

// Row 2 = the unit forward vector, row 0 = unit(up x row 2), row 1 = row 2 x row 0,
// row 3 = (0, 0, 0, 1); up is (0, 1, 0) when null.
UMath::Matrix4 Util_GenerateMatrix(const UMath::Vector3& forward, const UMath::Vector3* up);
// mass in kg, half extents in metres; each moment is scaled by its scale component.
UMath::Vector3 Util_GenerateCarTensor(float mass, float halfX, float halfY, float halfZ, const UMath::Vector3& scale);
