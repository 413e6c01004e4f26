/*
 * Splits a world reload over the life of one queued event. The constructor, run when the event is
 * queued, picks the startup race; the destructor, run with the event, clears the chyron and
 * reloads the track. Each half asks the game flow state for itself, so a race left in between
 * stops the reload but keeps the startup race already chosen.
 */
#include "script/api/world_events.h"

#include "fe/ui/fe_chyron.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "sim/events/general_queue.h"
#include "sim/iface/hook_call.h"


const EventSys::EventDefinition EReloadGame::EventDefinition{stringhash32("EReloadGame"), "EReloadGame", 0, nullptr,
                                                             0, nullptr, 4};

namespace {
const EventSys::EventRegistration sRegisterReload(EReloadGame::EventDefinition);
} // namespace

const char* EReloadGame::GetEventName() const { return EventDefinition.mName; }

bool EReloadGame::Fire(u32 collectionKey) { return EventSys::Queue<EReloadGame>(collectionKey) != nullptr; }

namespace {
bool ReloadGameInRace() {
    // Without an answer the state reads 0, which is not 6, so both halves do nothing.
    return Sim::CallOr(0, gKerblineGameCalls.mGameFlowState) == EReloadGame::kGameFlowRacing;
}
} // namespace

EReloadGame::EReloadGame(u32 collectionKey) : Event(sizeof(EReloadGame)), mCollectionKey(collectionKey) {
    if (!ReloadGameInRace() || collectionKey == 0) return;
    GManager* manager = GManager::mObj;
    GRaceDatabase* races = GRaceDatabase::Get();
    GRuntimeInstance* activity = manager ? manager->FindInstance(collectionKey) : nullptr;
    if (!activity || !races) return;
    if (GRaceParameters* race = races->GetRaceFromActivity(activity)) manager->SetStartupRaceHash(race->GetEventHash());
}

EReloadGame::~EReloadGame() {
    if (!ReloadGameInRace()) return;
    FeChyron::Dismiss();
    Sim::Call(gKerblineGameCalls.mReloadTrack);
}
