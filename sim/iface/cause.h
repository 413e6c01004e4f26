// ICause: whoever sets objects in motion and wants to hear what they then hit
// (the racers' drivers, the player's among them). At most 6 are registered; an
// object names its cause by handle (ISimable::GetCausality), so a cause that
// has gone is simply not told. A seventh (a full grid of opponents beside the
// player) gets no handle: it is the cause of nothing and is never told.
#pragma once
#include "foundation/ucom/ucom.h"
#include "foundation/utl/instanceable.h"
#include "sim/iface/sim_handles.h"

class ISimable;
class IExplosion;
namespace Sim::Collision {
struct Info;
}

class ICause : public UCOM::IUnknown, public UTL::Instanceable<HCAUSE, ICause, 6, UTL::WhenFull::kNoHandle> {
public:
    static const char* _IIDName() { return "ICause"; }
    explicit ICause(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICause() override {}

    // A collision between two objects of which only `caused` carries this cause.
    virtual void OnCausedCollision(const Sim::Collision::Info& info, ISimable* caused, ISimable* other) = 0;
    // This cause's explosion reached `victim`.
    virtual void OnCausedExplosion(IExplosion* explosion, ISimable* victim) = 0;
};
