// IInput: a car's driving input, written by its driver (the AI behaviours,
// the human one from the pad) and read by the chassis and the engine.
#pragma once
#include "foundation/ucom/ucom.h"

class IInput : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IInput"; }
    explicit IInput(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IInput() override {}

    // Clears the car's driving input and flushes its action queue.
    virtual void ClearInput() = 0;
    virtual float GetControlBrake() const = 0;
    virtual float GetControlGas() const = 0;
    virtual float GetControlSteering() const = 0;   // -1 left .. 1 right
    virtual float GetControlOverSteer() const = 0;
    virtual float GetControlHandBrake() const = 0;
    // What the engine reads; drivers without these answer as a plain automatic car.
    virtual bool GetControlNOS() const { return false; }
    virtual float GetControlClutch() const { return 0.0f; } // 1 pressed
    virtual bool IsAutomaticShift() const { return true; }
    virtual bool IsManualClutch() const { return false; }
};
