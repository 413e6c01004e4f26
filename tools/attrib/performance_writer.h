// The sample car's performance parts and tuning sliders, its high-end vehicle
// and the sample disc's rating tables (ranges per blueprint, tiers and the
// composites' merit weights), over the runtime's record layouts.
#pragma once
#include "physics/performance/performance_format.h"
#include "tools/attrib/vault_writer.h"
#include "tools/attrib/vehicle_writer.h"

#include <string>
#include <vector>

namespace kltools {

// The sample car at its best: more torque and grip, stiffer springs, lighter.
inline constexpr const char kSampleHighEndCarName[] = "samplecar_highend";
inline constexpr float kSampleHighEndClassRating = 1.0f;
// The upgrade parts of the sample car, at kit 0: car_part collections for an
// engine stage, a turbo and tyres, a car_kit for the suspension.
inline constexpr const char kSampleEngineStagePart[] = "samplecar_engine_stage1";
// The stages of the sample car's staged engine part, by kit: stock (no
// upgrade), the engine stage above, and the whole torque upgrade.
inline constexpr const char kSampleEngineStage0Physics[] = "samplecar_engine_stage0";
inline constexpr const char kSampleEngineStage2Physics[] = "samplecar_engine_stage2";
inline constexpr float kSampleEngineStage2Power = 1.0f; // TORQUE_CURVE
inline constexpr const char kSampleTurboPart[] = "samplecar_turbo";
inline constexpr const char kSampleTyresPart[] = "samplecar_tyres";
inline constexpr const char kSampleSuspensionKit[] = "samplecar_suspension";
// The stock brakes' physics: no upgrade, only the tuning ranges every sample
// car has (the ride height half way each side, the brakes whole).
inline constexpr const char kSampleStockBrakePhysics[] = "samplecar_brake_physics";
// The part-physics collections they name (same names, class part_physics).
inline constexpr float kSampleEngineStagePower = 0.5f; // TORQUE_CURVE
inline constexpr float kSampleTurboPower = 0.6f;       // INDUCTION_GAIN_REDLINE
inline constexpr float kSampleTyresPower = 0.6f;       // Mu0
inline constexpr float kSampleSuspensionPower = 0.5f;  // SPRING_RATE
inline constexpr float kSampleTurboMass = 15.0f;       // kg the turbo adds (a value modifier)
// The curve slider of the sample slider list: it deforms the torque curve.
inline constexpr const char kSampleSliderTorque[] = "tuning_torque";
// The tuning target collections (class "physics_tuning") the two sliders name:
// the springs 80 % to 120 %, the torque curve 80 % to 120 %.
inline constexpr const char kSampleSpringTarget[] = "tuning_target_springs";
inline constexpr const char kSampleTorqueTarget[] = "tuning_target_torque";
inline constexpr const char kSampleRideHeightTarget[] = "tuning_target_ride_height";
inline constexpr const char kSampleBrakeTarget[] = "tuning_target_brakes";
inline constexpr uint32_t kTuningTargetClass = stringhash32("physics_tuning");

// The record types of these classes, for VaultWriter::AddDatabase.
std::vector<AttribTypeSpec> PerformanceAttribTypes();
inline constexpr uint32_t kPerformanceClassCount = 8;
// part_physics, physics_upgrade_set, the two slider classes, the tuning
// target and the three rating classes.
void AddPerformanceClasses(VaultWriter& v);
// The sample car's entries of its pvehicle "vehicle" list after element 0:
// the stock and the high-end vehicle of each of the four blueprints.
std::vector<std::string> SampleBlueprintVehicles();
VehicleSpec SampleHighEndVehicleSpec();
// The classes, the high-end vehicle, the parts, sliders and rating tables.
// The car_part and car_kit classes come with the car part lists.
void AddSamplePerformance(VaultWriter& v);

} // namespace kltools
