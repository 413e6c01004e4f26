// The damage attachment system: the overall damage value of a car and its
// announcements.
#include "physics/damage/attachment_system.h"
#include "physics/interface_lookup.h"

#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/damageable.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

namespace {

// One record for every car, as the readers of the damage record expect.
IAttachmentSystem::DamageInfo sDamageInfo{0, 0, -1, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}};

// The table is looked up again for each hit, and a weight whose record is missing comes out as 0.
OverallDamage::Weights ReadWeights() {
    const Attrib::Gen::damage_weights table(stringhash32("default"), 0);
    OverallDamage::Weights w;
    w.mFront = table.WeightOf(Attrib::Gen::kDamageWeightFront);
    w.mRear = table.WeightOf(Attrib::Gen::kDamageWeightRear);
    w.mSide = table.WeightOf(Attrib::Gen::kDamageWeightSide);
    return w;
}

} // namespace

AttachSystemInPhysicsSD::AttachSystemInPhysicsSD(UCOM::Object* owner)
    : IAttachmentSystem(owner), IDamageReset(owner), mOwner(owner), mButes(stringhash32("default"), 0) {}

// The interfaces leave the car's list with their own destructors; a system
// deleted before the damage behaviour that registered it is heard no more.
AttachSystemInPhysicsSD::~AttachSystemInPhysicsSD() {
    Sim::Collision::RemoveListener(static_cast<Sim::Collision::IListener*>(this));
}

// Runs on each collision report that reaches this listener. It describes the hit from this car's
// side, lets mDamage judge it, then acts on the result: first the wrecking, then the announcement.
void AttachSystemInPhysicsSD::OnCollision(const Sim::Collision::Info& info) {
    if (mDamageDisabled || mPaused) return;
    ISimable* car = InterfaceLookup::ObjectInterface<ISimable>(mOwner);
    if (car == nullptr) return;
    ISimable* a = ISimable::FindInstance(info.mObjA);
    ISimable* b = ISimable::FindInstance(info.mObjB);
    // The car may be either object of the pair. The other side can have no simable, so other may
    // be null from here on.
    if (car != a && car != b) return;
    ISimable* other = car == a ? b : a;

    OverallDamage::Hit hit;
    hit.mGround = info.Type() == Sim::Collision::Info::kGround;
    hit.mClosingVelocity = info.mClosingVelocity;
    hit.mNormal = info.mNormal;
    const IRigidBody* body = car->GetRigidBody();
    // Without a body the hit is still judged, on the values Hit starts with for the up vector, the
    // masses and the axes.
    if (body != nullptr) {
        UMath::Vector3 up;
        body->GetUpVector(up);
        hit.mUpY = up.y;
        const IRigidBody* otherBody = other != nullptr ? other->GetRigidBody() : nullptr;
        // Both masses are set together or not at all, so one car's real mass is never weighed
        // against a default.
        if (otherBody != nullptr) {
            hit.mOwnMass = body->GetMass();
            hit.mOtherMass = otherBody->GetMass();
        }
        if (InterfaceLookup::ObjectInterface<IVehicle>(mOwner) != nullptr) {
            hit.mVehicle = true;
            body->GetForwardVector(hit.mForward);
            body->GetRightVector(hit.mRight);
        }
    }
    const OverallDamage::Result r = mDamage.OnHit(hit, ReadWeights(), mButes.GetLayout().MinDamageSpeed);
    // The two results are tested separately, since a roll and an announcement do not depend on
    // each other here.
    if (r.mRolled) {
        if (IDamageable* damageable = InterfaceLookup::ObjectInterface<IDamageable>(mOwner)) damageable->Destroy();
    }
    if (r.mSend) Notify(r.mSides);
}

// The message carries part states and sides but not the overall value. A receiver reads that back
// through GetCarDamageValue, as DamagePhysics::OnCarDamage does.
void AttachSystemInPhysicsSD::Notify(u32 sides) const {
    const ISimable* car = InterfaceLookup::ObjectInterface<ISimable>(mOwner);
    MNotifyCarDamage message(car != nullptr ? car->GetInstanceHandle() : nullptr, mDamage.GetParts(),
                             u8(mDamage.GetPartCount()), sides, 0.0f, UMath::Vector3{0.0f, 0.0f, 0.0f});
    message.Enqueue(Verude::kPortOverallDamage, 0);
}

// The returned record is shared by all cars, so its numbers hold only until the next call for any
// car. Use or copy them before asking again.
const IAttachmentSystem::DamageInfo* AttachSystemInPhysicsSD::GetDamageInfo(int) {
    sDamageInfo.mState = 7;
    sDamageInfo.mValue0 = sDamageInfo.mValue1 = mDamage.GetValue();
    return &sDamageInfo;
}

void AttachSystemInPhysicsSD::ResetDamage() {
    mDamage.Reset();
    if (IDamageable* damageable = InterfaceLookup::ObjectInterface<IDamageable>(mOwner))
        damageable->ResetDamagePrivate();
}

// The caller owns the result and gives it back through DeleteAttachmentSystem.
AttachmentSystemBase* DamagePublic::CreateAttachmentSystem(UCOM::Object* owner) {
    return owner != nullptr ? new AttachSystemInPhysicsSD(owner) : nullptr;
}

// The virtual destructor of the base makes the delete reach the derived one, which removes the
// collision listener. Null is accepted.
void DamagePublic::DeleteAttachmentSystem(AttachmentSystemBase* system) { delete system; }
