// Shared by the files of the event catalogue: definitions, queuing an event on
// the general queue, the firing context's handles, and the record's fields
// read in their definition's order.
#pragma once
#include "foundation/utl/instanceable.h"
#include "sim/events/event.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_registry.h"
#include "sim/events/general_queue.h"
#include "sim/iface/sim_handles.h"


namespace EventCatalogue {

template <u32 N>
constexpr EventSys::EventDefinition Fireable(const char* name, EventSys::FireFunction fire,
                                             const EventSys::EventFieldDescription (&fields)[N], u32 recordSize) {
    return EventSys::EventDefinition{stringhash32(name), name, EventSys::kEventFireable | EventSys::kEventScriptable,
                                     fire, N, fields, recordSize};
}
// Fireable from data and scripts with nothing in its record but the key.
constexpr EventSys::EventDefinition FireableBare(const char* name, EventSys::FireFunction fire) {
    return EventSys::EventDefinition{stringhash32(name), name, EventSys::kEventFireable | EventSys::kEventScriptable,
                                     fire, 0, nullptr, 4};
}
// Fired by code only: its record would be the key alone.
constexpr EventSys::EventDefinition CodeOnly(const char* name) {
    return EventSys::EventDefinition{stringhash32(name), name, 0, nullptr, 0, nullptr, 4};
}

// A plain field of one of EventSys::FieldType's types.
constexpr EventSys::EventFieldDescription Field(u32 type, const char* name, u16 size) {
    return EventSys::EventFieldDescription{type, stringhash32(name), 0, size};
}

constexpr EventSys::EventFieldDescription F32(const char* name) { return Field(EventSys::FieldType::kF32, name, 4); }
constexpr EventSys::EventFieldDescription I32(const char* name) { return Field(EventSys::FieldType::kI32, name, 4); }
constexpr EventSys::EventFieldDescription U32(const char* name) { return Field(EventSys::FieldType::kU32, name, 4); }
constexpr EventSys::EventFieldDescription Key(const char* name) { return Field(EventSys::FieldType::kHash32, name, 4); }

// Text fields: the loaded data's text used in place (kind 2), or also copied
// behind the event when it is made (kind 3).
inline constexpr u16 kTextInPlace = EventSys::kFieldKindReference;
inline constexpr u16 kTextCopied = EventSys::kFieldKindReference | EventSys::kFieldKindEmbedded;
constexpr EventSys::EventFieldDescription Text(const char* name, u16 kind) {
    return EventSys::EventFieldDescription{EventSys::FieldType::kText, stringhash32(name), kind, 4};
}

// Flags 7: fireable from data and scripts, with tag references among the fields.
template <u32 N>
constexpr EventSys::EventDefinition WithTexts(const char* name, EventSys::FireFunction fire,
                                              const EventSys::EventFieldDescription (&fields)[N]) {
    EventSys::EventDefinition d = Fireable(name, fire, fields, 4 + 4 * N);
    d.mFlags |= EventSys::kEventHasReferences;
    return d;
}

// Constructs E on the general queue; null when the queue has no room.
using EventSys::Queue;

inline u32 ContextWord(const EventSys::DynamicData* context, u32 word) {
    return context != nullptr ? context->mUser.GetWord(word) : 0u;
}
inline HSIMABLE ContextSimable(const EventSys::DynamicData* context) {
    return UTL::KeyToHandle<HSIMABLE>(ContextWord(context, eventsys_user_dynamicdata::kSimable));
}
inline HMODEL ContextModel(const EventSys::DynamicData* context) {
    return UTL::KeyToHandle<HMODEL>(ContextWord(context, eventsys_user_dynamicdata::kModel));
}
// The trigger box that fired, as its 32-bit address word (0 for none): only
// trigger boxes fill this word, so nothing else can hand an event a box.
inline u32 ContextTrigger(const EventSys::DynamicData* context) {
    return ContextWord(context, eventsys_user_dynamicdata::kTrigger);
}
inline UMath::Vector4 ContextVector(const EventSys::DynamicData* context, u32 first) {
    return context != nullptr ? context->mUser.GetVector4(first) : UMath::Vector4{};
}

// Reads a stored record's fields one after another; a null record reads zeros.
class FieldReader {
public:
    explicit FieldReader(const EventSys::StaticData* record) : mRecord(record) {}
    template <class T>
    T Next() {
        T value{};
        if (mRecord != nullptr) value = mRecord->ReadField<T>(mAt);
        mAt += sizeof(T);
        return value;
    }

private:
    const EventSys::StaticData* mRecord;
    u32 mAt = 0;
};

} // namespace EventCatalogue
