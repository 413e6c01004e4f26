#include "script/api/race_flow_events.h"

#include "sim/events/general_queue.h"
#include "sim/events/hud_events.h"

#include "fe/engine/fe_engine.h"
#include "fe/ingame/hud.h"
#include "fe/ui/fe_manager.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/game_state.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/world_calls.h"
#include "speech/announcer/sound_ai.h"

namespace ScriptApi {

// None of them can be fired from data: no fields, a record of the key alone.
const EventSys::EventDefinition ERestartRace::EventDefinition{stringhash32("ERestartRace"), "ERestartRace", 0,
                                                              nullptr, 0, nullptr, 4};
const EventSys::EventDefinition EQuitToFE::EventDefinition{stringhash32("EQuitToFE"), "EQuitToFE", 0, nullptr, 0,
                                                           nullptr, 4};
const EventSys::EventDefinition EUnPause::EventDefinition{stringhash32("EUnPause"), "EUnPause", 0, nullptr, 0,
                                                          nullptr, 4};
const EventSys::EventDefinition EAbandonRace::EventDefinition{stringhash32("EAbandonRace"), "EAbandonRace", 0,
                                                              nullptr, 0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterRestartRace(ERestartRace::EventDefinition);
const EventSys::EventRegistration sRegisterQuitToFE(EQuitToFE::EventDefinition);
const EventSys::EventRegistration sRegisterUnPause(EUnPause::EventDefinition);
const EventSys::EventRegistration sRegisterAbandonRace(EAbandonRace::EventDefinition);

constexpr int kGeneralLoadingSoundState = 0;

void GeneralLoadingSound(const char* reason) {
    Sim::Call(Sim::gPresentationCalls.mSetSoundControlState, true, kGeneralLoadingSoundState, reason);
}

// Queued by the restart's run, so it runs after MRestartRace has been
// delivered (the music, the speech and the scripts have heard of it) and
// before the HUDs come back: the running race starts over from its grid.
class ERaceStartsOver : public EventSys::Event {
public:
    ERaceStartsOver() : Event(sizeof(ERaceStartsOver)) {}
    ~ERaceStartsOver() override {
        if (GRaceStatus* status = GRaceStatus::fObj) status->RestartRace();
    }
    const char* GetEventName() const override { return "ERaceStartsOver"; }
};

// The data's events without fields: the record is the key alone.
template <class E>
EventSys::Event* FireFromData(const EventSys::StaticData*, const EventSys::DynamicData*) {
    return EventSys::Queue<E>();
}
constexpr u32 kFromData = EventSys::kEventFireable | EventSys::kEventScriptable;
} // namespace

const EventSys::EventDefinition EAutoSave::EventDefinition{stringhash32("EAutoSave"), "EAutoSave", kFromData,
                                                           &FireFromData<EAutoSave>, 0, nullptr, 4};
const EventSys::EventDefinition EDDayFlowDone::EventDefinition{stringhash32("EDDayFlowDone"), "EDDayFlowDone",
                                                               kFromData, &FireFromData<EDDayFlowDone>, 0, nullptr, 4};
const EventSys::EventDefinition EJumpToStrategyFlow::EventDefinition{
    stringhash32("EJumpToStrategyFlow"), "EJumpToStrategyFlow", kFromData, &FireFromData<EJumpToStrategyFlow>, 0, nullptr, 4};
const EventSys::EventDefinition ETeardownResults::EventDefinition{
    stringhash32("ETeardownResults"), "ETeardownResults", kFromData, &FireFromData<ETeardownResults>, 0, nullptr, 4};
const EventSys::EventDefinition ERestartDemo::EventDefinition{stringhash32("ERestartDemo"), "ERestartDemo", 0,
                                                              nullptr, 0, nullptr, 4};
const EventSys::EventDefinition EQuitDemo::EventDefinition{stringhash32("EQuitDemo"), "EQuitDemo", 0, nullptr, 0,
                                                           nullptr, 4};
const EventSys::EventDefinition EUserSignedIn::EventDefinition{stringhash32("EUserSignedIn"), "EUserSignedIn", 0,
                                                               nullptr, 0, nullptr, 4};
namespace {
const EventSys::EventRegistration sRegisterAutoSave(EAutoSave::EventDefinition);
const EventSys::EventRegistration sRegisterDDayFlowDone(EDDayFlowDone::EventDefinition);
const EventSys::EventRegistration sRegisterJumpToStrategyFlow(EJumpToStrategyFlow::EventDefinition);
const EventSys::EventRegistration sRegisterTeardownResults(ETeardownResults::EventDefinition);
const EventSys::EventRegistration sRegisterRestartDemo(ERestartDemo::EventDefinition);
const EventSys::EventRegistration sRegisterQuitDemo(EQuitDemo::EventDefinition);
const EventSys::EventRegistration sRegisterUserSignedIn(EUserSignedIn::EventDefinition);
} // namespace

// ---- ERestartRace ----------------------------------------------------------------------

ERestartRace::ERestartRace() : Event(sizeof(ERestartRace)) {
    // The screen goes up now: the restart's work is done behind it.
    ELoadingScreenOn::Fire(kLoadingRequest, kLoadingDirection);
    if (GRaceStatus* status = GRaceStatus::fObj)
        status->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Restart, nullptr);
    // Queued behind this event, so gameplay hears of the restart once the
    // world below it has started over.
    MRestartRace().Enqueue(Verude::kPortGameplay, 0);
}

ERestartRace::~ERestartRace() {
    Sim::Call(Sim::gWorldCalls.mRestoreProps);
    Sim::Call(gRaceFlowEventCalls.mKillSkids);
    Sim::Call(gRaceFlowEventCalls.mResetVisualTreatment);
    if (IGameState* state = UTL::Singleton<IGameState>::Get()) state->RaceReset();
    Sim::Call(gRaceFlowEventCalls.mResetCameraShakers);
    Sim::Call(gRaceFlowEventCalls.mRestartCameraMovers);
    // No camera track chosen for the old race plays in the new one.
    Sim::Call(Sim::gMomentEventCalls.mSetGenericCameraToPlay, "", -1, 0);
    Sim::Call(gRaceFlowEventCalls.mResetGlobalAnims);
    EventSys::Queue<ERaceStartsOver>();
    // The loading screen put up when the restart was fired took the HUDs away
    // and holds their making until it goes; the new race's HUDs are made now,
    // behind it, so they are loaded by the new countdown.
    Sim::Call(Sim::gHudEventCalls.mSetShouldCreateHud);
    EventSys::Queue<EReloadHud>();
}

const char* ERestartRace::GetEventName() const { return EventDefinition.mName; }

// ---- EQuitToFE -------------------------------------------------------------------------

EQuitToFE::EQuitToFE(int entryPoint, int careerLocation)
    : Event(sizeof(EQuitToFE)), mEntryPoint(entryPoint), mCareerLocation(careerLocation) {
    cFEng::Get().QueuePackagePop(0); // every open package
    GeneralLoadingSound("EQuitToFE()");
}

EQuitToFE::~EQuitToFE() {
    GeneralLoadingSound("LoadFrontEndSoundBanks()");
    GManager* manager = GManager::mObj;
    // Back from the front end, the player starts at the menu gate's marker.
    if (manager) manager->SetReturnedFromFrontEnd(true);
    Sim::Call(gRaceFlowEventCalls.mResetGlobalAnims);
    OSReport("game: quit to the front end at entry point %d\n", mEntryPoint);
    if (FEManager::mInstance) FEManager::mInstance->OnQuitToFE(mEntryPoint);
}

const char* EQuitToFE::GetEventName() const { return EventDefinition.mName; }

// ---- EUnPause --------------------------------------------------------------------------

EUnPause::~EUnPause() {
    if (FEManager::mInstance) FEManager::mInstance->OnUnpauseRequest();
}

const char* EUnPause::GetEventName() const { return EventDefinition.mName; }

// ---- EAbandonRace ----------------------------------------------------------------------

EAbandonRace::~EAbandonRace() {
    ELoadingScreenOn::Fire(kLoadingRequest, kLoadingDirection);
    Sim::Call(gRaceFlowEventCalls.mResetGlobalAnims);
    if (GRaceStatus* status = GRaceStatus::fObj) status->RaceAbandoned();
    MNotifyEscaped(kEscapedReason).Enqueue(Verude::kPortGameplay, 0);
}

const char* EAbandonRace::GetEventName() const { return EventDefinition.mName; }

// ---- EAutoSave, EDDayFlowDone ----------------------------------------------------------

const char* EAutoSave::GetEventName() const { return EventDefinition.mName; }

EDDayFlowDone::~EDDayFlowDone() {
    if (GKerblineGame* game = GKerblineGame::mObj) game->DDayFlowDone();
    if (GMoviePlayer* movies = GMoviePlayer::Get())
        for (const char* movie : kMovies) movies->Queue(movie);
}

const char* EDDayFlowDone::GetEventName() const { return EventDefinition.mName; }

// ---- EJumpToStrategyFlow, ETeardownResults ---------------------------------------------

EJumpToStrategyFlow::~EJumpToStrategyFlow() {
    if (SoundAI* speech = SoundAI::Get()) speech->mPursuitMode = kStrategyPursuitMode;
}

const char* EJumpToStrategyFlow::GetEventName() const { return EventDefinition.mName; }

ETeardownResults::ETeardownResults() : Event(sizeof(ETeardownResults)) {
    if (FEManager* fe = FEManager::mInstance) fe->TeardownPostRace();
}

const char* ETeardownResults::GetEventName() const { return EventDefinition.mName; }

// ---- ERestartDemo, EQuitDemo, EUserSignedIn ---------------------------------------------

ERestartDemo::~ERestartDemo() {
    if (FEManager* fe = FEManager::mInstance) fe->SetEntryPoint(kBootEntryPoint);
    Sim::Call(gRaceFlowEventCalls.mSetDemoEndReason, kEndReason);
    Sim::Call(gRaceFlowEventCalls.mLoadFrontend);
}

const char* ERestartDemo::GetEventName() const { return EventDefinition.mName; }

const char* EQuitDemo::GetEventName() const { return EventDefinition.mName; }

EUserSignedIn::~EUserSignedIn() {
    if (FEManager* fe = FEManager::mInstance) fe->OnSignInComplete();
}

const char* EUserSignedIn::GetEventName() const { return EventDefinition.mName; }

} // namespace ScriptApi
