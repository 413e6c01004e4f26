// IArticulatedVehicle: a tractor unit's hitch, offered by its rigid body.
#pragma once
#include "foundation/ucom/ucom.h"

class IVehicle;

class IArticulatedVehicle : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IArticulatedVehicle"; }
    explicit IArticulatedVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IArticulatedVehicle() override {}

    virtual IVehicle* GetTrailer() const = 0; // null without one
    virtual void SetHitch(bool hitched) = 0;
    virtual bool Pose() = 0;
    virtual bool IsHitched() const = 0;
};
