// The events that reach event-sequencer engines through the general queue:
// a stimulus for one system or a whole engine, a stimulus for every world
// model near a point, an event tag, and a reset of an engine or one of its
// systems. They carry the engine handle and system key of the context that
// fired them, so a sequencer's action can name its own system "this"; an
// engine gone since the firing is found no more and nothing happens.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/events/event_keys.h"
#include "sim/events/event_registry.h"

namespace SequencerEvents {

// The queue mode a stored keyword key names: 0 (no keyword) is QUEUE_ALLOW;
// -1 for a key that names none of the five keywords.
int QueueModeFromKey(u32 key);
// Queues EProcessAreaStimulus from code (the race's start lights); false when
// the queue has no room.
bool FireAreaStimulus(u32 systemKey, u32 stimulus, u32 modeKey, float radius, const UMath::Vector3& centre);

} // namespace SequencerEvents

class EProcessStimulus : public EventSys::Event {
public:
    static const EventSys::EventDefinition EventDefinition;
    EProcessStimulus(u32 systemKey, u32 stimulus, u32 modeKey, u32 engineHandle, u32 contextSystemKey);
    ~EProcessStimulus() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    u32 mSystemKey, mStimulus, mModeKey, mEngineHandle, mContextSystemKey;
};

class EProcessAreaStimulus : public EventSys::Event {
public:
    static const EventSys::EventDefinition EventDefinition;
    EProcessAreaStimulus(u32 systemKey, u32 stimulus, u32 modeKey, float radius, const UMath::Vector4& position);
    ~EProcessAreaStimulus() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    u32 mSystemKey, mStimulus, mModeKey;
    float mRadius;
    UMath::Vector4 mPosition;
};

// Acts as it is made (when 0) or as it runs (when 1), with the context it was
// fired with; any other "when" does nothing.
class EFireEventTag : public EventSys::Event {
public:
    static const EventSys::EventDefinition EventDefinition;
    EFireEventTag(u32 tag, s32 when, s32 engineWide, const EventSys::DynamicData& context);
    ~EFireEventTag() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    u32 mTag;
    s32 mWhen, mEngineWide;
    EventSys::DynamicData mContext;

private:
    void Act() const;
};

class EResetSequencer : public EventSys::Event {
public:
    static const EventSys::EventDefinition EventDefinition;
    explicit EResetSequencer(u32 engineHandle) : Event(sizeof(EResetSequencer)), mEngineHandle(engineHandle) {}
    ~EResetSequencer() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    u32 mEngineHandle;
};

class EResetSystem : public EventSys::Event {
public:
    static const EventSys::EventDefinition EventDefinition;
    EResetSystem(u32 systemKey, u32 engineHandle, u32 contextSystemKey)
        : Event(sizeof(EResetSystem)), mSystemKey(systemKey), mEngineHandle(engineHandle), mContextSystemKey(contextSystemKey) {}
    ~EResetSystem() override;
    const char* GetEventName() const override { return EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    u32 mSystemKey, mEngineHandle, mContextSystemKey;
};
