// The car the garage and showroom screens show: a copy of the ride on show,
// its render state, and the placement the garage gives it every frame. All
// front-end cars sit in one list, which the display frame's front-end passes
// draw in order.
#pragma once
#include "cars/data/ride_info.h"
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"

class AutoSculpt;
class CarRenderInfo;
class View;

class FrontEndRenderingCar : public bTNode<FrontEndRenderingCar> {
public:
    // A null ride leaves the car without a render state until ReInit gives it one.
    FrontEndRenderingCar(RideInfo* ride, int index);
    ~FrontEndRenderingCar();
    FrontEndRenderingCar(const FrontEndRenderingCar&) = delete;
    FrontEndRenderingCar& operator=(const FrontEndRenderingCar&) = delete;

    // Drops the render state; with a ride, copies it and builds a new one on
    // the copy (its models must be loaded). Returns the new state, null for a null ride.
    CarRenderInfo* ReInit(RideInfo* ride);
    // Car space: x, y, z of the wheel's centre (raised for the ride height and
    // the front-end pitch) and 1 in w. False without a render state or a tyre offset for the wheel.
    bool LookupWheelPosition(unsigned wheel, bVector4* out) const;
    bool LookupWheelRadius(unsigned wheel, float& out) const; // m
    // Tilts the body matrix by the car's front-end pitch; the garage calls it after writing the matrix.
    void UpdateRenderMatrix();
    void SetTireMatrices(const bMatrix4* m);  // four, FL, FR, RR, RL
    void SetBrakeMatrices(const bMatrix4* m); // four
    void EnableCarRendering() { mRendering = 1; }
    void DisableCarRendering() { mRendering = 0; }
    AutoSculpt* GetAutoSculpt() { return &mRideInfo.GetAutoSculpt(); }
    CarRenderInfo* GetRenderInfo() const { return mRenderInfo; }
    int GetIndex() const { return mIndex; }

    RideInfo mRideInfo;                   // the copy shown
    CarRenderInfo* mRenderInfo = nullptr; // owned; null while no ride is shown
    float mFloorOffset = 0.0f;            // m from the car's origin down to its floor
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    bMatrix4 mBodyMatrix;
    bMatrix4 mTireMatrices[4];
    bMatrix4 mBrakeMatrices[4];
    u32 mRendering = 1; // 1: drawn

private:
    int mIndex; // the garage's own number for the car; not read here
};

// Owns the cars still in it when it goes.
extern bTList<FrontEndRenderingCar> FrontEndRenderingCarList;

// The display frame's front-end passes: the cars, and the sculpt highlight
// over them (the front-end flares draw nothing). Only reflection 0 and flags 0
// are ever asked for.
void RenderFrontEndCars(View* view, int reflection, unsigned flags);
void RenderFrontEndCarHighlights(View* view, int reflection);
// Re-reads the ride of every front-end car of that type (every car for 0)
// after memory its render state points into has moved.
void RefreshAllFrontEndCarRenderInfos(int carType);
