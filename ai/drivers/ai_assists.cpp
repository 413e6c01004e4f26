// The player's driving assists: torque steer in drag races, the race-line and
// track-boundary steering help, over-steer damping, automatic braking and
// reverse, and the drift help the chassis asks for in its step.
#include "ai/drivers/ai_human.h"

#include "ai/ai_vector_math.h"
#include "ai/aivehicle_format.h"
#include "ai/drivers/ai_driver_class.h"
#include "sim/iface/chassis.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/roads/road_nav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// By driver-aid level 0..20: speed excesses (m/s) where braking starts and
// where it is full, and the race-line steering gain.
constexpr float Tweak_BrakingAssist_StartBrakingDelta[21] = {1000.0f, 4.5f, 4.0f, 3.4f, 3.2f, 3.0f, 2.5f,
                                                             2.6f,    2.4f, 2.2f, 2.0f, 1.8f, 1.6f, 1.4f,
                                                             1.2f,    1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
// Paired by level with the start table: braking ramps linearly between the two excesses, so level
// 10 begins at 2 m/s over and is full at 20. At level 0 both entries are equal, which
// DoAutoBraking turns into no added braking.
constexpr float Tweak_BrakingAssist_FullPowerDelta[21] = {1000.0f, 200.0f, 140.0f, 58.0f, 51.0f, 45.0f, 38.0f,
                                                          32.0f,   28.0f,  24.0f,  20.0f, 18.0f, 15.0f, 12.0f,
                                                          11.0f,   10.0f,  7.8f,   6.0f,  4.9f,  3.8f,  3.0f};
// Multiplies an angle in turns or a road offset error. Level 0 is zero, which switches the
// race-line help off without a separate test.
constexpr float Tweak_AIAssistedSteering_RaceLine_Magnitude[21] = {0.0f,  0.4f,  1.0f,  1.8f,  2.8f,  4.0f,  4.7f,
                                                                   5.3f,  6.0f,  7.0f,  8.0f,  9.1f,  10.2f, 11.5f,
                                                                   13.0f, 15.0f, 17.5f, 20.0f, 23.0f, 26.0f, 30.0f};
// One over two pi. Angles here are in turns, so a right angle is 0.25.
constexpr float kTurnsPerRadian = 0.159154937f;
constexpr float kMph = 2.23699f;
constexpr float kBoundaryFree = 0.7f; // the track-boundary help's dead half-band, as a fraction of the half width

// Keeps the index inside the 21-entry tables whatever aid level the vehicle reports.
int Level(int level) { return std::clamp(level, 0, 20); }

// For unit vectors this is the sine of the angle between them, and swapping the arguments flips
// the sign. With b along +z, an a leaning towards +x gives a positive result.
float Cross2(float ax, float az, float bx, float bz) { return ax * bz - az * bx; }

// The clamp keeps rounding just past 1 from making asin return NaN. The result stays within a
// quarter turn either way, so 120 degrees reads the same as 60.
float AsinTurns(float x, float limit = 1.0f) { return std::asin(std::clamp(x, -limit, limit)) * kTurnsPerRadian; }

// Without a body the heading falls back to +z, so callers still get a unit vector.
UMath::Vector3 Forward(const IRigidBody* body) {
    UMath::Vector3 f{0.0f, 0.0f, 1.0f};
    if (body != nullptr) body->GetForwardVector(f);
    return f;
}

// Zero-length vectors are left as they are.
UMath::Vector3 Normalised(const UMath::Vector3& v) {
    const float l = AIVector::Length(v);
    if (l <= 5e-11f) return v;
    return {v.x / l, v.y / l, v.z / l};
}

UMath::Vector3 operator-(const UMath::Vector3& a, const UMath::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
UMath::Vector3 operator+(const UMath::Vector3& a, const UMath::Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
UMath::Vector3 operator*(const UMath::Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }

} // namespace

// Pulls the steering towards negative as the engine nears its limit, for a human driver in drag
// style at difficulty setting 2. The pull starts at 70% of maximum RPM and reaches 0.2 at the
// maximum: with an 8000 limit, 6800 RPM is halfway and takes off 0.1. The result is not clamped
// here.
float AIVehicleHuman::Steering_AddTorqueSteer(float s) const {
    const IVehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || vehicle->GetDriverClass() != kDriverClassHuman ||
        vehicle->GetDriverStyle() != kDriverStyleDrag || GetDifficultySetting() != 2)
        return s;
    const IEngine* engine = GetEngine();
    if (engine == nullptr) return s;
    const float m = engine->GetMaxRPM();
    const float span = m - 0.7f * m;
    const float t = span <= 1e-6f ? 0.0f : std::clamp((engine->GetRPM() - 0.7f * m) / span, 0.0f, 1.0f);
    return s - 0.2f * t;
}

// Signed angle in turns between the heading and the direction to gate n's crossing point. It is
// positive when the point lies to the +x side of a car facing +z; at 45 degrees that gives 0.125.
// Too few gates or no vehicle gives 0, which means no help.
float AIVehicleHuman::CalcualteAngle_CarHeadingVsBestRaceline(int n) const {
    const driveline::gate_vector<78>& gates = GetGates();
    const IVehicle* vehicle = GetVehicle();
    if (int(gates.count) <= n || vehicle == nullptr) return 0.0f;
    const driveline::vec2 cross = gates[unsigned(n)].get_cross();
    const UMath::Vector3& p = vehicle->GetPosition();
    float ux = cross.x - p.x, uz = cross.y - p.z;
    // The floor avoids dividing by zero when the car stands on the crossing point.
    const float l = std::max(std::sqrt(ux * ux + uz * uz), 1e-6f);
    ux /= l, uz /= l;
    const UMath::Vector3 f = Forward(UCOM::QueryInterface<IRigidBody>(GetOwner()));
    return AsinTurns(Cross2(ux, uz, f.x, f.z));
}

// Returns the bare cross product, not turns, unlike the race-line version. The drag help uses just
// its sign, so scaling it would change nothing there.
float AIVehicleHuman::CalcualteAngle_CarHeadingVsRoadForward(int n) const {
    const driveline::gate_vector<78>& gates = GetGates();
    if (int(gates.count) <= n) return 0.0f;
    const driveline::vec2 g = gates[unsigned(n)].get_forward();
    const UMath::Vector3 f = Forward(UCOM::QueryInterface<IRigidBody>(GetOwner()));
    return Cross2(g.x, g.y, f.x, f.z);
}

// Steering type 2 gets no help. Type 3 in drag style holds a lane offset recorded during staging;
// the remaining cases steer towards the crossing point of gate 5.
float AIVehicleHuman::SteeringAIAssisted_RaceLine(float s) {
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(GetOwner());
    const IVehicle* vehicle = GetVehicle();
    const int type = chassis != nullptr ? chassis->GetSteeringType() : 0;
    if (type == 2) return s;
    const int level = vehicle != nullptr ? Level(vehicle->GetDriverAidLevel(kAidRaceline)) : 0;
    if (vehicle != nullptr && vehicle->GetDriverStyle() == kDriverStyleDrag && type == 3) {
        if (vehicle->IsDragStaging()) {
            // Refreshed on each call while staging and then left alone, so the race is steered
            // against the lane the car lined up in. This raw offset stands if there is no
            // navigator or the strip has no width.
            mDragReferenceOffset = GetRoadOffset();
            if (WRoadNav* nav = GetDriveToNav()) {
                // The middle of the car's half of a two-lane strip, moved out by its half width and a clearance.
                UMath::Vector3 dim{1.0f, 0.0f, 0.0f};
                if (const IRigidBody* body = UCOM::QueryInterface<IRigidBody>(GetOwner())) body->GetDimension(dim);
                const NavCookie& c = nav->fOccludedCookie;
                const float h = 0.5f * (c.fRightOffset - c.fLeftOffset);
                if (h > 1e-6f) {
                    // A fraction of the strip's half width h. With h = 8 and dim.x = 1 it is 0.5 *
                    // 9.4 / 8 = 0.5875.
                    const float r = 0.5f * (dim.x + 0.4f + h) / h;
                    // The side comes from the offset just read; a car exactly in the middle takes
                    // the positive side.
                    mDragReferenceOffset = mDragReferenceOffset < 0.0f ? -r : r;
                }
            }
        }
        if (vehicle->IsDriverAidOn(kAidRaceline) && !vehicle->IsDragStaging() && !vehicle->IsStaging()) {
            const float h = CalcualteAngle_CarHeadingVsRoadForward(5);
            const float d = GetRoadOffset() - mDragReferenceOffset;
            // Corrects just when the heading term and the offset error have opposite signs. At
            // level 10 an error of 0.1 changes the steering by 0.05 * 0.1 * 8 = 0.04, against the
            // error.
            if (h * d < 0.0f) s += -0.05f * d * Tweak_AIAssistedSteering_RaceLine_Magnitude[level];
        }
        return std::clamp(s, -1.0f, 1.0f);
    }
    float g = Tweak_AIAssistedSteering_RaceLine_Magnitude[level];
    // For type 0 the gain follows how far the control is turned: zero up to 0.01, full from 0.1 to
    // 0.9, and back to zero by 0.99. Near full lock the player therefore steers alone.
    if (type == 0) {
        const float a = std::fabs(GetControlSteering());
        if (a < 0.5f)
            g *= std::clamp((a - 0.01f) / 0.09f, 0.0f, 1.0f);
        else
            g *= 1.0f - std::clamp((a - 0.9f) / 0.0900000334f, 0.0f, 1.0f);
    }
    const float theta = CalcualteAngle_CarHeadingVsBestRaceline(5);
    // The line help needs the player to be steering already; below this it would move the car with
    // the stick at rest. At level 10, an angle of 0.02 turns adds 0.16, so 0.3 becomes 0.46. An
    // angle of -0.05 asks for -0.4, is held to -0.3 and leaves 0.
    if (std::fabs(s) > 0.13f) {
        float c = theta * g;
        // The help never more than cancels the player's steering.
        if (c * s < 0.0f) c = std::clamp(c, -std::fabs(s), std::fabs(s));
        s += c;
    }
    return std::clamp(s, -1.0f, 1.0f);
}

// Takes a small amount off the steering when the car is in the outer part of the road band and
// heading further out. The same sign convention runs through it: positive lateral, positive
// heading angle and positive steering all point to the same side.
float AIVehicleHuman::SteeringAIAssisted_TrackBoundaries(float s) const {
    const WRoadNav* nav = GetDriveToNav();
    const IRigidBody* body = UCOM::QueryInterface<IRigidBody>(GetOwner());
    if (nav == nullptr || body == nullptr) return s;
    const NavCookie& c = nav->fOccludedCookie;
    const UMath::Vector3 f = Forward(body);
    const float a0 = AsinTurns(Cross2(f.x, f.z, c.fForward.x, c.fForward.y));
    // No help while the road ahead turns through the car's heading.
    if (const NavCookieTrail* trail = nav->GetCookieTrail(); trail != nullptr && trail->Count() > 0) {
        // Looks four to nine cookies past the look-ahead one, stopping at the end of the trail.
        // One cookie whose direction falls on the other side of the heading from the current road
        // is enough to cancel the help.
        for (int j = nav->fLookAheadCookie + 4; j <= nav->fLookAheadCookie + 9 && j < trail->Count(); ++j) {
            if (j < 0) continue;
            const UMath::Vector2& n = trail->NthOldest(j).fForward;
            if (AsinTurns(Cross2(f.x, f.z, n.x, n.y)) * a0 < 0.0f) return s;
        }
    }
    const float span = c.fRightOffset - c.fLeftOffset;
    if (std::fabs(span) < 1e-6f) return s;
    const UMath::Vector3& pos = body->GetPosition();
    const float lateral = Cross2(pos.x - c.fCentre.x, pos.z - c.fCentre.z, c.fForward.x, c.fForward.y);
    // Maps the band to -1 at the left offset and 1 at the right. With offsets of -5 and 5, a
    // lateral of 4.5 gives p = 0.9, e = 0.2 and a raw correction of 0.01.
    const float p = 2.0f * ((lateral - c.fLeftOffset) / span - 0.5f);
    // Inert in the middle 70% of the band (|p| up to 0.7).
    const float e = p < 0.0f ? std::min(0.0f, p + kBoundaryFree) : std::max(0.0f, p - kBoundaryFree);
    const float a = AsinTurns(Cross2(f.x, f.z, c.fForward.x, c.fForward.y), 0.999998987f);
    float k = std::clamp(0.05f * e, -0.06f, 0.06f);
    // When the player steers towards the side the car is on, light steering halves the help; it is
    // back to full at a steering of one sixth.
    if (lateral * s > 0.0f) k *= std::min(1.0f, 3.0f * std::fabs(s) + 0.5f);
    // Nearly parallel to the road the help drops to a fifth. It is full from 0.016 turns, about 6
    // degrees.
    k *= std::min(1.0f, 50.0f * std::fabs(a) + 0.2f);
    // k and a share a sign when the car points towards the edge it is near. The size test stops
    // the subtraction from reversing the player's steering; if the player is neutral or already
    // steering back, the help simply adds to it.
    if (k * a > 0.0f && (std::fabs(k) < std::fabs(s) || s * k <= 0.0f)) s -= k;
    return s;
}

// Softens steering as a slide dies down. The state carries over between calls: a sideways speed
// above 3 m/s arms it, and once the slide falls below 2 m/s, steering of the same sign is cut to
// 70%. A slide of 3.5 followed by 1.5 turns a steering of 0.4 into 0.28.
float AIVehicleHuman::SteeringAIAssisted_DampenOversteer(float s) {
    const IVehicle* vehicle = GetVehicle();
    const IRigidBody* body = UCOM::QueryInterface<IRigidBody>(GetOwner());
    if (vehicle == nullptr || vehicle->GetDriverStyle() != 0 || body == nullptr) return s;
    const UMath::Vector3 f = Forward(body);
    const UMath::Vector3& v = body->GetLinearVelocity();
    // Sideways speed, positive towards +x for a car facing +z.
    const float w = f.z * v.x - f.x * v.z;
    // Uses the flag from earlier calls, so it must come before the update below.
    if (mDampingArmed && w * s > 0.0f && std::fabs(w) < 2.0f) s *= 0.7f;
    // A slide that stops or changes side disarms. Between those limits the flag keeps its value,
    // which lets it survive the drop from 3 to under 2.
    if (mLastLateralSlip * w <= 0.0f)
        mDampingArmed = false;
    else if (std::fabs(w) > 3.0f)
        mDampingArmed = true;
    mLastLateralSlip = w;
    return s;
}

// Works from the pedal values passed in and writes the controls just where it wants to change
// them; on the other paths they stay as they were.
void AIVehicleHuman::DoAutoBraking(float gas, float brake, float clutch) {
    ITransmission* transmission = Transmission();
    IVehicle* vehicle = GetVehicle();
    if (transmission == nullptr || vehicle == nullptr) return;
    const GearID gear = transmission->GetGear();
    const float v = Rired();
    const int level = Level(vehicle->GetDriverAidLevel(kAidBraking));
    // When none of these hold, the car counts as stopped. The hold brake is then 1 at rest and
    // eases to 0.25 as the speed nears 0.5 m/s forwards, or reaches 1 m/s backwards in reverse
    // gear.
    const bool active = brake > 0.0f || v > 1.0f || (gas > 0.0f && gear != G_NEUTRAL && clutch < 0.99f);
    if (active) {
        const WRoadNav* nav = GetDriveToNav();
        const driveline::gate_vector<78>& gates = GetGates();
        if (v * kMph > 45.0f && !mFacingWrongWay && nav != nullptr && nav->fOffRoadDistance < 0.2f) {
            // Only before a tight place ahead.
            if (gates.count <= 30 || gates[30].right - gates[30].left >= 30.0f) return;
            // Excess over the speed stored in gate 1, which exists because the test above requires
            // more than 30 gates. At level 10 an excess of 11 m/s gives (11 - 2) / 18 = 0.5
            // braking.
            const float x = v - gates[1].rired;
            const float start = Tweak_BrakingAssist_StartBrakingDelta[level];
            const float span = Tweak_BrakingAssist_FullPowerDelta[level] - start;
            float b = span <= 1e-6f ? 0.0f : std::clamp((x - start) / span, 0.0f, 1.0f);
            b = std::max(b, brake);
            // The cap comes after merging the player's brake, so a full pedal is also written as
            // 0.79 here. The gas cut below uses the uncapped value: 0.5 braking brings full gas
            // down to 0.38.
            SetControlBrake(std::min(b, 0.79f));
            if (b > 0.0f) SetControlGas(std::max(0.0f, gas - b - 0.12f));
        } else if (mFacingWrongWay && gear > G_FIRST) {
            // Driving the wrong way in a gear above first limits the gas instead of braking. At
            // level 10 the limit starts at 20 m/s, allows half gas at 35 and none at 50.
            const float low = 40.0f - 2.0f * float(level);
            const float y = std::clamp((v - low) / (50.0f - low), 0.0f, 1.0f);
            SetControlGas(std::min(gas, 1.0f - y));
        }
        return;
    }
    // A stopped car is held on the brake.
    if (gear == G_REVERSE)
        SetControlBrake(1.0f - 0.75f * std::clamp(-v, 0.0f, 1.0f));
    else if (v < 0.5f)
        SetControlBrake(1.0f - 0.75f * std::clamp(v / 0.5f, 0.0f, 1.0f));
}

// Lets the brake pedal select and drive reverse when shifting is automatic. Holding the brake
// without gas below 0.5 m/s selects reverse; releasing it or pressing gas goes back to first, once
// the car is rolling back slower than 5 m/s.
void AIVehicleHuman::DoAutoReverse(float gas, float brake) {
    ITransmission* transmission = Transmission();
    if (transmission == nullptr || !IsAutomaticShift()) return;
    const float v = Rired();
    if (transmission->GetGear() != G_REVERSE) {
        if (v < 0.5f && brake > 0.0f && gas == 0.0f) transmission->Shift(G_REVERSE);
    } else if (v > -5.0f && (brake == 0.0f || gas > 0.0f)) {
        transmission->Shift(G_FIRST);
    }
    // The gear is read again because the shift above may have changed it. In reverse the pedals
    // swap roles, so the brake pedal accelerates backwards and the gas pedal brakes.
    if (transmission->GetGear() == G_REVERSE) {
        SetControlGas(brake);
        SetControlBrake(gas);
    }
}

void AIVehicleHuman::SetDriftAccelerations(const float* values, int count) {
    // A negative count becomes an empty table and a long one is cut to the array size. The caller
    // must supply at least that many values.
    mNumDriftAccelerations = std::clamp(count, 0, kMaxDriftAccelerations);
    for (int i = 0; i < mNumDriftAccelerations; ++i) mDriftAccelerations[i] = values[i];
}

void AIVehicleHuman::ReadDriftAccelerations(const Attrib::Instance& attributes) {
    const Attrib::Collection* from = attributes.GetConstCollection();
    if (from == nullptr || from == mDriftAccelerationsFrom) return;
    // Remembered before the length is checked, so a collection without the table is also looked up
    // just once.
    mDriftAccelerationsFrom = from;
    const unsigned n = attributes.Get(Attrib::Gen::kVehicleDriftAccelerationKey).GetLength();
    // A car without the table keeps the one it was given.
    if (n == 0) return;
    // Zeroed first, so an entry with no data reads as 0.
    float values[kMaxDriftAccelerations] = {};
    const unsigned count = std::min<unsigned>(n, kMaxDriftAccelerations);
    for (unsigned i = 0; i < count; ++i) {
        const void* p = attributes.GetAttributePointer(Attrib::Gen::kVehicleDriftAccelerationKey, i);
        if (p != nullptr) std::memcpy(&values[i], p, sizeof(float));
    }
    SetDriftAccelerations(values, int(count));
}

// Adds up three accelerations during a drift: along the target line, turning the course towards
// it, and pulling the car to a point on it. It may also nudge the velocity directly and damp the
// yaw. A hold timer keeps this going briefly after the drift conditions end.
void AIVehicleHuman::DriftHelp(const Attrib::Instance& attributes, bool counterTorque, float previousRired, float dt) {
    ReadDriftAccelerations(attributes);
    IRigidBody* body = UCOM::QueryInterface<IRigidBody>(GetOwner());
    IChassis* chassis = UCOM::QueryInterface<IChassis>(GetOwner());
    IVehicle* vehicle = GetVehicle();
    if (body == nullptr || chassis == nullptr || vehicle == nullptr) return;
    const float k = GetRoadCurvature();
    const float slip = vehicle->GetSlipAngle();
    // The slip angle is in turns, hence the factor of 360.
    const float slipDegrees = std::fabs(360.0f * slip);
    const float v = Rired();
    // Done before the early return, so the braking level also follows the road outside drifts. Any
    // curvature sets it to 0, which removes the braking DoAutoBraking would add for excess speed.
    vehicle->SetDriverAidLevel(kAidBraking, k == 0.0f ? chassis->GetDriftDynamicBrakeLevel() : 0, false);
    const bool grounded = chassis->GetNumWheelsOnGround() > 2;
    const bool drifting = slipDegrees >= 15.0f && grounded;
    if (!drifting && mDriftTimer <= 0.0f) return;
    // Fades the help in with speed: none at 8 m/s, half at 10.5, full at 13.
    const float q = std::clamp((v - 8.0f) / 5.0f, 0.0f, 1.0f);

    // The target line: the gates' band centres, else the navigator's trail.
    UMath::Vector3 p0{0.0f, 0.0f, 0.0f}, d0{0.0f, 0.0f, 0.0f}, p1{0.0f, 0.0f, 0.0f}, d1{0.0f, 0.0f, 0.0f};
    bool haveLine = GetDriftLine(0, 0.0f, 1.0f, p0, d0) && GetDriftLine(1, 0.0f, 1.0f, p1, d1);
    const WRoadNav* nav = GetDriveToNav();
    if (!haveLine && nav != nullptr) {
        const NavCookieTrail* trail = nav->GetCookieTrail();
        const int at = nav->fLookAheadCookie;
        // A trail too short for the look-ahead cookie and the next one gives no line.
        if (trail != nullptr && at >= 0 && at + 2 <= trail->Count()) {
            // The cookie's edges are 2D, with their y as world z; the height comes from its
            // centre.
            auto mid = [](const NavCookie& c) {
                return UMath::Vector3{0.5f * (c.fLeft.x + c.fRight.x), c.fCentre.y, 0.5f * (c.fLeft.y + c.fRight.y)};
            };
            p0 = mid(trail->NthOldest(at));
            p1 = mid(trail->NthOldest(at + 1));
            d0 = p1 - p0;
            haveLine = true;
        }
    }
    // Without any line the car's own course is the line: nothing turns it.
    const UMath::Vector3 d = haveLine ? Normalised(d0) : Normalised(body->GetLinearVelocity());
    // With the target at the car and the direction equal to its course, both the turn and the pull
    // below come out as zero.
    if (!haveLine) p1 = body->GetPosition();

    // Refilled while the car slides under gas. Lifting off or straightening up lets it run down.
    if (slipDegrees > 15.0f && grounded && mGas > 1e-6f)
        mDriftTimer = kDriftHoldTime;
    else
        mDriftTimer -= dt;

    const driveline::gate_vector<78>& gates = GetGates();
    // Without a second gate the limit is set too high to matter.
    const float limit = gates.count > 1 ? 1.2f * gates[1].rired : 99999.0f;
    const float a = dt > 0.0f ? (v - previousRired) / dt : 0.0f;
    float along = 0.0f;
    if (chassis->IsDriftRiredControlOn() && v > limit) {
        const int maxLevel = vehicle->GetDriverAidMaxLevel(kAidDriftRiredControl);
        const float r = maxLevel <= 0 ? 0.0f
                                      : std::clamp(float(chassis->GetDriftRiredControlLevel()) / float(maxLevel), 0.0f, 1.0f);
        // Cancels any speed gain and then slows by the excess, up to 3 m/s² at full level. At 32
        // against a limit of 30, while gaining 1, this gives -1 - 2 = -3.
        along = -std::max(a, 0.0f) + std::clamp(limit - v, -3.0f * r, 3.0f * r);
    } else if (a < 0.0f && mNumDriftAccelerations > 0) {
        // One entry per 20 mph, with the last one serving higher speeds. 20 m/s is about 44.7 mph
        // and picks entry 2.
        const int band = std::min(int(std::fabs(v) * kMph / 20.0f), mNumDriftAccelerations - 1);
        along = mDriftAccelerations[band];
        // Off the gas, the handbrake reduces this push, down to nothing at a value of 1.
        if (mGas < 1e-6f) along *= 1.0f - GetControlHandBrake();
    }

    UMath::Vector3 correction{0.0f, 0.0f, 0.0f};
    if ((slipDegrees > 15.0f && grounded) || mDriftTimer > 0.0f) {
        const UMath::Vector3 u = Normalised(body->GetLinearVelocity());
        const float m = 1.0f + 0.5f * std::clamp(v / 89.2f, 0.0f, 1.0f);
        const UMath::Vector3 du = d - u;
        // Grows with the course error but starts from a base of 2, so small errors are still
        // corrected firmly. An error of 0.5 gives 3 before the speed factor; a zero error gives
        // nothing.
        const UMath::Vector3 turn = Normalised(du) * ((2.0f * AIVector::Length(du) + 2.0f) * m);
        UMath::Vector3 t = (p1 - body->GetPosition()) * 0.5f;
        // Half the distance, capped at 4, so the pull stops growing 8 m from the target.
        if (AIVector::Length(t) > 4.0f) t = Normalised(t) * 4.0f;
        const UMath::Vector3 pull = t * m;
        correction = d * along + turn + pull;

        if (chassis->IsDriftGlueToRoadOn() && nav != nullptr) {
            const UMath::Vector2& g = nav->fOccludedCookie.fForward;
            const UMath::Vector3 f = Forward(body);
            const UMath::Vector3 n{g.x, f.y, g.y};
            UMath::Vector3 up{0.0f, 1.0f, 0.0f};
            body->GetUpVector(up);
            const UMath::Vector3 side = AIVector::Cross(n, up);
            // Acts when the sideways motion and the pull point to opposite sides, that is, while
            // the car drifts away from the line.
            if (AIVector::Dot(side, u) * AIVector::Dot(side, Normalised(pull)) < 0.0f) {
                const float o = GetRoadOffset();
                const UMath::Vector3& V = body->GetLinearVelocity();
                const float hl = std::max(std::sqrt(V.x * V.x + V.z * V.z), 1e-6f);
                const float e = Cross2(g.x, g.y, V.x, V.z) / hl;
                const int maxLevel = vehicle->GetDriverAidMaxLevel(kAidDriftGlueToRoad);
                const float l = maxLevel <= 0
                                    ? 0.0f
                                    : std::clamp(float(chassis->GetDriftGlueToRoadLevel()) / float(maxLevel), 0.0f, 1.0f);
                // The weight grows with road offset and aid level, but from an offset of 4 it
                // drops to a token 0.01.
                const float w = std::fabs(o) < 4.0f ? std::clamp(o * l, -1.0f, 1.0f) : 0.01f;
                float b = e * w * q;
                // Slip and curvature of the same sign leave just a twentieth of the effect.
                if (slip * k > 0.0f) b *= 0.05f;
                const float speed = AIVector::Length(V);
                const UMath::Vector3 dir = Normalised(V) * (1.0f - std::fabs(b)) + n * std::fabs(b);
                UMath::Vector3 next{dir.x * speed, V.y, dir.z * speed};
                // When curvature and offset share a sign, the change is held to 0.05 m/s per call,
                // whatever dt is.
                if (k * o > 0.0f && AIVector::Length(next - V) > 0.05f) next = V + Normalised(next - V) * 0.05f;
                body->SetLinearVelocity(next);
            }
        }
        if (counterTorque) {
            const float yaw = body->GetAngularVelocity().y;
            // Past 40 degrees of slip, with the yaw rate of opposite sign, this torque opposes the
            // rotation in proportion to its rate. It does not fade with speed as the push below
            // does.
            if ((slip > 0.111111194f && yaw < 0.0f) || (slip < -0.111111194f && yaw > 0.0f))
                body->ResolveTorque(UMath::Vector3{0.0f, -6000.0f * yaw, 0.0f});
        }
    }
    const UMath::Vector3 push = correction * q;
    if (push.x != 0.0f || push.y != 0.0f || push.z != 0.0f) body->Accelerate(push, dt);
}
