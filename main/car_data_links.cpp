// What the car records ask the data layer: whether the career has unlocked a
// car and whether every king is beaten, answered by the data access manager.
#include "data/dal_manager.h"
#include "save/cardb/car_records.h"

namespace {

const bool sCarDataHookInstalled = [] {
    CarDB::SetDataHook([](int id, int& value, int a1) { return gTheDALManager.GetInt(id, value, a1) != 0; });
    return true;
}();

} // namespace
