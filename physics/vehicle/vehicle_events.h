// Events of car bodies and car damage, fired on the general queue and
// carrying the car's handle: a tyre punctured or blown out (with its wheel),
// a trailer joint let go (one for each of the two cars), a car put back on
// the road (with where it was and where it went). Code fires them;
// nothing in data does.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "foundation/math/umath.h"
#include "sim/iface/sim_handles.h"

class ETirePunctured : public EventSys::Event {
public:
    ETirePunctured(HSIMABLE car, unsigned wheel) : Event(sizeof(ETirePunctured)), mCar(car), mWheel(wheel) {}
    ~ETirePunctured() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // False when the queue has no room (the event is then lost).
    static bool Queue(HSIMABLE car, unsigned wheel);
    HSIMABLE mCar;
    unsigned mWheel;
};

class ETireBlown : public EventSys::Event {
public:
    ETireBlown(HSIMABLE car, unsigned wheel) : Event(sizeof(ETireBlown)), mCar(car), mWheel(wheel) {}
    ~ETireBlown() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Queue(HSIMABLE car, unsigned wheel);
    HSIMABLE mCar;
    unsigned mWheel;
};

class EJointDetached : public EventSys::Event {
public:
    explicit EJointDetached(HSIMABLE car) : Event(sizeof(EJointDetached)), mCar(car) {}
    ~EJointDetached() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Queue(HSIMABLE car);
    HSIMABLE mCar;
};

class EVehicleReset : public EventSys::Event {
public:
    EVehicleReset(HSIMABLE car, const UMath::Vector3& from, const UMath::Vector3& to)
        : Event(sizeof(EVehicleReset)), mCar(car), mFrom(from), mTo(to) {}
    ~EVehicleReset() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Queue(HSIMABLE car, const UMath::Vector3& from, const UMath::Vector3& to);
    HSIMABLE mCar;
    UMath::Vector3 mFrom;
    UMath::Vector3 mTo;
};
