// Writes a stored event record of a registered event from its field values,
// laid out by the registry's field descriptions: the key, each field at its
// width in definition order, then the padding up to the record size.
#pragma once
#include "tools/events/event_seq_writer.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kltools {

// One 32-bit value: a field of 1 or 2 bytes takes its low bytes, a field of
// 12 or 16 bytes (a vector) takes one value per 4 bytes.
struct EventFieldValue {
    EventFieldValue(float f);
    EventFieldValue(int32_t i) : mBits(uint32_t(i)) {}
    EventFieldValue(uint32_t u) : mBits(u) {}
    EventFieldValue(const char* name); // a name key (stringhash32)
    uint32_t mBits;
};

// False, with the fault in *error, for an event the registry does not know or
// a count of values that does not fill its fields.
bool WriteEventRecord(const char* event, std::initializer_list<EventFieldValue> values, SeqEventRecord* out,
                      std::string* error);

} // namespace kltools
