// The sample engine module: a module bank whose one class plays the sample
// disc's engine tone from its embedded bank, pitched by the rpm the game
// sends as member data through a table (4,096 = the tone's own pitch at
// 3,000 rpm), with the Csis system block that offers the class.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

constexpr int16_t kEngineModuleSystem = 16;
constexpr int16_t kEngineModuleClass = 1;
constexpr const char* kEngineModuleClassName = "EngineModule";
constexpr int kEngineModuleMaxRpm = 8000; // the table's last entry; higher rpm plays at its pitch

std::vector<uint8_t> BuildEngineModuleBank();
std::vector<uint8_t> BuildEngineModuleSystem();

} // namespace kltools
