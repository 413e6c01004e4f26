// Development aids the world services every frame: swapping the local
// player's car for the next debug-selectable car type in place, and saving
// the player car's place to, or jumping it back to, a hot position.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/iface/vehicle_cache.h"
#include "world/track/hot_positions.h"

#include <vector>

class ISimable;
class RideInfo;
namespace Physics::Info {
struct PerformanceMatching;
}

// Debug settings a tweak tool or a developer sets at run time.
extern u8 ChangePlayerVehicle; // request to switch to the next selectable car
extern s32 SaveHotPosition;    // slot 1-5 to save (above 5: slot 5), 0 none; negative ignored
extern s32 JumpToHotPosition;  // slot to jump to, 0 none; negative ignored

// The pvehicle flag marking a car type as selectable for debugging.
inline constexpr u32 kDebugSelectableKey = 0xF099B6ACu;

class DebugVehicleSelection : public IVehicleCache {
public:
    static void Init();
    static void Service();
    static DebugVehicleSelection* mThis;
    static u8 mOnOff; // 1 while the selection exists

    // Builds a player car of a pvehicle collection where the old one is
    // (forward, position in simulation space); installed by the game, whose
    // car record sits above the world. Null when not installed or refused.
    static inline ISimable* (*sCreateCar)(u32 key, const UMath::Vector3& forward, const UMath::Vector3& position,
                                         IVehicleCache* cache, const RideInfo* ride,
                                         const Physics::Info::PerformanceMatching* match) = nullptr;

    void InitSelectionList();
    bool SwitchPlayerVehicle(u32 key, const RideInfo* ride, const Physics::Info::PerformanceMatching* match);
    const std::vector<u32>& GetList() const { return mList; }
    int GetIndex() const { return mIndex; }

    const char* GetCacheName() const override { return "DebugVehicleSelection"; }
    int OnQueryVehicleCache(const IVehicle*, const IVehicleCache*) const override { return 1; }
    void OnRemovedVehicleCache(const IVehicle*) override {}

private:
    int mIndex = 0;
    std::vector<u32> mList; // pvehicle collection keys, in the class's order
};

namespace DebugWorld {
void Init();
void Service();
void OnDebugDraw();
void HandleSaveHotPosition();
void HandleJumpToHotPosition();
// The file of the loaded track; false when no track (or a bad region name) is loaded.
bool HotPositionFile(std::string& out);
// Puts p into slot (clamped to 1..5) of the n entries read; the count to write.
int PlaceHotPosition(SavedHotPosition (&entries)[kMaxHotPositions], int n, int slot, const SavedHotPosition& p);
} // namespace DebugWorld
