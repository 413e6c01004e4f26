// The cars' names as the front end's lists and the career's car table show
// them: a car record's short name is the language string "CARNAME_<model>_SHORT"
// of its vehicle's model, its full name "CARNAME_<maker>_<entry>" of its
// front-end entry, where the string table has one.
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "save/save_game_calls.h"
#include "sim/attrib/attrib.h"

namespace {

constexpr u32 kCarTextModelKey = Attrib::StringHash32("MODEL");
constexpr u32 kFallbackCarName = 0x881F8EFA; // a car whose model has no name of its own

u32 CarShortNameHash(const FECarRecord& car) {
    const Attrib::Collection* vehicle = Attrib::FindCollection(Attrib::Gen::kPVehicleClass, car.mVehicleKey);
    if (vehicle == nullptr) return kFallbackCarName;
    const Attrib::Instance in(vehicle);
    const auto* model = static_cast<const Attrib::StringKey*>(in.GetAttributePointer(kCarTextModelKey, 0));
    char label[129];
    FE::String::LocSNPrintf(label, sizeof label, "CARNAME_{0:s}_SHORT",
                            {FE::String::LocArg::Text(model && model->GetString() ? model->GetString() : "")});
    const u32 hash = FEHashUpper(label);
    return Localize::DoesStringExist(hash) ? hash : kFallbackCarName;
}

// A car's full name: the string "CARNAME_<maker>_<entry>" of its front-end
// entry's maker and name, where the table has one. A car of no maker has none.
u32 CarNameHash(const FECarRecord& car) {
    const u32 feKey = car.GetFEKey();
    const char* maker = FECarRecord::GetManufacturerName(feKey);
    if (*maker == '\0') return kFallbackCarName;
    char label[129];
    FE::String::LocSNPrintf(label, sizeof label, "CARNAME_{0:s}_{1:s}",
                            {FE::String::LocArg::Text(maker), FE::String::LocArg::Text(FECarRecord::GetEntryName(feKey))});
    const u32 hash = FEHashUpper(label);
    return Localize::DoesStringExist(hash) ? hash : kFallbackCarName;
}

// No manufacturer logos are looked up yet: the table keeps none.
bool CarNameAndLogo(u32 handle, u32& nameHash, u32& logoHash) {
    const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(handle);
    if (car == nullptr || car->IsFree()) return false;
    nameHash = CarShortNameHash(*car);
    logoHash = 0;
    return true;
}

const bool sCarTextCallsInstalled = [] {
    DALVehicleCommands::gCarTextCalls.mNameHash = &CarNameHash;
    DALVehicleCommands::gCarTextCalls.mShortNameHash = &CarShortNameHash;
    gSaveCarCalls.mCarNameAndLogo = &CarNameAndLogo;
    return true;
}();

} // namespace
