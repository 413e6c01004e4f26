// The manager's stock cars, its face as a vehicle cache and the respawn place.
#include "foundation/math/bmath.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/nis.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps a pool of cars made ahead of need, one per key, and tells the vehicle cache whether a
// vehicle may be given up. Preloading an activity empties the pool, then walks the activity's tree
// of instances and parks deactivated cars. A car that is taken out leaves the pool and can be
// handed back later. The cache calls search the same pool, so a parked car is refused to other
// askers. The respawn functions stand apart from this and choose a marker from several sources in
// order.
constexpr int kDragMode = 3;

IVehicle* VehicleOf(ISimable* car) { return UCOM::QueryInterface<IVehicle>(car); }

bool SameObject(const IVehicle* a, const IVehicle* b) { return UCOM::ComparePtr(a, b); }

// The running cinematic is the one asker a parked car is given up to.
bool IsCinematic(const IVehicleCache* cache) {
    return cache != nullptr && INIS::Get() != nullptr && std::strcmp(cache->GetCacheName(), "NISActivity") == 0;
}

bool StockCollectionExists(u32 key) {
    return key != 0 && Attrib::Gen::gameplay(Attrib::Key(key), 0).IsValid();
}

} // namespace

// Parks at most one car per name: a repeated name returns before anything is made, so characters
// that share a car type share one parked car.
void GManager::ReserveStockCar(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    const u32 key = Attrib::StringHash32(name);
    if (mStockCars.count(key) != 0) return;
    GVehicleRequest request;
    request.mCache = this;
    request.mDriverClass = 4;
    request.mVehicleKey = Attrib::StringToKey(name);
    ISimable* car = GCars::CreateVehicle(request);
    if (car == nullptr) return; // a type the factory cannot make is not parked
    if (IVehicle* vehicle = VehicleOf(car)) vehicle->Deactivate();
    mStockCars[key] = car;
}

// The car leaves the pool with this call, so asking for the same name again gives null until
// another is parked.
ISimable* GManager::GetStockCar(const char* name) {
    if (name == nullptr) return nullptr;
    auto it = mStockCars.find(Attrib::StringHash32(name));
    if (it == mStockCars.end()) return nullptr;
    ISimable* car = it->second;
    mStockCars.erase(it);
    return car;
}

void GManager::ReleaseStockCar(ISimable* car) {
    if (car == nullptr) return;
    const Attrib::Instance* attributes = car->GetAttributes();
    // A car without attributes is filed under key 0, so two such cars compete for one entry.
    const u32 key = attributes != nullptr ? attributes->GetCollection() : 0;
    auto it = mStockCars.find(key);
    if (it != mStockCars.end()) {
        // The pool keeps one car per key: the one it held would otherwise be
        // owned by nobody and never removed.
        if (it->second != car) it->second->Kill();
        it->second = car;
        return;
    }
    mStockCars[key] = car;
}

void GManager::ClearStockCars() {
    for (auto& [key, car] : mStockCars) car->Kill();
    mStockCars.clear();
}

// An empty pool counts as loaded, and so does an entry that has no IVehicle.
bool GManager::StockCarsLoaded() const {
    for (const auto& [key, car] : mStockCars)
        if (const IVehicle* vehicle = VehicleOf(car); vehicle != nullptr && vehicle->IsLoading()) return false;
    return true;
}

ISimable* GManager::GetRandomEmergencyStockCar() {
    // The race status's figures carry the current race's type.
    const GRaceStatus* status = GRaceStatus::fObj;
    // During a race a car is given only in drag mode; with no current race the mode is not looked
    // at.
    if (status != nullptr && status->HasCurrentRace() &&
        GRaceParameters::GetRaceMode(static_cast<GRace::Type>(status->GetRaceType())) != kDragMode)
        return nullptr;
    ISimable* candidates[64];
    int n = 0;
    // Articulated vehicles are passed over, and candidates after the 64th are ignored to stay
    // inside the array.
    for (const auto& [key, car] : mStockCars)
        if (UCOM::QueryInterface<IArticulatedVehicle>(car) == nullptr && n < 64) candidates[n++] = car;
    if (n == 0) return nullptr;
    ISimable* chosen = candidates[bRandom(n)];
    for (auto it = mStockCars.begin(); it != mStockCars.end(); ++it)
        if (it->second == chosen) {
            mStockCars.erase(it);
            break;
        }
    return chosen;
}

void GManager::PreloadStockCarsForActivity(GRuntimeInstance* activity) {
    // Clearing comes before the null check, so a null activity just empties the pool.
    ClearStockCars();
    if (activity == nullptr) return;
    GRaceParameters* race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(activity->GetCollection()) : nullptr;
    // A drag race parks the car of every character found in the tree, even those without
    // ForcePreload.
    const bool force = race != nullptr && GRaceParameters::GetRaceMode(race->GetRaceType()) == kDragMode;
    RecursivePreloadCharacterCars(activity, force);
}

void GManager::RecursivePreloadCharacterCars(GRuntimeInstance* instance, bool force) {
    if (instance == nullptr) return;
    if (instance->GetType() == kGameplayObjType_Character &&
        (force || instance->Value<bool>(stringhash32("ForcePreload"))))
        ReserveStockCar(instance->Text(GCharacter::kCarTypeKey));
    const unsigned n = instance->Num_Children();
    for (unsigned i = 0; i < n; ++i)
        if (GRuntimeInstance* child = FindInstance(instance->Children(i))) RecursivePreloadCharacterCars(child, force);
}

// Answers 1 to give the vehicle up and 0 to keep it; a vehicle found in neither list gets 1. A
// parked car is erased before the 1 is returned, so the pool keeps no pointer to it.
int GManager::OnQueryVehicleCache(const IVehicle* vehicle, const IVehicleCache* cache) const {
    for (auto it = mStockCars.begin(); it != mStockCars.end(); ++it) {
        if (!SameObject(VehicleOf(it->second), vehicle)) continue;
        if (!IsCinematic(cache)) return 0;
        mStockCars.erase(it);
        return 1;
    }
    for (unsigned i = 0; i < mCharacters.size(); ++i) {
        const GCharacter* c = mCharacters[i];
        if (c->GetSpawnedVehicle() == nullptr || !SameObject(c->GetSpawnedVehicle(), vehicle)) continue;
        if (c->GetCharacterFlags() & GCharacter::kFlagStockCar) return 0;
        if (vehicle->GetOffscreenTime() == 0.0f) return 0;
        // Position in the list decides: with three offscreen cars that are not stock cars, the one
        // at index 0 gets 1 and the other two get 0.
        return i == 0 ? 1 : 0;
    }
    return 1;
}

void GManager::OnRemovedVehicleCache(const IVehicle* vehicle) {
    for (auto it = mStockCars.begin(); it != mStockCars.end(); ++it)
        if (SameObject(VehicleOf(it->second), vehicle)) {
            mStockCars.erase(it);
            return;
        }
}

u32 GManager::GetRespawnMarker() {
    if (StockCollectionExists(GetFreeRoamStartMarker())) return GetFreeRoamStartMarker();
    const u32 marker = mReturnedFromFrontEnd ? mMenuGateMarker : mZoneMarker;
    if (StockCollectionExists(marker)) return marker;
    const char* track = gWarpCalls.mLoadedTrackName ? gWarpCalls.mLoadedTrackName() : nullptr;
    char name[64];
    std::snprintf(name, sizeof name, "career_start_%s", track != nullptr ? track : "");
    // The fallback is stored as the zone marker, so this call can change state. A null track name
    // gives the key of "career_start_".
    mZoneMarker = Attrib::StringToLowerCaseKey(name);
    return mZoneMarker;
}

void GManager::GetRespawnLocation(UMath::Vector3& position, UMath::Vector3& direction) {
    GetGameplayPlacement(Attrib::Gen::gameplay(Attrib::Key(GetRespawnMarker()), 0), position, direction);
}
