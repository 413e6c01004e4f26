// The sample disc's speech and cut-scene audio: the files under
// SOUND\Speech\ and SOUND\NIS\ that the English language settings name, and
// the speech and nis classes in the sample attribute database. Tone mode
// unless KL_SPEECH_VOICE=espeak asks for espeak-ng's voice (when it runs).
#include "audio/system/audiosystem_format.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/speech/sample_speech.h"

#include <cstdlib>
#include <cstring>

namespace {

const kltools::SampleVaultContribution sSpeechClasses(2, {{"int16", 2}}, [](kltools::VaultWriter& v) {
    kltools::AddSampleSpeechAttributes(v, kltools::SampleIntroScene().mName.c_str());
});

bool BuildSpeech(const std::filesystem::path& root) {
    using namespace AudioSystemKeys;
    const char* voice = std::getenv("KL_SPEECH_VOICE");
    const kltools::SampleSpeechFiles s = kltools::BuildSampleSpeech(voice && std::strcmp(voice, "espeak") == 0);
    const std::filesystem::path speech = root / "SOUND" / "Speech", nis = root / "SOUND" / "NIS";
    return kltools::WriteFileBytes((speech / kSampleSpeechIndexFile).string(), s.mIndex) &&
           kltools::WriteFileBytes((speech / kSampleSpeechEventFile).string(), s.mEvents) &&
           kltools::WriteFileBytes((speech / kSampleSpeechCsisFile).string(), s.mCsis) &&
           kltools::WriteFileBytes((speech / kSampleSpeechStreamFile).string(), s.mStream) &&
           kltools::WriteFileBytes((nis / kSampleNISStreamFile).string(),
                                   kltools::BuildSampleNISStream(kltools::kSampleIntroSeconds));
}

} // namespace

KL_DISC_PART("speech", BuildSpeech);
