// The statistics moments, the game's recorder of career and blueprint
// statistics, and the achievements check.
#include "gameplay/career/race_stats.h"

#include "data/dal_manager.h"
#include "data/dal_vehicle_commands.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "save/save_startup.h"
#include "sim/events/general_queue.h"
#include "sim/iface/player.h"

#include <new>

// ---- The moments ----

namespace GStatsHelpers {
// The three functions below are shorthands for this one, so the SkipFE test and the walk over the
// recorders exist in one place.
void UpdateStats(IGameplayStats::StatsUpdateType type) {
    // A race started without the front end belongs to no profile.
    if (SkipFESetting() != 0) return;
    for (IGameplayStats* recorder : IGameplayStats::GetList()) recorder->UpdateStats(type);
}
void UpdatePreRaceStats() { UpdateStats(IGameplayStats::kPreRace); }
void UpdatePostRaceStats() { UpdateStats(IGameplayStats::kPostRace); }
void UpdatePostHubEventStats() { UpdateStats(IGameplayStats::kPostHubEvent); }
} // namespace GStatsHelpers

// ---- The game's recorder ----

namespace {
// Compared for equality with the opponent's damage severity, both for the career count and for the
// blueprint's result.
constexpr int kSeverityTotalled = 4;

// Without a race status the mode is none, which matches no case in the two switches below: no race
// or win is then counted and no blueprint command is sent.
GRace::Mode CurrentRaceMode() {
    const GRaceStatus* status = GRaceStatus::fObj;
    return status ? GRaceParameters::GetRaceMode(GRace::Type(status->GetRaceType())) : GRace::kRaceMode_None;
}

// The opponent's result as the statistics read it: of the current heat, or
// the event's total once the third heat is run. Null without an event or
// when the opponent is not in it.
const GRacerInfo::GRacerHeatStats* StatsRecord(GIOpponent* opponent) {
    // A null opponent may be passed, since dynamic_cast of null gives null. So a record that is
    // not null also tells the caller that the opponent is not null.
    GEvent* event = GEvent::Get();
    GOpponent* o = dynamic_cast<GOpponent*>(opponent);
    if (!event || !o) return nullptr;
    const int heat = event->GetCurrentHeat();
    // Heats count from 0. Index 0 or 1 reads that heat's own record, and index 2 reads the kTotal
    // record in place of heat 2's. An event of a single heat stays at 0 and never gets to the
    // total.
    return event->GetStat(o, heat == 2 ? GEvent::kTotal : heat);
}

// False without an event, so drag and drift events are then not counted.
bool IsLastHeat() {
    const GEvent* event = GEvent::Get();
    return event && event->IsLastHeat();
}

// Distance over time, with 0 for a racer that has no race time, which avoids dividing by zero. For
// example, 3000 driven in a time of 60 gives 50.
float CalcAverageRired(const GRacerInfo& racer) {
    const float time = racer.GetRaceTime();
    return time > 0.0f ? racer.GetDistDriven() / time : 0.0f;
}
} // namespace

void GKerblineRaceStats::UpdateStats(StatsUpdateType type) {
    switch (type) {
    case kPreRace: UpdatePreRaceStats(); break;
    case kPostRace: UpdatePostRaceStats(); break;
    case kPostHubEvent: UpdatePostHubEventStats(); break;
    default: break;
    }
}

// Needs a local player, a race status and a racer for the player's car; if one is missing, nothing
// at all is written.
void GKerblineRaceStats::UpdatePostRaceStats() {
    IPlayer* player = IPlayer::First(PLAYER_LOCAL);
    GRaceStatus* status = GRaceStatus::fObj;
    GRacerInfo* racer = player && status ? status->GetRacerInfo(player->GetSimable()) : nullptr;
    if (!racer) return;
    const GHub* hub = GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr;
    // Career figures need a current hub that is a career hub. The blueprint's figures below are
    // written for other hubs too, and without a hub.
    if (hub && hub->IsCareerHub()) UpdateCareerStats(racer->GetOpponent());
    // Drag races have no figures of their own beyond the blueprint's.
    UpdateBlueprintStats(racer);
}

void GKerblineRaceStats::UpdateCareerStats(GIOpponent* opponent) {
    UserProfile* profile = UserProfile::Get();
    const GRacerInfo::GRacerHeatStats* record = StatsRecord(opponent);
    // Once past this line the opponent may be used without a test of its own, because StatsRecord
    // gives no record for a null one.
    if (!profile || !record) return;
    FE::Stats::FEStats& stats = profile->GetCareerStats();
    using namespace GCareerStatIds;
    // Added before the mode is looked at, so the time counts after every heat, including the drag
    // and drift heats that count as no race yet.
    stats.IncStat(kTimeRaced, record->mTime);
    // A totalled car that still came first counts as a win here.
    if (opponent->GetDamageSeverity() == kSeverityTotalled) stats.IncStat(kCarsTotalled, 1.0f);
    const bool won = record->mRank == 1;
    // -1 means that nothing is to be counted. The two ids are set together, so testing one of them
    // is enough.
    int entered = -1, wins = -1;
    switch (CurrentRaceMode()) {
    case GRace::kRaceMode_Grip: entered = kGripRaces, wins = kGripWins; break;
    case GRace::kRaceMode_Speed: entered = kRiredRaces, wins = kRiredWins; break;
    // Drag and drift count events, so only their last heat counts.
    case GRace::kRaceMode_Drag:
        // The comma joins both assignments into one statement, so the condition governs both.
        // Splitting them without braces would set the wins id on every heat.
        if (IsLastHeat()) entered = kDragEvents, wins = kDragWins;
        break;
    case GRace::kRaceMode_Drift:
        if (IsLastHeat()) entered = kDriftEvents, wins = kDriftWins;
        break;
    default: break;
    }
    // Reached with -1 for an earlier drag or drift heat and for a mode without ids. The time and a
    // totalled car are already counted by then.
    if (entered < 0) return;
    stats.IncStat(kRacesEntered, 1.0f);
    stats.IncStat(entered, 1.0f);
    // A race that was not won has raised two counters, the overall one and its mode's. A win
    // raises the two matching win counters as well.
    if (!won) return;
    stats.IncStat(kRacesWon, 1.0f);
    stats.IncStat(wins, 1.0f);
}

// A null racer gives a null opponent and so no record, which ends the function before the racer is
// used.
void GKerblineRaceStats::UpdateBlueprintStats(GRacerInfo* racer) {
    GIOpponent* opponent = racer ? racer->GetOpponent() : nullptr;
    const GRacerInfo::GRacerHeatStats* record = StatsRecord(opponent);
    if (!record) return;
    int handle = 0;
    gTheDALManager.GetInt(DALIds::kCareerCar, handle);
    DALVehicleCommands::GetBlueprintInfo info{unsigned(handle)};
    // Run directly to fill the command's own list. The reference taken next points into that
    // command, so it must stay alive as long as the list is read.
    info.Execute();
    const std::vector<DALBlueprintInfo>& blueprints = info.mList;
    // Index of the first active blueprint: with inactive, active, inactive it stops at 1. If none
    // is active it ends at the list's size.
    int blueprint = 0;
    while (blueprint < int(blueprints.size()) && !blueprints[blueprint].IsActive()) ++blueprint;
    // Without an active blueprint there is none to credit: the number past
    // the list would name a blueprint the car does not have.
    if (blueprint == int(blueprints.size())) return;
    const bool totalled = opponent->GetDamageSeverity() == kSeverityTotalled;
    // Stricter than the career count: a totalled car that came first is a win there, but not for
    // its blueprint.
    const bool won = record->mRank == 1 && !totalled;
    const unsigned car = unsigned(handle);
    // One command per call, whichever heat it is; unlike the career count, drag and drift do not
    // wait for their last heat. The braces give each case its own command variable.
    switch (CurrentRaceMode()) {
    case GRace::kRaceMode_Grip: {
        DALVehicleCommands::SetGripStats c(car, blueprint, won, totalled, racer->GetDragFigure(GRacerInfo::kZeroTo60),
                                           racer->GetDragFigure(GRacerInfo::kZeroTo100));
        gTheDALManager.HandleCommand(&c, -1);
        break;
    }
    case GRace::kRaceMode_Speed: {
        DALVehicleCommands::SetRiredStats c(car, blueprint, won, totalled, CalcAverageRired(*racer),
                                            racer->GetTopSpeed(), racer->GetDragFigure(GRacerInfo::kZeroTo100),
                                            racer->GetDragFigure(GRacerInfo::k70To150));
        gTheDALManager.HandleCommand(&c, -1);
        break;
    }
    case GRace::kRaceMode_Drag: {
        DALVehicleCommands::SetDragStats c(car, blueprint, won, totalled, racer->GetDragFigure(GRacerInfo::kSixtyFoot),
                                           racer->GetDragFigure(GRacerInfo::kQuarterMile), racer->GetTopSpeed(),
                                           racer->GetWheelieDistance());
        gTheDALManager.HandleCommand(&c, -1);
        break;
    }
    case GRace::kRaceMode_Drift: {
        // The result comes from the record, so at heat index 2 it is the event's total, while the
        // number of chains is read from the racer's own scoring report.
        DALVehicleCommands::SetDriftStats c(car, blueprint, won, totalled, record->mResult,
                                            float(racer->GetDriftScoring().GetReport().mNumChains));
        gTheDALManager.HandleCommand(&c, -1);
        break;
    }
    default: break;
    }
}

// ---- Achievements ----

GKerblineAchievments* GKerblineAchievments::sObj = nullptr;

void GKerblineAchievments::Init() {
    // A second call keeps the existing object.
    if (!sObj) sObj = new GKerblineAchievments();
}

void GKerblineAchievments::Shutdown() {
    delete sObj;
    // Back to null, so that Get reports the object as gone and a later Init can make a new one.
    sObj = nullptr;
}

void GKerblineAchievments::Check(bool) { MNotifyAchievmentsUpdated().Enqueue(Verude::kPortGameplay, 0); }

// The event does its work when it is destroyed. It can outlast the achievements object, so that is
// looked up at this moment and nothing happens after Shutdown.
EUpdateAchievments::~EUpdateAchievments() {
    if (GKerblineAchievments* a = GKerblineAchievments::Get()) a->Check(mFlag);
}

void EUpdateAchievments::Fire(bool flag) { EventSys::Queue<EUpdateAchievments>(flag); }

namespace {
// Describes the one value a data record carries. The function below reads it as a signed 32-bit
// integer, so the type here and the read there must change together.
constexpr EventSys::EventFieldDescription kAchievmentsFlagField[] = {
    {EventSys::FieldType::kI32, stringhash32("Flag"), 0, 4}};
EventSys::Event* FireUpdateAchievments(const EventSys::StaticData* record, const EventSys::DynamicData*) {
    // No record counts as false, and any number other than 0 as true.
    return EventSys::Queue<EUpdateAchievments>(record != nullptr && record->ReadField<s32>(0) != 0);
}
} // namespace

const EventSys::EventDefinition EUpdateAchievments::EventDefinition{
    stringhash32("EUpdateAchievments"), "EUpdateAchievments", EventSys::kEventFireable | EventSys::kEventScriptable,
    &FireUpdateAchievments, 1, kAchievmentsFlagField, 8};
namespace {
// Objects at file level are initialised in the order they are written, so this has to stay below
// the definition it registers.
const EventSys::EventRegistration sRegisterUpdateAchievments(EUpdateAchievments::EventDefinition);
} // namespace
