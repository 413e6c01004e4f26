// The sample disc's tone-mode speech: each word's tone sets in and stops
// without a click, so a race's announcer leaves the mix's other bands (the
// tyres' squeals and rolls, 8 to 13 kHz at the game's rate) clear.
#include "tools/speech/sample_speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The level in dBFS of the tone at hz in samples [from, from + length), through a Hann window.
double Band(const std::vector<int16_t>& s, size_t from, size_t length, double hz) {
    const double w = 2.0 * M_PI * hz / kltools::kSampleSpeechRate, n = double(length);
    double c = 0.0, q = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / (n - 1.0));
        const double x = double(s[from + i]) / 32768.0 * hann;
        c += x * std::cos(w * double(from + i));
        q += x * std::sin(w * double(from + i));
    }
    return 20.0 * std::log10(4.0 * std::hypot(c, q) / n + 1e-12);
}

// Every 6 ms window of a line (a race reads its tyres' bands in two 3 ms
// audio frames), stepped a millisecond at a time over its words' edges and
// the gaps between them: the tone at its level inside a word, and nothing
// a few kilohertz beside it. A word stepped on and off at its level leaves
// up to -47 dBFS beside it here; faded in and out, below -86 dBFS.
TEST(SampleSpeech, EachWordsToneSetsInAndStopsWithoutAClick) {
    constexpr size_t kWindow = size_t(0.006 * kltools::kSampleSpeechRate), kStep = kltools::kSampleSpeechRate / 1000;
    const double beside[] = {2700.0, 4000.0, 6000.0, 9000.0};
    double loudest = -240.0;
    std::vector<size_t> lengths; // tone mode's lines differ by their count of words alone: one of each length
    for (const kltools::SampleSpeechLine& line : kltools::kSampleSpeechLines) {
        const std::vector<int16_t> s = kltools::SamplePhrase(line.mText, false);
        ASSERT_GT(s.size(), 4 * kWindow) << line.mFunction;
        if (std::find(lengths.begin(), lengths.end(), s.size()) != lengths.end()) continue;
        lengths.push_back(s.size());
        double tone = -240.0;
        for (size_t w = 0; w + kWindow <= s.size(); w += kStep) {
            tone = std::max(tone, Band(s, w, kWindow, kltools::kSampleSpeechToneHz));
            for (const double hz : beside) {
                const double level = Band(s, w, kWindow, hz);
                EXPECT_LT(level, -80.0) << line.mFunction << ": " << hz << " Hz in the window from sample " << w;
                loudest = std::max(loudest, level);
            }
        }
        EXPECT_GT(tone, -12.0) << line.mFunction << ": the words' tone";
    }
    std::printf("the bands beside the words' tone: %.1f dBFS at most\n", loudest);
}

} // namespace
