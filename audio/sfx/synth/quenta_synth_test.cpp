// The engine synthesiser: the data file's check, its maps and sample coding,
// packet lengths by rate, the refill's jumps, and the sound it makes: the
// asked rpm's cycle frequency, without clicks when retargeted.
#include "audio/sfx/synth/quenta_synth.h"

#include "tools/snd/qntx2_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace QuentaFormat;

// A small hand-made image: N1 = 2 over 1000..3000 rpm, three cycles.
std::vector<uint8_t> TinyImage(int rate = 32000) {
    // Three blocks' worth of a low sine, with the total equal to the last cycle start (96), so
    // that both the maps and the sample bounds can be worked out by hand.
    kltools::QuentaRecording r;
    r.mLowRPM = 1000.0f;
    r.mHighRPM = 3000.0f;
    r.mSampleRate = rate;
    r.mSamples.assign(96, 0);
    for (size_t i = 0; i < r.mSamples.size(); ++i) r.mSamples[i] = int16_t(1000.0 * std::sin(0.3 * double(i)));
    // One entry more than there are intervals: the samples for 1000, 2000 and 3000 rpm.
    r.mRPMMap = {4, 40, 90};
    // Cycles of 30, 25 and 41 samples. The lengths differ on purpose, so a lookup that picks the
    // wrong neighbour gives a different number.
    r.mCycleStarts = {0, 30, 55, 96};
    return kltools::QuentaEncode(r);
}

// The image must stay declared before the data: the data is bound in place to its bytes, and
// members are built in declaration order and destroyed in reverse. A copy of this struct would
// leave the copied data pointing into the first one's image.
struct SampleData {
    std::vector<uint8_t> mImage = kltools::BuildSampleQuentaOn();
    QuentaSynthData mData;
    SampleData() { EXPECT_EQ(mData.BindToData(mImage.data()), 1); }
};

TEST(QuentaSynth, IntRoundTakesHalvesAwayFromZero) {
    const struct { float mIn; int mOut; } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-2.49f, -2}, {0.0f, 0}, {0.5f, 1}};
    for (const auto& c : cases) EXPECT_EQ(IntRound(c.mIn), c.mOut) << c.mIn;
    // Truncation, unlike IntRound: -1.9 becomes -1, not -2. Values beyond 16 bits stop at the ends
    // and do not wrap.
    EXPECT_EQ(convertsample(-1.9f), -1);
    EXPECT_EQ(convertsample(40000.0f), 32767);
    EXPECT_EQ(convertsample(-40000.0f), -32768);
}

TEST(QuentaSynth, ABlocksHeaderGivesItsTwoSamplesFilterAndShift) {
    // Two little-endian words carry a sample in their upper 12 bits and a small field in the low
    // 4. 0x8012 gives 0x8010 = -32752 and filter 2; 0xFF33 gives 0xFF30 = -208 and shift 3. The
    // other 15 bytes are zero.
    const uint8_t block[19] = {0x12, 0x80, 0x33, 0xFF};
    EXPECT_EQ(BlockSample0(block), -32752);
    EXPECT_EQ(BlockSample1(block), -208);
    EXPECT_EQ(BlockFilter(block), 2);
    EXPECT_EQ(BlockShift(block), 3);

    // Decoded through the data: codes 0 keep the filter's own response.
    std::vector<uint8_t> image = TinyImage();
    // The image's first block is overwritten, so samples 0, 1 and 2 come from this header.
    std::memcpy(image.data() + BlocksOffset(2, 3), block, sizeof block);
    QuentaSynthData data;
    ASSERT_EQ(data.BindToData(image.data()), 1);
    short s[3];
    ASSERT_EQ(data.GetSamples(0, 3, s), 1);
    EXPECT_EQ(s[0], -32752);
    EXPECT_EQ(s[1], -208);
    // The first predicted sample: 1.796875 x -208 = -373.75 and -0.8125 x -32752 = 26611, together
    // 26237.25, truncated to 26237. The later sample takes the first factor; swapping the two
    // would fail here.
    EXPECT_EQ(s[2], convertsample(1.796875f * -208.0f + -0.8125f * -32752.0f));
}

TEST(QuentaSynth, TheMapsInterpolateAndClamp) {
    std::vector<uint8_t> image = TinyImage();
    QuentaSynthData d;
    ASSERT_EQ(d.BindToData(image.data()), 1);
    EXPECT_EQ(d.FrequencyToSample(1000.0f), 4) << "at L: map[0]";
    EXPECT_EQ(d.FrequencyToSample(2000.0f), 40) << "(L + H) / 2 with N1 = 2: map[1]";
    EXPECT_EQ(d.FrequencyToSample(500.0f), 4);
    EXPECT_EQ(d.FrequencyToSample(9000.0f), 90);
    // Halfway through the second interval: 40 + 0.5 x (90 - 40) = 65.
    EXPECT_EQ(d.FrequencyToSample(2500.0f), 65);
    EXPECT_EQ(d.SampleToCycle(30), 1.0f) << "on a start: that cycle";
    EXPECT_EQ(d.SampleToCycle(96), 3.0f) << "the last start: N2";
    EXPECT_EQ(d.SampleToCycle(0), 0.0f);
    // Ten samples into the 25 of cycle 1: 1 + 10 / 25 = 1.4. The next check goes back the same
    // way.
    EXPECT_FLOAT_EQ(d.SampleToCycle(40), 1.4f);
    EXPECT_EQ(d.CycleToSample(1.4f), 40);
    EXPECT_EQ(d.CycleToSample(-1.0f), 0);
    EXPECT_EQ(d.CycleToSample(7.0f), 96);
    EXPECT_FLOAT_EQ(d.CyclePeriod(0.0f), 30.0f);
    // On the boundary of cycles 0 and 1 the period is the mean of their lengths, (30 + 25) / 2. At
    // either end of the recording it is the end cycle's own length, 30 or 41.
    EXPECT_FLOAT_EQ(d.CyclePeriod(1.0f), 27.5f);
    EXPECT_FLOAT_EQ(d.CyclePeriod(3.0f), 41.0f);
    EXPECT_FLOAT_EQ(d.GetShortestCycle(), 25.0f);
    short out[4] = {7, 7, 7, 7};
    // Samples 94 to 96 are asked for and 95 is the last. One sample too many refuses the whole
    // request, so a caller must not expect a partial fill.
    EXPECT_EQ(d.GetSamples(94, 3, out), 0) << "past the recording";
    EXPECT_EQ(out[0], 7) << "nothing written";
    EXPECT_EQ(d.GetSamples(-1, 1, out), 0);
}

TEST(QuentaSynth, EverySampleSearchesToItsOwnCycle) {
    SampleData s;
    const QuentaSynthData& d = s.mData;
    // The last cycle start bounds the walk, so each sample tried lies inside some cycle.
    const int last = d.CycleToSample(float(d.GetCycles()));
    for (int sample = 0; sample < last; sample += 37) {
        const float c = d.SampleToCycle(sample);
        // One sample of slack for the trip through a float cycle position and back.
        ASSERT_NEAR(float(d.CycleToSample(c)), float(sample), 1.0f) << sample;
    }
}

TEST(QuentaSynth, PacketsAndCrossFadesFollowTheRate) {
    // The buffer holds 552 samples, which 48000 Hz fills exactly: 528 + 24. At 48046 Hz the packet
    // is 528.5 samples, rounded to 529, and 529 + 24 = 553 no longer fits. 32000 Hz needs 352 +
    // 16.
    const struct { int mRate; int mAccepted; int mPacket; int mFade; } cases[] = {
        {48000, 1, 528, 24}, {48046, 0, 0, 0}, {32000, 1, 352, 16}, {0, 0, 0, 0}};
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    for (const auto& c : cases) {
        std::vector<uint8_t> image = TinyImage(c.mRate);
        QuentaSynthData d;
        ASSERT_EQ(d.BindToData(image.data()), 1);
        QuentaSynthesis q(workspace.data(), int(workspace.size()));
        EXPECT_EQ(q.GetCapacity(), 552);
        EXPECT_EQ(q.SetSynthData(d), c.mAccepted) << c.mRate;
        // A refused rate leaves no lengths worth checking.
        if (!c.mAccepted) continue;
        EXPECT_EQ(q.GetPacketLength(), c.mPacket);
        EXPECT_EQ(q.GetJumpSpacing(), c.mPacket);
        EXPECT_EQ(q.GetCrossFadeLength(), c.mFade);
    }
}

TEST(QuentaSynth, GlidesCountPacketsOfElevenMilliseconds) {
    SampleData s;
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    QuentaSynthesis q(workspace.data(), int(workspace.size()));
    ASSERT_EQ(q.SetSynthData(s.mData), 1);
    EXPECT_EQ(q.UpdateFrequency(4000.0f, 60.0f), 1);
    // 60 / 11 is 5 whole packets, plus 1. The added packet also keeps a glide of 0 ms at a count
    // of 1, so the refill is never given a count of zero.
    EXPECT_EQ(q.GetGlideCount(), 6);
    q.UpdateFrequency(4000.0f, 0.0f);
    EXPECT_EQ(q.GetGlideCount(), 1);
    EXPECT_EQ(q.GetTargetPosition(), s.mData.FrequencyToSample(4000.0f));
    EXPECT_EQ(q.GetCurrentPitch(), 0.0f) << "not playing";
}

// Renders `packets` refills, optionally retargeting before each.
template <class Retarget>
std::vector<short> Render(QuentaSynthesis& q, int packets, Retarget retarget) {
    std::vector<short> out;
    // Refill needs room for a packet and a cross-fade, at most 552 samples at the rates accepted.
    short buffer[600];
    for (int p = 0; p < packets; ++p) {
        // Retargeting comes before the refill, so packet p is already steered by the rpm asked for
        // it.
        retarget(p);
        // The length returned is what counts, as a packet need not fill the buffer.
        const int m = q.Refill(buffer);
        out.insert(out.end(), buffer, buffer + m);
    }
    return out;
}

TEST(QuentaSynth, ASteadyTargetPlaysOnWithoutJumpingAndTheFirstPacketNeverJumps) {
    SampleData s;
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    QuentaSynthesis q(workspace.data(), int(workspace.size()));
    ASSERT_EQ(q.SetSynthData(s.mData), 1);
    q.BeginAt(1000.0f);
    // Taken before the refill, which moves the read position on; the comparison below needs where
    // the packet began.
    const int start = q.GetReadPosition();
    q.UpdateFrequency(7000.0f, 0.0f); // a far target: a jump is wanted at once
    short buffer[600];
    EXPECT_EQ(q.Refill(buffer), 352);
    EXPECT_EQ(q.GetJumps(), 0) << "the countdown starts full";
    short plain[352];
    ASSERT_EQ(s.mData.GetSamples(start, 352, plain), 1);
    EXPECT_EQ(std::memcmp(plain, buffer, sizeof plain), 0) << "plain playback";

    // The centre keeping pace with the read position: no drift, no jump.
    QuentaSynthesis follow(workspace.data(), int(workspace.size()));
    ASSERT_EQ(follow.SetSynthData(s.mData), 1);
    follow.BeginAt(1000.0f);
    int read = follow.GetReadPosition();
    for (int p = 0; p < 40; ++p) {
        // Target where the read will be after this packet: the centre keeps pace.
        read += 352;
        // The rpm whose place is the read's, by halving.
        float lo = 1000.0f, hi = 7000.0f;
        // Forty halvings narrow the 6000 rpm span down to neighbouring floats. This relies on the
        // map rising with rpm: lo stays on the side whose sample is below the read position, hi on
        // the other.
        for (int k = 0; k < 40; ++k) (s.mData.FrequencyToSample(0.5f * (lo + hi)) < read ? lo : hi) = 0.5f * (lo + hi);
        follow.UpdateFrequency(lo, 0.0f);
        follow.Refill(buffer);
    }
    EXPECT_EQ(follow.GetJumps(), 0) << "no drift, no jump";
}

// The frequency of the strongest period near `expectedHz`, by normalised
// autocorrelation with a parabola through the peak.
double MeasureHz(const short* x, size_t n, int rate, double expectedHz) {
    // The expected period in samples; the search runs over lags, not frequencies.
    const double p0 = rate / expectedHz;
    // From 0.8 to 1.25 of the expected period, which leaves out the peaks at half and at twice the
    // period.
    const int lo = int(p0 * 0.8), hi = int(p0 * 1.25) + 1;
    std::vector<double> r(size_t(hi + 2), 0.0);
    // The same window length for each lag, short enough that i + lag stays inside x even at lag hi
    // + 1. n must exceed hi + 2, or this unsigned subtraction wraps.
    const size_t w = n - size_t(hi) - 2;
    // One lag further on both sides than the search below, because the parabola needs the
    // neighbours of a peak at either end.
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double s = 0.0, a = 0.0, b = 0.0;
        for (size_t i = 0; i < w; ++i) {
            s += double(x[i]) * x[i + size_t(lag)];
            a += double(x[i]) * x[i];
            b += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
        }
        // The added 1 keeps silence from dividing by zero and is negligible beside real sample
        // energies.
        r[size_t(lag)] = s / std::sqrt(a * b + 1.0);
    }
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (r[size_t(lag)] > r[size_t(best)]) best = lag;
    const double y0 = r[size_t(best - 1)], y1 = r[size_t(best)], y2 = r[size_t(best + 1)];
    const double d = y0 - 2.0 * y1 + y2;
    // The parabola's vertex relative to the best lag. With 0.8, 1.0 and 0.9, d = -0.3 and the
    // shift is +0.17, toward the higher neighbour. Whole lags would be too coarse: at a period of
    // 100 samples one lag is 1%, twice the tolerance the caller allows.
    const double shift = d != 0.0 ? 0.5 * (y0 - y2) / d : 0.0;
    return rate / (best + shift);
}

TEST(QuentaSynth, HeldAtAnRpmItSoundsThatRpmsCycleFrequency) {
    SampleData s;
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    for (float rpm : {1000.0f, 1200.0f, 1500.0f, 2000.0f, 2500.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 6800.0f, 7000.0f}) {
        QuentaSynthesis q(workspace.data(), int(workspace.size()));
        ASSERT_EQ(q.SetSynthData(s.mData), 1);
        q.BeginAt(rpm);
        // Asking again for the same rpm before each packet holds the target still while playback
        // runs on through the sweep, so only jumps back can keep the pitch.
        std::vector<short> out = Render(q, 180, [&](int) { q.UpdateFrequency(rpm, 60.0f); });
        const double want = kltools::EngineCycleHz(rpm);
        // Two seconds in: many jumps back have been taken by then.
        EXPECT_GT(q.GetJumps(), 10) << rpm;
        const double hz = MeasureHz(out.data() + 8000, 48000, 32000, want);
        EXPECT_NEAR(hz, want, want * 0.005) << rpm << " rpm";
        // Put back on the rpm's own place, so the period read below belongs to exactly that
        // position.
        q.BeginAt(rpm);
        // The voice reports what it plays: the centre's cycle frequency.
        EXPECT_NEAR(s.mData.GetSampleRate() / s.mData.CyclePeriod(s.mData.SampleToCycle(q.GetCentrePosition()) + 0.5f), want,
                    want * 0.01);
    }
}

TEST(QuentaSynth, RetargetedAcrossTheRangeNoStepExceedsTheRecordingsLargest) {
    SampleData s;
    const kltools::QuentaRecording rec = [] {
        kltools::EngineSweep sweep;
        sweep.mHarmonics = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f};
        return kltools::SynthesizeEngineSweep(sweep);
    }();
    int largest = 0;
    // The steepest step between neighbouring samples sets the scale: a click at a jump would show
    // as a larger one.
    for (size_t i = 1; i < rec.mSamples.size(); ++i) largest = std::max(largest, std::abs(rec.mSamples[i] - rec.mSamples[i - 1]));
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    QuentaSynthesis q(workspace.data(), int(workspace.size()));
    ASSERT_EQ(q.SetSynthData(s.mData), 1);
    q.BeginAt(3000.0f);
    // Up and down the range, sudden leaps and slow sweeps.
    const float targets[] = {7000.0f, 1000.0f, 4500.0f, 4600.0f, 2000.0f, 6500.0f, 1500.0f, 3000.0f};
    // Each hundred packets hold one target for 50, then sweep from 1000 to 6880 rpm in steps of
    // 120. 800 packets use each of the eight targets once.
    std::vector<short> out = Render(q, 800, [&](int p) {
        const float rpm = p % 100 < 50 ? targets[(p / 100) % 8] : 1000.0f + 6000.0f * float(p % 50) / 50.0f;
        q.UpdateFrequency(rpm, 60.0f);
    });
    EXPECT_GT(q.GetJumps(), 50);
    int worst = 0;
    for (size_t i = 1; i < out.size(); ++i) worst = std::max(worst, std::abs(out[i] - out[i - 1]));
    // A tenth more than the recording's steepest step is allowed, since a cross-fade adds its own
    // slope to the signal's.
    EXPECT_LE(worst, largest * 11 / 10) << "largest step of the recording " << largest;
}

TEST(QuentaSynth, RetargetsWhileTheDriverThreadRefillsAreSafe) {
    SampleData s;
    std::vector<uint8_t> workspace(static_cast<size_t>(QuentaSynthesis::GetMemblockSize()));
    QuentaSynthesis q(workspace.data(), int(workspace.size()));
    ASSERT_EQ(q.SetSynthData(s.mData), 1);
    q.BeginAt(3000.0f);
    std::atomic<bool> done{false};
    std::thread driver([&] {
        short buffer[600];
        while (!done.load()) q.Refill(buffer);
    });
    // The main thread's side: the target and glide written, the centre read.
    float lowest = 1e9f;
    for (int i = 0; i < 10000; ++i) {
        q.UpdateFrequency(1000.0f + float(i % 60) * 100.0f, 60.0f);
        // No voice was started, so the pitch part is 0 and the sum is the centre cycle, read while
        // the other thread may be writing it.
        lowest = std::min(lowest, q.GetCentreCycle() + q.GetCurrentPitch());
    }
    // The flag must be set before the join, or the driver loop would never end.
    done.store(true);
    // The read position is a plain int belonging to the refill; it may be looked at only after the
    // thread has been joined.
    driver.join();
    EXPECT_GE(lowest, 0.0f);
    EXPECT_GE(q.GetReadPosition(), 0);
    EXPECT_LE(q.GetReadPosition(), s.mData.GetTotalSamples() + 600);
}

// ---- The check -------------------------------------------------------------------------------

TEST(QuentaFormatCheck, TheSampleRecordingsPassAndFitTheirSlot) {
    for (const std::vector<uint8_t>& image : {kltools::BuildSampleQuentaOn(), kltools::BuildSampleQuentaOff()}) {
        DataFault fault;
        EXPECT_TRUE(Check(image.data(), image.size(), &fault)) << fault.mText;
        EXPECT_LE(image.size(), 106496u) << "the player's synthesis slots";
        QuentaDataLayout h;
        // Copied out rather than cast, as a byte vector is no layout object.
        std::memcpy(&h, image.data(), sizeof h);
        EXPECT_EQ(h.mSampleRate, 32000);
        // 172800 samples at 32000 Hz are 5.4 seconds.
        EXPECT_EQ(h.mTotalSamples, 172800);
    }
}

TEST(QuentaFormatCheck, ABadImageIsRefusedWithItsOffset) {
    const std::vector<uint8_t> good = TinyImage();
    const size_t starts = CycleStartsOffset(2), blocks = BlocksOffset(2, 3);
    // The damaging lambdas capture nothing, so they convert to plain function pointers; the two
    // offsets reach them as arguments. The fault may be reported away from the damaged bytes: the
    // rpm range case writes the high rpm at 12 (500, below the low 1000) and expects offset 8.
    const struct {
        const char* mName;
        void (*mDamage)(std::vector<uint8_t>&, size_t, size_t);
        size_t mOffset; // of the fault reported; ~0 for "the size"
        const char* mText;
    } cases[] = {
        {"tag", [](std::vector<uint8_t>& b, size_t, size_t) { b[4] = '3'; }, 0, "tag"},
        {"no intervals", [](std::vector<uint8_t>& b, size_t, size_t) { int32_t v = 0; std::memcpy(b.data() + 16, &v, 4); }, 16, "rpm intervals"},
        {"one cycle", [](std::vector<uint8_t>& b, size_t, size_t) { int32_t v = 1; std::memcpy(b.data() + 20, &v, 4); }, 20, "cycles"},
        {"cut short", [](std::vector<uint8_t>& b, size_t, size_t) { b.pop_back(); }, ~size_t(0), "need"},
        {"rate", [](std::vector<uint8_t>& b, size_t, size_t) { int32_t v = -5; std::memcpy(b.data() + 28, &v, 4); }, 28, "rate"},
        {"falling starts", [](std::vector<uint8_t>& b, size_t s, size_t) { int32_t v = 20; std::memcpy(b.data() + s + 8, &v, 4); }, starts + 8, "does not follow"},
        {"start past the end", [](std::vector<uint8_t>& b, size_t s, size_t) { int32_t v = 97; std::memcpy(b.data() + s + 12, &v, 4); }, starts + 12, "outside"},
        {"map past the end", [](std::vector<uint8_t>& b, size_t, size_t) { int32_t v = 500; std::memcpy(b.data() + 36, &v, 4); }, 36, "rpm map entry 1"},
        {"filter 4", [](std::vector<uint8_t>& b, size_t, size_t k) { b[k + 19] = uint8_t((b[k + 19] & 0xF0) | 4); }, blocks + 19, "filter 4"},
        {"rpm range", [](std::vector<uint8_t>& b, size_t, size_t) { float v = 500.0f; std::memcpy(b.data() + 12, &v, 4); }, 8, "rpm range"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one damage cannot hide another.
        std::vector<uint8_t> bad = good;
        c.mDamage(bad, starts, blocks);
        DataFault fault;
        EXPECT_FALSE(Check(bad.data(), bad.size(), &fault)) << c.mName;
        // For the cut image the expected offset is its size after the cut, one less than the good
        // image's.
        EXPECT_EQ(fault.mOffset, c.mOffset == ~size_t(0) ? bad.size() : c.mOffset) << c.mName;
        EXPECT_NE(std::string(fault.mText).find(c.mText), std::string::npos) << c.mName << ": " << fault.mText;
    }
    // Each shorter length must be refused, down to 0, and without a fault record to fill in.
    for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(Check(good.data(), cut, nullptr)) << cut;
}

} // namespace
