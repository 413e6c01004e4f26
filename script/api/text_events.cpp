/*
 * Carries text messages and calls from data or code to the player through events that act at one
 * of two moments. EAddSMS does its work while it is constructed; ECellCall and EShowSMS do theirs
 * in the destructor, when the queue runs them. A call from data can thus pass through two events:
 * the destructor of ECellCall queues an EShowSMS, whose own destructor asks the front end for the
 * screen.
 */
#include "script/api/text_events.h"

#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/race/race_status.h"
#include "sim/events/general_queue.h"
#include "sim/iface/player.h"


namespace ScriptApi {

namespace {

constexpr u32 kTextEventFromData = EventSys::kEventFireable | EventSys::kEventScriptable;
constexpr EventSys::EventFieldDescription kMessageIdField[] = {{EventSys::FieldType::kI32, stringhash32("id"), 0, 4}};

template <class E>
EventSys::Event* FireWithId(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    // A missing record gives id 0, which ECellCall and EShowSMS treat as a real message, since
    // only negative ids are refused or shown differently.
    return EventSys::Queue<E>(record ? record->ReadField<s32>(0) : 0);
}
EventSys::Event* Fire911Call(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EventSys::Queue<E911Call>();
}

} // namespace

const EventSys::EventDefinition EAddSMS::EventDefinition{
    stringhash32("EAddSMS"), "EAddSMS", kTextEventFromData, &FireWithId<EAddSMS>, 1, kMessageIdField, 8};
const EventSys::EventDefinition ECellCall::EventDefinition{
    stringhash32("ECellCall"), "ECellCall", kTextEventFromData, &FireWithId<ECellCall>, 1, kMessageIdField, 8};
// No fire function and no flags: this event is only built by code such as the ECellCall
// destructor.
const EventSys::EventDefinition EShowSMS::EventDefinition{stringhash32("EShowSMS"), "EShowSMS", 0, nullptr, 0, nullptr, 4};
const EventSys::EventDefinition E911Call::EventDefinition{stringhash32("E911Call"), "E911Call", kTextEventFromData,
                                                          &Fire911Call, 0, nullptr, 4};
const EventSys::EventDefinition EAwardUpgrade::EventDefinition{stringhash32("EAwardUpgrade"), "EAwardUpgrade", 0,
                                                               nullptr, 0, nullptr, 4};

namespace {
// Statics in one file are initialised from top to bottom, so the registrations stay below the
// definitions they take.
const EventSys::EventRegistration sRegisterAddSMS(EAddSMS::EventDefinition);
const EventSys::EventRegistration sRegisterCellCall(ECellCall::EventDefinition);
const EventSys::EventRegistration sRegisterShowSMS(EShowSMS::EventDefinition);
const EventSys::EventRegistration sRegister911Call(E911Call::EventDefinition);
const EventSys::EventRegistration sRegisterAwardUpgrade(EAwardUpgrade::EventDefinition);
} // namespace

EAddSMS::EAddSMS(int id) : Event(sizeof(EAddSMS)), mId(id) {
    // The message is added at once, before the queue runs the event. Without a manager it is
    // dropped.
    if (GManager* manager = GManager::mObj) manager->AddSMS(id);
}
const char* EAddSMS::GetEventName() const { return EventDefinition.mName; }

ECellCall::~ECellCall() {
    if (mId < 0) return;
    const int language = Localize::GetCurrentLanguage();
    bool texted = false;
    // Language 6 is in the list and goes on to the text message; language 1 is not, and the call
    // ends without one.
    for (int l : kTextLanguages) texted = texted || l == language;
    if (!texted) return;
    IPlayer* first = IPlayer::First(PLAYER_LOCAL);
    if (first) EventSys::Queue<EShowSMS>(first->GetSettingsIndex(), mId, false);
}
const char* ECellCall::GetEventName() const { return EventDefinition.mName; }

EShowSMS::~EShowSMS() {
    int career = 0;
    // A failed lookup counts as not being in a career event.
    if (!gTheDALManager.GetInt(kDalEventIsCareer, career) || career == 0) return;
    const GRaceStatus* status = GRaceStatus::fObj;
    // Only negative ids are held back in a tutorial race; an id of 0 or more still goes through.
    if (mId < 0 && status && status->IsTutorialRace()) return;
    if (FEManager* fe = FEManager::mInstance) fe->OnPauseRequest(mId >= 0 ? kKindMessage : kKindNegative, mFlag, mPlayer);
}
const char* EShowSMS::GetEventName() const { return EventDefinition.mName; }

const char* E911Call::GetEventName() const { return EventDefinition.mName; }
const char* EAwardUpgrade::GetEventName() const { return EventDefinition.mName; }

} // namespace ScriptApi
