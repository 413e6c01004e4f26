#include "tools/attrib/preset_ride_writer.h"

#include "cars/data/preset_ride.h"
#include "physics/vehicle/vehicle_format.h"

#include <cstring>

namespace kltools {

void AddPresetRides(VaultWriter& v, const std::vector<PresetRideSpec>& rides) {
    AttribClassSpec c;
    c.mKey = Attrib::Gen::kPresetRideClass;
    v.AddClass(c);
    const uint32_t refType = stringhash32("Attrib::RefSpec"), intType = stringhash32("int");
    for (const PresetRideSpec& r : rides) {
        AttribCollectionSpec p;
        p.mKey = stringhash32(r.mName.c_str());
        p.mClass = c.mKey;
        std::vector<uint8_t> ref(12, 0);
        const uint32_t words[2] = {Attrib::Gen::kPVehicleClass, stringhash32(r.mCarType.c_str())};
        std::memcpy(ref.data(), words, sizeof words);
        p.mEntries.push_back(AttribEntrySpec::ArrayOf(Attrib::Gen::PresetRideKeys::CarType, refType, 12, 1, ref));
        p.mEntries.push_back(AttribEntrySpec::Inline(Attrib::Gen::PresetRideKeys::BluePrint, intType, uint32_t(r.mBluePrint)));
        v.AddCollection(p);
    }
}

std::vector<PresetRideSpec> SamplePresetRides() {
    return {{"samplecar_grip", "samplecar", 0},
            {"samplecar_drift", "samplecar", 1},
            {"samplecar_drag", "samplecar", 2},
            {"samplecar_speed", "samplecar", 3}};
}

void AddSamplePresetRides(VaultWriter& v) { AddPresetRides(v, SamplePresetRides()); }

} // namespace kltools
