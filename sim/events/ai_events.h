// The car-control and AI events of stored data: stop a car and let it go,
// switch a body's modelling, make a traffic car a pursuer or a road block,
// make a model avoidable for the AI; and the inert ones no one acts on. Cars
// come by handle from word 18 of the firing context, models from word 21,
// and are found again when the event runs; a gone object, or one without the
// interface an event needs, makes it do nothing.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

// A stored event of one 32-bit field and the car of its context.
template <class Derived>
class CarValueEvent : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    CarValueEvent(s32 value, HSIMABLE car) : Event(sizeof(Derived)), mValue(value), mCar(car) {}
    const char* GetEventName() const override { return Derived::EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    s32 mValue;
    HSIMABLE mCar;
};

// Run: IVehicle::ForceStopOn, stop mode 1 for value 0 and 3 for any other.
class EForceCarStop : public CarValueEvent<EForceCarStop> {
public:
    using CarValueEvent::CarValueEvent;
    ~EForceCarStop() override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: IVehicle::ForceStopOff of stop mode 3, whatever the value.
class EEndCarStop : public CarValueEvent<EEndCarStop> {
public:
    using CarValueEvent::CarValueEvent;
    ~EEndCarStop() override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the car's body models its physics again (value not 0) or stops.
class EEnableModeling : public CarValueEvent<EEnableModeling> {
public:
    using CarValueEvent::CarValueEvent;
    ~EEnableModeling() override;
    static const EventSys::EventDefinition EventDefinition;
};

// Inert: the value is carried and nothing acts on it.
class EDismissAIFromRace : public CarValueEvent<EDismissAIFromRace> {
public:
    using CarValueEvent::CarValueEvent;
    ~EDismissAIFromRace() override;
    static const EventSys::EventDefinition EventDefinition;
};

class ESetAIPlayerOffset : public CarValueEvent<ESetAIPlayerOffset> {
public:
    using CarValueEvent::CarValueEvent;
    ~ESetAIPlayerOffset() override;
    static const EventSys::EventDefinition EventDefinition;
};

// A stored event of the context's car alone.
template <class Derived>
class CarEvent : public EventSys::Event {
public:
    explicit CarEvent(HSIMABLE car) : Event(sizeof(Derived)), mCar(car) {}
    const char* GetEventName() const override { return Derived::EventDefinition.mName; }
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HSIMABLE mCar;
};

// Run: the car ends its pursuit and, when a local player exists, pursues the
// first local player's car.
class EBecomePursuitCar : public CarEvent<EBecomePursuitCar> {
public:
    using CarEvent::CarEvent;
    ~EBecomePursuitCar() override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the pursuer becomes a road block.
class EDisablePursuitVehicle : public CarEvent<EDisablePursuitVehicle> {
public:
    using CarEvent::CarEvent;
    ~EDisablePursuitVehicle() override;
    static const EventSys::EventDefinition EventDefinition;
};

// Run: the model (or, when it has no avoidance of its own, its simulation
// object) is made avoidable for the AI or not.
class ESetAIAvoidable : public EventSys::Event {
public:
    static constexpr u32 kRecordSize = 8;
    ESetAIAvoidable(HMODEL model, u32 avoidable) : Event(sizeof(ESetAIAvoidable)), mModel(model), mAvoidable(avoidable) {}
    ~ESetAIAvoidable() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static EventSys::Event* FireFromData(const EventSys::StaticData* record, const EventSys::DynamicData* context);

    HMODEL mModel;
    u32 mAvoidable;
};

// Inert events of code: nothing fires or acts on them in this system.
template <class Derived>
class InertEvent : public EventSys::Event {
public:
    InertEvent() : Event(sizeof(Derived)) {}
    const char* GetEventName() const override { return Derived::EventDefinition.mName; }
};

class EAIEngineRev : public InertEvent<EAIEngineRev> {
public:
    static const EventSys::EventDefinition EventDefinition;
};
class EKnockoutRacer : public InertEvent<EKnockoutRacer> {
public:
    static const EventSys::EventDefinition EventDefinition;
};
class EReportInfraction : public InertEvent<EReportInfraction> {
public:
    static const EventSys::EventDefinition EventDefinition;
};
