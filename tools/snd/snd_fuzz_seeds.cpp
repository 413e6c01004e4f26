// snd_fuzz_seeds DIR: the seed corpora of the sound fuzz targets, made by
// our writers: for the bank target the sample disc's bank, a two-timbre
// patch and long tags; for the decoders an encoded tone with a raw block (XA)
// and framed speech data with a header and a raw patch; for the effect
// preset target the largest preset the writer makes; for the music map
// loader a map using every node kind and most actions; for the stream walk
// a PCM and a two-channel XA section; for the engine-synthesis data the
// sample car's recording and a short sweep.
#include "tools/common/byte_writer.h"
#include "tools/snd/fx_preset_writer.h"
#include "tools/snd/mixmap_writer.h"
#include "tools/snd/stitch_bank_writer.h"
#include "tools/snd/qntx2_writer.h"
#include "tools/snd/module_fuzz_seeds.h"
#include "tools/snd/sound_bank_writer.h"
#include "tools/snd/sprel_writer.h"
#include "tools/snd/stream_writer.h"
#include "tools/snd/wsd_map_writer.h"
#include "tools/snd/xa_adpcm_encode.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The decoder targets take a prefix of control bytes before the data.
std::vector<uint8_t> XaSeed() {
    std::vector<int16_t> pcm(28 * 8);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(9000 * std::sin(0.19 * double(i)));
    std::vector<uint8_t> out = {0, static_cast<uint8_t>(28 * 9)};
    std::vector<uint8_t> blocks = kltools::XaAdpcmEncode(pcm.data(), pcm.size());
    std::vector<uint8_t> raw = kltools::XaRawBlock(100, -100, pcm.data());
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
}

std::vector<uint8_t> SprelSeed() {
    kltools::SprelBitWriter w;
    w.Byte(0xEE); // a patch after the first frame
    kltools::SprelPutHeader(w, 1, 3, 2, 10);
    int idx[12] = {5, 40, 20, 33, 3, 7, 9, 11, 13, 15, 17, 19};
    kltools::SprelSubframe sub[4];
    for (int k = 0; k < 4; ++k) {
        sub[k].mLag = 40 * k;
        sub[k].mPitchGain = 7;
        sub[k].mFixedGain = 20;
        sub[k].mZero = k & 1;
        for (int i = 0; i < 54; ++i) sub[k].mValues.push_back((i % 5) - 2);
    }
    kltools::SprelPutFrame(w, idx, sub, true, true);
    w.Be16(10);
    w.Be16(3);
    for (int16_t s : {500, -500, 700}) w.Be16(s);
    w.Byte(0);
    std::vector<uint8_t> out = {3, 0x01, 0xB0}; // version 1 with a header, 432 frames
    out.insert(out.end(), w.Bytes().begin(), w.Bytes().end());
    return out;
}

// A music map with every node kind, branches, a route set, named values and
// events using conditions, a loop, waits, a beat wait, value actions and a node play.
std::vector<uint8_t> MusicMapSeed() {
    using namespace kltools;
    WsdMap m;
    m.mTrackCount = 2;
    m.mSubBanks = 1;
    m.mSegments = {{0, 1000}, {1000, 1000}};
    WsdNode play;
    play.mBranches = {{-128, 127, 1}};
    play.mRouteSet = 1;
    WsdNode marker;
    marker.mKind = 0;
    marker.mRandomMode = 1;
    marker.mBranches = {{0, 3, 2}, {8, 10, 3}};
    WsdNode loop;
    loop.mKind = -1;
    loop.mRepeat = 2;
    loop.mBranches = {{0, 0, 4}, {1, 31, 0}};
    WsdNode event;
    event.mKind = -3;
    event.mEventId = 2;
    event.mBranches = {{-128, 127, 4}};
    WsdNode second;
    second.mKind = 2;
    second.mTrack = 1;
    second.mBranches = {{-128, 127, 0}};
    m.mNodes = {play, marker, loop, event, second, play};
    m.mRouteSets = {{{1, 2}, {2, 1}}};
    m.mNamed = {{"level", 3}, {"mood_a", -1}};
    m.mEvents.push_back({1, 2, false, 0,
                         {WsdActionOf(3, 8, 1, 0, 5u << 16 | 1u << 8), WsdActionOf(1, 4, 0, 0, 0xFF00u),
                          WsdCondition(3, 0, 4, 2, 0, 0, 6), WsdActionOf(0, 14, 2, 0, 1u << 16 | 1u),
                          WsdActionOf(3, 3, 0, 0, 1u << 12), WsdCondition(0, 4, 0, 0, 0, 0, 0),
                          WsdCondition(1, 1, 1, 1, 17, 0, 4), WsdActionOf(1, 2, 0, 1, 21u << 16),
                          WsdCondition(1, 3, 0, 0, 0, 0, 0), WsdActionOf(0, 9, 0, 0, 2u << 8), WsdCondition(1, 4, 0, 0, 0, 0, 0),
                          WsdActionOf(0, 13, 2, 0, 1u << 16 | 7u)}});
    m.mEvents.push_back({2, -3, false, 500, {WsdActionOf(1, 15, 0, 0, 20u << 16 | 1u << 15), WsdActionOf(0, 2, 0, 0, 40u << 16)}});
    return WriteWsdMap(m);
}

// A stream of a PCM section and a two-channel XA section with an extra tag.
std::vector<uint8_t> StreamSeed() {
    using namespace kltools;
    SoundStreamSpec pcm;
    pcm.mChannels = {ToneSamples(1000, 32000, 300, 8000)};
    pcm.mChunkSamples = 128;
    SoundStreamSpec xa;
    xa.mCodec = 10;
    xa.mSampleRate = 24000;
    xa.mChannels = {ToneSamples(500, 24000, 200, 6000), ToneSamples(700, 24000, 200, 6000)};
    xa.mChunkSamples = 56;
    xa.mExtraTags.push_back({kTagPriority, {9}});
    return WriteStream({pcm, xa});
}

} // namespace

// A short sweep: a few hundred cycles of the synthesiser's data in a small file.
std::vector<uint8_t> QuentaSeed() {
    kltools::EngineSweep sweep;
    sweep.mSeconds = 0.3f;
    sweep.mTopMargin = 0.05f;
    sweep.mRPMIntervals = 6;
    return kltools::QuentaEncode(kltools::SynthesizeEngineSweep(sweep));
}

// The sample stitch bank's records: the container's payload.
static std::vector<uint8_t> StitchBankSeed() {
    const std::vector<uint8_t> bank = kltools::BuildSampleStitchBank();
    return std::vector<uint8_t>(bank.begin() + 8, bank.end());
}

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
              kltools::WriteFileBytes(dir + "one", kltools::WriteSoundBank({{{low}}})) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_xa_adpcm/tone_and_raw", XaSeed()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_sprel/frame_and_patch", SprelSeed()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_fxpreset/largest", kltools::BuildLargestFxPreset()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_path_map/every_kind", MusicMapSeed()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_sndstream/two_sections", StreamSeed()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_sndstream_play/two_sections", StreamSeed()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_mixmap/sample", kltools::BuildSampleMixMap(0)) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_stitch_bank/sample", StitchBankSeed()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_mixmap/every_element", kltools::BuildEveryElementMixMap()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_qntx2/sample_on", kltools::BuildSampleQuentaOn()) &&
              kltools::WriteFileBytes(std::string(argv[1]) + "/fuzz_qntx2/short_sweep", QuentaSeed()) &&
              kltools::WriteModuleFuzzSeeds(argv[1]);
    if (!ok) fprintf(stderr, "snd_fuzz_seeds: cannot write under %s\n", argv[1]);
    return ok ? 0 : 1;
}
