// The sample disc's sound: the in-game sample bank under SOUND\, and game
// audio's event systems and common banks under their folders, and the
// sample car's engine recordings.
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/snd/game_audio_writer.h"
#include "tools/attrib/audiosystem_writer.h"
#include "tools/snd/mixmap_writer.h"
#include "tools/snd/qntx2_writer.h"
#include "tools/snd/sound_bank_writer.h"

namespace {

bool BuildSound(const std::filesystem::path& root) {
    return kltools::WriteFileBytes((root / "SOUND" / "INGAME.BNK").string(), kltools::BuildSampleSoundBank()) &&
           kltools::WriteGameAudioSoundData(root) && kltools::WriteSampleMixMaps(root.string()) &&
           kltools::WriteFileBytes((root / "SOUND" / "Engine" / "QNT" / kltools::kSampleQuentaOn).string(), kltools::BuildSampleQuentaOn()) &&
           kltools::WriteFileBytes((root / "SOUND" / "Engine" / "QNT" / kltools::kSampleQuentaOff).string(), kltools::BuildSampleQuentaOff());
}

} // namespace

KL_DISC_PART("sound", BuildSound);
