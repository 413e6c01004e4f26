// What a drawn car's tyres leave behind and throw up: each wheel's tyre state
// follows its contact with the ground, picks the surface's effects for the
// conditions (normal, rain, blown tyre, driver style), lays skid marks, runs
// four particle effects ramped from the slip values and blows the wheel-well
// air that pushes particles about. CarTires holds the four of a car.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/assets/skid_marks.h"
#include "render/effects/particle_cloud.h"
#include "sim/sim/sim_surface.h"
#include "world/collision/world_collider.h"

class ZorbEffect;
namespace RenderConn {
class Pkt_Car_Service;
}

namespace CarEffects {

// Settings of the tyre effects.
extern bool Tweak_DoFXSlip, Tweak_DoFXSlide, Tweak_DoFXSmoke, Tweak_DoFXDrive;
extern float Tweak_MaxTimeSlippingToEmitSmoke; // s
extern bool SkipFEDisableSmoke;
extern bool NISSmokeOverride; // a cinematic dictates the tyre smoke

inline constexpr u32 kDefaultGroupKey = 0xEEC2271Au; // stringhash32("default")
inline constexpr u32 kSurfaceEffectFlags = 0x40000000u;
inline constexpr unsigned kSkidDecalOffset = SimSurface::kSkidDecalIndexOffset; // -1: no marks

// simsurface array attributes of TireEffectRecord.
inline constexpr u32 kTireSlipEffects = stringhash32("TireSlipEffects");
inline constexpr u32 kTireSlideEffects = stringhash32("TireSlideEffects");
inline constexpr u32 kTireDriveEffects = stringhash32("TireDriveEffects");
inline constexpr u32 kTireSmokeEffects = stringhash32("TireSmokeEffects");
inline constexpr u32 kTireEffectRecordType = stringhash32("TireEffectRecord");
// ecar arrays: skid width per wheel, slip and skid effect scales per axle.
inline constexpr u32 kTireSkidWidth = stringhash32("TireSkidWidth");
inline constexpr u32 kSlipFX = stringhash32("SlipFX");
inline constexpr u32 kSkidFX = stringhash32("SkidFX");

enum TireCondition : u32 { CONDITION_NORMAL = 0, CONDITION_RAIN = 1, CONDITION_BLOWN = 2, CONDITION_STYLE2 = 3, CONDITION_STYLE1 = 4 };

// 36 bytes as the vault stores it: the group references' second words are their keys.
struct TireEffectRecord {
    u32 mCondition;
    u32 mGroupClass, mGroupKey, mGroupPtr;
    u32 mReducedClass, mReducedKey, mReducedPtr;
    float mRampMin, mRampMax;
};
static_assert(sizeof(TireEffectRecord) == 36);

// The condition whose records a tyre uses.
u32 ChooseCondition(int driverStyle, bool blown, bool inRain, bool smokeOverride);
// A slip angle past 90 degrees (the car going backwards) folded back toward 0.
float FoldSlipAngle(float alpha);
// max(l x s^(2(1 - l)), g): l the load factor, s the slide factor, g the slip term.
float SkidIntensity(float load, float totalLoad, float slipRatio, float toleratedSlip, float slipAngle, float low,
                    float high);
// The smoke timer after dt: it grows with slip and falls without, within 0..the maximum.
float UpdateSmokeTimer(float timer, float slipRatio, float dt);

namespace SurfaceEffects {

class Effect {
public:
    Effect() = default;
    virtual ~Effect() { ReleaseFX(); }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    bool CreateFX(const bMatrix4& where);
    void ReleaseFX();
    void UpdateEffect(const bVector3* velocity, const bMatrix4* orientation, const bVector3* position, float intensity,
                      float dt);

    u32 mKey = 0;                 // the emitter group wanted
    ZorbEffect* mEffect = nullptr; // running, or null
    u32 mEffectKey = 0;           // the group mEffect was made from
};

class RampedEffect : public Effect {
public:
    void Set(u32 groupKey, float rampMin, float rampMax) { mKey = groupKey, mRampMin = rampMin, mRampMax = rampMax; }
    float Intensity(float v) const;
    float mRampMin = 0.0f, mRampMax = 1.0f;
};

} // namespace SurfaceEffects

class TireState : public bTNode<TireState> {
public:
    static constexpr float kWellRadius = 0.13f;
    static constexpr int kWellPoints = 8;

    TireState();
    ~TireState();
    TireState(const TireState&) = delete;
    TireState& operator=(const TireState&) = delete;

    void UpdateWorld(const WCollider* collider, bool inRain, bool blown, int driverStyle, int driverClass,
                     const SimSurface& surface);
    void SetSurface(const SimSurface& surface, bool reduced);
    void DoSkids(const bVector3* displacement, float intensity, float width, const bMatrix4* wheelWorld);
    void DoFX(float slip, float slide, float smokeTime, float dt, const bVector3* velocity,
              const bVector3* rollDirection, const bMatrix4* body);
    void UpdateWheelWellForces(float spin, float dt, const bMatrix4* wheel, const bMatrix4* body);
    void KillFX();
    void KillSkids() { mSkidMaker.MakeNoSkid(); }
    int SkidDecalIndex() const; // of the surface under the tyre; -1 for none

    bVector4 mLastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    WWorldPos mWorldPos{0.025f};
    SkidMaker mSkidMaker;
    bVector4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    bVector4 mGroundPoint{0.0f, 0.0f, 0.0f, 1.0f};
    float mSpinAngle = 0.0f;
    u8 mInRain = 0, mBlown = 0;
    int mDriverStyle = 0;
    u8 mSmokeOverridden = 0;
    SimSurface mSurface;
    SurfaceEffects::RampedEffect mSlip, mSlide, mDrive, mSmoke;
    const bVector4* mWellProfile = nullptr; // 8 points of the car's outline
    WheelWellForceField mWheelWell{kWellPoints, kWellRadius};
    // Tests stand in for the ground: set, the face search is skipped and the
    // ground lies flat at this height with the given face-found state.
    bool mFlatGroundForTests = false;
    float mGroundHeightForTests = 0.0f;
    bool mGroundFoundForTests = true;

    bool OnRoadFace() const { return mFlatGroundForTests ? mGroundFoundForTests : mWorldPos.OnValidFace(); }
    float GroundHeight(const bVector3& simPoint) const;
};

extern bList gTireStateList;
// Every tyre ends its mark, then every skid set goes.
void KillSkidsOnRaceRestart();

// The four tyre states of a car and what the car connection keeps for them.
class CarTires {
public:
    static constexpr float kWheelWellHeightScale = 1.2f;

    struct Frame {
        float mDt = 0.0f;
        bool mDetail = true;   // the car is within 80 m of a view
        bool mInRain = false;
        const bMatrix4* mBody = nullptr;       // render matrix of the body
        const bMatrix4* mWheels = nullptr;     // 4 wheel matrices relative to the body
        const bVector4* mTireOffsets = nullptr; // 4 wheel centres relative to the body
        const WCollider* mCollider = nullptr;
    };

    explicit CarTires(float frontRadius);
    // The car's ecar record: skid widths per wheel, slip and skid effect scales per axle (kept when missing).
    void ReadAttributes(const Attrib::Collection* ecar);
    void Update(const Frame& f, const RenderConn::Pkt_Car_Service& packet);
    // The car is hidden: every tyre's particles and marks end.
    void Kill();
    void SetSmokeOverride(float front, float rear);

    TireState mTires[4];
    float mSlipTime[4] = {};
    float mSmokeOverride[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    bVector4 mWheelWellProfile[TireState::kWellPoints];
    float mLastSkidIntensity[4] = {};
    float mSkidWidth[4] = {0.25f, 0.25f, 0.25f, 0.25f}; // TireSkidWidth, m
    float mSlipFX[2] = {1.0f, 1.0f};
    float mSkidFX[2] = {1.0f, 1.0f};
};

} // namespace CarEffects
