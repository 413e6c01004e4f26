// The sample disc's fe_global driver-aid records: one collection per assist
// level with a six-integer record per race mode (save/fe_global_format.h).
#pragma once
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr uint32_t kFEGlobalClassCount = 1;

// The aid levels a record gives: level 0 the most help, each further level
// less; the drift aid only in drift races (the driver-assist records' rule).
void SampleDriverAidLevels(int assistLevel, int raceMode, int32_t out[6]);
// The class and its three collections.
void AddSampleDriverAidRecords(VaultWriter& v);

} // namespace kltools
