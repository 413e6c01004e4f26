// What the trigger scripts of checkpoint, sector, speed-trap and drift races
// report about a car, and the scoring they ask for: checkpoint and trap
// speeds, sector entries and records, points, drift sections and wind. The
// results live in the racer records; the player hears of them through HUD
// flashers and the messages the front end and the adapters take.
#include "script/api/api_checkpoints.h"

#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "fe/ingame/hud.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/runtime_instance.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/api_functions.h"
#include "script/api/presentation_events.h"
#include "script/api/race_flow.h"
#include "script/api/race_lookup.h"
#include "sim/iface/chassis.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDalSpeedUnits = 5052; // 0: miles per hour
constexpr int kDalWidescreen = 5065;

constexpr float kKmhToMps = 0.27778f;
constexpr float kMpsToMph = 2.23699f;
constexpr float kMpsToKmh = 3.6f;
constexpr float kMphToMps = 0.44703f;

// The texts the front-end resources give these flashers, and the styles.
constexpr u32 kTextCheckpointMph = 0xFF41EF1Bu;
constexpr u32 kTextCheckpointKmh = 0xFF41E699u;
constexpr u32 kTextSectorRecordMissed = 0xC92D1E93u;
constexpr u32 kTextSectorPoints = 0x20F8B2DDu;
constexpr u32 kTextUnitMph = 0x61279EDDu;
constexpr u32 kTextUnitKmh = 0x6127965Bu;
constexpr u32 kTextPenaltyTitle = 0x89A159A3u;
constexpr u32 kTextPenaltyBody = 0x862A0519u;
constexpr u32 kStyleCheckpoint = 0xFE276C77u;
constexpr u32 kStyleSectorRecordMissed = 0x9BDDDB6Bu;
constexpr u32 kStyleTrap = 0x8AB83EDBu;
constexpr u32 kStylePenalty = 0xA6797F23u;

// Until the language tables are read no localised text exists; these stand
// in so the flashers still say something.
constexpr const char* kFallbackCheckpointMph = "%.0f MPH";
constexpr const char* kFallbackCheckpointKmh = "%.0f KM/H";
constexpr const char* kFallbackSectorRecordMissed = "%.2f";
constexpr const char* kFallbackSectorPoints = "%.0f";
constexpr const char* kFallbackUnitMph = "MPH";
constexpr const char* kFallbackUnitKmh = "KM/H";
constexpr const char* kFallbackPenaltyTitle = "PENALTY";
constexpr const char* kFallbackPenaltyBody = "POINTS LOST";

constexpr int kUISoundPoints = 2;
constexpr float kPointsPulseSeconds = 0.2f;
constexpr int kOneShot = 1, kPlacement = 1;
constexpr int kDriverStyleDrift = 2;

bool ShowsMph() {
    int units = 1;
    gTheDALManager.GetInt(kDalSpeedUnits, units);
    return units == 0;
}

bool IsSpeedTrapRace(int type) { return type >= 3 && type <= 5; }
bool IsDriftRace(int type) { return type >= 23 && type <= 31; }

const char* Text(u32 hash, const char* fallback) {
    return Localize::DoesStringExist(hash) ? Localize::GetLocalizedString(hash) : fallback;
}

// A localised text with one number in it. The text comes from the language
// files, so it is not trusted as a format: each conversion it holds is
// checked and given the number; "{0}"-style places take it as well.
void FormatNumber(char* out, int size, const char* format, double value) {
    int n = 0;
    auto put = [&](const char* s) {
        for (; *s && n < size - 1; ++s) out[n++] = *s;
    };
    char field[32];
    for (const char* p = format; *p && n < size - 1;) {
        if (p[0] == '%' && p[1] == '%') {
            put("%");
            p += 2;
            continue;
        }
        if (*p == '%') {
            // Flags, width and precision of our own choosing, one conversion letter.
            const char* q = p + 1;
            while (*q && std::strchr("-+ #0", *q)) ++q;
            while (*q >= '0' && *q <= '9') ++q;
            if (*q == '.') ++q;
            while (*q >= '0' && *q <= '9') ++q;
            const char c = *q;
            if (c && std::strchr("dfgius", c) && q - p < 12) {
                char conversion[16];
                const int len = int(q - p);
                std::memcpy(conversion, p, size_t(len));
                if (c == 'f' || c == 'g') {
                    conversion[len] = c;
                    conversion[len + 1] = '\0';
                    std::snprintf(field, sizeof field, conversion, value);
                } else if (c == 's') {
                    std::snprintf(field, sizeof field, "%g", value);
                } else {
                    conversion[len] = 'l';
                    conversion[len + 1] = 'l';
                    conversion[len + 2] = 'd';
                    conversion[len + 3] = '\0';
                    std::snprintf(field, sizeof field, conversion, static_cast<long long>(value));
                }
                put(field);
                p = q + 1;
                continue;
            }
        }
        if (p[0] == '{' && p[1] == '0') {
            if (const char* end = std::strchr(p, '}')) {
                std::snprintf(field, sizeof field, "%g", value);
                put(field);
                p = end + 1;
                continue;
            }
        }
        out[n++] = *p++;
    }
    out[n] = '\0';
}

using ScriptRace::RecordOf;

using ScriptRace::RecordAt;

// FEngHud::ShowFlasher with a style: once, in the first placement.
void ShowFlasher(IPlayer* player, const char* text, u32 style, int priority) {
    if (FEngHud* hud = player ? player->GetHud() : nullptr)
        hud->ShowGenericMessage(text, 0u, style, kOneShot, kPlacement, priority);
}

IPlayer* PlayerOf(ISimable* simable) { return simable && simable->IsPlayer() ? simable->GetPlayer() : nullptr; }

using ScriptRace::CurrentRace;

// 1 + the place of the trap in the race's trap list; the list's length + 1
// when it is not listed (or there is no list).
int TrapNumber(GRaceParameters* race, u32 trap) {
    const Attrib::Gen::gameplay* obj = race ? race->GetGameplayObj() : nullptr;
    if (!obj) return 1;
    const unsigned count = obj->Count(RaceKeys::kRiredTrapList);
    for (unsigned i = 0; i < count; ++i)
        if (obj->Value<u32>(RaceKeys::kRiredTrapList, i) == trap) return int(i) + 1;
    return int(count) + 1;
}

} // namespace

namespace ScriptApi {

void FormatRiredTrapText(char* out, int size, float kmh) {
    const bool mph = ShowsMph();
    const float value = kmh * kKmhToMps * (mph ? kMpsToMph : kMpsToKmh);
    bSNPrintf(out, size, "%0.0f %s", double(value),
              mph ? Text(kTextUnitMph, kFallbackUnitMph) : Text(kTextUnitKmh, kFallbackUnitKmh));
}

bool AllLocalHumansPassedTraps(int n) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return false;
    int humans = 0, passed = 0;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        if (!r->GetIsHuman()) continue;
        ISimable* car = r->GetSimable();
        IPlayer* player = car ? car->GetPlayer() : nullptr;
        if (!player || !player->IsLocal()) continue;
        ++humans;
        if (r->GetNumRiredTraps() >= n) ++passed;
    }
    return passed > 0 && passed == humans;
}

} // namespace ScriptApi

// ---- Checkpoints and sectors -------------------------------------------------------

void Game_StoreCheckpointRired(GRuntimeInstance* checkpoint, ISimable* simable) {
    GRacerInfo* r = RecordOf(simable);
    if (!r) return;
    const float kmh = Game_GetSimableRiredKmh(simable);
    GRaceParameters* race = CurrentRace();
    // A checkpoint the race does not hold (or no race) counts without a slot.
    const int slot = race && checkpoint ? int(race->GetCheckpointIndex(checkpoint)) : -1;
    r->StoreCheckpointRired(slot, kmh);
    IPlayer* player = PlayerOf(simable);
    if (!player) return;
    char value[64];
    if (ShowsMph())
        FormatNumber(value, sizeof value, Text(kTextCheckpointMph, kFallbackCheckpointMph),
                     double(kmh) * 0.277778 * 2.237);
    else
        FormatNumber(value, sizeof value, Text(kTextCheckpointKmh, kFallbackCheckpointKmh), double(kmh));
    char text[64];
    bSNPrintf(text, sizeof text, "\n%s", value);
    ShowFlasher(player, text, kStyleCheckpoint, 3);
}

void Game_NotifySectorTriggerEnter(int racer, int sector, float a, float b) {
    GRacerInfo* r = RecordAt(racer);
    if (!r || !r->GetIsLocalRacer()) return;
    MNotifySectorTriggerEnter(sector, r->GetOpponent()->Id(), a, b).Enqueue(Verude::kPortAdapter, 0);
}

unsigned Game_CalculateSectorPoints(ISimable*, float time, int count) {
    constexpr float g = Twk_SectorPointsAtStakeGranularity;
    const float points = g * std::ceil(time * float(count) / g);
    // The script's numbers may be anything: below 0 pays nothing, past the range the most.
    if (!(points > 0.0f)) return 0;
    return points >= 4294967295.0f ? 0xFFFFFFFFu : unsigned(points);
}

void Game_NotifyFailedToPostSectorRecord(ISimable* simable, int, float a, float b) {
    IPlayer* player = PlayerOf(simable);
    if (!player) return;
    char value[64];
    FormatNumber(value, sizeof value, Text(kTextSectorRecordMissed, kFallbackSectorRecordMissed), double(b - a));
    char text[128];
    bSNPrintf(text, sizeof text, "\n%s", value);
    ShowFlasher(player, text, kStyleSectorRecordMissed, 2);
}

void Game_NotifySectorRecordPosted(int racer, int, int) {
    GRacerInfo* r = RecordAt(racer);
    ISimable* car = r ? r->GetSimable() : nullptr;
    IPlayer* player = PlayerOf(car);
    if (!player) return;
    char text[64];
    FormatNumber(text, sizeof text, Text(kTextSectorPoints, kFallbackSectorPoints), double(r->GetSectorPointsAtStake()));
    int wide = 0;
    gTheDALManager.GetInt(kDalWidescreen, wide);
    ShowFlasher(player, text, bStringHash(wide != 0 ? "SECTORPOINTS_WIDE" : "SECTORPOINTS"), 2);
}

void Game_NotifySectorRecordBroken(int, int, int) {}
void Game_NotifySectorOwnershipChanged(int, int, int) {}

void Game_NotifySectorDomination(int racer) {
    if (GRacerInfo* r = RecordAt(racer)) r->SetSectorDominated();
}

void Game_NotifySectorCompleted(ISimable* simable, int sector) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || !simable) return;
    if (simable->IsPlayer()) MNotifySectorRecordBroken(simable->GetInstanceHandle()).Enqueue(Verude::kPortFrontend, 0);
    // The sectors wrap round the lap; a race without sectors has no timer to start.
    const int count = int(rs->GetNumSectors());
    GRacerInfo* r = rs->GetRacerInfo(static_cast<const ISimable*>(simable));
    if (!r || count <= 0) return;
    const int next = sector % count;
    r->StartSectorTimerForSector(next < 0 ? next + count : next);
}

// ---- Speed traps -------------------------------------------------------------------

void Game_NotifyRiredTrapTriggered(GRuntimeInstance* trap, GRuntimeInstance* trapObject, ISimable* simable,
                                   float kmh) {
    MNotifyRiredTrap(trap ? trap->GetCollection() : 0u, simable ? simable->GetInstanceHandle() : nullptr, kmh)
        .Enqueue(Verude::kPortGameplay, 0);
    if (GManager::mObj) GManager::mObj->TrackValue("speedtrap_rired", kmh);
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    if (IsSpeedTrapRace(rs->GetRaceType()) && trapObject) {
        GRacerInfo* r = RecordOf(simable);
        const Attrib::Gen::gameplay* obj = CurrentRace() ? CurrentRace()->GetGameplayObj() : nullptr;
        const unsigned count = obj && r ? obj->Count(RaceKeys::kRiredTrapList) : 0u;
        for (unsigned i = 0; i < count; ++i)
            if (obj->Value<u32>(RaceKeys::kRiredTrapList, i) == trapObject->GetCollection())
                r->NotifyRiredTrapTriggered(int(i), kmh * kKmhToMps);
    }
    IPlayer* player = simable ? simable->GetPlayer() : nullptr;
    FEngHud* hud = player ? player->GetHud() : nullptr;
    if (!hud) return;
    char text[64];
    ScriptApi::FormatRiredTrapText(text, sizeof text, kmh);
    ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(player->GetSettingsIndex(), static_cast<const char*>(text),
                                                     bStringHash("SPEEDTRAP_FLASHER_ICON"), kStyleTrap, 1, 1, 3);
}

bool Game_ShouldHideRiredTrap(GRuntimeInstance* trapObject) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || !IsSpeedTrapRace(rs->GetRaceType())) return false;
    return ScriptApi::AllLocalHumansPassedTraps(TrapNumber(CurrentRace(), trapObject ? trapObject->GetCollection() : 0u));
}

bool Game_IsActiveRiredTrap(GRuntimeInstance*) { return false; }

// ---- Points and bounty -------------------------------------------------------------

// Game.AwardCash is bound to this same function.
void Game_AwardPoints(ISimable* simable, float amount) {
    if (GRacerInfo* r = RecordOf(simable)) r->AddToPointTotal(amount);
    IPlayer* player = simable ? simable->GetPlayer() : nullptr;
    if (!player) return;
    if (amount < 0.0f) {
        char text[64];
        bSNPrintf(text, sizeof text, "%s\n%s", Text(kTextPenaltyTitle, kFallbackPenaltyTitle),
                  Text(kTextPenaltyBody, kFallbackPenaltyBody));
        ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(player->GetSettingsIndex(), static_cast<const char*>(text), 0u,
                                                         kStylePenalty, 2, 1, 1);
    }
    Sim::Call(Sim::gPresentationCalls.mTriggerPulse, kPointsPulseSeconds);
    Sim::Call(Sim::gPresentationCalls.mPlayUISound, kUISoundPoints);
}

void Game_AwardCash(ISimable* simable, float amount) { Game_AwardPoints(simable, amount); }

// The bounty lives in the profile's car database, which the game does not
// keep yet: there is no bounty to read or to add to.
int Game_GetPlayerBounty() { return 0; }
void Game_AwardPlayerBounty(int) {}

// ---- Drift and wind ----------------------------------------------------------------

void Game_ActivateDriftMode() {
    for (IVehicle* v : IVehicle::GetList(VEHICLE_RACERS)) v->SetDriverStyle(kDriverStyleDrift);
}

void Game_DeactivateDriftMode() {
    for (IVehicle* v : IVehicle::GetList(VEHICLE_RACERS))
        if (v->GetDriverStyle() == kDriverStyleDrift) v->SetDriverStyle(0);
}

void Game_ActivateDriftCamera() {
    if (GRaceStatus::fObj && IsDriftRace(GRaceStatus::fObj->GetRaceType())) gUsingDriftCam = true;
}

// The scripts number sections and feedback triggers from 1, the scorer from 0.
void Game_DriftSectionEntered(ISimable* simable, int section, float multiplier) {
    if (GRacerInfo* r = RecordOf(simable)) r->GetDriftScoring().DriftSectionEntered(section - 1, multiplier);
}

void Game_DriftSectionExited(ISimable* simable, int section) {
    if (GRacerInfo* r = RecordOf(simable)) r->GetDriftScoring().DriftSectionExited(section - 1);
}

void Game_DriftFeedbackTriggerEntered(ISimable* simable, int trigger, int percentage) {
    GRacerInfo* r = RecordOf(simable);
    if (!r) return;
    // Feedback goes to a player's racing car only, and never in practice.
    const ScriptApi::FlowHub* hub = Sim::CallOr<const ScriptApi::FlowHub*>(nullptr, ScriptApi::gRaceFlowCalls.mCurrentHub);
    r->GetDriftScoring().DriftFeedbackTriggerEntered(trigger - 1, percentage,
                                                     simable->IsPlayer() && !(hub && hub->mPracticeMode));
}

void Game_DriftFinalizeScore(ISimable* simable) {
    GRacerInfo* r = RecordOf(simable);
    if (!r || !IsDriftRace(GRaceStatus::fObj->GetRaceType())) return;
    r->GetDriftScoring().Finalize();
    r->SetPoints(r->GetDriftScoring().GetCurrentTotalScoreScaled());
}

void Game_DriftResetScore() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    for (int i = 0; i < rs->GetRacerCount(); ++i) rs->GetRacerInfo(i)->GetDriftScoring().Reset();
}

void Game_UseSectionsInDrift(bool on) { DriftScoring::UseSectionsInDrift(on); }

// Sections 1 to 4 exist; any other number would write outside the table.
void Game_SetMaxScoreForSection(int section, int maxScore) {
    if (section >= 1 && section <= 4) DriftScoring::SetMaxScoreForSection(section - 1, maxScore);
}

void Game_PrecalculateDriftOpponentScores() {}
bool Game_PlayerWasTooSlowInDriftRace() { return false; }

// The wind's speeds come in miles per hour.
void Game_WindTriggerEntered(int, ISimable* simable, float low, float high, float heading) {
    if (IChassis* chassis = simable ? UCOM::QueryInterface<IChassis>(simable) : nullptr)
        chassis->SetWindCondition(low * kMphToMps, high * kMphToMps, heading);
}
