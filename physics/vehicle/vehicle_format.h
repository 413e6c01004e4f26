// The two attribute classes a car is made of. "pvehicle" is the car as an
// object: its class, the order its behaviours tick in, the behaviour class per
// mechanic and a reference to its "vehicle" collection. "vehicle" is the car as
// a machine: a 652-byte layout block of tuning values read at fixed offsets
// plus keyed arrays (gears, toe, grip by speed band). The accessors read both
// in place; the disc writer builds them from the same definitions.
#pragma once
#include "foundation/base/name_hash.h"
#include "physics/chassis/curve.h"
#include "sim/attrib/gen_accessor.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kPVehicleClass = 0x4A97EC8Fu;
inline constexpr Key kVehicleClass = 0xCA832D18u;
// The "vehicle" collection a car that names none falls back to.
inline constexpr Key kDefaultVehicleCollection = 0xEEC2271Au;

// Front then rear.
struct AxlePair {
    float Front;
    float Rear;
    float At(unsigned axle) const { return axle == 0 ? Front : Rear; }
};
static_assert(sizeof(AxlePair) == 8);

// A collection reference stored in a block: read by its keys only, so the
// loaded data is never written to.
struct RefWords {
    u32 mClassKey;
    u32 mCollectionKey;
    u32 mCache; // zero in data files
};
static_assert(sizeof(RefWords) == 12);

// Offsets are what the chassis, engine, aerodynamics and performance readers
// expect; gaps hold values nothing here reads and are kept so those offsets
// stay put. Units are the data's own (inches, lbf/in, ft·lbf, rpm): readers
// convert.
struct VehicleLayout {
    float mHead[4];                   // only mHead[1] is read (the dynometer's h)
    Curve UPSHIFT_THROTTLE_CURVE;     // throttle by s since an upshift's clutch began to engage
    Curve UPSHIFT_CLUTCH_CURVE;       // clutch release by s after an upshift
    Curve TORQUE_CURVE;               // ft·lbf by rpm
    Curve DOWNSHIFT_THROTTLE_CURVE;   // throttle by s after a downshift
    Curve DOWNSHIFT_CLUTCH_CURVE;     // clutch release by s after a downshift
    RefWords FORCED_INDUCTION;        // the forced_induction collection
    AxlePair TyrePatchWidth;          // tyre patch constants (unnamed in the data)
    AxlePair SUSPENSION_TRAVEL;       // inch
    AxlePair TRACK_WIDTH;             // metre
    AxlePair TyrePressureTerm;
    AxlePair SWAY_BAR_RATE;           // lbf/in
    AxlePair SPRING_RATE;             // lbf/in
    AxlePair SPRING_PROGRESSION;      // 1/m
    AxlePair DAMPER_KNEE_RIRED;       // inch/s
    AxlePair DAMPER_DIGRESSION;       // the damper exponent is 1 - value
    AxlePair TYRE_WIDTH;              // mm
    AxlePair RIM_DIAMETER;            // inch
    AxlePair RIDE_HEIGHT;             // inch
    AxlePair TyreCombinedGripLoss;
    AxlePair TyreCarriedRelaxation;
    AxlePair _unread2;
    AxlePair TyreReferenceLoad;
    AxlePair TyreLongitudinalStiffness;
    AxlePair TyreCurveLinearDenominator;
    AxlePair TyreCurveQuadraticDenominator;
    AxlePair TyreCurveQuadratic;
    AxlePair TyreCurveCubic;
    AxlePair BRAKE_TORQUE;            // ft·lbf
    AxlePair TYRE_ASPECT_RATIO;       // percent
    AxlePair _unread3[2];
    AxlePair TyreCorneringLoad;
    AxlePair TyreCorneringSlope;
    AxlePair TyreCorneringBase;
    float WHEELBASE;                  // metre
    float FRONT_DRIVE_FRACTION;       // 0 rear drive, 1 front drive
    float SLIP_CURVE_SHAPE;
    float TANK_SLAPPER_WINDOW;        // s: an opposite counter-steer inside it is a tank slapper
    float _unread4[6];
    float SteeringAlignmentTorque;
    float _unread5[2];
    float DAMPER_FORCE_LIMIT;         // multiples of weight
    float _unread6;
    float RollCenter;
    float _unread7;
    float RED_LINE;                   // rpm
    float _unread8;
    float UPSHIFT_GRIP_FIRST;         // traction every wheel needs for an automatic upshift from first
    float UPSHIFT_GRIP;               // the same from the other gears
    float MAX_RPM;                    // rpm, the manual box's rev limit
    float MASS;                       // kg
    float INDUCTION_GAIN_LOW;         // torque gain at idle
    float HIGH_HEIGHT_EDGE;           // percent of the rest ride height
    float IDLE_RPM;
    float INDUCTION_GAIN_REDLINE;     // torque gain at the red line
    float LOW_HEIGHT_EDGE;            // percent of the rest ride height
    float FrontWeightBias;
    float FRONT_AXLE_POSITION;        // metre
    float ENGINE_INERTIA;
    float FINAL_DRIVE;
    float HANDBRAKE_TORQUE;           // ft·lbf, rear tyres only
    float _unread9[3];
    float DRAG_COEFFICIENT;
    float COUNTERSTEER_LIMIT;         // degrees, the least lock while counter-steering
    float LAUNCH_RELIEF;              // weakens the wheels' drag on the engine at a standing start
    float CASTER;                     // degrees
    float LIFT_COEFFICIENT;
    float LOW_HEIGHT_COEFFICIENT;
    float SLIP_DOWNFORCE_COEFFICIENT;
    float DOWNFORCE_COEFFICIENT;
    float SIDE_FORCE_CENTER;          // percent of the axle distance from the rear axle
};
static_assert(sizeof(VehicleLayout) == 652 && alignof(VehicleLayout) == 4);
static_assert(offsetof(VehicleLayout, UPSHIFT_THROTTLE_CURVE) == 16 && offsetof(VehicleLayout, UPSHIFT_CLUTCH_CURVE) == 60 &&
              offsetof(VehicleLayout, DOWNSHIFT_THROTTLE_CURVE) == 148 &&
              offsetof(VehicleLayout, DOWNSHIFT_CLUTCH_CURVE) == 192 && offsetof(VehicleLayout, UPSHIFT_GRIP_FIRST) == 548 &&
              offsetof(VehicleLayout, UPSHIFT_GRIP) == 552 && offsetof(VehicleLayout, LAUNCH_RELIEF) == 624 &&
              offsetof(VehicleLayout, FORCED_INDUCTION) == 236);
static_assert(offsetof(VehicleLayout, TORQUE_CURVE) == 0x68 && offsetof(VehicleLayout, TyrePatchWidth) == 0xf8 &&
              offsetof(VehicleLayout, SUSPENSION_TRAVEL) == 0x100 && offsetof(VehicleLayout, TRACK_WIDTH) == 0x108 &&
              offsetof(VehicleLayout, TyrePressureTerm) == 0x110 && offsetof(VehicleLayout, SWAY_BAR_RATE) == 0x118 &&
              offsetof(VehicleLayout, SPRING_RATE) == 0x120 && offsetof(VehicleLayout, SPRING_PROGRESSION) == 0x128 &&
              offsetof(VehicleLayout, DAMPER_KNEE_RIRED) == 0x130 &&
              offsetof(VehicleLayout, DAMPER_DIGRESSION) == 0x138 && offsetof(VehicleLayout, TYRE_WIDTH) == 0x140 &&
              offsetof(VehicleLayout, RIM_DIAMETER) == 0x148 && offsetof(VehicleLayout, RIDE_HEIGHT) == 0x150 &&
              offsetof(VehicleLayout, TyreCombinedGripLoss) == 0x158 &&
              offsetof(VehicleLayout, TyreCarriedRelaxation) == 0x160 &&
              offsetof(VehicleLayout, TyreReferenceLoad) == 0x170 &&
              offsetof(VehicleLayout, TyreLongitudinalStiffness) == 0x178 &&
              offsetof(VehicleLayout, TyreCurveLinearDenominator) == 0x180 &&
              offsetof(VehicleLayout, TyreCurveQuadraticDenominator) == 0x188 &&
              offsetof(VehicleLayout, TyreCurveQuadratic) == 0x190 &&
              offsetof(VehicleLayout, TyreCurveCubic) == 0x198 && offsetof(VehicleLayout, BRAKE_TORQUE) == 0x1a0 &&
              offsetof(VehicleLayout, TYRE_ASPECT_RATIO) == 0x1a8 &&
              offsetof(VehicleLayout, TyreCorneringLoad) == 0x1c0 &&
              offsetof(VehicleLayout, TyreCorneringSlope) == 0x1c8 &&
              offsetof(VehicleLayout, TyreCorneringBase) == 0x1d0);
static_assert(offsetof(VehicleLayout, WHEELBASE) == 0x1d8 && offsetof(VehicleLayout, FRONT_DRIVE_FRACTION) == 0x1dc &&
              offsetof(VehicleLayout, SLIP_CURVE_SHAPE) == 0x1e0 &&
              offsetof(VehicleLayout, TANK_SLAPPER_WINDOW) == 484 && offsetof(VehicleLayout, COUNTERSTEER_LIMIT) == 620 &&
              offsetof(VehicleLayout, SteeringAlignmentTorque) == 0x200 &&
              offsetof(VehicleLayout, DAMPER_FORCE_LIMIT) == 0x20c && offsetof(VehicleLayout, RollCenter) == 0x214 &&
              offsetof(VehicleLayout, RED_LINE) == 0x21c && offsetof(VehicleLayout, MAX_RPM) == 0x22c &&
              offsetof(VehicleLayout, MASS) == 0x230 &&
              offsetof(VehicleLayout, INDUCTION_GAIN_LOW) == 0x234 &&
              offsetof(VehicleLayout, HIGH_HEIGHT_EDGE) == 0x238 && offsetof(VehicleLayout, IDLE_RPM) == 0x23c &&
              offsetof(VehicleLayout, INDUCTION_GAIN_REDLINE) == 0x240 &&
              offsetof(VehicleLayout, LOW_HEIGHT_EDGE) == 0x244 && offsetof(VehicleLayout, FrontWeightBias) == 0x248 &&
              offsetof(VehicleLayout, FRONT_AXLE_POSITION) == 0x24c &&
              offsetof(VehicleLayout, ENGINE_INERTIA) == 0x250 && offsetof(VehicleLayout, FINAL_DRIVE) == 0x254 &&
              offsetof(VehicleLayout, HANDBRAKE_TORQUE) == 0x258 &&
              offsetof(VehicleLayout, DRAG_COEFFICIENT) == 0x268 && offsetof(VehicleLayout, CASTER) == 0x274 &&
              offsetof(VehicleLayout, LIFT_COEFFICIENT) == 0x278 &&
              offsetof(VehicleLayout, LOW_HEIGHT_COEFFICIENT) == 0x27c &&
              offsetof(VehicleLayout, SLIP_DOWNFORCE_COEFFICIENT) == 0x280 &&
              offsetof(VehicleLayout, DOWNFORCE_COEFFICIENT) == 0x284 &&
              offsetof(VehicleLayout, SIDE_FORCE_CENTER) == 0x288);

// Keyed attributes of "vehicle" (arrays; an absent element reads 0).
namespace VehicleKeys {
inline constexpr Key GEAR_RATIO = 0x17144A84u;
inline constexpr Key GEAR_EFFICIENCY = 0x5250EB92u;
inline constexpr Key RIRED_LIMITER = 0xA2D9ECB4u; // mph
inline constexpr Key TOE = 0x3717272Eu;           // axle pairs by speed band
inline constexpr Key Mu0 = 0x696EB84Cu;           // axle pairs by speed band
inline constexpr Key YAW_RIRED = 0xC2094707u;
inline constexpr Key DAMPING_COMPRESSION = 0x4BC16211u;
inline constexpr Key DAMPING_REBOUND = 0x54680830u;
inline constexpr Key NOS = 0x40DFADC5u;          // reference to the nos collection
inline constexpr Key SHIFT_TIMING = 0xCE9C352Bu; // reference to the shift_timing collection
inline constexpr Key ENGINE_BRAKING = 0x82C55940u;         // fraction by engine speed
inline constexpr Key NEUTRAL_ENGINE_BRAKING = 0xCF6D1E4Bu; // fraction
inline constexpr Key DRIVESHAFT_TORQUE_EFFECT = 0xF6A7A4DCu;
inline constexpr Key DRIVESHAFT_TORQUE_MAX = 0x102CED16u;
// The steering models' tuning, by 20 mph speed band (STEERING_RANGE over forward
// speed 0..110 m/s).
inline constexpr Key STEERING_RANGE = 0x7CAFC471u;            // lock as a fraction of 45 degrees
inline constexpr Key AI_STEERING_RANGE = 0xFEF5CC35u;
inline constexpr Key COUNTERSTEER_MIN_STRENGTH = 0x6DA40C6Fu;
inline constexpr Key COUNTERSTEER_MED_STRENGTH = 0xBFEF9FB1u;
inline constexpr Key COUNTERSTEER_MAX_STRENGTH = 0x5084CCA7u;
inline constexpr Key COUNTERSTEER_OFF_GAS = 0xC3B9E855u;
inline constexpr Key STEERING_RIRED_SCALE = 0x46FC2274u;
inline constexpr Key CAMBER_LEFT = 0x76C4903Du;       // axle pairs by speed band, degrees
inline constexpr Key CAMBER_RIGHT = 0x3893ED95u;      // axle pairs by speed band, degrees (negated)
inline constexpr Key DIFFERENTIAL_LOCK = 0x30B5E627u; // front, rear, centre
// Read by the chassis with no key of their own in the data description:
// stored under their names' hashes.
inline constexpr Key COG_HEIGHT = stringhash32("COG_HEIGHT");       // inch above the ground
inline constexpr Key RENDER_MOTION = stringhash32("RENDER_MOTION");
} // namespace VehicleKeys

class vehicle : public Accessor<kVehicleClass, VehicleLayout> {
public:
    using Accessor::Accessor;

    unsigned Num_GEAR_RATIO() const { return NumOf(VehicleKeys::GEAR_RATIO); }
    float GEAR_RATIO(unsigned i) const { return Ref<float>(VehicleKeys::GEAR_RATIO, i); }
    unsigned Num_GEAR_EFFICIENCY() const { return NumOf(VehicleKeys::GEAR_EFFICIENCY); }
    float GEAR_EFFICIENCY(unsigned i) const { return Ref<float>(VehicleKeys::GEAR_EFFICIENCY, i); }
    unsigned Num_RIRED_LIMITER() const { return NumOf(VehicleKeys::RIRED_LIMITER); }
    float RIRED_LIMITER(unsigned i) const { return Ref<float>(VehicleKeys::RIRED_LIMITER, i); }
    unsigned Num_TOE() const { return NumOf(VehicleKeys::TOE); }
    const AxlePair& TOE(unsigned i) const { return Ref<AxlePair>(VehicleKeys::TOE, i); }
    unsigned Num_Mu0() const { return NumOf(VehicleKeys::Mu0); }
    const AxlePair& Mu0(unsigned i) const { return Ref<AxlePair>(VehicleKeys::Mu0, i); }
    unsigned Num_ENGINE_BRAKING() const { return NumOf(VehicleKeys::ENGINE_BRAKING); }
    float ENGINE_BRAKING(unsigned i) const { return Ref<float>(VehicleKeys::ENGINE_BRAKING, i); }
    // The key of the collection a keyed reference names; 0 when absent.
    Key RefKey(Key key) const { return Ref<RefSpec>(key).GetCollectionKey(); }
    // Single values; 0 when absent.
    float NEUTRAL_ENGINE_BRAKING() const { return Ref<float>(VehicleKeys::NEUTRAL_ENGINE_BRAKING); }
    float DRIVESHAFT_TORQUE_EFFECT() const { return Ref<float>(VehicleKeys::DRIVESHAFT_TORQUE_EFFECT); }
    float DRIVESHAFT_TORQUE_MAX() const { return Ref<float>(VehicleKeys::DRIVESHAFT_TORQUE_MAX); }
    float COG_HEIGHT() const { return Ref<float>(VehicleKeys::COG_HEIGHT); }
    float RENDER_MOTION() const { return Ref<float>(VehicleKeys::RENDER_MOTION); }
};

// Keyed attributes of "pvehicle".
namespace PVehicleKeys {
inline constexpr Key CLASS = 0x0EF6DDF2u;          // a VehicleClass key ("CAR", "CHOPPER", ...)
inline constexpr Key BEHAVIOR_ORDER = 0x104E9D16u; // StringKeys naming mechanics
inline constexpr Key vehicle = kVehicleClass;      // references; element 0 is the car as it drives
inline constexpr Key Trailer = 0x9A56A3FEu;        // reference
inline constexpr Key EventSequencer = 0x5AAB860Fu; // StringKey
inline constexpr Key ecar = 0xA5B543B7u;           // references by blueprint type
} // namespace PVehicleKeys

class pvehicle : public Accessor<kPVehicleClass, NoLayout> {
public:
    using Accessor::Accessor;

    UCrc32 CLASS() const { return UCrc32(unsigned(Ref<u32>(PVehicleKeys::CLASS))); }
    unsigned Num_BEHAVIOR_ORDER() const { return NumOf(PVehicleKeys::BEHAVIOR_ORDER); }
    const StringKey& BEHAVIOR_ORDER(unsigned i) const { return Ref<StringKey>(PVehicleKeys::BEHAVIOR_ORDER, i); }
    unsigned Num_vehicle() const { return NumOf(PVehicleKeys::vehicle); }
    const RefSpec& vehicle(unsigned i = 0) const { return Ref<RefSpec>(PVehicleKeys::vehicle, i); }
    const RefSpec& Trailer() const { return Ref<RefSpec>(PVehicleKeys::Trailer); }
    const StringKey& EventSequencer() const { return Ref<StringKey>(PVehicleKeys::EventSequencer); }
    unsigned Num_ecar() const { return NumOf(PVehicleKeys::ecar); }
    const RefSpec& ecar(unsigned i) const { return Ref<RefSpec>(PVehicleKeys::ecar, i); }
    // The behaviour class a mechanic names by its own key (attribute
    // "BEHAVIOR_MECHANIC_ENGINE" for ENGINE, ...); null when absent.
    UCrc32 MechanicSignature(Key mechanic) const {
        return UCrc32(unsigned(Ref<StringKey>(mechanic).GetHash()));
    }
};

// The vehicle collection of an object whose attributes are the pvehicle
// record given: what its vehicle reference names, the record's own key when
// it names none, "default" without a record or when the key finds nothing.
vehicle ResolveVehicle(const Instance* pvehicleRecord);

} // namespace Attrib::Gen
