#include "script/api/world_events.h"

#include <new>

const EventSys::EventDefinition EReloadGame::EventDefinition{stringhash32("EReloadGame"), "EReloadGame", 0, nullptr,
                                                             0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterReload(EReloadGame::EventDefinition);

template <class E, class... A>
bool Queue(A... args) {
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) E(args...);
    return true;
}
} // namespace

const char* EReloadGame::GetEventName() const { return EventDefinition.mName; }

bool EReloadGame::Fire(u32 collectionKey) { return Queue<EReloadGame>(collectionKey); }

EReloadGame::~EReloadGame() = default;
