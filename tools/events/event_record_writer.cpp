// Event records from the registry's field descriptions, so a written record
// always has the size and layout the runtime walks and reads.
#include "tools/events/event_record_writer.h"

#include "foundation/base/name_hash.h"
#include "sim/events/event_registry.h"

#include <cstring>

namespace kltools {

// Copies the bit pattern without converting the number, so 1.0f is held as 0x3F800000.
EventFieldValue::EventFieldValue(float f) { std::memcpy(&mBits, &f, sizeof mBits); }
EventFieldValue::EventFieldValue(const char* name) : mBits(stringhash32(name)) {}

// Works on a local record and assigns *out only at the end, so a failure leaves *out as it was.
// The failure paths write *error unconditionally, so it must point to a string.
bool WriteEventRecord(const char* event, std::initializer_list<EventFieldValue> values, SeqEventRecord* out,
                      std::string* error) {
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(event));
    if (d == nullptr) {
        *error = std::string(event) + ": not a registered event";
        return false;
    }
    SeqEventRecord record;
    record.mKey = d->mKey;
    const EventFieldValue* v = values.begin();
    for (uint32_t f = 0; f < d->mFieldCount; ++f) {
        const uint32_t size = d->mFields[f].mSize;
        // A 12-byte field takes three values, while a field of 1 or 2 bytes still uses up a whole
        // one.
        const uint32_t words = size >= 4 ? size / 4 : 1;
        if (uint32_t(values.end() - v) < words) {
            *error = std::string(event) + ": too few values for field " + std::to_string(f);
            return false;
        }
        for (uint32_t w = 0; w < words; ++w, ++v) {
            const uint32_t n = size >= 4 ? 4 : size;
            // Takes the first n bytes as they lie in memory, which are the low ones on a
            // little-endian host: 0x1234 in a 1-byte field stores 0x34.
            const auto* b = reinterpret_cast<const uint8_t*>(&v->mBits);
            record.mFields.insert(record.mFields.end(), b, b + n);
        }
    }
    if (v != values.end()) {
        *error = std::string(event) + ": more values than fields";
        return false;
    }
    // mRecordSize counts the 4-byte key, which is kept apart in mKey, so a record size of 8 leaves
    // 4 bytes here.
    record.mFields.resize(d->mRecordSize - 4, 0); // the padding of a record of byte fields
    *out = record;
    return true;
}

} // namespace kltools
