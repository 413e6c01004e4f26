// The sample disc's tuning screen groups: the four "fe_tuning_sliders"
// collections, each an array of 28-byte "fe_slider" records naming a
// physics slider and the texts of its row.
#pragma once
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr uint32_t kFETuningClassCount = 1;
inline constexpr char kFESliderTypeName[] = "fe_slider";
inline constexpr uint32_t kFESliderRecordSize = 28;

// The class and the suspension, engine, drivetrain and brakes collections.
void AddSampleFETuningSliders(VaultWriter& v);

} // namespace kltools
