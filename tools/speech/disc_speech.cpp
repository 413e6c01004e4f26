// The sample disc's speech and cut-scene audio: the files under
// SOUND\Speech\ and SOUND\NIS\ that the English language settings name (the
// speech and nis classes are in the sample attribute database). Tone mode
// unless KL_SPEECH_VOICE=espeak asks for espeak-ng's voice (when it runs).
#include "audio/system/audiosystem_format.h"
#include "tools/anim/anim_scene_writer.h"
#include "tools/common/byte_writer.h"
#include "tools/mkdisc/disc_part.h"
#include "tools/speech/sample_speech.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool BuildSpeech(const std::filesystem::path& root) {
    using namespace AudioSystemKeys;
    // The cut-scene audio settings name the intro scene the anim writer makes.
    if (kltools::SampleIntroScene().mName != kltools::kSpeechIntroSceneName) {
        std::fprintf(stderr, "mkdisc: the intro's cut-scene audio names scene %s, the anim writer makes %s\n",
                     kltools::kSpeechIntroSceneName, kltools::SampleIntroScene().mName.c_str());
        return false;
    }
    if (kltools::SampleWheelieIntroScene().mName != kltools::kSampleWheelieIntroSceneName) {
        std::fprintf(stderr, "mkdisc: the wheelie intro's cut-scene audio names scene %s, the anim writer makes %s\n",
                     kltools::kSampleWheelieIntroSceneName, kltools::SampleWheelieIntroScene().mName.c_str());
        return false;
    }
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
