// snd_fuzz_seeds DIR: the seed corpus of the sound bank fuzz target, made by
// the bank writer: the sample disc's bank, a two-timbre patch, long tags.
#include "tools/common/byte_writer.h"
#include "tools/snd/sound_bank_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: snd_fuzz_seeds DIR\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/fuzz_sndbank/";
    kltools::SoundTimbreSpec low;
    low.mSampleCount = 28;
    low.mSampleData.assign(56, 0x20);
    low.mKeyHigh = 59;
    low.mEnvelope = {{4, 127}, {-1, 64}};
    kltools::SoundTimbreSpec high = low;
    high.mKeyLow = 60;
    high.mKeyHigh = 127;
    high.mExtraTags.push_back({kTagUserData, std::vector<uint8_t>(300, 5)}); // a long length
    kltools::SoundPatchSpec absent;
    absent.mAbsent = true;
    bool ok = kltools::WriteFileBytes(dir + "sample", kltools::BuildSampleSoundBank()) &&
              kltools::WriteFileBytes(dir + "two_timbres", kltools::WriteSoundBank({{{low, high}}, absent})) &&
              kltools::WriteFileBytes(dir + "one", kltools::WriteSoundBank({{{low}}}));
    if (!ok) fprintf(stderr, "snd_fuzz_seeds: cannot write under %s\n", argv[1]);
    return ok ? 0 : 1;
}
