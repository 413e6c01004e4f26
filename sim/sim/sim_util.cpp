// Look-along rotations and box inertia.
#include "sim/sim/sim_util.h"

UMath::Matrix4 Util_GenerateMatrix(const UMath::Vector3& forward, const UMath::Vector3* up) {
    const UMath::Vector3 kUp{0.0f, 1.0f, 0.0f};
    UMath::Vector3 z, x, y;
    UMath::fpu::Unit(forward, z);
    // up need not be unit length or perpendicular to forward, but must not be parallel to it, as
    // the cross product would then be zero.
    UMath::fpu::UnitCross(up != nullptr ? *up : kUp, z, x);
    // Already unit length, since z and x are perpendicular unit vectors.
    UMath::fpu::Cross(z, x, y);
    UMath::Matrix4 m;
    m.v0 = UMath::Vector4Make(x, 0.0f);
    m.v1 = UMath::Vector4Make(y, 0.0f);
    m.v2 = UMath::Vector4Make(z, 0.0f);
    m.v3 = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    return m;
}

UMath::Vector3 Util_GenerateCarTensor(float mass, float halfX, float halfY, float halfZ, const UMath::Vector3& scale) {
    // The mass/12 formula takes full extents: mass 24 with halves 1, 1, 2 gives unscaled moments
    // 40, 40, 16.
    const float x = halfX * 2.0f, y = halfY * 2.0f, z = halfZ * 2.0f;
    const float k = mass / 12.0f;
    return UMath::Vector3{k * (y * y + z * z) * scale.x, k * (x * x + z * z) * scale.y, k * (x * x + y * y) * scale.z};
}
