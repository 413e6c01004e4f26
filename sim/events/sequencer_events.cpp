// Stimuli, tags and resets for event-sequencer engines, queued on the
// general queue and aimed at engines found again by handle when they act.
#include "sim/events/sequencer_events.h"

#include "sim/events/catalogue_internal.h"
#include "sim/events/event_sequencer.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_system.h"

#include <initializer_list>

namespace EC = EventCatalogue;
namespace FT = EventSys::FieldType;

namespace {

// The key a record stores to mean the system that fired it. SystemFor swaps it for the firing
// context's system key, so it must be resolved against the context kept in the event and never
// looked up in an engine as a name.
constexpr EventSys::Hash32 kThis{"this"};

// The order here is the order in which FireFromData takes the values off the record, so a field
// added or moved in one place must be added or moved in the other.
constexpr EventSys::EventFieldDescription kStimulus[] = {EC::Key("SystemName"), EC::Key("Stimulus"), EC::Key("QueueMode")};
constexpr EventSys::EventFieldDescription kAreaStimulus[] = {EC::Key("SystemName"), EC::Key("Stimulus"), EC::Key("QueueMode"),
                                                             EC::Field(FT::kF32, "Radius", 4)};
constexpr EventSys::EventFieldDescription kEventTag[] = {EC::Key("Tag"), EC::Field(FT::kI32, "When", 4),
                                                         EC::Field(FT::kI32, "EngineWide", 4)};
constexpr EventSys::EventFieldDescription kSystemNameFields[] = {EC::Key("SystemName")};

// The system a stored name stands for: "this" is the system that fired.
u32 SystemFor(u32 stored, u32 firing) { return stored == kThis.GetValue() ? firing : stored; }

} // namespace

// The last argument is the record size and has to follow the field list: four bytes a field and
// four more, so three fields give 16, the area stimulus with its radius 20, and a lone system name
// 8.
const EventSys::EventDefinition EProcessStimulus::EventDefinition =
    EC::Fireable("EProcessStimulus", &EProcessStimulus::FireFromData, kStimulus, 16);
const EventSys::EventDefinition EProcessAreaStimulus::EventDefinition =
    EC::Fireable("EProcessAreaStimulus", &EProcessAreaStimulus::FireFromData, kAreaStimulus, 20);
const EventSys::EventDefinition EFireEventTag::EventDefinition =
    EC::Fireable("EFireEventTag", &EFireEventTag::FireFromData, kEventTag, 16);
const EventSys::EventDefinition EResetSequencer::EventDefinition =
    EC::FireableBare("EResetSequencer", &EResetSequencer::FireFromData);
const EventSys::EventDefinition EResetSystem::EventDefinition =
    EC::Fireable("EResetSystem", &EResetSystem::FireFromData, kSystemNameFields, 8);

namespace {
// Runs while the program's static data is being set up. It stands below the five definitions
// because objects of one source file are initialised from top to bottom, so each definition is
// complete when it is registered.
const bool sSequencerEventsRegistered = [] {
    for (const EventSys::EventDefinition* d :
         {&EProcessStimulus::EventDefinition, &EProcessAreaStimulus::EventDefinition, &EFireEventTag::EventDefinition,
          &EResetSequencer::EventDefinition, &EResetSystem::EventDefinition})
        EventSys::Registry::Register(d);
    return true;
}();
} // namespace

int SequencerEvents::QueueModeFromKey(u32 key) {
    struct Mode {
        EventSys::Hash32 key;
        int mode;
    };
    static constexpr Mode kModes[] = {{EventSys::Hash32("QUEUE_DISABLE"), EventSequencer::QUEUE_DISABLE},
                                      {EventSys::Hash32("QUEUE_SHALLOW"), EventSequencer::QUEUE_SHALLOW},
                                      {EventSys::Hash32("QUEUE_ALLOW"), EventSequencer::QUEUE_ALLOW},
                                      {EventSys::Hash32("QUEUE_FLUSH"), EventSequencer::QUEUE_FLUSH},
                                      {EventSys::Hash32("QUEUE_ABORT"), EventSequencer::QUEUE_ABORT}};
    if (key == 0) return EventSequencer::QUEUE_ALLOW;
    for (const Mode& m : kModes)
        if (m.key.GetValue() == key) return m.mode;
    // A negative result makes the destructor of EProcessStimulus drop the stimulus, so no queue
    // mode may be given this value.
    return -1;
}

// The mode key is not checked here: an unknown keyword still queues and still returns true, and is
// turned down only when the single stimuli run.
bool SequencerEvents::FireAreaStimulus(u32 systemKey, u32 stimulus, u32 modeKey, float radius,
                                       const UMath::Vector3& centre) {
    const UMath::Vector4 at{centre.x, centre.y, centre.z, 1.0f};
    return EC::Queue<EProcessAreaStimulus>(systemKey, stimulus, modeKey, radius, at) != nullptr;
}

EProcessStimulus::EProcessStimulus(u32 systemKey, u32 stimulus, u32 modeKey, u32 engineHandle, u32 contextSystemKey)
    : Event(sizeof(EProcessStimulus)), mSystemKey(systemKey), mStimulus(stimulus), mModeKey(modeKey),
      mEngineHandle(engineHandle), mContextSystemKey(contextSystemKey) {}

// The declarators of one declaration are evaluated from left to right, so the three reads follow
// the field order. Written as arguments of one call, their order would be unspecified. Without a
// context the handle is 0, which the destructor takes as no engine.
EventSys::Event* EProcessStimulus::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader f(record);
    const u32 system = f.Next<u32>(), stimulus = f.Next<u32>(), mode = f.Next<u32>();
    return EC::Queue<EProcessStimulus>(system, stimulus, mode, context != nullptr ? context->mEngineHandle : 0u,
                                   context != nullptr ? context->mSystemKey : 0u);
}

// The work is done as the event is destroyed. The engine is looked up by handle only at this
// point, so no pointer to it is held while the event waits.
EProcessStimulus::~EProcessStimulus() {
    EventSequencer::Engine* engine = mEngineHandle != 0 ? EventSequencer::Find(mEngineHandle) : nullptr;
    if (engine == nullptr) return;
    // Valid data names only the five keywords: anything else is not a
    // stimulus the data meant to send.
    const int mode = SequencerEvents::QueueModeFromKey(mModeKey);
    if (mode < 0) return;
    const u32 system = SystemFor(mSystemKey, mContextSystemKey);
    const auto qm = EventSequencer::QueueMode(mode);
    // A key of 0 addresses the whole engine. A system that is named but not found in the engine
    // gets nothing; the stimulus does not fall back to the engine.
    if (system != 0) {
        if (EventSequencer::System* s = engine->FindSystem(EventSys::Hash32(system)))
            s->ProcessStimulus(EventSys::Hash32(mStimulus), Sim::GetTime(), nullptr, qm);
    } else {
        engine->ProcessStimulus(EventSys::Hash32(mStimulus), Sim::GetTime(), nullptr, qm);
    }
}

EProcessAreaStimulus::EProcessAreaStimulus(u32 systemKey, u32 stimulus, u32 modeKey, float radius,
                                           const UMath::Vector4& position)
    : Event(sizeof(EProcessAreaStimulus)), mSystemKey(systemKey), mStimulus(stimulus), mModeKey(modeKey),
      mRadius(radius), mPosition(position) {}

// The record gives only the radius; the centre is the position held by the firing context.
EventSys::Event* EProcessAreaStimulus::FireFromData(const EventSys::StaticData* record,
                                                    const EventSys::DynamicData* context) {
    EC::FieldReader f(record);
    const u32 system = f.Next<u32>(), stimulus = f.Next<u32>(), mode = f.Next<u32>();
    const float radius = f.Next<float>();
    return EC::Queue<EProcessAreaStimulus>(system, stimulus, mode, radius,
                                       EC::ContextVector(context, eventsys_user_dynamicdata::kPosition));
}

EProcessAreaStimulus::~EProcessAreaStimulus() {
    // Comparing squares saves a root for each model. The test is strict: with radius 5, a model 3
    // and 4 away on two axes gives 25 < 25 and is left out, and radius 0 reaches none.
    const float r2 = mRadius * mRadius;
    for (IModel* model : UTL::Listable<IModel, 442>::GetList()) {
        EventSequencer::Engine* engine = model->GetEventSequencer();
        if (engine == nullptr) continue;
        UMath::Matrix4 m;
        model->GetTransform(m);
        const float dx = m.v3.x - mPosition.x, dy = m.v3.y - mPosition.y, dz = m.v3.z - mPosition.z;
        // The stimulus is queued for each model, not sent from here, so what it sets off does not
        // happen while the model list is being walked. No firing system is passed on, since the
        // stimulus comes from a place and not from a system of the receiving engine.
        if (dx * dx + dy * dy + dz * dz < r2)
            EC::Queue<EProcessStimulus>(mSystemKey, mStimulus, mModeKey, engine->GetHandle(), 0u);
    }
}

// The context is copied into the event because a tag with "when" 1 needs it only at destruction,
// long after the caller's pointer was passed in.
EFireEventTag::EFireEventTag(u32 tag, s32 when, s32 engineWide, const EventSys::DynamicData& context)
    : Event(sizeof(EFireEventTag)), mTag(tag), mWhen(when), mEngineWide(engineWide), mContext(context) {
    // The members are set before the body runs, so Act can read them. The destructor tests for 1,
    // so a tag that acted here does not act again.
    if (mWhen == 0) Act();
}

EventSys::Event* EFireEventTag::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader f(record);
    const u32 tag = f.Next<u32>();
    const s32 when = f.Next<s32>(), wide = f.Next<s32>();
    return EC::Queue<EFireEventTag>(tag, when, wide, context != nullptr ? *context : EventSys::DynamicData{});
}

EFireEventTag::~EFireEventTag() {
    if (mWhen == 1) Act();
}

void EFireEventTag::Act() const {
    EventSequencer::Engine* engine = mContext.mEngineHandle != 0 ? EventSequencer::Find(mContext.mEngineHandle) : nullptr;
    if (engine == nullptr) return;
    EventSequencer::DynamicContext context(mContext);
    // Any non-zero value takes the engine-wide path. With 0 the tag goes only to the system named
    // by the context, and to none if the engine does not have it.
    if (mEngineWide != 0) {
        engine->FireEventTag(EventSys::Hash32(mTag), &context);
    } else if (EventSequencer::System* s = engine->FindSystem(EventSys::Hash32(mContext.mSystemKey))) {
        s->FireEventTag(EventSys::Hash32(mTag), &context);
    }
}

// There is nothing to read from the record: the engine to reset is the one in the context, and
// without a context the handle 0 makes the event do nothing.
EventSys::Event* EResetSequencer::FireFromData(const EventSys::StaticData*, const EventSys::DynamicData* context) {
    return EC::Queue<EResetSequencer>(context != nullptr ? context->mEngineHandle : 0u);
}

EResetSequencer::~EResetSequencer() {
    if (EventSequencer::Engine* engine = mEngineHandle != 0 ? EventSequencer::Find(mEngineHandle) : nullptr)
        engine->Reset(Sim::GetTime());
}

EventSys::Event* EResetSystem::FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context) {
    EC::FieldReader f(record);
    const u32 system = f.Next<u32>();
    return EC::Queue<EResetSystem>(system, context != nullptr ? context->mEngineHandle : 0u,
                               context != nullptr ? context->mSystemKey : 0u);
}

EResetSystem::~EResetSystem() {
    EventSequencer::Engine* engine = mEngineHandle != 0 ? EventSequencer::Find(mEngineHandle) : nullptr;
    if (engine == nullptr) return;
    const u32 system = SystemFor(mSystemKey, mContextSystemKey);
    // Unlike a stimulus, a key of 0 does not widen this to the whole engine; that is the task of
    // EResetSequencer.
    if (system == 0) return;
    // The system's own action rate is handed back to it, so the reset asks for no change of rate.
    if (EventSequencer::System* s = engine->FindSystem(EventSys::Hash32(system)))
        s->Reset(Sim::GetTime(), s->GetActionRate(), nullptr);
}
