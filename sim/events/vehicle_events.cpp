// The car events: registered by name and queued on the general queue.
#include "sim/events/vehicle_events.h"

#include <new>

namespace {
constexpr EventSys::EventDefinition Definition(const char* name) {
    return EventSys::EventDefinition{stringhash32(name), name, 0, nullptr, 0, nullptr, 4};
}

template <class E, class... A>
bool Queue(const A&... args) {
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) E(args...);
    return true;
}
} // namespace

#define KL_VEHICLE_EVENT(E)                                                       \
    const EventSys::EventDefinition E::EventDefinition = Definition(#E);          \
    const char* E::GetEventName() const { return EventDefinition.mName; }         \
    namespace {                                                                   \
    const EventSys::EventRegistration sRegister##E(E::EventDefinition);           \
    }
KL_VEHICLE_EVENT(EEngineBlown)
KL_VEHICLE_EVENT(EPlayerShift)
KL_VEHICLE_EVENT(EPlayerAirborne)
KL_VEHICLE_EVENT(EPlayerTriggeredNOS)
KL_VEHICLE_EVENT(EEnableAIPhysics)
#undef KL_VEHICLE_EVENT

// Their handlers come with gameplay, the HUD and the cameras; a car that has
// gone meanwhile is never touched.
EEngineBlown::~EEngineBlown() {}
EPlayerShift::~EPlayerShift() {}
EPlayerAirborne::~EPlayerAirborne() {}
EPlayerTriggeredNOS::~EPlayerTriggeredNOS() {}
EEnableAIPhysics::~EEnableAIPhysics() {}

bool EEngineBlown::Fire(HSIMABLE car) { return Queue<EEngineBlown>(car); }
bool EPlayerShift::Fire(HSIMABLE car, s32 shiftStatus, bool automatic, s32 previousGear, s32 newGear) {
    return Queue<EPlayerShift>(car, shiftStatus, automatic, previousGear, newGear);
}
bool EPlayerAirborne::Fire(HSIMABLE car) { return Queue<EPlayerAirborne>(car); }
bool EPlayerTriggeredNOS::Fire(HSIMABLE car) { return Queue<EPlayerTriggeredNOS>(car); }
bool EEnableAIPhysics::Fire(HSIMABLE car, float speed, bool on) { return Queue<EEnableAIPhysics>(car, speed, on); }
