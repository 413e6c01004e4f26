// The engine-synthesis encoder and the sample car's recordings.
#include "tools/snd/qntx2_writer.h"

#include "audio/sfx/synth/quenta_format.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kltools {

namespace {

constexpr float kEncC1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
constexpr float kEncC2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

// A sample on the block header's 12 bits (a multiple of 16).
int HeaderSample(int v) {
    int q = int(std::lround(double(v) / 16.0)) * 16;
    return q < -32768 ? -32768 : q > 32752 ? 32752 : q;
}

struct BlockChoice {
    int mFilter = 0, mShift = 0;
    uint8_t mCodes[30] = {};
    double mError = std::numeric_limits<double>::max();
};

// The codes of 30 samples for one filter and shift, each the nearest the
// decoder can reach from what it decoded before.
BlockChoice TryBlock(const int* target, float s0, float s1, int k, int shift) {
    BlockChoice c;
    c.mFilter = k;
    c.mShift = shift;
    c.mError = 0.0;
    const float step = float(1 << (12 - shift));
    float before = s0, previous = s1;
    for (int i = 0; i < 30; ++i) {
        const float prediction = kEncC1[k] * previous;
        const float rest = kEncC2[k] * before;
        int best = 0;
        float bestY = 0.0f;
        double bestErr = std::numeric_limits<double>::max();
        const int guess = int(std::lround((double(target[i]) - double(prediction) - double(rest)) / double(step)));
        for (int n = guess - 1; n <= guess + 1; ++n) {
            const int code = n < -8 ? -8 : n > 7 ? 7 : n;
            const float y = (prediction + float(code) * step) + rest;
            const double e = double(y) - double(target[i]);
            // A decoded value beyond 16 bits is clamped when played: keep to the range.
            const double penalty = (y > 32767.0f || y < -32768.0f) ? 1e12 : 0.0;
            if (e * e + penalty < bestErr) {
                bestErr = e * e + penalty;
                best = code;
                bestY = y;
            }
        }
        c.mCodes[i] = uint8_t(best & 15);
        c.mError += bestErr;
        before = previous;
        previous = bestY;
    }
    return c;
}

void PutWord(std::vector<uint8_t>& out, size_t at, int32_t v) { std::memcpy(out.data() + at, &v, 4); }

} // namespace

QuentaRecording SynthesizeEngineSweep(const EngineSweep& sweep) {
    QuentaRecording r;
    r.mLowRPM = sweep.mLowRPM;
    r.mHighRPM = sweep.mHighRPM;
    r.mSampleRate = sweep.mSampleRate;
    const int total = int(std::lround(double(sweep.mSeconds) * sweep.mSampleRate));
    const double rate = sweep.mSampleRate;
    const int firings = sweep.mFiringsPerCycle > 0 ? sweep.mFiringsPerCycle : 1;
    auto cycleHz = [firings](double rpm) { return double(EngineCycleHz(float(rpm))) / firings; };
    const double f0 = cycleHz(sweep.mLowRPM), f1 = cycleHz(sweep.mHighRPM);
    // A voice held at an rpm plays the recording up to about half a packet and
    // half a cycle (lead(f) seconds) past the rpm's place before it jumps
    // back, so the recording changes frequency by one fraction (beta) over
    // that lead everywhere: df/dt = beta f / lead(f). Its time and phase at a
    // frequency are then closed forms. The sweep reaches H mTopMargin seconds
    // before its end and goes on past it, so a voice held at the top still
    // has recording ahead of its read.
    constexpr double kHalfPacket = 0.0055, kHalfCycle = 0.5;
    const double sweepSeconds = double(sweep.mSeconds) - double(sweep.mTopMargin);
    const double beta = (kHalfPacket * std::log(f1 / f0) + kHalfCycle * (1.0 / f0 - 1.0 / f1)) / sweepSeconds;
    auto timeAt = [&](double f) { return (kHalfPacket * std::log(f / f0) + kHalfCycle * (1.0 / f0 - 1.0 / f)) / beta; };
    auto phaseAt = [&](double f) { return (kHalfPacket * (f - f0) + kHalfCycle * std::log(f / f0)) / beta; };
    auto dTime = [&](double f) { return (kHalfPacket / f + kHalfCycle / (f * f)) / beta; };
    auto dPhase = [&](double f) { return (kHalfPacket + kHalfCycle / f) / beta; };
    // Newton's method from a nearby frequency: both are rising and smooth.
    auto solve = [](double f, double want, auto value, auto slope) {
        for (int k = 0; k < 30; ++k) {
            const double step = (value(f) - want) / slope(f);
            f -= step;
            if (std::fabs(step) < 1e-12 * f) break;
        }
        return f;
    };
    double norm = 0.0;
    for (float a : sweep.mHarmonics) norm += std::fabs(double(a));
    if (norm <= 0.0) norm = 1.0;
    r.mSamples.resize(size_t(total));
    double f = f0;
    for (int i = 0; i < total; ++i) {
        f = solve(f, double(i) / rate, timeAt, dTime);
        const double p = phaseAt(f);
        double v = 0.0;
        for (size_t h = 0; h < sweep.mHarmonics.size(); ++h)
            v += double(sweep.mHarmonics[h]) * std::sin(2.0 * M_PI * double((h + 1) * size_t(firings)) * p);
        r.mSamples[size_t(i)] = int16_t(std::lround(v / norm * double(sweep.mPeak)));
    }
    const double lastPhase = phaseAt(f);
    for (int i = 0; i <= sweep.mRPMIntervals; ++i) {
        const double rpm = double(sweep.mLowRPM) + double(sweep.mHighRPM - sweep.mLowRPM) * double(i) / double(sweep.mRPMIntervals);
        r.mRPMMap.push_back(int32_t(std::lround(timeAt(cycleHz(rpm)) * rate)));
    }
    double g = f0;
    for (int i = 0; i <= int(std::floor(lastPhase)); ++i) {
        g = solve(g, double(i), phaseAt, dPhase);
        r.mCycleStarts.push_back(int32_t(std::lround(timeAt(g) * rate)));
    }
    return r;
}

std::vector<uint8_t> QuentaEncode(const QuentaRecording& rec) {
    using namespace QuentaFormat;
    const int n1 = int(rec.mRPMMap.size()) - 1, n2 = int(rec.mCycleStarts.size()) - 1;
    const int total = int(rec.mSamples.size());
    std::vector<uint8_t> out(size_t(ImageSize(n1, n2, total)), 0);
    QuentaDataLayout h{};
    std::memcpy(h.mTag, kTag, kTagSize);
    h.mConverted = 0;
    h.mLowRPM = rec.mLowRPM;
    h.mHighRPM = rec.mHighRPM;
    h.mRPMIntervals = n1;
    h.mCycles = n2;
    h.mTotalSamples = total;
    h.mSampleRate = rec.mSampleRate;
    std::memcpy(out.data(), &h, sizeof h);
    for (int i = 0; i <= n1; ++i) PutWord(out, RPMMapOffset() + 4 * size_t(i), rec.mRPMMap[size_t(i)]);
    for (int i = 0; i <= n2; ++i) PutWord(out, CycleStartsOffset(n1) + 4 * size_t(i), rec.mCycleStarts[size_t(i)]);
    const size_t blocks = BlocksOffset(n1, n2);
    for (int64_t b = 0; b < BlockCount(total); ++b) {
        int target[kBlockSamples] = {};
        for (int i = 0; i < kBlockSamples; ++i) {
            const int64_t at = b * kBlockSamples + i;
            target[i] = at < total ? rec.mSamples[size_t(at)] : 0;
        }
        const int s0 = HeaderSample(target[0]), s1 = HeaderSample(target[1]);
        BlockChoice best;
        for (int k = 0; k < 4; ++k)
            for (int shift = 0; shift <= 12; ++shift) {
                BlockChoice c = TryBlock(target + 2, float(s0), float(s1), k, shift);
                if (c.mError < best.mError) best = c;
            }
        uint8_t* p = out.data() + blocks + kBlockBytes * size_t(b);
        p[0] = uint8_t((s0 & 0xF0) | best.mFilter);
        p[1] = uint8_t(int8_t(s0 >> 8));
        p[2] = uint8_t((s1 & 0xF0) | best.mShift);
        p[3] = uint8_t(int8_t(s1 >> 8));
        for (int i = 0; i < 15; ++i) p[4 + i] = uint8_t(best.mCodes[2 * i] << 4 | best.mCodes[2 * i + 1]);
    }
    return out;
}

// The sample car's engine is its firing tone alone, at the level the
// fundamental had beside four harmonics (12,000 / 2.28): harmonics of a
// 33-233 Hz tone would fill every other family's band below 1.2 kHz, and six
// engines at the old peak clipped the mix, which splashed across the bands.
std::vector<uint8_t> BuildSampleQuentaOn() {
    EngineSweep s;
    s.mHarmonics = {1.0f};
    s.mPeak = 12000.0f / 2.28f;
    return QuentaEncode(SynthesizeEngineSweep(s));
}

std::vector<uint8_t> BuildSampleQuentaOff() {
    EngineSweep s;
    s.mHarmonics = {1.0f};
    s.mPeak = 9000.0f / 1.33f; // off the throttle, as the fundamental of the old three-harmonic tone
    return QuentaEncode(SynthesizeEngineSweep(s));
}

} // namespace kltools
