// The physics cars' view of the car loader, the cameras and the race: what a
// car type costs in the car pool, the cameras' cut to a car placed anew, and
// the quick race's player car.
#include "ai/ai_controller.h"
#include "ai/ai_vehicle.h"
#include "anim/nis_activity.h"
#include "audio/game_audio.h"
#include "cars/data/car_info_format.h"
#include "cars/data/car_part_db.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/preset_skins.h"
#include "cars/data/ride_info.h"
#include "cars/loading/car_loader.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle.h"
#include "foundation/base/setting_registry.h"
#include "foundation/math/coord_sys.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/pvehicle.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/player.h"
#include "sim/sim/entity.h"
#include "world/collision/collision_mgr.h"
#include "world/debug_world.h"
#include "world/track/track_data.h"

#include <cctype>
#include <cmath>
#include <string>

bool SkipFECreatePlayerCar = true;
// The performance level the quick race's player car is blended to between its
// stock and high-end vehicles (its blueprint's rating, 0 at stock, 1 at the
// high end); negative: the car as built.
float SkipFEPlayerPerformance = -1.0f;

namespace {

SettingRegistration sCreatePlayerCar("SkipFECreatePlayerCar", SkipFECreatePlayerCar);
SettingRegistration sPlayerPerformance("SkipFEPlayerPerformance", SkipFEPlayerPerformance, -1.0f, 2.0f);

// pvehicle collections are named as their car types, in lower case.
Attrib::Key CollectionKeyOf(const char* carTypeName) {
    std::string lower(carTypeName != nullptr ? carTypeName : "");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Attrib::StringToKey(lower.c_str());
}

int CarTypeOf(u32 collectionKey) {
    for (int type = 0; type < GetNumCarTypes(); ++type)
        if (const char* name = GetCarTypeName(type); name != nullptr && CollectionKeyOf(name) == collectionKey)
            return type;
    // Another pvehicle collection of a car has a record keyed by its own name
    // that names the car's type id.
    if (const CarTypeInfo* info = GetCarTypeInfoFromHash(collectionKey); info != nullptr && ValidCarType(int(info->mCarType)))
        return int(info->mCarType);
    return -1;
}

u32 CostOf(int type, bool player, bool split, bool lowRes) {
    // Looked up by the type's key: its base model's name hash finds no type, and every car but the player's cost nothing.
    const CarTypeInfo* info = GetCarTypeInfo(type);
    const int cost = CarInfo_GetResourceCost(info != nullptr ? info->mTypeKey : 0, player, split, lowRes);
    return cost > 0 ? u32(cost) : 0;
}

u32 PoolOf(bool) {
    const int pool = CarInfo_GetResourcePool();
    return pool > 0 ? u32(pool) : 0;
}

bool Shares(int type) {
    const CarTypeInfo* info = GetCarTypeInfo(type);
    return info != nullptr && (info->mUsageType == 1 || info->mUsageType == 2);
}

const VehicleResourceOps kOps{&CarTypeOf, &CostOf, &PoolOf, &Shares, &ValidCarType};

// The build is written with its tuning; the ride itself stays the caller's.
bool WriteRide(const RideInfo& ride, Attrib::Gen::pvehicle& attributes) {
    RideInfo written(ride);
    return written.WriteTo(attributes, true);
}

void JumpCut(u32 worldId) { MJumpCut(worldId).Send(Verude::kPortCameraMessagePort); }

// The AI racers of a development race: the player's type and build, driver
// class 3, in a grid of two columns behind the player's car; at most five, so
// that six cars are the most a race holds. Each is a managed car, as the
// player's is: its draw behaviour opens its render connection, and it takes
// its room in the car pool.
constexpr int kMaxOpponents = 5;
constexpr float kGridColumn = 2.5f; // metres either side of the player's line
constexpr float kGridRow = 7.0f;    // metres between rows
constexpr int kMaxPlayerCars = 4;           // one a local player's settings
constexpr float kPlayerCarSpacing = 3.0f;   // metres along the start direction between players' cars

// A named track marker's place (on the ground found there) and heading, in
// simulation space; false, leaving both, when there is no such marker.
bool MarkedStart(const char* name, UMath::Vector3& position, UMath::Vector3& direction) {
    const TrackPositionMarker* m = name[0] != '\0' ? GetTrackPositionMarker(name, 0) : nullptr;
    if (m == nullptr) return false;
    bVector3 sim;
    CoordSys::RenderToSim(sim, m->mPosition);
    position = UMath::Vector3{sim.x, sim.y, sim.z};
    float ground = 0.0f;
    if (WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(position, ground, nullptr)) position.y = ground;
    const float h = float(m->mHeading) * (6.2831853f / 65536.0f);
    bVector3 simDir;
    CoordSys::RenderToSim(simDir, bVector3(std::cos(h), std::sin(h), 0.0f));
    direction = UMath::Vector3{simDir.x, simDir.y, simDir.z};
    OSReport("quick game: AI racer 1 starts on marker \"%s\" at (%.1f, %.1f, %.1f)\n", name, double(position.x),
             double(position.y), double(position.z));
    return true;
}

void CreateOpponents(const Attrib::Gen::pvehicle& attributes, const RideInfo& ride, IVehicleCache* cache,
                     const UMath::Vector3& player, const UMath::Vector3& direction) {
    // A race named by its id builds its own field when its script prepares it.
    if (SkipFERaceID[0] != '\0') return;
    const int count = SkipFENumAICars < kMaxOpponents ? SkipFENumAICars : kMaxOpponents;
    const UMath::Vector3 right{direction.z, 0.0f, -direction.x};
    int built = 0;
    for (int i = 0; i < count; ++i) {
        const float side = (i % 2 == 0 ? 1.0f : -1.0f) * kGridColumn;
        const float back = kGridRow * float(i / 2 + 1) - (i % 2 == 0 ? 0.5f * kGridRow : 0.0f);
        UMath::Vector3 at{player.x + right.x * side - direction.x * back, player.y,
                          player.z + right.z * side - direction.z * back};
        UMath::Vector3 facing = direction;
        if (i == 0) MarkedStart(SkipFEAIStartMarker, at, facing);
        const VehicleParams params(3, attributes, facing, at, &ride, cache, nullptr, 0);
        ISimable* car = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
        if (car == nullptr) continue;
        ++built;
        const AIVehicle* ai = static_cast<const AIVehicle*>(UCOM::QueryInterface<IVehicleAI>(car));
        const SimTask* think = ai != nullptr ? SimTask::Find(ai->GetThinkTask()) : nullptr;
        OSReport("quick game: AI racer %d: think task in slot %d\n", i + 1, think != nullptr ? think->GetSlot() : -1);
        const IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car);
        const AIVehicleController* controller = ai != nullptr ? ai->GetController() : nullptr;
        OSReport("quick game: AI racer %d: driver style %d, controller %s\n", i + 1,
                 vehicle != nullptr ? vehicle->GetDriverStyle() : -1,
                 controller != nullptr ? controller->GetName() : "none");
    }
    if (count > 0) OSReport("quick game: %d of %d AI racers built\n", built, count);
}

// Reads back what the race's driver of the player's car will read: the
// transmission and assist level under the player's settings index.
void ReportPlayerSetup(const IPlayer& player, int index) {
    int transmission = -1, assist = -1;
    gTheDALManager.GetInt(DALVehicle::kTransmission, transmission, player.GetSettingsIndex());
    gTheDALManager.GetInt(DALIds::kAssistLevel, assist, player.GetSettingsIndex());
    OSReport("quick game: player %d: transmission setup %d (%s), assist level %d\n", index, transmission,
             transmission == 1 || transmission == 2 ? "manual" : "automatic", assist);
}

// Local player `index`'s car, the stock build of its type, `index` × 3 m
// ahead of the start a metre above the ground found there (at that height
// itself where there is none), attached to the player; player 1's brings the
// AI racers behind it.
void CreatePlayerCar(int index, IPlayer* player, IVehicleCache* cache, const UMath::Vector3& start,
                     const UMath::Vector3& direction) {
    const char* name = SkipFECarOfPlayer(index);
    if (player != nullptr) RaceStarter::SetupSkipFEPlayer(player->GetSettingsIndex());
    // The name is a car type's, or a preset ride's: that ready-made car, over
    // its car type, with the vinyl of a front-end preset skin of its name.
    const Attrib::Gen::presetride preset(CollectionKeyOf(name), 0);
    const Attrib::Gen::pvehicle attributes(
        preset.IsValid() ? preset.GetLayout().CarType.mCollection : CollectionKeyOf(name), 0);
    if (!preset.IsValid() && !attributes.IsValid())
        RefuseGivenSetting(SkipFECarSettingOfPlayer(index), "no car type or preset ride of the disc has that name");
    UMath::Vector3 position = start;
    if (index > 0) {
        const float ahead = kPlayerCarSpacing * float(index);
        position = UMath::Vector3{start.x + direction.x * ahead, start.y + direction.y * ahead,
                                  start.z + direction.z * ahead};
    }
    float ground = 0.0f;
    if (WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(position, ground, nullptr)) position.y = ground;
    position.y += 1.0f;
    PVehicle::sSoundEnabled = IsSoundEnabled != 0;
    RideInfo ride(CarTypeOf(attributes.GetCollection()), 0, 0, 0, nullptr);
    ride.SetStockParts();
    if (preset.IsValid()) {
        ride.FillWithPreset(preset);
        ride.FillWithPreset(FindFEPresetSkin(bStringHashUpper(name)));
        OSReport("quick game: player car %s from its preset ride, %d vinyl layers\n", name, ride.GetNumVinylLayers());
    }
    Physics::Info::PerformanceMatching match;
    match.mType = Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(ride.GetBlueprintType());
    match.mIsLevel = true;
    match.mValue = SkipFEPlayerPerformance;
    const VehicleParams params(0, attributes, direction, position, &ride, cache,
                               SkipFEPlayerPerformance >= 0.0f ? &match : nullptr, 0);
    ISimable* car = UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
    if (car == nullptr) {
        OSReport("quick game: player car %s not built\n", name);
        return;
    }
    std::string lists;
    for (unsigned list = 0; list < kVehicleListCount; ++list)
        for (IVehicle* v : IVehicle::GetList(eVehicleList(list)))
            if (v->GetSimable() == car) lists += (lists.empty() ? "" : ", ") + std::to_string(list);
    OSReport("quick game: player car %s built, in vehicle lists %s\n", name, lists.c_str());
    if (index == 0) CreateOpponents(attributes, ride, cache, position, direction);
    Sim::IEntity* entity = player != nullptr ? UCOM::QueryInterface<Sim::IEntity>(player) : nullptr;
    if (entity == nullptr || !entity->Attach(car)) return;
    const UMath::Vector3& at = car->GetPosition();
    OSReport("quick game: player %d drives %s at (%.2f, %.2f, %.2f)\n", index, name, at.x, at.y, at.z);
    ReportPlayerSetup(*player, index);
}

// A car for each local player (SkipFEPlayerCar, then SkipFEPlayer2Car to
// SkipFEPlayer4Car); a start without a local player still builds the first.
void CreateCars(IVehicleCache* cache, const UMath::Vector3& start, const UMath::Vector3& direction) {
    // Only a development start makes its own cars; others bring theirs.
    if (SkipFE == 0 || !SkipFECreatePlayerCar) return;
    IPlayer* players[kMaxPlayerCars] = {};
    int count = 0;
    for (IPlayer* p : IPlayer::GetList(PLAYER_LOCAL))
        if (count < kMaxPlayerCars) players[count++] = p;
    for (int i = 0; i < (count > 0 ? count : 1); ++i) CreatePlayerCar(i, players[i], cache, start, direction);
}

// The next debug-selectable car, built where the player's car is.
ISimable* CreateSelectedCar(u32 key, const UMath::Vector3& forward, const UMath::Vector3& position,
                            IVehicleCache* cache, const RideInfo* ride, const Physics::Info::PerformanceMatching* match) {
    const Attrib::Gen::pvehicle attributes(key, 0);
    if (!attributes.IsValid()) return nullptr;
    const VehicleParams params(0, attributes, forward, position, ride, cache, match, kVehicleParamOnGround);
    return UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32("PVehicle"), params.mHeader);
}

// A cinematic's own car: the stock build of its type, dressed as the preset
// ride it came from, and as the front-end preset skin the scene names for it.
// With neither there is no ride, and the car is built as its record stands.
const RideInfo* MakeSceneCarRide(u32 vehicleKey, u32 presetKey, u32 skinKey) {
    const int type = CarTypeOf(vehicleKey);
    const PresetSkin* skin = skinKey != 0 ? FindFEPresetSkin(skinKey) : nullptr;
    if (type < 0 || (presetKey == 0 && skin == nullptr)) return nullptr;
    RideInfo* ride = new RideInfo(type, 0, 0, 0, nullptr);
    ride->SetStockParts();
    if (presetKey != 0) ride->FillWithPreset(Attrib::Gen::presetride(presetKey, 0));
    if (skin != nullptr) {
        ride->SetStockParts();
        ride->FillWithPreset(skin);
    }
    return ride;
}

void ReleaseSceneCarRide(const RideInfo* ride) { delete ride; }

const bool sVehicleLinksInstalled = [] {
    DebugVehicleSelection::sCreateCar = &CreateSelectedCar;
    PVehicle::SetResourceOps(&kOps);
    PVehicle::sJumpCut = &JumpCut;
    PVehicle::sWriteRide = &WriteRide;
    PVehicle::sSkipFE = &SkipFE;
    QuickGame::sCreateCars = &CreateCars;
    gNISRuntimeHooks.mSceneCarRide = &MakeSceneCarRide;
    gNISRuntimeHooks.mReleaseRide = &ReleaseSceneCarRide;
    return true;
}();

} // namespace
