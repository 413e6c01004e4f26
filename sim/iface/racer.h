// IRacer: what the race flow asks of a car that races: put it on the grid,
// start it with a driver style, take it out of the race. The car's AI offers
// it; a car without one is placed by the race flow itself.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "platform/os_types.h"

// Where and how a car starts (or restarts) its race.
struct RacePreparationInfo {
    UMath::Vector3 mPosition; // m
    float mRired;             // m/s, along mDirection
    UMath::Vector3 mDirection;
    float mHeat;              // the police's interest it starts with; at least 1
    u32 mFlags;               // 1 when restored to the saved start
};

class IRacer : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRacer"; }
    explicit IRacer(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRacer() override {}

    // Puts the car on the ground at its start, facing its way at its speed;
    // false when it could not be placed.
    virtual bool PrepareForRace(const RacePreparationInfo& info) = 0;
    // style: the DriverStyle, which picks the controller; 2 stops short of the line.
    virtual void StartRace(int style) = 0;
    virtual void QuitRace() = 0;
    // The player waited long enough at the start to give the others a head start.
    virtual bool GaveHeadStart() const = 0;
};
