// The three ways a grid slot is found: a forced start marker, the road grid
// behind a marker and the fixed grid behind the race's start.
#include "gameplay/objects/start_grid.h"

#include "gameplay/objects/characters.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "world/roads/road_nav.h"

namespace {

// The slot's side: -1 for even slots, +1 for odd ones.
float SideSign(int slot) { return float(2 * (slot % 2) - 1); }

// (0, 1, 0) x d.
UMath::Vector3 SideOf(const UMath::Vector3& d) { return UMath::Vector3{d.z, 0.0f, -d.x}; }

} // namespace

// The order is the priority: || stops at the first way that succeeds, and a failed way has written
// nothing, so the next starts with the caller's values intact. The forced marker does not depend
// on grid, and with a null grid GetNav fails and GetDefault turns to the race.
bool GStartGrid::GetGrid(int slot, UMath::Vector3& position, UMath::Vector3& direction, GRuntimeInstance* grid) {
    return GetForced(slot, position, direction) || GetNav(slot, position, direction, grid) ||
           GetDefault(slot, position, direction, grid);
}

// The slot doubles as the racer's index, so a slot past the racer count has no forced marker.
bool GStartGrid::GetForced(int slot, UMath::Vector3& position, UMath::Vector3& direction) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (rs == nullptr || slot < 0 || slot >= rs->GetRacerCount()) return false;
    const GRacerInfo* racer = rs->GetRacerInfo(slot);
    const GCharacter* character = racer != nullptr ? racer->GetCharacter() : nullptr;
    if (character == nullptr) return false;
    const u32 marker = character->Value<u32>(kForceStartPositionKey);
    if (marker == 0) return false;
    // Read from the marker's collection, so a marker without a live instance still places the car.
    const Attrib::Gen::gameplay collection(Attrib::Key(marker), 0);
    // A key that names no collection is no error: GetGrid goes on to the road grid.
    if (!collection.IsValid()) return false;
    GetGameplayPlacement(collection, position, direction);
    return true;
}

bool GStartGrid::GetNav(int slot, UMath::Vector3& position, UMath::Vector3& direction, GRuntimeInstance* grid) {
    // Locals, so that a failure after the position was read leaves the caller's outputs untouched.
    UMath::Vector3 at, facing;
    if (slot < 0 || grid == nullptr || !grid->GetPosition(at) || !grid->GetDirection(facing)) return false;
    // The navigator faces away from the grid's direction, so moving it forward leads back behind
    // the marker.
    const UMath::Vector3 back{-facing.x, -facing.y, -facing.z};
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    nav.InitAtPoint(at, back, false, 1.0f);
    if (!nav.fValid) return false;
    // Slot 0 stays at the marker's road position; slot 4 goes 4 x 4 = 16 m back.
    if (slot > 0) nav.IncNavPosition(kRoadSlotSpacing * float(slot), back, 0.0f, false);
    // Taken after the move and turned round again, so the car faces along the road at its own
    // slot, not at the marker.
    const UMath::Vector3 forward{-nav.fForwardVector.x, -nav.fForwardVector.y, -nav.fForwardVector.z};
    const float lateral = kRoadSideOffset * SideSign(slot);
    // Facing (0, 0, 1) gives the side (1, 0, 0), so slot 0 lands 3 m towards -x and slot 1 3 m
    // towards +x.
    const UMath::Vector3 side = SideOf(forward);
    direction = forward;
    position = UMath::Vector3{nav.fPosition.x + side.x * lateral, nav.fPosition.y + side.y * lateral,
                              nav.fPosition.z + side.z * lateral};
    return true;
}

bool GStartGrid::GetDefault(int slot, UMath::Vector3& position, UMath::Vector3& direction, GRuntimeInstance* grid) {
    if (slot < 0) return false;
    UMath::Vector3 p{0.0f, 0.0f, 0.0f}, d{0.0f, 0.0f, 1.0f};
    // If only the position could be read, the race's start below replaces both values, so the two
    // never mix.
    bool found = grid != nullptr && grid->GetPosition(p) && grid->GetDirection(d);
    if (!found) {
        GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        // The startup race counts only when the race status supplies no race.
        if (race == nullptr && GRaceDatabase::mObj != nullptr) race = GRaceDatabase::mObj->GetStartupRace();
        if (race == nullptr) return false;
        race->GetStartPosition(p);
        race->GetStartDirection(d);
    }
    const UMath::Vector3 back{-d.x, -d.y, -d.z};
    const UMath::Vector3 side = SideOf(d);
    const float lateral = kFixedSideOffset * SideSign(slot);
    // The integer division puts two slots in a row: 4 and 5 both give 2, so 16 m back.
    const float distance = kFixedRowSpacing * float(slot / 2);
    // The height is the start's own, even if its direction slopes. From (-10, 2, 100) facing +z,
    // slot 5 gets x = -10 + 6 and z = 100 - 16.
    position = UMath::Vector3{p.x + lateral * side.x + distance * back.x, p.y, p.z + lateral * side.z + distance * back.z};
    direction = d;
    return true;
}
