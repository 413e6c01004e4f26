// The 64-bit name key of the event system.
#include "sim/events/event_keys.h"

namespace EventSys {

Hash64::Hash64(const char* name) : Hash64() {
    if (name == nullptr || *name == '\0') return;
    unsigned length = 0;
    while (name[length] != '\0') ++length;
    *this = Hash64(hash64(reinterpret_cast<const unsigned char*>(name), length, kHash64Level));
}

} // namespace EventSys
