// Writes the tuning of the AI controls on the sample disc: the class
// "aicontrol" with its "default" collection holding the two steering curves.
// The sample car's steering gains sit in its vehicle collection (vehicle_writer).
#pragma once
#include "tools/attrib/vault_writer.h"

namespace kltools {

AttribClassSpec AIControlClassSpec();
void AddSampleAIControl(VaultWriter& v);

} // namespace kltools
