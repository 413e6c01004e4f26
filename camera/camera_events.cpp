// The camera events stored event data and scripts fire: ECameraShake jolts
// player 1's view. Like every event it acts when its queue runs it.
#include "camera/camera_events.h"

#include "camera/camera_shakers.h"
#include "sim/events/event_registry.h"
#include "sim/sim/sim_system.h"

#include <new>

namespace {

// The jolt of a forced shake, in the shaker's axes.
constexpr float kShakeX = 0.2f, kShakeY = 0.0f, kShakeZ = 0.3f;

EventSys::Event* FireCameraShake(const EventSys::StaticData*, const EventSys::DynamicData*) {
    void* at = EventSys::Event::Allocate(sizeof(ECameraShake), EventSys::kQueueGeneral);
    return at ? new (at) ECameraShake() : nullptr;
}

} // namespace

// Fireable from stored data and by scripts; a record of the key alone.
const EventSys::EventDefinition ECameraShake::EventDefinition{
    stringhash32("ECameraShake"), "ECameraShake", EventSys::kEventFireable | EventSys::kEventScriptable,
    &FireCameraShake, 0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterCameraShake(ECameraShake::EventDefinition);
} // namespace

const char* ECameraShake::GetEventName() const { return EventDefinition.mName; }

ECameraShake::~ECameraShake() {
    // A split-screen game has two views to shake and shakes neither.
    if (Sim::GetNumUsers() > 1) return;
    const bVector3 jolt(kShakeX, kShakeY, kShakeZ);
    ForceCameraShake(0, &jolt);
}

bool ECameraShake::Fire() { return FireCameraShake(nullptr, nullptr) != nullptr; }
