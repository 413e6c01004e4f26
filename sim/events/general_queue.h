// Making an event on the general queue, the queue the game's catalogue events
// run on: each is made in place at the queue's write end and acts, when it
// has a run action, as the queue's flush destroys it.
#pragma once
#include "sim/events/event.h"

#include <new>

namespace EventSys {

// Constructs E on the general queue; null when the queue has no room, and
// then the event is not made, so none of its work (not even its
// constructor's) happens.
template <class E, class... A>
E* Queue(const A&... args) {
    void* at = Event::Allocate(sizeof(E), kQueueGeneral);
    return at != nullptr ? new (at) E(args...) : nullptr;
}

} // namespace EventSys
