// The sample disc's speech: lines, banks, index, event database, command data
// and stream records; and the intro's cut-scene stream.
#include "tools/speech/sample_speech.h"

#include "audio/system/nis_stream_format.h"
#include "speech/manager/speech_index_format.h"
#include "tools/snd/csis_system_writer.h"
#include "tools/snd/stream_writer.h"
#include "tools/speech/speech_writers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace kltools {

namespace {

constexpr uint32_t kBlockBytes = 256; // bank block size code 0
constexpr uint16_t kFirstBankId = 1;

int Words(const char* text) {
    int n = 0;
    bool in = false;
    for (const char* p = text; *p; ++p) {
        const bool letter = std::isalnum(static_cast<unsigned char>(*p)) || *p == '\'';
        if (letter && !in) ++n;
        in = letter;
    }
    return n;
}

// espeak-ng's 16-bit mono WAV of the text, resampled to the sample rate; empty when it does not run.
std::vector<int16_t> Spoken(const char* text) {
    // A name of this process's own: sample discs of several build trees are
    // written at once, and a shared file would hand one run another's phrase.
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("kl_speech_line_" + std::to_string(long(getpid())) + ".wav");
    std::string quoted;
    for (const char* p = text; *p; ++p)
        if (*p != '"' && *p != '\\' && *p != '$' && *p != '`') quoted += *p;
    const std::string command = "espeak-ng -v en -w \"" + wav.string() + "\" \"" + quoted + "\" >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream f(wav, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::filesystem::remove(wav);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return {};
    const uint32_t rate = uint32_t(b[24]) | uint32_t(b[25]) << 8 | uint32_t(b[26]) << 16 | uint32_t(b[27]) << 24;
    size_t at = 12;
    while (at + 8 <= b.size() && std::memcmp(b.data() + at, "data", 4) != 0)
        at += 8 + (uint32_t(b[at + 4]) | uint32_t(b[at + 5]) << 8 | uint32_t(b[at + 6]) << 16 | uint32_t(b[at + 7]) << 24);
    if (at + 8 > b.size() || rate == 0) return {};
    std::vector<int16_t> in;
    for (size_t i = at + 8; i + 1 < b.size(); i += 2) in.push_back(int16_t(uint16_t(b[i]) | uint16_t(b[i + 1]) << 8));
    std::vector<int16_t> out(size_t(double(in.size()) * kSampleSpeechRate / rate));
    for (size_t i = 0; i < out.size(); ++i) out[i] = in[std::min(in.size() - 1, size_t(double(i) * rate / kSampleSpeechRate))];
    return out;
}

} // namespace

std::vector<int16_t> SamplePhrase(const char* text, bool voice) {
    if (voice) {
        std::vector<int16_t> spoken = Spoken(text);
        if (!spoken.empty()) return spoken;
    }
    // A tone a word long for each word, each with a short gap after it. A
    // word that sets in or stops at its full level clicks across every band
    // of the mix (into the squeals' 8 kHz above it at -70 dBFS in a race's
    // 6 ms windows): each word fades in and out over its first and last 5 ms.
    const size_t word = size_t(kSampleToneSecondsPerWord * kSampleSpeechRate);
    const size_t gap = word / 5;
    std::vector<int16_t> out;
    std::vector<int16_t> tone = ToneSamples(kSampleSpeechToneHz, kSampleSpeechRate, word - gap, 12000);
    const size_t fade = size_t(kSampleSpeechWordFadeSeconds * kSampleSpeechRate);
    for (size_t i = 0; i < fade && i < tone.size(); ++i) {
        const double rise = std::pow(std::sin(0.5 * M_PI * double(i) / double(fade)), 2.0);
        tone[i] = int16_t(std::lround(tone[i] * rise));
        tone[tone.size() - 1 - i] = int16_t(std::lround(tone[tone.size() - 1 - i] * rise));
    }
    for (int w = 0; w < Words(text); ++w) {
        out.insert(out.end(), tone.begin(), tone.end());
        out.insert(out.end(), gap, 0);
    }
    return out;
}

std::vector<double> SampleSpeechLineSeconds(bool voice) {
    std::vector<double> seconds;
    for (const SampleSpeechLine& line : kSampleSpeechLines)
        seconds.push_back(double(SamplePhrase(line.mText, voice).size()) / kSampleSpeechRate);
    return seconds;
}

SampleSpeechFiles BuildSampleSpeech(bool voice) {
    SampleSpeechFiles f;
    SpeechIndexDesc index;
    SpeechEventDbDesc db;
    db.mDatId = 1;
    db.mSubscriptions = true;
    CsisSystemSpec csis;
    csis.mSystemId = int16_t(kSampleSpeechSystemId);
    uint16_t bank = kFirstBankId;
    uint16_t event = 0;
    for (const SampleSpeechLine& line : kSampleSpeechLines) {
        // The line's record, starting on a block of its bank.
        while (f.mStream.size() % kBlockBytes) f.mStream.push_back(0);
        const uint32_t at = uint32_t(f.mStream.size());
        SoundStreamSpec s;
        s.mCodec = 10;
        s.mSampleRate = kSampleSpeechRate;
        s.mChannels = {SamplePhrase(line.mText, voice)};
        f.mLineSeconds.push_back(double(s.mChannels[0].size()) / kSampleSpeechRate);
        const std::vector<uint8_t> record = WriteStream({s});
        f.mStream.insert(f.mStream.end(), record.begin(), record.end());
        f.mLineOffsets.push_back(at);

        SpeechBankDesc b;
        b.mBankId = bank;
        b.mParmCount = 1;
        b.mDataLength = uint16_t((record.size() + kBlockBytes - 1) / kBlockBytes);
        b.mSamples = {{0, {0}}};
        index.mPieces.push_back({SpeechIndex::BankKey(SpeechIndex::kBankHeaderType, uint32_t(bank - kFirstBankId)),
                                 WriteSpeechBank(b), at});

        SpeechEventDesc e;
        e.mId = event;
        e.mPriority = 1;
        e.mParmCount = int8_t(line.mCodes); // the values after the speaker id
        e.mFunctionName = line.mFunction;
        e.mClassId = int16_t(kSampleSpeechSystemId);
        e.mFunctionId = int16_t(line.mClassNumber);
        SpeechSentenceDesc sentence;
        sentence.mPhrases = {{bank, 0, SpchFormat::kBankById, {}}};
        e.mSentences = {sentence};
        db.mEvents.push_back(e);
        csis.mFunctions.push_back({line.mFunction, int16_t(line.mClassNumber), 0});
        ++bank;
        ++event;
    }
    while (f.mStream.size() % kBlockBytes) f.mStream.push_back(0);
    index.mGroups = {uint32_t(std::size(kSampleSpeechLines))};
    f.mIndex = WriteSpeechIndex(index);
    f.mEvents = WriteSpeechEventDb(db);
    f.mCsis = WriteCsisSystem(csis);
    return f;
}

std::vector<uint8_t> BuildSampleNISStream(double seconds) {
    std::vector<uint8_t> out(NISAudio::Offset(0, NISAudio::kSampleIntroStreamIndex), 0);
    SoundStreamSpec s;
    s.mCodec = 10;
    s.mSampleRate = kSampleIntroToneRate;
    s.mChannels = {ToneSamples(kSampleIntroToneHz, kSampleIntroToneRate, size_t(seconds * kSampleIntroToneRate), 10000)};
    const std::vector<uint8_t> record = WriteStream({s});
    out.insert(out.end(), record.begin(), record.end());
    PadStream(out, 128);
    return out;
}

} // namespace kltools
