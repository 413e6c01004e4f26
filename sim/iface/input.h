// IInput: a car's driving controls. The AI behaviour of every car offers it
// and writes the controls; the chassis and engine read them. Past the six
// controls every driver has, a driver that has no such control keeps the
// rest answers.
#pragma once
#include "foundation/ucom/ucom.h"

class IInput : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IInput"; }
    explicit IInput(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IInput() override {}

    // Every control to rest.
    virtual void ClearInput() = 0;
    // Gas, brake, hand brake and clutch 0..1; steering and over-steer -1..1.
    virtual float GetControlBrake() const = 0;
    virtual float GetControlGas() const = 0;
    virtual float GetControlSteering() const = 0;
    virtual bool GetCruiseControl() { return false; }
    virtual float GetControlOverSteer() const = 0;
    virtual bool GetControlNOS() const { return false; }
    virtual float GetControlHandBrake() const = 0;
    virtual float GetControlClutch() const { return 0.0f; }
    virtual void SetControlSteering(float) {}
    virtual void SetControlOverSteer(float) {}
    virtual void SetControlGas(float) {}
    virtual void SetControlBrake(float) {}
    virtual void SetControlNOS(bool) {}
    virtual void SetControlHandBrake(float) {}
    virtual void SetCruiseControl(bool) {}
    virtual void SetControlClutch(float) {} // 1 presses the clutch, 0 lets it go
    virtual bool IsLookBackButtonPressed() const { return false; }
    virtual bool IsPullBackButtonPressed() const { return false; }
    virtual float GetCameraRotInput() const { return 0.0f; }
    virtual bool IsWingmanActivationButtonPressed() const { return false; }
    // A driver with no gearbox choice drives an automatic.
    virtual bool IsAutomaticShift() const { return true; }
    virtual bool IsManualClutch() const { return false; }
    // Driver-aid settings count as on when not 0; difficulties 0..2.
    virtual int GetTractionControlSetting() const { return 0; }
    virtual int GetStabilityManagmentSetting() const { return 0; }
    virtual int GetABSSetting() const { return 0; }
    virtual int GetDifficultySetting() const { return 0; }
};
