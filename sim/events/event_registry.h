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
inline constexpr u16 kFieldKindEmbedded = 1u << 0; // with kFieldKindReference: the text is also copied behind the event

// Type keys of the field descriptions (Hash32 values of the type names).
namespace FieldType {
inline constexpr u32 kF32 = 0x9A98B235u;
inline constexpr u32 kI32 = 0xCB6E83A7u;
inline constexpr u32 kU32 = 0x570A3A9Du;    // a flag or an enumeration
inline constexpr u32 kHash32 = 0x91D0A144u; // a name key
inline constexpr u32 kText = 0xADFEFC2Cu;   // a tag reference to a text of the loaded data
inline constexpr u32 kI8 = 0x837E34EEu;
inline constexpr u32 kU8 = 0x25EC65C7u;
inline constexpr u32 kI16 = 0x9647A9CAu;
inline constexpr u32 kU16 = 0x65346453u;
inline constexpr u32 kF64 = 0x49FE54C6u;
inline constexpr u32 kI64 = 0x0C6C765Bu;
inline constexpr u32 kU64 = 0xBCBC0BF0u;
inline constexpr u32 kHash64 = 0x63E5073Au;
} // namespace FieldType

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
    u32 mRecordSize; // 4 + the sum of the field sizes, or that padded to 4 bytes
};

namespace Registry {

inline constexpr u32 kMaxEvents = 256; // the catalogue has 226 classes

// Adds a definition; called before main() by EventRegistration. A second
// definition with the same key, more than kMaxEvents, or a record size that
// is neither 4 plus the field sizes nor that padded to 4 bytes stops the
// program.
void Register(const EventDefinition* definition);
// The definition of the key, or null.
const EventDefinition* LookupEvent(Hash32 key);
// The registered definitions, in ascending key order.
u32 GetCount();
const EventDefinition* GetDefinition(u32 i); // null at or past GetCount()

} // namespace Registry

// Registers an event class's definition from the file that defines it.
struct EventRegistration {
    explicit EventRegistration(const EventDefinition& definition) { Registry::Register(&definition); }
};

} // namespace EventSys

// The bytes an event copies to embed a text (EventSys::Event::EmbedField):
// its length plus 1, or 0 for null.
u32 GetEmbeddedObjectSize(const char* text);
