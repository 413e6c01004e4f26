// The directors of the player views: their lifetime with the local players,
// their moment timers and the choice of the action by name, and the module
// calls that events, gameplay and the movers make of them.
#include "camera/director/camera_director.h"

#include "camera/camera_mover.h"
#include "camera/director/camera_watch.h"
#include "camera/ice_manager.h"
#include "data/dal_manager.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/fast_mem.h"
#include "messages/message_kinds.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"
#include "sim/iface/ice_scene.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/audio_calls.h"
#include "world/collision/collision_mgr.h"

float kCinematicMomementSeconds = 2.0f;
// Half-width and length, in metres, of the box of corners SafeCorner tests around the car. Index 0
// serves the test that also looks for cars, index 1 the test against the world alone.
float Tweak_PauseCameraLeftTestPos[2] = {2.19f, 2.5f};
float Tweak_PauseCameraFrontTestPos[2] = {4.0f, 3.5f};

namespace CameraAI {

// Requests that SelectAction consumes. The race-start camera ends only if its action is running
// when the Off flag is seen; acting on either flag clears both.
bool TheRaceStartCamOn = false;
bool TheRaceStartCamOff = false;
bool gCinematicMomementCamera = false;
bool gGameBreakerCamera = false;

namespace {

const char kDirectorName[] = "CameraAI::Director";
const char kActionName[] = "CameraAI::Action";

constexpr float kRollSeconds = 35.0f;
constexpr float kTotaledSeconds = 2.0f;
constexpr float kRollCooldownSeconds = 5.0f;
constexpr float kRollMinimumSeconds = 2.0f; // JumpEnd cuts a roll camera short only after this
constexpr float kRollImpact = 0.25f;        // an impact above this, airborne, may start a roll camera
constexpr float kRollSpeed = 20.0f;         // m/s: faster than this, upside down, starts one
constexpr int kFrontEndState = 3;           // the game flow's front-end state
constexpr int kPovPause = 6;
constexpr int kPovDragStaging = 5;
// 4000 ticks make one second.
constexpr float kWallClockSeconds = 0.00025f; // seconds per wall-clock tick
constexpr float kCornerSeconds = 6.0f;        // the pause camera's corner holds this long
constexpr float kCornerCarRadiusSq = 6.25f;   // 2.5 m around a corner must be free of cars
constexpr float kCornerDrop = -0.6f;          // metres below the car's centre

bool SameName(const Attrib::StringKey& a, const Attrib::StringKey& b) { return a.GetHash() == b.GetHash(); }

bool CinematicExists() { return UTL::Singleton<INIS>::Exists(); }

// Looks the action up in the factory by the hash of its name. The result can be null, and both
// callers then keep the action they have.
Action* Construct(const Attrib::StringKey& key, Director* director) {
    return ActionFactory::CreateInstance(UCrc32(unsigned(key.GetHash())), director);
}

bool CinematicControlsCamera() {
    if (!CinematicExists()) return false;
    const INIS* nis = UTL::Singleton<INIS>::Get();
    if (!nis->IsPlaying()) return false;
    const ICEScene* scene = nis->GetScene();
    return scene != nullptr && scene->IsControllingCamera();
}

} // namespace

// The size is part of the contract with gFastMem: Free must be given what Alloc was given.
// Deleting through an Action pointer keeps to this because the virtual destructor supplies the
// size of the derived class.
void* Action::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kActionName); }
void Action::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kActionName); }
void* Director::operator new(std::size_t size) { return gFastMem.Alloc(unsigned(size), kDirectorName); }
void Director::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kDirectorName); }

// ---- Director ---------------------------------------------------------------------

Director::Director(EVIEW_ID view) : mViewID(view), mDesiredAction(kActionDrive) {}

Director::~Director() {
    ReleaseAction();
    Unlist();
}

// Clearing the pointer makes a second call harmless, and the tests of mAction elsewhere rely on
// null meaning no action.
void Director::ReleaseAction() {
    delete mAction;
    mAction = nullptr;
}

// SetAction builds nothing when the drive action is already running, so the explicit Reset below
// is what returns an existing action to its starting state.
void Director::Reset() {
    mCarHandleOverride = nullptr;
    mRollTimer = 0.0f;
    mRollCooldown = 0.0f;
    mMoment = false;
    SetAction(Attrib::StringKey(kActionDrive));
    if (mAction) mAction->Reset();
}

void Director::RollStart() {
    mDesiredAction = Attrib::StringKey(kActionTrackCar);
    mRollTimer = kRollSeconds;
    SetAction(mDesiredAction);
}

// Shares mRollTimer with the roll camera, so it ends through the same expiry in SelectAction.
// Called during a roll, it replaces the time left with 2 s.
void Director::TotaledStart() {
    mDesiredAction = Attrib::StringKey(kActionTrackCar);
    mRollTimer = kTotaledSeconds;
    SetAction(mDesiredAction);
}

// The timer counts down from 35, so the limit is 33: at 34, one second in, the camera stays; at 32
// it is cut. The value -1 is the expiry signal that the next SelectAction acts on.
void Director::JumpEnd() {
    if (mRollTimer < kRollSeconds - kRollMinimumSeconds) mRollTimer = -1.0f;
}

void Director::Update(float dt) {
    // A pause stops only the timers; the choice of action and the action's own update still run.
    // The timers go first so that one crossing below zero is acted on in the same frame.
    if (!DALPauseStates::IsPaused()) {
        if (mRollTimer > 0.0f) mRollTimer -= dt;
        if (mRollCooldown > 0.0f) mRollCooldown -= dt;
    }
    SelectAction();
    if (mAction) mAction->Update(dt);
}

// Tells whether a new action has to be built. It also has a side effect: a running action that
// names a successor through GetNext overwrites mDesiredAction, even one SetAction has just stored.
bool Director::ChangeAction() {
    if (mAction) {
        const Attrib::StringKey next = mAction->GetNext();
        if (next.GetHash() != 0) mDesiredAction = next;
    }
    if (mAction && SameName(mAction->GetName(), mDesiredAction)) return false;
    if (mDesiredAction.GetHash() == 0) return false;
    return true;
}

void Director::SelectAction() {
    // Below zero means just expired, zero means idle. Setting the timer back to zero makes the
    // hand-back to the drive action, and the start of the 5 s cooldown, happen once.
    if (mRollTimer < 0.0f) {
        mRollTimer = 0.0f;
        mRollCooldown = kRollCooldownSeconds;
        mDesiredAction = Attrib::StringKey(kActionDrive);
        mMoment = true;
    }
    const bool raceStart = mAction && SameName(mAction->GetName(), Attrib::StringKey(kActionRaceStart));
    // Off is tested before On, so with both set while the race-start action runs, the drive action
    // wins. Roll and crash cameras are considered only in frames without a race-start request to
    // carry out.
    if (raceStart && TheRaceStartCamOff) {
        TheRaceStartCamOn = TheRaceStartCamOff = false;
        mDesiredAction = Attrib::StringKey(kActionDrive);
    } else if (TheRaceStartCamOn) {
        TheRaceStartCamOn = TheRaceStartCamOff = false;
        mDesiredAction = Attrib::StringKey(kActionRaceStart);
    } else {
        MaybeDoRollCam(mViewID);
        MaybeDoCrashCam(mViewID);
    }

    // Comes after the other choices so that a camera track overrides them, including a roll camera
    // started just above.
    if (MaybeDoICECam(mViewID)) {
        mDesiredAction = Attrib::StringKey(kActionIce);
        if (CinematicExists() && UTL::Singleton<INIS>::Get()->IsPlaying())
            mMoment = UTL::Singleton<INIS>::Get()->IsWorldMomement();
        // Zero, not a negative value: a cut-off roll camera must not expire later and pull the
        // view back to the drive action.
        mRollTimer = 0.0f;
    } else if (mAction && SameName(mAction->GetName(), Attrib::StringKey(kActionIce))) {
        // Without the hook the state reads as 0, which is not the front end, so the drive action
        // follows.
        const int flow = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
        mDesiredAction = Attrib::StringKey(flow == kFrontEndState ? kActionFE : kActionDrive);
        // This branch is entered again each frame while the replacement action cannot be built.
        // The flag keeps the message to one per camera track; installing a new action rearms it.
        if (!mIceFinishedSent) {
            MICECameraFinished().Enqueue(Verude::kPortGameplay, 0);
            mIceFinishedSent = true;
            if (mViewID == EVIEW_PLAYER1) NoteCameraTrackFinished();
        }
    }

    if (!ChangeAction()) return;
    // Set before Construct so that the new action can already ask the director for its car. The
    // override goes first and is cleared only after success, so a failed attempt keeps it for the
    // next frame.
    mCarHandle = mCarHandleOverride ? mCarHandleOverride : FindPlayerCarHandle(mViewID);
    Action* action = Construct(mDesiredAction, this);
    if (!action) return; // the old action stays; asked again next frame
    // Cleared after construction, so the flag an expired roll camera set above is still readable
    // while the new action is being built.
    mMoment = false;
    ReleaseAction();
    mAction = action;
    mIceFinishedSent = false;
    mCarHandleOverride = nullptr;
    Sim::Call(Sim::gAudioCalls.mSetNewSndCamAction, mDesiredAction.GetHash(), int(mViewID));
}

// Switches at once instead of at the next update. Unlike SelectAction it leaves mCarHandle, the
// override and mMoment as they are. If construction fails, the key stays desired and SelectAction
// tries it again.
void Director::SetAction(Attrib::StringKey key) {
    mDesiredAction = key;
    if (!ChangeAction()) return;
    Action* action = Construct(mDesiredAction, this);
    if (!action) return;
    ReleaseAction();
    mAction = action;
    mIceFinishedSent = false;
    Sim::Call(Sim::gAudioCalls.mSetNewSndCamAction, mDesiredAction.GetHash(), int(mViewID));
}

// ---- Lookups ----------------------------------------------------------------------

IPlayer* FindPlayer(EVIEW_ID view) {
    for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL))
        if (player->GetRenderPort() == int(view)) return player;
    return nullptr;
}

Director* FindDirector(EVIEW_ID view) {
    for (Director* d : Director::GetList())
        if (d->GetViewID() == view) return d;
    return nullptr;
}

// Finds the director whose player drives the car with this world id. Directors without a player or
// a car are passed over.
Director* FindDirector(u32 worldID) {
    for (Director* d : Director::GetList()) {
        const IPlayer* player = FindPlayer(d->GetViewID());
        const ISimable* car = player ? player->GetSimable() : nullptr;
        if (car && car->GetWorldID() == worldID) return d;
    }
    return nullptr;
}

HSIMABLE FindPlayerCarHandle(EVIEW_ID view) {
    const IPlayer* player = FindPlayer(view);
    if (!player || !player->GetSettings()) return nullptr;
    ISimable* car = player->GetSimable();
    // A cinematic may run while the player has no car of his own; its "car1" then stands in, or
    // else "car2". A car with world id 0 is refused below, whichever way it was found.
    if (!car && CinematicExists()) {
        const INIS* nis = UTL::Singleton<INIS>::Get();
        IVehicle* v = nis->GetCar(stringhash32("car1"));
        if (!v) v = nis->GetCar(stringhash32("car2"));
        car = v ? v->GetSimable() : nullptr;
    }
    if (!car || car->GetWorldID() == 0) return nullptr;
    return car->GetInstanceHandle();
}

// ---- Module -----------------------------------------------------------------------

void Init() {
    // The avoidable table is static; a new simulation starts with it empty.
    while (GetNumAvoidables() > 0) RemoveAvoidable(GetAvoidable(0));
}

void Shutdown() {
    ReportPlayerView();
    while (GetNumAvoidables() > 0) RemoveAvoidable(GetAvoidable(0));
    // Over a copy: each director leaves the table as it goes.
    Director* directors[2] = {};
    // Two slots are enough because Update keeps at most one director for each of the two views.
    unsigned n = 0;
    for (Director* d : Director::GetList()) directors[n++] = d;
    for (unsigned i = 0; i < n; ++i) delete directors[i];
}

void Update(float dt) {
    // Directors are matched to players before the update loop, so the list does not change under
    // that loop and a new director gets its first update in the same frame.
    for (EVIEW_ID view : {EVIEW_PLAYER1, EVIEW_PLAYER2}) {
        IPlayer* player = FindPlayer(view);
        Director* director = FindDirector(view);
        if (director && !player) delete director;
        // The pointer is not kept here: the director is reached through Director::GetList and
        // deleted above or in Shutdown.
        if (player && !director) new Director(view);
    }
    for (Director* d : Director::GetList()) d->Update(dt);
}

void Reset() {
    for (Director* d : Director::GetList()) d->Reset();
    TheRaceStartCamOn = TheRaceStartCamOff = false;
}

void SetAction(EVIEW_ID view, const char* name) {
    if (Director* d = FindDirector(view)) d->SetAction(Attrib::StringKey(name));
}

CameraMover* GetMover(EVIEW_ID view) {
    const Director* d = FindDirector(view);
    return d ? d->GetMover() : nullptr;
}

// A null pointer clears the override. The handle takes effect when SelectAction next changes the
// action, not on the one now running.
void SetCarHandleOverride(EVIEW_ID view, HSIMABLE* car) {
    if (Director* d = FindDirector(view)) d->SetCarHandleOverride(car ? *car : nullptr);
}

void MaybeDoTotaledCam(IPlayer* player) {
    // Not done with more than one local player.
    if (!player || IPlayer::GetList(PLAYER_LOCAL).size() > 1) return;
    if (Director* d = FindDirector(EVIEW_ID(player->GetRenderPort()))) d->TotaledStart();
}

bool MaybeDoRollCam(EVIEW_ID view) {
    if (CinematicExists() || gGameBreakerCamera) return false;
    Director* d = FindDirector(view);
    if (!d || d->GetRollTimer() > 0.0f || d->GetRollCooldown() > 0.0f) return false;
    const ICameraMover* mover = View::sViews[view].GetGameCameraMover();
    // Only the cubic drive mover's anchor is used; under another mover no roll camera starts.
    const CameraAnchor* a = mover && mover->GetType() == CM_DRIVE_CUBIC ? mover->GetAnchor() : nullptr;
    if (!a) return false;
    // Either gate will do: airborne with an impact of 0.3 passes at any speed, while without such
    // a hit the speed must exceed 20 m/s. The car must also be upside down, as tested next.
    const bool hitInTheAir = !a->mTouchingGround && (a->mWorldImpact > kRollImpact ||
                                                     a->mGroundImpact > kRollImpact || a->mObjectImpact > kRollImpact);
    if (!hitInTheAir && a->mVelMag <= kRollSpeed) return false;
    if (a->mGeomRot.v2.z >= 0.0f) return false; // the car's up axis still points up
    d->RollStart();
    return true;
}

// Apart from needing a director, the answer does not depend on the view: a cinematic or generic
// track takes every directed view.
bool MaybeDoICECam(EVIEW_ID view) {
    if (!FindDirector(view)) return false;
    if (CinematicControlsCamera()) return true;
    return TheICEManager.IsGenericCameraPlaying();
}

void ICEAnchorFreeze(bool freeze) {
    for (Director* d : Director::GetList()) {
        Action* a = d->GetAction();
        // The name test matters because SetSpecial means something else to other actions: on the
        // drive action a positive value holds a camera moment.
        if (a && SameName(a->GetName(), Attrib::StringKey(kActionIce))) a->SetSpecial(freeze ? 1.0f : 0.0f);
    }
}

// Fills safe in the order of the car's local corners: -x +z, +x +z, -x -z, +x -z. FlipCamera's
// table and indices depend on this order. Without a body to test, all four stay true.
void SafeCorner(EVIEW_ID view, bool withCars, bool safe[4]) {
    for (int i = 0; i < 4; ++i) safe[i] = true;
    const IPlayer* player = FindPlayer(view);
    ISimable* car = player ? player->GetSimable() : nullptr;
    const IRigidBody* body = car ? car->GetRigidBody() : nullptr;
    if (!body) return;
    const int k = withCars ? 0 : 1;
    const float l = Tweak_PauseCameraLeftTestPos[k], f = Tweak_PauseCameraFrontTestPos[k];
    const UMath::Vector3 corners[4] = {{-l, kCornerDrop, f}, {l, kCornerDrop, f}, {-l, kCornerDrop, -f}, {l, kCornerDrop, -f}};
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    const UMath::Vector3& at = body->GetPosition();
    for (int i = 0; i < 4; ++i) {
        const UMath::Vector3& c = corners[i];
        const UMath::Vector4 p{at.x + c.x * m.v0.x + c.y * m.v1.x + c.z * m.v2.x,
                               at.y + c.x * m.v0.y + c.y * m.v1.y + c.z * m.v2.y,
                               at.z + c.x * m.v0.z + c.y * m.v1.z + c.z * m.v2.z, 1.0f};
        // The segment runs from the car's centre to the corner, so a wall between them rules the
        // corner out as well as one at the corner itself.
        const UMath::Vector4 segment[2] = {UMath::Vector4{at.x, at.y, at.z, 1.0f}, p};
        WCollisionMgr::WorldCollisionInfo info;
        if (WCollisionMgr(0, 3).CheckHitWorld(segment, info, 3)) {
            safe[i] = false;
            continue;
        }
        if (!withCars) continue;
        for (int j = 0; j < GetNumAvoidables(); ++j) {
            const UMath::Vector3& q = GetAvoidable(j)->GetPosition();
            // With cars, a corner lies about 4.6 m from the centre (2.19, 0.6 and 4.0 along the
            // axes), so an avoidable at the car's own position falls outside the 2.5 m radius.
            const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
            if (dx * dx + dy * dy + dz * dz < kCornerCarRadiusSq) safe[i] = false;
        }
    }
}

void FlipCamera(EVIEW_ID view, float& flipX, float& flipY) {
    flipX = flipY = 1.0f;
    const ICameraMover* mover = View::sViews[view].GetGameCameraMover();
    if (!mover) return;
    bool safe[4];
    if (mover->GetPOVType() == kPovPause) {
        SafeCorner(view, true, safe);
        static constexpr float kPairs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        const unsigned ticks = gRenderHooks.mWallClockTimer ? gRenderHooks.mWallClockTimer() : 0u;
        // The preferred corner changes every 6 s. At 52000 ticks, 13 whole seconds divided by 6
        // gives 2.17, hence corner 2.
        const int s = int(float(int(float(ticks) * kWallClockSeconds)) / kCornerSeconds) % 4;
        // Starts at the preferred corner and wraps round: from 2 the order is 2, 3, 0, 1. If none
        // is free, both flips stay at 1.
        for (int k = 0; k < 4; ++k) {
            const int j = (s + k) % 4;
            if (!safe[j]) continue;
            flipX = kPairs[j][0];
            flipY = kPairs[j][1];
            return;
        }
    } else if (mover->GetPOVType() == kPovDragStaging && FindPlayer(view)) {
        SafeCorner(view, false, safe);
        // Which side of the drag strip the player is on and the drive layout
        // come from the cinematic chooser, which does not exist yet: left side,
        // rear-wheel drive.
        flipX = safe[3] && !safe[2] ? -1.0f : 1.0f;
    }
}

} // namespace CameraAI
