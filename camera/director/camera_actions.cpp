// The car-following camera actions: finding and following the player's car,
// the driving action's anchor refresh, impacts, camera moments and shakes,
// and the track-car action; their factory entries.
#include "camera/director/camera_actions.h"

#include "camera/camera_mover.h"
#include "camera/camera_shakers.h"
#include "camera/ice_manager.h"
#include "camera/ice_user/ice_user.h"
#include "camera/movers/debug_camera_movers.h"
#include "camera/movers/driving_camera_mover.h"
#include "camera/movers/orbit_camera_movers.h"
#include "camera/movers/race_start_camera_mover.h"
#include "camera/movers/track_car_camera_mover.h"
#include "data/dal_manager.h"
#include "foundation/math/coord_sys.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/vehicle/vehicle_format.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "save/player_settings.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/chassis.h"
#include "sim/iface/damageable.h"
#include "sim/iface/engine.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/world_collider.h"

#include <algorithm>
#include <cmath>

// Development switch: the drift camera in the race state that asks for it.
bool SmartLookAheadCamera = false;
// Development switch: the camera-track action plays without a chosen take.
bool Tweak_ForceICEReplay = false;

namespace CameraAI {
namespace {

constexpr const char kListenerName[] = "CDActionDrive";
constexpr u32 kVehicleClassKey = 0x247E0956u; // the car's camera vehicle class (1..3; else 0)
constexpr float kMinimumMultiplier = 0.25f;    // a full camera moment runs the game at a quarter speed
// The multiplier runs from 0.25 at a blend of 1 to 1 at a blend of 0, so it passes 0.9 once the
// blend is below about 0.133.
constexpr float kMultiplierSnap = 0.9f;        // above this the moment's slow motion ends at once
constexpr float kMomentPulseSeconds = 0.3f;
constexpr float kPulseWindow = 0.05f;          // the pulse fires once the timer falls below this
constexpr float kPulseStrength = 0.2f;
// A moment or game-breaker blend at or below this counts as over.
constexpr float kBlendEpsilon = 0.001f;
constexpr float kObjectImpactFloor = 20.0f, kObjectImpactRange = 80.0f; // m/s of closing speed
constexpr float kWorldImpactFloor = 3.0f, kWorldImpactRange = 17.0f;
constexpr float kExplosionReach = 2.0f;  // metres beyond an explosion's radius that still shake
constexpr float kRedlineMargin = 500.0f; // rpm below the red line that counts as near it
constexpr int kActionPovPause = 6, kActionPovDragStaging = 5, kPovSlotCar = 7;
constexpr int kActionFrontEndFlowState = 3;
// A mask tested with & against the racer's flags, not a bit index.
constexpr int kRacerFlagUpdateWhilePaused = 4;
constexpr unsigned kFinishReasonKept = 2; // a racer who finished for this reason keeps the camera live
constexpr float kBesideDistanceSq = 36.0f; // the showcase's other racer within 6 m counts as beside
// A squared speed like the squared distance above: 0.1 is about 0.32 m/s.
constexpr float kStillSpeedSq = 0.1f;      // slower than this the car's nose gives the heading

// Linear from 0 at low to 1 at high, clamped outside: 15 over 10..20 gives 0.5. An empty or
// reversed range becomes a step at high, which also keeps the division from a zero width.
float ActionRamp(float x, float low, float high) {
    if (high <= low) return x >= high ? 1.0f : 0.0f;
    return std::clamp((x - low) / (high - low), 0.0f, 1.0f);
}

float ActionLength(const UMath::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The player's camera as a point of view: the near chase view. The option
// commands' camera for the race (the fresh profile's far camera) would move
// the view, and with it the streaming the drawn and field runs follow.
int PlayerPov(const IPlayer*) { return GetPOVTypeFromPlayerCamera(PSC_CLOSE); }

// The simable's T interface. A null simable gives null, so callers chain lookups and test only the
// result.
template <class T>
T* Face(ISimable* simable) {
    return simable ? UCOM::QueryInterface<T>(simable) : nullptr;
}

// The car's camera collection: its pvehicle record's ecar reference, entry 0
// (no car carries a customisation record that picks another); 0 for none.
u32 ECarKey(ISimable* car) {
    const Attrib::Instance* attributes = car ? car->GetAttributes() : nullptr;
    if (!attributes) return 0;
    const void* ref = attributes->GetAttributePointer(Attrib::Gen::PVehicleKeys::ecar, 0);
    return ref ? static_cast<const Attrib::RefSpec*>(ref)->GetCollectionKey() : 0;
}

// A stored value outside 1..3, such as 5, is treated exactly like a missing attribute.
int VehicleClass(ISimable* car) {
    const Attrib::Instance* attributes = car ? car->GetAttributes() : nullptr;
    const void* p = attributes ? attributes->GetAttributePointer(kVehicleClassKey, 0) : nullptr;
    const int value = p ? *static_cast<const int*>(p) : 0;
    return value >= 1 && value <= 3 ? value : 0;
}

// Null outside a race as well as for a player without a car, so callers test the result before
// reading flags or the finish reason.
GRacerInfo* RacerOf(const IPlayer* player) {
    if (!GRaceStatus::fObj || !player || !player->GetSimable()) return nullptr;
    return GRaceStatus::fObj->GetRacerInfo(player->GetSimable());
}

} // namespace

// ---- The car-following base -------------------------------------------------------

IPlayer* CarAction::PlayerWithCar(const Director* director) {
    IPlayer* player = FindPlayer(director->GetViewID());
    if (!player || !player->GetSettings()) return nullptr;
    const ISimable* car = player->GetSimable();
    // World ID 0 is what the reference and the anchor hold when no car is followed, so a car still
    // carrying it cannot be followed yet.
    if (!car || car->GetWorldID() == 0) return nullptr;
    return player;
}

// A null player is allowed: the camera-track action passes none and finds its car by handle
// instead. With a player, the attachment is what brings OnDetached when the player goes away.
CarAction::CarAction(Director* director, IPlayer* player)
    : IAttachable(this), mDirector(director), mViewID(director->GetViewID()), mAnchor(new CameraAnchor()),
      mPlayer(player), mAttachments(new Sim::Attachments(this)) {
    if (mPlayer) Attach(mPlayer);
}

// Derived destructors call ReleaseCar themselves, because their own OnRelease can only be reached
// while the derived object still exists. By the time this body runs, a virtual call resolves to
// the base version, and the call here covers an action that had not let its car go.
CarAction::~CarAction() {
    ReleaseCar();
    delete mAttachments; // detaches from the player too
    // After the attachments: a detachment handled while a car is followed writes to the anchor.
    delete mAnchor;
}

// Called when the player or the car goes away. Losing the player only clears the pointer; the next
// Update sees that and releases the car. The comparison goes through UCOM because the argument and
// the stored pointers are different interfaces, possibly of one object.
void CarAction::OnDetached(IAttachable* other) {
    if (mPlayer && UCOM::ComparePtr(other, mPlayer)) {
        mPlayer = nullptr;
        return;
    }
    // A detachment from anything but the car now followed changes nothing.
    if (!mVehicle || !UCOM::ComparePtr(other, mVehicle)) return;
    IVehicle* car = mVehicle;
    mVehicle = nullptr; // first: the release below must not detach again
    OnRelease(car);
    mReference.Set(0);
    mAnchor->mWorldID = 0;
}

// Detach normally comes back through OnDetached, which clears mVehicle, calls OnRelease and resets
// the reference and the anchor's ID. Only when Detach reports no attachment are the same steps
// done here, in the same order, so OnRelease runs once for a followed car. Without a car the call
// does nothing.
void CarAction::ReleaseCar() {
    if (!mVehicle) return;
    IVehicle* car = mVehicle;
    if (!Detach(car)) { // the car never took the attachment: forget it here
        mVehicle = nullptr;
        OnRelease(car);
        mReference.Set(0);
        mAnchor->mWorldID = 0;
    }
}

// Makes the followed car the one the player has now, and returns whether it is. The actions call
// it on every update, so a change of car is picked up there and a failed attempt is simply
// repeated on the next one.
bool CarAction::AquireCar() {
    if (!mPlayer) return false;
    ISimable* simable = mPlayer->GetSimable();
    if (mVehicle && mVehicle->GetSimable() == simable) return true;
    IVehicle* car = Face<IVehicle>(simable);
    // Returning before ReleaseCar means a player whose simable is missing or is no vehicle does
    // not end the following of the earlier car.
    if (!car) return false;
    // The old car goes before the reference is set: releasing it sets the reference and the
    // anchor's world ID to 0, which would wipe the new car's values if done afterwards.
    ReleaseCar();
    mReference.Set(simable->GetWorldID());
    if (!mReference.GetMatrix()) return false; // the world has no pose for it yet
    // Set before Attach, so that a detachment can already be matched to this car in OnDetached.
    mVehicle = car;
    Attach(car);
    OnFollow(car);
    return true;
}

// Fills the anchor with what stays fixed while one car is followed; the values that change are
// written on each update. A car lacking a body, gearbox or chassis leaves the matching anchor
// field as it was.
void CarAction::OnFollow(IVehicle* car) {
    ISimable* simable = car->GetSimable();
    mAnchor->mWorldID = simable->GetWorldID();
    if (const IRigidBody* body = simable->GetRigidBody()) {
        const UMath::Vector3& d = body->GetDimension();
        mAnchor->mDimension = bVector3(d.x, d.y, d.z);
    }
    if (const ITransmission* gearbox = Face<ITransmission>(simable)) mAnchor->mTopRired = gearbox->GetMaxSpeedometer();
    if (const IChassis* chassis = Face<IChassis>(simable)) mAnchor->mNumWheels = int(chassis->GetNumWheels());
    mAnchor->mVehicleClass = VehicleClass(simable);
}

// The car's pose with its origin moved to the middle of its underside. The rotation stays that of
// the world's reference matrix; only the translation row is replaced. False means there is no pose
// and out is untouched. A car without a rigid body still succeeds, with the reference matrix as it
// is.
bool CarAction::BottomCentreMatrix(bMatrix4& out) const {
    const bMatrix4* reference = mReference.GetMatrix();
    if (!reference) return false;
    out = *reference;
    const ISimable* simable = mVehicle ? mVehicle->GetSimable() : nullptr;
    const IRigidBody* body = simable ? simable->GetRigidBody() : nullptr;
    if (!body) return true;
    // Simulation y is the body's height; its dimension holds half extents.
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    const UMath::Vector3& p = body->GetPosition();
    const float down = body->GetDimension().y;
    // Steps down along the body's own up axis, not the world's, so a rolled car still gets its own
    // underside. Upright at (10, 5, 0) with a half height of 0.7 gives (10, 4.3, 0); with its up
    // axis along x it gives (9.3, 5, 0).
    const bVector3 bottom(p.x - m.v1.x * down, p.y - m.v1.y * down, p.z - m.v1.z * down);
    bVector3 render;
    CoordSys::SimToRender(render, bottom);
    out.v3 = bVector4(render.x, render.y, render.z, 1.0f);
    return true;
}

// ---- The driving action -----------------------------------------------------------

Action* CDActionDrive::Construct(Director* director) {
    IPlayer* player = PlayerWithCar(director);
    return player ? new CDActionDrive(director, player) : nullptr;
}

// The order matters: the car is acquired first, because the anchor's pose comes from its
// reference, and the mover is built last, on an anchor already in place. The anchor's update with
// a dt of 0 places it without deriving a velocity from the jump out of its initial position.
CDActionDrive::CDActionDrive(Director* director, IPlayer* player) : CarAction(director, player) {
    // Both flags are globals shared by whichever driving action runs, so a new one starts by
    // clearing what the last one left.
    gCinematicMomementCamera = gGameBreakerCamera = false;
    // A moment starts at full blend, so the game drops to a quarter speed at once. Unless
    // SetSpecial holds it, the blend then falls by dt / 2, reaching 0 after 2 seconds of dt.
    if (director->IsMoment()) {
        gCinematicMomementCamera = true;
        mMomentBlend = 1.0f;
        kCinematicMomementSeconds = 2.0f;
        mPulseTimer = kMomentPulseSeconds;
    }
    // Registered before the mover exists, which is why OnJumpCut tests mMover.
    mJumpCutHandler = Verude::Handler::Create(this, &CDActionDrive::OnJumpCut, Verude::kPortCameraMessagePort, 0);
    Verude::Handler::SetIDFilter(mJumpCutHandler, false);
    AquireCar();
    bMatrix4 matrix;
    if (BottomCentreMatrix(matrix)) mAnchor->Update(0.0f, matrix, mReference.GetVelocity(), mReference.GetAcceleration());
    // A car not followed yet gives no collection: entry 0 of the default stands in.
    const u32 ecar = ECarKey(player->GetSimable());
    mMover = new DrivingCameraMover(mViewID, mAnchor, ecar, PlayerPov(player), false);
    // One mirror view exists: player 1's.
    if (mViewID == EVIEW_PLAYER1) mMirrorMover = new RearViewMirrorCameraMover(EVIEW_PLAYER1_RVM, mAnchor);
}

// The handler goes first, so no jump cut reaches an action being taken apart. ReleaseCar comes
// while this class's OnRelease still answers, which removes the collision listener. The movers
// were given the base's anchor, so they are deleted here, before the base destructor deletes it.
CDActionDrive::~CDActionDrive() {
    Verude::Handler::Destroy(mJumpCutHandler);
    ReleaseCar();
    delete mMirrorMover;
    delete mMover; // disables it: the view goes back to the mover before it
}

CameraMover* CDActionDrive::GetMover() { return mMover; }

// Whatever is registered here for the car has to be undone in OnRelease, with the same instance
// handle.
void CDActionDrive::OnFollow(IVehicle* car) {
    CarAction::OnFollow(car);
    DebugCarCameraMover::mVehicle = car;
    Sim::Collision::AddListener(this, car->GetSimable()->GetInstanceHandle(), kListenerName);
    // Starts from the gear the car is in, so that taking up a car already in third is not reported
    // as a gear change.
    if (const ITransmission* gearbox = Face<ITransmission>(car->GetSimable())) mLastGear = int(gearbox->GetGear());
}

// Both callers have cleared mVehicle by now, so the car must be taken from the argument. A car
// that no longer has a simable has no handle left to remove the listener by.
void CDActionDrive::OnRelease(IVehicle* car) {
    // The debug car camera must not orbit a car that is going away.
    if (DebugCarCameraMover::mVehicle == car) DebugCarCameraMover::mVehicle = nullptr;
    if (ISimable* simable = car->GetSimable()) Sim::Collision::RemoveListener(this, simable->GetInstanceHandle());
}

// Only a cut that names the followed car snaps the view.
void CDActionDrive::OnJumpCut(const MJumpCut& message) {
    if (mMover && message.GetAnchorWorldID() == mAnchor->mWorldID) mMover->SetSnapNext();
}

// Clears the blends, impacts and timers only; the followed car, the anchor and the mover stay.
void CDActionDrive::Reset() {
    mGameBreakerBlend = mMomentBlend = 0.0f;
    mWorldImpact = mGroundImpact = mObjectImpact = 0.0f;
    mPulseTimer = 0.0f;
    mMomentHeld = false;
    mLastGear = 0;
}

// Holds a moment with a length of f seconds: UpdateMoment raises the blend and keeps it at 1 until
// Reset clears the hold. With f = 2 the blend grows by 2 per second and is full after half a
// second. Zero or less is ignored, since the length is used as a divisor.
void CDActionDrive::SetSpecial(float f) {
    if (f <= 0.0f) return;
    kCinematicMomementSeconds = f;
    mMomentHeld = true;
}

// Turns closing speed into an impact of 0..1 for the kind of thing hit. The larger of the old and
// new values is kept, so a light touch just after a heavy hit does not cut it short. Update wears
// the values down and UpdateCarState hands them to the anchor.
void CDActionDrive::OnCollision(const Sim::Collision::Info& info) {
    const float v = ActionLength(info.mClosingVelocity);
    switch (info.Type()) {
    case Sim::Collision::Info::kObject:
        // At 60 m/s this is (60 - 20) / 80 = 0.5; from 100 m/s it stays at 1.
        if (v > kObjectImpactFloor)
            mObjectImpact = std::max(mObjectImpact, std::min((v - kObjectImpactFloor) / kObjectImpactRange, 1.0f));
        break;
    case Sim::Collision::Info::kWorld:
        // Walls count from a much lower speed than objects: 11.5 m/s gives 0.5 and 20 m/s already
        // gives 1. The ground below uses the same scale.
        if (v > kWorldImpactFloor)
            mWorldImpact = std::max(mWorldImpact, std::min((v - kWorldImpactFloor) / kWorldImpactRange, 1.0f));
        break;
    case Sim::Collision::Info::kGround:
        if (v > kWorldImpactFloor)
            mGroundImpact = std::max(mGroundImpact, std::min((v - kWorldImpactFloor) / kWorldImpactRange, 1.0f));
        break;
    default: break;
    }
}

// Runs the moment's pulse, its slow motion and the game-breaker blend for one step. Update has
// cleared the two global flags, so they have to be raised again here on each step for which they
// hold.
void CDActionDrive::UpdateMoment(float dt) {
    if (mPulseTimer > 0.0f) {
        mPulseTimer -= dt;
        // With steps of 1/30 s from 0.3 the timer reads about 0.067 after seven steps and 0.033
        // after the eighth, which fires. Setting it to 0 keeps the pulse from firing again.
        if (mPulseTimer > 0.0f && mPulseTimer < kPulseWindow) {
            mPulseTimer = 0.0f;
            if (sTriggerPulse) sTriggerPulse(kPulseStrength);
        }
    }
    // The length is a global that can be changed elsewhere; 1 second replaces a value that could
    // not serve as a divisor.
    const float seconds = kCinematicMomementSeconds > 0.0f ? kCinematicMomementSeconds : 1.0f;
    // The rise is four times as fast as the fall: for a length of 2 seconds, half a second up and
    // 2 seconds down.
    if (mMomentHeld) mMomentBlend = std::min(mMomentBlend + 4.0f * dt / seconds, 1.0f);
    else mMomentBlend = std::max(mMomentBlend - dt / seconds, 0.0f);
    if (mMomentBlend > kBlendEpsilon) {
        if (mMomentBlend > 0.5f) gCinematicMomementCamera = true;
        // A blend of 1 gives 0.25, 0.5 gives 0.625, and 0.1 gives 0.925, which the next line turns
        // into 1. A falling blend between 0.001 and about 0.133 is thus what writes normal speed
        // back to the camera; at or below 0.001 nothing is written.
        float multiplier = kMinimumMultiplier + (1.0f - kMinimumMultiplier) * (1.0f - mMomentBlend);
        if (multiplier > kMultiplierSnap) multiplier = 1.0f;
        if (Camera* camera = View::sViews[mViewID].mCamera) camera->SetSimTimeMultiplier(multiplier);
    }
    const bool breaker = mPlayer && mPlayer->InGameBreaker();
    // A quarter of a second up to full, a whole second back down.
    mGameBreakerBlend = breaker ? std::min(mGameBreakerBlend + 4.0f * dt, 1.0f) : std::max(mGameBreakerBlend - dt, 0.0f);
    if (mGameBreakerBlend > kBlendEpsilon) gGameBreakerCamera = true;
}

// Steps in order: flags and impacts, the car, the player's input, the moment, the point of view,
// the anchor, then the shakes. The early returns cut this short at different places, and what
// stands above them still runs.
void CDActionDrive::Update(float dt) {
    gCinematicMomementCamera = gGameBreakerCamera = false;
    // Impacts fall by 1 per second, so a full one lasts a second and one of 0.5 half that. This
    // comes before the returns below, so they fade even without a player or a car.
    mWorldImpact = std::max(mWorldImpact - dt, 0.0f);
    mGroundImpact = std::max(mGroundImpact - dt, 0.0f);
    mObjectImpact = std::max(mObjectImpact - dt, 0.0f);
    if (!mPlayer) {
        ReleaseCar();
        return;
    }
    AquireCar();
    ISimable* simable = mVehicle ? mVehicle->GetSimable() : nullptr;
    if (const IDamageable* damage = Face<IDamageable>(simable)) mAnchor->mDestroyed = damage->IsDestroyed();
    const GRacerInfo* racer = RacerOf(mPlayer);
    // No race or no racer entry leaves this false.
    mAnchor->mUpdateWhilePaused = racer && (racer->GetFlags() & kRacerFlagUpdateWhilePaused) != 0;

    // Out of time in a time-limited race the outside views hold still, unless
    // the player finished for the one reason that keeps the camera live.
    if (mMover && mMover->IsOutsidePOV() && GRaceStatus::fObj && GRaceStatus::fObj->IsTimeExpired() && racer &&
        !racer->IsFinishReason(kFinishReasonKept))
        return;

    if (const IInput* input = Face<IInput>(simable)) {
        // The vehicle needs no test of its own: simable comes from it, so an input interface
        // implies one. Looking back is refused during staging even with the button held.
        if (mMover) mMover->SetLookBack(input->IsLookBackButtonPressed() && !mVehicle->IsStaging());
        mAnchor->mBraking = input->GetControlBrake() > 0.0f;
        mAnchor->mHandBrake = input->GetControlHandBrake() > 0.0f;
        mAnchor->mSteering = input->GetControlSteering();
    }
    UpdateMoment(dt);

    if (mMover) {
        const IInput* input = Face<IInput>(simable);
        const IChassis* chassis = Face<IChassis>(simable);
        int pov = PlayerPov(mPlayer);
        // The first case that holds wins: pause over drag staging, staging over the pull-back
        // button, and that over the slot car. With none of them the near chase view stays.
        if (DALPauseStates::IsPaused()) pov = kActionPovPause;
        else if (mVehicle && mVehicle->ShouldUseDragStagingCamera()) pov = kActionPovDragStaging;
        else if (input && input->IsPullBackButtonPressed()) pov = POV_OUTSIDE_FAR;
        else if (chassis && chassis->IsSlotCar()) pov = kPovSlotCar;
        mMover->SetPovType(pov);
    }

    bMatrix4 matrix;
    // Without a car or a pose the anchor keeps its last state, though the point of view above has
    // already been set.
    if (!mVehicle || !BottomCentreMatrix(matrix)) return;
    mAnchor->mDriftCamera = mVehicle->GetDriverStyle() == 2 ||
                            (SmartLookAheadCamera && GRaceStatus::fObj && GRaceStatus::fObj->GetMode() == 1);
    // Before Shake, which reads the acceleration that this call brings up to date in the anchor.
    UpdateCarState(dt, matrix);
    Shake(dt);
}

// Copies the car's state of this step into the anchor, then moves the anchor. Fields whose
// interface is missing get a neutral value instead of keeping the last car's, so a change of car
// leaves nothing stale behind.
void CDActionDrive::UpdateCarState(float dt, const bMatrix4& matrix) {
    ISimable* simable = mVehicle->GetSimable();
    CameraAnchor& a = *mAnchor;
    a.mSlipAngle = mVehicle->GetSlipAngle();
    a.mSurface = 0;
    a.mTouchingGround = false;
    const IChassis* chassis = Face<IChassis>(simable);
    if (chassis) {
        const unsigned wheels = chassis->GetNumWheels(), onGround = chassis->GetNumWheelsOnGround();
        // The surface is reported only with all wheels down: three of four leave it at 0, while
        // one is enough for mTouchingGround. The test for more than zero wheels matters because 0
        // == 0 would otherwise pass.
        if (wheels > 0 && onGround == wheels)
            if (const WWorldPos* pos = simable->GetWPos()) a.mSurface = pos->GetSurface();
        a.mTouchingGround = onGround > 0;
    }
    const IEngine* engine = Face<IEngine>(simable);
    a.mRPM = engine ? engine->GetRPM() : 0.0f;
    a.mNosEngaged = engine && engine->IsNOSEngaged();
    a.mNosAmount = engine ? engine->GetNOSCapacity() : 0.0f;
    // For a red line of 7000 rpm this holds above 6500. Without an engine it is false.
    a.mNearRedline = engine && engine->GetRPM() > engine->GetRedline() - kRedlineMargin;
    const IAttachmentSystem* attachments = Face<IAttachmentSystem>(simable);
    a.mDamageLevel = attachments ? int(attachments->GetCarDamageValue()) : 0;
    a.mWheelSlip = 0.0f;
    a.mDragBoost = 0.0f;
    if (chassis) {
        // Negative slip counts as 0 so that it cannot cancel another wheel's: 0.5, -0.3, 0.2 and 0
        // add up to 0.7.
        for (unsigned i = 0; i < chassis->GetNumWheels(); ++i) a.mWheelSlip += std::max(chassis->GetWheelSlip(i), 0.0f);
        a.mDragBoost = chassis->GetDragBoost();
    }
    if (a.mTouchingGround) {
        // The slip angle is in turns, so 0.025 is 9 degrees and a slip blend of 0.9. The drift
        // blend needs angle and motion together: 0.125 turns is 45 degrees, or 0.5, and a reading
        // of 15 on the second ramp is another 0.5, giving 0.25.
        const float degrees = 360.0f * std::fabs(a.mSlipAngle);
        a.mSlipBlend = ActionRamp(degrees, 0.0f, 10.0f);
        a.mDriftBlend =
            ActionRamp(degrees, 0.0f, 90.0f) * ActionRamp(std::fabs(mVehicle->GetAbsoluteRired()), 10.0f, 20.0f);
    } else {
        // In the air the angle says nothing about sliding, so both blends drop to 0 at once.
        a.mSlipBlend = a.mDriftBlend = 0.0f;
    }
    const ITransmission* gearbox = Face<ITransmission>(simable);
    const int gear = gearbox ? int(gearbox->GetGear()) : 0;
    // True for the one update in which the gear differs from the last; a car without a gearbox
    // counts as gear 0.
    a.mGearChanged = gear != mLastGear;
    mLastGear = gear;
    a.mWorldImpact = mWorldImpact;
    a.mGroundImpact = mGroundImpact;
    a.mObjectImpact = mObjectImpact;
    a.Update(dt, matrix, mReference.GetVelocity(), mReference.GetAcceleration());
}

// Feeds the view's shaker with the car's own acceleration and then with a separate push for each
// explosion in reach. Views other than the two players' have no shaker here.
void CDActionDrive::Shake(float dt) {
    if (mViewID != EVIEW_PLAYER1 && mViewID != EVIEW_PLAYER2) return;
    // The hood view takes half of both the car's shake and the explosions'.
    const float s = mMover && mMover->IsHoodPOV() ? 0.5f : 1.0f;
    const int shaker = int(mViewID) - int(EVIEW_PLAYER1);
    const bVector3 accel = bScale(mAnchor->mAccel, s);
    MaybeCameraShake(shaker, &accel);
    const Camera* camera = View::sViews[mViewID].mCamera;
    // Only the explosions need the eye's position; the car's shake above happens without a camera.
    if (!camera) return;
    for (const IExplosion* explosion : IExplosion::GetList()) {
        bVector3 push;
        if (ExplosionPush(*explosion, camera->GetPosition(), s, dt, &push)) MaybeCameraShake(shaker, &push);
    }
}

// Gives the shake an explosion sends to the eye, or returns false and leaves push alone. The
// direction is from the explosion towards the eye, hence the minus sign on a vector that runs from
// eye to explosion. An expansion of 0.5 at scale 1 over 0.05 s gives a push of 10.
bool CDActionDrive::ExplosionPush(const IExplosion& explosion, const bVector3& eye, float scale, float dt, bVector3* push) {
    // An explosion's push is its expansion over the frame: a frame of no time
    // (a cinematic's zero step) has none to give.
    if (dt <= 0.0f) return false;
    const UMath::Vector3& o = explosion.GetOrigin();
    bVector3 p;
    CoordSys::SimToRender(p, bVector3(o.x, o.y, o.z));
    const bVector3 e = bSub(p, eye);
    const float length = bLength(&e);
    // An eye exactly at the origin has no direction to be pushed in, so length 0 is refused. A
    // maximum radius of 10 reaches to just under 12.
    if (!(length > 0.0f && length < explosion.GetMaximumRadius() + kExplosionReach)) return false;
    *push = bScale(bNormalize(e), -explosion.GetExpansionRired() * scale / dt);
    return true;
}

// ---- The track-car action ---------------------------------------------------------

Action* CDActionTrackCar::Construct(Director* director) {
    IPlayer* player = PlayerWithCar(director);
    return player ? new CDActionTrackCar(director, player) : nullptr;
}

// This action uses the reference matrix as it is, not the underside of the car as the driving
// action does. The anchor is placed before the mover is built and reset, so the mover starts from
// the car's pose.
CDActionTrackCar::CDActionTrackCar(Director* director, IPlayer* player) : CarAction(director, player) {
    AquireCar();
    if (const bMatrix4* matrix = mReference.GetMatrix())
        mAnchor->Update(0.0f, *matrix, mReference.GetVelocity(), mReference.GetAcceleration());
    mMover = new TrackCarCameraMover(mViewID, mAnchor, false);
    mMover->ResetState();
}

CDActionTrackCar::~CDActionTrackCar() {
    ReleaseCar();
    delete mMover;
}

CameraMover* CDActionTrackCar::GetMover() { return mMover; }

void CDActionTrackCar::Update(float dt) {
    if (!mPlayer) {
        ReleaseCar();
        return;
    }
    AquireCar();
    const bMatrix4* matrix = mReference.GetMatrix();
    if (!mVehicle || !matrix) return;
    const GRacerInfo* racer = RacerOf(mPlayer);
    mAnchor->mUpdateWhilePaused = racer && (racer->GetFlags() & kRacerFlagUpdateWhilePaused) != 0;
    const IChassis* chassis = Face<IChassis>(mVehicle->GetSimable());
    // One wheel on the ground is enough.
    mAnchor->mTouchingGround = chassis && chassis->GetNumWheelsOnGround() > 0;
    mAnchor->Update(dt, *matrix, mReference.GetVelocity(), mReference.GetAcceleration());
}

// ---- The camera-track action -------------------------------------------------------

Action* CDActionIce::Construct(Director* director) {
    const int flow = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    // A car handle is required except in the front end, where a take can play around the origin.
    // Without the flow-state hook the state reads as 0, and the handle is required.
    if (!director->GetCarHandle() && flow != kActionFrontEndFlowState) return nullptr;
    // Besides answering, the call chooses the take that the constructor then fetches with
    // GetPlaybackTake. With the development switch on it is not made at all.
    if (!Tweak_ForceICEReplay && !TheICEManager.ChooseCameraPlaybackTrack()) return nullptr;
    return new CDActionIce(director);
}

// The base gets no player, so AquireCar would find nothing here; AquireTakeCar does its work from
// the director's car handle.
CDActionIce::CDActionIce(Director* director) : CarAction(director, nullptr), mCarHandle(director->GetCarHandle()) {
    // The name of the action the director still holds while this one is being built.
    if (const Action* before = director->GetAction()) mPrevious = before->GetName();
    mCarAttachHandler = Verude::Handler::Create(this, &CDActionIce::OnCarAttach, Verude::kPortCameraMessagePort, 0);
    Verude::Handler::SetIDFilter(mCarAttachHandler, false);
    // In the front end without a car the anchor stays at the origin.
    bMatrix4 identity;
    bIdentity(&identity);
    mAnchor->Update(0.0f, identity, bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    AquireTakeCar();
    if (const bMatrix4* matrix = mReference.GetMatrix())
        mAnchor->Update(0.0f, *matrix, mReference.GetVelocity(), mReference.GetAcceleration());
    mMover = new User_ICECameraMover(mViewID, mAnchor, TheICEManager.GetPlaybackTake());
}

// The message handler goes before the car, since a car message handled after the release would
// attach a car again.
CDActionIce::~CDActionIce() {
    // The take goes with the action that showed it.
    TheICEManager.SetGenericCameraPlaying(false);
    Verude::Handler::Destroy(mCarAttachHandler);
    ReleaseCar();
    delete mMover;
}

void CDActionIce::Reset() {
    if (mMover) mMover->ResetState();
}

// If the new car cannot be taken up yet, the stored handle lets Update try again.
void CDActionIce::OnCarAttach(const MICECarAttach& message) {
    mCarHandle = message.GetCar();
    AquireTakeCar();
}

// The counterpart of AquireCar for a car known by handle. A car that does not match the handle is
// released first, even if the new handle then leads to nothing, so the take never stays on the
// wrong car.
bool CDActionIce::AquireTakeCar() {
    if (mVehicle && mVehicle->GetSimable()->GetInstanceHandle() != mCarHandle) ReleaseCar();
    if (mVehicle) return true;
    ISimable* simable = ISimable::FindInstance(mCarHandle);
    IVehicle* car = Face<IVehicle>(simable);
    if (!car) return false;
    mReference.Set(simable->GetWorldID());
    if (!mReference.GetMatrix()) return false; // the world has no pose for it yet
    mVehicle = car;
    Attach(car);
    OnFollow(car);
    return true;
}

// A handle of 0 lets the car go and leaves the anchor where it was.
void CDActionIce::Update(float dt) {
    if (!mCarHandle) {
        ReleaseCar();
        return;
    }
    AquireTakeCar();
    const bMatrix4* reference = mReference.GetMatrix();
    // While frozen the car is still kept up to date above; only the anchor stands still.
    if (!mVehicle || !reference || mFrozen) return;
    ISimable* simable = mVehicle->GetSimable();
    // Rotation from the world's pose, position from the body. The driving action puts the anchor
    // at the underside instead, so the two anchors differ in height for the same car.
    bMatrix4 matrix = *reference;
    if (const IRigidBody* body = simable->GetRigidBody()) {
        const UMath::Vector3& p = body->GetPosition(); // the body's centre of gravity
        bVector3 render;
        CoordSys::SimToRender(render, bVector3(p.x, p.y, p.z));
        matrix.v3 = bVector4(render.x, render.y, render.z, 1.0f);
    }
    CameraAnchor& a = *mAnchor;
    a.mSlipAngle = mVehicle->GetSlipAngle();
    const IEngine* engine = Face<IEngine>(simable);
    a.mRPM = engine ? engine->GetRPM() : 0.0f;
    a.mNosEngaged = engine && engine->IsNOSEngaged();
    a.mNosAmount = engine ? engine->GetNOSCapacity() : 0.0f;
    a.mWheelSlip = 0.0f;
    if (const IChassis* chassis = Face<IChassis>(simable))
        for (unsigned i = 0; i < chassis->GetNumWheels(); ++i) a.mWheelSlip += std::max(chassis->GetWheelSlip(i), 0.0f);
    a.Update(dt, matrix, mReference.GetVelocity(), mReference.GetAcceleration());
}

// ---- The showcase action ----------------------------------------------------------

Action* CDActionShowcase::Construct(Director* director) {
    IPlayer* player = PlayerWithCar(director);
    return player ? new CDActionShowcase(director, player) : nullptr;
}

CDActionShowcase::CDActionShowcase(Director* director, IPlayer* player) : CarAction(director, player) {
    AquireCar();
    if (const bMatrix4* matrix = mReference.GetMatrix())
        mAnchor->Update(0.0f, *matrix, mReference.GetVelocity(), mReference.GetAcceleration());
    // The side is decided once, here; Update does not look at it again if the cars change places.
    mMover = new ShowcaseCameraMover(mViewID, mAnchor, IsRightSide(player));
    mMover->ResetState();
}

// Says whether the camera takes the right side, from where the other racer stands next to the
// player. Height is ignored. With the player at the origin, heading (0, 0, 1) and the other at (3,
// 0, 2), the squared distance is 13 and side is 3: true for rank 1, false for rank 2.
bool CDActionShowcase::RightSideOf(const UMath::Vector3& player, const UMath::Vector3& heading, int playerRank,
                                   const UMath::Vector3& other, int otherRank) {
    // Rank 0 stands for no ranking, and without both ranks there is no choice to make.
    if (playerRank == 0 || otherRank == 0) return false;
    const float dx = other.x - player.x, dz = other.z - player.z;
    // Squares are compared to spare the root; exactly 6 m apart is already too far.
    if (dx * dx + dz * dz >= kBesideDistanceSq) return false;
    // Against up x heading = (heading.z, 0, -heading.x).
    const float side = dx * heading.z - dz * heading.x;
    // The signs are opposite so that two cars heading the same way agree: if rank 1 sees the other
    // at side 3, rank 2 sees it at -3, and both get true. Ranks beyond 2 get false.
    if (playerRank == 1) return side > 0.0f;
    if (playerRank == 2) return side < 0.0f;
    return false;
}

bool CDActionShowcase::IsRightSide(const IPlayer* player) {
    GRaceStatus* race = GRaceStatus::fObj;
    const ISimable* car = player ? player->GetSimable() : nullptr;
    if (!race || !car) return false;
    const GRacerInfo* mine = race->GetRacerInfo(car);
    const GRacerInfo* other = nullptr;
    // Stops at the first racer other than the player's who has a car; further ones are not
    // considered.
    for (int i = 0; i < race->GetRacerCount() && !other; ++i) {
        const GRacerInfo* r = race->GetRacerInfo(i);
        if (r && r != mine && r->GetSimable()) other = r;
    }
    const IRigidBody* body = car->GetRigidBody();
    if (!mine || !other || !body) return false;
    UMath::Vector3 heading = body->GetLinearVelocity();
    // Near standstill the velocity has no dependable direction, so the forward axis of the body is
    // used.
    if (heading.x * heading.x + heading.y * heading.y + heading.z * heading.z <= kStillSpeedSq) {
        UMath::Matrix4 m;
        body->GetMatrix4(m);
        heading = UMath::Vector3{m.v2.x, m.v2.y, m.v2.z}; // the car's forward
    }
    return RightSideOf(body->GetPosition(), heading, mine->GetRanking(), other->GetSimable()->GetPosition(),
                       other->GetRanking());
}

CDActionShowcase::~CDActionShowcase() {
    ReleaseCar();
    delete mMover;
}

CameraMover* CDActionShowcase::GetMover() { return mMover; }

void CDActionShowcase::Update(float dt) {
    if (!mPlayer) {
        ReleaseCar();
        return;
    }
    AquireCar();
    const bMatrix4* matrix = mReference.GetMatrix();
    if (!mVehicle || !matrix) return;
    mAnchor->Update(dt, *matrix, mReference.GetVelocity(), mReference.GetAcceleration());
}

// ---- The race-start action -------------------------------------------------------

Action* CDActionRaceStart::Construct(Director* director) { return new CDActionRaceStart(director); }

// No car and no anchor: the mover works from the start position and angle the director holds.
CDActionRaceStart::CDActionRaceStart(Director* director) {
    mMover = new RaceStartCameraMover(director->GetViewID(), director->GetRaceStartPosition(),
                                      director->GetRaceStartAngle());
    mMover->ResetState();
}

CDActionRaceStart::~CDActionRaceStart() { delete mMover; }

CameraMover* CDActionRaceStart::GetMover() { return mMover; }

// ---- The debug action -------------------------------------------------------------

Action* CDActionDebug::Construct(Director* director) { return new CDActionDebug(director); }

CDActionDebug::CDActionDebug(Director* director) {
    const EVIEW_ID view = director->GetViewID();
    // Used only when the view has no camera: looking at the origin from above.
    bVector3 eye(20.0f, 20.0f, 100.0f), look(0.0f, 0.0f, 0.0f);
    if (const Camera* camera = View::sViews[view].mCamera) {
        eye = camera->GetPosition();
        // A look point 20 units along the current view, so the debug camera starts where the view
        // already was: from (0, 0, 50) looking straight down it is (0, 0, 30).
        look = bAdd(eye, bScale(camera->GetDirection(), 20.0f));
    }
    const IPlayer* player = FindPlayer(view);
    const int port = player ? player->GetControllerPort() : 0;
    // The switch is static and flips with each action built, so asking for the debug camera again
    // changes between the car and the world mover.
    if (sCarNext) mMover = new DebugCarCameraMover(view, &eye, &look, port);
    else mMover = new DebugWorldCameraMover(view, &eye, &look, port);
    sCarNext = !sCarNext;
}

CDActionDebug::~CDActionDebug() { delete mMover; }

// ---- The holding actions ----------------------------------------------------------

CDActionHold::CDActionHold(Director* director, const char* name, CameraMoverTypes type) : mName(name) {
    // CM_NONE_TYPE means an action that holds its place without a mover of its own.
    if (type != CM_NONE_TYPE) mMover = new CameraMover(director->GetViewID(), type);
}

CDActionHold::~CDActionHold() { delete mMover; }


// Needs a player with settings but no car, unlike PlayerWithCar, since the front end may have
// none.
Action* CDActionHold::ConstructFE(Director* director) {
    const IPlayer* player = FindPlayer(director->GetViewID());
    if (!player || !player->GetSettings()) return nullptr;
    return new CDActionHold(director, kActionFE, CM_NONE_TYPE);
}

namespace {
// Registered in this order; the factory list keeps the last one first. The
// watch-car action waits for the debug car toggles.
const ActionFactory::Prototype sDrive(UCrc32(kActionDrive), &CDActionDrive::Construct);
// These are objects at namespace scope, so they register during static initialisation, in the
// order they are written here; moving a line changes the factory's order.
const ActionFactory::Prototype sTrackCar(UCrc32(kActionTrackCar), &CDActionTrackCar::Construct);
const ActionFactory::Prototype sShowcase(UCrc32(kActionShowcase), &CDActionShowcase::Construct);
const ActionFactory::Prototype sDebug(UCrc32(kActionDebug), &CDActionDebug::Construct);
const ActionFactory::Prototype sIce(UCrc32(kActionIce), &CDActionIce::Construct);
const ActionFactory::Prototype sFE(UCrc32(kActionFE), &CDActionHold::ConstructFE);
const ActionFactory::Prototype sRaceStart(UCrc32(kActionRaceStart), &CDActionRaceStart::Construct);
} // namespace

} // namespace CameraAI
