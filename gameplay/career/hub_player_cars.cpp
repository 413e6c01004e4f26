// The game-mode root's hub-world cars: one slot per local player holding the
// car that stands in the hub, built from the player's car record at a hub
// marker, kept while it still exists and matches, and dropped from the slot
// whenever the vehicle system or the root lets it go. Also the career's
// opening car and the damage carried between hub and race.
#include "gameplay/career/kerbline_game.h"

#include "data/dal_manager.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/gameplay_format.h"
#include "gameplay/gen_gameplay.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_system.h"
#include "world/collision/collision_mgr.h"

// Keeps one car per local player standing in the hub and carries its damage across rebuilds. Each
// slot pairs a simable handle with the profile's car handle, and the handle is looked up again
// with FindInstance before use because the car may be gone. SetPlayerVehicle drives the usual
// path: it decides whether to replace, destroys the old car, builds the new one through
// CreateVehicle and reports the slots to the cinematic. The vehicle system can also empty a slot
// through OnRemovedVehicleCache. Between BeginPlayerCars and EndPlayerCars a damageometer and a
// destroyed-vehicle handler exist; outside that span the damage transitions answer zero.
GHubSimHelper* GHub::mHubSimHelper = nullptr;

namespace {
constexpr int kCareerStartCar = 6025; // data-access: the car a new career starts with
constexpr int kDriverHuman = 0;
constexpr int kDriverNone = 4;
constexpr u32 kHubCarFlags = 0x4B;
constexpr u32 kDDayCarFlags = 0x4A;

// Clamps the user count so it can bound a loop over the slots: -1 gives 0, and a count above
// kNumPlayerSlots gives kNumPlayerSlots.
int UserSlots() {
    const int users = Sim::GetNumUsers();
    return users < GKerblineGame::kNumPlayerSlots ? (users > 0 ? users : 0) : GKerblineGame::kNumPlayerSlots;
}

IPlayer* LocalPlayer(int i) {
    const auto& list = IPlayer::GetList(PLAYER_LOCAL);
    return i >= 0 && unsigned(i) < list.size() ? list[unsigned(i)] : nullptr;
}

// The creation record of a car of the profile, or false without its record.
bool RequestFor(unsigned carHandle, GVehicleRequest& request) {
    GHubCarRecord record;
    if (gHubCarCalls.mGetCarRecord == nullptr || !gHubCarCalls.mGetCarRecord(carHandle, &record)) return false;
    // A record whose vehicle key is 0 counts as no record, so the caller builds nothing from it.
    if (record.mVehicleKey == 0) return false;
    request.mCache = GManager::mObj;
    request.mDriverClass = kDriverHuman;
    request.mVehicleKey = record.mVehicleKey;
    request.mHasRide = true;
    request.mRideCarType = record.mRideCarType;
    request.mPresetRide = record.mCustomization;
    request.mSavedCar = carHandle;
    request.mMatch = nullptr;
    return true;
}

void CollectPhysicsGarbage() {
    if (gHubCarCalls.mCollectPhysicsGarbage) gHubCarCalls.mCollectPhysicsGarbage();
}
} // namespace

// The handle is returned as stored and may no longer resolve, so callers pass it through
// ISimable::FindInstance first.
HSIMABLE GKerblineGame::GetPlayerSlotSimable(int player) const {
    return ValidPlayer(player) ? mPlayerSlots[player].mSimable : nullptr;
}

unsigned GKerblineGame::GetPlayerSlotCar(int player) const {
    return ValidPlayer(player) ? mPlayerSlots[player].mCarHandle : kNoCar;
}

// True when the slot cannot serve carHandle as it is: it holds another car, holds none, or its
// handle no longer resolves. With car 7 live in the slot, asking for 7 gives false and asking for
// 8 gives true.
bool GKerblineGame::VoveToRecreatePlayerCar(int player, unsigned carHandle) const {
    if (!ValidPlayer(player)) return false;
    const PlayerSlot& slot = mPlayerSlots[player];
    return carHandle != slot.mCarHandle || slot.mSimable == nullptr || ISimable::FindInstance(slot.mSimable) == nullptr;
}

void GKerblineGame::GetMarkerPosition(unsigned long markerKey, UMath::Vector3& position, UMath::Vector3& direction) {
    // A key without a collection reads the default block.
    const Attrib::Gen::gameplay marker(Attrib::Key(markerKey), 0);
    GetGameplayPlacement(marker, position, direction);
}

// Leaves the slot either with the requested car or empty. A matching live car stays where it is,
// markerKey is then not read, and only its damage is saved.
void GKerblineGame::CreateVehicle(int player, unsigned carHandle, unsigned long markerKey) {
    if (!ValidPlayer(player)) return;
    if (!VoveToRecreatePlayerCar(player, carHandle)) {
        if (ISimable* car = ISimable::FindInstance(mPlayerSlots[player].mSimable))
            SaveDamageForVehicle(player, carHandle, car);
        return;
    }
    // The old car goes before the new record is looked up, so a handle without a record still
    // costs the player the old car. On an empty slot this only clears it again.
    DestroyVehicle(player, true);
    // The old car's memory is free before the new one is built.
    CollectPhysicsGarbage();

    GVehicleRequest request;
    if (!RequestFor(carHandle, request)) return; // no car record: the slot stays empty
    GetMarkerPosition(markerKey, request.mPosition, request.mDirection);
    request.mFlags = kHubCarFlags;
    ISimable* car = GCars::CreateVehicle(request);
    if (car == nullptr) return;

    // The slot is written only once a car exists, so the simable and the car handle are set
    // together. The damage saved for this player and car handle is then put on the new car.
    mPlayerSlots[player] = PlayerSlot{car->GetInstanceHandle(), carHandle};
    ApplyDamageForVehicle(player, carHandle, car);
    if (IPlayer* p = LocalPlayer(player)) car->Attach(p);
    if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car)) vehicle->SetStaging(true);
    // Building a car takes long: one reduced frame keeps the screen alive.
    if (gHubCarCalls.mMiniMainLoop) gHubCarCalls.mMiniMainLoop();
}

// With destroy false the slot merely forgets its car, which stays active and attached to its
// player. With destroy true the car is saved, detached, deactivated and killed, in that order.
void GKerblineGame::DestroyVehicle(int player, bool destroy) {
    if (!ValidPlayer(player)) return;
    ISimable* car = destroy ? ISimable::FindInstance(mPlayerSlots[player].mSimable) : nullptr;
    if (car != nullptr) {
        // Damage is read while the car still exists, and filed under the slot's own car handle,
        // since the caller may already be working with the handle of the next car.
        SaveDamageForVehicle(player, mPlayerSlots[player].mCarHandle, car);
        if (IPlayer* driver = car->GetPlayer()) car->Detach(driver);
        if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car)) {
            vehicle->SetDriverClass(kDriverNone);
            vehicle->Deactivate();
        }
        car->Kill();
    }
    ClearSlot(player);
}

void GKerblineGame::SetPlayerVehicle(int player, unsigned carHandle, unsigned long markerKey) {
    if (!ValidPlayer(player)) return;
    // kNoCar is turned into a real handle before the slot is compared, so a player already in the
    // start car keeps it. If the start car is 42, 42 is also stored as the career car.
    if (carHandle == kNoCar) {
        int start = int(kNoCar);
        gTheDALManager.GetInt(kCareerStartCar, start);
        carHandle = unsigned(start);
        gTheDALManager.SetInt(DALIds::kCareerCar, start);
    }
    if (VoveToRecreatePlayerCar(player, carHandle)) {
        // The new car stands where the old one was, on the ground there.
        bool remembered = false;
        UMath::Vector3 at{};
        // The position is copied out here because the old body cannot be asked once DestroyVehicle
        // has run.
        if (ISimable* old = ISimable::FindInstance(mPlayerSlots[player].mSimable)) {
            if (const IRigidBody* body = old->GetRigidBody()) {
                at = body->GetPosition();
                remembered = true;
            }
        }
        DestroyVehicle(player, true);
        CreateVehicle(player, carHandle, markerKey);
        // The slot is resolved afresh, as CreateVehicle may have left it empty; the body is then
        // null and nothing is moved.
        ISimable* car = ISimable::FindInstance(mPlayerSlots[player].mSimable);
        IRigidBody* body = car ? car->GetRigidBody() : nullptr;
        if (remembered && body != nullptr) {
            float ground = 0.0f;
            if (!WCollisionMgr(0, 3).GetWorldHeightAtPoint(at, ground, nullptr)) ground = 0.0f;
            // Only x and z come from the old car. An old car at (10, 4, -3) with no ground found
            // puts the new one at (10, 0, -3); without an old body it stays at the marker.
            body->SetPosition(UMath::Vector3{at.x, ground, at.z});
        }
        if (gHubCarCalls.mCommitAudioAssets) gHubCarCalls.mCommitAudioAssets();
    } else if (ISimable* car = ISimable::FindInstance(mPlayerSlots[player].mSimable)) {
        SaveDamageForVehicle(player, carHandle, car);
    }
    // Runs for kept and replaced cars alike. The list is in slot order, with a null handle for an
    // empty slot, and is cut to the current users.
    if (INIS* nis = INIS::Get()) {
        const HSIMABLE handles[kNumPlayerSlots] = {mPlayerSlots[0].mSimable, mPlayerSlots[1].mSimable};
        nis->UpdateCarList(handles, UserSlots());
    }
}

// Answers 0 to hold on to a vehicle and 1 to let it go. Only a car in a current user's slot is
// held, and never against the root itself as asker.
int GKerblineGame::OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* asker) const {
    if (vehicle == nullptr || asker == this) return 1;
    const ISimable* car = vehicle->GetSimable();
    if (car == nullptr) return 1;
    for (int i = 0; i < UserSlots(); ++i)
        if (mPlayerSlots[i].mSimable != nullptr && mPlayerSlots[i].mSimable == car->GetInstanceHandle()) return 0;
    return 1;
}

// Forgets the handle without saving damage or killing the car.
void GKerblineGame::OnRemovedVehicleCache(const IVehicle* vehicle) {
    if (vehicle == nullptr) return;
    const ISimable* car = vehicle->GetSimable();
    if (car == nullptr) return;
    // Every slot, not only the current users': no slot may keep a handle the
    // vehicle system has let go, to be given to a new car later.
    for (int i = 0; i < kNumPlayerSlots; ++i)
        if (mPlayerSlots[i].mSimable != nullptr && mPlayerSlots[i].mSimable == car->GetInstanceHandle()) ClearSlot(i);
}

// Makes the start car the career car and builds it at the origin facing along x, instead of at a
// hub marker. A start value of -1 equals kNoCar and ends the call before anything is built.
void GKerblineGame::CreatePlayerCarForDDay() {
    int start = int(kNoCar);
    gTheDALManager.GetInt(kCareerStartCar, start);
    gTheDALManager.SetInt(DALIds::kCareerCar, start);
    if (unsigned(start) == kNoCar) return;
    CollectPhysicsGarbage();
    GVehicleRequest request;
    if (RequestFor(unsigned(start), request)) {
        request.mDirection = UMath::Vector3{1.0f, 0.0f, 0.0f};
        request.mPosition = UMath::Vector3{0.0f, 0.0f, 0.0f};
        request.mFlags = kDDayCarFlags;
        // Not kept in a slot: the opening race owns it.
        if (ISimable* car = GCars::CreateVehicle(request))
            if (IPlayer* p = LocalPlayer(0)) car->Attach(p);
    }
    if (mCurrentHub != nullptr) mCurrentHub->UpdateSunAndSky();
    // The race has no hub event behind it: the player enters it as its one heat.
    if (GEvent* event = GEvent::Get()) event->PrepareForDDay();
}

// Raises the career flag only when the destroyed vehicle is the one local player 0 is in. Once the
// flag is set, later messages return early.
void GKerblineGame::OnVehicleDestroyed(const MNotifyVehicleDestroyed& message) {
    if (gCareerCalls.mGetPlayerCarDestroyed == nullptr || gCareerCalls.mSetPlayerCarDestroyed == nullptr) return;
    if (gCareerCalls.mGetPlayerCarDestroyed()) return;
    const ISimable* car = ISimable::FindInstance(message.GetRacer());
    const IPlayer* first = LocalPlayer(0);
    if (car != nullptr && first != nullptr && first->GetSimable() == car) gCareerCalls.mSetPlayerCarDestroyed(true);
}

// Each object is created only if absent, so a repeated call neither leaks a damageometer nor
// registers a second handler.
void GKerblineGame::BeginPlayerCars() {
    if (mDamageometer == nullptr) mDamageometer = new GDamageometer;
    if (mVehicleDestroyedHandler == nullptr) {
        mVehicleDestroyedHandler = Verude::Handler::Create<MNotifyVehicleDestroyed, GKerblineGame, GKerblineGame>(
            this, &GKerblineGame::OnVehicleDestroyed, Verude::kPortGameplay, 0);
        Verude::Handler::SetIDFilter(mVehicleDestroyedHandler, false);
    }
}

// Both pointers are reset to null because the damage methods test mDamageometer and the next
// BeginPlayerCars creates only what is null.
void GKerblineGame::EndPlayerCars() {
    Verude::Handler::Destroy(mVehicleDestroyedHandler);
    mVehicleDestroyedHandler = nullptr;
    delete mDamageometer;
    mDamageometer = nullptr;
}

// ---- Damage between hub and race ---------------------------------------------------------

float GKerblineGame::GetDamageForResults(const GIOpponent* opponent) const {
    return mDamageometer ? mDamageometer->GetDamageForResults(opponent) : 0.0f;
}

float GKerblineGame::TransitionToHubFromRace(GIOpponent* opponent) {
    return mDamageometer ? mDamageometer->GoingIntoHubFromRace(opponent) : 0.0f;
}

float GKerblineGame::TransitionToRaceFromHub(GIOpponent* opponent, float damage) {
    return mDamageometer ? mDamageometer->GoingIntoRaceFromHub(opponent, damage) : 0.0f;
}

void GKerblineGame::TransitionToRaceFromRace(GIOpponent* opponent) {
    if (mDamageometer) mDamageometer->GoingIntoRaceFromRace(opponent);
}

// Also discards the saved damage, which would otherwise be applied to the car again when it is
// rebuilt. That part runs even without a damageometer.
void GKerblineGame::RepairDamage(GOpponent* opponent) {
    if (opponent == nullptr) return;
    if (mDamageometer) mDamageometer->RepairDamage(opponent->GetSimable());
    ResetSaveDamage(opponent);
}

void GKerblineGame::RepairCareerDamage(GOpponent* opponent) {
    if (opponent != nullptr && mDamageometer) mDamageometer->RepairCareerDamage(opponent->GetSimable());
}

// Repairs through each opponent's own RepairDamage; a local player without an opponent is passed
// over. The saved damage is reset even when there is no opponent manager.
void GKerblineGame::RepairAllLocalPlayers() {
    if (const GOpponentManager* m = GOpponentManager::sOpponentManager)
        for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
            if (GIOpponent* o = m->GetOpponent(p)) o->RepairDamage();
    ResetDamageSaveData();
}

void GKerblineGame::RepairAllLocalAIs() {
    GRaceStatus* race = GRaceStatus::fObj;
    if (race == nullptr) return; // called from scripts outside a race: nothing to repair
    for (int i = 0; i < race->GetRacerCount(); ++i) {
        GOpponent* o = race->GetRacerInfo(i)->GetOpponent();
        if (o == nullptr) continue;
        GIOpponent* opponent = o;
        // Racers that do not answer this interface, such as human ones, keep their damage.
        if (UCOM::QueryInterface<GILocalArtificalOpponent>(static_cast<const GIOpponent*>(opponent)))
            opponent->RepairDamage();
    }
}
