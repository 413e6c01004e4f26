// Reading the simulation settings. The attribute database is not part of the
// build yet; until it is, the collection counts as missing (a missing
// collection is never an error) and no simulation subsystem is named.
#include "sim/sim/sim_settings.h"

namespace Sim::Internal {

void Settings::Open() {
    mOpen = true;
    mSubSystems = nullptr;
    mNumSubSystems = 0;
}

void Settings::Release() {
    mOpen = false;
    mSubSystems = nullptr;
    mNumSubSystems = 0;
}

} // namespace Sim::Internal
