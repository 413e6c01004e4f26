// What a car's AI behaviour offers besides its driving input: IVehicleAI (the
// road it follows and its driving style), ICheater (the catch-up help of an AI
// racer) and IHumanAI (the driver behaviour of a local player's car). So far
// the operations the car and its chassis ask; the rest come with the AI drivers.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/ucom/ucom.h"

class IVehicleAI : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IVehicleAI"; }
    explicit IVehicleAI(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IVehicleAI() override {}

    // Signed curvature of the road ahead; 0 when too few road gates are known.
    virtual float GetRoadCurvature() const = 0;
    // Signed lateral offset of the car from its road line, metres.
    virtual float GetRoadOffset() const = 0;
    virtual void SetDriverStyle(int style) = 0; // DriverStyle
    virtual bool GetForceBrakeLightsOn() const = 0;
    // The name key of the goal the AI drives to; null without one.
    virtual UCrc32 GetGoalName() const { return UCrc32(); }
};

class ICheater : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ICheater"; }
    explicit ICheater(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICheater() override {}

    // 0 for the player's car and pursuit cars.
    virtual float GetCatchupCheat() const = 0;
};

class IHumanAI : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IHumanAI"; }
    explicit IHumanAI(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IHumanAI() override {}

    // True while a local player steers the car.
    virtual bool IsPlayerSteering() const = 0;
    // True while the AI drives the player's car for it.
    virtual bool GetAiControl() const { return false; }
};
