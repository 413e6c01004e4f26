// The drag race's staging waits, fired by the race script (both fireable
// from scripts and stored data, one flag each) and acting when the general
// queue runs them.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

// Flag 0: the wait before staging, under the drag staging camera; any other
// flag: the wait after it, the camera left as it is.
class EEnterStagingWait : public EventSys::Event {
public:
    static constexpr u32 kUseStagingCamera = 0;
    explicit EEnterStagingWait(u32 flag) : Event(sizeof(EEnterStagingWait)), mFlag(flag) {}
    ~EEnterStagingWait() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    u32 mFlag;
};

// Flag 1: the last wait, the drag staging camera turned off; any other flag
// leaves the camera on.
class EExitStagingWait : public EventSys::Event {
public:
    static constexpr u32 kLeaveStagingCamera = 1;
    explicit EExitStagingWait(u32 flag) : Event(sizeof(EExitStagingWait)), mFlag(flag) {}
    ~EExitStagingWait() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    u32 mFlag;
};

// The staging caption's screen is the front end's top screen.
bool StagingFlasherOnTop();
