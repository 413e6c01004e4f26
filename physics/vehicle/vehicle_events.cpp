// The car events: they only carry their record to whoever counts them.
#include "physics/vehicle/vehicle_events.h"

#include <new>

const EventSys::EventDefinition ETirePunctured::EventDefinition{stringhash32("ETirePunctured"), "ETirePunctured",
                                                                0, nullptr, 0, nullptr, 4};
const EventSys::EventDefinition ETireBlown::EventDefinition{stringhash32("ETireBlown"), "ETireBlown", 0, nullptr, 0,
                                                            nullptr, 4};
const EventSys::EventDefinition EJointDetached::EventDefinition{stringhash32("EJointDetached"), "EJointDetached", 0,
                                                                nullptr, 0, nullptr, 4};
const EventSys::EventDefinition EVehicleReset::EventDefinition{stringhash32("EVehicleReset"), "EVehicleReset", 0,
                                                               nullptr, 0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterPunctured(ETirePunctured::EventDefinition);
const EventSys::EventRegistration sRegisterBlown(ETireBlown::EventDefinition);
const EventSys::EventRegistration sRegisterDetached(EJointDetached::EventDefinition);
const EventSys::EventRegistration sRegisterReset(EVehicleReset::EventDefinition);

template <class E, class... A>
bool QueueGeneral(const A&... args) {
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) E(args...);
    return true;
}
} // namespace

ETirePunctured::~ETirePunctured() {}
const char* ETirePunctured::GetEventName() const { return EventDefinition.mName; }
bool ETirePunctured::Queue(HSIMABLE car, unsigned wheel) { return QueueGeneral<ETirePunctured>(car, wheel); }

ETireBlown::~ETireBlown() {}
const char* ETireBlown::GetEventName() const { return EventDefinition.mName; }
bool ETireBlown::Queue(HSIMABLE car, unsigned wheel) { return QueueGeneral<ETireBlown>(car, wheel); }

EJointDetached::~EJointDetached() {}
const char* EJointDetached::GetEventName() const { return EventDefinition.mName; }
bool EJointDetached::Queue(HSIMABLE car) { return QueueGeneral<EJointDetached>(car); }

EVehicleReset::~EVehicleReset() {}
const char* EVehicleReset::GetEventName() const { return EventDefinition.mName; }
bool EVehicleReset::Queue(HSIMABLE car, const UMath::Vector3& from, const UMath::Vector3& to) {
    return QueueGeneral<EVehicleReset>(car, from, to);
}
