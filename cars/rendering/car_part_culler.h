// Which of a drawn car's eleven hidden-from-outside parts (tyres, brakes, the
// two side areas, the underside) the camera can see. The render state sets
// each part's position in car space; every part counts as visible until the
// per-view culling decides otherwise.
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

class CarPartCuller {
public:
    void InitPart(eCullableCarParts part, const bVector3* position) {
        if (part < 0 || part >= NUM_CULLABLE_CAR_PARTS || position == nullptr) return;
        mParts[part].mPosition = *position;
        mParts[part].mVisible = true;
    }
    const bVector3& GetPosition(eCullableCarParts part) const { return mParts[Clamp(part)].mPosition; }
    bool IsVisible(eCullableCarParts part) const { return mParts[Clamp(part)].mVisible; }

private:
    static int Clamp(int part) { return part < 0 ? 0 : part >= NUM_CULLABLE_CAR_PARTS ? NUM_CULLABLE_CAR_PARTS - 1 : part; }
    struct Entry {
        bVector3 mPosition{0.0f, 0.0f, 0.0f};
        bool mVisible = false;
    };
    Entry mParts[NUM_CULLABLE_CAR_PARTS];
};
