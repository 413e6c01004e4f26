// The sample disc's sound: the in-game sample bank under SOUND\, and game
// audio's event systems and common banks under their folders, the sample
// car's engine recordings, and the stitch bank of the race's global bundle.
#include "tools/common/byte_writer.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/mkdisc/disc_regions.h"
#include "tools/snd/game_audio_writer.h"
#include "tools/attrib/audiosystem_writer.h"
#include "tools/snd/mixmap_writer.h"
#include "tools/snd/qntx2_writer.h"
#include "tools/snd/sound_bank_writer.h"
#include "tools/snd/stitch_bank_writer.h"
#include "audio/system/stitch_format.h"

namespace {

bool BuildSound(const std::filesystem::path& root) {
    return kltools::WriteFileBytes((root / "SOUND" / "INGAME.BNK").string(), kltools::BuildSampleSoundBank()) &&
           kltools::WriteGameAudioSoundData(root) && kltools::WriteSampleMixMaps(root.string()) &&
           kltools::WriteFileBytes((root / "SOUND" / "Engine" / "QNT" / kltools::kSampleQuentaOn).string(), kltools::BuildSampleQuentaOn()) &&
           kltools::WriteFileBytes((root / "SOUND" / "Engine" / "QNT" / kltools::kSampleQuentaOff).string(), kltools::BuildSampleQuentaOff());
}

// The stitch bank rides in the race's global bundle, read in place (its
// records' payloads 4-byte aligned).
void AddStitchBankChunk(kltools::ChunkWriter& w) {
    const std::vector<uint8_t> stitches = kltools::BuildSampleStitchBank();
    w.AlignNextPayload(4);
    w.Chunk(StitchFormat::kBankChunk, stitches.data() + 8, stitches.size() - 8);
}
const bool sStitchBank = kltools::AddInGameAChunks(&AddStitchBankChunk);

} // namespace

KL_DISC_PART("sound", BuildSound);
