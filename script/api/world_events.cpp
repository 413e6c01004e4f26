#include "script/api/world_events.h"

#include <new>

const EventSys::EventDefinition EEnterEngagableTrigger::EventDefinition{
    stringhash32("EEnterEngagableTrigger"), "EEnterEngagableTrigger", 0, nullptr, 0, nullptr, 4};
const EventSys::EventDefinition ESelectEngagableTrigger::EventDefinition{
    stringhash32("ESelectEngagableTrigger"), "ESelectEngagableTrigger", 0, nullptr, 0, nullptr, 4};
const EventSys::EventDefinition EReloadGame::EventDefinition{stringhash32("EReloadGame"), "EReloadGame", 0, nullptr,
                                                             0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterEnter(EEnterEngagableTrigger::EventDefinition);
const EventSys::EventRegistration sRegisterSelect(ESelectEngagableTrigger::EventDefinition);
const EventSys::EventRegistration sRegisterReload(EReloadGame::EventDefinition);

template <class E, class... A>
bool Queue(A... args) {
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) E(args...);
    return true;
}
} // namespace

const char* EEnterEngagableTrigger::GetEventName() const { return EventDefinition.mName; }
const char* ESelectEngagableTrigger::GetEventName() const { return EventDefinition.mName; }
const char* EReloadGame::GetEventName() const { return EventDefinition.mName; }

bool EEnterEngagableTrigger::Fire(u32 eventHash) { return Queue<EEnterEngagableTrigger>(eventHash); }
bool ESelectEngagableTrigger::Fire() { return Queue<ESelectEngagableTrigger>(); }
bool EReloadGame::Fire(u32 collectionKey) { return Queue<EReloadGame>(collectionKey); }

EEnterEngagableTrigger::~EEnterEngagableTrigger() = default;
ESelectEngagableTrigger::~ESelectEngagableTrigger() = default;
EReloadGame::~EReloadGame() = default;
