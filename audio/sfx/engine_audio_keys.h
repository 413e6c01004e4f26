// The engine-sound attributes of the engineaudio class the engine sound
// objects read, shared with the sample disc's writer. A missing one reads
// as an empty name or 0.
#pragma once
#include "foundation/base/name_hash.h"

#include <cstdint>

namespace EngineSoundKeys {
inline constexpr uint32_t kEngineBank = stringhash32("EngineBank");       // string key: the engine's module bank
inline constexpr uint32_t kQuentaData = stringhash32("QuentaData");       // string key: synthesis data of voice 0
inline constexpr uint32_t kQuentaDataOff = stringhash32("QuentaDataOff"); // string key: voice 1 (off throttle)
inline constexpr uint32_t kMixRPMLow = stringhash32("MixRPMLow");         // float, rpm at the engine's 0
inline constexpr uint32_t kMixRPMHigh = stringhash32("MixRPMHigh");       // float, rpm at its 1
inline constexpr uint32_t kHasTranny = stringhash32("HasTranny");         // byte
inline constexpr uint32_t kCarClass = stringhash32("CarClass");           // signed 32-bit
} // namespace EngineSoundKeys

// What the drivetrain sound reads: of the engineaudio class the sweetener
// bank (its name ends in the car's class number) and the whine's and the
// sweeteners' volume scales; of the caraudio class the gear-change bank and
// its volume scales ([0] down, [1] up). Scales are 32768 for unity.
namespace DrivetrainSoundKeys {
inline constexpr uint32_t kSweetBank = stringhash32("SweetBank");     // string key
inline constexpr uint32_t kWhineVolume = stringhash32("WhineVolume"); // signed 32-bit
inline constexpr uint32_t kSweetVolume = stringhash32("SweetVolume"); // signed 32-bit
inline constexpr uint32_t kShiftBank = stringhash32("ShiftBank");     // string key
inline constexpr uint32_t kShiftVol = stringhash32("ShiftVol");       // 2 signed 32-bit
// The sample car's banks: its sweeteners ("sound\Engine\", car class 1) and gear changes ("sound\Shifting\").
inline constexpr const char* kSampleSweetBank = "SWTN_001.abk";
inline constexpr const char* kSampleShiftBank = "GEARS_01.abk";
} // namespace DrivetrainSoundKeys

// The two 32-bit integer attributes of a simsurface collection the tyre sounds read.
namespace TyreSurfaceKeys {
inline constexpr uint32_t kSurfaceType = 0xC0DC1031u; // 1 and 2 one class of surface, 3 and up another
inline constexpr uint32_t kRumbleStrip = 0xAD5769A4u; // above 0 on a rumble strip
} // namespace TyreSurfaceKeys

// The reverb's preset files in "sound\FXEdit\", one per reverb module (slot n
// is module n); three files serve two slots each. Shared with the sample
// disc's writer.
namespace ReverbPresetKeys {
inline constexpr int kPresets = 12;
inline constexpr const char* kFiles[kPresets] = {
    "City_Dense.fx",        "Alley.fx",       "City_Open.fx", "Garage.fx",    "Garage_sml.fx", "Simple_Tunnel.fx",
    "Simple_Tunnel_Sml.fx", "Hills_Close.fx", "Hills.fx",     "City_Open.fx", "City_Dense.fx", "Alley.fx",
};
} // namespace ReverbPresetKeys

// The sputter's, damage's, nitrous' and blower's attributes: of engineaudio
// the sputter's dry-level scale; of the enginedamage collection "default"
// the damage and radiator bank lists; of nosfx the nitrous bank; of turbosfx
// the blower bank (its name ends in the blower id), its flutter and its two
// volume scales ([0] blower, [1] blow-off valve; 32768 unity).
namespace CarExtraSoundKeys {
inline constexpr uint32_t kSputterVolume = stringhash32("SputterVolume"); // signed 32-bit
inline constexpr uint32_t kBaseBank = stringhash32("BaseBank");           // string keys
inline constexpr uint32_t kRadBank = stringhash32("RadBank");             // string keys
inline constexpr uint32_t kNosBankName = stringhash32("BankName");        // string key
inline constexpr uint32_t kTurboBank = stringhash32("TurboBank");         // string key
inline constexpr uint32_t kFlutterAmp = stringhash32("FlutterAmp");       // signed 32-bit
inline constexpr uint32_t kFlutterPeriod = stringhash32("FlutterPeriod"); // signed 32-bit
inline constexpr uint32_t kBlowerVolume = stringhash32("Volume");         // 2 signed 32-bit
inline constexpr uint32_t kNosClass = 0x3DBAB0BBu; // "nosfx", the key the car audio state names
inline constexpr uint32_t kEngineDamageClass = stringhash32("enginedamage");
// The sample disc's banks: the nitrous ("sound\NOS\"), the sample car's
// blower ("sound\Blower\", blower id 7), the engine damage's two and the
// radiator's one ("sound\Damage\").
inline constexpr const char* kSampleNosBank = "NOS_01.abk";
inline constexpr const char* kSampleTurboBank = "BLOWER_07.abk";
inline constexpr const char* kSampleDamageBanks[2] = {"ENGDMG_01.abk", "ENGDMG_02.abk"};
inline constexpr const char* kSampleRadBanks[1] = {"RADDMG_01.abk"};
} // namespace CarExtraSoundKeys
