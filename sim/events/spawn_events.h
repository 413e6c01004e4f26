// The spawning events of stored data: an explosion at a part of a model or
// at a world point, a scenery model turned into a loose physical prop when its
// trigger box is entered, and a part broken off a model as an object of its
// own. They carry models by handle and find them again when they run; the
// physics side makes the objects through the simulation's object factory.
// Every failure ends the action quietly.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_keys.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

class ESpawnSmackable : public EventSys::Event {
public:
    // The stored record's field offsets (behind the event key): position
    // (3-vector), model (a 4-byte handle key), orientation (a quaternion).
    static constexpr u32 kPositionField = 0, kModelField = 12, kOrientationField = 16;
    static constexpr u32 kRecordSize = 36;

    // Fired: an object never spawns a smackable from its own model, so the
    // model is cleared when the firing object exists and the model is gone
    // or shares the object's world id. trigger: the 32-bit address word of the
    // trigger box that fired it, 0 for none.
    ESpawnSmackable(const UMath::Vector3& position, HMODEL model, const UMath::Vector4& orientation, u32 trigger,
                    HSIMABLE firing);
    // Run: makes the smackable (see the source).
    ~ESpawnSmackable() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // From a stored record and its firing context (the trigger in word 16, the
    // firing object in word 18); null when queue 0 has no room.
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    UMath::Vector3 mPosition;
    HMODEL mModel;
    UMath::Vector4 mOrientation;
    u32 mTrigger;
    HSIMABLE mFiring;
};

// The fields both explosion events share: the growth and the target fields.
struct ExplosionSpec {
    float mExpansionRired; // m/s
    float mMaximumRadius;  // metres
    float mInitialRadius;  // metres
    bool mIncludeSource;
    bool mDamage;
    bool mTargetBit2On, mTargetBit1Off, mTargetBit0Off;

    // Speed and maximum above 0, a growth time (maximum / speed) of two ticks
    // to 30 s, and an initial radius below the maximum.
    bool IsValid(float tickStep) const;
    // Bits 0 and 1, then bit 2 set and bits 1 and 0 cleared as the fields ask.
    u32 TargetMask() const;
};

// Run: an explosion at the model's part (0: its origin), its source the model.
class ESpawnExplosion : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 28; // 25 bytes of key and fields, padded
    ESpawnExplosion(EventSys::Hash32 part, const ExplosionSpec& blast, HMODEL model)
        : Event(sizeof(ESpawnExplosion)), mPart(part), mSpec(blast), mModel(model) {}
    ~ESpawnExplosion() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // The model from context word 21.
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    EventSys::Hash32 mPart;
    ExplosionSpec mSpec;
    HMODEL mModel;
};

// Run: an explosion at a world point given in render axes, with no source.
class ESpawnWorldExplosion : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 48;
    ESpawnWorldExplosion(const UMath::Vector3& renderPoint, const ExplosionSpec& blast)
        : Event(sizeof(ESpawnWorldExplosion)), mRenderPoint(renderPoint), mSpec(blast) {}
    ~ESpawnWorldExplosion() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    UMath::Vector3 mRenderPoint;
    ExplosionSpec mSpec;
};

// Run: a part of the model breaks off as a child model, made a smackable (or,
// world-object-only, handed to the world's copy of the model), the part or
// model hidden as asked; without allow-repeat each part breaks off once.
class ESpawnFragment : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 36; // 34 bytes of key and fields, padded
    struct Fields {
        EventSys::Hash32 mPart, mSecondName, mThirdName, mJointName;
        u32 mAllowRepeat;
        float mVelocityScale;
        u8 mHideModel, mHidePart, mSkipVisibilityTest, mWorldObjectOnly, mSmackableOption, mDisableGeometry;
    };
    ESpawnFragment(const Fields& fields, HMODEL model, const UMath::Vector4& linear, const UMath::Vector4& angular)
        : Event(sizeof(ESpawnFragment)), mFields(fields), mModel(model), mLinearVelocity(linear),
          mAngularVelocity(angular) {}
    ~ESpawnFragment() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // The model from context word 21, the velocities from words 8-11 and 12-15.
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    Fields mFields;
    HMODEL mModel;
    UMath::Vector4 mLinearVelocity;
    UMath::Vector4 mAngularVelocity;
};

// Inert: nothing fires or acts on it in this system.
class ERandomExplosion : public EventSys::Event {
public:
    ERandomExplosion() : Event(sizeof(ERandomExplosion)) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};
