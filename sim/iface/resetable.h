// IResetable: a car that can be put back on the road, from the trail of safe
// places it remembers or from a place the game gives it.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"

class IResetable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IResetable"; }
    explicit IResetable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IResetable() override {}

    virtual bool HasResetPosition() const = 0;
    // manual: the player asked; refused while the car is still invulnerable
    // from the last reset. True when the car was placed.
    virtual bool ResetVehicle(bool manual) = 0;
    // Forgets the trail and keeps only this place.
    virtual void SetResetPosition(const UMath::Vector3& position, const UMath::Vector3& heading) = 0;
    virtual void ClearResetPosition() = 0;
};
