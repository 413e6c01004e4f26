// The choices a car makes from what it is: which behaviour class each
// mechanic loads, the rigid-body flags of its driver class, the rate of its
// effects task, its vehicle lists, and which cars give way when a new one
// needs room within six cars and the car loader's pool. Kept apart from the
// car object so that each rule can be checked on its own.
#pragma once
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

namespace VehicleClass {
inline const UCrc32 CAR("CAR");
inline const UCrc32 SUBMARINE("SUBMARINE");
inline const UCrc32 CHOPPER("CHOPPER");
inline const UCrc32 BIKE("BIKE");
inline const UCrc32 BOAT("BOAT");
inline const UCrc32 SNOWMOBILE("SNOWMOBILE");
inline const UCrc32 HOVER("HOVER");
inline const UCrc32 PLANE("PLANE");
inline const UCrc32 TANK("TANK");
inline const UCrc32 TRAILER("TRAILER");
inline const UCrc32 TRAIN("TRAIN");
inline const UCrc32 TRANSPORT("TRANSPORT");
inline const UCrc32 RC("RC");
inline const UCrc32 TRACTOR("TRACTOR");
} // namespace VehicleClass

// The spawn record's flags.
inline constexpr u32 kVehicleParamSpooled = 0x01;
inline constexpr u32 kVehicleParamOnGround = 0x02;
inline constexpr u32 kVehicleParamLowRes = 0x20;
inline constexpr u32 kVehicleParamUnmanaged = 0x80;

namespace PVehicleRules {

// Everything the signature choice looks at besides the mechanic.
struct SignatureContext {
    const Attrib::Gen::pvehicle* mAttributes = nullptr; // the car's own signatures; null: none
    int mDriverClass = 0;
    UCrc32 mVehicleClass;
    bool mUnmanaged = false;
    bool mSoundEnabled = true;
    bool mAnimating = false;
    bool mHasPlayer = false;
    // An override for the mechanic, when the car holds one.
    bool mHasOverride = false;
    UCrc32 mOverride;
};

UCrc32 LookupBehaviorSignature(const SignatureContext& context, const UCrc32& mechanic);
// The AI table: first row of the driver class whose vehicle class is the
// car's or any; "AIVehicleEmpty" when none.
UCrc32 AIBehaviorFor(int driverClass, const UCrc32& vehicleClass);

// eventAllowsCollisions: data-access integer 3038 (0 when the event keeps
// cars from colliding).
u32 RigidBodyFlags(int driverClass, bool eventAllowsCollisions);
inline constexpr int kEventCollisionsDataId = 3038;
float EffectsTaskRate(int driverClass);

// Lists 1..11 a car of this driver class, physics mode and vehicle class joins.
unsigned ListMask(int driverClass, bool active, const UCrc32& vehicleClass);
inline constexpr unsigned kVehicleListCapacity = 6;
inline constexpr unsigned kVehicleLists = 12;

} // namespace PVehicleRules

// A car's claim on the car loader's pool.
struct VehicleResource {
    static constexpr u32 kValid = 0x1;
    static constexpr u32 kSpooled = 0x2;
    static constexpr u32 kSkinned = 0x4;
    static constexpr u32 kLowRes = 0x8;

    int mType = 0;
    u32 mCost = 0;
    u32 mFlags = 0; // an unmanaged car's record: type 0, cost 0, no flags

    bool IsValid() const { return (mFlags & kValid) != 0; }
    bool IsSkinned() const { return (mFlags & kSkinned) != 0; }
};

namespace PVehicleRoom {

inline constexpr unsigned kMaxCars = 6;

// One live car while room is made.
struct ManageNode {
    void* mCar = nullptr;
    VehicleResource mResource;
    int mRemovable = 1;
    unsigned mCount = 0;
};

using ShareFn = bool (*)(int carType);

// Steps of room-making after the caches were asked (nodes[i].mRemovable set):
// keeps a node per requested type, keeps whole types under a pool shortfall,
// then takes removable nodes until both shortfalls are met. True with the
// taken nodes in taken[0..*takenCount); false when the cars cannot be found,
// and then nothing is to be removed.
bool ChooseRemovals(ManageNode* nodes, unsigned count, const VehicleResource* requested, unsigned requestedCount,
                    u32 resourceShortfall, unsigned carShortfall, ShareFn canShare, ManageNode** taken,
                    unsigned* takenCount);

bool SortByKeep(const ManageNode& a, const ManageNode& b);
bool SortRemoveResources(const ManageNode& a, const ManageNode& b);
bool SortRemoveInstances(const ManageNode& a, const ManageNode& b);

} // namespace PVehicleRoom
