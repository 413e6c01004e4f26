// The sample disc's particle effects: the emittergroup and emitter classes
// and the smoke, dust and spark effects, through the runtime's emitter layout.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kEffectAttribClassCount = 2;
inline constexpr const char kEmitterDataClassName[] = "emitterdata";
inline constexpr const char kSampleSmokeEffect[] = "smoke";
inline constexpr const char kSampleDustEffect[] = "dust";
inline constexpr const char kSampleSparkEffect[] = "sparks";
inline constexpr const char kSampleDustBurstEffect[] = "dust_burst";
// The type list's index of "Attrib::RefSpec" in the sample database.
inline constexpr uint16_t kRefSpecTypeIndex = 3;

void AddSampleParticleEffects(VaultWriter& v);

} // namespace kltools
