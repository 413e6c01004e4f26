// ICause: a registered cause of collisions and explosions (an AI perpetrator
// car, at most 6 at once), told when what it caused reached a victim.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/instanceable.h"
#include "sim/iface/sim_handles.h"

class ISimable;
class IExplosion;
namespace Sim::Collision {
struct Info;
}

class ICause : public UCOM::IUnknown, public UTL::Instanceable<HCAUSE, ICause, 6> {
public:
    static const char* _IIDName() { return "ICause"; }
    explicit ICause(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICause() override {}

    virtual void OnCausedCollision(const Sim::Collision::Info& info, ISimable* from, ISimable* to) = 0;
    virtual void OnCausedExplosion(IExplosion* explosion, ISimable* victim) = 0;
};
