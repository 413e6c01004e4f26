// The tuning the AI controls read: the steering gains of a car's "vehicle"
// collection, the shift and launch chances of its aggression and mistakes
// collections, and the class "aicontrol" whose "default" collection carries
// the two steering curves shared by every AI car. The disc writer builds them
// from these keys.
#pragma once
#include "foundation/base/name_hash.h"
#include "physics/chassis/curve.h"
#include "sim/attrib/gen_accessor.h"

namespace Attrib::Gen {

// Keyed single floats of class "vehicle".
namespace AISteerKeys {
inline constexpr Key AI_STEER_KP = stringhash32("AI_STEER_KP");
inline constexpr Key AI_STEER_KI = stringhash32("AI_STEER_KI");
inline constexpr Key AI_STEER_KD = stringhash32("AI_STEER_KD");
inline constexpr Key AI_STEER_FADE_RATING = stringhash32("AI_STEER_FADE_RATING"); // derivative fade above 60 mph
} // namespace AISteerKeys

// Keyed floats of class "aggression" (launch and shift behaviour of the
// throttle control), and of class "mistakes".
namespace AIThrottleKeys {
inline constexpr Key DragNosChance = stringhash32("DragNosChance");
inline constexpr Key FeatherLowRpm = stringhash32("FeatherLowRpm");   // fraction of the red line
inline constexpr Key FeatherHighRpm = stringhash32("FeatherHighRpm");
inline constexpr Key LaunchShiftDelayMin = stringhash32("LaunchShiftDelayMin"); // s; the maximum is a layout field
inline constexpr Key WheelieShiftDelayMin = stringhash32("WheelieShiftDelayMin");
inline constexpr Key WheelieShiftDelayMax = stringhash32("WheelieShiftDelayMax");
inline constexpr Key ShiftDelayMin = stringhash32("ShiftDelayMin");
inline constexpr Key ShiftDelayMax = stringhash32("ShiftDelayMax");
inline constexpr Key LaunchDelayScale = stringhash32("LaunchDelayScale");
inline constexpr Key FullThrottleLaunchChance = stringhash32("FullThrottleLaunchChance");
inline constexpr Key EarlyShiftChance = stringhash32("EarlyShiftChance");
inline constexpr Key WrongShiftChance = stringhash32("WrongShiftChance"); // class "mistakes"
} // namespace AIThrottleKeys

inline constexpr Key kAIControlClass = stringhash32("aicontrol");
namespace AIControlKeys {
inline constexpr Key SteeringErrorGainCurve = stringhash32("SteeringErrorGainCurve"); // by speed, mph
inline constexpr Key SteeringLimitCurve = stringhash32("SteeringLimitCurve");         // by speed, m/s
} // namespace AIControlKeys

class aicontrol : public Accessor<kAIControlClass, NoLayout> {
public:
    using Accessor::Accessor;
    // The "default" collection; zeros (empty curves) when the data has none.
    aicontrol() : Accessor(kDefaultCollectionKey, 0) {}

    const Curve& SteeringErrorGainCurve() const { return Ref<Curve>(AIControlKeys::SteeringErrorGainCurve); }
    const Curve& SteeringLimitCurve() const { return Ref<Curve>(AIControlKeys::SteeringLimitCurve); }
};

} // namespace Attrib::Gen
