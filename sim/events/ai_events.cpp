// The car-control and AI events: registered by name, fired from stored
// records with their car or model from the firing context, and run on the
// general queue.
#include "sim/events/ai_events.h"

#include "sim/events/catalogue_internal.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/player.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"

namespace EC = EventCatalogue;

namespace {

// IVehicle::ForceStopOn / ForceStopOff modes.
constexpr char kStopModeSoft = 1, kStopModeFull = 3;

// Shared by the five car events that store a value. FireFromData reads the value as a signed
// 32-bit number, so the type given here must stay in step with it.
constexpr EventSys::EventFieldDescription kIntField[] = {EC::Field(EventSys::FieldType::kI32, "Value", 4)};
constexpr EventSys::EventFieldDescription kAvoidableField[] = {EC::Field(EventSys::FieldType::kU32, "Avoidable", 4)};

// Turns a stored handle back into an object at the moment the event runs. Null means either that
// the object is gone or that it lacks the interface, so callers need a single check for both.
template <class I>
I* FindCarInterface(HSIMABLE handle) {
    ISimable* car = ISimable::FindInstance(handle);
    return car != nullptr ? UCOM::QueryInterface<I>(car) : nullptr;
}

// Serves as the fire function in the definition below, and the class's own FireFromData forwards
// to it, so both ways of firing queue the same event.
EventSys::Event* FireSetAIAvoidable(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    return EC::Queue<ESetAIAvoidable>(EC::ContextModel(context), fields.Next<u32>());
}

} // namespace

// The template is defined here and not in the header. Taking its address in the definitions below
// instantiates it for each event of this file; a class derived in another file would find no body
// to link with.
template <class Derived>
EventSys::Event* CarValueEvent<Derived>::FireFromData(const EventSys::StaticData* record,
                                                      const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    // Only one argument reads from the record. C++ does not fix the order in which arguments are
    // evaluated, so a second field would have to be read into a local variable first.
    return EC::Queue<Derived>(fields.Next<s32>(), EC::ContextSimable(context));
}

// The record is ignored because these events store no fields, which is why their definitions use
// FireableBare. The car from the context is all they carry.
template <class Derived>
EventSys::Event* CarEvent<Derived>::FireFromData(const EventSys::StaticData*, const EventSys::DynamicData* context) {
    return EC::Queue<Derived>(EC::ContextSimable(context));
}

const EventSys::EventDefinition EForceCarStop::EventDefinition =
    EC::Fireable("EForceCarStop", &EForceCarStop::FireFromData, kIntField, kRecordSize);
const EventSys::EventDefinition EEndCarStop::EventDefinition =
    EC::Fireable("EEndCarStop", &EEndCarStop::FireFromData, kIntField, kRecordSize);
const EventSys::EventDefinition EEnableModeling::EventDefinition =
    EC::Fireable("EEnableModeling", &EEnableModeling::FireFromData, kIntField, kRecordSize);
const EventSys::EventDefinition EDismissAIFromRace::EventDefinition =
    EC::Fireable("EDismissAIFromRace", &EDismissAIFromRace::FireFromData, kIntField, kRecordSize);
const EventSys::EventDefinition ESetAIPlayerOffset::EventDefinition =
    EC::Fireable("ESetAIPlayerOffset", &ESetAIPlayerOffset::FireFromData, kIntField, kRecordSize);
const EventSys::EventDefinition EBecomePursuitCar::EventDefinition =
    EC::FireableBare("EBecomePursuitCar", &EBecomePursuitCar::FireFromData);
const EventSys::EventDefinition EDisablePursuitVehicle::EventDefinition =
    EC::FireableBare("EDisablePursuitVehicle", &EDisablePursuitVehicle::FireFromData);
const EventSys::EventDefinition ESetAIAvoidable::EventDefinition =
    EC::Fireable("ESetAIAvoidable", &FireSetAIAvoidable, kAvoidableField, ESetAIAvoidable::kRecordSize);
// These three have a name but no fire function and no field list, so a stored record has nothing
// to build them from.
const EventSys::EventDefinition EAIEngineRev::EventDefinition = EC::CodeOnly("EAIEngineRev");
const EventSys::EventDefinition EKnockoutRacer::EventDefinition = EC::CodeOnly("EKnockoutRacer");
const EventSys::EventDefinition EReportInfraction::EventDefinition = EC::CodeOnly("EReportInfraction");

namespace {
// Static objects of one file are initialised in the order of their definitions. The registrations
// stand after the event definitions, so each one receives a definition that is already set up.
const EventSys::EventRegistration sRegisterForceCarStop(EForceCarStop::EventDefinition);
const EventSys::EventRegistration sRegisterEndCarStop(EEndCarStop::EventDefinition);
const EventSys::EventRegistration sRegisterEnableModeling(EEnableModeling::EventDefinition);
const EventSys::EventRegistration sRegisterDismissAIFromRace(EDismissAIFromRace::EventDefinition);
const EventSys::EventRegistration sRegisterSetAIPlayerOffset(ESetAIPlayerOffset::EventDefinition);
const EventSys::EventRegistration sRegisterBecomePursuitCar(EBecomePursuitCar::EventDefinition);
const EventSys::EventRegistration sRegisterDisablePursuitVehicle(EDisablePursuitVehicle::EventDefinition);
const EventSys::EventRegistration sRegisterSetAIAvoidable(ESetAIAvoidable::EventDefinition);
const EventSys::EventRegistration sRegisterAIEngineRev(EAIEngineRev::EventDefinition);
const EventSys::EventRegistration sRegisterKnockoutRacer(EKnockoutRacer::EventDefinition);
const EventSys::EventRegistration sRegisterReportInfraction(EReportInfraction::EventDefinition);
} // namespace

const char* ESetAIAvoidable::GetEventName() const { return EventDefinition.mName; }
EventSys::Event* ESetAIAvoidable::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireSetAIAvoidable(r, c);
}

// An event does its work in its destructor: destroying it is what runs it. The same holds for the
// events below, so a temporary or a copy of one would act on the car too when it goes.
EForceCarStop::~EForceCarStop() {
    if (IVehicle* vehicle = FindCarInterface<IVehicle>(mCar))
        vehicle->ForceStopOn(mValue != 0 ? kStopModeFull : kStopModeSoft);
}

EEndCarStop::~EEndCarStop() {
    if (IVehicle* vehicle = FindCarInterface<IVehicle>(mCar)) vehicle->ForceStopOff(kStopModeFull);
}

EEnableModeling::~EEnableModeling() {
    ICollisionBody* body = FindCarInterface<ICollisionBody>(mCar);
    if (body == nullptr) return;
    // Any value other than 0 switches modelling on, negative ones included; only 0 switches it
    // off.
    if (mValue != 0) body->EnableModeling();
    else body->DisableModeling();
}

// This event and the next only carry their value, so destroying them changes nothing. The header
// declares both destructors, so they still need a body here.
EDismissAIFromRace::~EDismissAIFromRace() {}
ESetAIPlayerOffset::~ESetAIPlayerOffset() {}

EBecomePursuitCar::~EBecomePursuitCar() {
    IPursuitAI* pursuit = FindCarInterface<IPursuitAI>(mCar);
    if (pursuit == nullptr) return;
    // The old pursuit has to end before the new one starts; in the other order this call would end
    // the pursuit just begun. Without a local player the car is simply left without a pursuit.
    pursuit->EndPursuit();
    if (IPlayer* player = IPlayer::First(PLAYER_LOCAL)) pursuit->StartPursuit(nullptr, player->GetSimable());
}

EDisablePursuitVehicle::~EDisablePursuitVehicle() {
    if (IPursuitAI* pursuit = FindCarInterface<IPursuitAI>(mCar)) pursuit->StartRoadBlock();
}

ESetAIAvoidable::~ESetAIAvoidable() {
    const IModel* model = IModel::FindInstance(mModel);
    // The call is reached through a table of function pointers whose entry can be null. The event
    // then does nothing, just as it does for a model that no longer exists.
    if (model == nullptr || Sim::gAICalls.mMakeAIAvoidable == nullptr) return;
    const bool on = mAvoidable != 0;
    // The model is tried first, and a true result ends the matter. On false the same request goes
    // to the model's simulation object, if it has one, and the result of that second try is not
    // looked at. A stored 1 or 2 both ask for avoidance, 0 takes it away.
    if (Sim::gAICalls.mMakeAIAvoidable(model, on)) return;
    if (const ISimable* object = model->GetSimable()) Sim::gAICalls.mMakeAIAvoidable(object, on);
}
