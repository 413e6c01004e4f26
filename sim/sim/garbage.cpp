// The garbage pass over the installed families.
#include "sim/sim/garbage.h"

namespace Sim::Internal {
namespace {

struct Family {
    GarbageCall mCollect;
    GarbageCall mSweep;
};
// Constant initialisation sets the nulls before any dynamic initialiser runs, so registration
// statics in other files may fill their slots in any order without being wiped afterwards.
constinit Family sFamilies[kGarbageFamilyCount] = {};

constexpr GarbageFamily kSweepOrder[kGarbageFamilyCount] = {kGarbageActivities, kGarbageEntities,
                                                            kGarbagePhysicsObjects, kGarbageModels};

} // namespace

void InstallGarbageFamily(GarbageFamily family, GarbageCall collect, GarbageCall sweep) {
    sFamilies[family] = Family{collect, sweep};
}

void CollectAllGarbage() {
    // A family that was never installed keeps its null calls and is skipped.
    for (const Family& f : sFamilies)
        if (f.mCollect != nullptr) f.mCollect();
}

void SweepAllGarbage() {
    for (GarbageFamily family : kSweepOrder)
        if (sFamilies[family].mSweep != nullptr) sFamilies[family].mSweep();
}

} // namespace Sim::Internal
