// The world-object and effect events: registered by name, fired from stored
// records with their objects from the firing context, and run on the general
// queue. The world's props, joints, road probes and puddles are reached through
// the hook tables.
#include "sim/events/world_object_events.h"

#include "foundation/math/bmath.h"
#include "sim/attrib/attrib.h"
#include "sim/events/catalogue_internal.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/message_calls.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/scenery_model.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_effect.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_surface.h"

#include <algorithm>

namespace EC = EventCatalogue;
namespace FT = EventSys::FieldType;

namespace {

// Turns stored event records into queued events and carries them out later. A file-local fire
// function reads the record's fields in turn, takes handles or vectors from the firing context and
// queues an event; the event's destructor then does the work, so destroying an instance is what
// runs it. In between, the event holds handles, and each destructor that needs an object looks it
// up again and does nothing when it has gone. The definitions tie a name to a fire function and,
// where there are fields, a field table; the registration objects below enter them in the
// registry.
constexpr Attrib::Key kEffectsClass = stringhash32("effects");
constexpr Attrib::Key kDynamicSurfaceClass = stringhash32("dynamicsurface");

constexpr EventSys::EventFieldDescription kPartField[] = {EC::Field(FT::kHash32, "Part", 4)};
constexpr EventSys::EventFieldDescription kAttachmentField[] = {EC::Field(FT::kHash32, "Attachment", 4)};
constexpr EventSys::EventFieldDescription kSurfaceField[] = {EC::Field(FT::kHash32, "Surface", 4)};
// The fields take 4 + 4 + 4 + 4 + 2 + 2 = 20 bytes; with the 4 of a record without fields that
// makes kRecordSize, 24. A change here must be matched there and in FirePlayObjectEffect.
constexpr EventSys::EventFieldDescription kPlayEffectFields[] = {
    EC::Field(FT::kHash32, "Effect", 4),     EC::Field(FT::kHash32, "Part", 4), EC::Field(FT::kF32, "Intensity", 4),
    EC::Field(FT::kHash32, "Attachment", 4), EC::Field(FT::kU16, "Attached", 2), EC::Field(FT::kU16, "WhenHidden", 2),
};
constexpr EventSys::EventFieldDescription kPuddleFields[] = {
    EC::Field(FT::kHash32, "SurfaceKind", 4),
    EC::Field(FT::kU32, "MaximumCount", 4),
    EC::Field(FT::kU32, "CountRange", 4),
    EC::Field(FT::kF32, "Spread", 4),
};

EventSys::Event* FireKillObject(const EventSys::StaticData*, const EventSys::DynamicData* c) {
    return EC::Queue<EKillObject>(EC::ContextSimable(c), EC::ContextModel(c));
}
EventSys::Event* FireKillJoint(const EventSys::StaticData*, const EventSys::DynamicData* c) {
    return EC::Queue<EKillJoint>(EC::ContextSimable(c));
}
EventSys::Event* FireHideObject(const EventSys::StaticData*, const EventSys::DynamicData* c) {
    return EC::Queue<EHideObject>(EC::ContextModel(c));
}
EventSys::Event* FireHidePart(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    EC::FieldReader fields(r);
    return EC::Queue<EHidePart>(EventSys::Hash32(fields.Next<u32>()), EC::ContextModel(c));
}
EventSys::Event* FireWakeObject(const EventSys::StaticData*, const EventSys::DynamicData* c) {
    return EC::Queue<EWakeObject>(EC::ContextModel(c));
}
// Must go on ignoring both arguments: EResetProps::Fire passes null for each.
EventSys::Event* FireResetProps(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EC::Queue<EResetProps>();
}
EventSys::Event* FirePlayObjectEffect(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    EC::FieldReader fields(r);
    EPlayObjectEffect::Fields f{};
    // Each read takes the next field, so order and widths must follow kPlayEffectFields. Reading
    // Intensity before Part, for instance, would take the part's hash as a float.
    f.mEffect = EventSys::Hash32(fields.Next<u32>());
    f.mPart = EventSys::Hash32(fields.Next<u32>());
    f.mIntensity = fields.Next<float>();
    f.mAttachment = EventSys::Hash32(fields.Next<u32>());
    f.mAttached = fields.Next<u16>();
    f.mWhenHidden = fields.Next<u16>();
    return EC::Queue<EPlayObjectEffect>(f, EC::ContextModel(c), EC::ContextVector(c, eventsys_user_dynamicdata::kLinearVelocity));
}
EventSys::Event* FireStopObjectEffect(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    EC::FieldReader fields(r);
    return EC::Queue<EStopObjectEffect>(EventSys::Hash32(fields.Next<u32>()), EC::ContextModel(c));
}
EventSys::Event* FireStopObjectEffects(const EventSys::StaticData*, const EventSys::DynamicData* c) {
    return EC::Queue<EStopObjectEffects>(EC::ContextModel(c));
}
EventSys::Event* FireSurfaceEffect(const EventSys::StaticData* r, const EventSys::DynamicData*) {
    EC::FieldReader fields(r);
    return EC::Queue<ESurfaceEffect>(EventSys::Hash32(fields.Next<u32>()));
}
EventSys::Event* FirePuddle(const EventSys::StaticData* r, const EventSys::DynamicData* c) {
    EC::FieldReader fields(r);
    // Read into locals first, because C++ leaves the evaluation order of function arguments open:
    // several Next calls inside the Queue call could take the fields in the wrong order.
    const EventSys::Hash32 kind(fields.Next<u32>());
    const u32 maximum = fields.Next<u32>();
    const u32 range = fields.Next<u32>();
    const float spread = fields.Next<float>();
    return EC::Queue<EPuddle>(kind, maximum, range, spread, EC::ContextVector(c, eventsys_user_dynamicdata::kPosition));
}

UMath::Vector3 Xyz(const UMath::Vector4& v) { return UMath::Vector3{v.x, v.y, v.z}; }

} // namespace

const EventSys::EventDefinition EKillObject::EventDefinition = EC::FireableBare("EKillObject", &FireKillObject);
const EventSys::EventDefinition EKillJoint::EventDefinition = EC::FireableBare("EKillJoint", &FireKillJoint);
const EventSys::EventDefinition EHideObject::EventDefinition = EC::FireableBare("EHideObject", &FireHideObject);
const EventSys::EventDefinition EHidePart::EventDefinition =
    EC::Fireable("EHidePart", &FireHidePart, kPartField, EHidePart::kRecordSize);
const EventSys::EventDefinition EWakeObject::EventDefinition = EC::FireableBare("EWakeObject", &FireWakeObject);
const EventSys::EventDefinition EResetProps::EventDefinition = EC::FireableBare("EResetProps", &FireResetProps);
const EventSys::EventDefinition EPlayObjectEffect::EventDefinition =
    EC::Fireable("EPlayObjectEffect", &FirePlayObjectEffect, kPlayEffectFields, EPlayObjectEffect::kRecordSize);
const EventSys::EventDefinition EStopObjectEffect::EventDefinition =
    EC::Fireable("EStopObjectEffect", &FireStopObjectEffect, kAttachmentField, EStopObjectEffect::kRecordSize);
const EventSys::EventDefinition EStopObjectEffects::EventDefinition =
    EC::FireableBare("EStopObjectEffects", &FireStopObjectEffects);
const EventSys::EventDefinition ESurfaceEffect::EventDefinition =
    EC::Fireable("ESurfaceEffect", &FireSurfaceEffect, kSurfaceField, ESurfaceEffect::kRecordSize);
const EventSys::EventDefinition EPuddle::EventDefinition =
    EC::Fireable("EPuddle", &FirePuddle, kPuddleFields, EPuddle::kRecordSize);

namespace {
// These stay below the definitions: statics of one source file are initialised in the order they
// are written, so each definition is complete before its registration uses it.
const EventSys::EventRegistration sRegisterKillObject(EKillObject::EventDefinition);
const EventSys::EventRegistration sRegisterKillJoint(EKillJoint::EventDefinition);
const EventSys::EventRegistration sRegisterHideObject(EHideObject::EventDefinition);
const EventSys::EventRegistration sRegisterHidePart(EHidePart::EventDefinition);
const EventSys::EventRegistration sRegisterWakeObject(EWakeObject::EventDefinition);
const EventSys::EventRegistration sRegisterResetProps(EResetProps::EventDefinition);
const EventSys::EventRegistration sRegisterPlayObjectEffect(EPlayObjectEffect::EventDefinition);
const EventSys::EventRegistration sRegisterStopObjectEffect(EStopObjectEffect::EventDefinition);
const EventSys::EventRegistration sRegisterStopObjectEffects(EStopObjectEffects::EventDefinition);
const EventSys::EventRegistration sRegisterSurfaceEffect(ESurfaceEffect::EventDefinition);
const EventSys::EventRegistration sRegisterPuddle(EPuddle::EventDefinition);
} // namespace

// Writes the two members that are alike in these classes. The name comes from the definition, so
// it is spelled once, and FireFromData forwards to the same function the definition holds, so both
// ways of firing behave alike.
#define KL_WORLD_EVENT(E, FIRE)                                                                          \
    const char* E::GetEventName() const { return EventDefinition.mName; }                                \
    EventSys::Event* E::FireFromData(const EventSys::StaticData* r, const EventSys::DynamicData* c) {    \
        return FIRE(r, c);                                                                               \
    }
KL_WORLD_EVENT(EKillObject, FireKillObject)
KL_WORLD_EVENT(EKillJoint, FireKillJoint)
KL_WORLD_EVENT(EHideObject, FireHideObject)
KL_WORLD_EVENT(EHidePart, FireHidePart)
KL_WORLD_EVENT(EWakeObject, FireWakeObject)
KL_WORLD_EVENT(EResetProps, FireResetProps)
KL_WORLD_EVENT(EPlayObjectEffect, FirePlayObjectEffect)
KL_WORLD_EVENT(EStopObjectEffect, FireStopObjectEffect)
KL_WORLD_EVENT(EStopObjectEffects, FireStopObjectEffects)
KL_WORLD_EVENT(ESurfaceEffect, FireSurfaceEffect)
KL_WORLD_EVENT(EPuddle, FirePuddle)
#undef KL_WORLD_EVENT

bool EResetProps::Fire() { return FireResetProps(nullptr, nullptr) != nullptr; }

EKillObject::~EKillObject() {
    if (ISimable* object = ISimable::FindInstance(mObject)) object->Kill();
}

EKillJoint::~EKillJoint() {
    if (ISimable* object = ISimable::FindInstance(mObject)) Sim::Call(Sim::gPhysicsCalls.mReleaseArticulation, object);
}

EHideObject::~EHideObject() {
    if (IModel* model = IModel::FindInstance(mModel)) model->HideModel();
}

EHidePart::~EHidePart() {
    if (IModel* model = IModel::FindInstance(mModel)) model->HidePart(UCrc32(mPart.GetValue()));
}

EWakeObject::~EWakeObject() {
    IModel* model = IModel::FindInstance(mModel);
    if (model == nullptr) return;
    // The scenery interface is asked for first and ends the run when present. Otherwise the
    // model's simable is tried; a model without one, or whose simable is no vehicle, is left
    // alone.
    if (ISceneryModel* scenery = UCOM::QueryInterface<ISceneryModel>(model)) {
        scenery->WakeUp();
        return;
    }
    ISimable* object = model->GetSimable();
    if (IVehicle* vehicle = object != nullptr ? UCOM::QueryInterface<IVehicle>(object) : nullptr) vehicle->Activate();
}

EResetProps::~EResetProps() { Sim::Call(Sim::gWorldCalls.mRestoreProps); }

EPlayObjectEffect::~EPlayObjectEffect() {
    if (mFields.mEffect.GetValue() == 0) return;
    const Attrib::Collection* effect = Attrib::FindCollection(kEffectsClass, mFields.mEffect.GetValue());
    if (effect == nullptr) return;
    IModel* model = IModel::FindInstance(mModel);
    // A hidden model ends the run here unless mWhenHidden is non-zero.
    if (model == nullptr || (mFields.mWhenHidden == 0 && model->IsHidden())) return;
    // A stored 1.5 plays as 1.0 and a negative value as 0, which still plays, with a direction of
    // zero length.
    const float intensity = std::clamp(mFields.mIntensity, 0.0f, 1.0f);
    UMath::Matrix4 matrix;
    model->GetTransform(matrix);
    UMath::Vector3 position = Xyz(matrix.v3);
    // Without a part the effect points up in the world, however the model is tilted, since this
    // vector is not turned by the matrix.
    UMath::Vector3 direction{0.0f, intensity, 0.0f};
    if (mFields.mPart.GetValue() != 0) {
        const CollisionGeometry::Bounds* geometry = model->GetCollisionGeometry();
        // A named part that can't be resolved cancels the effect; it does not fall back to the
        // model's origin.
        if (geometry == nullptr || Sim::gPhysicsCalls.mFindGeometryPart == nullptr) return;
        const CollisionGeometry::Bounds* part = Sim::gPhysicsCalls.mFindGeometryPart(geometry, mFields.mPart.GetValue());
        if (part == nullptr) return;
        UMath::Vector3 centre;
        part->mPosition.Decompress(centre);
        // The part's centre is relative to the model, so it is both turned and moved into the
        // world.
        UMath::fpu::RotateTranslate(centre, matrix, position);
        UMath::Vector4 q;
        part->mOrientation.Decompress(q);
        UMath::Vector3 axis, turned;
        UMath::fpu::ExtractYAxis(q, axis);
        // An axis is a direction, so it is turned but not moved. If it ends up along world X with
        // intensity 0.5, the direction is (0.5, 0, 0).
        UMath::fpu::Rotate(axis, matrix, turned);
        direction = UMath::Vector3{turned.x * intensity, turned.y * intensity, turned.z * intensity};
    }
    // With no attachment name the effect can't be stopped by name later, and mAttached has no say.
    if (mFields.mAttachment.GetValue() == 0) {
        Sim::Effect::Fire(effect, position, direction, model->GetWorldID(),
                          model->GetAttributes().GetConstCollection(), nullptr, 0);
        return;
    }
    const bool attached = mFields.mAttached != 0;
    if (attached) {
        // Kept on the model: in the model's own frame.
        UMath::Matrix4 inverse = matrix;
        UMath::fpu::OrthoInverse(inverse);
        // Copied because the calls below write back into position and direction; without the
        // copies each would read the vector it is writing. For an unturned model at (10, 0, 5), a
        // world position of (10, 1, 5) becomes (0, 1, 0).
        const UMath::Vector3 p = position, d = direction;
        UMath::fpu::RotateTranslate(p, inverse, position);
        UMath::fpu::Rotate(d, inverse, direction);
    }
    // When not attached, position and direction are still in world space here; the last argument
    // tells the model which frame it is given.
    model->PlayEffect(UCrc32(mFields.mAttachment.GetValue()), effect, position, direction, attached);
}

EStopObjectEffect::~EStopObjectEffect() {
    if (mAttachment.GetValue() == 0) return;
    if (IModel* model = IModel::FindInstance(mModel)) model->StopEffect(UCrc32(mAttachment.GetValue()));
}

EStopObjectEffects::~EStopObjectEffects() {
    if (IModel* model = IModel::FindInstance(mModel)) model->StopEffects();
}

ESurfaceEffect::~ESurfaceEffect() {
    const SimSurface surface(SimSurface::Lookup(UCrc32(mSurface.GetValue())));
    Sim::Call(Sim::gMessageCalls.mNotifySurfaceFX, surface.GetCollection());
}

// Limiting the draw to the maximum keeps the unsigned subtraction from wrapping. A maximum of 10
// with draw 3 gives 7 and with draw 12 gives 0; a maximum of 200 with draw 20 gives 180, cut to
// 64.
u32 EPuddle::Attempts(u32 maximumCount, u32 draw) {
    return std::min(maximumCount - std::min(draw, maximumCount), kMaxAttempts);
}

EPuddle::~EPuddle() {
    // An unknown kind stops here, before any random number is drawn.
    if (Attrib::FindCollection(kDynamicSurfaceClass, mKind.GetValue()) == nullptr) return;
    const u32 draw = u32(bRandom(int(mCountRange)));
    const u32 attempts = Attempts(mMaximumCount, draw);
    for (u32 i = 0; i < attempts; ++i) {
        // Taking 1 from a draw of 0 to 2 gives -1 to 1, so points fill a square around the centre,
        // not a circle. With spread 5, u = 0.5 moves x by -2.5. The probe starts at the centre's
        // height.
        const float u = bRandom(2.0f);
        const float v = bRandom(2.0f);
        UMath::Vector3 point{mCentre.x + mSpread * (u - 1.0f), mCentre.y, mCentre.z + mSpread * (v - 1.0f)};
        float height = 0.0f;
        UMath::Vector3 normal{};
        // A point with no road near it still uses up its attempt, so fewer puddles than attempts
        // may appear.
        if (Sim::gWorldCalls.mFindRoadBelow == nullptr ||
            !Sim::gWorldCalls.mFindRoadBelow(point, kHeightTolerance, height, normal))
            continue;
        point.y = height;
        // For a unit normal, y is the cosine of the slope: a flat road gives 1, a 45 degree one
        // about 0.71 and is passed over. Exactly 0.8 is passed over too.
        if (normal.y > kMinNormalY) Sim::Call(Sim::gWorldCalls.mCreateDynamicSurface, point, normal, mKind.GetValue());
    }
}
