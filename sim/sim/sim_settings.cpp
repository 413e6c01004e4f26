// Opening and releasing the simulation settings.
#include "sim/sim/sim_settings.h"

namespace Sim::Internal {

void Settings::Open() { mInstance.Change(Attrib::FindCollection(kSimSettingsClassKey, Attrib::kDefaultCollectionKey)); }

void Settings::Release() { mInstance.Change(static_cast<const Attrib::Collection*>(nullptr)); }

} // namespace Sim::Internal
