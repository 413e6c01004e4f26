// The geometric helpers the world's queries share: plane heights, horizontal
// segment intersection, nearest points on lines, segment-plane intersection
// and the matrix that puts a segment along -y.
#pragma once
#include "foundation/math/umath.h"

// Every coordinate of a and b differs by less than the tolerance.
bool PtsEqual(const UMath::Vector3& a, const UMath::Vector3& b, float tolerance);

namespace WWorldMath {
// The plane's height at q's x and z; p0.y when the normal has no y at all.
float GetPlaneY(const UMath::Vector3& n, const UMath::Vector3& p0, const UMath::Vector3& q);
// Whether segments a0-a1 and b0-b1 cross in x and z (ends included, to 1.0e-4
// of the unnormalised numerators); the crossing on a, w = 1, when out is given.
bool SegmentIntersect(const UMath::Vector4& a0, const UMath::Vector4& a1, const UMath::Vector4& b0,
                      const UMath::Vector4& b1, UMath::Vector4* out);
// The point's projection on the infinite horizontal line through a and b, y = 0.
void NearestPointLine2D3(const UMath::Vector3& p, const UMath::Vector3& a, const UMath::Vector3& b,
                         UMath::Vector3& out);
// Where s0-s1 meets the plane; false when parallel (out and t untouched) or
// when the meeting lies off the segment (out and t still written).
bool IntersectSegPlane(const UMath::Vector3& s0, const UMath::Vector3& s1, const UMath::Vector3& planePoint,
                       const UMath::Vector3& n, UMath::Vector3& out, float& t);
// Rows: an x axis, the unit from b to a as y, z, and a as the origin: the
// segment runs from the origin along -y. False for coincident points.
bool MakeSegSpaceMatrix(const UMath::Vector3& a, const UMath::Vector3& b, UMath::Matrix4& m);
} // namespace WWorldMath
