// The car events: registered by name; the stored ones are fired from their
// records with the car from the firing context; all run on the general queue
// against the car found again by handle.
#include "sim/events/car_events.h"

#include "sim/events/catalogue_internal.h"
#include "sim/iface/damageable.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/resetable.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_fx.h"
#include "sim/iface/world_calls.h"

namespace EC = EventCatalogue;

namespace {

// Turns stored records and direct calls into queued car events, and does each event's work in its
// destructor. For stored events, the definition holds a field list and a Fire function that reads
// the record and takes the car's handle from the context. The code-only events are queued by their
// own static Fire. Registration objects, one for each definition, make the events known by name.
// Since time passes between queueing and running, a destructor looks its car or player up afresh
// and returns quietly when a needed interface is absent.
constexpr EventSys::EventFieldDescription kDamageLightsFields[] = {
    EC::Field(EventSys::FieldType::kHash32, "LightName", 4),
};
// Must list the fields in the order FireAccelerate reads them. Five 4-byte fields make 20 bytes;
// with the 4-byte key that is the 24 of EAccelerate::kRecordSize.
constexpr EventSys::EventFieldDescription kAccelerateFields[] = {
    EC::Field(EventSys::FieldType::kF32, "X", 4), EC::Field(EventSys::FieldType::kF32, "Y", 4), EC::Field(EventSys::FieldType::kF32, "Z", 4),
    EC::Field(EventSys::FieldType::kI32, "Local", 4), EC::Field(EventSys::FieldType::kI32, "TriggerRelative", 4),
};

EventSys::Event* FireDamageLights(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    // Only the hash of the light's name is queued; the destructor turns it into a light ID.
    return EC::Queue<EDamageLights>(EventSys::Hash32(fields.Next<u32>()), EC::ContextSimable(context));
}
EventSys::Event* FireDestroyVehicle(const EventSys::StaticData*, const EventSys::DynamicData* context) {
    return EC::Queue<EDestroyVehicle>(EC::ContextSimable(context));
}
EventSys::Event* FireResetPlayerCar(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EC::Queue<EResetPlayerCar>();
}
EventSys::Event* FireAccelerate(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    UMath::Vector3 a;
    // One statement for each read: the reader moves on with every Next, and C++ leaves the order
    // of evaluation of function arguments open, so reads placed inside the Queue call could swap
    // fields.
    a.x = fields.Next<float>();
    a.y = fields.Next<float>();
    a.z = fields.Next<float>();
    const s32 local = fields.Next<s32>();
    const s32 triggerRelative = fields.Next<s32>();
    return EC::Queue<EAccelerate>(a, local, triggerRelative, EC::ContextSimable(context), EC::ContextTrigger(context));
}

// The first car the local players drive, when it can be reset.
IResetable* FirstPlayerResetable() {
    // Only the first vehicle is asked; if it lacks IResetable the answer is null and no later car
    // is tried.
    IVehicle* vehicle = IVehicle::First(VEHICLE_PLAYERS);
    return vehicle != nullptr ? UCOM::QueryInterface<IResetable>(vehicle) : nullptr;
}

void CarGameBreakerOff(IPlayer* player) {
    // The call is a toggle, so the InGameBreaker test is what makes this function switch off only;
    // without it an idle game breaker would be switched on.
    if (player != nullptr && player->InGameBreaker()) player->ToggleGameBreaker();
}

UMath::Vector3 CarXyz(const UMath::Vector4& v) { return UMath::Vector3{v.x, v.y, v.z}; }

} // namespace

const EventSys::EventDefinition EDamageLights::EventDefinition =
    EC::Fireable("EDamageLights", &FireDamageLights, kDamageLightsFields, EDamageLights::kRecordSize);
const EventSys::EventDefinition EDestroyVehicle::EventDefinition = EC::FireableBare("EDestroyVehicle", &FireDestroyVehicle);
const EventSys::EventDefinition EResetPlayerCar::EventDefinition = EC::FireableBare("EResetPlayerCar", &FireResetPlayerCar);
const EventSys::EventDefinition EAccelerate::EventDefinition =
    EC::Fireable("EAccelerate", &FireAccelerate, kAccelerateFields, EAccelerate::kRecordSize);
// CodeOnly gives no fire function and no flags, so these three can be looked up by name but are
// queued only through their own Fire.
const EventSys::EventDefinition EVehicleDestroyed::EventDefinition = EC::CodeOnly("EVehicleDestroyed");
const EventSys::EventDefinition ESetPlayerCarReset::EventDefinition = EC::CodeOnly("ESetPlayerCarReset");
const EventSys::EventDefinition ETuneVehicle::EventDefinition = EC::CodeOnly("ETuneVehicle");

namespace {
// Keep these below the definitions: statics of one translation unit are initialised in the order
// they are written, and each registration takes its definition by reference.
const EventSys::EventRegistration sRegisterDamageLights(EDamageLights::EventDefinition);
const EventSys::EventRegistration sRegisterDestroyVehicle(EDestroyVehicle::EventDefinition);
const EventSys::EventRegistration sRegisterResetPlayerCar(EResetPlayerCar::EventDefinition);
const EventSys::EventRegistration sRegisterAccelerate(EAccelerate::EventDefinition);
const EventSys::EventRegistration sRegisterVehicleDestroyed(EVehicleDestroyed::EventDefinition);
const EventSys::EventRegistration sRegisterSetPlayerCarReset(ESetPlayerCarReset::EventDefinition);
const EventSys::EventRegistration sRegisterTuneVehicle(ETuneVehicle::EventDefinition);
} // namespace

const char* EDamageLights::GetEventName() const { return EventDefinition.mName; }
const char* EDestroyVehicle::GetEventName() const { return EventDefinition.mName; }
const char* EResetPlayerCar::GetEventName() const { return EventDefinition.mName; }
const char* EAccelerate::GetEventName() const { return EventDefinition.mName; }
const char* EVehicleDestroyed::GetEventName() const { return EventDefinition.mName; }
const char* ESetPlayerCarReset::GetEventName() const { return EventDefinition.mName; }
const char* ETuneVehicle::GetEventName() const { return EventDefinition.mName; }

EventSys::Event* EDamageLights::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireDamageLights(r, c);
}
EventSys::Event* EDestroyVehicle::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireDestroyVehicle(r, c);
}
EventSys::Event* EResetPlayerCar::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireResetPlayerCar(r, c);
}
EventSys::Event* EAccelerate::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireAccelerate(r, c);
}
// True means the event was queued, not that the car still exists or that anything was done to it.
bool EVehicleDestroyed::Fire(HSIMABLE car) { return EC::Queue<EVehicleDestroyed>(car) != nullptr; }
bool ESetPlayerCarReset::Fire(s32 mode, const UMath::Matrix4* marker) {
    return EC::Queue<ESetPlayerCarReset>(mode, marker) != nullptr;
}
bool ETuneVehicle::Fire(s32 which, const Physics::Tunings* tunings) {
    return EC::Queue<ETuneVehicle>(which, tunings) != nullptr;
}

EDamageLights::~EDamageLights() {
    ISimable* car = ISimable::FindInstance(mCar);
    IDamageableVehicle* damage = car != nullptr ? UCOM::QueryInterface<IDamageableVehicle>(car) : nullptr;
    if (damage == nullptr) return;
    // An ID of 0 means the hash names no light, so nothing is broken.
    const VehicleFX::ID light = VehicleFX::LookupID(UCrc32(mLight.GetValue()));
    if (light != 0) damage->DamageLight(light, true);
}

EDestroyVehicle::~EDestroyVehicle() {
    ISimable* car = ISimable::FindInstance(mCar);
    if (IDamageable* damage = car != nullptr ? UCOM::QueryInterface<IDamageable>(car) : nullptr) damage->Destroy();
}

EResetPlayerCar::~EResetPlayerCar() {
    // No handle is carried: the car is chosen when the event runs, not when it is fired.
    if (IResetable* resetable = FirstPlayerResetable()) resetable->ResetVehicle(false);
}

EAccelerate::~EAccelerate() {
    ISimable* car = ISimable::FindInstance(mCar);
    IRigidBody* body = car != nullptr ? car->GetRigidBody() : nullptr;
    if (body == nullptr) return;
    // Works on a copy, since the conversions below write their result back into v.
    UMath::Vector3 v = mAcceleration;
    UMath::Matrix4 trigger;
    // Local is tested first and wins when both flags are set. If the trigger word is 0, the hook
    // is unset or the hook doesn't know the trigger, v stays in world axes.
    if (mLocal != 0) {
        body->ConvertLocalToWorld(v, false);
    } else if (mTriggerRelative != 0 && mTrigger != 0 && Sim::gWorldCalls.mGetTriggerMatrix != nullptr &&
               Sim::gWorldCalls.mGetTriggerMatrix(mTrigger, trigger)) {
        // Keeps the input apart from v, which Rotate writes to.
        const UMath::Vector3 in = v;
        UMath::fpu::Rotate(in, trigger, v);
    }
    const float mass = body->GetMass();
    // Scaling by mass gives light and heavy cars the same acceleration: (1,2,3) on a mass of 2
    // becomes a force of (2,4,6).
    body->ResolveForce(UMath::Vector3{v.x * mass, v.y * mass, v.z * mass});
}

EVehicleDestroyed::~EVehicleDestroyed() {
    ISimable* car = ISimable::FindInstance(mCar);
    if (car == nullptr) return;
    // A car without a player skips this block and is still reported below; only a player who isn't
    // local ends the run here.
    if (IPlayer* player = car->GetPlayer()) {
        if (!player->IsLocal()) return;
        CarGameBreakerOff(player);
    }
    Sim::Call(Sim::gMessageCalls.mNotifyVehicleDestroyed, mCar);
    if (Sim::RaceStatusExists()) Sim::Call(Sim::gRaceCalls.mTotalVehicle, mCar);
    Sim::Call(Sim::gResetCalls.mBlockPlayerInput, car, true);
    // Asked a second time, apart from the check above, so that the input is blocked between the
    // two race calls; the wreck test compares this order.
    if (Sim::RaceStatusExists()) Sim::Call(Sim::gRaceCalls.mUpdateAdaptiveDifficulty, 1, mCar);
}

ESetPlayerCarReset::~ESetPlayerCarReset() {
    // Stays null for an empty list, and ends null when no player vehicle has the interface,
    // because each pass overwrites it.
    IResetable* resetable = nullptr;
    for (IVehicle* vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
        if ((resetable = UCOM::QueryInterface<IResetable>(vehicle)) != nullptr) break;
    if (resetable == nullptr) return;
    UMath::Matrix4 place;
    if (mMode == 0) {
        const ISimable* car = UCOM::QueryInterface<ISimable>(resetable);
        if (car == nullptr) return;
        car->GetTransform(place);
    } else {
        if (mMarker == nullptr) return;
        // Raises a copy, so the caller's marker keeps its height.
        place = *mMarker;
        place.v3.y += 1.0f; // the marker stands on the road: the car is set down from just above it
    }
    resetable->SetResetPosition(CarXyz(place.v3), CarXyz(place.v2));
}

ETuneVehicle::~ETuneVehicle() {
    if (mTunings == nullptr) return;
    // With a single local player First and Last are the same, so any value of mWhich reaches that
    // player.
    IPlayer* player = mWhich == 0 ? IPlayer::First(PLAYER_LOCAL) : IPlayer::Last(PLAYER_LOCAL);
    ISimable* car = player != nullptr ? player->GetSimable() : nullptr;
    if (IVehicle* vehicle = car != nullptr ? UCOM::QueryInterface<IVehicle>(car) : nullptr)
        vehicle->SetTunings(*mTunings);
}
