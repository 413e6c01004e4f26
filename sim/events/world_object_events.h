// The world-object and effect events of stored data: kill an object, release
// its joint, hide a model or a part, wake a prop, put the props back, play and
// stop particle effects on a model, announce a surface effect, scatter
// puddles. Objects come by handle from the firing context (the object from
// word 18, the model from word 21) and are found again when the event runs;
// a gone object, or a missing collection, geometry or part, makes the event
// do nothing.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_keys.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

// Run: ISimable::Kill. The model is carried and not used.
class EKillObject : public EventSys::Event {
public:
    EKillObject(HSIMABLE object, HMODEL model) : Event(sizeof(EKillObject)), mObject(object), mModel(model) {}
    ~EKillObject() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HSIMABLE mObject;
    HMODEL mModel;
};

// Run: the object's articulation joint is let go.
class EKillJoint : public EventSys::Event {
public:
    explicit EKillJoint(HSIMABLE object) : Event(sizeof(EKillJoint)), mObject(object) {}
    ~EKillJoint() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HSIMABLE mObject;
};

// Run: the model is hidden.
class EHideObject : public EventSys::Event {
public:
    explicit EHideObject(HMODEL model) : Event(sizeof(EHideObject)), mModel(model) {}
    ~EHideObject() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HMODEL mModel;
};

// Run: one part of the model is hidden.
class EHidePart : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    EHidePart(EventSys::Hash32 part, HMODEL model) : Event(sizeof(EHidePart)), mPart(part), mModel(model) {}
    ~EHidePart() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    EventSys::Hash32 mPart;
    HMODEL mModel;
};

// Run: a scenery prop is woken; a car's model activates its car instead.
class EWakeObject : public EventSys::Event {
public:
    explicit EWakeObject(HMODEL model) : Event(sizeof(EWakeObject)), mModel(model) {}
    ~EWakeObject() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HMODEL mModel;
};

// Run: every moved prop goes back to where it stood.
class EResetProps : public EventSys::Event {
public:
    EResetProps() : Event(sizeof(EResetProps)) {}
    ~EResetProps() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);
    static bool Fire();
};

// Run: a particle effect (a collection of class "effects") plays at the model's
// origin or at one of its parts, pointing up (or along the part's Y axis) with
// the intensity, clamped to 0..1, as its length. With an attachment it plays
// on the model under that name (in the model's own frame when attached), else
// it is a free effect. A hidden model plays it only when asked to.
class EPlayObjectEffect : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 24;
    struct Fields {
        EventSys::Hash32 mEffect, mPart;
        float mIntensity;
        EventSys::Hash32 mAttachment;
        u16 mAttached, mWhenHidden;
    };
    EPlayObjectEffect(const Fields& fields, HMODEL model, const UMath::Vector4& vector)
        : Event(sizeof(EPlayObjectEffect)), mFields(fields), mModel(model), mVector(vector) {}
    ~EPlayObjectEffect() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // The model from context word 21, the vector from words 8-11.
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    Fields mFields;
    HMODEL mModel;
    UMath::Vector4 mVector; // carried, not used
};

// Run: the model's effect attached under the name stops (a null name: nothing).
class EStopObjectEffect : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    EStopObjectEffect(EventSys::Hash32 attachment, HMODEL model)
        : Event(sizeof(EStopObjectEffect)), mAttachment(attachment), mModel(model) {}
    ~EStopObjectEffect() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    EventSys::Hash32 mAttachment;
    HMODEL mModel;
};

// Run: every effect of the model stops.
class EStopObjectEffects : public EventSys::Event {
public:
    explicit EStopObjectEffects(HMODEL model) : Event(sizeof(EStopObjectEffects)), mModel(model) {}
    ~EStopObjectEffects() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HMODEL mModel;
};

// Run: "Gameplay" is told of a surface effect (the surface's collection).
class ESurfaceEffect : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    explicit ESurfaceEffect(EventSys::Hash32 surface) : Event(sizeof(ESurfaceEffect)), mSurface(surface) {}
    ~ESurfaceEffect() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    EventSys::Hash32 mSurface;
};

// Run: up to the maximum count of puddles (dynamic surfaces of the kind) are
// scattered within the spread (metres) around the centre: r drawn below the
// count range takes r off the count. Each lands on the road face below its
// point when that face is no steeper than about 37 degrees; others are
// skipped. At most kMaxAttempts points are tried, the room the dynamic
// surfaces have.
class EPuddle : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 20;
    static constexpr u32 kMaxAttempts = 64;
    static constexpr float kHeightTolerance = 0.5f; // metres the probe looks above and below the point
    static constexpr float kMinNormalY = 0.8f;      // flatter faces than this only
    EPuddle(EventSys::Hash32 kind, u32 maximumCount, u32 countRange, float spread, const UMath::Vector4& centre)
        : Event(sizeof(EPuddle)), mKind(kind), mMaximumCount(maximumCount), mCountRange(countRange), mSpread(spread),
          mCentre(centre) {}
    ~EPuddle() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // The centre from context words 0-3.
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    // The number of points tried for a draw r below the count range.
    static u32 Attempts(u32 maximumCount, u32 draw);

    EventSys::Hash32 mKind;
    u32 mMaximumCount;
    u32 mCountRange;
    float mSpread;
    UMath::Vector4 mCentre;
};
