// Encoding in three steps: a least-squares two-tap predictor per frame, the
// frames grouped into 8 pairs by Lloyd iterations on the prediction error
// itself, then each frame coded closed-loop (against the decoder's own
// history) with the pair and scale of least squared error.
#include "tools/snd/dsp_adpcm_encode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kltools {
namespace {

constexpr size_t kFrame = kDspAdpcmFrameSamples;
constexpr u32 kMaxScale = 12; // 8 * 2^12 already spans the 16-bit range

// Second-order statistics of one frame: enough to give the open-loop
// prediction error of any pair, and to solve for the best one over a group.
struct FrameStats {
    double mR0 = 0;   // sum x[n]^2
    double mR1 = 0;   // sum x[n] x[n-1]
    double mR2 = 0;   // sum x[n] x[n-2]
    double mR11 = 0;  // sum x[n-1]^2
    double mR12 = 0;  // sum x[n-1] x[n-2]
    double mR22 = 0;  // sum x[n-2]^2

    void Add(const FrameStats& o) {
        mR0 += o.mR0; mR1 += o.mR1; mR2 += o.mR2;
        mR11 += o.mR11; mR12 += o.mR12; mR22 += o.mR22;
    }
    double Error(double a1, double a2) const {
        return mR0 - 2 * (a1 * mR1 + a2 * mR2) + a1 * a1 * mR11 + 2 * a1 * a2 * mR12 + a2 * a2 * mR22;
    }
};

struct Pair {
    double mA1;
    double mA2;
};

double ClampCoef(double a) { return std::clamp(a, -2.0, 4095.0 / 2048.0); }

// The pair of least error over these statistics; `keep` when they carry no signal.
Pair Solve(const FrameStats& s, Pair keep) {
    double det = s.mR11 * s.mR22 - s.mR12 * s.mR12;
    if (s.mR11 <= 0) return keep;
    if (det <= 1e-9 * s.mR11 * s.mR22 || s.mR22 <= 0) return {ClampCoef(s.mR1 / s.mR11), 0};
    double a1 = (s.mR1 * s.mR22 - s.mR2 * s.mR12) / det;
    double a2 = (s.mR2 * s.mR11 - s.mR1 * s.mR12) / det;
    return {ClampCoef(a1), ClampCoef(a2)};
}

double At(const int16_t* pcm, size_t count, int64_t i) {
    return (i >= 0 && static_cast<size_t>(i) < count) ? pcm[i] : 0.0;
}

std::array<Pair, kDspAdpcmPairCount> FitPairs(const std::vector<FrameStats>& frames) {
    FrameStats all;
    for (const FrameStats& f : frames) all.Add(f);
    // Seeds: silence, hold, linear, the whole sound's fit and a few smooth predictors.
    std::array<Pair, kDspAdpcmPairCount> pairs = {{
        {0, 0}, {1, 0}, {2, -1}, {0, 0}, {0.5, 0}, {1.796875, -0.8125}, {1.53125, -0.859375}, {0.9375, 0},
    }};
    pairs[3] = Solve(all, {0, 0});
    std::vector<u8> member(frames.size(), 0);
    for (int iter = 0; iter < 24; ++iter) {
        bool changed = false;
        for (size_t f = 0; f < frames.size(); ++f) {
            u8 best = 0;
            double bestErr = frames[f].Error(pairs[0].mA1, pairs[0].mA2);
            for (u8 p = 1; p < kDspAdpcmPairCount; ++p) {
                double e = frames[f].Error(pairs[p].mA1, pairs[p].mA2);
                if (e < bestErr) { bestErr = e; best = p; }
            }
            if (member[f] != best || iter == 0) changed = true;
            member[f] = best;
        }
        if (!changed) break;
        std::array<FrameStats, kDspAdpcmPairCount> groups{};
        for (size_t f = 0; f < frames.size(); ++f) groups[member[f]].Add(frames[f]);
        for (u8 p = 0; p < kDspAdpcmPairCount; ++p) pairs[p] = Solve(groups[p], pairs[p]);
    }
    return pairs;
}

s16 ToFixed(double a) { return static_cast<s16>(std::clamp(std::lround(a * 2048.0), -32768L, 32767L)); }

// Codes one frame with pair (c1, c2) and scale s from history (yn1, yn2);
// returns the squared error, giving up once it passes `limit`.
double TryFrame(const double* target, s32 c1, s32 c2, u32 s, s32 yn1, s32 yn2, double limit, s8* nibbles,
                s16* decoded) {
    double err = 0;
    double step = std::ldexp(2048.0, static_cast<int>(s));
    for (size_t k = 0; k < kFrame; ++k) {
        double pred = static_cast<double>(c1) * yn1 + static_cast<double>(c2) * yn2 + 1024.0;
        double want = (target[k] * 2048.0 + 1024.0 - pred) / step;
        s32 n = static_cast<s32>(std::clamp(std::lround(want), -8L, 7L));
        s16 d = DspAdpcmSample(n, s, c1, c2, yn1, yn2);
        double e = target[k] - d;
        err += e * e;
        if (err > limit) return err;
        nibbles[k] = static_cast<s8>(n);
        decoded[k] = d;
        yn2 = yn1;
        yn1 = d;
    }
    return err;
}

} // namespace

DspAdpcmSound DspAdpcmEncode(const int16_t* pcm, size_t count, int64_t loopStart) {
    DspAdpcmSound out{};
    size_t frameCount = (count + kFrame - 1) / kFrame;
    out.mData.assign(frameCount * kDspAdpcmFrameBytes, 0);

    std::vector<FrameStats> stats(frameCount);
    for (size_t f = 0; f < frameCount; ++f) {
        for (size_t k = 0; k < kFrame; ++k) {
            int64_t i = static_cast<int64_t>(f * kFrame + k);
            double x = At(pcm, count, i), x1 = At(pcm, count, i - 1), x2 = At(pcm, count, i - 2);
            FrameStats& s = stats[f];
            s.mR0 += x * x; s.mR1 += x * x1; s.mR2 += x * x2;
            s.mR11 += x1 * x1; s.mR12 += x1 * x2; s.mR22 += x2 * x2;
        }
    }
    std::array<Pair, kDspAdpcmPairCount> pairs = FitPairs(stats);
    for (u32 p = 0; p < kDspAdpcmPairCount; ++p) {
        out.mInfo.mCoefs[p * 2] = ToFixed(pairs[p].mA1);
        out.mInfo.mCoefs[p * 2 + 1] = ToFixed(pairs[p].mA2);
    }

    std::vector<int16_t> decoded(frameCount * kFrame, 0);
    s32 yn1 = 0, yn2 = 0;
    for (size_t f = 0; f < frameCount; ++f) {
        double target[kFrame];
        for (size_t k = 0; k < kFrame; ++k) target[k] = At(pcm, count, static_cast<int64_t>(f * kFrame + k));
        double bestErr = INFINITY;
        u8 bestHeader = 0;
        s8 bestNib[kFrame] = {};
        s16 bestDec[kFrame] = {};
        for (u32 p = 0; p < kDspAdpcmPairCount; ++p) {
            for (u32 s = 0; s <= kMaxScale; ++s) {
                s8 nib[kFrame];
                s16 dec[kFrame];
                double e = TryFrame(target, out.mInfo.mCoefs[p * 2], out.mInfo.mCoefs[p * 2 + 1], s, yn1, yn2,
                                    bestErr, nib, dec);
                if (e >= bestErr) continue;
                bestErr = e;
                bestHeader = static_cast<u8>(p << 4 | s);
                std::copy(nib, nib + kFrame, bestNib);
                std::copy(dec, dec + kFrame, bestDec);
            }
        }
        u8* frame = &out.mData[f * kDspAdpcmFrameBytes];
        frame[0] = bestHeader;
        for (size_t k = 0; k < kFrame; k += 2)
            frame[1 + k / 2] = static_cast<u8>((bestNib[k] & 0xF) << 4 | (bestNib[k + 1] & 0xF));
        std::copy(bestDec, bestDec + kFrame, &decoded[f * kFrame]);
        yn1 = bestDec[kFrame - 1];
        yn2 = bestDec[kFrame - 2];
    }

    out.mInfo.mGain = 0;
    out.mInfo.mPredScale = frameCount ? out.mData[0] : 0;
    out.mInfo.mYn1 = 0;
    out.mInfo.mYn2 = 0;
    if (loopStart >= 0 && static_cast<size_t>(loopStart) < count) {
        size_t l = static_cast<size_t>(loopStart);
        out.mHasLoop = true;
        out.mLoop.mPredScale = out.mData[l / kFrame * kDspAdpcmFrameBytes];
        out.mLoop.mYn1 = l >= 1 ? decoded[l - 1] : 0;
        out.mLoop.mYn2 = l >= 2 ? decoded[l - 2] : 0;
    }
    return out;
}

std::vector<int16_t> DspAdpcmDecode(const uint8_t* data, size_t count, const AXAdpcmInfo& info) {
    std::vector<int16_t> out(count);
    s32 yn1 = info.mYn1, yn2 = info.mYn2;
    for (size_t i = 0; i < count; ++i) {
        const u8* frame = data + i / kFrame * kDspAdpcmFrameBytes;
        u32 pair = (frame[0] >> 4) & 7, scale = frame[0] & 0xF;
        s16 d = DspAdpcmSample(DspAdpcmNibble(frame, static_cast<u32>(i % kFrame)), scale, info.mCoefs[pair * 2],
                               info.mCoefs[pair * 2 + 1], yn1, yn2);
        out[i] = d;
        yn2 = yn1;
        yn1 = d;
    }
    return out;
}

} // namespace kltools
