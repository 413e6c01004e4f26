// Writes a car's pvehicle and vehicle collections over the runtime's layouts:
// the pvehicle collection keyed attributes only (class, behaviour order,
// mechanic signatures, the vehicle reference), the vehicle collection its
// fixed block plus keyed arrays.
#pragma once
#include "physics/vehicle/effects_format.h"
#include "physics/vehicle/vehicle_format.h"
#include "tools/attrib/vault_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace kltools {

// The pvehicle and vehicle collection of the sample car ("samplecar" in both
// classes): a 1,300-kg road coupé, 2.6 m wheelbase, 225/45 R17 tyres.
inline constexpr const char kSampleCarName[] = "samplecar";
// The sample car's class rating (0 to 1), which a computer driver's made-up
// drift score reads: the stock car here, its high-end build in
// performance_writer.h.
inline constexpr float kSampleStockClassRating = 0.5f;
// A second pvehicle collection of the sample car, with its own car-type
// record (car type id 1, the sample car's) and collision bounds: a stock car
// of this name is built as the preset ride of the same name.
inline constexpr const char kSampleSecondCarName[] = "samplecar_gt";
// The car lot's further stock cars, pvehicle collections of the sample car's
// model with front-end entries of their names: front drive (on the traffic
// car's vehicle collection) and four-wheel drive (on a vehicle collection of
// this name: the sample car's, the torque split in half).
inline constexpr const char kSampleFrontDriveCarName[] = "samplecar_fwd";
inline constexpr const char kSampleAllDriveCarName[] = "samplecar_awd";

// One EffectLinkageRecord as written: the surface's and the effect's
// references (class and collection keys) and the intensity range.
struct EffectLinkSpec {
    uint32_t mSurfaceClass, mSurface;
    uint32_t mEffectClass, mEffect;
    float mMinimum, mMaximum;
};

struct PVehicleSpec {
    std::string mName;                                           // collection name
    std::string mClass = "CAR";                                  // VehicleClass name
    std::vector<std::string> mBehaviorOrder;                     // mechanic names
    std::vector<std::pair<std::string, std::string>> mMechanics; // mechanic name, behaviour class name
    std::string mVehicle;                                        // vehicle collection name
    // Further keyed references: attribute key -> (class key, collection name).
    std::vector<std::pair<uint32_t, std::pair<uint32_t, std::string>>> mRefs;
    // The effects behaviours' contact lists: contact key, its records.
    std::vector<std::pair<uint32_t, std::vector<EffectLinkSpec>>> mEffectLists;
    std::vector<std::string> mBlueprintVehicles;                 // further "vehicle" entries after mVehicle
    bool mDebugSelectable = false; // the flag (0xF099B6AC) of the cars a developer switches between
    std::string mModel;            // "MODEL", the car type's name; "": none
    bool mShowInFE = false;        // the byte the car database's stock cars are shown by
    std::string mEventSequencer;   // the event-sequencer engine the car runs; "": none
};

// The attribute class of the effects the sample cars' contact lists name, and
// those effects: a hit, sparks, a scrape, a thud.
inline constexpr const char kSampleEffectClassName[] = "effect";
inline constexpr const char* kSampleEffectNames[4] = {"fx_hit", "fx_sparks", "fx_scrape", "fx_thud"};
void AddSampleEffects(VaultWriter& v);
// The props' attribute class ("smackable", with the effects' contact lists)
// and the sample street bin's collection in it.
inline constexpr uint32_t kPropAttribClassCount = 1;
inline constexpr const char kSampleBinPropName[] = "samplebin";
void AddSampleProps(VaultWriter& v);
// The sample track's knockable props (smackable and rigidbodyspecs collections
// of these names, bounds of these names in the track bundle's pack): a 3-kg
// traffic cone, a 15-kg road sign held by the ground until hit hard, and a
// 40-kg barrel that sinks away two seconds after it stops. Half extents in metres.
inline constexpr const char kSampleConePropName[] = "trafficcone";
inline constexpr const char kSampleSignPropName[] = "roadsign";
inline constexpr const char kSampleBarrelPropName[] = "barrel";
inline constexpr float kSampleConeMass = 3.0f, kSampleSignMass = 15.0f, kSampleBarrelMass = 40.0f;
// The sample cones woosh as the audio's drive-by kind 13 when a car passes them.
inline constexpr int32_t kSampleConeWooshType = 13;
inline constexpr float kSampleConeHalfExtents[3] = {0.2f, 0.38f, 0.2f};
inline constexpr float kSampleSignHalfExtents[3] = {0.35f, 1.1f, 0.05f};
inline constexpr float kSampleBarrelHalfExtents[3] = {0.3f, 0.45f, 0.3f};
inline constexpr float kSampleBarrelDropout[2] = {2.0f, 0.5f}; // s before sinking, m/s sinking
// The start-light gantry: a heavy post beside the start line's road edge
// whose sequence runs from the start; its engine is named by this
// collection. Half extents in metres.
inline constexpr const char kSampleGantryPropName[] = "startgantry";
inline constexpr float kSampleGantryHalfExtents[3] = {0.25f, 2.5f, 0.25f};
// Test-only cones (smackable collections; the cone's bounds): persistent, and idle without a box.
inline constexpr const char kSamplePersistentConeName[] = "testconepersistent";
inline constexpr const char kSampleUntriggeredConeName[] = "testconeuntriggered";
// The explosions' attribute collection ("explosion" / "default").
inline constexpr const char kSampleExplosionClassName[] = "explosion";
// The sample car's contact lists (a database writing them declares the
// record type kEffectLinkageTypeName of sizeof(EffectLinkageRecord)).
std::vector<std::pair<uint32_t, std::vector<EffectLinkSpec>>> SampleEffectLists();

// A curve by its keys in the data's own units; the writer normalises them and
// adds the spline's second derivatives.
struct CurveSpec {
    std::vector<float> mX; // ascending
    std::vector<float> mY;
};

struct VehicleSpec {
    std::string mName;
    // Bytes of a VehicleLayout; its torque curve is written from mTorqueCurve.
    std::vector<uint8_t> mLayout;
    CurveSpec mTorqueCurve; // empty: an empty curve
    std::vector<std::pair<uint32_t, CurveSpec>> mCurves; // other curves of the block, by offset
    std::vector<float> mGearRatios;
    std::vector<float> mGearEfficiencies;
    std::vector<float> mRiredLimiter; // mph: where the limiter starts, where it has closed the throttle
    std::vector<std::pair<uint32_t, float>> mFloats; // single keyed values (COG_HEIGHT, ...)
    std::vector<std::pair<uint32_t, std::vector<float>>> mFloatArrays; // keyed arrays (ENGINE_BRAKING, ...)
    // Keyed arrays of axle pairs, front then rear (Mu0, TOE, DAMPING_COMPRESSION, ...).
    std::vector<std::pair<uint32_t, std::vector<Attrib::Gen::AxlePair>>> mPairArrays;
    // Keyed references: attribute key -> (class key, collection name).
    std::vector<std::pair<uint32_t, std::pair<uint32_t, std::string>>> mRefs;
    // Keyed curves beside the block's own (THROTTLE_SPIN_CURVE, ...).
    std::vector<std::pair<uint32_t, CurveSpec>> mKeyedCurves;
    // The forced_induction collection the block refers to; empty: none.
    std::string mForcedInduction;
};

// A keyed Curve value holding its own arrays (normalised like the block's curves).
AttribEntrySpec CurveEntry(uint32_t key, const CurveSpec& curve);

// The twelve driver_assist collections: nine aid levels by difficulty and driver style.
void AddSampleDriverAssists(VaultWriter& v);

// The two classes (keyed pvehicle, vehicle with its 652-byte block). The
// vehicle class defines vehicleFields, which a dynamic copy (an upgraded or
// tuned car) needs to take a value of its own; their types must be among the
// database's.
void AddVehicleClasses(VaultWriter& v, const std::vector<Attrib::Definition>& vehicleFields = {});
// The vehicle fields of the sample disc's database: the sample cars' keyed
// arrays and curves and the block fields that parts and sliders change.
std::vector<Attrib::Definition> SampleVehicleFields();
AttribCollectionSpec PVehicleCollectionSpec(const PVehicleSpec& desc);
// The torque curve's arrays go to v's data part, so the collection is added here.
void AddVehicleCollection(VaultWriter& v, const VehicleSpec& desc);
AttribCollectionSpec VehicleCollectionSpec(const VehicleSpec& desc);
// The classes, the vehicle "default" collection and the sample car's pair.
void AddSampleVehicles(VaultWriter& v);
// The table_data collection the chassis adds to the front weight share of a
// drag car launching in first gear, by throttle (percent).
inline constexpr uint32_t kLaunchWeightShiftTable = 0xCBFFEC3Au;
VehicleSpec SampleVehicleSpec();
// The sample car's axle-pair arrays (Mu0, TOE, CAMBER_LEFT/RIGHT, the damping
// tables). Their element type "AxlePair" must be among the database's types,
// so only the sample disc's database, which lists it, gets them.
void AddSampleAxlePairArrays(VehicleSpec& desc);
PVehicleSpec SamplePVehicleSpec();
// The sample traffic saloon ("sampletraffic" in both classes): the simple
// chassis and the engine, 1,450 kg, softer springs, front drive.
inline constexpr const char kSampleTrafficCarName[] = "sampletraffic";
VehicleSpec SampleTrafficVehicleSpec();
PVehicleSpec SampleTrafficPVehicleSpec();

// The event-sequencer engine the sample car runs (its damage sequence, tools/cars).
inline constexpr const char kSampleCarDamageEngine[] = "samplecar_damage";

// An array of Attrib::StringKey: each element's hash, its text behind the array.
AttribEntrySpec StringKeyArray(uint32_t key, const std::vector<std::string>& texts);

} // namespace kltools
