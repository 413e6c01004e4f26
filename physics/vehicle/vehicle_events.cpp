// The car events: run on the general queue against the car found again by
// handle; what they tell gameplay and the AI goes through the message table.
#include "physics/vehicle/vehicle_events.h"

#include "physics/vehicle/pvehicle.h"
#include "sim/events/general_queue.h"
#include "sim/iface/chassis.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/sim_effect.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"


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

} // namespace

namespace {
// The stimulus an object's sequencer hears when a joint of it comes apart.
constexpr unsigned kJointDetachedStimulus = 0xE16B3A09u;
constexpr u32 kSimableTypeVehicle = 1;
// The car attribute naming the tyre blow-out effect (a reference to its collection).
constexpr Attrib::Key kTireBlowEffect = 0xD42E792Fu;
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
bool ETirePunctured::Queue(HSIMABLE car, unsigned wheel) { return EventSys::Queue<ETirePunctured>(car, wheel) != nullptr; }

// The blow-out effect at the wheel, pointing out of the car's roof.
ETireBlown::~ETireBlown() {
    ISimable* car = ISimable::FindInstance(mCar);
    const IChassis* chassis = car != nullptr ? UCOM::QueryInterface<IChassis>(car) : nullptr;
    const PVehicle* vehicle = car != nullptr ? dynamic_cast<const PVehicle*>(UCOM::QueryInterface<IVehicle>(car)) : nullptr;
    const IRigidBody* body = car != nullptr ? car->GetRigidBody() : nullptr;
    if (chassis == nullptr || vehicle == nullptr || body == nullptr || mWheel >= chassis->GetNumWheels()) return;
    UMath::Vector3 up;
    body->GetUpVector(up);
    const Attrib::TAttrib<Attrib::RefSpec> ref(vehicle->GetVehicleAttributes().Get(kTireBlowEffect));
    const Attrib::Collection* effect = ref.GetLength() > 0 ? ref.Get(0).GetCollection() : nullptr;
    const Attrib::Instance* attributes = car->GetAttributes();
    Sim::Effect::Fire(effect, chassis->GetWheelPos(mWheel), up, car->GetWorldID(),
                      attributes != nullptr ? attributes->GetConstCollection() : nullptr, nullptr, 0);
}
const char* ETireBlown::GetEventName() const { return EventDefinition.mName; }
bool ETireBlown::Queue(HSIMABLE car, unsigned wheel) { return EventSys::Queue<ETireBlown>(car, wheel) != nullptr; }

EJointDetached::~EJointDetached() {
    ISimable* object = ISimable::FindInstance(mCar);
    if (object == nullptr) return;
    object->ProcessStimulus(kJointDetachedStimulus);
    // A traffic car that lost its trailer stops.
    if (object->GetSimableType() == kSimableTypeVehicle) Sim::Call(Sim::gMessageCalls.mStopTraffic, object->GetWorldID());
}
const char* EJointDetached::GetEventName() const { return EventDefinition.mName; }
bool EJointDetached::Queue(HSIMABLE car) { return EventSys::Queue<EJointDetached>(car) != nullptr; }

// The car's new place is the reset's own business: only the game breaker goes off.
EVehicleReset::~EVehicleReset() {
    const ISimable* car = ISimable::FindInstance(mCar);
    IPlayer* player = car != nullptr ? car->GetPlayer() : nullptr;
    if (player != nullptr && player->InGameBreaker()) player->ToggleGameBreaker();
}
const char* EVehicleReset::GetEventName() const { return EventDefinition.mName; }
bool EVehicleReset::Queue(HSIMABLE car, const UMath::Vector3& from, const UMath::Vector3& to) {
    return EventSys::Queue<EVehicleReset>(car, from, to) != nullptr;
}
