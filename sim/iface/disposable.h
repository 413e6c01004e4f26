// IDisposable: offered by objects the simulation may remove to make room for
// new bodies (smackable props). Every live one is listed, at most 160.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class IDisposable : public UCOM::IUnknown, public UTL::Listable<IDisposable, 160> {
public:
    static const char* _IIDName() { return "IDisposable"; }
    explicit IDisposable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDisposable() override {}

    // False: the simulation may remove the object.
    virtual bool IsRequired() const = 0;
};
