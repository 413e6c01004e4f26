// The car events the physics side fires on queue 0: a blown engine, a player's
// gear change and a player's car leaving the ground. They carry the car by
// handle, never by pointer; what gameplay, the HUD and the cameras do on them
// comes with those subsystems, so for now running one does nothing.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

class EEngineBlown : public EventSys::Event {
public:
    explicit EEngineBlown(HSIMABLE car) : Event(sizeof(EEngineBlown)), mCar(car) {}
    ~EEngineBlown() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    // False when queue 0 has no room.
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};

class EPlayerShift : public EventSys::Event {
public:
    EPlayerShift(HSIMABLE car, s32 shiftStatus, bool automatic, s32 previousGear, s32 newGear)
        : Event(sizeof(EPlayerShift)), mCar(car), mShiftStatus(shiftStatus), mAutomatic(automatic),
          mPreviousGear(previousGear), mNewGear(newGear) {}
    ~EPlayerShift() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car, s32 shiftStatus, bool automatic, s32 previousGear, s32 newGear);

    HSIMABLE mCar;
    s32 mShiftStatus; // ShiftStatus
    bool mAutomatic;
    s32 mPreviousGear; // GearID
    s32 mNewGear;      // GearID
};

class EPlayerAirborne : public EventSys::Event {
public:
    explicit EPlayerAirborne(HSIMABLE car) : Event(sizeof(EPlayerAirborne)), mCar(car) {}
    ~EPlayerAirborne() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};

// A player pressed the nitrous with it off.
class EPlayerTriggeredNOS : public EventSys::Event {
public:
    explicit EPlayerTriggeredNOS(HSIMABLE car) : Event(sizeof(EPlayerTriggeredNOS)), mCar(car) {}
    ~EPlayerTriggeredNOS() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};

// A player's car was handed to the AI (on) or back to its player.
class EEnableAIPhysics : public EventSys::Event {
public:
    EEnableAIPhysics(HSIMABLE car, float speed, bool on)
        : Event(sizeof(EEnableAIPhysics)), mCar(car), mRired(speed), mOn(on) {}
    ~EEnableAIPhysics() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car, float speed, bool on);

    HSIMABLE mCar;
    float mRired; // m/s at the hand-over
    bool mOn;
};
