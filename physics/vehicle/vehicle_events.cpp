// The car events: run on the general queue against the car found again by
// handle; what they tell gameplay and the AI goes through the message table.
#include "physics/vehicle/vehicle_events.h"

#include "sim/iface/chassis.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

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

namespace {
// The stimulus an object's sequencer hears when a joint of it comes apart.
constexpr unsigned kJointDetachedStimulus = 0xE16B3A09u;
constexpr u32 kSimableTypeVehicle = 1;
} // namespace

// A player's punctured tyre is a gameplay moment; others go unremarked.
ETirePunctured::~ETirePunctured() {
    ISimable* car = ISimable::FindInstance(mCar);
    if (car == nullptr || !car->IsPlayer()) return;
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(car);
    if (chassis == nullptr || mWheel >= chassis->GetNumWheels()) return;
    const UMath::Vector3& p = chassis->GetWheelPos(mWheel);
    Sim::Call(Sim::gMessageCalls.mGamePlayMoment, "TireBlo", UMath::Vector4{p.x, p.y, p.z, 1.0f}, mCar);
}
const char* ETirePunctured::GetEventName() const { return EventDefinition.mName; }
bool ETirePunctured::Queue(HSIMABLE car, unsigned wheel) { return QueueGeneral<ETirePunctured>(car, wheel); }

ETireBlown::~ETireBlown() {}
const char* ETireBlown::GetEventName() const { return EventDefinition.mName; }
bool ETireBlown::Queue(HSIMABLE car, unsigned wheel) { return QueueGeneral<ETireBlown>(car, wheel); }

EJointDetached::~EJointDetached() {
    ISimable* object = ISimable::FindInstance(mCar);
    if (object == nullptr) return;
    object->ProcessStimulus(kJointDetachedStimulus);
    // A traffic car that lost its trailer stops.
    if (object->GetSimableType() == kSimableTypeVehicle) Sim::Call(Sim::gMessageCalls.mStopTraffic, object->GetWorldID());
}
const char* EJointDetached::GetEventName() const { return EventDefinition.mName; }
bool EJointDetached::Queue(HSIMABLE car) { return QueueGeneral<EJointDetached>(car); }

// The car's new place is the reset's own business: only the game breaker goes off.
EVehicleReset::~EVehicleReset() {
    const ISimable* car = ISimable::FindInstance(mCar);
    IPlayer* player = car != nullptr ? car->GetPlayer() : nullptr;
    if (player != nullptr && player->InGameBreaker()) player->ToggleGameBreaker();
}
const char* EVehicleReset::GetEventName() const { return EventDefinition.mName; }
bool EVehicleReset::Queue(HSIMABLE car, const UMath::Vector3& from, const UMath::Vector3& to) {
    return QueueGeneral<EVehicleReset>(car, from, to);
}
