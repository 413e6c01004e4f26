// The tuning of events and computer-car matching written as the runtime reads
// it: the performancematch and results classes, each with its "default"
// collection. The database must list the types "float" and "int".
#pragma once
#include "gameplay/opponents/event_tuning_format.h"
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr unsigned kEventTuningClassCount = 2;
void AddEventTuning(VaultWriter& v, const GPerformanceMatchTuning& match, const GEventResultsTuning& results);

} // namespace kltools
