// Cinematics: the cinematic activity, of which at most one lives at a time. It
// is the INIS singleton, null while no cinematic exists.
#pragma once
#include "foundation/utl/singleton.h"
#include "sim/sim/activity.h"

class INIS : public UCOM::IUnknown, public UTL::Singleton<INIS> {
public:
    static const char* _IIDName() { return "INIS"; }
    explicit INIS(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~INIS() override {}
};

// Made by the activity factory under the name "NISActivity".
class NISActivity : public Sim::Activity, public INIS {
public:
    explicit NISActivity(const Sim::Param& param);
    ~NISActivity() override;

    // Null while a cinematic exists, so only one cinematic activity lives at a time.
    static Sim::IActivity* Construct(Sim::Param param);
};
