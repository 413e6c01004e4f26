// The car reset: the cookie ring, the stuck and off-world tests, the reset
// zones of the track and the placement itself.
#include "physics/vehicle/reset_car.h"
#include "physics/interface_lookup.h"

#include "data/dal_manager.h"
#include "physics/vehicle/vehicle_events.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/vehicle_ai.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_collider.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_network.h"
#include "world/track/track_data.h"

#include <cmath>

namespace {

constexpr int kPlayerDriverClass = 0;
constexpr unsigned kFinishReasonA = 42, kFinishReasonB = 2;
constexpr unsigned kOffWorldWheels = 2; // wheels over the void before the player's car resets

// The event counts as multiplayer only when the integer can be read and is nonzero; a failed read
// counts as no.
bool IsMultiplayerEvent() {
    int on = 0;
    return gTheDALManager.GetInt(ResetCar::kMultiplayerEventKey, on) && on != 0;
}

// A surface without a collection and one holding the shared null spec both mean that the wheel has
// no known ground under it.
bool OnNoSurface(const SimSurface& surface) {
    const Attrib::Collection* c = surface.GetConstCollection();
    return c == nullptr || c == SimSurface::mNullSpec;
}

} // namespace

// The base initialiser already reads through mOwner, so Construct has to turn down a null owner
// before this runs. The interface pointers may be null, and the rules below test them before use.
ResetCar::ResetCar(const BehaviorParams& params) : VehicleBehavior(params, 0), IResetable(params.mOwner->GetCOMObject()) {
    mTask = AddTask(4, 1.0f, 0.0f, Sim::kTaskOnceAFrame);
    mChassis = InterfaceLookup::OwnerInterface<IChassis>(GetOwner());
    mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(GetOwner());
    mRBVehicle = InterfaceLookup::OwnerInterface<IRBVehicle>(GetOwner());
}

// The invulnerability was set on the vehicle, not here, so it is lifted before this mechanic goes;
// otherwise nothing here would end it early.
ResetCar::~ResetCar() {
    if (mTask != nullptr) RemoveTask(mTask);
    if (mRBVehicle != nullptr) mRBVehicle->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
}

Behavior* ResetCar::Construct(const BehaviorParams& params) {
    // Every rule reads the car through its owner.
    return params.mOwner != nullptr ? new ResetCar(params) : nullptr;
}

void ResetCar::Reset() {
    if (mRBVehicle != nullptr) mRBVehicle->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
    ClearResetPosition();
    mStuckTime = 0.0f;
}

// The cached pointers belong to other mechanics of the same car. When one of those is exchanged
// its pointer has to be looked up again, or the next tick would work on the old object.
void ResetCar::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mChassis = InterfaceLookup::OwnerInterface<IChassis>(GetOwner());
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) {
        mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(GetOwner());
        mRBVehicle = InterfaceLookup::OwnerInterface<IRBVehicle>(GetOwner());
    }
}

// Tasks other than its own go to the base class. While paused the task is still reported as
// handled, but neither the stuck clock nor the ring moves.
bool ResetCar::OnTask(HSIMTASK task, float dT) {
    if (task != mTask || task == nullptr) return Sim::Object::OnTask(task, dT);
    if (!IsPaused()) Check(dT);
    return true;
}

// Replaces the whole ring with one cookie. Its flags are 0, so a reset uses this exact place and
// does not look for a road.
void ResetCar::SetResetPosition(const UMath::Vector3& position, const UMath::Vector3& heading) {
    mCookies[0] = ResetCookie{position, 0u, heading, Sim::GetTime()};
    mCount = 1;
    mNewest = 0;
}

void ResetCar::ClearResetPosition() {
    mCount = 0;
    mNewest = -1;
}

// Until the ring is full its entries start at index 0, so the oldest is there. Once full, the
// oldest is the one after the newest: with mNewest 1 it is (1 + 1) % 4 = 2, the slot Record
// overwrites next.
const ResetCookie* ResetCar::GetOldestCookie() const {
    if (mCount == 0) return nullptr;
    return &mCookies[mCount < kCapacity ? 0 : (unsigned(mNewest) + 1) % kCapacity];
}

// The stuck time is brought up to date first because ShouldReset reads it. A zone reset ends the
// tick; if the zone's placement fails, the ordinary rules still run. A car fit to record is not
// tested for a reset in that tick.
void ResetCar::Check(float dT) {
    TrackState(dT);
    if (CheckZone(TRACK_PATH_ZONE_RESET)) return;
    if (CanRecord()) {
        Record();
    } else if (ShouldReset()) {
        ResetVehicle(false);
    }
}

void ResetCar::TrackState(float dT) {
    bool stuck = false;
    if (IsMultiplayerEvent() && mChassis != nullptr && mCollisionBody != nullptr &&
        mChassis->GetNumWheelsOnGround() != mChassis->GetNumWheels() && mCollisionBody->IsModeling()) {
        const UMath::Vector3& up = mCollisionBody->GetUpVector();
        const UMath::Vector4& ground = mCollisionBody->GetGroundNormal();
        // Both tests must fail for the car to count as turned over. With unit vectors 0.5 is the
        // cosine of 60 degrees, so a car standing squarely on a steep bank has a dot product near
        // 1 and is not stuck.
        const float onGround = up.x * ground.x + up.y * ground.y + up.z * ground.z;
        stuck = onGround < 0.5f && up.y < 0.5f;
    }
    // Only an unbroken spell counts: a single tick that is not stuck sets the time back to zero.
    mStuckTime = stuck ? mStuckTime + dT : 0.0f;
}

bool ResetCar::CheckZone(unsigned type) {
    const UMath::Vector3& at = GetOwner()->GetPosition();
    // The track's plane has x = simulation z and y = -simulation x. A car at x 3, z 5 is looked up
    // at (5, -3), and the reverse mapping below gives x 3, z 5 again.
    const bVector2 point(at.z, -at.x);
    const TrackPathZone* zone = TheTrackPathManager.FindZone(&point, eTrackPathZoneType(type), nullptr);
    if (zone == nullptr) return false;
    // The zone's first point is the place to set the car down; its second is used as a direction,
    // not as a position.
    const bVector2& p = zone->mPoints[0];
    const bVector2& d = zone->mPoints[1];
    UMath::Vector3 heading{-d.y, 0.0f, d.x};
    // Written as a negated comparison so that a NaN length is refused along with a zero one.
    if (!(UMath::Normalize(heading) > 1e-6f)) return false;
    return ResetTo(UMath::Vector3{-p.y, 0.0f, p.x}, heading, false);
}

// A car passes without a chassis, or with its own position on a world face. Otherwise fewer than
// tolerance wheels may lack a surface: with 2, one such wheel passes and two fail.
bool ResetCar::ValidTerrain(unsigned tolerance) const {
    if (mChassis == nullptr) return true;
    if (IsOnSurface()) return true;
    unsigned off = 0;
    for (unsigned i = 0; i < mChassis->GetNumWheels(); ++i) {
        if (OnNoSurface(mChassis->GetWheelRoadSurface(i))) ++off;
    }
    return off < tolerance;
}

bool ResetCar::CanRecord() const {
    // An empty ring skips the spacing test, which also keeps mNewest = -1 from being used as an
    // index.
    if (mCount != 0 && UMath::fpu::DistanceSquare(mCookies[mNewest].mPosition, GetOwner()->GetPosition()) < kCookieSpacingSq)
        return false;
    // With tolerance 0 the wheel count can never pass, so a car with a chassis records only while
    // its own position is on a world face.
    if (!ValidTerrain(0)) return false;
    return mChassis == nullptr || mChassis->GetNumWheelsOnGround() == mChassis->GetNumWheels();
}

void ResetCar::Record() {
    UMath::Matrix4 m;
    GetOwner()->GetTransform(m);
    // From the empty state (-1 + 1) % 4 gives slot 0, which GetOldestCookie relies on. The road
    // search is left to the reset through kFindRoad, so recording stays cheap.
    mNewest = (mNewest + 1) % int(kCapacity);
    mCookies[mNewest] = ResetCookie{UMath::Vector3{m.v3.x, m.v3.y, m.v3.z}, ResetCookie::kFindRoad,
                                    UMath::Vector3{m.v2.x, m.v2.y, m.v2.z}, Sim::GetTime()};
    if (mCount < kCapacity) ++mCount;
}

// Replays, the two finish reasons and an empty ring rule out a reset before any cause is looked
// at. The off-world cause applies to the player's driver class only; the stuck cause applies to
// any driver, but only in a multiplayer event.
bool ResetCar::ShouldReset() const {
    if (Sim::CallOr(false, Sim::gResetCalls.mIsCarReplayActive)) return false;
    HSIMABLE self = GetOwner()->GetInstanceHandle();
    if (Sim::CallOr(false, Sim::gResetCalls.mIsRacerFinishReason, self, kFinishReasonA) ||
        Sim::CallOr(false, Sim::gResetCalls.mIsRacerFinishReason, self, kFinishReasonB))
        return false;
    if (mCount == 0) return false;
    const IVehicle* vehicle = GetVehicle();
    if (vehicle != nullptr && vehicle->GetDriverClass() == kPlayerDriverClass && !ValidTerrain(kOffWorldWheels))
        return true;
    return IsMultiplayerEvent() && mStuckTime > kStuckLimit;
}

bool ResetCar::ResetVehicle(bool manual) {
    if (manual && CheckZone(TRACK_PATH_ZONE_RESET_PLACE)) return true;
    const IVehicle* player = IVehicle::First(VEHICLE_PLAYERS);
    if (player != nullptr && player->GetCOMObject() == GetOwner()->GetCOMObject())
        Sim::Call(Sim::gResetCalls.mBlockPlayerInput, GetOwner(), false);
    if (mCount == 0) return false;
    // A player cannot ask again while still protected; automatic resets are not held back by this.
    if (manual && mRBVehicle != nullptr && mRBVehicle->GetInvulnerability() != INVULNERABLE_NONE) return false;
    // A copy is taken so that a failed placement leaves the ring's own cookie as recorded, not
    // moved to the road.
    ResetCookie cookie = *GetOldestCookie();
    if (cookie.mFlags & ResetCookie::kFindRoad) FindNearestRoad(cookie);
    if (!ResetTo(cookie.mPosition, cookie.mHeading, manual)) return false;
    // ResetTo has emptied the ring, so the place just used goes back in as its only cookie. The
    // car can thus be reset again before it has driven far enough to record. The cookie keeps its
    // kFindRoad flag.
    mCookies[0] = cookie;
    mCount = 1;
    mNewest = 0;
    return true;
}

// Nothing of the mechanic's state changes until the placement has succeeded, so a refused reset
// can be tried again with the same cookies and stuck time.
bool ResetCar::ResetTo(const UMath::Vector3& position, const UMath::Vector3& heading, bool manual) {
    IVehicle* vehicle = GetVehicle();
    if (vehicle == nullptr) return false;
    // Copied before the placement moves the car, because the event reports both ends of the move.
    const UMath::Vector3 from = GetOwner()->GetPosition();
    // The placement puts a car it cannot set down at the asked place all the
    // same; over no ground the car would fall through the world from there.
    if (!HasGroundAt(position)) return false;
    if (!vehicle->SetVehicleOnGround(position, heading, true)) return false;
    EVehicleReset::Queue(GetOwner()->GetInstanceHandle(), from, position);
    ClearResetPosition();
    mStuckTime = 0.0f;
    if (mRBVehicle != nullptr)
        mRBVehicle->SetInvulnerability(manual ? INVULNERABLE_FROM_MANUAL_RESET : INVULNERABLE_FROM_RESET, kInvulnerableTime);
    if (IAttachmentSystem* attachments = InterfaceLookup::OwnerInterface<IAttachmentSystem>(GetOwner()))
        attachments->OnResetVehiclePosition();
    return true;
}

// Only whether ground is found matters here; the height itself is dropped. Without a rigid body
// the search starts at the place itself.
bool ResetCar::HasGroundAt(const UMath::Vector3& position) const {
    const IRigidBody* body = GetOwner()->GetRigidBody();
    const float lift = body != nullptr ? body->GetDimension().y : 0.0f;
    float height = 0.0f;
    return WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(
        UMath::Vector3{position.x, position.y + lift, position.z}, height, nullptr);
}

bool ResetCar::IsOnSurface() const {
    const WWorldPos* wpos = GetOwner()->GetWPos();
    return wpos != nullptr && wpos->OnValidFace();
}

namespace {
// Track-path coordinates of a simulation point.
bVector2 TrackPoint(const UMath::Vector3& p) { return bVector2(p.z, -p.x); }

// Tests the straight line between the two places as seen from above, so height plays no part.
// Disabled barriers are skipped.
bool CrossesResetBarrier(const UMath::Vector3& from, const UMath::Vector3& to) {
    TrackPathBarrier* barriers = TheTrackPathManager.GetBarriers();
    const bVector2 a = TrackPoint(from), b = TrackPoint(to);
    for (int i = 0; i < TheTrackPathManager.GetNumBarriers(); ++i) {
        const TrackPathBarrier& barrier = barriers[i];
        if (barrier.mEnabled != 0 && DoLinesIntersect(a, b, barrier.mPoints[0], barrier.mPoints[1])) return true;
    }
    return false;
}
} // namespace

// Every early return leaves the cookie untouched, so the recorded place is the fallback. Position
// and heading are written together at the end, never one without the other.
void ResetCar::FindNearestRoad(ResetCookie& cookie) {
    if (InterfaceLookup::OwnerInterface<IVehicleAI>(GetOwner()) == nullptr) return;
    WRoadNav nav;
    nav.fRaceFilter = Sim::CallOr(false, Sim::gRaceCalls.mRaceStatusExists);
    nav.InitAtPoint(cookie.mPosition, cookie.mHeading, false, 1.0f);
    if (!nav.fValid) return;
    nav.SnapToSelectableLane();
    if (!nav.fValid || nav.fSegmentInd < 0) return;
    const UMath::Vector3 lane = nav.fPosition;
    // A lane beyond an enabled barrier is refused, since taking it would carry the car across that
    // barrier.
    if (CrossesResetBarrier(cookie.mPosition, lane)) return;
    float height = 0.0f;
    if (!WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(lane, height, nullptr)) return;
    UMath::Vector3 heading = nav.fForwardVector;
    if (!(UMath::Normalize(heading) > 1e-6f)) return;
    // A one-way road runs from its node 0 to its node 1.
    if (WRoadNetwork::GetSegment(nav.fSegmentInd).IsOneWay() && nav.fHeadingEnd == 0)
        heading = UMath::Vector3{-heading.x, -heading.y, -heading.z};
    cookie.mPosition = lane;
    cookie.mHeading = heading;
}
