// The collision event: found again by handle when run, then handed to the
// collision listeners. The causes of the two objects are not told yet (no
// cause registry exists).
#include "sim/sim/collision_event.h"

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
}

bool ECollision::Queue(const Sim::Collision::Info& info) {
    void* at = EventSys::Event::Allocate(sizeof(ECollision), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) ECollision(info);
    return true;
}
