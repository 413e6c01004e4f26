// The AI car's share of the road gates: the race line's band copied into its
// ring, the line set between the band's polylines, and the drift line.
#include "ai/ai_vehicle.h"

#include "gameplay/race/race_parameters.h"
#include "sim/iface/simable.h"
#include "gameplay/race/race_status.h"
#include "world/roads/race_line.h"

namespace {

// Drag race types keep the road's edges as the band.
constexpr int kFirstDragRaceType = 16;
// Inclusive: types 16 to 22 are drag, 23 is not.
constexpr int kLastDragRaceType = 22;

} // namespace

// Copies both sides of the race line into the gates from..to. Without race parameters the line is
// taken as looping and not as drag, whatever the race type says.
void AIVehicle::UpdateGateLine(int from, int to) {
    // Used for both sides when there is no race line, so the copy always gets two valid lists.
    static const std::vector<bVector2> kNone;
    const WRaceLine* line = WRaceLine::s_instance;
    const GRaceStatus* race = GRaceStatus::fObj;
    GRaceParameters* params = race != nullptr ? race->GetRaceParameters() : nullptr;
    const bool looping = params == nullptr || params->GetIsLoopingRace();
    const int type = race != nullptr ? race->GetRaceType() : -1;
    const bool drag = params != nullptr && type >= kFirstDragRaceType && type <= kLastDragRaceType;
    driveline::copy_lines_to_gates(mGates, from, to, line ? line->mLineA : kNone, line ? line->mLineB : kNone,
                                   mRaceLineIndex[0], mRaceLineIndex[1], looping, drag);
}

void AIVehicle::CopyLineToGates(float fraction, int from, int to, bool setLine, bool setRef) {
    driveline::copy_line_fraction_to_gates(mGates, fraction, from, to, setLine, setRef);
}

// Measured from the owner's ground position against the gates as they now stand.
float AIVehicle::MeasureLineOffset() const {
    const UMath::Vector3& p = GetOwner()->GetPosition();
    return driveline::measure_line_offset(mGates, driveline::vec2{p.x, p.z});
}

// On false, for a gate past the ring's count, point is left unchanged.
bool AIVehicle::GetDriftLinePoint(unsigned gate, float blend, float amount, UMath::Vector3& point) const {
    if (gate >= mGates.count) return false;
    float out[3];
    driveline::drift_line_point(mGates[gate], blend, amount, out);
    point = UMath::Vector3{out[0], out[1], out[2]};
    return true;
}

// Needs the following gate too, so the last one fails: with 10 gates, 8 works and 9 does not,
// though point has been written by then. The direction is the plain difference of the two points,
// not of unit length.
bool AIVehicle::GetDriftLine(unsigned gate, float blend, float amount, UMath::Vector3& point,
                             UMath::Vector3& direction) const {
    UMath::Vector3 next;
    if (!GetDriftLinePoint(gate, blend, amount, point) || !GetDriftLinePoint(gate + 1, blend, amount, next)) return false;
    direction = UMath::Vector3{next.x - point.x, next.y - point.y, next.z - point.z};
    return true;
}
