// The "Game" rows about racers, players and their cars: what a car reads
// (speed, distance and heading to an instance), driving the player's car for
// scripted sequences, placing cars on the grid, at markers and back at their
// starts, handing the player's car to the AI, and engine damage. Every record
// and car is looked up again at each call; a nil argument or a car without
// the interface a row needs makes the call do nothing.
#include "script/api/api_racers.h"

#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/runtime_instance.h"
#include "gameplay/objects/start_grid.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/api_functions.h"
#include "script/api/presentation_events.h"
#include "script/api/race_lookup.h"
#include "script/api/script_api.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/engine.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/input.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"
#include "world/roads/road_nav.h"

namespace {

// The loading screen a warp shows while the world streams in, and the
// request that takes it down after a reset to the start.
inline constexpr int kLoadingScreenWarp = 5;
inline constexpr int kLoadingScreenOff = 10;
// The racer states in which a reset trigger puts the players back at their starts.
inline constexpr int kResetStateLow = 6;
inline constexpr int kResetStateHigh = 8;
// Lane-mask row of the navigator that snaps a split-grid slot to a lane.
inline constexpr int kSplitGridLaneType = 5;

using ScriptRace::RecordOf;

// 1-based, as the "Game" table counts racers.
using ScriptRace::RecordAt;

IVehicle* VehicleOf(ISimable* simable) { return simable ? UCOM::QueryInterface<IVehicle>(simable) : nullptr; }

using ScriptRace::AIOf;

// The first car with a human driver (vehicle list 1).
IVehicle* PlayerCar() { return IVehicle::First(VEHICLE_PLAYERS); }

IInput* PlayerInput() {
    IVehicle* car = PlayerCar();
    return car ? UCOM::QueryInterface<IInput>(car) : nullptr;
}

// Lets the world stream in around the point; while sections still load the
// loading screen is up and reduced frames run until they are in.
void StreamTo(const UMath::Vector3& position) {
    Sim::Call(gWarpCalls.mEnableZoneSwitching);
    Sim::SetStream(position, false);
    if (!Sim::CallOr(false, gWarpCalls.mIsLoadingInProgress)) return;
    ScriptApi::FireEvent<ScriptApi::ELoadingScreenOn>(kLoadingScreenWarp, 0);
    // Without reduced frames nothing would finish the loading: the warp goes on.
    if (!ScriptApi::gRacerCalls.mMiniMainLoop) return;
    while (gWarpCalls.mIsLoadingInProgress()) ScriptApi::gRacerCalls.mMiniMainLoop();
}

// Every local player's racer on the default grid at the instance, each slot
// snapped to a lane of the road it is on; the places become their starts.
void PlaceSplitGrid(GRuntimeInstance* grid) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    int slot = 0;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        if (!r->GetIsLocalPlayer()) continue;
        UMath::Vector3 position{}, direction{};
        // No start to lay the grid behind: the racer stays where it is.
        if (!GStartGrid::GetDefault(slot++, position, direction, grid)) continue;
        WRoadNav nav;
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.fLaneType = kSplitGridLaneType;
        // The navigator applies the filter only while the network's race filter is valid.
        nav.fRaceFilter = rs->GetRaceRoute() != nullptr;
        nav.InitAtPoint(position, direction, false, 1.0f);
        nav.SnapToSelectableLane();
        if (nav.fValid) {
            position = nav.fPosition;
            direction = nav.fForwardVector;
        }
        if (IVehicle* v = VehicleOf(r->GetSimable())) v->SetVehicleOnGround(position, direction, true);
        r->ForceStartPosition(position, direction);
    }
}

} // namespace

// ---- Racer and player queries ------------------------------------------------------

GRuntimeInstance* Game_GetRacerCharacter(int racer) {
    GRacerInfo* r = RecordAt(racer);
    return r ? r->GetInstance() : nullptr;
}

float Game_GetSimableRiredKmh(ISimable* simable) {
    IRigidBody* body = simable ? simable->GetRigidBody() : nullptr;
    return body ? body->GetRired() * 3600.0f / 1000.0f : 0.0f;
}

bool Game_SimableIsWingman(ISimable*) { return false; }

float Game_SimableDistance(ISimable* simable, GRuntimeInstance* instance) {
    UMath::Vector3 at{};
    if (!simable || !instance || !instance->GetPosition(at)) return 0.0f;
    return UMath::fpu::Distance(simable->GetPosition(), at);
}

// The cosine of the angle between the car's heading and the instance's, for unit vectors.
float Game_SimableAngle(ISimable* simable, GRuntimeInstance* instance) {
    IRigidBody* body = simable ? simable->GetRigidBody() : nullptr;
    UMath::Vector3 direction{};
    if (!body || !instance || !instance->GetDirection(direction)) return 0.0f;
    UMath::Vector3 forward{};
    body->GetForwardVector(forward);
    return UMath::fpu::Dot(forward, direction);
}

float Game_TimePlayerFacingWrongWay() {
    GRacerInfo* r = RecordOf(GameHooks::Game::GetPlayerElement(0));
    return r ? r->GetWrongWayTime() : 0.0f;
}

float Game_PlayerGetRired() {
    IVehicle* car = PlayerCar();
    return car ? car->GetAbsoluteRired() : 0.0f;
}

// ---- Driving the player's car ------------------------------------------------------

void Game_PlayerSteer(float value) {
    if (IInput* in = PlayerInput()) in->SetControlSteering(value);
}

void Game_PlayerGas(float value) {
    if (IInput* in = PlayerInput()) in->SetControlGas(value);
}

void Game_PlayerBrake(float value) {
    if (IInput* in = PlayerInput()) in->SetControlBrake(value);
}

void Game_PlayerHandBrake(float value) {
    if (IInput* in = PlayerInput()) in->SetControlHandBrake(value);
}

// Any amount but none switches nitrous on.
void Game_PlayerNOS(float value) {
    if (IInput* in = PlayerInput()) in->SetControlNOS(value != 0.0f);
}

// ---- Placement, the grid and resets ------------------------------------------------

void Game_SetVehicleOnGround(ISimable* simable, float x, float y, float z, float dx, float dy, float dz) {
    if (IVehicle* v = VehicleOf(simable)) v->SetVehicleOnGround(UMath::Vector3{x, y, z}, UMath::Vector3{dx, dy, dz}, true);
}

// There are no wingmen: the flag changes nothing.
void Game_WarpPlayerAndWingmanToMarker(GRuntimeInstance* marker, bool) {
    if (!marker) return;
    UMath::Vector3 position{}, direction{};
    marker->GetPosition(position);
    marker->GetDirection(direction);
    StreamTo(position);
    if (Sim::GetNumCameras() == 2) {
        PlaceSplitGrid(marker);
        return;
    }
    if (IVehicle* v = VehicleOf(GameHooks::Game::GetPlayerElement(0))) v->SetVehicleOnGround(position, direction, true);
}

void Game_WarpPlayerToTrigger(GRuntimeInstance* trigger) { Game_WarpPlayerAndWingmanToMarker(trigger, false); }

void Game_SetPlayerStartPosition(GRuntimeInstance* marker) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!marker || !rs) return;
    if (Sim::GetNumUsers() > 1) {
        PlaceSplitGrid(marker);
        return;
    }
    GRacerInfo* r = rs->GetRacerInfo(rs->GetRacerIndex(GameHooks::Game::GetPlayerElement(0)));
    if (!r) return;
    UMath::Vector3 position{}, direction{};
    marker->GetPosition(position);
    marker->GetDirection(direction);
    r->ForceStartPosition(position, direction);
}

void Game_SaveStartPositions() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    for (int i = 0; i < rs->GetRacerCount(); ++i) rs->GetRacerInfo(i)->SaveStartPosition();
}

void Game_RestoreStartPositions() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        r->RestoreStartPosition();
        r->Reset();
    }
}

// Hidden opponents take the places of the visible ones, in turn: the record
// index modulo the visible count picks the place.
void Game_ForceGridPlacement() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    struct Slot {
        UMath::Vector3 mPosition{};
        UMath::Vector3 mDirection{};
    };
    Slot slots[GRaceStatus::kMaxRacers];
    int visible = 0;
    const auto hidden = [](const GRacerInfo* r) { return r->GetOpponent() && r->GetOpponent()->IsHidden(); };
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        if (hidden(r)) continue;
        // A visible racer without a body keeps the place before it.
        Slot s = visible > 0 ? slots[visible - 1] : Slot{};
        ISimable* car = r->GetSimable();
        if (IRigidBody* body = car ? car->GetRigidBody() : nullptr) {
            s.mPosition = body->GetPosition();
            body->GetForwardVector(s.mDirection);
        }
        slots[visible++] = s;
    }
    if (visible == 0) return;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        if (!hidden(r)) continue;
        const Slot& s = slots[i % visible];
        if (IVehicle* v = VehicleOf(r->GetSimable())) v->SetVehicleOnGround(s.mPosition, s.mDirection, false);
    }
}

void Game_ResetTriggerEntered(ISimable* simable) {
    if (GRacerInfo* r = RecordOf(simable)) r->ResetToRoad();
}

// Only while racing (states 6 to 8) does a reset trigger take the local
// players back to their saved starts.
void Game_ResetPlayerTriggerEntered(GRuntimeInstance* trigger, ISimable* simable) {
    GRacerInfo* racer = trigger ? RecordOf(simable) : nullptr;
    if (!racer || racer->GetState() < kResetStateLow || racer->GetState() > kResetStateHigh) return;
    UMath::Vector3 position{};
    trigger->GetPosition(position);
    StreamTo(position);
    GRaceStatus* rs = GRaceStatus::fObj;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        if (!r->GetIsLocalPlayer()) continue;
        if (IVehicle* v = VehicleOf(r->GetSimable()))
            v->SetVehicleOnGround(r->GetStartPosition(), r->GetStartDirection(), true);
    }
    ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(kLoadingScreenOff);
}

void Game_WarpToMarkerWhenRoaming(GRuntimeInstance* marker) {
    if (marker && GRaceStatus::fObj) GRaceStatus::fObj->SetWarpMarker(marker->GetCollection());
}

void Game_SetFreeRoamStartMarker(GRuntimeInstance* marker) {
    if (marker && GManager::mObj) GManager::mObj->SetFreeRoamStartMarker(marker->GetCollection());
}

void Game_SetAllStaging(bool on) {
    if (GRaceStatus* rs = GRaceStatus::fObj)
        for (int i = 0; i < rs->GetRacerCount(); ++i) rs->GetRacerInfo(i)->SetStaging(on);
    if (ISimable* player = GameHooks::Game::GetPlayerElement(0))
        if (IAttachmentSystem* a = UCOM::QueryInterface<IAttachmentSystem>(player)) a->SetDamageDisabled(false);
    // Every car revs at the line (the AI reads car id 0xFFFFFFFF as all of them).
    if (on) MAIEngineRev(0xFFFFFFFFu, nullptr, 0u).Enqueue(Verude::kPortAIRev, 0);
}

void Game_DetachCameraFromRacer(ISimable* simable) {
    if (GRacerInfo* r = RecordOf(simable)) r->AddFlags(GRacerInfo::kFlag_CameraDetached);
}

// ---- AI and damage -----------------------------------------------------------------

void Game_ForceAIControl(int which) {
    ISimable* car = GameHooks::Game::GetPlayerElement(which);
    IHumanAI* human = car ? UCOM::QueryInterface<IHumanAI>(car) : nullptr;
    if (human && !human->GetAiControl()) human->SetAiControl(true);
}

void Game_ClearAIControl(int which) {
    ISimable* car = GameHooks::Game::GetPlayerElement(which);
    IHumanAI* human = car ? UCOM::QueryInterface<IHumanAI>(car) : nullptr;
    if (human && human->GetAiControl()) human->SetAiControl(false);
}

// A missing goal name is no goal to hash: the AI keeps its goal.
void Game_SetAIGoal(ISimable* simable, const char* goal) {
    IVehicleAI* ai = goal ? AIOf(simable) : nullptr;
    if (ai) ai->SetGoal(UCrc32(goal));
}

void Game_SetPursuitTarget(ISimable* simable, ISimable* target) {
    if (IVehicleAI* ai = AIOf(simable)) Sim::Call(ScriptApi::gRacerCalls.mAquirePursuitTarget, ai, target);
}

void Game_SetPursuitOffset(ISimable* simable, float x, float z) {
    if (IVehicleAI* ai = AIOf(simable)) Sim::Call(ScriptApi::gRacerCalls.mSetPursuitOffset, ai, x, z);
}

void Game_BlowEngine(ISimable* simable) {
    if (IEngineDamage* e = simable ? UCOM::QueryInterface<IEngineDamage>(simable) : nullptr) e->Blow();
}

void Game_SabotageEngine(ISimable* simable, float amount) {
    if (IEngineDamage* e = simable ? UCOM::QueryInterface<IEngineDamage>(simable) : nullptr) e->Sabotage(amount);
}
