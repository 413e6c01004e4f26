// Name keys of the attribute system and the default area.
#include "sim/attrib/attrib.h"

namespace Attrib {

alignas(16) constinit const u8 DefaultDataArea[kDefaultDataAreaSize] = {};

static_assert(StringHash32("default") == kDefaultCollectionKey);

Key StringToKey(const char* name) { return StringHash32(name); }
Key StringToAssetID(const char* name) { return StringHash32(name); }
Key StringToTypeID(const char* name) { return StringHash32(name); }

Key StringToLowerCaseKey(const char* name) {
    if (name == nullptr) return 0;
    char lowered[256];
    unsigned n = 0;
    // Copied bounded: the buffer holds 255 characters and the terminator.
    for (; n < sizeof lowered - 1 && name[n] != '\0'; ++n) {
        const char c = name[n];
        lowered[n] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    lowered[n] = '\0';
    return StringHash32(lowered);
}

} // namespace Attrib
