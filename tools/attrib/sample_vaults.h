// The attribute content of the sample disc and of the vault fuzz seeds: the
// "db" vault that makes the database, with the type table and a table_data
// class holding a default table and one sample table, and the rigidbodyspecs
// class with its default and the sample car's collection.
#pragma once
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr const char kSampleTableName[] = "sample_table"; // 0, 0.5, 1 over [0, 1]
// The rigidbodyspecs collection of the sample car (beside "default").
inline constexpr const char kSampleCarSpecsName[] = "samplecar";

BuiltVault BuildSampleDatabaseVault();
// The pack "GLOBAL\ATTRIBUTES.BIN": the "db" vault alone.
std::vector<uint8_t> BuildSampleAttributePack();

} // namespace kltools
