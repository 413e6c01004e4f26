// Writes the collections a car's engine reads beside its vehicle record: the
// forced induction and the nitrous, over the runtime's layouts.
#pragma once
#include "physics/engine/engine_format.h"
#include "tools/attrib/vault_writer.h"

#include <string>
#include <vector>

namespace kltools {

void AddEngineClasses(VaultWriter& v);
AttribCollectionSpec ForcedInductionCollectionSpec(const std::string& name, const Attrib::Gen::ForcedInductionLayout& l);
AttribCollectionSpec NosCollectionSpec(const std::string& name, const Attrib::Gen::NosLayout& l);
// window: the perfect-shift window (rpm) per forward gear, first gear first.
AttribCollectionSpec ShiftTimingCollectionSpec(const std::string& name, const Attrib::Gen::ShiftTimingLayout& l,
                                               const std::vector<float>& window);
// The classes, zeroed "default" collections and the sample car's (named as
// the car): a small turbo (type 1), two 3 s bottles with 2 s between them,
// and the drag shift timing.
void AddSampleEngine(VaultWriter& v);
Attrib::Gen::ForcedInductionLayout SampleForcedInduction();
Attrib::Gen::NosLayout SampleNos();

} // namespace kltools
