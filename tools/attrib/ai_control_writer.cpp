// The sample AI steering curves: the error gain falls from 1 standing to 0.3
// at 200 mph, and the steering limit from full lock standing to 30 % of it at
// 80 m/s, so fast cars steer gently.
#include "tools/attrib/ai_control_writer.h"

#include "ai/control/ai_control_format.h"
#include "tools/attrib/vehicle_writer.h"

namespace kltools {

AttribClassSpec AIControlClassSpec() {
    namespace K = Attrib::Gen::AIControlKeys;
    AttribClassSpec c;
    c.mKey = Attrib::Gen::kAIControlClass;
    const uint32_t curve = stringhash32("Curve");
    for (uint32_t key : {K::SteeringErrorGainCurve, K::SteeringLimitCurve})
        c.mDefinitions.push_back(DefinitionOf(key, curve, 0, uint16_t(sizeof(Curve)), 0));
    return c;
}

void AddSampleAIControl(VaultWriter& v) {
    namespace K = Attrib::Gen::AIControlKeys;
    v.AddClass(AIControlClassSpec());
    AttribCollectionSpec c;
    c.mKey = Attrib::kDefaultCollectionKey;
    c.mClass = Attrib::Gen::kAIControlClass;
    c.mEntries.push_back(CurveEntry(K::SteeringErrorGainCurve,
                                    {{0.0f, 30.0f, 60.0f, 120.0f, 200.0f}, {1.0f, 0.85f, 0.65f, 0.45f, 0.3f}}));
    c.mEntries.push_back(CurveEntry(K::SteeringLimitCurve, {{0.0f, 20.0f, 40.0f, 80.0f}, {1.0f, 0.8f, 0.5f, 0.3f}}));
    v.AddCollection(c);
}

} // namespace kltools
