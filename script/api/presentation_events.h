// The events the scripts' presentation tables fire. The flashers act when
// made: the local player whose settings index they carry has its HUD show
// them. The others act when run, through their receivers' entries in the
// presentation hook table (sim/iface/presentation_calls.h). Texts are copied
// into the event, bounded: a script's string may be gone before it runs.
#pragma once
#include "sim/events/event.h"

#include <new>

class IPlayer;

namespace ScriptApi {

// Queues the event on the general queue; false when it has no room.
template <class E, class... A>
bool FireEvent(A... args);

// Flashers: the text, or the name of a localised text (shown as that text
// when the string table has it), with an icon hash (0: none), a style hash and
// three display numbers passed on unchanged.
class EFlasherGeneric : public EventSys::Event {
public:
    EFlasherGeneric(int settingsIndex, const char* text, unsigned icon, unsigned style, int a, int b, int c);
    const char* GetEventName() const override { return "EFlasherGeneric"; }
};

class EFlasherGenericExtended : public EventSys::Event {
public:
    EFlasherGenericExtended(int settingsIndex, const char* text, const char* second, unsigned icon, unsigned style,
                            int a, int b, int c);
    const char* GetEventName() const override { return "EFlasherGenericExtended"; }
};

class EHideLoopingFlasherGeneric : public EventSys::Event {
public:
    EHideLoopingFlasherGeneric(int settingsIndex, int a, int b);
    const char* GetEventName() const override { return "EHideLoopingFlasherGeneric"; }
};

class EShowTimeExtension : public EventSys::Event {
public:
    EShowTimeExtension(IPlayer* player, float seconds);
    const char* GetEventName() const override { return "EShowTimeExtension"; }
};

// Sound's game-flow state (the audio flag table's entry number) on or off.
class ESndGameState : public EventSys::Event {
public:
    ESndGameState(int state, bool on) : Event(sizeof(ESndGameState)), mState(state), mOn(on) {}
    ~ESndGameState() override;
    const char* GetEventName() const override { return "ESndGameState"; }
    int mState;
    bool mOn;
};

class EPause : public EventSys::Event {
public:
    EPause(int reason, bool on) : Event(sizeof(EPause)), mReason(reason), mOn(on) {}
    ~EPause() override;
    const char* GetEventName() const override { return "EPause"; }
    int mReason;
    bool mOn;
};

class ELoadingScreenOn : public EventSys::Event {
public:
    ELoadingScreenOn(int request, int direction)
        : Event(sizeof(ELoadingScreenOn)), mRequest(request), mDirection(direction) {}
    ~ELoadingScreenOn() override;
    const char* GetEventName() const override { return "ELoadingScreenOn"; }
    int mRequest;
    int mDirection;
};

class ELoadingScreenOff : public EventSys::Event {
public:
    explicit ELoadingScreenOff(int request) : Event(sizeof(ELoadingScreenOff)), mRequest(request) {}
    ~ELoadingScreenOff() override;
    const char* GetEventName() const override { return "ELoadingScreenOff"; }
    int mRequest;
};

template <class E, class... A>
bool FireEvent(A... args) {
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at == nullptr) return false;
    new (at) E(args...);
    return true;
}

} // namespace ScriptApi
