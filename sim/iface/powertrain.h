// IEngine and ITransmission: a car's engine and gearbox as the race reads them
// (nitrous, clutch and gear). The powertrain behaviours implement them; a car
// may have neither.
#pragma once
#include "foundation/ucom/ucom.h"

class IEngine : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IEngine"; }
    explicit IEngine(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IEngine() override {}

    virtual bool IsNOSEngaged() const = 0;
    virtual float GetNOSFlowRate() const = 0; // nitrous used per second while engaged
};

class ITransmission : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITransmission"; }
    explicit ITransmission(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITransmission() override {}

    virtual bool IsClutchEngaged() const = 0;
    virtual int GetGear() const = 0;
};
