// The text messages and phone calls a race or the career map sends the
// player: a message added to the gameplay manager's list, a phone call shown
// as a text message in the languages that have no spoken calls, the
// text-message screen itself, and the inert call and upgrade events the data
// may name. All run on the general queue.
#pragma once
#include "sim/events/event.h"
#include "sim/events/event_registry.h"

namespace ScriptApi {

// Fired: the gameplay manager, when there is one, adds the message. From data.
class EAddSMS : public EventSys::Event {
public:
    explicit EAddSMS(int id);
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mId;
};

// Run: in Dutch, Swedish, Danish, Polish and Finnish only, for a message id
// of 0 or more and when a local player exists, the call is shown as the
// first local player's text message (EShowSMS, flag false). From data.
class ECellCall : public EventSys::Event {
public:
    static constexpr int kTextLanguages[5] = {5, 6, 7, 17, 18};
    explicit ECellCall(int id) : Event(sizeof(ECellCall)), mId(id) {}
    ~ECellCall() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mId;
};

// Run: in a career event only, the front end is asked for the text-message
// screen: pause kind 9 for a message id of 0 or more, 8 for a negative one,
// which a tutorial race never shows. Made by code only.
class EShowSMS : public EventSys::Event {
public:
    static constexpr int kDalEventIsCareer = 3015, kKindMessage = 9, kKindNegative = 8;
    EShowSMS(int player, int id, bool flag) : Event(sizeof(EShowSMS)), mPlayer(player), mId(id), mFlag(flag) {}
    ~EShowSMS() override;
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
    int mPlayer; // settings index
    int mId;
    bool mFlag;
};

// Inert: named by data (E911Call) or by nothing (EAwardUpgrade).
class E911Call : public EventSys::Event {
public:
    E911Call() : Event(sizeof(E911Call)) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};
class EAwardUpgrade : public EventSys::Event {
public:
    EAwardUpgrade() : Event(sizeof(EAwardUpgrade)) {}
    const char* GetEventName() const override;
    static const EventSys::EventDefinition EventDefinition;
};

} // namespace ScriptApi
