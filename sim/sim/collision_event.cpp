// The collision event: found again by handle when run, then handed to the
// collision listeners and, for a collision of two objects only one of which
// someone set in motion, to that cause.
#include "sim/sim/collision_event.h"

#include "sim/iface/cause.h"
#include "sim/iface/simable.h"

#include <new>

const EventSys::EventDefinition ECollision::EventDefinition{stringhash32("ECollision"), "ECollision", 0, nullptr, 0,
                                                            nullptr, 4};
const char* ECollision::GetEventName() const { return EventDefinition.mName; }

namespace {
const EventSys::EventRegistration sRegisterECollision(ECollision::EventDefinition);
}

ECollision::~ECollision() {
    if (ISimable::FindInstance(mInfo.mObjA) == nullptr) return;
    const Sim::Collision::Info copy = mInfo;
    Sim::Collision::Respond(copy);
    if (copy.Type() != Sim::Collision::Info::kObject) return;
    // Found again: a listener may have removed either object.
    ISimable* a = ISimable::FindInstance(copy.mObjA);
    ISimable* b = ISimable::FindInstance(copy.mObjB);
    if (a == nullptr || b == nullptr) return;
    const HCAUSE causeA = a->GetCausality();
    const HCAUSE causeB = b->GetCausality();
    if ((causeA == nullptr) == (causeB == nullptr)) return; // both or neither
    ICause* cause = ICause::FindInstance(causeA != nullptr ? causeA : causeB);
    if (cause == nullptr) return;
    if (causeA != nullptr) cause->OnCausedCollision(copy, a, b);
    else cause->OnCausedCollision(copy, b, a);
}

bool ECollision::Queue(const Sim::Collision::Info& info) {
    void* at = EventSys::Event::Allocate(sizeof(ECollision), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) ECollision(info);
    return true;
}
