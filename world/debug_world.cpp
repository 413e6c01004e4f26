// Debug car switching and hot positions, serviced with the world.
#include "world/debug_world.h"

#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "sim/attrib/database.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/entity.h"
#include "sim/sim/sim_system.h"
#include "world/track_info_format.h"

#include <algorithm>
#include <cmath>

u8 ChangePlayerVehicle = 0;
s32 SaveHotPosition = 0;
s32 JumpToHotPosition = 0;

DebugVehicleSelection* DebugVehicleSelection::mThis = nullptr;
u8 DebugVehicleSelection::mOnOff = 0;

namespace {

constexpr u32 kPVehicleClass = 0x4A97EC8Fu;

IVehicle* FirstPlayerCar() {
    const auto& list = IVehicle::GetList(VEHICLE_PLAYERS);
    return list.empty() ? nullptr : list.front();
}

} // namespace

// The selection is a function-local static, so calling this again keeps the same object with its
// list and index.
void DebugVehicleSelection::Init() {
    static DebugVehicleSelection sSelection;
    mThis = &sSelection;
    mOnOff = 1;
}

// Builds the list afresh, and leaves it empty without a database or class. mIndex is not reset;
// the modulo in Service brings it back into range.
void DebugVehicleSelection::InitSelectionList() {
    mList.clear();
    mList.reserve(32);
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db != nullptr ? db->GetClass(kPVehicleClass) : nullptr;
    if (cls == nullptr) return;
    // Key 0 ends the walk, so it can never be a list entry.
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Instance car(cls->GetCollection(k));
        // A car's private run-time copy carries its type's flag but is no type of its own.
        if (car.IsDynamic()) continue;
        // A missing flag and a flag of 0 both leave the car type out.
        const void* flag = car.GetAttributePointer(kDebugSelectableKey, 0);
        if (flag != nullptr && *static_cast<const u8*>(flag) != 0) mList.push_back(k);
    }
}

// Until the new car exists every failure returns false with the old car untouched. The old car's
// transform must be read while it is still there.
bool DebugVehicleSelection::SwitchPlayerVehicle(u32 key, const RideInfo* ride,
                                                const Physics::Info::PerformanceMatching* match) {
    const auto& players = IPlayer::GetList(PLAYER_LOCAL);
    IPlayer* player = players.empty() ? nullptr : players.front();
    ISimable* old = player != nullptr ? player->GetSimable() : nullptr;
    if (old == nullptr || sCreateCar == nullptr) return false;
    UMath::Matrix4 m;
    old->GetTransform(m);
    // Row 2 of the simulation matrix is forward and row 3 the position.
    const UMath::Vector3 forward{m[2].x, m[2].y, m[2].z}, position{m[3].x, m[3].y, m[3].z};
    ISimable* car = sCreateCar(key, forward, position, this, ride, match);
    if (car == nullptr) return false;
    if (Sim::IEntity* entity = UCOM::QueryInterface<Sim::IEntity>(player)) entity->Attach(car);
    // Done last, once the replacement has been made and attached.
    old->Kill();
    return true;
}

void DebugVehicleSelection::Service() {
    if (mThis == nullptr || !ChangePlayerVehicle) return;
    // Cleared before anything can fail, so a switch that is refused is not tried again every
    // frame.
    ChangePlayerVehicle = 0;
    DebugVehicleSelection& s = *mThis;
    if (s.mList.empty()) s.InitSelectionList();
    // No car type is selectable: the request is dropped.
    if (s.mList.empty()) return;
    // Steps first and then uses the index: with three entries, successive requests pick 1, 2, 0.
    // The list must not be empty here, or the modulo would divide by zero.
    s.mIndex = (s.mIndex + 1) % int(s.mList.size());
    s.SwitchPlayerVehicle(s.mList[size_t(s.mIndex)], nullptr, nullptr);
}

namespace DebugWorld {

void Init() {}
void OnDebugDraw() {}

void Service() {
    // Saving runs before jumping, so when both are requested in one frame the place saved is the
    // one before the jump.
    HandleSaveHotPosition();
    HandleJumpToHotPosition();
}

bool HotPositionFile(std::string& out) {
    const TrackInfo* info = TrackInfo::LoadedTrackInfo;
    return info != nullptr && info->GetRegionNameLength() >= 0 && HotPositionFileName(info->GetRegionName(), out);
}

int PlaceHotPosition(SavedHotPosition (&entries)[kMaxHotPositions], int n, int slot, const SavedHotPosition& p) {
    slot = std::clamp(slot, 1, kMaxHotPositions);
    entries[slot - 1] = p;
    // The count grows to reach the slot: one entry and slot 3 give 3. Entry 2 is then written as
    // it stands in the array, so the caller must have it cleared.
    return std::max(n, slot);
}

void HandleSaveHotPosition() {
    if (SaveHotPosition == 0) return;
    // A negative slot names no entry: dropped, never entry -1.
    if (SaveHotPosition < 0) {
        SaveHotPosition = 0;
        return;
    }
    IVehicle* car = FirstPlayerCar();
    const ICollisionBody* body = car != nullptr ? UCOM::QueryInterface<ICollisionBody>(car) : nullptr;
    if (body == nullptr) return; // kept until there is a car to save
    const int slot = SaveHotPosition;
    // The request is taken before the file steps, so a missing track drops it instead of repeating
    // it each frame.
    SaveHotPosition = 0;
    std::string file;
    if (!HotPositionFile(file)) return;
    SavedHotPosition entries[kMaxHotPositions];
    // The script is written back as a whole, so the slots already in it have to be read first.
    const int n = ReadHotPositionScript(file.c_str(), entries, kMaxHotPositions);
    const UMath::Vector3& f = body->GetForwardVector();
    const UMath::Vector3& at = car->GetPosition();
    bVector3 forward, position;
    CoordSys::SimToRender(forward, bVector3(f.x, f.y, f.z));
    CoordSys::SimToRender(position, bVector3(at.x, at.y, at.z));
    SavedHotPosition p;
    p.x = position.x, p.y = position.y, p.z = position.z;
    // The heading is a 16-bit angle in the render ground plane, 65536 to a full turn and 0 along
    // render x. Any pitch of the car is lost.
    p.mHeading = bATan(forward.x, forward.y);
    p.mSpeed = car->GetRired();
    SaveHotPositionScript(file.c_str(), entries, PlaceHotPosition(entries, n, slot, p));
}

void HandleJumpToHotPosition() {
    if (JumpToHotPosition == 0) return;
    if (JumpToHotPosition < 0) {
        JumpToHotPosition = 0;
        return;
    }
    IVehicle* car = FirstPlayerCar();
    if (car == nullptr) return; // kept until there is a car to move
    const int slot = JumpToHotPosition;
    JumpToHotPosition = 0;
    std::string file;
    if (!HotPositionFile(file)) return;
    SavedHotPosition entries[kMaxHotPositions];
    const int n = ReadHotPositionScript(file.c_str(), entries, kMaxHotPositions);
    // Slots are not clamped as they are for saving. Since n is at most 5, this also keeps the
    // index below in range: slot 7 saves to slot 5 but jumps nowhere.
    if (slot > n) return;
    const SavedHotPosition& e = entries[slot - 1];
    bVector3 position, direction;
    CoordSys::RenderToSim(position, bVector3(e.x, e.y, e.z));
    // Turns the stored angle into radians: 0x4000 is 16384 / 65536 of a turn, a quarter, which
    // points along render y.
    const float h = float(e.mHeading) * (2.0f * 3.14159265f / 65536.0f);
    CoordSys::RenderToSim(direction, bVector3(std::cos(h), std::sin(h), 0.0f));
    const UMath::Vector3 at{position.x, position.y, position.z}, dir{direction.x, direction.y, direction.z};
    car->SetVehicleOnGround(at, dir, true);
    Sim::SetStream(at, true);
    car->SetRired(e.mSpeed);
}

} // namespace DebugWorld
