// The render behaviours: the car as a root model, its render service and the
// filling of its render packet each frame.
#include "physics/vehicle/draw_vehicle.h"
#include "physics/interface_lookup.h"
#include "physics/physics_math.h"
#include "physics/vehicle/car_output_internal.h"

#include "physics/collision_bounds.h"
#include "physics/dynamics/articulation.h"
#include "physics/rigid_body.h"
#include "physics/smackable_format.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/chassis.h"
#include "sim/iface/damageable.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/player.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/race_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/spikeable.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/iface/vehicle_fx.h"
#include "sim/sim/sim_surface.h"

#include <algorithm>
#include <cmath>

// One count for the parts of all cars together, so the limit in SpawnModel is shared. It follows
// construction and destruction, which means a part that is released but not yet destroyed still
// occupies a place.
unsigned DrawVehicle::sNumParts = 0;

namespace {

using CarOutputInternal::kRange;
using PhysicsMath::kPi;
using PhysicsMath::kTwoPi;
constexpr int kDriverClassMarked = 8;
using CarOutputInternal::kTougeGoal;
using CarOutputInternal::PacketWheel;

// Maps low to 0 and high to 1 and clamps outside that: 3000 between 1000 and 8000 gives 2000 /
// 7000, about 0.286. The negated comparison also catches an inverted range and a NaN range, which
// give 0 before any division takes place.
float Fraction(float value, float low, float high) {
    const float range = high - low;
    if (!(range > kRange)) return 0.0f;
    return std::clamp((value - low) / range, 0.0f, 1.0f);
}

// GetAttributes returns a reference, so it needs an object that outlives the call when the owner
// has no attributes.
const Attrib::Instance sNoAttributes;

} // namespace

// ---- DrawVehicle ------------------------------------------------------------

DrawVehicle::DrawVehicle(const BehaviorParams& params)
    : VehicleBehavior(params, 0), IRenderable(params.mOwner->GetCOMObject()), IModel(params.mOwner->GetCOMObject()) {
    // An owner without collision bounds can still be drawn; SpawnModel then refuses to make parts
    // from it.
    if (const auto* boundable = InterfaceLookup::OwnerInterface<CollisionGeometry::IBoundable>(GetOwner()))
        mBounds = boundable->GetGeometryNode();
}

DrawVehicle::~DrawVehicle() {
    // Loose parts go with the car.
    DrawVehicle::ReleaseChildModels();
    // The effects were created by PlayEffect and belong to this object, so they are deleted here
    // along with it.
    StopEffects();
}

u32 DrawVehicle::GetWorldID() const { return GetOwner()->GetWorldID(); }

EventSequencer::Engine* DrawVehicle::GetEventSequencer() { return GetOwner()->GetEventSequencer(); }

// A car without a vehicle interface counts as hidden. Otherwise the vehicle's active flag decides,
// the same flag HideModel and ShowModel switch.
bool DrawVehicle::IsHidden() const {
    const IVehicle* vehicle = GetVehicle();
    return vehicle == nullptr || !vehicle->IsActive();
}

void DrawVehicle::HideModel() {
    if (IVehicle* vehicle = GetVehicle()) vehicle->Deactivate();
}

void DrawVehicle::ShowModel() {
    if (IVehicle* vehicle = GetVehicle()) vehicle->Activate();
}

void DrawVehicle::GetLinearVelocity(UMath::Vector3& velocity) const { GetOwner()->GetLinearVelocity(velocity); }
void DrawVehicle::GetAngularVelocity(UMath::Vector3& velocity) const { GetOwner()->GetAngularVelocity(velocity); }
void DrawVehicle::GetTransform(UMath::Matrix4& transform) const { GetOwner()->GetTransform(transform); }

const Attrib::Instance& DrawVehicle::GetAttributes() const {
    const Attrib::Instance* attributes = GetOwner()->GetAttributes();
    return attributes != nullptr ? *attributes : sNoAttributes;
}

// Visits the models among the owner's attachments until the enumerator returns false. ForEach
// itself has no early exit here, so the flag makes the remaining visits do nothing.
void DrawVehicle::EnumerateChildren(Enumerator* enumerator) const {
    const Sim::Attachments* attachments = GetOwner()->GetAttachments();
    if (enumerator == nullptr || attachments == nullptr) return;
    bool more = true;
    attachments->ForEach([&](IAttachable* other) {
        if (!more) return;
        IModel* child = UCOM::QueryInterface<IModel>(other);
        // An attached object may be no model at all, or a model whose parent is another one; both
        // are passed over.
        if (child != nullptr && child->GetParentModel() == this) more = enumerator->OnModel(child);
    });
}

IModel* DrawVehicle::GetChildModel(UCrc32 partName) const {
    // The empty name means no part, so it must not match a child that happens to have no name.
    if (partName == UCrc32()) return nullptr;
    const Sim::Attachments* attachments = GetOwner()->GetAttachments();
    if (attachments == nullptr) return nullptr;
    IModel* found = nullptr;
    attachments->ForEach([&](IAttachable* other) {
        // After the first match the interface query is skipped, so with several children of one
        // name the first in attachment order is returned.
        IModel* child = found == nullptr ? UCOM::QueryInterface<IModel>(other) : nullptr;
        if (child != nullptr && child->GetPartName() == partName) found = child;
    });
    return found;
}

// Works in two steps, collecting the children and then releasing them, so that a release cannot
// alter the attachments while they are being walked.
void DrawVehicle::ReleaseChildModels() {
    struct Collect : Enumerator {
        bool OnModel(IModel* child) override {
            // The array holds kMaxParts + 1 children, as many parts as SpawnModel lets exist at
            // once. The test keeps the write inside it whatever else may be attached.
            if (mCount < kMaxParts + 1) mChildren[mCount++] = child;
            return true;
        }
        IModel* mChildren[kMaxParts + 1];
        unsigned mCount = 0;
    } children;
    EnumerateChildren(&children);
    for (unsigned i = 0; i < children.mCount; ++i) children.mChildren[i]->ReleaseModel();
}

// Breaks off a named part as a model of its own. It needs room under both limits, a child of that
// name in the car's bounds and a set of prop attributes; if any of these is missing the result is
// null and nothing has been created.
IModel* DrawVehicle::SpawnModel(UCrc32 partName, UCrc32 attributesName, UCrc32) {
    // The first comparison is strict, so parts are made while the count is still at kMaxParts, and
    // kMaxParts + 1 of them can exist. The second limits all models in the list, not only car
    // parts.
    if (sNumParts > kMaxParts || UTL::Listable<IModel, 442>::Count() > kMaxModels || mBounds == nullptr) return nullptr;
    const CollisionGeometry::Collection* collection = mBounds->mCollection.Get();
    const CollisionGeometry::Bounds* child = collection != nullptr ? collection->GetChild(mBounds, partName) : nullptr;
    if (child == nullptr) return nullptr;
    // A name given by the caller replaces the attribute key stored with the part's bounds.
    const u32 key = attributesName == UCrc32() ? child->mKey : attributesName.GetValue();
    // The props' attributes (what the world's prop lookup answers).
    const Attrib::Collection* attributes = Attrib::FindCollection(Attrib::Gen::kSmackableClass, key);
    if (attributes == nullptr) return nullptr;
    return new Part(this, child, partName, attributes);
}

// ---- DrawVehicle::Part --------------------------------------------------------

DrawVehicle::Part::Part(IModel* parent, const CollisionGeometry::Bounds* bounds, UCrc32 partName,
                        const Attrib::Collection* attributes)
    : Sim::Model(parent, bounds, partName, 1), ITriggerableModel(this), mAttributes(attributes) {
    // Paired with the decrement in the destructor, so the count is right however the part comes to
    // its end.
    ++sNumParts;
    const CollisionGeometry::_V3c& half = bounds->mHalfDimensions;
    // A box with all three half dimensions at zero has no extent to trigger on.
    mHasTrigger = half.x != 0 || half.y != 0 || half.z != 0;
}

DrawVehicle::Part::~Part() { --sNumParts; }

// A new part is drawn at once, but its trigger stays off until PlaceTrigger is called. The
// lifetime clock runs only if the attributes give a positive number of seconds; without one,
// OnProcessFrame never releases the part.
void DrawVehicle::Part::OnBeginSimulation() {
    mTriggerEnabled = false;
    Draw();
    const float* seconds = static_cast<const float*>(mAttributes.GetAttributePointer(kPartLifeKey, 0));
    mTimerRunning = seconds != nullptr && *seconds > 0.0f;
    mTimer = 0.0f;
}

// Opens the part's own render service, naming the parent model and the part so that the render
// side can find the piece to draw. Without collision geometry the key sent is 0.
void DrawVehicle::Part::Draw() {
    RenderConn::Pkt_VehicleFragment_Open open(GetParentModel(), GetWorldID(), GetPartName(),
                                              GetCollisionGeometry() != nullptr ? GetCollisionGeometry()->mKey : 0);
    BeginDraw(kFragmentServiceKey, &open);
}

void DrawVehicle::Part::ShowModel() { Draw(); }

bool DrawVehicle::Part::OnDraw(Sim::Packet* packet) {
    if (packet == nullptr) return false;
    const auto* p = static_cast<const RenderConn::Pkt_VehicleFragment_Service*>(packet);
    // The render side writes visibility into the packet, and this is where the part learns it.
    // OnProcessFrame depends on it through InView.
    UpdateVisibility(p->mInView, p->mDistanceToView);
    return true;
}

void DrawVehicle::Part::OnEndDraw() {
    // Once drawing has ended the part can neither trigger nor expire by its clock. With
    // mHasTrigger cleared, GetTransform no longer uses the stored trigger matrix.
    mHasTrigger = mTriggerEnabled = false;
    mTimerRunning = false;
}

void DrawVehicle::Part::OnProcessFrame(float dT) {
    if (!mTimerRunning || IsReleased()) return;
    const float* life = static_cast<const float*>(mAttributes.GetAttributePointer(kPartLifeKey, 0));
    // The clock measures unbroken time out of view. With a life of 5 seconds, 3 seconds unseen
    // followed by one frame in view start again from 0, so a part does not vanish while it is
    // being looked at.
    if (InView()) mTimer = 0.0f;
    else mTimer += dT;
    if (life != nullptr && mTimer > *life) ReleaseModel();
}

// The matrix is stored even when enable is false, because GetTransform also uses it as the part's
// position while there is no simable.
void DrawVehicle::Part::PlaceTrigger(const UMath::Matrix4& transform, bool enable) {
    const CollisionGeometry::_V3c& half = GetCollisionGeometry()->mHalfDimensions;
    mHasTrigger = half.x != 0 || half.y != 0 || half.z != 0;
    mTriggerMatrix = transform;
    mTriggerEnabled = mHasTrigger && enable;
}

void DrawVehicle::Part::GetTransform(UMath::Matrix4& transform) const {
    // A simulated body knows the current position, so it comes first. After it comes the last
    // placed trigger, and then the identity for a part that has neither.
    if (const ISimable* simable = GetSimable()) simable->GetTransform(transform);
    else transform = mHasTrigger ? mTriggerMatrix : UMath::Matrix4::kIdentity;
}

// Keeps one effect for each name. A repeated call finds the running effect and gives it the new
// settings, so calling this every frame moves the effect and does not pile up copies.
void DrawVehicle::PlayEffect(UCrc32 name, const Attrib::Collection* effect, const UMath::Vector3& position,
                             const UMath::Vector3& direction, bool flag) {
    // StopEffect finds effects by name, so one without a name is not started.
    if (name == UCrc32()) return;
    Sim::Effect* playing = nullptr;
    for (Effect& e : mEffects)
        if (e.mName == name) {
            playing = e.mEffect;
            break;
        }
    if (playing == nullptr) {
        const Attrib::Instance& attributes = GetAttributes();
        playing = new Sim::Effect(GetWorldID(), attributes.GetConstCollection());
        // The list owns the effect from here on; StopEffect or StopEffects deletes it.
        mEffects.push_back(Effect{name, playing});
    }
    playing->Set(effect, position, direction, nullptr, flag, 0);
}

void DrawVehicle::StopEffect(UCrc32 name) {
    for (Effect* it = mEffects.begin(); it != mEffects.end(); ++it) {
        if (it->mName != name) continue;
        delete it->mEffect; // stops it
        // Erasing shifts the entries under the iterator, so the function returns at once. That is
        // enough, since PlayEffect never adds a second entry of the same name.
        mEffects.erase(it);
        return;
    }
}

void DrawVehicle::StopEffects() {
    // Deletes the effects before clearing the list, which holds plain pointers and would not free
    // them.
    for (Effect& e : mEffects) delete e.mEffect;
    mEffects.clear();
}

// ---- DrawCar ----------------------------------------------------------------

DrawCar::DrawCar(const BehaviorParams& params, CarRenderUsage usage) : DrawVehicle(params) {
    // With the second argument true every group is looked up, so the empty mechanic name plays no
    // part.
    CacheInterfaces(UCrc32(), true);
    if (mChassis == nullptr) return; // never drawn by this behaviour
    const IVehicle* vehicle = GetVehicle();
    ISimable* owner = GetOwner();
    const Attrib::Instance* attributes = owner->GetAttributes();
    // The car types are keyed by the stock vehicle record a car's attributes
    // stem from (a written ride is a run-time copy of it).
    const Attrib::Collection* stock = attributes != nullptr ? attributes->GetConstCollection() : nullptr;
    while (stock != nullptr && stock->IsDynamic() && stock->GetParent() != nullptr) stock = stock->GetParent();
    // Two different records go out: the key is that of the stock vehicle found by the walk above,
    // while the attribute pointer is the car's own collection, which may be a run-time copy.
    // Without attributes the key is 0 and the pointer null.
    RenderConn::Pkt_Car_Open open(stock != nullptr ? stock->GetKey() : 0, owner->GetWorldID(), usage,
                                  vehicle != nullptr ? vehicle->GetCustomizations() : nullptr,
                                  attributes != nullptr ? attributes->GetConstCollection() : nullptr,
                                  vehicle != nullptr && vehicle->IsSpooled(), vehicle != nullptr && vehicle->IsLowRez(),
                                  InterfaceLookup::OwnerInterface<IAttachmentSystem>(owner));
    mRenderService = OpenService(RenderConn::kCarServiceKey, &open);
}

DrawCar::~DrawCar() {
    // ReleaseModel may already have closed the service and cleared the handle, hence the test.
    if (mRenderService != nullptr) CloseService(mRenderService);
    mHiddenParts.clear();
}

// Refreshes the cached interface pointers of one mechanic, or of all. The frame code uses these
// pointers without looking them up again, so when a behaviour is replaced its group must be
// refreshed here or the pointers would still refer to the old one.
void DrawCar::CacheInterfaces(const UCrc32& mechanic, bool all) {
    const ISimable* owner = GetOwner();
    // The chassis and the cutscene control are renewed together when the suspension changes; a
    // change of the rigid body or of the damage behaviour leaves them alone.
    if (all || mechanic == BEHAVIOR_MECHANIC_SUSPENSION) {
        mChassis = InterfaceLookup::OwnerInterface<IChassis>(owner);
        mNISCarControl = InterfaceLookup::OwnerInterface<INISCarControl>(owner);
    }
    if (all || mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) mRBVehicle = InterfaceLookup::OwnerInterface<IRBVehicle>(owner);
    if (all || mechanic == BEHAVIOR_MECHANIC_DAMAGE) {
        mDamageable = InterfaceLookup::OwnerInterface<IDamageable>(owner);
        mDamageableVehicle = InterfaceLookup::OwnerInterface<IDamageableVehicle>(owner);
        mSpikeable = InterfaceLookup::OwnerInterface<ISpikeable>(owner);
        mWheelDamage = InterfaceLookup::OwnerInterface<IWheelDamage>(owner);
    }
}

void DrawCar::OnBehaviorChange(const UCrc32& mechanic) { CacheInterfaces(mechanic, false); }

// An open handle is not enough; the connection must also report status 1.
bool DrawCar::IsRenderable() const { return mRenderService != nullptr && CheckService(mRenderService) == 1; }

// Three independent reasons to hide: this behaviour's own flag, an inactive vehicle and a paused
// behaviour. All must be gone before a packet is filled.
bool DrawCar::IsHidden() const { return mHidden || DrawVehicle::IsHidden() || IsPaused(); }

void DrawCar::HideModel() {
    // Kept apart from the vehicle's active flag, so activating the vehicle again through ShowModel
    // does not bring the model back.
    mHidden = true;
    DrawVehicle::HideModel();
}

void DrawCar::ReleaseModel() {
    if (mRenderService != nullptr) CloseService(mRenderService);
    // Clearing the handle keeps the destructor from closing the service a second time, and makes
    // OnService and IsRenderable answer false from now on.
    mRenderService = nullptr;
}

void DrawCar::ReleaseChildModels() {
    DrawVehicle::ReleaseChildModels();
    // Forgets the hide counts altogether, so a part hidden several times is visible again without
    // matching ShowPart calls.
    mHiddenParts.clear();
}

// Counts hides by name so that independent callers can hide the same part. It reappears only when
// each has called ShowPart.
void DrawCar::HidePart(const UCrc32& part) {
    for (HiddenPart& h : mHiddenParts)
        if (h.mName == part) {
            ++h.mCount;
            return;
        }
    mHiddenParts.push_back(HiddenPart{part, 1});
}

void DrawCar::ShowPart(const UCrc32& part) {
    for (HiddenPart* it = mHiddenParts.begin(); it != mHiddenParts.end(); ++it) {
        if (it->mName != part) continue;
        // The entry is removed at zero, so every entry in the list stands for a hidden part and
        // IsPartVisible need not look at counts. A name that is not listed falls through the loop
        // without effect.
        if (--it->mCount == 0) mHiddenParts.erase(it);
        return;
    }
}

bool DrawCar::IsPartVisible(const UCrc32& part) const {
    for (const HiddenPart& h : mHiddenParts)
        if (h.mName == part) return false;
    return true;
}

bool DrawCar::OnService(HSIMSERVICE service, Sim::Packet* packet) {
    // Comparing the handle makes sure that the packet belongs to the car service before it is cast
    // to that type below.
    if (service == nullptr || service != mRenderService || packet == nullptr) return false;
    if (IsHidden()) {
        // A hidden car is not in view, whatever the last packet said, and false tells the
        // connection that nothing was filled in.
        mInView = false;
        return false;
    }
    // Calls the overload for car packets, which the derived classes extend: each runs its base
    // version first and then adds its own fields.
    OnService(*static_cast<RenderConn::Pkt_Car_Service*>(packet));
    return true;
}

// Turns the steering input into up to 45 degrees either way: 1 gives 0.785 radians, 0.5 gives
// 0.393, and input beyond 1 is clamped. The caller negates the result.
float DrawCar::DriftSteeringAngle(float steering) {
    // The car render connection reads the angle as a symmetric lock.
    return std::clamp(steering, -1.0f, 1.0f) * kPi * 0.25f;
}

// Data runs both ways in this packet. View state and distance are read from it first, and the rest
// is filled in from the car. Fields whose source interface is missing mostly keep the value the
// packet arrived with.
void DrawCar::OnService(RenderConn::Pkt_Car_Service& packet) {
    mInView = packet.mInView;
    mDistanceToView = packet.mDistanceToView;
    ISimable* owner = GetOwner();
    IVehicle* vehicle = GetVehicle();

    if (mRBVehicle != nullptr) {
        const eInvulnerablitiy mode = mRBVehicle->GetInvulnerability();
        // Only the two reset modes are shown as invulnerable; any other mode sends false.
        packet.mInvulnerable = mode == INVULNERABLE_FROM_MANUAL_RESET || mode == INVULNERABLE_FROM_RESET;
    }
    if (const IPlayer* player = owner->GetPlayer()) packet.mGameBreaker = player->InGameBreaker();
    const int driverClass = vehicle != nullptr ? vehicle->GetDriverClass() : 0;
    const int driverStyle = vehicle != nullptr ? vehicle->GetDriverStyle() : 0;
    packet.mDriverClass8 = driverClass == kDriverClassMarked;
    packet.mDriverStyle = driverStyle;
    packet.mDriverClass = driverClass;

    // The map ends with an entry whose ID is 0. The IDs serve as bit masks, so one integer carries
    // the state of all lights.
    for (const VehicleFX::Map* map = VehicleFX::GetMaps(); map->mID != 0; ++map) {
        if (map->mIsLight == 0) continue;
        const VehicleFX::ID id = map->mID;
        // Damage is tested before glare, so a broken light is not reported as switched on here.
        // Cracks are tested separately below and can be set alongside either state.
        if (mDamageableVehicle != nullptr && mDamageableVehicle->IsLightDamaged(id)) {
            packet.mLightsDamaged |= id;
        } else if (vehicle != nullptr && vehicle->IsGlareOn(id)) {
            packet.mLightsOn |= id;
        } else {
            packet.mLightsOn &= ~id;
        }
        if (mDamageableVehicle != nullptr && mDamageableVehicle->IsLightCracked(id)) packet.mLightsCracked |= id;
    }
    if (mDamageableVehicle != nullptr) {
        // This list also ends at 0, and its IDs are bits that are gathered into the two masks.
        for (const VehicleFX::WindowFXID* w = VehicleFX::GetWindowMaps(); *w != 0; ++w) {
            if (mDamageableVehicle->IsWindowDamaged(*w)) packet.mWindowsDamaged |= *w;
            if (mDamageableVehicle->IsWindowCracked(*w)) packet.mWindowsCracked |= *w;
        }
    }
    packet.mUnused = 0.0f;

    const auto* entity = InterfaceLookup::OwnerInterface<IDynamicsEntity>(owner);
    const bool joined = entity != nullptr && Dynamics::Articulation::IsJoined(entity);
    // Render motion is suppressed while the body is joined to another one, and it is zero when
    // there is no chassis to ask.
    const float motion = joined || mChassis == nullptr ? 0.0f : mChassis->GetRenderMotion();
    packet.mRenderMotion[0] = packet.mRenderMotion[1] = motion;

    if (mDamageable != nullptr) packet.mZoneDamage = mDamageable->GetZoneDamage();
    const IAttachmentSystem* attachments = InterfaceLookup::OwnerInterface<IAttachmentSystem>(owner);
    // The conversion cuts off the fraction, so a damage value of 1.5 is sent as 1.
    packet.mCarDamage = attachments != nullptr ? int(attachments->GetCarDamageValue()) : 0;

    // Copies just the names; the hide counts stay with this behaviour.
    for (const HiddenPart& h : mHiddenParts) packet.HidePart(h.mName);

    if (mChassis != nullptr) {
        const IInput* input = InterfaceLookup::OwnerInterface<IInput>(owner);
        const float steering = input != nullptr ? input->GetControlSteering() : 0.0f;
        const float slip = vehicle != nullptr ? vehicle->GetSlipAngle() : 0.0f;
        const float speed = vehicle != nullptr ? vehicle->GetRired() : 0.0f;
        // Steering times slip is positive only when both have the same sign and neither is zero.
        // Slip and speed must also lie strictly above their thresholds, so a car on the limit
        // keeps the chassis angle.
        const bool drift = driverStyle == kDragDriverStyle && steering * slip > 0.0f && std::fabs(slip) > kDriftSlipAngle &&
                           speed > kDriftSpeed;
        // A chassis with more wheels never writes past the packet's four.
        const unsigned wheels = std::min(mChassis->GetNumWheels(), RenderConn::Pkt_Car_Service::kWheels);
        // w counts chassis wheels and i is the packet slot. The chassis is asked with w and the
        // packet is written at i; mixing them would swap wheels 2 and 3.
        for (unsigned w = 0; w < wheels; ++w) {
            const unsigned i = PacketWheel(w);
            // Only wheels 0 and 1 steer in the packet, and PacketWheel leaves these two unchanged.
            if (w < 2) {
                const float angle = drift ? DriftSteeringAngle(steering)
                                          : std::clamp(mChassis->GetWheelSteer(w) * kTwoPi, -kPi, kPi);
                // The packet's angle has the opposite sign to the chassis's. A chassis reading of
                // 0.05 turns becomes 0.314 radians and is sent as -0.314.
                packet.mSteering[i] = -angle;
            }
            // Only tyre state 2 counts as blown. The bit is that of the packet slot, so chassis
            // wheel 2 sets bit 3.
            if (mSpikeable != nullptr && mSpikeable->GetTireDamage(w) == 2) packet.mBlownTires |= 1u << i;
            if (mWheelDamage != nullptr && mWheelDamage->GetWheelDamage(w) == 1) packet.mDamagedWheels |= 1u << i;
            const bool onGround = mChassis->IsWheelOnGround(w);
            // Only the slip beyond what the tyre tolerates counts: a slip of -3 with a tolerance
            // of 1 gives 2, while 0.5 gives 0. A wheel in the air sends 0.
            packet.mExcessSlip[i] =
                onGround ? std::max(std::fabs(mChassis->GetWheelSlip(w)) - mChassis->GetToleratedSlip(w), 0.0f) : 0.0f;
            packet.mSkid[i] = onGround ? std::fabs(mChassis->GetWheelSkid(w)) : 0.0f;
            // Angular velocity times radius is the speed of the tread: 60 rad/s at 0.33 m gives
            // 19.8 m/s.
            packet.mSurfaceSpeed[i] = mChassis->GetWheelAngularVelocity(int(w)) * mChassis->GetWheelRadius(w);
            // Compression raises the wheel and ride height lowers it: radius 0.33, compression
            // 0.10 and ride height 0.20 give 0.23.
            packet.mWheelHeight[i] = mChassis->GetWheelRadius(w) + mChassis->GetCompression(w) - mChassis->GetRideHeight(w);
            // The bit is cleared as well as set, so a bit already present in the packet cannot
            // keep a lifted wheel on the ground.
            if (onGround) packet.mOnGround |= 1u << i;
            else packet.mOnGround &= ~(1u << i);
            packet.mTireSurface[i] = mChassis->GetWheelRoadSurface(w).GetConstCollection();
            packet.mSlipRatio[i] = mChassis->GetWheelSlipRatio(w);
            packet.mLoad[i] = mChassis->GetWheelLoad(w);
            packet.mDynamicSlipAngle[i] = mChassis->GetWheelDynamicSlipAngle(w);
            packet.mEdgeOfControlLow[i] = mChassis->GetWheelEdgeOfControlSlipAngleLow(int(w));
            packet.mEdgeOfControlHigh[i] = mChassis->GetWheelEdgeOfControlSlipAngleHigh(int(w));
            packet.mToleratedSlipRatio[i] = mChassis->GetWheelToleratedSlipRatio(int(w));
        }
        packet.mDriveshaftTorqueEffect = mChassis->GetDriveshaftTorqueEffect();
    }

    if (mNISCarControl != nullptr) {
        packet.mAnimPitch = mNISCarControl->GetAnimPitch();
        packet.mAnimRoll = mNISCarControl->GetAnimRoll();
        packet.mAnimShake = mNISCarControl->GetAnimShake();
    }
}

// ---- The named classes ------------------------------------------------------

Behavior* DrawTraffic::Construct(const BehaviorParams& params) {
    // The check has to come before construction, because the DrawVehicle constructor reads the
    // owner in its initialiser list.
    return params.mOwner != nullptr ? new DrawTraffic(params) : nullptr;
}

DrawPerformanceCar::DrawPerformanceCar(const BehaviorParams& params, CarRenderUsage usage) : DrawCar(params, usage) {
    mTransmission = InterfaceLookup::OwnerInterface<ITransmission>(GetOwner());
    mEngine = InterfaceLookup::OwnerInterface<IEngine>(GetOwner());
}

void DrawPerformanceCar::OnBehaviorChange(const UCrc32& mechanic) {
    // The base class refreshes its own groups first. The transmission is looked up again together
    // with the engine, so both pointers are renewed on an engine change.
    DrawCar::OnBehaviorChange(mechanic);
    if (mechanic != BEHAVIOR_MECHANIC_ENGINE) return;
    mTransmission = InterfaceLookup::OwnerInterface<ITransmission>(GetOwner());
    mEngine = InterfaceLookup::OwnerInterface<IEngine>(GetOwner());
}

void DrawPerformanceCar::OnService(RenderConn::Pkt_Car_Service& packet) {
    DrawCar::OnService(packet);
    // Without both an engine and a gearbox the packet keeps its own values for gear, shift,
    // nitrous and the two fractions.
    if (mEngine == nullptr || mTransmission == nullptr) return;
    const int gear = int(mTransmission->GetGear());
    packet.mGear = gear;
    packet.mShiftStatus = int(mTransmission->GetShiftStatus());
    bool nos = mEngine->IsNOSEngaged();
    // In a touge race the nitrous is not shown, even while the engine has it engaged. The goal is
    // asked for each frame, so the display follows when the goal changes.
    if (const IVehicleAI* ai = InterfaceLookup::OwnerInterface<IVehicleAI>(GetOwner());
        ai != nullptr && ai->GetGoalName() == kTougeGoal)
        nos = false;
    packet.mNOS = nos;
    const IVehicle* vehicle = GetVehicle();
    // Gear numbers up to 1 are below first gear, so this covers reverse and neutral, and staging
    // covers the rest. In other cases the fractions are left as the packet brought them.
    if (gear <= 1 || (vehicle != nullptr && vehicle->IsStaging())) {
        packet.mRPMFraction = Fraction(mEngine->GetRPM(), mEngine->GetMinRPM(), mEngine->GetMaxRPM());
        packet.mPowerFraction =
            Fraction(mEngine->GetHorsePower(), mEngine->GetMinHorsePower(), mEngine->GetMaxHorsePower());
    }
}

Behavior* DrawCopCar::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new DrawCopCar(params) : nullptr;
}

Behavior* DrawNISCar::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new DrawNISCar(params) : nullptr;
}

// Driver classes 0, 8 and 9 are drawn as players and 6 as a remote player. Any other number,
// including one not known here, is drawn as an AI racer.
CarRenderUsage DrawRaceCar::UsageOf(int driverClass) {
    switch (driverClass) {
    case 0:
    case 8:
    case 9: return CARRENDERUSAGE_PLAYER;
    case 6: return CARRENDERUSAGE_REMOTE_PLAYER;
    default: return CARRENDERUSAGE_AI_RACER;
    }
}

Behavior* DrawRaceCar::Construct(const BehaviorParams& params) {
    // The usage depends on the driver class, so an owner without a vehicle interface gets no
    // behaviour. The class is read once here; changing it later does not reopen the service with
    // another usage.
    IVehicle* vehicle = params.mOwner != nullptr ? InterfaceLookup::OwnerInterface<IVehicle>(params.mOwner) : nullptr;
    if (vehicle == nullptr) return nullptr;
    return new DrawRaceCar(params, UsageOf(vehicle->GetDriverClass()));
}

DrawRaceCar::DrawRaceCar(const BehaviorParams& params, CarRenderUsage usage) : DrawPerformanceCar(params, usage) {
    mEngineDamage = InterfaceLookup::OwnerInterface<IEngineDamage>(GetOwner());
}

void DrawRaceCar::OnBehaviorChange(const UCrc32& mechanic) {
    DrawPerformanceCar::OnBehaviorChange(mechanic);
    // Engine damage is looked up again only with the engine, after the base classes have renewed
    // their own pointers.
    if (mechanic == BEHAVIOR_MECHANIC_ENGINE)
        mEngineDamage = InterfaceLookup::OwnerInterface<IEngineDamage>(GetOwner());
}

void DrawRaceCar::OnService(RenderConn::Pkt_Car_Service& packet) {
    DrawPerformanceCar::OnService(packet);
    if (mEngineDamage != nullptr) packet.mEngineBlown = mEngineDamage->IsBlown();
    // The name is asked for only while a race status exists; otherwise the packet's driver name is
    // left untouched.
    if (Sim::CallOr(false, Sim::gRaceCalls.mRaceStatusExists))
        packet.mDriverName = Sim::CallOr(static_cast<const char*>(""), Sim::gRaceCalls.mGetDriverName,
                                         GetOwner()->GetInstanceHandle());
}
