// ISpikeable: the tyres of a car as its damage behaviour keeps them.
#pragma once
#include "foundation/ucom/ucom.h"

class ISpikeable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ISpikeable"; }
    explicit ISpikeable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ISpikeable() override {}

    // 0 whole, 1 punctured, 2 blown.
    virtual int GetTireDamage(unsigned wheel) const = 0;
    virtual unsigned GetNumBlowouts() const { return 0; }
    // A spike strip's hit: the tyre starts to deflate.
    virtual void Puncture(unsigned) {}
};
