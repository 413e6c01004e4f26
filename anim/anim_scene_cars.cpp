// Animated cars of a cinematic scene: the table of car slots, their body and
// control controllers from the "%sZPM_Car%d" clips, the placement of each car
// on the animated path and the ground, and the hand-back with a velocity.
#include "anim/anim_scene.h"

#include "anim/anim_scene_internal.h"
#include "anim/skeleton/anim_skeleton.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/coord_sys.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Drives scene cars from animation clips. SetCarAnimationPositions fills this shared slot table
// from the cars the scene names, and CreateCarAnimationControllers then gives each filled slot its
// clip controllers. AnimatedCars_Update advances the controllers by the time step and passes each
// slot with a main controller to AnimatedCars_SetMainAndWheels, which turns bone 1 into a body
// placement and the other clips into driver input. When the scene ends or is unbound, the cars
// return to normal simulation. A slot is in use while mIndex is not negative, and mPlacements
// counts the placements since the last reset.
CarAnimationState gCarAnimationStates[kCarAnimationStates];
bool gNISUseRoadOrientation = true;

namespace {

constexpr float kAnimatedHeightOffset = 0.82898f; // the clips' body height above the ground
// Turns the distance between two placements into a velocity. The factor is fixed; dt does not
// enter into it, so a move of 0.5 gives about 15.0.
constexpr float kVelocityScale = 30.003f;
constexpr float kMinimumStep = 0.0005f;      // s: shorter steps give no velocity
// Slots 0 to 29 hold car1 to car30 and slots 30 to 37 hold cop1 to cop8, so the table needs at
// least 38 entries.
constexpr int kCars = 30, kFirstCop = 30;

// Looks the object up from its stored handle at each use, so a vehicle that has gone yields null
// here and not a stale pointer.
ISimable* Simable(const CarAnimationState& s) { return ISimable::FindInstance(s.mVehicle); }

// Builds names such as "car7" and finds the car by the name's hash. The result is null when the
// scene has no car of that name, and callers skip that number.
IVehicle* NamedCar(INIS* nis, const char* format, int n) {
    char name[16];
    std::snprintf(name, sizeof name, format, n);
    return nis->GetCar(stringhash32(name));
}

// Works out how high the body origin sits above the ground when the car rests on its wheels.
// Without a rigid body the height stays 0 and the pitch stays identity, which leaves the animated
// orientation unchanged.
void SetRideHeight(CarAnimationState& s) {
    s.mRideHeight = 0.0f;
    s.mPitch = UMath::Matrix4::kIdentity;
    ISimable* simable = Simable(s);
    IRigidBody* body = simable ? simable->GetRigidBody() : nullptr;
    if (!body) return;
    float gravity = -9.81f;
    if (const ICollisionBody* cb = UCOM::QueryInterface<ICollisionBody>(simable)) gravity = cb->GetGravity();
    const float weight = gravity * body->GetMass();
    float lift = 0.0f, tilt = 0.0f;
    if (const IChassis* chassis = UCOM::QueryInterface<IChassis>(simable)) {
        float dmin = 0.0f, dmax = 0.0f;
        for (unsigned w = 0; w < chassis->GetNumWheels(); ++w) {
            // The ride height of this wheel less the compression guessed under the car's weight.
            // The w == 0 tests below seed both extremes from the first wheel, so the initial zeros
            // never count as a measurement.
            float d = chassis->GetRideHeight(w) - chassis->GuessCompression(w, weight);
            if (w == 0 || d < dmin) dmin = d;
            if (w == 0 || d > dmax) dmax = d;
        }
        // The largest wheel value lifts the body, never below 0, and a quarter of the spread
        // lowers it again. With wheels at 0.30 and 0.26, lift is 0.30 and tilt is -0.04, so the
        // sum adds 0.29 to the body dimension.
        lift = dmax > 0.0f ? dmax : 0.0f;
        tilt = dmin - dmax;
    }
    s.mRideHeight = body->GetDimension().y + lift + 0.25f * tilt + (HubCinematicRuns() ? 0.035f : 0.0f);
}

UMath::Vector3 Cross(const UMath::Vector3& a, const UMath::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Builds a basis whose up row is the ground normal. A normal that points down is flipped first, so
// the car is not turned over. Level ground (0, 1, 0) gives r0 = (1, 0, 0) and r2 = (0, 0, 1),
// which is no rotation at all.
void GetRoadOrientationMatrix(UMath::Vector3 n, UMath::Matrix4& m) {
    if (n.y < 0.0f) n = {-n.x, -n.y, -n.z};
    const UMath::Vector3 r0 = Cross(n, {0, 0, 1});
    const UMath::Vector3 r2 = Cross(r0, n);
    m = UMath::Matrix4::kIdentity;
    m.v0 = {r0.x, r0.y, r0.z, 0};
    m.v1 = {n.x, n.y, n.z, 0};
    m.v2 = {r2.x, r2.y, r2.z, 0};
    m.v3 = {0, 0, 0, 0};
}

// A controller on "ROOT" playing the named clips; null when none of them is loaded.
CAnimCtrl* MakeController(const char* name, const char* t, const char* q) {
    // Needs the "ROOT" skeleton to be loaded and a free controller; without either the result is
    // null, as it is when no clip is found.
    CAnimSkeleton* root = GetSkeletonFromList(bStringHash("ROOT"));
    CAnimCtrl* c = root ? CAnimCtrl::Create() : nullptr;
    if (!c) return nullptr;
    (void)name;
    c->mRate = 0.5f;
    c->mFlags |= CAnimCtrl::kPlayForward;
    // The first clip goes to channel 0 and the second, when given, to channel 1. One of them is
    // enough to keep the controller; otherwise it is cleaned up and deleted here, so the caller
    // owns nothing on null.
    if (c->mPart.Init(root)) {
        c->CreateFnAnimFromNamehash(bStringHash(t), 0);
        if (q) c->CreateFnAnimFromNamehash(bStringHash(q), 1);
    }
    if (c->mHasAnimation) return c;
    c->Cleanup();
    delete c;
    return nullptr;
}

// Takes the pointer by reference and nulls it, so clearing a slot twice does not delete the
// controller twice.
void DestroyController(CAnimCtrl*& c) {
    if (!c) return;
    c->Cleanup();
    delete c;
    c = nullptr;
}

// Reads the translation row of bone 1, the bone the clips move. The steering and control clips use
// these three numbers as input values, not as a place. A missing pose reads as zeros.
UMath::Vector3 BoneTranslation(const CAnimCtrl* c) {
    if (!c || c->mPart.mBoneCount < 2 || !c->mPart.mMatrices) return {0, 0, 0};
    const float* t = c->mPart.mMatrices[1].m[3];
    return {t[0], t[1], t[2]};
}

} // namespace

IVehicle* CarAnimationState::GetVehicle() const {
    ISimable* s = ISimable::FindInstance(mVehicle);
    return s ? UCOM::QueryInterface<IVehicle>(s) : nullptr;
}

// Stores the instance handle and not the pointer; GetVehicle resolves it again on each call. A
// null vehicle clears the handle.
void CarAnimationState::SetVehicle(IVehicle* v) {
    ISimable* s = v ? v->GetSimable() : nullptr;
    mVehicle = s ? s->GetInstanceHandle() : nullptr;
}

// Makes the next placement count as the first one, so a car without the spline chassis is set on
// the ground at rest and gets no velocity from the jump between its old and new place.
void ResetCarAnimState(IVehicle* vehicle) {
    for (CarAnimationState& s : gCarAnimationStates)
        if (s.mIndex >= 0 && vehicle && s.GetVehicle() == vehicle) s.mPlacements = 0;
}

void CAnimScene::ClearCarAnimStates() {
    if (!mHasAnimatedCars) return;
    for (CarAnimationState& s : gCarAnimationStates) s.mIndex = -1;
}

void CAnimScene::SetCarAnimationPositions() {
    // All slots are freed before the early returns, so a scene without data or of another kind
    // leaves no slot of an earlier scene in use.
    for (CarAnimationState& s : gCarAnimationStates) s.mIndex = -1;
    INIS* nis = INIS::Get();
    if (!nis || !mData) return;
    using namespace AnimSceneFormat;
    const int kind = GetKind();
    const bool byStart = kind == kRaceStart || kind == kRaceStartGrid;
    if (!byStart && kind != kFromActivity1 && kind != kFromActivity2 && kind != kFromActivityNoProbe) return;
    for (int n = 1; n <= kCars; ++n) {
        IVehicle* car = NamedCar(nis, "car%d", n);
        if (!car) continue;
        CarAnimationState& s = gCarAnimationStates[n - 1];
        s.mIndex = n - 1;
        s.SetVehicle(car);
        if (byStart) {
            // At a race start the cars are taken out of the simulation until
            // CreateCarAnimationControllers activates those that have a main clip. Their ride
            // height is measured here as well.
            car->Deactivate();
            SetRideHeight(s);
        }
    }
    // Race starts fill car slots only; the cop names are looked up just for the activity kinds.
    if (byStart) return;
    for (int n = 1; n <= 8; ++n) {
        IVehicle* cop = NamedCar(nis, "cop%d", n);
        if (!cop) continue;
        CarAnimationState& s = gCarAnimationStates[kFirstCop + n - 1];
        s.mIndex = kFirstCop + n - 1;
        s.SetVehicle(cop);
    }
}

// Needs the slots filled by SetCarAnimationPositions, since it passes over those with a negative
// mIndex. The scene property is added even if no clip was found for any slot.
void CAnimScene::CreateCarAnimationControllers() {
    if (!mData || mData->mHeader->mAnimatesCars == 0) return;
    if (!GetSkeletonFromList(bStringHash("ROOT"))) return;
    const char* prefix = mData->mHeader->mNamePrefix;
    for (int slot = 0; slot < kCarAnimationStates; ++slot) {
        CarAnimationState& s = gCarAnimationStates[slot];
        if (s.mIndex < 0) continue;
        // Clip numbers follow the slot, not the car's name: car1 in slot 0 plays Car1, while cop1
        // in slot 30 plays Car31.
        const int n = slot + 1;
        char name[40], t[40], q[40];
        std::snprintf(name, sizeof name, "%sZPM_Car%d", prefix, n);
        std::snprintf(t, sizeof t, "%sZPM_Car%d_t", prefix, n);
        std::snprintf(q, sizeof q, "%sZPM_Car%d_q", prefix, n);
        s.mMain = MakeController(name, t, q);
        // Without a main clip the car stays out of the animation: it is not activated or marked as
        // animating, and AnimatedCars_Update skips its slot.
        if (!s.mMain) continue;
        mHasAnimatedCars = true;
        if (IVehicle* v = s.GetVehicle()) {
            v->Activate();
            v->SetAnimating(true);
        }
        std::snprintf(name, sizeof name, "%sZPM_CarSteering%d", prefix, n);
        std::snprintf(t, sizeof t, "%sZPM_CarSteering%d_t", prefix, n);
        s.mSteering = MakeController(name, t, nullptr);
        std::snprintf(name, sizeof name, "%sZPM_CarSteeringB%d", prefix, n);
        std::snprintf(t, sizeof t, "%sZPM_CarSteeringB%d_t", prefix, n);
        s.mControls = MakeController(name, t, nullptr);
    }
    AddProperty(kAnimPropertyAnimatesCars, true);
}

// Frees the slot's controllers and gives the gearbox back. The handle is cleared last because
// GetVehicle needs it to reach the transmission; the mIndex already set to -1 does not matter to
// that lookup.
void CAnimScene::ClearCarAnimationController(int slot) {
    CarAnimationState& s = gCarAnimationStates[slot];
    DestroyController(s.mMain);
    DestroyController(s.mSteering);
    DestroyController(s.mControls);
    s.mPlacements = 0;
    s.mIndex = -1;
    if (IVehicle* v = s.GetVehicle()) {
        if (ITransmission* box = UCOM::QueryInterface<ITransmission>(v->GetSimable())) box->SetTransmissionOverride(TRANSMISSION_OVERRIDE_NONE);
    }
    s.mVehicle = nullptr;
}

void CAnimScene::ClearCarAnimationControllers() {
    for (int slot = 0; slot < kCarAnimationStates; ++slot) ClearCarAnimationController(slot);
}

// Takes a single car out of the scene by clearing its slot, while the others play on. Later
// updates skip it, as its main controller is gone.
void CAnimScene::EnableAICarControl(IVehicle* vehicle) {
    if (!IsPropertyEnabled(kAnimPropertyAnimatesCars)) return;
    for (int slot = 0; slot < kCarAnimationStates; ++slot)
        if (gCarAnimationStates[slot].mIndex >= 0 && gCarAnimationStates[slot].GetVehicle() == vehicle) ClearCarAnimationController(slot);
}

// Stops each car and holds it with full brake and handbrake, so that it does not roll before the
// first animated placement.
void CAnimScene::AnimatedCars_Bind() {
    if (!IsPropertyEnabled(kAnimPropertyAnimatesCars)) return;
    for (CarAnimationState& s : gCarAnimationStates) {
        IVehicle* v = s.mIndex >= 0 ? s.GetVehicle() : nullptr;
        if (!v) continue;
        v->SetRired(0.0f);
        if (IRigidBody* body = v->GetSimable()->GetRigidBody()) {
            body->SetLinearVelocity(UMath::Vector3{0, 0, 0});
            body->SetAngularVelocity(UMath::Vector3{0, 0, 0});
        }
        if (IInput* in = UCOM::QueryInterface<IInput>(v->GetSimable())) {
            in->SetControlHandBrake(1.0f);
            in->SetControlGas(0.0f);
            in->SetControlBrake(1.0f);
        }
    }
}

void CAnimScene::AnimatedCars_UnBind() {
    INIS* nis = INIS::Get();
    if (!IsPropertyEnabled(kAnimPropertyAnimatesCars) || !nis) return;
    const int gameCars = nis->GetGameCarCount();
    for (int slot = 0; slot < kCarAnimationStates; ++slot) {
        CarAnimationState& s = gCarAnimationStates[slot];
        IVehicle* v = s.mIndex >= 0 ? s.GetVehicle() : nullptr;
        if (!v) continue;
        // The car is set on the ground where the animation left it, facing the same way, before it
        // stops animating and the simulation takes over.
        if (v->IsAnimating()) {
            if (IRigidBody* body = v->GetSimable()->GetRigidBody()) {
                UMath::Vector3 forward;
                body->GetForwardVector(forward);
                v->SetVehicleOnGround(body->GetPosition(), forward, false);
            }
        }
        v->SetAnimating(false);
        // With a game car count of 4, slots 0 to 3 stay active and any car in slot 4 or above is
        // deactivated.
        if (slot >= gameCars) v->Deactivate(); // cars that only exist for the scene
    }
    // Turning the property off makes later calls to AnimatedCars_Update, Bind and UnBind return at
    // once. Slots and controllers remain until ClearCarAnimationControllers.
    SetPropertyEnabled(kAnimPropertyAnimatesCars, false);
}

void CAnimScene::AnimatedCars_ClearLastCarPosition() {
    for (CarAnimationState& s : gCarAnimationStates) s.mPlacements = 0;
}

// Rewinds the clips and places the cars with a zero step, so they stand at the first pose at once.
void CAnimScene::AnimatedCars_ResetToBeginning() {
    for (CarAnimationState& s : gCarAnimationStates) {
        s.mPlacements = 0;
        for (CAnimCtrl* c : {s.mMain, s.mSteering, s.mControls}) {
            if (!c) continue;
            c->mCurrentTime = 0.0f;
            c->AdvanceAnimTime(0.0f);
            c->UpdateAnimPose(true);
        }
    }
    mCarTime = 0.0f;
    AnimatedCars_Update(0.0f);
}

void CAnimScene::AnimatedCars_SetTime(float t) {
    // Clips are advanced by steps, so going back means starting over. From 4.0 s to 1.5 s the
    // scene resets and then advances 1.5; from 4.0 to 6.0 it just advances 2.0. The placements are
    // cleared again after the reset because the reset itself placed the cars once, and the jump to
    // t would otherwise become a velocity.
    if (t < mCarTime) {
        AnimatedCars_ResetToBeginning();
        AnimatedCars_ClearLastCarPosition();
        AnimatedCars_Update(t);
    } else {
        AnimatedCars_Update(t - mCarTime);
    }
}

void CAnimScene::AnimatedCars_Update(float dt) {
    if (!IsPropertyEnabled(kAnimPropertyAnimatesCars)) return;
    mCarTime += dt;
    // The cars are released before the clips advance again, so they keep the placement and
    // velocity of the last update that moved them.
    if (IsPropertyEnabled(kAnimPropertyReleaseCarsAtEnd) && IsFinished()) {
        AnimatedCars_UnBind();
        return;
    }
    for (CarAnimationState& s : gCarAnimationStates) {
        if (!s.mMain || s.mIndex < 0) continue;
        for (CAnimCtrl* c : {s.mMain, s.mSteering, s.mControls}) {
            if (!c) continue;
            c->AdvanceAnimTime(dt);
            c->UpdateAnimPose(true);
        }
        AnimatedCars_SetMainAndWheels(&s, dt);
    }
}

// Places one car for this step. The pose must already be updated, because bone 1 is read as it
// stands.
void CAnimScene::AnimatedCars_SetMainAndWheels(CarAnimationState* s, float dt) {
    if (!s->mMain->mPart.mMatrices || s->mMain->mPart.mBoneCount < 2) return;
    bMatrix4 m;
    std::memcpy(&m, s->mMain->mPart.mMatrices[1].m, sizeof m);
    // Drops the scene's own height from the member itself, not from a copy. In render space z is
    // up; the car's height is worked out below from the ground and the clip.
    if (gNISUseRoadOrientation) mTranslation.v3.z = 0.0f;
    // The bone is turned by the scene rotation first and moved by the scene translation second. In
    // the other order the translation would be rotated too.
    bMulMatrix(&m, &mRotation, &m);
    bMulMatrix(&m, &mTranslation, &m);
    bMatrix4 simM;
    CoordSys::RenderToSim(simM, m);

    IVehicle* v = s->GetVehicle();
    IRigidBody* body = v ? v->GetSimable()->GetRigidBody() : nullptr;
    if (!v || !v->IsAnimating() || !body) return;
    // A car with the spline chassis is handed the placement as its target and
    // finds its own height, tilt and velocity; any other car is put there.
    INISCarControl* control = UCOM::QueryInterface<INISCarControl>(v->GetSimable());
    UMath::Matrix4 orientation, animated;
    std::memcpy(&animated, &simM, sizeof animated);
    UMath::fpu::Mult(animated, s->mPitch, orientation);
    // Set before the ground probe, so a car keeps the animated orientation when no ground is
    // found.
    if (!control) body->SetOrientation(orientation);

    UMath::Vector3 p{simM.v3.x, simM.v3.y, simM.v3.z};
    const float animatedY = p.y;
    if (GetKind() != AnimSceneFormat::kFromActivityNoProbe) {
        const float point[3] = {p.x, p.y + mOriginHeight, p.z};
        float height = 0.0f, normal[3];
        if (ANIM_GetWorldHeight(point, height, normal)) {
            // The clip's height counts relative to its usual body height. With ground at 12.0, a
            // ride height of 0.5 and an animated height of 0.92898, the car is placed at 12.0 +
            // 0.5 + 0.1 = 12.6. When the probe finds nothing, the animated height is used as it
            // is.
            p.y = height + s->mRideHeight + (animatedY - kAnimatedHeightOffset);
            if (gNISUseRoadOrientation) {
                UMath::Matrix4 road, turned;
                GetRoadOrientationMatrix({normal[0], normal[1], normal[2]}, road);
                // The road tilt is applied after the animated turn, so the heading from the clip
                // is kept and then laid onto the slope.
                UMath::fpu::Mult(orientation, road, turned);
                orientation = turned;
                if (!control) body->SetOrientation(turned);
            }
        }
    } else {
        p.y = animatedY + s->mRideHeight - kAnimatedHeightOffset;
    }
    if (control) {
        UMath::Matrix4 target = orientation;
        target.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
        control->SetNISPosition(target, s->mPlacements == 0, dt);
    } else {
        // The body starts each placement at rest. On a step too short to give a velocity, it stays
        // that way.
        body->SetLinearVelocity(UMath::Vector3{0, 0, 0});
        body->SetAngularVelocity(UMath::Vector3{0, 0, 0});
        body->SetPosition(p);
    }

    if (IInput* in = UCOM::QueryInterface<IInput>(v->GetSimable())) {
        // Bone 1 of the steering clip carries steering in x, gas in y and brake in z. A car
        // without that clip steers straight with the brake fully on.
        const UMath::Vector3 steer = s->mSteering ? BoneTranslation(s->mSteering) : UMath::Vector3{0, 0, 1.0f};
        in->SetControlSteering(steer.x);
        in->SetControlGas(steer.y);
        in->SetControlBrake(steer.z);
        if (s->mControls) {
            const UMath::Vector3 c = BoneTranslation(s->mControls);
            in->SetControlHandBrake(c.x);
            in->SetControlClutch(c.y);
            in->SetControlNOS(c.z != 0.0f);
            if (ITransmission* box = UCOM::QueryInterface<ITransmission>(v->GetSimable())) {
                const auto hold = TRANSMISSION_OVERRIDE_HOLD_GEAR, free = eTransmissionOverride(3);
                // A clutch value above 0.01 holds the gearbox and puts it in neutral; a lower one
                // lets it go. At exactly 0.01 nothing changes. The override is compared first, so
                // it is set on a change and not at every step.
                if (c.y > 0.01f) {
                    if (box->GetTransmissionOverride() != hold) box->SetTransmissionOverride(hold);
                    box->Shift(G_NEUTRAL); // gear 1
                } else if (c.y < 0.01f && box->GetTransmissionOverride() != free) {
                    box->SetTransmissionOverride(free);
                }
            }
        } else {
            in->SetControlHandBrake(1.0f);
            in->SetCruiseControl(false);
            in->SetControlClutch(1.0f);
        }
    }

    const UMath::Vector3& at = body->GetPosition();
    if (control) {
        // The chassis set the car down on its first target and moves it since.
    } else if (s->mPlacements == 0) {
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        v->SetVehicleOnGround(at, forward, false);
        body->SetLinearVelocity(UMath::Vector3{0, 0, 0});
    } else if (dt > kMinimumStep) {
        body->SetLinearVelocity(UMath::Vector3{(p.x - s->mPrevious.x) * kVelocityScale, (p.y - s->mPrevious.y) * kVelocityScale,
                                               (p.z - s->mPrevious.z) * kVelocityScale});
    }
    // Taken from the body and not from p, since setting the car on the ground may have moved it.
    // The next velocity then starts from where the car really is.
    s->mPrevious = body->GetPosition();
    ++s->mPlacements;
}
