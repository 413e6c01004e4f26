// A car while it exists: its own tick before the behaviours, the lights,
// launch and staging, the driver aids and driver style, the physics modes
// and the push of explosions.
#include "physics/vehicle/pvehicle.h"
#include "physics/physics_math.h"

#include "physics/car_dev_settings.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/gen_accessor.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/camera_calls.h"
#include "sim/events/vehicle_events.h"
#include "sim/iface/cause.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/input.h"
#include "sim/iface/nis.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "world/collision/collision_mgr.h"

#include <cmath>

namespace {
using UMath::Vector3;

// The three masks share no bits, so each group of lights can be switched without touching the
// others.
constexpr unsigned kHeadlights = 0x7;
constexpr unsigned kBrakeLights = 0x38;
constexpr unsigned kReverseLights = 0xC0;
constexpr float kLaunchEndRired = 26.8218f; // m/s, 60 mph
constexpr float kAIBrakeLightDelay = 0.05f; // s
// Used both for the layout check at load and for the lookup in
// RestoreDriverAidLevels_FromDatabase; the two must name the same class, or the nine bytes read
// there would go unchecked.
constexpr Attrib::Key kDriverAssistClass = 0x4B5CF5C4u;
// What a car's event sequencer hears of an explosion, and of one that damages.
constexpr u32 kExplodedStimulus = 0xAB556D39u;
constexpr u32 kExplosionDamageStimulus = 0xFFCD8A63u;

// Nine signed levels; a shorter block is refused when the file loads.
const Attrib::Gen::LayoutRequirement sDriverAssistLayout(kDriverAssistClass, PVehicle::kDriverAidCount);

// Indexed by aid type, in the same numbering as the switches in the aid methods: type 3, drift
// assist, goes up to 10.
constexpr int kMaxAidLevel[PVehicle::kDriverAidCount] = {4, 3, 3, 10, 20, 20, 3, 20, 20};

// By difficulty 0..2, then driver style 0..3.
constexpr u32 kDriverAssist[3][4] = {{0xE4422FEAu, 0x2A153FD6u, 0xB733C373u, 0x4D6AAE96u},
                                     {0x256E86BBu, 0x13DBE647u, 0x7FEFC9CFu, 0x73D98378u},
                                     {0x8892B515u, 0x4BE3D6D8u, 0x4221E309u, 0xC9F3E440u}};

// The nine behaviours leaving and entering the running mode, in this order.
const UCrc32 kModeBehaviors[] = {BEHAVIOR_MECHANIC_DRAW,   BEHAVIOR_MECHANIC_SUSPENSION,   BEHAVIOR_MECHANIC_ENGINE,
                                 BEHAVIOR_MECHANIC_RIGIDBODY, BEHAVIOR_MECHANIC_EFFECTS, BEHAVIOR_MECHANIC_RESET,
                                 BEHAVIOR_MECHANIC_AUDIO,  BEHAVIOR_MECHANIC_DAMAGE,       BEHAVIOR_MECHANIC_DAMAGEPHYSICS};


} // namespace

// Returns 0 for a difficulty or style outside the table, which the caller takes as having no
// database entry. Difficulty 1 with style 2 picks the third key of the second row.
u32 PVehicle::DriverAssistKey(int difficulty, int style) {
    if (difficulty < 0 || difficulty > 2 || style < 0 || style > 3) return 0;
    return kDriverAssist[difficulty][style];
}

// Brings the car's own readings up to date for the tick. The velocities are refreshed before the
// switch because modes 1 and 2 may copy mAbsoluteSpeed into the speedometer.
void PVehicle::OnTaskSimulate(float dT) {
    // Nothing draws cars in physics: without a renderable both screen times stay 0.
    mOffscreenTime = mOnscreenTime = 0.0f;
    // Comes first so that the chassis and gearbox below are looked up after pending overrides have
    // been committed.
    CommitBehaviorOverrides();
    if (mPhysicsMode != 0) {
        UpdateLocalVelocities();
        CheckOffWorld();
    }
    const IChassis* chassis = Face<IChassis>();
    switch (mPhysicsMode) {
    case 1: {
        // Evaluated on each tick, so the suspension resumes once the wreck is no longer asleep.
        // CheckOffWorld has already run by now and goes by the pause state from before this line.
        if (const ICollisionBody* collision = Face<ICollisionBody>())
            PauseBehavior(BEHAVIOR_MECHANIC_SUSPENSION, collision->IsSleeping() && IsDestroyed());
        const ITransmission* gearbox = Face<ITransmission>();
        // While a gear change is under way neither branch writes, and the speedometer holds its
        // last reading.
        if (gearbox == nullptr) mSpeedometer = mAbsoluteSpeed;
        else if (!gearbox->IsGearChanging()) mSpeedometer = gearbox->GetSpeedometer();
        if (chassis != nullptr) {
            const int down = int(chassis->GetNumWheelsOnGround());
            // mWheelsOnGround still holds the previous tick's count here, so the event fires once,
            // on the step from some wheels down to none. Storing the new count first would silence
            // it.
            if (down == 0 && mWheelsOnGround != 0 && mDriverClass == 0) EPlayerAirborne::Fire(GetInstanceHandle());
            mWheelsOnGround = down;
        }
        // A car without a chassis counts as airborne, and its air time keeps growing.
        if (chassis == nullptr || mWheelsOnGround == 0) mAirTime += dT;
        else mAirTime = 0.0f;
        // Staging and the running launch exclude each other: the launch timer stands still until
        // staging ends. It also waits during gear changes, so shifting does not use up the launch.
        if (mStaging) {
            DoStaging(dT);
        } else if (mLaunch.mTime > 0.0f && gearbox != nullptr) {
            if (!gearbox->IsGearChanging()) mLaunch.Tick(dT);
            if (GetRired() > kLaunchEndRired) mLaunch.Clear();
        }
        break;
    }
    case 2:
        mAirTime = 0.0f;
        // This mode does not ask for ground contact: all wheels count as down.
        mWheelsOnGround = chassis != nullptr ? int(chassis->GetNumWheels()) : 0;
        mSpeedometer = mAbsoluteSpeed;
        break;
    default:
        mWheelsOnGround = 0;
        mAirTime = 0.0f;
        mSpeedometer = 0.0f;
        break;
    }
}

// Derives local velocity, slip angle and signed speed from the rigid body. With no body or no
// collision body all of them become zero, so no stale speed is left behind.
void PVehicle::UpdateLocalVelocities() {
    const IRigidBody* body = GetRigidBody();
    if (body == nullptr || Face<ICollisionBody>() == nullptr) {
        mLocalVelocity = Vector3{0.0f, 0.0f, 0.0f};
        mSlipAngle = mSpeed = mAbsoluteSpeed = 0.0f;
        return;
    }
    const Vector3& v = body->GetLinearVelocity();
    mLocalVelocity = v;
    body->ConvertWorldToLocal(mLocalVelocity, false);
    // The factor is 1/(2*pi), so the angle is in turns. Taking the absolute value of z keeps it
    // within a quarter turn either way and the same in reverse: x = 5 and z = -5 give 0.125, an
    // eighth of a turn.
    mSlipAngle = std::atan2(mLocalVelocity.x, std::fabs(mLocalVelocity.z)) * 0.15915494f;
    Vector3 forward;
    body->GetForwardVector(forward);
    // The sign comes from the nose direction: moving against it makes mSpeed negative, while
    // mAbsoluteSpeed drops the sign.
    mSpeed = PhysicsMath::Dot(forward, v) < 0.0f ? -body->GetRired() : body->GetRired();
    mAbsoluteSpeed = std::fabs(mSpeed);
}

// Uses the wheels while the suspension runs. If it is paused or absent, a world height query at
// the car's position decides instead.
void PVehicle::CheckOffWorld() {
    const Behavior* suspension = FindBehavior(BEHAVIOR_MECHANIC_SUSPENSION);
    if (suspension != nullptr && !suspension->IsPaused()) {
        // The body's own ground position is not offered by its collision
        // body, so the wheels decide.
        const IChassis* chassis = Face<IChassis>();
        if (chassis == nullptr) {
            mOffWorld = true;
            return;
        }
        unsigned lost = 0;
        for (unsigned i = 0; i < chassis->GetNumWheels(); ++i)
            lost += chassis->GetWheelRoadSurface(i).GetConstCollection() == SimSurface::mNullSpec ? 1u : 0u;
        // One wheel over nothing is tolerated; from the second on the car counts as off the world.
        mOffWorld = lost >= 2;
        return;
    }
    float height = 0.0f;
    // Only whether ground was found matters; the height itself is not used.
    mOffWorld = !WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(GetPosition(), height, nullptr);
}

// Sets the light groups anew on each run from input, AI and gearbox. Headlights are only switched
// on here, and only while no INIS instance exists.
void PVehicle::OnTaskFX(float dT) {
    if (!UTL::Singleton<INIS>::Exists()) GlareOn(kHeadlights);
    const IInput* input = Face<IInput>();
    // A staging car shows its brake lights even with the pedal up.
    bool braking = (input != nullptr && input->GetControlBrake() > 0.8f) || mStaging;
    if (const IVehicleAI* ai = Face<IVehicleAI>(); ai != nullptr && ai->GetForceBrakeLightsOn()) braking = true;
    if (GetPlayer() == nullptr) {
        // Other drivers' lights wait out a dab of the brakes.
        mBrakeLightTimer = braking ? mBrakeLightTimer + dT : 0.0f;
        braking = mBrakeLightTimer > kAIBrakeLightDelay;
    }
    if (braking) GlareOn(kBrakeLights);
    else GlareOff(kBrakeLights);
    const ITransmission* gearbox = Face<ITransmission>();
    if (gearbox != nullptr && gearbox->IsReversing()) GlareOn(kReverseLights);
    else GlareOff(kReverseLights);
}

void PVehicle::SetStaging(bool staging) {
    // A repeated call with the same value does nothing, so it cannot stop a car a second time.
    if (staging == mStaging) return;
    mStaging = staging;
    if (staging) SetRired(0.0f);
}

void PVehicle::SetDragStaging(bool staging) {
    if (staging == mDragStaging) return;
    mDragStaging = staging;
    if (staging) SetRired(0.0f);
    IInput* input = Face<IInput>();
    const bool manual = input != nullptr && input->IsManualClutch();
    // The clutch control is held at 1 for the shift and put back to 0 after it. The flag is true
    // only with an input present, so both calls have a valid pointer.
    if (manual) input->SetControlClutch(1.0f);
    if (ITransmission* gearbox = Face<ITransmission>()) gearbox->Shift(staging ? G_FIRST : G_NEUTRAL);
    if (manual) input->SetControlClutch(0.0f);
}

// Rates the engine speed for the coming launch. Launch reads the rating later, so it has to be
// current when staging ends.
void PVehicle::DoStaging(float) {
    // A launch already running keeps the rating it started with.
    if (mLaunch.mTime > 0.0f) return;
    // Cleared before the checks, so revs that drift out of the range lose the rating at once.
    mLaunch.mRating = 0.0f;
    const IRaceEngine* race = Face<IRaceEngine>();
    const IEngine* engine = Face<IEngine>();
    if (race == nullptr || engine == nullptr) return;
    float range = 0.0f;
    const float target = race->GetPerfectLaunchRange(range);
    if (range <= 0.0f || target <= 0.0f) return;
    const float e = engine->GetRPM() - target;
    // The rating runs from just above 0.5 to just below 1 across the range. With a target of 5000,
    // a range of 400 and 5100 rpm it is 0.5 + 0.5 * 100 / 400 = 0.625; exactly on target it stays
    // 0.
    if (e > 0.0f && e < range) mLaunch.mRating = 0.5f + 0.5f * e / range;
}

// Starts the launch timer from the rating left by DoStaging. A running launch is not restarted, an
// unrated one does not start, and driver classes other than 0 have their launch data cleared.
void PVehicle::Launch() {
    if (Face<IEngine>() == nullptr || mLaunch.mTime > 0.0f) return;
    if (mDriverClass != 0) {
        mLaunch.Clear();
        return;
    }
    if (mLaunch.mRating > 0.0f) mLaunch.mTime = kLaunchWindow;
}

// Takes elevation and heading in degrees, with heading measured from the car's present nose
// direction. Without a body or collision body only the SetRired call is made.
void PVehicle::SetVelocity(float speed, float elevation, float heading) {
    SetRired(speed);
    IRigidBody* body = GetRigidBody();
    if (body == nullptr || Face<ICollisionBody>() == nullptr) return;
    constexpr float kDeg = 6.2831855f / 360.0f;
    Vector3 forward;
    body->GetForwardVector(forward);
    // The clamp keeps rounding from pushing the argument outside -1..1, where acos returns NaN.
    // acos covers only 0 to 180 degrees, so the sign of z supplies the other half.
    float current = 360.0f * std::acos(UMath::Clamp(forward.x, -1.0f, 1.0f)) / 6.2831855f;
    if (forward.z < 0.0f) current = -current;
    // A nose along +z gives current = 90. Heading 0 then keeps a at 90 degrees and the velocity
    // along +z; heading 90 makes a = 0 and turns it to +x.
    const float a = (current - heading) * kDeg;
    const float e = elevation * kDeg;
    body->SetLinearVelocity(
        Vector3{speed * std::cos(e) * std::cos(a), speed * std::sin(e), speed * std::cos(e) * std::sin(a)});
    // Refreshes speed and slip now, so that readers do not see the old values until the next tick.
    UpdateLocalVelocities();
}

// Blends the nose direction with the direction of travel. At rest the nose decides, from a speed
// of 1 the travel direction alone, and at 0.25 the mix is three quarters nose. Without a body the
// output is left as it was.
void PVehicle::ComputeHeading(UMath::Vector3* out) {
    const IRigidBody* body = GetRigidBody();
    if (out == nullptr || body == nullptr) return;
    const float t = UMath::Clamp(body->GetRired(), 0.0f, 1.0f);
    Vector3 forward;
    body->GetForwardVector(forward);
    Vector3 v = body->GetLinearVelocity();
    // Near standstill the velocity has no usable direction, so it is not normalized; its weight is
    // then at most 0.01.
    if (body->GetRired() > 0.01f) UMath::Normalize(v);
    Vector3 h{forward.x * (1.0f - t) + v.x * t, forward.y * (1.0f - t) + v.y * t, forward.z * (1.0f - t) + v.z * t};
    UMath::Normalize(h);
    *out = h;
}

// Each bit is a separate hold, and ForceStopOff clears only the bits it is given: after On(1) and
// On(2), Off(1) leaves 2 set. Both calls also clear the current input.
void PVehicle::ForceStopOn(char mask) {
    mForceStop = u8(mForceStop | u8(mask));
    if (IInput* input = Face<IInput>()) input->ClearInput();
}

void PVehicle::ForceStopOff(char mask) {
    mForceStop = u8(mForceStop & ~u8(mask));
    if (IInput* input = Face<IInput>()) input->ClearInput();
}

// ---------------------------------------------------------------- driver aids

void PVehicle::SetDriverAidLevel(int type, int level, bool keep) {
    if (type < 0 || type >= kDriverAidCount) return;
    // A kept level is stored before the behaviour is looked up, so it survives a missing engine or
    // chassis and can be applied later by RestoreDriverAidLevel. It is stored as a signed byte.
    if (keep) {
        mDriverAidLevels[type] = s8(level);
        // Marks the aid as set before the first restore, so that the database does not overwrite
        // it.
        if (!mAidsRestored) mAidsSetEarly = u16(mAidsSetEarly | (1u << type));
    }
    if (type == 0) {
        if (IEngine* engine = Face<IEngine>()) engine->SetTractionControlLevel(level);
        return;
    }
    IChassis* chassis = Face<IChassis>();
    if (chassis == nullptr) return;
    switch (type) {
    case 1: chassis->SetAntiBrakeLockLevel(level); break;
    case 2: chassis->SetStabilityManagementLevel(level); break;
    case 3: chassis->SetDriftAssistLevel(level); break;
    case 4: chassis->SetDriftGlueToRoadLevel(level); break;
    case 5: chassis->SetDriftDynamicBrakeLevel(level); break;
    case 6: chassis->SetDriftRiredControlLevel(level); break;
    case 7: chassis->SetRacelineAssistLevel(level); break;
    // The range check above leaves only type 8 for the default branch.
    default: chassis->SetBrakingAssistLevel(level); break;
    }
}

// Reads the live value from the engine or chassis, not the stored one. A missing behaviour reads
// as 0 and an unknown type as -1.
int PVehicle::GetDriverAidLevel(int type) const {
    if (type < 0 || type >= kDriverAidCount) return -1;
    if (type == 0) {
        const IEngine* engine = Face<IEngine>();
        return engine != nullptr ? engine->GetTractionControlLevel() : 0;
    }
    const IChassis* chassis = Face<IChassis>();
    if (chassis == nullptr) return 0;
    switch (type) {
    case 1: return chassis->GetAntiBrakeLockLevel();
    case 2: return chassis->GetStabilityManagementLevel();
    case 3: return chassis->GetDriftAssistLevel();
    case 4: return chassis->GetDriftGlueToRoadLevel();
    case 5: return chassis->GetDriftDynamicBrakeLevel();
    case 6: return chassis->GetDriftRiredControlLevel();
    case 7: return chassis->GetRacelineAssistLevel();
    default: return chassis->GetBrakingAssistLevel();
    }
}

bool PVehicle::IsDriverAidOn(int type) const {
    if (type < 0 || type >= kDriverAidCount) return false;
    if (type == 0) {
        const IEngine* engine = Face<IEngine>();
        return engine != nullptr && engine->IsTractionControlOn();
    }
    const IChassis* chassis = Face<IChassis>();
    if (chassis == nullptr) return false;
    switch (type) {
    case 1: return chassis->IsAntiBrakeLockOn();
    case 2: return chassis->IsStabilityManagementOn();
    case 3: return chassis->IsDriftAsssistOn();
    case 4: return chassis->IsDriftGlueToRoadOn();
    case 5: return chassis->IsDriftDynamicBrakeOn();
    case 6: return chassis->IsDriftRiredControlOn();
    case 7: return chassis->IsRacelineAssistOn();
    default: return chassis->IsBrakingAssistOn();
    }
}

int PVehicle::GetDriverAidMaxLevel(int type) const {
    return type >= 0 && type < kDriverAidCount ? kMaxAidLevel[type] : -1;
}

void PVehicle::RestoreDriverAidLevel(int type) {
    // Passes keep as false, since the level comes from the store and applying it again must not
    // mark the aid as set early.
    if (type >= 0 && type < kDriverAidCount) SetDriverAidLevel(type, mDriverAidLevels[type], false);
}

void PVehicle::RestoreDriverAidLevels_All() {
    for (int type = 0; type < kDriverAidCount; ++type) RestoreDriverAidLevel(type);
}

// Loads the levels for the difficulty and driver style and stores them as the car's own. Each exit
// goes through ApplySkipFEDriverAids, so those levels apply even when the database has no entry.
void PVehicle::RestoreDriverAidLevels_FromDatabase() {
    const IInput* input = Face<IInput>();
    const int difficulty = input != nullptr ? input->GetDifficultySetting() : 0;
    const u32 key = DriverAssistKey(difficulty, mDriverStyle);
    if (key == 0) return ApplySkipFEDriverAids();
    const Attrib::Collection* c = Attrib::FindCollection(kDriverAssistClass, key);
    if (c == nullptr) return ApplySkipFEDriverAids();
    const Attrib::Instance assist(c, 0);
    // The byte order is not the order of the aid types: type 8 reads byte 7, type 7 byte 1 and
    // type 1 byte 8. Keep the pairs in the set calls as they are.
    const s8* b = static_cast<const s8*>(assist.GetLayoutPointer());
    if (b == nullptr) return ApplySkipFEDriverAids();
    // These three settings act as switches: when one is off, or there is no input, its aid gets
    // level 0 whatever the database holds.
    const bool tc = input != nullptr && input->GetTractionControlSetting() != 0;
    const bool abs = input != nullptr && input->GetABSSetting() != 0;
    const bool sm = input != nullptr && input->GetStabilityManagmentSetting() != 0;
    // Before the first task run the database fills in only the aids nobody
    // has set yet: set earlier, they are what the car is meant to run with.
    const unsigned held = mAidsRestored ? 0u : mAidsSetEarly;
    auto set = [&](int type, int level) {
        // If type 3 was set early, bit 3 (value 8) is up in held and the database's drift assist
        // level is passed over.
        if ((held & (1u << type)) == 0) SetDriverAidLevel(type, level, true);
    };
    set(0, tc ? b[0] : 0);
    set(1, abs ? b[8] : 0);
    set(2, sm ? b[2] : 0);
    set(8, b[7]);
    set(7, b[1]);
    set(3, b[3]);
    set(4, b[5]);
    set(5, b[6]);
    set(6, b[4]);
    // The skip-fe start's own levels outlast every restore from the database
    // (the first task run restores too), or they would last until that run.
    ApplySkipFEDriverAids();
}

void PVehicle::SetDriverStyle(int style) {
    // The flag lets the first call through even if the style equals the initial value. Later calls
    // with the same style only apply the stored levels again.
    if (mDriverStyleSet && style == mDriverStyle) {
        RestoreDriverAidLevels_All();
        return;
    }
    mDriverStyle = style;
    mDriverStyleSet = true;
    // Precedes the lookups below, so the style, the engine match and the aid levels go to the
    // behaviours present after the reload.
    ReloadBehaviors();
    if (IVehicleAI* ai = Face<IVehicleAI>()) ai->SetDriverStyle(style);
    if (style == 0)
        if (IEngine* engine = Face<IEngine>()) engine->MatchRired(mLocalVelocity.z);
    RestoreDriverAidLevels_FromDatabase();
}

void PVehicle::ApplySkipFEDriverAids() {
    // Applies only to driver class 0, and only while the skip-fe flag is set.
    if (sSkipFE == nullptr || *sSkipFE == 0 || mDriverClass != 0) return;
    const int levels[][2] = {{0, SkipFETractionControlLevel}, {1, SkipFEAntiLockBrakesLevel},
                             {2, SkipFEStabilityControlLevel}, {3, SkipFEDriftAssistLevel},
                             {7, SkipFERacelineAssistLevel},   {8, SkipFEBrakingAssistLevel}};
    // A negative level means that the aid is left as it is; 0 is a real level and gets set.
    for (const auto& l : levels)
        if (l[1] >= 0) SetDriverAidLevel(l[0], l[1], true);
}

// ---------------------------------------------------------------- physics modes

void PVehicle::SetPhysicsMode(int mode) {
    // OnEndMode runs while mPhysicsMode still holds the old mode, OnBeginMode once it holds the
    // new one.
    if (mode != mPhysicsMode) {
        OnEndMode(mPhysicsMode);
        mPhysicsMode = mode;
        OnBeginMode(mode);
    }
    // Outside the check above, so a trailer whose mode differs is brought into line even when the
    // car's own mode does not change.
    if (IArticulatedVehicle* hitch = Face<IArticulatedVehicle>())
        if (IVehicle* trailer = hitch->GetTrailer()) trailer->SetPhysicsMode(mode);
}

// The counterpart of OnEndMode: what one mode sets up on entry, the other method undoes on
// leaving. Mode 2 has no steps in either.
void PVehicle::OnBeginMode(int mode) {
    ICollisionBody* collision = Face<ICollisionBody>();
    if (mode == 0) {
        UpdateListing();
        if (collision != nullptr) collision->DisableTriggering();
        Reset();
    } else if (mode == 1) {
        if (collision != nullptr) collision->EnableModeling();
        SetCameraAvoidable(true);
        // The AI mechanic is not in this list, so mode changes neither pause nor resume it.
        for (const UCrc32& mechanic : kModeBehaviors) PauseBehavior(mechanic, false);
    }
}

// A simulated car is a body the cameras keep out of.
void PVehicle::SetCameraAvoidable(bool on) {
    IRigidBody* body = Face<IRigidBody>();
    // The body pointer is what is registered with the cameras, so without a body there is nothing
    // to add or remove.
    if (body == nullptr) return;
    Sim::Call(on ? Sim::gCameraCalls.mAddAvoidable : Sim::gCameraCalls.mRemoveAvoidable, body);
}

void PVehicle::OnEndMode(int mode) {
    ICollisionBody* collision = Face<ICollisionBody>();
    if (mode == 0) {
        if (collision != nullptr) collision->EnableTriggering();
        Reset();
        UpdateListing();
    } else if (mode == 1) {
        if (collision != nullptr) collision->DisableModeling();
        SetCameraAvoidable(false);
        for (const UCrc32& mechanic : kModeBehaviors) PauseBehavior(mechanic, true);
    }
}

void PVehicle::Reset() {
    PhysicsObject::Reset();
    // With the wheel count at 0, the next tick cannot mistake a reset for a take-off and fire the
    // airborne event.
    mWheelsOnGround = 0;
    mAirTime = 0.0f;
    mBrakeLightTimer = 0.0f;
}

// ---------------------------------------------------------------- explosions

bool PVehicle::OnExplosion(const UMath::Vector3& normal, const UMath::Vector3& point, float dT,
                           IExplosion* explosion) {
    // False means that the explosion does not concern this car; true means it was handled, even if
    // no push was needed.
    if (explosion == nullptr) return false;
    const unsigned targets = explosion->GetTargets();
    // Bit 0x2 is required for each car and bit 0x4 as well for one with a player: targets of 0x2
    // reach only cars without a player, 0x6 reaches both.
    if ((targets & 0x2u) == 0) return false;
    if (GetPlayer() != nullptr && (targets & 0x4u) == 0) return false;
    // A car that already has a cause keeps it; only one without is reported to the explosion's
    // cause.
    if (GetCausality() == nullptr && explosion->GetCausality() != nullptr)
        if (ICause* cause = ICause::FindInstance(explosion->GetCausality())) cause->OnCausedExplosion(explosion, this);
    IRigidBody* body = GetRigidBody();
    // dT is a divisor below. This exit also skips the stimuli.
    if (body == nullptr || dT <= 0.0f) return true;
    const float mass = body->GetMass();
    // Heavier cars are pushed to a lower speed: 800 mass units take on the full expansion value,
    // 1600 half of it.
    const float target = 800.0f / mass * explosion->GetExpansionRired();
    Vector3 velocity;
    body->GetPointVelocity(point, velocity);
    const float u = PhysicsMath::Dot(velocity, normal);
    // Only ever a push up to the blast's speed: a faster point keeps its speed.
    if (u < target) {
        // The force that makes up the missing speed within one step. For mass 1600, target 10, u =
        // 4 and dT = 0.02 it is 6 * 1600 / 0.02 = 480000.
        const float k = (target - u) * mass / dT;
        body->ResolveForce(Vector3{normal.x * k, normal.y * k, normal.z * k}, point);
    }
    // The sequencer hears of the explosion even when the point was already fast enough to get no
    // push.
    if (EventSequencer::Engine* sequencer = GetEventSequencer()) {
        sequencer->ProcessStimulus(EventSys::Hash32(kExplodedStimulus), Sim::GetTime(), nullptr, EventSequencer::QueueMode(2));
        if (explosion->HasDamage())
            sequencer->ProcessStimulus(EventSys::Hash32(kExplosionDamageStimulus), Sim::GetTime(), nullptr, EventSequencer::QueueMode(2));
    }
    return true;
}
