// The car events of stored data (trigger boxes, sequencer actions): break a
// light, destroy a car, reset the player's car, push a car; and the ones code
// fires: a car destroyed, the player's reset point, the player's tunings. The
// car is carried by handle (from word 18 of the firing context) and found
// again when the event runs; a gone car, or one without the interface an
// event needs, makes it do nothing.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_keys.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

namespace Physics {
struct Tunings;
}

// Run: one light of the car named by its light identifier's name breaks; a
// name that names no light does nothing.
class EDamageLights : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    EDamageLights(EventSys::Hash32 light, HSIMABLE car) : Event(sizeof(EDamageLights)), mLight(light), mCar(car) {}
    ~EDamageLights() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    EventSys::Hash32 mLight;
    HSIMABLE mCar;
};

// Run: IDamageable::Destroy on the car.
class EDestroyVehicle : public EventSys::Event {
public:
    explicit EDestroyVehicle(HSIMABLE car) : Event(sizeof(EDestroyVehicle)), mCar(car) {}
    ~EDestroyVehicle() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HSIMABLE mCar;
};

// Run: the first player's car is put back at its reset point.
class EResetPlayerCar : public EventSys::Event {
public:
    EResetPlayerCar() : Event(sizeof(EResetPlayerCar)) {}
    ~EResetPlayerCar() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);
};

// Run: the car is pushed with an acceleration (m/s²) for one step: a force of
// its mass times the acceleration, acting at its next integration. The
// acceleration is in the car's axes when local is not 0, else in the trigger
// box's when trigger-relative is not 0 and a box fired it, else in world axes.
class EAccelerate : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 24;
    EAccelerate(const UMath::Vector3& acceleration, s32 local, s32 triggerRelative, HSIMABLE car, u32 trigger)
        : Event(sizeof(EAccelerate)), mAcceleration(acceleration), mLocal(local), mTriggerRelative(triggerRelative),
          mCar(car), mTrigger(trigger) {}
    ~EAccelerate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    UMath::Vector3 mAcceleration;
    s32 mLocal;
    s32 mTriggerRelative;
    HSIMABLE mCar;
    u32 mTrigger; // the trigger box's 32-bit address word, 0 for none
};

// Run: a car was wrecked. A remote player's car is left to its own machine;
// otherwise the game breaker goes off, "Gameplay" hears of it, the racer
// record is totalled, the input blocked and the catch-up logic hears gain
// reason 1.
class EVehicleDestroyed : public EventSys::Event {
public:
    explicit EVehicleDestroyed(HSIMABLE car) : Event(sizeof(EVehicleDestroyed)), mCar(car) {}
    ~EVehicleDestroyed() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};

// Run: the first player's car takes a reset point: mode 0 its own place and
// heading, any other mode the marker's place 1 m up with its heading (no
// marker: nothing). Carries a pointer, so it is never made from stored data.
class ESetPlayerCarReset : public EventSys::Event {
public:
    // Rows 2 (the heading) and 3 (the position) are read.
    ESetPlayerCarReset(s32 mode, const UMath::Matrix4* marker)
        : Event(sizeof(ESetPlayerCarReset)), mMode(mode), mMarker(marker) {}
    ~ESetPlayerCarReset() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(s32 mode, const UMath::Matrix4* marker);

    s32 mMode;
    const UMath::Matrix4* mMarker; // the caller's, alive until the event runs; may be null
};

// Run: the tunings go to the car of the first local player (which 0) or the
// last one (any other). Carries a pointer, so it is never made from stored data.
class ETuneVehicle : public EventSys::Event {
public:
    ETuneVehicle(s32 which, const Physics::Tunings* tunings)
        : Event(sizeof(ETuneVehicle)), mWhich(which), mTunings(tunings) {}
    ~ETuneVehicle() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(s32 which, const Physics::Tunings* tunings);

    s32 mWhich;
    const Physics::Tunings* mTunings; // the caller's, alive until the event runs; null does nothing
};
