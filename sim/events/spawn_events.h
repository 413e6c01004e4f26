// The spawning events of world props: ESpawnSmackable turns a scenery model
// into a loose physical prop when its trigger box is entered. It carries the
// model by handle and finds it again when it runs; the physics side makes the
// object through the simulation's object factory.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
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
