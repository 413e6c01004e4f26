// The race's result and target-time tuning written as the runtime reads it:
// the resolution class with its "default" collection and the
// target_time_overrides class with collection 0x0BADE6F6, from the runtime's
// own tuning records (the Overrides as their 28-byte records, event ids as
// texts in the data part). The database must list the types "float", "int"
// and RaceTuningKeys::kOverrideRecordTypeName (28 bytes).
#pragma once
#include "gameplay/race/race_tuning.h"
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr unsigned kRaceTuningClassCount = 2;
void AddRaceTuning(VaultWriter& v, const GResolveTuning& resolve, const GTargetTimeTuning& targets);

} // namespace kltools
