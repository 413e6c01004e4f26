// Small bounding volumes of simulation space, an oriented box or a sphere, and
// the tests that tell whether two overlap and, where asked, where and how deeply.
#pragma once
#include "foundation/math/umath.h"

#include <cstddef>

class OBB {
public:
    enum Shape : unsigned char { kBox = 1, kSphere = 2 }; // any other value never overlaps
    static constexpr float kNoSeparation = -100000.0f;     // nothing found yet

    OBB() {} // sets nothing: a volume is scratch, made valid by Reset

    // Makes the volume a box: rows 0-2 of the orientation become the axes (not
    // normalised; the tests expect unit axes). Contact point and normal are kept.
    void Reset(const UMath::Matrix4& orientation, const UMath::Vector3& position, const UMath::Vector3& halfExtents);
    // Makes the volume a sphere (shape 2, first half extent the radius).
    void ResetSphere(const UMath::Vector3& centre, float radius);

    // Two boxes: the face-axis test, writing nothing. Otherwise the full test.
    bool CheckOBBOverlap(OBB* other);
    // The full test with this volume receiving the contact data.
    bool CheckOBBOverlapAndFindIntersection(OBB* other);

    // result must be one of the two volumes; its contact point, normal and separation are written.
    static bool BoxVsBox(OBB* a, OBB* b, OBB* result);
    static bool SphereVsBox(OBB* sphere, OBB* box, OBB* result);
    static bool SphereVsSphere(OBB* a, OBB* b, OBB* result);

    // Made with new, a volume lives in gFastMem.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    UMath::Vector3 mPosition;
    UMath::Vector3 mAxes[3];       // the axes in world space
    UMath::Vector3 mScaledAxes[3]; // axis i times half extent i
    UMath::Vector3 mCollisionPoint;
    UMath::Vector3 mCollisionNormal; // from the receiving volume towards the other
    float mSeparation;               // signed separation along the chosen direction; negative when overlapping
    unsigned char mShape;
    UMath::Vector3 mHalfExtents; // for a sphere, x is the radius
};
