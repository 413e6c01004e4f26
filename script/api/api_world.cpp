// The world rows of the "Game" table. The world, the renderer and the route
// guide lie outside the script layer: their calls go through the interface
// tier's tables, installed where those subsystems start. Nil instances,
// missing cars and interfaces an object does not offer make a call do nothing.
#include "script/api/api_world.h"

#include "fe/ingame/hud.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/icons.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/api_functions.h"
#include "script/api/world_events.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/gps_calls.h"
#include "sim/iface/menu_zone_trigger.h"
#include "sim/iface/player.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"

#include <algorithm>

// Game_NavigatePlayerTo writes this even when it is told not to engage, so it can hold a place the
// guidance was never sent to. A destination that has no position leaves the earlier value
// standing.
UMath::Vector3 gGPSDestination = {0.0f, 0.0f, 0.0f};

namespace {

// Menu gates are the triggers of these kinds.
constexpr u16 kMenuGateFlags = GTrigger::kFlagSafehouse | GTrigger::kFlagChopShop | GTrigger::kFlagCarLot;

// The instance as its kind, null for nil or another kind: a script may hand
// any instance to any call.
template <class T>
T* As(GRuntimeInstance* instance) {
    // The kind must match T::kType exactly; this comparison is what makes the static_cast below it
    // valid.
    return instance != nullptr && instance->GetType() == T::kType ? static_cast<T*>(instance) : nullptr;
}

// Walks from the character to its spawned vehicle to that vehicle's simable. A break at any step
// gives null, so callers need one check only.
ISimable* SpawnedSimable(GRuntimeInstance* instance) {
    const GCharacter* character = As<GCharacter>(instance);
    IVehicle* vehicle = character ? character->GetSpawnedVehicle() : nullptr;
    return vehicle ? vehicle->GetSimable() : nullptr;
}

IPlayer* FirstLocalPlayer() { return IPlayer::First(PLAYER_LOCAL); }

// The HUD's menu-zone interface, null when the HUD does not offer it.
IMenuZoneTrigger* MenuZone(const IPlayer* player) {
    // A null player is accepted, so callers can pass FirstLocalPlayer() on unchecked.
    FEngHud* hud = player ? player->GetHud() : nullptr;
    return hud ? dynamic_cast<IMenuZoneTrigger*>(hud) : nullptr;
}

} // namespace

bool ScriptApi::SendVehicleStimulus(IVehicle* vehicle, const char* stimulus) {
    // The vehicle is null here when Game_SendCharacterStimulus is called for a character that has
    // no spawned vehicle.
    if (vehicle == nullptr || stimulus == nullptr) return false;
    // The swap comes before the sequencer is looked up. A trailer without a sequencer therefore
    // ends in false, and the tractor's own is not tried instead.
    if (const IArticulatedVehicle* hitch = UCOM::QueryInterface<IArticulatedVehicle>(vehicle))
        if (IVehicle* trailer = hitch->GetTrailer()) vehicle = trailer;
    ISimable* simable = UCOM::QueryInterface<ISimable>(vehicle);
    EventSequencer::Engine* sequencer = simable ? simable->GetEventSequencer() : nullptr;
    if (sequencer == nullptr) return false;
    // From here on the result is ProcessStimulus's own answer, not just a sign that a sequencer
    // was found.
    return sequencer->ProcessStimulus(EventSys::Hash32(stimulus), Sim::GetTime(), nullptr,
                                      EventSequencer::QUEUE_ALLOW);
}

// Characters.

void Game_SpawnCharacter(GRuntimeInstance* instance, GRuntimeInstance* marker, GRuntimeInstance* goal, float mph) {
    GCharacter* character = As<GCharacter>(instance);
    UMath::Vector3 position, direction;
    // The marker may be of any kind that yields a position and a direction. Both must succeed,
    // since Spawn reads both vectors and they hold nothing useful before.
    if (!character || !marker || !marker->GetPosition(position) || !marker->GetDirection(direction)) return;
    // Without a goal the character is aimed at no placement, as a goal without one would be.
    character->Spawn(position, direction, goal ? *goal : *instance, mph);
}

void Game_UnspawnCharacter(GRuntimeInstance* instance) {
    if (GCharacter* character = As<GCharacter>(instance)) character->UnspawnWhenOffscreen();
}

void Game_SendCharacterStimulus(GRuntimeInstance* instance, const char* stimulus) {
    if (const GCharacter* character = As<GCharacter>(instance))
        ScriptApi::SendVehicleStimulus(character->GetSpawnedVehicle(), stimulus);
}

void Game_JackKnife(GRuntimeInstance* instance) {
    ISimable* car = SpawnedSimable(instance);
    if (!car) return;
    MJackKnife message;
    message.SetID(car->GetWorldID()); // only that car's AI takes it
    message.Enqueue(Verude::kPortAIAction, 0);
}

void Game_SetTrafficRired(GRuntimeInstance* instance, float rired, float highway) {
    ISimable* car = SpawnedSimable(instance);
    if (!car) return;
    MSetTrafficRired message(rired, highway, 1);
    // Addressed by world ID as in Game_JackKnife, so the message names this one car on a port that
    // all AI cars share.
    message.SetID(car->GetWorldID());
    message.Enqueue(Verude::kPortAIAction, 0);
}

// Triggers and icons.

void Game_ResetTrigger(GRuntimeInstance* instance) {
    if (GTrigger* trigger = As<GTrigger>(instance)) trigger->Reset();
}

void Game_ShowTriggerIcon(GRuntimeInstance* instance) {
    if (GTrigger* trigger = As<GTrigger>(instance)) trigger->ShowIcon();
}

void Game_HideTriggerIcon(GRuntimeInstance* instance) {
    if (GTrigger* trigger = As<GTrigger>(instance)) trigger->HideIcon();
}

void Game_EnableTrigger(GRuntimeInstance* instance, bool on) {
    if (!instance) return;
    // The trigger is looked up by the instance's collection key, not cast with As. A key with no
    // trigger behind it does nothing.
    if (GTrigger* trigger = GRuntimeInstance::FindObject<GTrigger>(instance->GetCollection())) trigger->Enable(on);
}

void Game_SpawnIcons() {
    // Only the icons need the manager; the particle effects below are refreshed without one.
    if (GManager::mObj) GManager::mObj->SpawnAllLoadedSectionIcons();
    for (GObjectIterator<GTrigger> it(GTrigger::kFlagGroundEffects); it.IsValid(); it.Advance())
        it.GetInstance()->RefreshParticleEffects();
}

bool Game_IsActiveMenuGate(GRuntimeInstance* instance) {
    const GTrigger* trigger = As<GTrigger>(instance);
    // One of the three kinds is enough to pass, as the mask is tested for any common bit.
    if (!trigger || (trigger->GetFlags() & kMenuGateFlags) == 0) return false;
    const GIcon* icon = trigger->GetIcon();
    // The manager decides visibility, so a trigger's show or hide request counts here only once
    // the manager's icon state reflects it.
    return icon && GManager::mObj && GManager::mObj->GetIsIconVisible(icon);
}

void Game_EnterEngagableTrigger(GRuntimeInstance* instance) {
    const GTrigger* trigger = instance ? GRuntimeInstance::FindObject<GTrigger>(instance->GetCollection()) : nullptr;
    GRaceDatabase* races = GRaceDatabase::Get();
    if (!trigger || !races) return;
    // The trigger stores the race's collection key, but the event carries the race's event hash. A
    // key that finds no race fires nothing.
    if (GRaceParameters* race = races->GetRaceFromKey(trigger->Value<u32>(ScriptApi::kEngageRaceKey)))
        EEnterEngagableTrigger::Fire(race->GetEventHash());
}

void Game_ExitEngagableTrigger(GRuntimeInstance*) {
    // LeaveZone takes no zone, so the HUD is not told which trigger was left.
    if (IMenuZoneTrigger* zone = MenuZone(FirstLocalPlayer())) zone->LeaveZone();
}

void Game_EnterGateZone(GRuntimeInstance*, const char* prompt, const char* detail) {
    if (IMenuZoneTrigger* zone = MenuZone(FirstLocalPlayer())) zone->EnterZone(prompt, detail);
}

void Game_ExitGateZone(GRuntimeInstance*, const char*, const char*) {
    if (IMenuZoneTrigger* zone = MenuZone(FirstLocalPlayer())) zone->LeaveZone();
}

void Game_DoZoneMenuAction(GRuntimeInstance* zone) {
    IPlayer* player = FirstLocalPlayer();
    GManager* manager = GManager::mObj;
    if (!player || !zone || !manager) return;
    const u32 value = zone->Value<u32>(ScriptApi::kZoneMarkerKey);
    // Recorded before the HUD is consulted, so the zone marker changes on both paths below.
    manager->SetZoneMarker(value);
    if (IMenuZoneTrigger* menu = MenuZone(player)) {
        // Outside a menu zone the menu-gate marker keeps its old value, yet the selection event
        // still fires. Both markers are written before it, so a handler that reads them finds the
        // new values.
        if (menu->IsInMenuZone()) manager->SetMenuGateMarker(value);
        ESelectEngagableTrigger::Fire();
        return;
    }
    // Without the HUD's menu, only a safehouse is a gate the player walks into.
    const GTrigger* trigger = As<GTrigger>(zone);
    const GIcon* icon = trigger ? trigger->GetIcon() : nullptr;
    // For example, a safehouse with marker 10 sets both markers to 10; a car lot with 11 then
    // moves the zone marker to 11 and leaves the menu gate at 10.
    if (icon && icon->GetType() == GIcon::kType_Safehouse) manager->SetMenuGateMarker(value);
}

// Police, heat, weather and world.

void Game_SetCopsEnabled(bool on) { MSetCopsEnabled(on).Enqueue(Verude::kPortAICopManager, 0); }

void Game_SpawnCop(GRuntimeInstance*, const char*, bool, bool) {}
void Game_NoNewPursuitsOrCops() {}
void Game_ResetCopsForRestart() {}
void Game_PreventPlayerBeingBusted() {}
void Game_ForcePursuitStart(int) {}

void Game_SetWorldHeat(float heat) {
    const IPlayer* player = FirstLocalPlayer();
    ISimable* car = player ? player->GetSimable() : nullptr;
    // Despite the name, the heat goes to the first local player's car alone, and only if that car
    // offers IPerpetrator.
    if (IPerpetrator* perpetrator = car ? UCOM::QueryInterface<IPerpetrator>(car) : nullptr) perpetrator->SetHeat(heat);
}

void Game_SetChanceOfRain(float chance) {
    chance = std::clamp(chance, 0.0f, 1.0f);
    // Only the side of the threshold matters, not the size of the chance: 0.5 and 7.0 (clamped to
    // 1.0) both send 0.0, while 0.005 and -3 (clamped to 0.0) both send -1.0.
    Sim::Call(Sim::gRenderCalls.mSetRainIntensityOverride, chance >= ScriptApi::kMinChanceOfRain ? 0.0f : -1.0f);
}

// Nil does not stop this call: the event still fires, with 0 in place of a collection key.
void Game_ReloadWorld(GRuntimeInstance* instance) { EReloadGame::Fire(instance ? instance->GetCollection() : 0); }

void Game_ShowGPS(bool on) {
    // True starts nothing; guidance is started by Game_NavigatePlayerTo with engage set.
    if (!on) Sim::Call(Sim::gGPSCalls.mDisengage);
}

void Game_NavigatePlayerTo(GRuntimeInstance* destination, GRuntimeInstance*, float giveUpDistance, bool engage) {
    if (!destination) return;
    UMath::Vector3 position;
    // Read into a local first, so a failed lookup cannot disturb gGPSDestination.
    if (!destination->GetPosition(position)) return;
    gGPSDestination = position;
    // The last argument asks the guidance to keep retrying. Whether it engaged is not reported to
    // the script, and false merely stands in when no guide is installed.
    if (engage) Sim::CallOr(false, Sim::gGPSCalls.mEngage, gGPSDestination, giveUpDistance, true);
}
