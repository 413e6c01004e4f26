// The sample car's damage sequence: each corner and end of the car a system
// that stands intact until its zone's first damage, then breaks its lamps and
// stays broken until the car's damage is reset.
#include "tools/cars/sample_car_damage.h"

#include "foundation/base/name_hash.h"
#include "physics/damage/damage_zone.h"
#include "tools/events/event_record_writer.h"
#include "tools/events/event_seq_writer.h"

namespace kltools {

std::vector<SampleZoneLamps> SampleCarZoneLamps() {
    // The nose takes both headlights, a front corner its own; the tail and rear corners the brake lights.
    return {{"DZ_FRONT", {"LIGHT_LHEAD", "LIGHT_RHEAD"}}, {"DZ_LFRONT", {"LIGHT_LHEAD"}},
            {"DZ_RFRONT", {"LIGHT_RHEAD"}},              {"DZ_REAR", {"LIGHT_LBRAKE", "LIGHT_RBRAKE"}},
            {"DZ_LREAR", {"LIGHT_LBRAKE"}},              {"DZ_RREAR", {"LIGHT_RBRAKE"}}};
}

bool SampleCarDamageSequence(std::vector<uint8_t>* out, std::string* error) {
    const auto key = [](const char* name) { return stringhash32(name); };
    EventSeqBuilder b;
    std::vector<EventSeqBuilder::Keyed> systems;
    for (const SampleZoneLamps& z : SampleCarZoneLamps()) {
        std::vector<SeqEventRecord> breaks;
        for (const char* lamp : z.mLamps) {
            SeqEventRecord r;
            if (!WriteEventRecord("EDamageLights", {lamp}, &r, error)) return false;
            breaks.push_back(r);
        }
        const uint32_t action = b.AddAction(-1.0f, {{key("start"), b.AddEventList(breaks)}}, {});
        const uint32_t intact = b.AddState({{DamageZone::kDamageStimuli[0], key("broken"), action}});
        const uint32_t broken = b.AddState({{DamageZone::kStimulusResetDamage, key("intact"), 0}});
        systems.push_back({key(z.mZone), b.AddSystem(key("intact"), key("intact"), {{key("intact"), intact}, {key("broken"), broken}})});
    }
    b.AddEngine(kSampleCarDamageEngine, systems);
    *out = b.Block();
    return true;
}

} // namespace kltools
