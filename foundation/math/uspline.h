// USpline: one cubic segment over four simulation-space control points,
// evaluated through a basis matrix (Bezier, or Catmull-Rom at twice scale).
// The road network uses it for segment shapes, tangents and horizontal curvature.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/umath.h"

#include <cstddef>

class USpline {
public:
    enum Type { kBezier = 0, kCatmullRom = 1, kDefault = 2 }; // kDefault evaluates as Bezier

    // Rows belong to t^3, t^2, t, 1; columns to control points 0 to 3.
    static const UMath::Matrix4 fBezierBasisMat;
    static const UMath::Matrix4 fBezierTanBasisMat;
    static const UMath::Matrix4 fBezier2ndBasisMat;
    static const UMath::Matrix4 fCatRomBasisMat; // twice the Catmull-Rom basis
    static const UMath::Matrix4 fCatRomTanBasisMat;
    static const UMath::Matrix4 fCatRom2ndBasisMat;

    USpline();
    ~USpline();
    USpline(const USpline&) = delete;
    USpline& operator=(const USpline&) = delete;

    // Bezier through p0 .. p1 with control points c0 and c1 (stored as rows p0, c0, c1, p1,
    // w = 0); does nothing when more than one entry is held.
    void BuildSplineEx(const UMath::Vector3& p0, const UMath::Vector3& c0, const UMath::Vector3& p1,
                       const UMath::Vector3& c1);
    static const UMath::Matrix4& GetBasisMatrix(int type);
    static const UMath::Matrix4& GetTangentBasisMatrix(int type);
    static const UMath::Matrix4& Get2ndBasisMatrix(int type);

    void EvaluateSpline(float t, UMath::Vector4& out) const; // out.w = 1
    void EvaluateDerivative(float t, UMath::Vector4& out) const;
    void Evaluate2ndDerivative(float t, UMath::Vector4& out) const;
    void EvaluateTangent(float t, UMath::Vector4& out) const; // the unit derivative (x, y, z)
    // Signed curvature in the horizontal (x, z) plane; 1000 where the horizontal speed vanishes.
    float EvaluateCurvatureXZ(float t) const;

    const UMath::Matrix4& GetControlPoints() const { return mControl; }
    int GetType() const { return mType; }
    int GetNumEntries() const { return mNumEntries; }

    // Made with new, a spline lives in gFastMem.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

private:
    struct Entry : bNode {}; // from gFastMem, returned with its size by the destructor

    void Evaluate(const UMath::Matrix4& basis, float t, UMath::Vector4& out) const;

    UMath::Matrix4 mControl; // rows 0-3: the control points
    [[maybe_unused]] UMath::Vector4 mStart = {0.0f, 0.0f, 0.0f, 1.0f}; // kept in the record; no evaluation reads it
    [[maybe_unused]] UMath::Vector4 mEnd = {0.0f, 0.0f, 0.0f, 1.0f};
    int mType = kDefault;
    bList mEntries;
    int mNumEntries = 0;
};
