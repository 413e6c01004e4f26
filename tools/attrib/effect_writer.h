// The sample disc's particle effects: the emittergroup and emitter classes
// and the smoke, dust, spark and glass effects, through the runtime's emitter layout;
// the sparks also start a spark burst of the fuelcell_effect, fuelcell_emitter
// and emitteruv classes.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kEffectAttribClassCount = 5;
inline constexpr const char kEmitterDataClassName[] = "emitterdata";
inline constexpr const char kSampleSmokeEffect[] = "smoke";
inline constexpr const char kSampleDustEffect[] = "dust";
inline constexpr const char kSampleSparkEffect[] = "sparks";
inline constexpr const char kSampleDustBurstEffect[] = "dust_burst";
// Breaking glass: a one-shot spray of pale blue shards (the car's window and lamp bursts).
inline constexpr const char kSampleGlassEffect[] = "glass_burst";
inline constexpr const char kSampleGlassTexture[] = "GLASS";
inline constexpr uint32_t kSampleGlassShardRgb = 0x78C8FFu;
// The spark burst the sparks emitter starts with each spawn (a fuelcell_effect).
inline constexpr const char kSampleSparkBurst[] = "spark_burst";
// A fast car's trail (a fuelcell_effect the car's render connection starts);
// the boost trail is the collection of the key kBoostContrailEffectKey.
inline constexpr const char kSampleContrail[] = "contrail";
// The type list's index of "Attrib::RefSpec" in the sample database.
inline constexpr uint16_t kRefSpecTypeIndex = 3;

void AddSampleParticleEffects(VaultWriter& v);

} // namespace kltools
