// The events of the simulation frame. On queue 1: the frame's beginning, one
// tick event per tick, one task event per slot and tick, and the frame's end.
// On queue 0: the per-frame updates of the world, sound, render, cameras,
// crowds and world animation that the frame queues (the main loop queues the
// render, camera and animation updates itself while no simulation exists).
// All act when run; none can be fired from data.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"
#include "sim/sim/sim_system.h"

#include <new>

namespace Sim::Internal {

// Places an event at the write end of its queue; null when the queue is full
// (the event is then lost, which ends a frame chain at that point).
template <class E, class... A>
E* QueueEvent(int queue, const A&... args) {
    void* at = EventSys::Event::Allocate(sizeof(E), queue);
    return at != nullptr ? new (at) E(args...) : nullptr;
}

} // namespace Sim::Internal

// Each event class has its static definition, whose name is the class name.

class ESimFrameBegin : public EventSys::Event {
public:
    explicit ESimFrameBegin(const Sim::Internal::Frame& frame) : Event(sizeof(ESimFrameBegin)), mFrame(frame) {}
    ~ESimFrameBegin() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    Sim::Internal::Frame mFrame;
};

class ESimTick : public EventSys::Event {
public:
    explicit ESimTick(const Sim::Internal::Frame& frame) : Event(sizeof(ESimTick)), mFrame(frame) {}
    ~ESimTick() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    Sim::Internal::Frame mFrame;
};

class ESimTask : public EventSys::Event {
public:
    ESimTask(s32 slot, float step, float frameTime)
        : Event(sizeof(ESimTask)), mSlot(slot), mStep(step), mFrameTime(frameTime) {}
    ~ESimTask() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    s32 mSlot;
    float mStep;
    float mFrameTime; // the previous frame's simulated time on a frame's first tick, else 0
};

class ESimFrameEnd : public EventSys::Event {
public:
    explicit ESimFrameEnd(const Sim::Internal::Frame& frame) : Event(sizeof(ESimFrameEnd)), mFrame(frame) {}
    ~ESimFrameEnd() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    Sim::Internal::Frame mFrame;
};

// The per-frame updates: one time in seconds (simulated, wall-clock for the
// camera and crowd updates, the previous frame's for the animation update).
template <class Self>
class ESimUpdate : public EventSys::Event {
public:
    explicit ESimUpdate(float time) : Event(sizeof(Self)), mTime(time) {}
    float mTime;
};

class EWorldUpdate : public ESimUpdate<EWorldUpdate> {
public:
    using ESimUpdate::ESimUpdate;
    ~EWorldUpdate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

class ESoundUpdate : public ESimUpdate<ESoundUpdate> {
public:
    using ESimUpdate::ESimUpdate;
    ~ESoundUpdate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

class ERenderUpdate : public ESimUpdate<ERenderUpdate> {
public:
    using ESimUpdate::ESimUpdate;
    ~ERenderUpdate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

class ECameraUpdate : public ESimUpdate<ECameraUpdate> {
public:
    using ESimUpdate::ESimUpdate;
    ~ECameraUpdate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

class ECrowdUpdate : public ESimUpdate<ECrowdUpdate> {
public:
    using ESimUpdate::ESimUpdate;
    ~ECrowdUpdate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

class EAnimUpdate : public ESimUpdate<EAnimUpdate> {
public:
    using ESimUpdate::ESimUpdate;
    ~EAnimUpdate() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

// The frame events take 32 bytes of queue 1 and the updates 16 of queue 0:
// a frame of 8 ticks is 32 + 8 x (32 + 18 x 32) + 32 = 4,928 bytes.
static_assert(sizeof(ESimFrameBegin) <= 32 && sizeof(ESimTick) <= 32 && sizeof(ESimTask) <= 32 &&
              sizeof(ESimFrameEnd) <= 32);
static_assert(sizeof(EWorldUpdate) <= 16 && sizeof(EAnimUpdate) <= 16);
