// IAIVehicleGhost: what a remote source gives a ghost car's driver. The
// values are blended into the ghost's own steering, throttle and brake.
#pragma once
#include "foundation/ucom/ucom.h"

class IAIVehicleGhost : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IAIVehicleGhost"; }
    explicit IAIVehicleGhost(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IAIVehicleGhost() override {}

    virtual void SetRemoteControlSteering(float value) = 0;  // -1..1
    virtual void SetRemoteControlThrottling(float value) = 0; // 0..1
    virtual void SetRemoteControlBraking(float value) = 0;    // 0..1
    virtual void SetRemoteControlHandBrake(float value) = 0;  // 0..1; kept, not applied
};
