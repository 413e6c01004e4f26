// The physics cars' view of the car loader and of the race: what a car type
// costs in the car pool, and the quick race's player car.
#include "audio/game_audio.h"
#include "cars/data/car_info_format.h"
#include "cars/data/car_part_db.h"
#include "cars/loading/car_loader.h"
#include "foundation/base/setting_registry.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "physics/vehicle/pvehicle.h"
#include "platform/os_report.h"
#include "sim/attrib/attrib.h"

#include <cctype>
#include <string>

bool SkipFECreatePlayerCar = true;

namespace {

SettingRegistration sCreatePlayerCar("SkipFECreatePlayerCar", SkipFECreatePlayerCar);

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
    return -1;
}

u32 CostOf(int type, bool player, bool split, bool lowRes) {
    const int cost = CarInfo_GetResourceCost(CarPartDB.GetCarTypeNameHash(type), player, split, lowRes);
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

// The player's car, dropped from a metre above the start until cars are
// placed on the ground.
void CreateCars(IVehicleCache* cache, const UMath::Vector3& start, const UMath::Vector3& direction) {
    if (!SkipFECreatePlayerCar) return;
    const Attrib::Gen::pvehicle attributes(CollectionKeyOf(SkipFEPlayerCar), 0);
    const UMath::Vector3 position{start.x, start.y + 1.0f, start.z};
    PVehicle::sSoundEnabled = IsSoundEnabled != 0;
    const VehicleParams params(0, attributes, direction, position, nullptr, cache, nullptr, 0);
    ISimable* car = PVehicle::Construct(params.mHeader);
    if (car == nullptr) {
        OSReport("quick game: player car %s not built\n", SkipFEPlayerCar);
        return;
    }
    std::string lists;
    for (unsigned list = 0; list < kVehicleListCount; ++list)
        for (IVehicle* v : IVehicle::GetList(eVehicleList(list)))
            if (v->GetSimable() == car) lists += (lists.empty() ? "" : ", ") + std::to_string(list);
    OSReport("quick game: player car %s built, in vehicle lists %s\n", SkipFEPlayerCar, lists.c_str());
}

const bool sInstalled = [] {
    PVehicle::SetResourceOps(&kOps);
    QuickGame::sCreateCars = &CreateCars;
    return true;
}();

} // namespace
