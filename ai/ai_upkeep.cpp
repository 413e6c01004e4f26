// The AI car's racing-line upkeep: its navigator kept ahead and its gate ring
// in step with the trail, new gates filled, the dynamic gate count, the
// optimiser and the speed plan; the off-path re-plan, road slants, the
// per-tick clean-up with the aggression collections, and the speed queries.
#include "ai/ai_strategy.h"
#include "ai/ai_tuning.h"
#include "ai/ai_vehicle.h"
#include "ai/driveline/gate_upkeep.h"
#include "ai/driveline/optimize_gates.h"

#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "physics/chassis/tire.h"
#include "physics/engine/engine_format.h"
#include "physics/performance/performance_info.h"
#include "physics/performance/vehicle_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/world_collider.h"
#include "world/roads/road_nav.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const Attrib::Gen::LayoutRequirement sAggressionLayout(Attrib::Gen::kAggressionClass,
                                                       sizeof(Attrib::Gen::AggressionLayout));
const Attrib::Gen::LayoutRequirement sMistakesLayout(Attrib::Gen::kMistakesClass, sizeof(Attrib::Gen::MistakesLayout));

// Used by CleanUpGateVector for a racer that has finished; a car still racing passes zero.
constexpr float kFinishDeceleration = -4.0f;          // m/s^2
constexpr float kBandEpsilon = 1e-5f;                 // m: narrower bands have no fraction

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float HorizontalLength(const UMath::Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Gives -1 without a race, so callers test for a negative type before using it.
int RaceType() {
    const GRaceStatus* race = GRaceStatus::fObj;
    return race != nullptr ? race->GetRaceType() : -1;
}
int RaceMode() {
    const int type = RaceType();
    return type < 0 ? 0 : int(GRaceParameters::GetRaceMode(static_cast<GRace::Type>(type)));
}
bool SpeedRace() {
    const int type = RaceType();
    return type >= 0 && type <= 5;
}

// Rows are race modes 1 to 4 and columns are levels 0 to 2: mode 2 at level 1 reads table[1][1].
// Anything outside, including mode 0 for no race, falls back to the default collection.
Attrib::Key CollectionKey(const Attrib::Key (&table)[4][3], int level) {
    const int mode = RaceMode();
    if (mode < 1 || mode > 4 || level < 0 || level > 2) return Attrib::kDefaultCollectionKey;
    return table[mode - 1][level];
}

// The cookies behind the car: the last one it passed (the occluded index)
// and every older one. Leaving them all out makes gate 0 the first cookie
// ahead, so the line starts at the car, behind gate 0, and runs forward.
unsigned CookiesBehind(const WRoadNav& nav) { return unsigned(std::max(nav.fOccludedCookieIndex, 0)) + 1; }

// The band fraction of the line at a gate: 0 at line_a, 1 at line_b; false for a degenerate band.
bool LineFraction(const driveline::road_gate& g, float& f) {
    // With line_a at -4, line_b at 4 and the line at 2, the fraction is 6 / 8 = 0.75. A band
    // running the other way has a negative width and still works.
    const float width = g.line_b - g.line_a;
    // On failure f is left untouched; callers rely on this to keep their default of 0.5. The
    // negated test also rejects a NaN width.
    if (!(std::fabs(width) > kBandEpsilon)) return false;
    f = Clamp((g.line - g.line_a) / width, 0.0f, 1.0f);
    return true;
}

} // namespace

// The collection is picked from the race mode at the time of the call, so a later change of mode
// shows only after the level is set again.
void AIVehicle::SetAggressionLevel(int level) {
    mAggressionLevel = level;
    mAggression = Attrib::Gen::aggression(CollectionKey(Attrib::Gen::kAggressionKeys, level), 0);
}

void AIVehicle::SetMistakeLevel(int level) {
    mMistakeLevel = level;
    mMistakeRecord = Attrib::Gen::mistakes(CollectionKey(Attrib::Gen::kMistakesKeys, level), 0);
}

// The count can grow here but not shrink, except to stay below the gate count. With 40 gates and a
// current count of 12, n = 5 gives 15 and n = 1 leaves 12.
void AIVehicle::SetDynamicGateCount(int n) {
    mDynamicGateCount = std::min(std::max(n + 10, mDynamicGateCount), int(mGates.count) - 1);
}

// Curvature of the circle through this gate and the gates four before and four after, held to the
// ends of the vector. The centre is where the perpendicular bisectors of the two chords meet.
// Gates at (0, 0), (10, 10) and (20, 0) have their centre at (10, 0), radius 10 and a curvature of
// size 0.1. The first and last gates, and a straight, give zero.
float AIVehicle::GetGateCurvature(unsigned i, float limit) const {
    if (i == 0 || i + 1 >= mGates.count) return 0.0f;
    const driveline::vec2 a = mGates[i >= 4 ? i - 4 : 0].pos, b = mGates[i].pos;
    const driveline::vec2 c = mGates[std::min(i + 4, mGates.count - 1)].pos;
    const driveline::vec2 ab = b - a, bc = c - b;
    const driveline::vec2 ma = a + 0.5f * ab, mb = b + 0.5f * bc;
    const driveline::vec2 da = driveline::math::normalize({-ab.y, ab.x}), db = driveline::math::normalize({-bc.y, bc.x});
    const float k = driveline::math::cross(da, db);
    // Both directions are unit vectors, so k is the sine of the angle between the chords. Nearly
    // parallel chords have no usable centre, and the division below would blow up.
    if (std::fabs(k) <= 1e-4f) return 0.0f;
    const float t = driveline::math::cross(mb - ma, db) / k;
    // The limit applies to the distance from the middle of the first chord to the centre, which is
    // a little less than the radius.
    if (std::fabs(t) >= limit) return 0.0f;
    const driveline::vec2 centre = ma + t * da;
    const float r = driveline::math::length(centre - a);
    if (!(r > 0.0f)) return 0.0f;
    // Positive where the road bends towards the gates' dir (their right edge),
    // the side a pass's bend worth counts as the one the curve bends towards.
    return driveline::math::cross(ab, centre - a) < 0.0f ? 1.0f / r : -1.0f / r;
}

// Clears the last tick's gate changes and sets the aggression values that OptimizeGatesWith later
// hands to the acceleration model, so it must run before the gates are optimised for those values
// to count.
void AIVehicle::CleanUpGateVector() {
    const GRaceStatus* race = GRaceStatus::fObj;
    GRacerInfo* racer = race != nullptr ? const_cast<GRaceStatus*>(race)->GetRacerInfo(GetOwner()) : nullptr;
    const bool finished = racer != nullptr && racer->IsFinished();
    float deceleration = 0.0f, cap = FLT_MAX;
    if (finished) {
        deceleration = kFinishDeceleration;
        const int variant = race->GetRaceVariant();
        // After the finish, race variants 1, 2 and 8 cap the car at zero, the others at
        // Twk_FinishRaceRiredLimit.
        cap = variant == 1 || variant == 2 || variant == 8 ? 0.0f : Twk_FinishRaceRiredLimit;
    }
    const IRigidBody* body = GetOwner()->GetRigidBody();
    const UMath::Vector3& p = GetOwner()->GetPosition();
    driveline::reset_gate_changes(mGates, driveline::vec2{p.x, p.z}, body != nullptr ? body->GetRired() : 0.0f,
                                  deceleration, cap);
    // Put back on each call, so a stronger pull set elsewhere lasts only until the next clean-up.
    // UpdateNavPosAt uses it to drift the far gates.
    mTargetLineOffsetForce = 0.01f;
    const float c = mGlue;
    // A glue of 1 scales aggression to 0.45 and a glue of 0 leaves it at 1; negative glue is
    // treated as 0.
    const float f = c < 0.0f ? 1.0f : 1.0f - 0.55f * c;
    float brake = f, corner = f;
    if (mAggression.IsValid()) {
        const Attrib::Gen::AggressionLayout& a = mAggression.GetLayout();
        // The collection has a small say: a scale of 1.1 gives 1.02, and anything above 1.25 or
        // below 0.75 stops at 1.05 or 0.95.
        brake *= Clamp(1.0f + 0.2f * (a.BrakeScale - 1.0f), 0.95f, 1.05f);
        corner *= Clamp(1.0f + 0.2f * (a.CornerScale - 1.0f), 0.95f, 1.05f);
        SetPassingAggression(a.PassingAggression);
        SetObstacleAvoidanceSafetyMargin(0.5f * a.ObstacleMargin);
    }
    // A finished car takes fixed values whatever its glue and collection say, but it keeps the
    // passing aggression and obstacle margin set above.
    if (finished) {
        mCornerAggression = mBrakeAggression = 0.5f;
        mRiredLevel = 1.0f;
    } else {
        mCornerAggression = corner;
        mBrakeAggression = brake;
        mRiredLevel = f;
    }
}

namespace {

// The tyre's friction at the handling estimate's operating point: a unit load
// at 0.13 slip ratio, evaluated twice with the carried value fed back.
float TyreGrip(const Attrib::Gen::vehicle& v, float mass) {
    using Physics::Core::TirePatch;
    TirePatch::State s;
    TirePatch::InitState(s);
    Physics::Info::PrepareTirePatch(v, s, 0);
    s.mSlipAngle = 0.0f;
    s.mSlipRatio = 0.13f;
    // With a load of 1 the resulting force can be read directly as a friction coefficient.
    s.mLoad = 1.0f;
    s.mMass = mass;
    s.mSurfaceGrip = 1.0f;
    // A vehicle without friction entries gets a grip of zero instead of reading past an empty
    // array.
    s.mGrip = v.Num_Mu0() > 0 ? v.Mu0(0).At(0) : 0.0f;
    TirePatch::Result r;
    TirePatch::Compute(s, r);
    // The first pass only serves to produce the carried value; the second pass gives the result
    // that is returned.
    s.mCarried = r.mCarried;
    TirePatch::Compute(s, r);
    return std::isfinite(r.mLongForce) ? r.mLongForce : 0.0f;
}

float NosBoost(const Attrib::Gen::vehicle& v) {
    // A vehicle with no nitrous reference reads the default collection.
    const Attrib::Key key = v.RefKey(Attrib::Gen::VehicleKeys::NOS);
    const Attrib::Gen::nos nos(key != 0 ? key : Attrib::kDefaultCollectionKey, 0);
    return nos.GetLayout().TORQUE_BOOST;
}

float NosDuration(const Attrib::Gen::vehicle& v) {
    const Attrib::Key key = v.RefKey(Attrib::Gen::VehicleKeys::NOS);
    const Attrib::Gen::nos nos(key != 0 ? key : Attrib::kDefaultCollectionKey, 0);
    return nos.GetLayout().NOS_DURATION;
}

} // namespace

// Without a rigid body both vectors stay zero, so the gates are planned from standstill along the
// fallback heading.
void AIVehicle::OptimizeGates(int n) {
    const IRigidBody* body = GetOwner()->GetRigidBody();
    UMath::Vector3 velocity{0.0f, 0.0f, 0.0f}, forward{0.0f, 0.0f, 0.0f};
    if (body != nullptr) {
        velocity = body->GetLinearVelocity();
        body->GetForwardVector(forward);
    }
    OptimizeGatesWith(n, velocity, forward);
}

void AIVehicle::SetupHandlingStats() {
    const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(GetOwner()->GetAttributes());
    const float mass = v.GetLayout().MASS;
    const float down = mChassis != nullptr ? mChassis->GetDownCoefficient() : 2.0f;
    const float drag = mChassis != nullptr ? mChassis->GetDragCoefficient() : 0.3f;
    mHandling.setup(mass, down, drag, mMaxTorque, mTorqueRired, NosBoost(v), TyreGrip(v, mass));
}

// Works in two steps on the same gates: the first n are optimised from the held line start, then
// speeds are solved over the whole vector. mLineStart must already be set for the present car
// position.
void AIVehicle::OptimizeGatesWith(int n, const UMath::Vector3& velocity, const UMath::Vector3& forward) {
    if (mGates.count == 0) return;
    ISimable* owner = GetOwner();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // Along the velocity once moving, else along the car.
    const UMath::Vector3& f = HorizontalLength(velocity) > TWEAK_FORWARD_MAX_VELOCITY ? velocity : forward;
    // Too short a vector cannot be normalised, so the heading falls back to the x axis.
    const driveline::vec2 heading = HorizontalLength(f) >= 0.001f ? driveline::math::normalize({f.x, f.z})
                                                                   : driveline::vec2{1.0f, 0.0f};
    const Attrib::Gen::vehicle v = Attrib::Gen::ResolveVehicle(owner->GetAttributes());
    const float nitrous = mEngine != nullptr ? mEngine->GetNOSCapacity() * NosDuration(v) : 0.0f;
    const driveline::vec2 start = driveline::held_line_start(mGates[0], driveline::vec2{mLineStart.x, mLineStart.z});
    driveline::zqf_optimize_gates(mGates, n, start, heading, mGates[0].weight);

    SetupHandlingStats();
    // Reads mHandling, which SetupHandlingStats has just filled, and the aggression values from
    // CleanUpGateVector.
    const zqf_acceleration_model model(mHandling, mBrakeAggression, mCornerAggression, mRiredLevel);
    driveline::solve_rired(mGates, start, heading, speed, nitrous, SpeedRace(), model);
}

// Measures the road's sideways tilt for at most three gates a call, which spreads the collision
// queries over time: a full vector of 78 gates needs at least 26 calls.
void AIVehicle::UpdateRoadSlants() {
    int queries = 0;
    for (unsigned k = 0; k < mGates.count && queries < 3; ++k) {
        driveline::road_gate& g = mGates[k];
        // Zero means not yet measured, so a measured slant must never be stored as exactly zero.
        if (g.slant != 0.0f) continue;
        // The middle of the drivable band: with line_a at -2 and line_b at 6 the probe goes 2
        // along dir from the gate's position.
        const driveline::vec2 mid = g.pos + (0.5f * (g.line_a + g.line_b)) * g.dir;
        WWorldPos probe(0.0f);
        ++queries;
        bool found = probe.FindClosestFace(UMath::Vector3{mid.x, g.height + 3.0f, mid.y}, false) && probe.OnValidFace();
        if (!found) {
            // A higher start and a small sideways shift give a second chance where the first point
            // met no valid face.
            found = probe.FindClosestFace(UMath::Vector3{mid.x + 0.2f, g.height + 10.0f, mid.y + 0.2f}, false) &&
                    probe.OnValidFace();
        }
        if (!found) continue;  // retried on a later call
        UMath::Vector3 n;
        probe.UNormal(&n);
        if (n.y < 0.0f) n = UMath::Vector3{-n.x, -n.y, -n.z};
        // A vertical or NaN normal counts as flat road, which keeps the division below away from
        // zero.
        if (!(n.y > 0.0f)) n = UMath::Vector3{0.0f, 1.0f, 0.0f};
        n.y = std::fmin(n.y, 0.9999f);
        // The drop in height per metre along dir. A normal of (0.1, 0.995, 0) with dir along x
        // gives about 0.1, a road falling towards dir.
        const float slant = (n.x * g.dir.x + n.z * g.dir.y) / n.y;
        // Flat road gets a tiny value so that it counts as measured and is not probed again.
        g.slant = slant == 0.0f ? 1e-10f : slant;
    }
}

void AIVehicle::UpdateNavPos(float distance, const UMath::Vector3& direction, float) {
    const IRigidBody* body = GetOwner()->GetRigidBody();
    if (body == nullptr) return;
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    UpdateNavPosAt(body->GetPosition(), body->GetLinearVelocity(), forward, distance, direction);
}

// One full upkeep step: run the navigator at least distance ahead, bring the gates in step with
// its cookies, give new gates a line, optimise the nearest ones and let the rest drift. The order
// matters, as each step reads what the one before it wrote.
void AIVehicle::UpdateNavPosAt(const UMath::Vector3& p, const UMath::Vector3& velocity, const UMath::Vector3& forward,
                               float distance, const UMath::Vector3& direction) {
    WRoadNav* nav = mDriveToNav;
    if (nav == nullptr) return;
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const NavCookieTrail* trail = nav->GetCookieTrail();

    // How far the navigator runs ahead of the car along its trail.
    float ahead = 0.0f;
    {
        UMath::Vector3 from = p;
        const int count = trail != nullptr ? trail->Count() : 0;
        // Adds up the path from the car through the cookies still ahead to the navigator. Legs of
        // 10, 20 and 5 make 35, so a wanted distance of 50 advances it by 15.
        for (int i = nav->fOccludedCookieIndex + 1; i < count; ++i) {
            const UMath::Vector3& c = trail->NthOldest(i).fCentre;
            ahead += std::sqrt((c.x - from.x) * (c.x - from.x) + (c.y - from.y) * (c.y - from.y) +
                               (c.z - from.z) * (c.z - from.z));
            from = c;
        }
        const UMath::Vector3& n = nav->fPosition;
        ahead += std::sqrt((n.x - from.x) * (n.x - from.x) + (n.y - from.y) * (n.y - from.y) +
                           (n.z - from.z) * (n.z - from.z));
    }
    // The navigator is only moved forward; one already far enough ahead stays where it is.
    if (distance > ahead) nav->IncNavPosition(distance - ahead, direction, 0.0f, false);
    nav->UpdateOccludedPosition(p);
    trail = nav->GetCookieTrail();
    if (trail == nullptr) return;
    // Taken after UpdateOccludedPosition, which settles which cookies the car has passed.
    const unsigned skip = CookiesBehind(*nav);
    const float firstHeight = trail->Count() > 0 ? trail->NthOldest(0).fCentre.y : p.y;

    unsigned added = 0, dropped = 0;
    if (nav->fTrailRestarted) {
        // The copy is needed because the next call overwrites mGates, and the old gates are then
        // matched against the new ones. Since added stays zero, the fill for new gates below is
        // skipped.
        const driveline::gate_vector<78> old = mGates;
        driveline::copy_cookies_to_gates(mGates, *trail, skip);
        nav->fTrailRestarted = false;
        UpdateGateLine(0, int(mGates.count));
        driveline::sync_old_to_new_gates(old, mGates);
        dropped = 0;
    } else {
        const unsigned before = mGates.count;
        added = driveline::sync_gates_to_cookies(mGates, *trail, skip);
        const unsigned kept = mGates.count - added;
        // With 40 gates before, 42 after and 5 of them added, 37 were kept and 3 dropped. The test
        // guards the unsigned subtraction against wrapping.
        dropped = before >= kept ? before - kept : 0;
    }
    // Must be set before OptimizeGatesWith, which starts the line from here.
    mLineStart = UMath::Vector3{p.x, firstHeight, p.z};
    UpdateRoadSlants();

    const int count = int(mGates.count);
    if (added > 0) {
        const int from = count - int(added);
        UpdateGateLine(from, count);
        float f = 0.5f;
        if (from == 0) {
            f = MeasureLineOffset();
        } else {
            // New gates continue the line of the nearest older gate with a usable band. Carrying a
            // fraction instead of metres keeps the line inside the band where the road changes
            // width.
            for (int k = from - 1; k >= 0; --k)
                if (LineFraction(mGates[unsigned(k)], f)) break;
        }
        CopyLineToGates(f, from, count, true, true);
    }

    // A car off its line optimises more gates to rejoin it smoothly.
    int minimum = 5;
    if (count > 0) {
        const driveline::road_gate& g0 = mGates[0];
        const float offset = (driveline::vec2{p.x, p.z} - g0.pos) * g0.dir - g0.line;
        // A car 1.2 m off its line adds 6 gates for a minimum of 11; from 2 m on the extra stops
        // at 10.
        minimum += std::min(10, int(5.0f * std::fabs(offset)));
    }
    const int type = RaceType();
    if (type >= 19 && type <= 21) minimum = std::max(minimum, 20);
    // Gates dropped behind the car come off the count, so the optimised stretch ends at the same
    // place on the road: 14 with 3 dropped becomes 11. The number of gates overrides the minimum.
    mDynamicGateCount = std::min(std::max(mDynamicGateCount - int(dropped), minimum), count);
    if (mDynamicGateCount > 0) OptimizeGatesWith(mDynamicGateCount, velocity, forward);

    // Beyond the optimised gates the line drifts towards the target offset.
    const int n = mDynamicGateCount;
    if (n >= count) return;
    float f = 0.5f, width = 0.0f;
    // Searches back from the last optimised gate, so the drifting part joins on to the optimised
    // line.
    for (int k = n - 1; k >= 0; --k) {
        if (!LineFraction(mGates[unsigned(k)], f)) continue;
        width = std::fabs(mGates[unsigned(k)].line_b - mGates[unsigned(k)].line_a);
        break;
    }
    f = driveline::drift_line_fraction(f, mTargetLineOffset, mTargetLineOffsetForce, speed, width);
    CopyLineToGates(f, n, count, true, true);
}

float AIVehicle::GetMaxGs() const {
    const IRigidBody* body = GetOwner()->GetRigidBody();
    const float speed = body != nullptr ? body->GetRired() : 0.0f;
    return Physics::Info::ComputeMaxLateralGs(Attrib::Gen::ResolveVehicle(GetOwner()->GetAttributes()), speed);
}

namespace {
// Negative, tiny and NaN input gives zero.
float Root(float x) { return x > 5e-11f ? std::sqrt(x) : 0.0f; }
} // namespace

// The speed at which the sideways acceleration v * v / r uses up the available grip: 1 g on a 100
// m radius gives about 31.3 m/s. The radius may carry a sign, hence the absolute value.
float AIVehicle::GetCornerRired(float radius) const { return Root(9.81f * GetMaxGs() * std::fabs(radius)); }
// Plans with 65 percent of the grip, so the same 100 m corner at 1 g gives about 25.3 m/s.
float AIVehicle::GetDriftCornerRired(float radius) const { return Root(0.65f * 9.81f * GetMaxGs() * std::fabs(radius)); }

bool AIVehicle::LookAheadForCurve(int count, driveline::vec2& centre, float& radius, int& first, int& last, int start) {
    // Scratch space made on first use and kept for later calls; its 78 entries match the capacity
    // of the gate vector.
    if (!mRoadInfo) mRoadInfo.reset(new driveline::RoadInfo[78]);
    return driveline::look_ahead_for_curve(mGates, count, centre, radius, first, last, start, mRoadInfo.get());
}

// Zero also means that no curve was found ahead, so it can't be read simply as a speed to slow to.
float AIVehicle::GetCornerRired() {
    driveline::vec2 centre{};
    float radius = 0.0f;
    int first = 0, last = 0;
    return LookAheadForCurve(int(mGates.count), centre, radius, first, last, 0) ? GetCornerRired(radius) : 0.0f;
}

float AIVehicle::GetDriftCornerRired() {
    driveline::vec2 centre{};
    float radius = 0.0f;
    int first = 0, last = 0;
    return LookAheadForCurve(int(mGates.count), centre, radius, first, last, 0) ? GetDriftCornerRired(radius) : 0.0f;
}

int AIVehicle::GetTurnIndicatorLevel() {
    const int type = RaceType();
    // Returns without storing the level, so the remembered one is unchanged when the race type is
    // a different one.
    if (RaceMode() == GRace::kRaceMode_Speed && type >= 0 && type <= 5) return 1;
    if (mGates.count <= 1 || mDriveToNav == nullptr) return mTurnIndicatorLevel;
    const IRigidBody* body = GetOwner()->GetRigidBody();
    const float v = body != nullptr ? body->GetRired() : 0.0f;
    const UMath::Vector3& x = mDriveToNav->fPosition;
    const driveline::vec2 point = mGates[1].get_cross();
    // The gates' y is the world's z.
    const driveline::vec2 d{point.x - x.x, point.y - x.z};
    if (!(driveline::math::length(d) > 1e-5f)) return mTurnIndicatorLevel;
    const float vg = mGates[1].rired;
    // A next gate slower than the car raises the demand: at 30 m/s with 20 planned, the last term
    // adds 500 / 6, about 83. Grip, downforce and drag lower it.
    const float demand = -(mHandling.grip_longitudinal * (9.8f + mHandling.downforce * v * v) + mHandling.drag * v * v) -
                         (vg * vg - v * v) / 6.0f;
    // The previous level goes in as well, so the new one can depend on it.
    mTurnIndicatorLevel = driveline::turn_indicator_level(mTurnIndicatorLevel, demand);
    return mTurnIndicatorLevel;
}

namespace {

// A road navigation that owns a trail of 78 cookies for as long as it lives:
// the off-path probe. The trail is detached before it goes.
class WRoadNavWithCookies : public WRoadNav {
public:
    WRoadNavWithCookies() { SetCookieTrail(&mTrail); }
    // The trail member is destroyed before the base class destructor runs, so it must be detached
    // here while it still exists.
    ~WRoadNavWithCookies() override { SetCookieTrail(static_cast<NavCookieTrail*>(nullptr)); }

private:
    NavCookieTrail mTrail;
};

// Signed distance of p from the plane through the navigator's place at the
// car on its trail (its occluded cookie), facing along the trail. Measured
// from the navigator's own point, which runs far ahead, every car would count
// as left behind and re-plan at each check; the off-road distance is measured
// at the same place.
float PlaneDistance(const WRoadNav& nav, const UMath::Vector3& p) {
    const NavCookie& c = nav.fOccludedCookie;
    const float l = std::sqrt(c.fForward.x * c.fForward.x + c.fForward.y * c.fForward.y);
    if (!(l > 0.0f)) return 0.0f;
    // Negative when p is behind the plane: facing along z from a cookie at z = 100, a car at z =
    // 94 gives -6. The y of fForward is the world's z.
    return ((p.x - c.fCentre.x) * c.fForward.x + (p.z - c.fCentre.z) * c.fForward.y) / l;
}

} // namespace

// First decides whether the car has left its path, then rebuilds navigator, gates and line from
// where it is. The costly probe is built only when the car is more than 2 off the road or more
// than 4 behind its place on the trail.
void AIVehicle::CheckOffPath(bool keepPlacement) {
    WRoadNav* nav = mDriveToNav;
    const IRigidBody* body = GetOwner()->GetRigidBody();
    if (nav == nullptr || body == nullptr) return;
    const UMath::Vector3 p = body->GetPosition();
    UMath::Vector3 heading{0.0f, 0.0f, 1.0f};
    if (IVehicle* vehicle = GetVehicle()) vehicle->ComputeHeading(&heading);

    // A navigator without a type has no path to compare with, so it is re-planned without a probe.
    bool off = nav->fNavType == WRoadNav::kTypeNone;
    if (!off) {
        const float behind = std::max(0.0f, -PlaneDistance(*nav, p));
        const bool wide = nav->fOffRoadDistance > 2.0f;
        const bool far = behind > 4.0f;
        if (wide || far) {
            WRoadNavWithCookies probe;
            probe.SetPathType(nav->fPathType);
            probe.fLaneType = nav->fLaneType;
            probe.fRaceFilter = nav->fRaceFilter && WRoadNetwork::fValidRaceFilter;
            probe.fNoConnectors = nav->fNoConnectors;
            probe.fNavType = nav->fNavType;
            probe.SetVehicle(nav->fVehicle);
            probe.InitAtPoint(p, heading, !keepPlacement, 1.0f);
            // Gives the probe a stretch of trail on which the car's own place can then be found.
            probe.IncNavPosition(30.0f, heading, 0.0f, false);
            probe.UpdateOccludedPosition(p);
            if (probe.fValid) {
                const int segment = probe.fSegmentInd;
                const bool known = nav->IsSegmentInCookieTrail(segment, true) || nav->IsSegmentInPath(segment);
                const float probeBehind = std::max(0.0f, -PlaneDistance(probe, p));
                // The probe must be clearly better before the path is given up: 3.0 off the road
                // needs a probe at 2.8 or less, and 6 behind needs one under 5.9. A segment
                // already on the trail or path doesn't count as leaving it sideways.
                off = (wide && !known && probe.fOffRoadDistance <= nav->fOffRoadDistance - 0.2f) ||
                      (far && probeBehind < behind - 0.1f);
            }
        }
    }
    if (!off) return;

    ResetDriveToNav(2);
    nav->fNavType = WRoadNav::kTypeDirection;
    nav->IncNavPosition(200.0f, heading, 0.0f, false);
    nav->UpdateOccludedPosition(p);
    const NavCookieTrail* trail = nav->GetCookieTrail();
    if (trail == nullptr) return;
    // Copied afresh instead of synchronised, since the old gates belong to the abandoned path; the
    // line is then measured from the car.
    driveline::copy_cookies_to_gates(mGates, *trail, CookiesBehind(*nav));
    if (mGates.count == 0) return;
    const int count = int(mGates.count);
    UpdateGateLine(0, count);
    CopyLineToGates(MeasureLineOffset(), 0, count, true, true);
    mLineStart = UMath::Vector3{p.x, trail->NthOldest(0).fCentre.y, p.z};
    // The gates already match the new trail, so the next UpdateNavPosAt must not rebuild them for
    // this restart.
    nav->fTrailRestarted = false;
    mDynamicGateCount = std::min(5, count);
    if (mDynamicGateCount > 0) OptimizeGates(mDynamicGateCount);
}

// Takes ownership of the strategy and deletes the old one; null just removes it. Setting the
// current one again returns early, as deleting it would leave mStrategy dangling.
void AIVehicle::SetStrategy(AIStrategy* strategy) {
    if (strategy == mStrategy) return;
    delete mStrategy;
    mStrategy = strategy;
}

void AIVehicle::DoStrategy(float dt) {
    if (mStrategy != nullptr) mStrategy->Update(dt);
}

void AIVehicle::DoMistakes(float dt) {
    if (mMistakes != nullptr) mMistakes->Update(dt);
}

void AIVehicle::RecoverFromMistake() {
    if (mMistakes != nullptr) mMistakes->RecoverFromMistake();
}
