// The spawn events: registered by name, fired from stored data (trigger boxes,
// sequencer actions) onto the general queue, and run there.
#include "sim/events/spawn_events.h"

#include "foundation/ucom/factory.h"
#include "foundation/utl/instanceable.h"
#include "sim/events/catalogue_internal.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/scenery_model.h"
#include "sim/iface/simable.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/explosion_params.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_world_packets.h"
#include "sim/sim/smackable_params.h"

#include <new>

namespace {

// The sizes are 12 + 4 + 16 = 32 bytes, and with the 4-byte event key in front they make the 36 of
// kRecordSize. The offsets kPositionField, kModelField and kOrientationField (0, 12, 16) follow
// from this order, so a change here must be made there and in FireFromData as well.
constexpr EventSys::EventFieldDescription kSmackableFields[] = {
    {stringhash32("UMath::Vector3"), stringhash32("mPosition"), 0, 12},
    {stringhash32("HMODEL"), stringhash32("mModel"), 0, 4},
    {stringhash32("UMath::Vector4"), stringhash32("mOrientation"), 0, 16},
};

} // namespace

// Fireable from data only, not from scripts.
const EventSys::EventDefinition ESpawnSmackable::EventDefinition{
    stringhash32("ESpawnSmackable"), "ESpawnSmackable", EventSys::kEventFireable, &ESpawnSmackable::FireFromData,
    3, kSmackableFields, ESpawnSmackable::kRecordSize};

namespace {
// Objects of one source file are initialized from top to bottom, so the definition above is
// complete when this constructor receives it. Keep the registration below the definition.
const EventSys::EventRegistration sRegisterSpawnSmackable(ESpawnSmackable::EventDefinition);
} // namespace

const char* ESpawnSmackable::GetEventName() const { return EventDefinition.mName; }

// Turns a stored record into a queued event without touching the world: the handles are resolved
// when the event is built and again when it runs. A null record gives no event. A null context is
// accepted and counts as no trigger box and no firing object.
EventSys::Event* ESpawnSmackable::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    if (record == nullptr) return nullptr;
    const UMath::Vector3 position = record->ReadField<UMath::Vector3>(kPositionField);
    const HMODEL model = UTL::KeyToHandle<HMODEL>(record->ReadField<u32>(kModelField));
    const UMath::Vector4 orientation = record->ReadField<UMath::Vector4>(kOrientationField);
    const u32 trigger = context != nullptr ? context->mUser.GetWord(eventsys_user_dynamicdata::kTrigger) : 0u;
    const HSIMABLE firing = context != nullptr
                                ? UTL::KeyToHandle<HSIMABLE>(context->mUser.GetWord(eventsys_user_dynamicdata::kSimable))
                                : nullptr;
    // The event lives in memory of the general queue, so it is built there with placement new and
    // the size asked for must be that of the class itself. When the queue has no room the result
    // is null and nothing is constructed.
    void* at = Event::Allocate(sizeof(ESpawnSmackable), EventSys::kQueueGeneral);
    return at != nullptr ? new (at) ESpawnSmackable(position, model, orientation, trigger, firing) : nullptr;
}

// The model is stored first and then checked against the firing object. When the check fails the
// event still exists and stays queued, but with a null model handle. If the firing handle finds no
// object, the model is kept as given.
ESpawnSmackable::ESpawnSmackable(const UMath::Vector3& position, HMODEL model, const UMath::Vector4& orientation,
                                 u32 trigger, HSIMABLE firing)
    : Event(sizeof(ESpawnSmackable)), mPosition(position), mModel(model), mOrientation(orientation),
      mTrigger(trigger), mFiring(firing) {
    const ISimable* object = ISimable::FindInstance(firing);
    if (object == nullptr) return;
    const IModel* m = IModel::FindInstance(model);
    if (m == nullptr || m->GetWorldID() == object->GetWorldID()) mModel = nullptr;
}

// The destructor is the event's action, so destroying the event is what spawns the object. The
// model is looked up again here because it may have gone between firing and running.
ESpawnSmackable::~ESpawnSmackable() {
    UMath::Matrix4 matrix;
    UMath::fpu::QuaternionToMatrix4(mOrientation, matrix);
    // The quaternion supplies the rotation and the fourth row carries the position, with w = 1 so
    // that it acts as a point when matrices are multiplied.
    matrix.v3 = UMath::Vector4{mPosition.x, mPosition.y, mPosition.z, 1.0f};
    IModel* model = IModel::FindInstance(mModel);
    if (model == nullptr) return;
    if (model->IsHidden() || model->GetSimable() != nullptr) {
        // Already loose (or not shown): the box may wake it again later.
        if (mTrigger != 0 && Sim::gWorldCalls.mEnableTrigger != nullptr) Sim::gWorldCalls.mEnableTrigger(mTrigger);
        return;
    }
    // A scenery prop never woken can be put back where it stood.
    ISceneryModel* scenery = nullptr;
    // The order of the two tests matters: scenery is still null when the model has no scenery
    // interface, and the short circuit keeps GetWakeCount from being called through it. A model
    // that is not scenery therefore gives restore = false.
    const bool restore = model->QueryInterface(&scenery) && scenery->GetWakeCount() == 0;
    SmackableParams params(matrix, restore, model, false, false);
    ISimable* object = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32(SmackableParams::kClassName),
                                                                                   params.mHeader);
    if (object == nullptr) {
        // No object was made, so the trigger box is switched on again and a later entry can try
        // once more. A trigger of 0 means that no box fired the event.
        if (mTrigger != 0) Sim::Call(Sim::gWorldCalls.mEnableTrigger, mTrigger);
        return;
    }
    // A model already moving (a part riding a car) keeps its motion.
    if (IRigidBody* body = object->GetRigidBody()) {
        // One vector serves both velocities, so the linear one must be handed to the body before
        // the angular one overwrites it.
        UMath::Vector3 v;
        model->GetLinearVelocity(v);
        body->SetLinearVelocity(v);
        model->GetAngularVelocity(v);
        body->SetAngularVelocity(v);
    }
}

// Explosions and fragments.

namespace {

namespace EC = EventCatalogue;
namespace FT = EventSys::FieldType;

// Growth times past this make an explosion that outlives any use of it.
constexpr float kMaxGrowthSeconds = 30.0f;
// The service that hands a fragment's matrix to the world's copy of its model.
constexpr UCrc32 kBodyService{0x998C21C0u};

// Four 4-byte fields and five single bytes make 21 bytes, 25 with the key, padded to the record
// size of 28. The order is also the order in which FireExplosion reads, so a field moved here must
// be moved there too.
constexpr EventSys::EventFieldDescription kExplosionFields[] = {
    EC::Field(FT::kHash32, "Part", 4),          EC::Field(FT::kF32, "ExpansionSpeed", 4), EC::Field(FT::kF32, "MaximumRadius", 4),
    EC::Field(FT::kF32, "InitialRadius", 4),    EC::Field(FT::kU8, "IncludeSource", 1),   EC::Field(FT::kU8, "Damage", 1),
    EC::Field(FT::kU8, "TargetBit2On", 1),      EC::Field(FT::kU8, "TargetBit1Off", 1),   EC::Field(FT::kU8, "TargetBit0Off", 1),
};
// Here the flags are whole words, unlike the bytes of the model explosion: eleven fields of 4
// bytes plus the key make 48. That is why FireWorldExplosion reads them with the u32 form of
// ReadExplosionFlags.
constexpr EventSys::EventFieldDescription kWorldExplosionFields[] = {
    EC::Field(FT::kF32, "X", 4),
    EC::Field(FT::kF32, "Y", 4),
    EC::Field(FT::kF32, "Z", 4),
    EC::Field(FT::kF32, "ExpansionSpeed", 4),
    EC::Field(FT::kF32, "MaximumRadius", 4),
    EC::Field(FT::kF32, "InitialRadius", 4),
    EC::Field(FT::kU32, "IncludeSource", 4),
    EC::Field(FT::kU32, "Damage", 4),
    EC::Field(FT::kU32, "TargetBit2On", 4),
    EC::Field(FT::kU32, "TargetBit1Off", 4),
    EC::Field(FT::kU32, "TargetBit0Off", 4),
};
// Six 4-byte fields and six bytes make 30 bytes, 34 with the key, padded to 36. FireFragment reads
// them in this order.
constexpr EventSys::EventFieldDescription kFragmentFields[] = {
    EC::Field(FT::kHash32, "Part", 4),          EC::Field(FT::kHash32, "SecondName", 4),  EC::Field(FT::kHash32, "ThirdName", 4),
    EC::Field(FT::kHash32, "JointName", 4),     EC::Field(FT::kU32, "AllowRepeat", 4),    EC::Field(FT::kF32, "VelocityScale", 4),
    EC::Field(FT::kU8, "HideModel", 1),         EC::Field(FT::kU8, "HidePart", 1),        EC::Field(FT::kU8, "SkipVisibilityTest", 1),
    EC::Field(FT::kU8, "WorldObjectOnly", 1),   EC::Field(FT::kU8, "SmackableOption", 1), EC::Field(FT::kU8, "DisableGeometry", 1),
};

// The five flag fields, as bytes or words.
template <class Flag>
void ReadExplosionFlags(EC::FieldReader& fields, ExplosionSpec& blast) {
    // Flag must match the width in the event's field table, u8 or u32, or the later flags would be
    // read from the wrong place. Any nonzero value counts as set.
    blast.mIncludeSource = fields.Next<Flag>() != 0;
    blast.mDamage = fields.Next<Flag>() != 0;
    blast.mTargetBit2On = fields.Next<Flag>() != 0;
    blast.mTargetBit1Off = fields.Next<Flag>() != 0;
    blast.mTargetBit0Off = fields.Next<Flag>() != 0;
}

// The stored order is speed, maximum, initial. The first value, listed as ExpansionSpeed in the
// tables, goes into mExpansionRired.
void ReadGrowth(EC::FieldReader& fields, ExplosionSpec& blast) {
    blast.mExpansionRired = fields.Next<float>();
    blast.mMaximumRadius = fields.Next<float>();
    blast.mInitialRadius = fields.Next<float>();
}

EventSys::Event* FireExplosion(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader fields(record);
    // The reads are separate statements because their order is the record's layout. As arguments
    // of one call they could be evaluated in any order.
    const EventSys::Hash32 part(fields.Next<u32>());
    ExplosionSpec blast{};
    ReadGrowth(fields, blast);
    ReadExplosionFlags<u8>(fields, blast);
    return EC::Queue<ESpawnExplosion>(part, blast, EC::ContextModel(context));
}

// The context is left unnamed because this explosion takes its place from the record and has no
// source model. The point stays in render axes until the event runs.
EventSys::Event* FireWorldExplosion(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    EC::FieldReader fields(record);
    UMath::Vector3 point;
    point.x = fields.Next<float>();
    point.y = fields.Next<float>();
    point.z = fields.Next<float>();
    ExplosionSpec blast{};
    ReadGrowth(fields, blast);
    ReadExplosionFlags<u32>(fields, blast);
    return EC::Queue<ESpawnWorldExplosion>(point, blast);
}

EventSys::Event* FireFragment(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader r(record);
    ESpawnFragment::Fields f{};
    f.mPart = EventSys::Hash32(r.Next<u32>());
    f.mSecondName = EventSys::Hash32(r.Next<u32>());
    f.mThirdName = EventSys::Hash32(r.Next<u32>());
    f.mJointName = EventSys::Hash32(r.Next<u32>());
    f.mAllowRepeat = r.Next<u32>();
    f.mVelocityScale = r.Next<float>();
    f.mHideModel = r.Next<u8>();
    f.mHidePart = r.Next<u8>();
    f.mSkipVisibilityTest = r.Next<u8>();
    f.mWorldObjectOnly = r.Next<u8>();
    f.mSmackableOption = r.Next<u8>();
    f.mDisableGeometry = r.Next<u8>();
    // The velocities are copied from the context at firing time, while the model travels as a
    // handle and is looked up again when the event runs.
    return EC::Queue<ESpawnFragment>(f, EC::ContextModel(context),
                                 EC::ContextVector(context, eventsys_user_dynamicdata::kLinearVelocity),
                                 EC::ContextVector(context, eventsys_user_dynamicdata::kAngularVelocity));
}

// The node of the model's geometry a part names, or null.
const CollisionGeometry::Bounds* FindPart(const IModel& model, u32 part) {
    const CollisionGeometry::Bounds* geometry = model.GetCollisionGeometry();
    // Null covers a model without geometry and an unset lookup hook alike, so the caller has one
    // case to handle.
    if (geometry == nullptr || Sim::gPhysicsCalls.mFindGeometryPart == nullptr) return nullptr;
    return Sim::gPhysicsCalls.mFindGeometryPart(geometry, part);
}

void CreateExplosion(const UMath::Vector3& origin, const ExplosionSpec& blast, HMODEL source) {
    // ExplosionParams takes the initial radius before the maximum, the reverse of ExplosionSpec.
    // Both are floats, so the compiler would accept them swapped.
    ExplosionParams params(blast.mExpansionRired, blast.mInitialRadius, blast.mMaximumRadius, origin, source,
                           blast.mIncludeSource, blast.mDamage, blast.TargetMask());
    UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("Explosion"), params.mHeader);
}

UMath::Vector3 Scaled(const UMath::Vector4& v, float s) { return UMath::Vector3{v.x * s, v.y * s, v.z * s}; }

} // namespace

// The negated comparisons also reject NaN, which fails every ordered comparison. With a tick of
// 1/60 s, a 10 m maximum at 5 m/s grows for 2 s and passes; at 0.25 m/s it would take 40 s, over
// the limit, and at 400 m/s it would take 0.025 s, less than two ticks. Testing the speed first
// also keeps the division away from zero.
bool ExplosionSpec::IsValid(float tickStep) const {
    if (!(mExpansionRired > 0.0f) || !(mMaximumRadius > 0.0f)) return false;
    const float growth = mMaximumRadius / mExpansionRired;
    if (!(growth <= kMaxGrowthSeconds) || growth < 2.0f * tickStep) return false;
    return mInitialRadius < mMaximumRadius;
}

// With no flag set the mask is 3. With all three set it goes 3, 7, 5, 4, leaving bit 2 alone. The
// two Off flags without the first give 0.
u32 ExplosionSpec::TargetMask() const {
    u32 mask = 3;
    if (mTargetBit2On) mask |= 4u;
    if (mTargetBit1Off) mask &= ~2u;
    if (mTargetBit0Off) mask &= ~1u;
    return mask;
}

const EventSys::EventDefinition ESpawnExplosion::EventDefinition =
    EC::Fireable("ESpawnExplosion", &FireExplosion, kExplosionFields, ESpawnExplosion::kRecordSize);
const EventSys::EventDefinition ESpawnWorldExplosion::EventDefinition =
    EC::Fireable("ESpawnWorldExplosion", &FireWorldExplosion, kWorldExplosionFields, ESpawnWorldExplosion::kRecordSize);
const EventSys::EventDefinition ESpawnFragment::EventDefinition =
    EC::Fireable("ESpawnFragment", &FireFragment, kFragmentFields, ESpawnFragment::kRecordSize);
// This event has no fire function, field table or record size, unlike the three above.
const EventSys::EventDefinition ERandomExplosion::EventDefinition = EC::CodeOnly("ERandomExplosion");

namespace {
const EventSys::EventRegistration sRegisterSpawnExplosion(ESpawnExplosion::EventDefinition);
const EventSys::EventRegistration sRegisterSpawnWorldExplosion(ESpawnWorldExplosion::EventDefinition);
const EventSys::EventRegistration sRegisterSpawnFragment(ESpawnFragment::EventDefinition);
const EventSys::EventRegistration sRegisterRandomExplosion(ERandomExplosion::EventDefinition);
} // namespace

const char* ESpawnExplosion::GetEventName() const { return EventDefinition.mName; }
const char* ESpawnWorldExplosion::GetEventName() const { return EventDefinition.mName; }
const char* ESpawnFragment::GetEventName() const { return EventDefinition.mName; }
const char* ERandomExplosion::GetEventName() const { return EventDefinition.mName; }

// The definition points straight at FireExplosion; this member gives code outside the file the
// same path. The two members below work likewise.
EventSys::Event* ESpawnExplosion::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireExplosion(r, c);
}
EventSys::Event* ESpawnWorldExplosion::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireWorldExplosion(r, c);
}
EventSys::Event* ESpawnFragment::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    return FireFragment(r, c);
}

// The explosion is made on destruction, from the model's transform at that moment rather than at
// firing. A model that is gone or a spec outside its limits ends the event without one.
ESpawnExplosion::~ESpawnExplosion() {
    const IModel* model = IModel::FindInstance(mModel);
    if (model == nullptr || !mSpec.IsValid(Sim::GetTimeStep())) return;
    UMath::Matrix4 matrix;
    model->GetTransform(matrix);
    UMath::Vector3 origin{matrix.v3.x, matrix.v3.y, matrix.v3.z};
    if (mPart.GetValue() != 0) {
        const CollisionGeometry::Bounds* part = FindPart(*model, mPart.GetValue());
        // A named part that cannot be found cancels the explosion; it does not fall back to the
        // model's origin.
        if (part == nullptr) return;
        UMath::Vector3 centre;
        part->mPosition.Decompress(centre);
        // The part's centre is stored in compressed form relative to the model, so it is unpacked
        // and then moved through the model's transform, replacing the origin set above.
        UMath::fpu::RotateTranslate(centre, matrix, origin);
    }
    CreateExplosion(origin, mSpec, mModel);
}

ESpawnWorldExplosion::~ESpawnWorldExplosion() {
    if (!mSpec.IsValid(Sim::GetTimeStep())) return;
    // Render axes (x, y, z) are simulation axes (-y, z, x).
    const UMath::Vector3 origin{-mRenderPoint.y, mRenderPoint.z, mRenderPoint.x};
    CreateExplosion(origin, mSpec, nullptr);
}

// Works in three stages: tests that leave the world untouched, creation of the child model and its
// object, then changes to the parent. An early exit after the child exists has to release it, and
// the parent is changed last so that a failed spawn leaves it looking whole.
ESpawnFragment::~ESpawnFragment() {
    IModel* parent = IModel::FindInstance(mModel);
    if (parent == nullptr) return;
    const UCrc32 part(mFields.mPart.GetValue());
    if (mFields.mSkipVisibilityTest == 0 && !parent->IsPartVisible(part)) return;
    if (mFields.mAllowRepeat == 0 && parent->GetChildModel(part) != nullptr) return; // each part breaks off once
    IModel* child = parent->SpawnModel(part, UCrc32(mFields.mSecondName.GetValue()), UCrc32(mFields.mThirdName.GetValue()));
    if (child == nullptr) return;
    const CollisionGeometry::Bounds* geometry = child->GetCollisionGeometry();
    if (geometry == nullptr) {
        child->ReleaseModel();
        return;
    }
    UMath::Vector4 q;
    geometry->mOrientation.Decompress(q);
    UMath::Vector3 centre;
    geometry->mPosition.Decompress(centre);
    UMath::Matrix4 local;
    UMath::fpu::QuaternionToMatrix4(q, local);
    local.v3 = UMath::Vector4{centre.x, centre.y, centre.z, 1.0f};
    UMath::Matrix4 parentMatrix;
    parent->GetTransform(parentMatrix);
    UMath::Matrix4 matrix;
    // Local places the part within the parent and parentMatrix places the parent in the world, so
    // the product is the part's world transform. For an unrotated parent at (10, 0, 0) and a part
    // centre of (1, 0, 0), the fragment starts at (11, 0, 0).
    UMath::fpu::Mult(local, parentMatrix, matrix);

    ISimable* object = nullptr;
    if (mFields.mWorldObjectOnly == 0) {
        // The second argument is the restore choice that ESpawnSmackable works out from the wake
        // count; a fragment always passes false.
        SmackableParams params(matrix, false, child, mFields.mSmackableOption != 0, false);
        object = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32(SmackableParams::kClassName),
                                                                             params.mHeader);
        if (object == nullptr) {
            child->ReleaseModel();
            return;
        }
    } else {
        // No simulation object is made on this path. The child model is kept, and its world id
        // tells the service which model the matrix belongs to.
        WorldConn::Pkt_Body_Send packet(matrix, child->GetWorldID());
        Sim::SendService(kBodyService, &packet);
    }
    if (mFields.mHidePart != 0) parent->HidePart(part);
    if (mFields.mHideModel != 0) parent->HideModel();
    // Object is null here only on the world-object-only path, since a failed creation has already
    // returned. The steps below all act on a simulated fragment or on its link to the parent.
    if (object == nullptr) return;

    ISimable* parentObject = parent->GetSimable();
    // Switches off the parent's collision geometry under the second name, the same name the child
    // was spawned with. A parent without a simulation object or a collision body is left as it is.
    if (mFields.mDisableGeometry != 0 && parentObject != nullptr)
        if (ICollisionBody* body = UCOM::QueryInterface<ICollisionBody>(parentObject))
            body->EnableCollisionGeometries(UCrc32(mFields.mSecondName.GetValue()), false);
    // A scale of 0 or less sets no velocity at all, rather than setting it to zero. With 0.5, a
    // linear velocity of (20, 0, 4) from the firing context becomes (10, 0, 2).
    if (mFields.mVelocityScale > 0.0f)
        if (IRigidBody* body = object->GetRigidBody()) {
            body->SetLinearVelocity(Scaled(mLinearVelocity, mFields.mVelocityScale));
            body->SetAngularVelocity(Scaled(mAngularVelocity, mFields.mVelocityScale));
        }
    // The fragment is tied to its parent only if a joint name is given and the parent is not a
    // player. The one name serves for both ends, and the result is ignored, so a fragment whose
    // joint is not made stays loose.
    if (parentObject != nullptr && !parentObject->IsPlayer() && mFields.mJointName.GetValue() != 0)
        Sim::CallOr(false, Sim::gPhysicsCalls.mCreateJoint, parentObject, mFields.mJointName.GetValue(), object,
                    mFields.mJointName.GetValue());
}
