// The car events the physics side fires on queue 0: a blown engine, a player's
// gear change, a player's car leaving the ground, the hand-over of a player's
// car to the AI, and the shift and launch feedback of a player's car. They
// carry the car by handle, never by pointer, and find it again when they run:
// a car gone by then is never touched. None is fired from stored data.
#pragma once
#include "platform/os_types.h"
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/iface/sim_handles.h"

// Run: the racer record's engine blows, "Gameplay" hears of it, a local
// player sees the engine-blown flasher, the player's game breaker goes off, the car's input is blocked and the catch-up logic
// hears gain reason 0.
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

// Run: a player's car plays its up- or down-shift (nothing into first gear).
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

// Run: the camera director may cut to the jump camera of a player's car.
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

// A player's car was handed to the AI (on) or back to its player. Run: the
// suspension's behaviour is overridden with "ChassisHuman" (on) or given back,
// at once, and the chassis and engine carry on at the given speed.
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

// The shift and launch feedback of a player's car: run, each plays its
// animation on the car's render connection (missed shift, perfect shift,
// perfect launch); a perfect shift also counts on the car's racer record.
// Nothing fires them yet.
class EMissShift : public EventSys::Event {
public:
    explicit EMissShift(HSIMABLE car) : Event(sizeof(EMissShift)), mCar(car) {}
    ~EMissShift() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};

class EPerfectShift : public EventSys::Event {
public:
    explicit EPerfectShift(HSIMABLE car) : Event(sizeof(EPerfectShift)), mCar(car) {}
    ~EPerfectShift() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};

class EPerfectLaunch : public EventSys::Event {
public:
    explicit EPerfectLaunch(HSIMABLE car) : Event(sizeof(EPerfectLaunch)), mCar(car) {}
    ~EPerfectLaunch() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    static bool Fire(HSIMABLE car);

    HSIMABLE mCar;
};
