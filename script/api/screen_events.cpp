/*
 * Turns a data record or a direct call into a queued event, and that event into a request to the
 * front end or the hub. A record reaches its class through a registered definition, whose fire
 * function reads the record's field, if it has one, and queues the event. The hub and results
 * events act in their destructors, so their request goes out when the queue runs them; the
 * marketing event acts in its constructor, at the moment of firing. The message event and the
 * code-only ones make no request.
 */
#include "script/api/screen_events.h"

#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "script/api/race_flow.h"
#include "script/api/race_flow_events.h"
#include "sim/events/general_queue.h"
#include "sim/iface/hook_call.h"

namespace ScriptApi {

namespace {

constexpr u32 kScreenFromData = EventSys::kEventFireable | EventSys::kEventScriptable;
// A record is its 4-byte event key followed by its fields, so a definition with one of these
// 4-byte fields ends in 8 and one without ends in 4.
constexpr EventSys::EventFieldDescription kScreenKindField[] = {{EventSys::FieldType::kI32, stringhash32("Kind"), 0, 4}};
constexpr EventSys::EventFieldDescription kScreenArgumentField[] = {
    {EventSys::FieldType::kI32, stringhash32("Argument"), 0, 4}};
constexpr EventSys::EventFieldDescription kScreenMessageField[] = {
    {EventSys::FieldType::kU32, stringhash32("Message"), 0, 4}};

template <class E>
EventSys::Event* FireScreen(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EventSys::Queue<E>();
}
// The record's one field, read as the event's constructor takes it.
template <class E, class T>
EventSys::Event* FireScreenWith(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    // Without a record the event still goes out, with a zero value: EShowResults would then ask
    // for kind 0. T has to agree with the field's declared type, s32 for kI32 and u32 for kU32.
    return EventSys::Queue<E>(record != nullptr ? record->ReadField<T>(0) : T{});
}

// With no flags and no fire function, a record naming such an event cannot create it; code has to
// queue it directly.
constexpr EventSys::EventDefinition ScreenCodeOnly(const char* name) {
    return EventSys::EventDefinition{stringhash32(name), name, 0, nullptr, 0, nullptr, 4};
}

} // namespace

const EventSys::EventDefinition EEnterHubSelect::EventDefinition{
    stringhash32("EEnterHubSelect"), "EEnterHubSelect", kScreenFromData, &FireScreen<EEnterHubSelect>, 0, nullptr, 4};
const EventSys::EventDefinition EShowHubScreen::EventDefinition{
    stringhash32("EShowHubScreen"), "EShowHubScreen", kScreenFromData, &FireScreen<EShowHubScreen>, 0, nullptr, 4};
const EventSys::EventDefinition EShowResults::EventDefinition{stringhash32("EShowResults"), "EShowResults",
                                                              kScreenFromData, &FireScreenWith<EShowResults, s32>,
                                                              1, kScreenKindField, 8};
const EventSys::EventDefinition EShowMarketingScreen::EventDefinition{
    stringhash32("EShowMarketingScreen"), "EShowMarketingScreen", kScreenFromData,
    &FireScreenWith<EShowMarketingScreen, s32>, 1, kScreenArgumentField, 8};
const EventSys::EventDefinition EShowMessageScreen::EventDefinition{
    stringhash32("EShowMessageScreen"), "EShowMessageScreen", kScreenFromData,
    &FireScreenWith<EShowMessageScreen, u32>, 1, kScreenMessageField, 8};
// The inert events share one template, GetEventName included, so a separate definition for each is
// what gives each its own name and key.
template <>
const EventSys::EventDefinition EHideResults::EventDefinition = ScreenCodeOnly("EHideResults");
template <>
const EventSys::EventDefinition ERaceSheetOn::EventDefinition = ScreenCodeOnly("ERaceSheetOn");
template <>
const EventSys::EventDefinition ERaceSheetOff::EventDefinition = ScreenCodeOnly("ERaceSheetOff");
template <>
const EventSys::EventDefinition EShowMilestones::EventDefinition = ScreenCodeOnly("EShowMilestones");
template <>
const EventSys::EventDefinition ETips::EventDefinition = ScreenCodeOnly("ETips");

namespace {
// Registration is what lets a lookup by name hash find a definition. These stay below the
// definitions because statics in one file are initialised in the order they are written.
const EventSys::EventRegistration sRegisterEnterHubSelect(EEnterHubSelect::EventDefinition);
const EventSys::EventRegistration sRegisterShowHubScreen(EShowHubScreen::EventDefinition);
const EventSys::EventRegistration sRegisterShowResults(EShowResults::EventDefinition);
const EventSys::EventRegistration sRegisterShowMarketingScreen(EShowMarketingScreen::EventDefinition);
const EventSys::EventRegistration sRegisterShowMessageScreen(EShowMessageScreen::EventDefinition);
const EventSys::EventRegistration sRegisterHideResults(EHideResults::EventDefinition);
const EventSys::EventRegistration sRegisterRaceSheetOn(ERaceSheetOn::EventDefinition);
const EventSys::EventRegistration sRegisterRaceSheetOff(ERaceSheetOff::EventDefinition);
const EventSys::EventRegistration sRegisterShowMilestones(EShowMilestones::EventDefinition);
const EventSys::EventRegistration sRegisterTips(ETips::EventDefinition);
} // namespace

// With no game, or a game with no current hub, the event ends without effect.
EEnterHubSelect::~EEnterHubSelect() {
    GKerblineGame* game = GKerblineGame::mObj;
    if (GHub* hub = game != nullptr ? game->GetCurrentHub() : nullptr) hub->OnEnterHubSelect();
}
const char* EEnterHubSelect::GetEventName() const { return EventDefinition.mName; }

EShowHubScreen::~EShowHubScreen() {
    if (FEManager* fe = FEManager::mInstance) fe->OnHubScreenRequest();
}
const char* EShowHubScreen::GetEventName() const { return EventDefinition.mName; }

// Firing a record with kind 5 shows nothing yet; the call with 5 is made once the queue runs the
// event.
EShowResults::~EShowResults() { Sim::Call(gRaceFlowCalls.mShowResults, mKind); }
const char* EShowResults::GetEventName() const { return EventDefinition.mName; }

// The boot loading screen is dismissed first, even when there is no front-end engine to push a
// screen on.
EShowMarketingScreen::EShowMarketingScreen(int argument) : Event(sizeof(EShowMarketingScreen)), mArgument(argument) {
    Sim::Call(gRaceFlowEventCalls.mPopBootLoadingScreen, kPackage);
    if (cFEng::mInstance == nullptr) return;
    cFEng& fe = cFEng::Get();
    // If Marketing1.fng already has control, a second firing leaves it alone, and the new argument
    // does not reach it.
    if (!fe.IsPackageInControl(kPackage)) fe.QueuePackagePush(kPackage, argument);
}
const char* EShowMarketingScreen::GetEventName() const { return EventDefinition.mName; }

const char* EShowMessageScreen::GetEventName() const { return EventDefinition.mName; }

} // namespace ScriptApi
