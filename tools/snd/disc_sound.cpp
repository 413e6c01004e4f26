// The sample disc's sound: the in-game sample bank under SOUND\, and game
// audio's event systems and common banks under their folders.
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/snd/game_audio_writer.h"
#include "tools/snd/mixmap_writer.h"
#include "tools/snd/sound_bank_writer.h"

namespace {

bool BuildSound(const std::filesystem::path& root) {
    return kltools::WriteFileBytes((root / "SOUND" / "INGAME.BNK").string(), kltools::BuildSampleSoundBank()) &&
           kltools::WriteGameAudioSoundData(root) && kltools::WriteSampleMixMaps(root.string());
}

} // namespace

KL_DISC_PART("sound", BuildSound);
