// The event registry: one definition per event class, found by the class
// name's key when a stored event record is fired or resolved.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_keys.h"

namespace EventSys {

// One field of a stored event record (12 bytes of constant data).
struct EventFieldDescription {
    u32 mTypeKey;
    u32 mNameKey;
    u16 mKind; // bit 1: a tag reference
    u16 mSize; // bytes in the record
};
static_assert(sizeof(EventFieldDescription) == 12);

inline constexpr u32 kEventFireable = 1u << 0;       // can be fired from stored data
inline constexpr u32 kEventScriptable = 1u << 1;     // scripts may fire it
inline constexpr u32 kEventHasReferences = 1u << 2;  // some fields are tag references
inline constexpr u16 kFieldKindReference = 1u << 1;

// Allocates the event in its queue and constructs it from the record; null
// when the queue had no room.
using FireFunction = Event* (*)(const StaticData* record, const DynamicData* context);

// The constant description of an event class (its static EventDefinition).
struct EventDefinition {
    u32 mKey;           // Hash32 of the class name
    const char* mName;  // the class name, GetEventName()
    u32 mFlags;         // kEvent*
    FireFunction mFire; // null for events only code fires
    u32 mFieldCount;
    const EventFieldDescription* mFields;
    u32 mRecordSize; // 4 + the sum of the field sizes
};

namespace Registry {

inline constexpr u32 kMaxEvents = 256; // the catalogue has 226 classes

// Adds a definition; called before main() by EventRegistration. A second
// definition with the same key, or more than kMaxEvents, stops the program.
void Register(const EventDefinition* definition);
// The definition of the key, or null.
const EventDefinition* LookupEvent(Hash32 key);

} // namespace Registry

// Registers an event class's definition from the file that defines it.
struct EventRegistration {
    explicit EventRegistration(const EventDefinition& definition) { Registry::Register(&definition); }
};

} // namespace EventSys
