// Writes the AI tuning classes of the sample disc: "aggression" and "mistakes",
// a "default" collection of each and one per race mode and level under the
// keys the AI opens them by.
#pragma once
#include "tools/attrib/vault_writer.h"

namespace kltools {

AttribClassSpec AggressionClassSpec();
AttribClassSpec MistakesClassSpec();
void AddSampleAggression(VaultWriter& v);

} // namespace kltools
