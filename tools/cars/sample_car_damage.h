// The sample car's damage sequence: the event-sequencer engine its pvehicle
// record names, whose zone systems break the lamps a zone's first damage
// reaches (the light bits the render connection bursts the lamp glass by).
#pragma once
#include "tools/attrib/vehicle_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

// The engine is named kSampleCarDamageEngine.
// Per zone system ("DZ_FRONT", ...), the lamps its first damage breaks (the
// names of the light ids, "LIGHT_LHEAD", ...).
struct SampleZoneLamps {
    const char* mZone;
    std::vector<const char*> mLamps;
};
std::vector<SampleZoneLamps> SampleCarZoneLamps();

// The engine's block; false with the fault in *error when an event record cannot be written.
bool SampleCarDamageSequence(std::vector<uint8_t>* out, std::string* error);

} // namespace kltools
