// ITriggerableModel: a model that can rest as a trigger volume until
// something enters it, so its object need not be simulated meanwhile.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"

class ITriggerableModel : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITriggerableModel"; }
    explicit ITriggerableModel(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITriggerableModel() override {}

    virtual void PlaceTrigger(const UMath::Matrix4& transform, bool enable) = 0;
};
