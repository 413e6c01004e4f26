// The car part planes and the per-view test of the camera against them.
#include "cars/rendering/car_part_culler.h"

#include "cars/car_hooks.h"
#include "render/shading/render_maths.h"

#include <cmath>

float culldiv = 12000.0f;

// Car space: x forward, y to the left, z up. A tyre goes when the camera is
// well inboard of it, high above it and not out beyond its end of the car; a
// brake shows only from outside its wheel within a wedge about the axle; the
// underside only from below.
CarPartCullingPlaneInfo CarPartCullingPlaneInfoTable[NUM_CULLABLE_CAR_PARTS] = {
    {CULLABLE_CAR_PART_TIRE_FL, "CULLABLE_CAR_PART_TIRE_FL", CULLING_POLARITY_ALL_PLANES, 3,
     {{-0.01f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-0.707f, 0.0f, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_TIRE_FR, "CULLABLE_CAR_PART_TIRE_FR", CULLING_POLARITY_ALL_PLANES, 3,
     {{-0.01f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-0.707f, 0.0f, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_TIRE_RR, "CULLABLE_CAR_PART_TIRE_RR", CULLING_POLARITY_ALL_PLANES, 3,
     {{0.01f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.707f, 0.0f, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_TIRE_RL, "CULLABLE_CAR_PART_TIRE_RL", CULLING_POLARITY_ALL_PLANES, 3,
     {{0.01f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.707f, 0.0f, 0.707f}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_BRAKE_FL, "CULLABLE_CAR_PART_BRAKE_FL", CULLING_POLARITY_ANY_PLANE, 2,
     {{0.22f, -1.0f, 0.0f}, {-0.22f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_BRAKE_FR, "CULLABLE_CAR_PART_BRAKE_FR", CULLING_POLARITY_ANY_PLANE, 2,
     {{0.22f, 1.0f, 0.0f}, {-0.22f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_BRAKE_RR, "CULLABLE_CAR_PART_BRAKE_RR", CULLING_POLARITY_ANY_PLANE, 2,
     {{0.22f, 1.0f, 0.0f}, {-0.22f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_BRAKE_RL, "CULLABLE_CAR_PART_BRAKE_RL", CULLING_POLARITY_ANY_PLANE, 2,
     {{0.22f, -1.0f, 0.0f}, {-0.22f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_SIDE_FRONT, "CULLABLE_CAR_PART_SIDE_FRONT", CULLING_POLARITY_ALL_PLANES, 1,
     {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {0.0f, 0.0f, 0.0f}},
    {CULLABLE_CAR_PART_SIDE_REAR, "CULLABLE_CAR_PART_SIDE_REAR", CULLING_POLARITY_ALL_PLANES, 1,
     {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, {0.0f, 0.0f, 0.0f}},
    {CULLABLE_CAR_PART_UNDERNEATH, "CULLABLE_CAR_PART_UNDERNEATH", CULLING_POLARITY_ANY_PLANE, 2,
     {{-0.07f, 0.0f, 1.0f}, {0.07f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}, {0.05f, 0.05f, 0.0f}},
};

void CarPartCuller::InitPart(eCullableCarParts part, const bVector3* position) {
    if (part < 0 || part >= NUM_CULLABLE_CAR_PARTS || position == nullptr) return;
    CarPartCullingPlaneInfo& r = CarPartCullingPlaneInfoTable[part];
    for (int k = 0; k < r.mNumPlanes && k < 3; ++k)
        if (std::fabs(bLength(&r.mNormals[k]) - 1.0f) > 0.01f) bNormalize(&r.mNormals[k], &r.mNormals[k]);
    mParts[part].mPosition = *position;
}

void CarPartCuller::CullParts(const bVector3* camera, unsigned short steer, bool allVisible) {
    if (camera == nullptr) return;
    // The front brakes turn with the wheels: they are tested in the wheels' frame.
    bVector3 turned = *camera;
    if (steer != 0) {
        bMatrix4 identity, rotation;
        bIdentity(&identity);
        eRotateZ(&rotation, &identity, static_cast<unsigned short>(0x10000 - steer));
        eMulVector(&turned, &rotation, camera);
    }
    const bool everything = allVisible || CarInFrontEnd();
    const unsigned folded = steer > 0x8000 ? 0x10000u - steer : steer;
    const float steerWidening = float(folded) / culldiv;
    for (int i = 0; i < NUM_CULLABLE_CAR_PARTS; ++i) {
        CarPartCullingPlaneInfo& r = CarPartCullingPlaneInfoTable[i];
        Entry& e = mParts[i];
        if (everything || r.mNumPlanes <= 0) {
            e.mVisible = true;
            continue;
        }
        const bVector3& c = (i == CULLABLE_CAR_PART_BRAKE_FL || i == CULLABLE_CAR_PART_BRAKE_FR) ? turned : *camera;
        const bVector3 d(c.x - e.mPosition.x, c.y - e.mPosition.y, c.z - e.mPosition.z);
        // A steered front tyre's first plane moves out for this test only; the
        // shared table is never written, so another car's test is unaffected.
        const bool frontTire = i == CULLABLE_CAR_PART_TIRE_FL || i == CULLABLE_CAR_PART_TIRE_FR;
        const int planes = r.mNumPlanes < 3 ? r.mNumPlanes : 3;
        int positive = 0;
        for (int k = 0; k < planes; ++k) {
            const float distance = r.mDistances[k] + (frontTire && k == 0 ? steerWidening : 0.0f);
            if (bDot(&d, &r.mNormals[k]) - distance >= 0.0f) ++positive; // on the plane counts as in front
        }
        const bool hidden = r.mPolarity == CULLING_POLARITY_ALL_PLANES ? positive == planes : positive > 0;
        e.mVisible = !hidden;
    }
}
