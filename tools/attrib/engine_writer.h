// Writes the collections a car's engine reads beside its vehicle record: the
// forced induction and the nitrous, over the runtime's layouts.
#pragma once
#include "physics/engine/engine_format.h"
#include "tools/attrib/vault_writer.h"

#include <string>

namespace kltools {

void AddEngineClasses(VaultWriter& v);
AttribCollectionSpec ForcedInductionCollectionSpec(const std::string& name, const Attrib::Gen::ForcedInductionLayout& l);
AttribCollectionSpec NosCollectionSpec(const std::string& name, const Attrib::Gen::NosLayout& l);
// The classes, zeroed "default" collections and the sample car's (named as
// the car): a small turbo (type 1) and two 3 s bottles with 2 s between them.
void AddSampleEngine(VaultWriter& v);
Attrib::Gen::ForcedInductionLayout SampleForcedInduction();
Attrib::Gen::NosLayout SampleNos();

} // namespace kltools
