// The event a gameplay trigger's world volume fires: the trigger's collection
// key in its record, the car and the phase (1 inside, 2 just left) in the
// firing context, handed to the trigger with that key.
#include "gameplay/objects/triggers.h"

#include "foundation/utl/instanceable.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/simable.h"

namespace {

EventSys::Event* FireTriggerInternal(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    if (record == nullptr || context == nullptr) return nullptr;
    const u32 key = record->ReadField<u32>(0);
    const HSIMABLE car = UTL::KeyToHandle<HSIMABLE>(context->mUser.GetWord(eventsys_user_dynamicdata::kSimable));
    const int phase = int(context->mUser.GetWord(eventsys_user_dynamicdata::kCrossing));
    // Gameplay triggers count racers: a car gone since the crossing, or a
    // traffic car, is nobody they report.
    ISimable* simable = ISimable::FindInstance(car);
    if (simable == nullptr || UCOM::QueryInterface<ITrafficAI>(simable) != nullptr) return nullptr;
    GTrigger::NotifyFromWorld(key, car, phase);
    return nullptr; // told at once: nothing is queued
}

constexpr EventSys::EventFieldDescription kFields[] = {{EventSys::FieldType::kU32, 0x3C1E6B3Du, 0, 4}};
const EventSys::EventDefinition kDefinition{GTrigger::kEventKind, "EGTriggerInternal", EventSys::kEventFireable,
                                            &FireTriggerInternal, 1, kFields, 8};
const EventSys::EventRegistration sRegistration(kDefinition);

} // namespace
