// The attribute records the car renderer reads: the ecar class and the keys
// of its attributes, and the pvehicle attribute that names a car's ecar
// record by blueprint type. Shared by the render state and the tools' writers.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

namespace CarRenderAttrib {

inline constexpr u32 kECarClass = stringhash32("ecar");
inline constexpr u32 kPVehicleClass = 0x4A97EC8Fu;
inline constexpr u32 kPVehicleECar = 0xA5B543B7u; // pvehicle's "ecar": references, one per blueprint type

// ecar attributes, all arrays.
inline constexpr u32 kTireOffsets = stringhash32("TireOffsets");                 // 4 x (x, y, z, tyre radius), m
inline constexpr u32 kKitWheelOffsetFront = stringhash32("KitWheelOffsetFront"); // signed byte per kit art index, mm
inline constexpr u32 kKitWheelOffsetRear = stringhash32("KitWheelOffsetRear");
inline constexpr u32 kCamberFront = stringhash32("CamberFront"); // float, degrees / 7
inline constexpr u32 kCamberRear = stringhash32("CamberRear");
inline constexpr u32 kWheelSize = 0x8F952090u;     // float per wheel
inline constexpr u32 kKitWheelSizes = 0x7CE83504u; // (front, rear) float pair per kit art index
// The drawn car's animation (CarAnim::Params), one float each; missing: 0, that motion off.
inline constexpr u32 kMaxTireSteer = stringhash32("MaxTireSteer");             // degrees: the front wheels' drawn lock
inline constexpr u32 kSteerRired = stringhash32("SteerRired");                 // degrees/s the drawn front wheels turn at
inline constexpr u32 kWheelHopScale = stringhash32("WheelHopScale");           // factor, squared
inline constexpr u32 kRoadNoise = stringhash32("RoadNoise");                   // factor
inline constexpr u32 kShiftAngle = stringhash32("ShiftAngle");                 // degrees
inline constexpr u32 kShiftRired = stringhash32("ShiftRired");                 // degrees/s
inline constexpr u32 kEngineRev = stringhash32("EngineRev");                   // factor
inline constexpr u32 kEngineRevRired = stringhash32("EngineRevRired");         // degrees/s
inline constexpr u32 kEngineVibrationMax = stringhash32("EngineVibrationMax"); // degrees
inline constexpr u32 kEngineVibrationMin = stringhash32("EngineVibrationMin"); // degrees
// The glass bursts' emitter groups, references to emittergroup collections:
// the rear window's, the two a side window fires, and the lights' glass.
inline constexpr u32 kRearWindowGlassEffect = 0x32128A63u;
inline constexpr u32 kSideWindowGlassEffectB = 0x64F5C09Bu;
inline constexpr u32 kSideWindowGlassEffectC = 0xE311ACD3u;
inline constexpr u32 kLightGlassEffect = 0x925D4FFAu;

// The markers the glass bursts leave from, by their keys (a model's position
// markers named so become the car effect positions 13 to 17, 19 and 20).
inline constexpr u32 kRearWindowMarker = 0x3A1F611Au;
inline constexpr u32 kLeftWindowMarkers[2] = {0xF42535C3u, 0xED6C14E4u};
inline constexpr u32 kRightWindowMarkers[2] = {0x793AB5B6u, 0x9B5D78F7u};
inline constexpr u32 kHeadlightGlassMarkers[2] = {0x8DEADF46u, 0x4BB58F99u}; // left, right

} // namespace CarRenderAttrib
