// The attribute classes of the driving camera: "camera" (one per point of
// view: blend times, flags and the reaction arrays) and "ecar" (a car's
// points of view, each a reference to a camera collection). The mover reads
// them in place; the disc writer builds them from the same definitions.
#pragma once
#include "foundation/base/name_hash.h"
#include "platform/os_types.h"

#include <cstddef>

// An element of the camera attributes "Fov", "Position", "Height", "Pitch" and "Tilt".
struct CameraReactionRecord {
    s32 mType; // 0 add, 1 percent factor, 2 sum by speed; 3, 4 sum by longitudinal and lateral acceleration
    float mInputMin;     // mph for types 0-2; hundredths of the mapped acceleration for 3 and 4
    float mOutputMin[2]; // column 0 full screen, 1 split screen
    float mInputMax;
    float mOutputMax[2];
};
static_assert(sizeof(CameraReactionRecord) == 28 && offsetof(CameraReactionRecord, mInputMax) == 16);

// An element of "DirectionLock" and "DirectionDuration".
struct CameraRiredReactionRecord {
    float mRiredMin; // mph
    float mOutputMin;
    float mRiredMax; // mph
    float mOutputMax;
};
static_assert(sizeof(CameraRiredReactionRecord) == 16);

namespace Attrib::Gen {

inline constexpr u32 kCameraClass = stringhash32("camera");
inline constexpr u32 kECarClass = stringhash32("ecar");

// The fields of the camera layout the driving camera reads; the rest is not read here.
struct CameraLayout {
    u8 _unread00[0x24];
    float UpBlend;        // 0x24 seconds
    bool Snap;            // 0x28 snap when switching to or from this camera
    u8 _pad29[3];
    float EyeBlend;       // 0x2C seconds
    float LookBlend;      // 0x30 seconds
    bool LookAhead;       // 0x34 the corner look-ahead is on
    u8 _pad35[3];
    float LateralOffset;  // 0x38 metres, to the right of the car
    u8 _unread3C;
    bool Hood;            // 0x3D a hood camera
    bool KeepDriftHeight; // 0x3E
    bool SecondInside;    // 0x3F a second inside camera
    float FovBlend;       // 0x40 seconds
    s8 VerticalDamping;   // 0x44 percent
    u8 _pad45[3];
};
static_assert(sizeof(CameraLayout) == 0x48 && offsetof(CameraLayout, UpBlend) == 0x24 &&
              offsetof(CameraLayout, Snap) == 0x28 && offsetof(CameraLayout, EyeBlend) == 0x2C &&
              offsetof(CameraLayout, LookBlend) == 0x30 && offsetof(CameraLayout, LookAhead) == 0x34 &&
              offsetof(CameraLayout, LateralOffset) == 0x38 && offsetof(CameraLayout, Hood) == 0x3D &&
              offsetof(CameraLayout, KeepDriftHeight) == 0x3E && offsetof(CameraLayout, SecondInside) == 0x3F &&
              offsetof(CameraLayout, FovBlend) == 0x40 && offsetof(CameraLayout, VerticalDamping) == 0x44);

// The layout fields as the class defines them (the writer's definitions).
struct CameraLayoutField {
    const char* mName;
    const char* mType;
    u16 mOffset;
    u16 mSize;
};
inline constexpr CameraLayoutField kCameraLayoutFields[] = {
    {"UpBlend", "float", offsetof(CameraLayout, UpBlend), 4},
    {"Snap", "bool", offsetof(CameraLayout, Snap), 1},
    {"EyeBlend", "float", offsetof(CameraLayout, EyeBlend), 4},
    {"LookBlend", "float", offsetof(CameraLayout, LookBlend), 4},
    {"LookAhead", "bool", offsetof(CameraLayout, LookAhead), 1},
    {"LateralOffset", "float", offsetof(CameraLayout, LateralOffset), 4},
    {"Hood", "bool", offsetof(CameraLayout, Hood), 1},
    {"KeepDriftHeight", "bool", offsetof(CameraLayout, KeepDriftHeight), 1},
    {"SecondInside", "bool", offsetof(CameraLayout, SecondInside), 1},
    {"FovBlend", "float", offsetof(CameraLayout, FovBlend), 4},
    {"VerticalDamping", "char", offsetof(CameraLayout, VerticalDamping), 1},
};

inline constexpr const char kCameraReactionType[] = "CameraReactionRecord";
inline constexpr const char kCameraRiredReactionType[] = "CameraRiredReactionRecord";

namespace CameraKeys {
// Arrays of CameraReactionRecord.
inline constexpr u32 FOV = stringhash32("Fov");
inline constexpr u32 POSITION = stringhash32("Position");
inline constexpr u32 HEIGHT = stringhash32("Height");
inline constexpr u32 PITCH = stringhash32("Pitch");
inline constexpr u32 TILT = stringhash32("Tilt");
// Arrays of CameraRiredReactionRecord.
inline constexpr u32 DIRECTION_LOCK = stringhash32("DirectionLock");
inline constexpr u32 DIRECTION_DURATION = stringhash32("DirectionDuration");
inline constexpr u32 LOOK_YAW = 0x695FDC9Eu; // float, degrees; 0 when absent
} // namespace CameraKeys

// The ecar layout: its first field is the hood view's camera (12 bytes, a reference).
struct ECarLayout {
    u32 HoodClass;
    u32 HoodCollection;
    u32 HoodPointer; // filled when the reference is resolved
};
static_assert(sizeof(ECarLayout) == 12);

// The ecar attributes holding each point of view's camera reference.
namespace ECarKeys {
inline constexpr u32 POV_BUMPER = 0x7EC95311u;       // 0
inline constexpr u32 POV_OUTSIDE_CLOSE = 0x7C16918Bu; // 2
inline constexpr u32 POV_OUTSIDE_FAR = 0xFF75EFD9u;  // 3
inline constexpr u32 POV_4 = 0xF882A69Bu;
inline constexpr u32 POV_5_SPLIT = 0x85B50860u; // in split-screen events
inline constexpr u32 POV_5 = 0xF8E4CDD5u;
inline constexpr u32 POV_6 = 0x0EFD238Fu;
inline constexpr u32 POV_7 = 0xFBAB2C4Cu;
inline constexpr u32 POV_OUTSIDE_TUNING = 0xF02EC178u; // 8
} // namespace ECarKeys

} // namespace Attrib::Gen

namespace Attrib::Gen {

// The behaviour classes a camera collection refers to (RefSpec keys in "camera").
inline constexpr u32 kCameraNosClass = stringhash32("cameranos");
inline constexpr u32 kCameraBrakingClass = stringhash32("camerabraking");
namespace CameraKeys {
inline constexpr u32 NOS = 0x77790508u;
inline constexpr u32 BRAKING = 0x017D9064u;
} // namespace CameraKeys

struct CameraNosLayout {
    u8 _unread00[4];
    float RampOut;   // 0x04 seconds
    float RampIn;    // 0x08 seconds
    float MinSpeed;  // 0x0C mph
    float PullBack;  // 0x10 metres the eye moves back at full weight
    float FovAdd;    // 0x14 degrees
    bool Enable;     // 0x18
    u8 _pad19[3];
};
static_assert(sizeof(CameraNosLayout) == 0x1C && offsetof(CameraNosLayout, RampOut) == 0x04 &&
              offsetof(CameraNosLayout, MinSpeed) == 0x0C && offsetof(CameraNosLayout, FovAdd) == 0x14 &&
              offsetof(CameraNosLayout, Enable) == 0x18);

struct CameraBrakingLayout {
    u8 _unread00[4];
    float MinSpeed;  // 0x04 mph
    float LookDrop;  // 0x08 metres
    float EyeRise;   // 0x0C metres
    bool Enable;     // 0x10
    u8 _pad11[3];
    float Threshold; // 0x14 percent of deceleration
};
static_assert(sizeof(CameraBrakingLayout) == 0x18 && offsetof(CameraBrakingLayout, LookDrop) == 0x08 &&
              offsetof(CameraBrakingLayout, Enable) == 0x10 && offsetof(CameraBrakingLayout, Threshold) == 0x14);

} // namespace Attrib::Gen

namespace Attrib::Gen {

inline constexpr u32 kCameraDodgeClass = stringhash32("cameradodge");

struct CameraDodgeLayout {
    u8 _unread00[4];
    bool Enable;           // 0x04
    u8 _pad05[3];
    float ClosingStart;    // 0x08 mph
    float ClosingFull;     // 0x0C mph
    float MinDistance;     // 0x10 metres
    float MaxDistance;     // 0x14 metres
    float FullDistance;    // 0x18 metres: full strength at or inside this distance
};
static_assert(sizeof(CameraDodgeLayout) == 0x1C && offsetof(CameraDodgeLayout, Enable) == 0x04 &&
              offsetof(CameraDodgeLayout, ClosingStart) == 0x08 && offsetof(CameraDodgeLayout, MinDistance) == 0x10 &&
              offsetof(CameraDodgeLayout, FullDistance) == 0x18);

} // namespace Attrib::Gen

namespace Attrib::Gen {

inline constexpr u32 kCameraGearChangeClass = stringhash32("cameragearchange");
namespace CameraKeys {
inline constexpr u32 GEAR_CHANGE = 0xA1CA6812u;
} // namespace CameraKeys

// Its offset curve (a Curve, 44 bytes, read in place) spans 0x00-0x2B; the
// curve's largest key time (its x range end, at 0x04) is the effect's duration.
struct CameraGearChangeLayout {
    u8 OffsetCurve[0x2C];
    u8 _unread2C[4];
    float FadeOutSpeed; // 0x30 mph; 0 none
    bool Enable;        // 0x34
    u8 _pad35[3];
};
static_assert(sizeof(CameraGearChangeLayout) == 0x38 && offsetof(CameraGearChangeLayout, FadeOutSpeed) == 0x30 &&
              offsetof(CameraGearChangeLayout, Enable) == 0x34);
inline constexpr unsigned kCurveMaxXOffset = 0x04;

} // namespace Attrib::Gen

namespace Attrib::Gen {

inline constexpr u32 kCameraImpactClass = stringhash32("cameraimpact");
namespace CameraKeys {
inline constexpr u32 IMPACT = 0xF667285Fu;
} // namespace CameraKeys

// Two curves read in place (44 bytes each; each curve's x range end is its duration).
struct CameraImpactLayout {
    u8 HorizontalCurve[0x2C]; // 0x00 eye x by time
    u8 VerticalCurve[0x2C];   // 0x2C eye z by time
    u8 _unread58[4];
    float MinSpeed;           // 0x5C mph
    bool Enable;              // 0x60
    u8 _pad61[3];
    float Threshold;          // 0x64 strength 0..1 an impact must reach
};
static_assert(sizeof(CameraImpactLayout) == 0x68 && offsetof(CameraImpactLayout, VerticalCurve) == 0x2C &&
              offsetof(CameraImpactLayout, MinSpeed) == 0x5C && offsetof(CameraImpactLayout, Enable) == 0x60 &&
              offsetof(CameraImpactLayout, Threshold) == 0x64);

} // namespace Attrib::Gen

namespace Attrib::Gen {

inline constexpr u32 kCameraVibrationClass = stringhash32("cameravibration");
namespace CameraKeys {
inline constexpr u32 VIBRATION = 0x96A7F891u;
inline constexpr u32 DRAG_BOOST_AMPLITUDE = 0x6386A466u; // float: amplitude added at full drag boost
inline constexpr u32 DRAG_BOOST_FREQUENCY = 0xAAC44ECAu; // float: frequency factor
} // namespace CameraKeys
// The road surface's two factors (terrain amplitude, terrain frequency) of the vibration.
inline constexpr u32 kSurfaceVibrationKey = 0xF0C9E498u;

// Six curves by speed in mph (44 bytes each, read in place), an in-place
// array of two floats (8-byte header) and the scalars.
struct CameraVibrationLayout {
    u8 TerrainAmplitude[0x2C];   // 0x00
    u8 TerrainFrequency[0x2C];   // 0x2C
    u8 SpeedAmplitude[0x2C];     // 0x58
    u8 SpeedFrequency[0x2C];     // 0x84
    u8 NoiseAmplitude[0x2C];     // 0xB0 position and rotation noise
    u8 NoiseFrequency[0x2C];     // 0xDC
    u8 _unread108[4];
    u8 DamageMagnitudeHeader[8]; // 0x10C capacity, count, element size, type
    float DamageMagnitude[2];    // 0x114 by damage level 1 and 2
    float AmplitudeScale;        // 0x11C
    float RevLimitAmplitude;     // 0x120 added near the red line
    float RevLimitFrequency;     // 0x124 factor near the red line
    float NosAmplitude;          // 0x128
    float NosFrequency;          // 0x12C
    bool Enable;                 // 0x130
    u8 _pad131[7];
    float BrakingAmplitude;      // 0x138
    float BrakingFrequency;      // 0x13C
    float AccelAmplitude;        // 0x140 added at full acceleration
    float AccelFrequency;        // 0x144 approached at full acceleration
};
static_assert(sizeof(CameraVibrationLayout) == 0x148 && offsetof(CameraVibrationLayout, SpeedAmplitude) == 0x58 &&
              offsetof(CameraVibrationLayout, NoiseFrequency) == 0xDC &&
              offsetof(CameraVibrationLayout, DamageMagnitudeHeader) == 0x10C &&
              offsetof(CameraVibrationLayout, AmplitudeScale) == 0x11C && offsetof(CameraVibrationLayout, Enable) == 0x130 &&
              offsetof(CameraVibrationLayout, BrakingAmplitude) == 0x138 &&
              offsetof(CameraVibrationLayout, AccelFrequency) == 0x144);

} // namespace Attrib::Gen

namespace Attrib::Gen {

// The drift behaviour's class: only its "default" is read, never a camera's reference.
inline constexpr u32 kCameraDriftClass = stringhash32("cameradriftrace");

// Six in-place arrays of two floats (an 8-byte array header each, then the
// elements), of which element 0 is read; an empty array reads 0.
struct CameraDriftLayout {
    u8 RiredToStartBlending[0x10]; // 0x00 mph
    u8 RiredToFullBlending[0x10];  // 0x10 mph
    u8 NavTimeAhead[0x10];         // 0x20 seconds of the car's speed ahead
    u8 MaxDistanceAhead[0x10];     // 0x30 metres (the lower bound of the look-ahead)
    u8 CameraBlend[0x10];          // 0x40 0..1
    u8 BlendComponent[0x10];       // 0x50 0..1: how much of the blend follows the slip
    u8 _unread60[4];
    float HeightOffset; // 0x64 metres
    bool Enable;        // 0x68
    u8 _pad69[3];
};
static_assert(sizeof(CameraDriftLayout) == 0x6C && offsetof(CameraDriftLayout, NavTimeAhead) == 0x20 &&
              offsetof(CameraDriftLayout, BlendComponent) == 0x50 && offsetof(CameraDriftLayout, HeightOffset) == 0x64 &&
              offsetof(CameraDriftLayout, Enable) == 0x68);

// The corner look-ahead's class, "default" only and read by key; the camera
// collection's own look-ahead flag switches it on.
inline constexpr u32 kCameraCornerClass = stringhash32("cameracorner");
namespace CornerKeys {
inline constexpr u32 DISTANCES = 0x6B276105u;   // four floats, metres, even over the speed range
inline constexpr u32 SPEED_MIN = 0x81809458u;   // m/s of the first distance
inline constexpr u32 SPEED_MAX = 0xB5DF21B2u;   // m/s of the last
inline constexpr u32 ANGLE_START = 0x0D5360BAu; // degrees
inline constexpr u32 ANGLE_FULL = 0xEDDC5881u;
inline constexpr u32 YAW_SPEED_START = 0xCF0C1BF5u; // m/s
inline constexpr u32 YAW_SPEED_FULL = 0xAD422D0Au;
inline constexpr u32 MAX_YAW = 0x89006F5Au;      // degrees
inline constexpr u32 YAW_STIFFNESS = 0xA7ED5CB9u;
inline constexpr u32 MAX_YAW_RATE = 0xA975CA59u; // degrees per second
} // namespace CornerKeys

} // namespace Attrib::Gen
