// The AI drivers' side of driving input: human-driven cars read their pad once
// a tick (input players), and a car's input can be cleared when input pauses.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "sim/iface/input.h"

// Implemented by the human driver's AI (AIVehicleHuman).
class IInputPlayer : public UCOM::IUnknown, public UTL::Listable<IInputPlayer, 6> {
public:
    static const char* _IIDName() { return "IInputPlayer"; }
    explicit IInputPlayer(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IInputPlayer() override {}

    // Blocked input leaves the car's controls to whoever blocked it; the
    // actions that arrive meanwhile are dropped.
    virtual void BlockInput(bool block) = 0;
    virtual bool IsBlocked() const = 0;
    // Reads the pad of a human-driven car and turns it into driving input.
    virtual void FetchInput() = 0;
    virtual void ClearInput() = 0;
};
