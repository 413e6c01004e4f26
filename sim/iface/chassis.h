// IChassis: a car's chassis as the vehicle bodies and behaviours read it (its
// wheels and which of them carry the car). The chassis behaviour implements it;
// a car may have none.
#pragma once
#include "foundation/ucom/ucom.h"

class IChassis : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IChassis"; }
    explicit IChassis(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IChassis() override {}

    virtual unsigned GetNumWheels() const = 0;
    virtual unsigned GetNumWheelsOnGround() const = 0;
    // The wheel's suspension compression; 0.0 exactly when the wheel hangs free.
    // A chassis that does not say reads as loaded.
    virtual float GetCompression(unsigned wheel) const {
        (void)wheel;
        return 1.0f;
    }
};
