// Which of a drawn car's eleven hidden-from-outside parts (tyres, brakes, the
// two side areas, the underside) the camera can see: each part has up to
// three planes in car space, and where the camera stands against them hides
// the part. The wheel drawing skips the tyres and brakes found hidden.
#pragma once
#include "foundation/math/bvector.h"

enum eCullableCarParts : int {
    CULLABLE_CAR_PART_TIRE_FL = 0,
    CULLABLE_CAR_PART_TIRE_FR,
    CULLABLE_CAR_PART_TIRE_RR,
    CULLABLE_CAR_PART_TIRE_RL,
    CULLABLE_CAR_PART_BRAKE_FL,
    CULLABLE_CAR_PART_BRAKE_FR,
    CULLABLE_CAR_PART_BRAKE_RR,
    CULLABLE_CAR_PART_BRAKE_RL,
    CULLABLE_CAR_PART_SIDE_FRONT,
    CULLABLE_CAR_PART_SIDE_REAR,
    CULLABLE_CAR_PART_UNDERNEATH,
    NUM_CULLABLE_CAR_PARTS
};

enum eCullingPolarity : int {
    CULLING_POLARITY_ALL_PLANES = 0, // hidden when the camera is on the positive side of every plane
    CULLING_POLARITY_ANY_PLANE = 1,  // hidden when it is on the positive side of any plane
};

struct CarPartCullingPlaneInfo {
    eCullableCarParts mPart; // equal to the record's place in the table
    const char* mName;
    eCullingPolarity mPolarity;
    int mNumPlanes; // 1 to 3; planes past the count are not read
    bVector3 mNormals[3];
    float mDistances[3]; // m along the normal from the part's position
};

// One record per part, shared by every car: the first car built normalises
// its normals in place (see InitPart).
extern CarPartCullingPlaneInfo CarPartCullingPlaneInfoTable[NUM_CULLABLE_CAR_PARTS];
// How far a front tyre's first plane moves out per unit of steering (16-bit
// angle, folded to 0..0x8000): a turned wheel shows its tread to a camera inboard of it.
extern float culldiv;

class CarPartCuller {
public:
    // Also normalises the part's table normals that are more than 0.01 off unit length.
    void InitPart(eCullableCarParts part, const bVector3* position);
    // camera: the camera in car space; steer: the front wheels' angle, 65,536
    // per turn; allVisible shows every part (a ghost car is drawn whole).
    // Everything is visible in the front end.
    void CullParts(const bVector3* camera, unsigned short steer, bool allVisible);

    const bVector3& GetPosition(eCullableCarParts part) const { return mParts[Clamp(part)].mPosition; }
    // False until the first CullParts.
    bool IsVisible(eCullableCarParts part) const { return mParts[Clamp(part)].mVisible; }

private:
    static int Clamp(int part) { return part < 0 ? 0 : part >= NUM_CULLABLE_CAR_PARTS ? NUM_CULLABLE_CAR_PARTS - 1 : part; }
    struct Entry {
        bVector3 mPosition{0.0f, 0.0f, 0.0f};
        bool mVisible = false;
    };
    Entry mParts[NUM_CULLABLE_CAR_PARTS];
};
