// The type keys the attribute writers tag their definitions and entries with:
// the hash of the type's name as the game's database spells it.
#pragma once

#include "foundation/base/name_hash.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kRefType = stringhash32("Attrib::RefSpec");
inline constexpr uint32_t kTextType = stringhash32("char*");
inline constexpr uint32_t kIntType = stringhash32("int");
inline constexpr uint32_t kBoolType = stringhash32("bool");
inline constexpr uint32_t kFloatType = stringhash32("float");

} // namespace kltools
