// Sound events of animations heard: the handler an anim's sound-event
// channel calls for one handler number, which forwards each event's decoded
// parameters to a Csis function (the sound module or speech that subscribed).
#pragma once
#include "anim/lib/channels.h"
#include "sndlib/csis/csis.h"

class AnimCsisEventHandler : public UqGL4Anim::EventHandler {
public:
    // `id` names the function; it is static data of the caller and bound on first use.
    explicit AnimCsisEventHandler(const Csis::InterfaceId* id) : mId(id) {}
    // Calls the function with the event's parameter values as its parameter
    // record. A handle gone stale (its system left and came back) is bound
    // again once; events with no function to reach are dropped.
    void HandleEvent(const UqGL4Anim::EventRecord& event, float time, void* context) override;
    int LastResult() const { return mLastResult; } // Csis's code for the last event

private:
    const Csis::InterfaceId* mId;
    Csis::FunctionHandle mHandle;
    int mLastResult = Csis::kErrUnbound;
};
