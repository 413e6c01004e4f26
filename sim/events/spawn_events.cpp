// ESpawnSmackable: registered by name, fired from stored data (a trigger box)
// onto the general queue, and run there.
#include "sim/events/spawn_events.h"

#include "foundation/ucom/factory.h"
#include "foundation/utl/instanceable.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/scenery_model.h"
#include "sim/iface/simable.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/smackable_params.h"

#include <new>

namespace {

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
const EventSys::EventRegistration sRegisterSpawnSmackable(ESpawnSmackable::EventDefinition);
} // namespace

const char* ESpawnSmackable::GetEventName() const { return EventDefinition.mName; }

EventSys::Event* ESpawnSmackable::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    if (record == nullptr) return nullptr;
    const UMath::Vector3 position = record->ReadField<UMath::Vector3>(kPositionField);
    const HMODEL model = UTL::KeyToHandle<HMODEL>(record->ReadField<u32>(kModelField));
    const UMath::Vector4 orientation = record->ReadField<UMath::Vector4>(kOrientationField);
    const u32 trigger = context != nullptr ? context->mUser.GetWord(eventsys_user_dynamicdata::kTrigger) : 0u;
    const HSIMABLE firing = context != nullptr
                                ? UTL::KeyToHandle<HSIMABLE>(context->mUser.GetWord(eventsys_user_dynamicdata::kSimable))
                                : nullptr;
    void* at = Event::Allocate(sizeof(ESpawnSmackable), EventSys::kQueueGeneral);
    return at != nullptr ? new (at) ESpawnSmackable(position, model, orientation, trigger, firing) : nullptr;
}

ESpawnSmackable::ESpawnSmackable(const UMath::Vector3& position, HMODEL model, const UMath::Vector4& orientation,
                                 u32 trigger, HSIMABLE firing)
    : Event(sizeof(ESpawnSmackable)), mPosition(position), mModel(model), mOrientation(orientation),
      mTrigger(trigger), mFiring(firing) {
    const ISimable* object = ISimable::FindInstance(firing);
    if (object == nullptr) return;
    const IModel* m = IModel::FindInstance(model);
    if (m == nullptr || m->GetWorldID() == object->GetWorldID()) mModel = nullptr;
}

ESpawnSmackable::~ESpawnSmackable() {
    UMath::Matrix4 matrix;
    UMath::fpu::QuaternionToMatrix4(mOrientation, matrix);
    matrix.v3 = UMath::Vector4{mPosition.x, mPosition.y, mPosition.z, 1.0f};
    IModel* model = IModel::FindInstance(mModel);
    if (model == nullptr) return;
    if (model->IsHidden() || model->GetSimable() != nullptr) {
        // Already loose (or not shown): the box may wake it again later.
        if (mTrigger != 0 && Sim::gWorldCalls.mEnableTrigger != nullptr) Sim::gWorldCalls.mEnableTrigger(mTrigger);
        return;
    }
    ISceneryModel* scenery = nullptr;
    const bool restore = model->QueryInterface(&scenery);
    SmackableParams params(matrix, restore, model, false, false);
    ISimable* object = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32(SmackableParams::kClassName),
                                                                                   params.mHeader);
    if (object == nullptr) return;
    // A model already moving (a part riding a car) keeps its motion.
    if (IRigidBody* body = object->GetRigidBody()) {
        UMath::Vector3 v;
        model->GetLinearVelocity(v);
        body->SetLinearVelocity(v);
        model->GetAngularVelocity(v);
        body->SetAngularVelocity(v);
    }
}
