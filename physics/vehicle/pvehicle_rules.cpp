/*
 * Maps a car's driver class, vehicle class and situation to behaviour names, flag words and list
 * masks, and picks which live cars to remove when room is short. LookupBehaviorSignature runs
 * through ordered rules where the first match decides, and hands the AI mechanic to AIBehaviorFor.
 * ChooseRemovals sorts pointers to the caller's nodes with the three Sort orderings: once to
 * settle who must stay, then to take cars for the pool, then for the car count. The code keeps no
 * state between calls; results depend on the arguments and constant tables, and ChooseRemovals
 * also writes mRemovable and mCount into the nodes it is given.
 */
#include "physics/vehicle/pvehicle_rules.h"

#include "physics/behavior.h"

namespace PVehicleRules {
namespace {

struct AIRow {
    int mDriverClass;
    const UCrc32* mVehicleClass; // null: any
    const char* mSignature;
};

// Searched from the top, so a row with a vehicle class must stand before the any-class row of the
// same driver class: moved below "AIVehicleCopCar", the CHOPPER row would never be reached. The
// first row also supplies the fallback of AIBehaviorFor, so it has to stay an "AIVehicleEmpty"
// row.
const AIRow kAIBehaviors[] = {
    {4, nullptr, "AIVehicleEmpty"},   {9, nullptr, "AIVehicleEmpty"},
    {5, nullptr, "AIVehicleEmpty"},   {3, nullptr, "AIVehicleRacecar"},
    {1, nullptr, "AIVehicleTraffic"}, {2, &VehicleClass::CHOPPER, "AIVehicleHelicopter"},
    {2, nullptr, "AIVehicleCopCar"},  {0, nullptr, "AIVehicleHuman"},
    {8, nullptr, "AIVehicleGhost"},   {6, nullptr, "AIVehicleHuman"},
    {7, nullptr, "AIVehicleGhost"},
};

} // namespace

UCrc32 AIBehaviorFor(int driverClass, const UCrc32& vehicleClass) {
    for (const AIRow& row : kAIBehaviors) {
        if (row.mDriverClass != driverClass) continue;
        if (row.mVehicleClass == nullptr || *row.mVehicleClass == vehicleClass) return UCrc32(row.mSignature);
    }
    // Reached by driver classes without a row, such as 10 or -1.
    return UCrc32(kAIBehaviors[0].mSignature);
}

// The order of the rules is the behaviour: each return hides all rules below it. kNull means that
// the mechanic gets no signature.
UCrc32 LookupBehaviorSignature(const SignatureContext& c, const UCrc32& mechanic) {
    // Stands before the override, so an unmanaged car gets none of these four even when it holds
    // an override for one.
    if (c.mUnmanaged && (mechanic == BEHAVIOR_MECHANIC_AUDIO || mechanic == BEHAVIOR_MECHANIC_DRAW ||
                         mechanic == BEHAVIOR_MECHANIC_EFFECTS || mechanic == BEHAVIOR_MECHANIC_DAMAGE))
        return UCrc32::kNull;
    if (mechanic == BEHAVIOR_MECHANIC_AUDIO && (!c.mSoundEnabled || c.mDriverClass == 8)) return UCrc32::kNull;
    if (c.mHasOverride) return c.mOverride;
    // Comes before the driver class rules: an animating CAR of class 8 gets "ChassisSpline" here
    // and not "ChassisHuman". A chopper passes through to the rules below, except for the reset
    // mechanic, which is null for both.
    if (c.mAnimating) {
        const bool chopper = c.mVehicleClass == VehicleClass::CHOPPER;
        // A cinematic moves its cars through the spline chassis, which takes the
        // scene's placements and its car events (burnout, locked brakes, tilt).
        if (!chopper && mechanic == BEHAVIOR_MECHANIC_SUSPENSION) return UCrc32("ChassisSpline");
        if (!chopper && mechanic == BEHAVIOR_MECHANIC_ENGINE) return UCrc32("Engine");
        if (mechanic == BEHAVIOR_MECHANIC_RESET) return UCrc32::kNull;
    }
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY && c.mDriverClass == 8) return UCrc32("RBGhost");
    const bool car = c.mVehicleClass == VehicleClass::CAR;
    // Classes 0, 1, 2 and 9 fall through to the car's own attributes, as does a vehicle that is
    // not a CAR.
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION && car && c.mDriverClass >= 3 && c.mDriverClass <= 8)
        return UCrc32("ChassisHuman");
    if (mechanic == BEHAVIOR_MECHANIC_DAMAGEPHYSICS && car) return UCrc32("DamagePhysics");
    if (mechanic == BEHAVIOR_MECHANIC_AI) return AIBehaviorFor(c.mDriverClass, c.mVehicleClass);
    if (mechanic == BEHAVIOR_MECHANIC_EFFECTS && (c.mDriverClass == 0 || c.mHasPlayer))
        return UCrc32("EffectsPlayer");
    // What no rule has decided is left to the attributes; without them the answer is null.
    if (c.mAttributes == nullptr) return UCrc32::kNull;
    return c.mAttributes->MechanicSignature(mechanic.GetValue());
}

// Class 2 without event collisions gives 0xC0 | 0x20 = 0xE0; class 3 gives just 0x20.
u32 RigidBodyFlags(int driverClass, bool eventAllowsCollisions) {
    u32 flags = 0;
    switch (driverClass) {
    case 0:
    case 3:
    case 6:
    case 7: flags = 0; break;
    case 2: flags = 0xC0; break;
    default: flags = 0x40; break; // 1, 4, 5, 8 and above (and a negative class, which no table lists)
    }
    if (!eventAllowsCollisions) flags |= 0x20;
    return flags;
}

float EffectsTaskRate(int driverClass) {
    if (driverClass == 0) return 1.0f;
    if (driverClass == 1) return 0.25f;
    return 0.5f;
}

// Bit n stands for list n, and bit 0 stays clear because the lists start at 1. An inactive CAR of
// class 3 joins 2, 3, 6 and 8, which is 0x14C; an active one of class 4 joins none and gets 0.
unsigned ListMask(int d, bool active, const UCrc32& vehicleClass) {
    unsigned mask = 0;
    auto join = [&mask](unsigned list) { mask |= 1u << list; };
    if (d == 0 || d == 6) join(1);
    if (d == 1 || d == 2 || d == 3) join(2);
    if (d == 3) join(3);
    if (d == 2) join(4);
    if (d == 1) join(5);
    if (d == 0 || d == 3 || d == 6 || d == 7) {
        join(6);
        // Only these four driver classes reach list 10 when active, while list 8 below takes an
        // inactive car of whatever class.
        if (active) join(10);
    }
    if (d == 6 || d == 7) join(7);
    if (!active) join(8);
    if (vehicleClass == VehicleClass::TRAILER) join(9);
    if (d == 8) join(11);
    return mask;
}

} // namespace PVehicleRules

namespace PVehicleRoom {
namespace {

// Nodes of one type compare equal whatever their costs, so the orderings are
// not strict weak orders; a stable insertion sort over at most six nodes
// keeps such nodes in their earlier order instead.
template <class Less>
void StableSort(ManageNode** v, unsigned n, Less less) {
    for (unsigned i = 1; i < n; ++i) {
        ManageNode* x = v[i];
        unsigned j = i;
        // Stops at the first node that x does not strictly precede, which is what keeps equal
        // nodes in order.
        while (j > 0 && less(*x, *v[j - 1])) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
}

} // namespace

// Groups nodes by type and puts those that must stay at the front of each group. ChooseRemovals
// relies on both: it looks only at a group's first node.
bool SortByKeep(const ManageNode& a, const ManageNode& b) {
    if (a.mResource.mType != b.mResource.mType) return a.mResource.mType < b.mResource.mType;
    return a.mRemovable == 0 && b.mRemovable != 0;
}

// For the pool: types with fewer removable cars go first, then the dearer, then the lower type
// number.
bool SortRemoveResources(const ManageNode& a, const ManageNode& b) {
    if (a.mResource.mType == b.mResource.mType) return false;
    if (a.mCount != b.mCount) return a.mCount < b.mCount;
    if (a.mResource.mCost != b.mResource.mCost) return a.mResource.mCost > b.mResource.mCost;
    return a.mResource.mType < b.mResource.mType;
}

// For the car count: the most numerous type goes first, so that variety is lost last.
bool SortRemoveInstances(const ManageNode& a, const ManageNode& b) {
    if (a.mResource.mType == b.mResource.mType) return false;
    if (a.mCount != b.mCount) return a.mCount > b.mCount;
    if (a.mResource.mCost != b.mResource.mCost) return a.mResource.mCost > b.mResource.mCost;
    return a.mResource.mType < b.mResource.mType;
}

// The caller provides room in taken for up to kMaxCars pointers, which point into nodes. The count
// is zeroed first, so each false return reports no cars; taken itself is written only on success.
bool ChooseRemovals(ManageNode* nodes, unsigned count, const VehicleResource* requested, unsigned requestedCount,
                    u32 resourceShortfall, unsigned carShortfall, ShareFn, ManageNode** taken,
                    unsigned* takenCount) {
    *takenCount = 0;
    if (count > kMaxCars) count = kMaxCars;
    ManageNode* order[kMaxCars];
    for (unsigned i = 0; i < count; ++i) order[i] = &nodes[i];
    StableSort(order, count, SortByKeep);

    // If a cache has already refused a car of the requested type, that one sorts first and serves
    // as the kept car, so no second one is held back.
    for (unsigned r = 0; r < requestedCount; ++r) {
        for (unsigned i = 0; i < count; ++i) {
            if (order[i]->mResource.mType == requested[r].mType) {
                order[i]->mRemovable = 0;
                break;
            }
        }
    }
    if (resourceShortfall > 0) {
        // Removing some but not all cars of a type frees nothing.
        for (unsigned i = 0; i < count;) {
            unsigned end = i + 1;
            while (end < count && order[end]->mResource.mType == order[i]->mResource.mType) ++end;
            // Checking the first node is enough, since a car that must stay leads its group.
            if (order[i]->mRemovable == 0)
                for (unsigned k = i; k < end; ++k) order[k]->mRemovable = 0;
            i = end;
        }
    }

    ManageNode* left[kMaxCars];
    unsigned leftCount = 0;
    for (unsigned i = 0; i < count; ++i)
        if (order[i]->mRemovable != 0) left[leftCount++] = order[i];
    if (leftCount == 0) return false;
    // Counts removable cars only. The counts are not lowered while cars are chosen: with types 1,
    // 1, 1, 2 and two cars short, both come from type 1.
    for (unsigned i = 0; i < leftCount; ++i) {
        left[i]->mCount = 0;
        for (unsigned k = 0; k < leftCount; ++k)
            if (left[k]->mResource.mType == left[i]->mResource.mType) ++left[i]->mCount;
    }

    ManageNode* chosen[kMaxCars];
    unsigned chosenCount = 0;
    bool isTaken[kMaxCars] = {};
    if (resourceShortfall > 0) {
        StableSort(left, leftCount, SortRemoveResources);
        // 64 bits wide, so the sum of up to six 32-bit costs cannot wrap.
        u64 freed = 0;
        bool open = false;
        int openType = 0;
        u32 openCost = 0;
        for (unsigned i = 0; i < leftCount; ++i) {
            // A type's cost is added once, when its run of nodes ends, and the shortfall is tested
            // only there, so a run is not cut in half. With costs 100 (type 7), 400, 400 (type 5)
            // and a shortfall of 350, 100 is too little, both cars of type 5 follow, and freed
            // ends at 500.
            if (open && left[i]->mResource.mType != openType) {
                freed += openCost;
                open = false;
                if (freed >= resourceShortfall) break;
            }
            isTaken[i] = true;
            chosen[chosenCount++] = left[i];
            if (!open) {
                open = true;
                openType = left[i]->mResource.mType;
                openCost = left[i]->mResource.mCost;
            }
        }
        // The last run has no following type to close it.
        if (open) freed += openCost;
        if (freed < resourceShortfall) return false;
    }
    // Cars taken for the pool count towards the car shortfall too; only the remainder is drawn
    // from the rest.
    if (chosenCount < carShortfall) {
        ManageNode* rest[kMaxCars];
        unsigned restCount = 0;
        for (unsigned i = 0; i < leftCount; ++i)
            if (!isTaken[i]) rest[restCount++] = left[i];
        StableSort(rest, restCount, SortRemoveInstances);
        for (unsigned i = 0; i < restCount && chosenCount < carShortfall; ++i) chosen[chosenCount++] = rest[i];
        if (chosenCount < carShortfall) return false;
    }
    for (unsigned i = 0; i < chosenCount; ++i) taken[i] = chosen[i];
    *takenCount = chosenCount;
    return true;
}

} // namespace PVehicleRoom
