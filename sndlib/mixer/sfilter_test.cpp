// The sample filters measured on their outputs: chain order, gains, the
// one-pole and FIR designs on tones, the echo's gain, the splitter's copy and
// the resampler's pulls and pitch.
#include "sndlib/mixer/sfilter.h"
#include "sndlib/system/snd_mem.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

// Backing memory for the sound heap, used by the one test that sets the heap up; the filters in it
// are destroyed before the heap is given back.
alignas(64) u8 sFilterHeap[64 * 1024];

// A sine source that records what it was asked for.
struct FilterTone {
    // Has to stay the first member: Process gets a pointer to the header and casts it to the whole
    // FilterTone.
    SFILTERHDR mHdr{};
    double mHz = 1000, mRate = 32000;
    long mAt = 0;
    std::vector<int> mAsked;
    static int Process(SFILTERHDR* h, int n, float*, float* out, int) {
        FilterTone* t = reinterpret_cast<FilterTone*>(h);
        t->mAsked.push_back(n);
        // The phase comes from the running mAt, so the wave goes on unbroken from pull to pull. At
        // the default 1000 Hz and 32000 Hz rate a period is 32 samples.
        for (int i = 0; i < n; ++i) out[i] = static_cast<float>(10000 * std::sin(2 * M_PI * t->mHz * double(t->mAt++) / t->mRate));
        return n;
    }
    FilterTone() { mHdr.mProcess = Process; }
};

// RMS gain in dB of filter f fed by tone t, after a settling slice.
double GainDb(SFILTERHDR* f, FilterTone& t) {
    f->mIn1 = &t.mHdr;
    std::vector<float> scratch(4096 + 8), out(4096 + 8);
    // This output is overwritten by the next call, so what the filter does while its history fills
    // stays out of the measurement.
    f->mProcess(f, 512, scratch.data(), out.data(), 0);
    f->mProcess(f, 4096, scratch.data(), out.data(), 0);
    double sum = 0;
    for (int i = 0; i < 4096; ++i) sum += double(out[i]) * out[i];
    // The reference is the RMS of the source sine, 10000 / sqrt(2): an unchanged tone gives 0 dB,
    // a halved one -6.02 dB.
    return 20 * std::log10(std::sqrt(sum / 4096) / (10000 / std::sqrt(2.0)));
}

TEST(SFilter, ChainsKeepKeyOrderAndGraphsRefuseTakenInputs) {
    AMPLFSTATE a, b, c, d;
    for (AMPLFSTATE* s : {&a, &b, &c, &d}) SFILTER_createAMPLF(s);
    a.mHdr.mKey = 40;
    b.mHdr.mKey = 160;
    c.mHdr.mKey = 240;
    d.mHdr.mKey = 160;
    // Keys go in as 240, 40, 160, 160, so the cases are an empty list, a new head and two
    // insertions in the middle.
    SFILTERHDR* list = nullptr;
    SFILTER_add(&list, &c.mHdr);
    SFILTER_add(&list, &a.mHdr);
    SFILTER_add(&list, &b.mHdr);
    SFILTER_add(&list, &d.mHdr);
    std::vector<SFILTERHDR*> order;
    for (SFILTERHDR* f = list; f; f = f->mIn1) order.push_back(f);
    EXPECT_EQ(order, (std::vector<SFILTERHDR*>{&a.mHdr, &d.mHdr, &b.mHdr, &c.mHdr})) << "the new 160 before the old";
    EXPECT_EQ(b.mHdr.mOut1, &d.mHdr) << "links back toward the head";
    EXPECT_EQ(d.mHdr.mIn1, &b.mHdr) << "pulls from the next higher key";
    SFILTER_remove(&list, &a.mHdr);
    EXPECT_EQ(list, &d.mHdr);
    EXPECT_EQ(d.mHdr.mOut1, nullptr);
    AMPLFSTATE stray;
    SFILTER_createAMPLF(&stray);
    SFILTER_remove(&list, &stray.mHdr);
    EXPECT_EQ(list, &d.mHdr);

    AMPLFSTATE x, y, z;
    for (AMPLFSTATE* s : {&x, &y, &z}) SFILTER_createAMPLF(s);
    EXPECT_EQ(SFILTER_connect(&x.mHdr, &y.mHdr, 2, 1), 0);
    EXPECT_EQ(y.mHdr.mChannel, 2);
    EXPECT_EQ(x.mHdr.mOut2, &y.mHdr);
    EXPECT_EQ(SFILTER_connect(&z.mHdr, &y.mHdr, 1, 1), -1) << "input taken";
    // Input 2 of y is still free here, so the refusal can only come from output number 3.
    EXPECT_EQ(SFILTER_connect(&z.mHdr, &y.mHdr, 3, 2), -1);
}

TEST(SFilter, GainsAndTheOnePoleLowPass) {
    AMPLFSTATE g;
    SFILTER_createAMPLF(&g);
    int level[] = {128};
    SFILTER_modifyAMPLF(&g, level);
    FilterTone t;
    EXPECT_NEAR(GainDb(&g.mHdr, t), -6.02, 0.01) << "level 128 halves";
    LPFRCSTATE rc;
    SFILTER_createLPFRC(&rc);
    // A cutoff at half the rate is the end of the range, where the coefficients must come out as
    // exactly 0 and 1.
    int half[] = {16000 * 256, 32000 * 256, 256};
    SFILTER_modifyLPFRC(&rc, half);
    EXPECT_EQ(rc.mA, 0.0f);
    EXPECT_EQ(rc.mB, 1.0f);
}

TEST(SFilter, FirDesignsPassBelowAndCutAbove) {
    LPFSTATE lp;
    SFILTER_createLPFFIR8(&lp);
    int cut[] = {8000 * 256, 32000 * 256};
    SFILTER_modifyLPFFIR8(&lp, cut);
    FilterTone low;
    low.mHz = 400;
    EXPECT_NEAR(GainDb(&lp.mHdr, low), 0.0, 0.5);
    SFILTER_createLPFFIR8(&lp);
    SFILTER_modifyLPFFIR8(&lp, cut);
    FilterTone high;
    high.mHz = 15000;
    EXPECT_LT(GainDb(&lp.mHdr, high), -12.0);

    HPFSTATE hp;
    SFILTER_createHPFFIR8(&hp);
    // 14400 Hz is 0.9 of the 16000 Hz Nyquist frequency, yet the edge is held at 0.8.
    int f[] = {14400 * 256, 32000 * 256};
    SFILTER_modifyHPFFIR8(&hp, f);
    EXPECT_FLOAT_EQ(hp.mFir.mF1, 0.8f) << "asked at 0.9";
}

TEST(SFilter, EchoSplitterAndResampler) {
    ASSERT_TRUE(SNDMEMI_init(sFilterHeap, sizeof(sFilterHeap)));
    ECHOSTATE e;
    SFILTER_createECHO(&e);
    int echo[] = {254, 32000 * 256, 50};
    SFILTER_modifyECHO(&e, echo);
    EXPECT_EQ(e.mG, 1.0f);
    EXPECT_EQ(e.mLength % 16, 0);
    e.mHdr.mDestroy(&e.mHdr);

    FilterTone t;
    SPLITSTATE sp;
    SFILTER_createSPLIT(&sp);
    sp.mHdr.mIn1 = &t.mHdr;
    std::vector<float> scratch(200), a(96), b(96);
    EXPECT_EQ(sp.mHdr.mProcess(&sp.mHdr, 96, scratch.data(), a.data(), 1), 96);
    // Asking for output 2 after output 1 with the same frame count must hand out the same samples
    // without another pull.
    EXPECT_EQ(sp.mHdr.mProcess(&sp.mHdr, 96, scratch.data(), b.data(), 2), 96);
    EXPECT_EQ(a, b);
    EXPECT_EQ(t.mAsked.size(), 1u) << "the input pulled once per pair";
    sp.mHdr.mDestroy(&sp.mHdr);

    FilterTone src;
    src.mHz = 1000;
    RSFSTATE r;
    SFILTER_rsfinit(&r);
    // 0x8000 is a step of one half: 96 output frames use 48 input frames, and the first pull takes
    // 4 more, hence 52 and then 48.
    SFILTER_rsfsetpitch(&r, 0x8000);
    r.mHdr.mIn1 = &src.mHdr;
    std::vector<float> in(400), out(4000 + 4);
    for (int k = 0; k < 40; ++k) ASSERT_EQ(r.mHdr.mProcess(&r.mHdr, 96, in.data(), out.data() + 96 * k, 0), 96);
    EXPECT_EQ(src.mAsked[0], 52);
    EXPECT_EQ(src.mAsked[1], 48);
    int crossings = 0;
    // Counting starts after the first slice. One crossing more or less moves the result by about
    // 8.5 Hz, so the tolerance of 20 covers two.
    for (int i = 97; i < 3840; ++i)
        if (out[i - 1] < 0 && out[i] >= 0) ++crossings;
    EXPECT_NEAR(crossings * 32000.0 / (3840 - 97), 500.0, 20.0) << "half speed: half the frequency";
    SNDMEMI_restore();
}

TEST(SFilter, UnitPitchDeliversWithoutGapAndTheConverterClamps) {
    FilterTone src;
    RSFSTATE r;
    SFILTER_rsfinit(&r);
    r.mHdr.mIn1 = &src.mHdr;
    std::vector<float> scratch(200), a(100), b(100);
    ASSERT_EQ(r.mHdr.mProcess(&r.mHdr, 96, scratch.data(), a.data(), 0), 96);
    ASSERT_EQ(r.mHdr.mProcess(&r.mHdr, 96, scratch.data(), b.data(), 0), 96);
    EXPECT_EQ(src.mAsked, (std::vector<int>{100, 96})) << "four frames pulled ahead, once";
    FilterTone ref;
    std::vector<float> all(200);
    FilterTone::Process(&ref.mHdr, 192, nullptr, all.data(), 0);
    // The comparison is exact: at unit pitch the samples pass unaltered, without delay, and slice
    // b starts where slice a ended.
    for (int i = 0; i < 96; ++i) {
        ASSERT_EQ(a[i], all[i]) << i;
        ASSERT_EQ(b[i], all[96 + i]) << i;
    }

    SRCSTATE in;
    SFILTER_createSOURCE(&in);
    // Two values lie beyond the limits, and two show that truncation goes toward zero: -12.9 must
    // give -12, not -13.
    const float values[4] = {40000.0f, -40000.0f, 12.9f, -12.9f};
    SFILTER_initSOURCE(&in, values);
    FT24_32STATE c;
    SFILTER_ft24_32init(&c);
    c.mHdr.mIn1 = &in.mHdr;
    float tmp[4];
    s32 out[4];
    ASSERT_EQ(c.mHdr.mProcess(&c.mHdr, 4, tmp, reinterpret_cast<float*>(out), 0), 4);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32767);
    EXPECT_EQ(out[2], 12);
    EXPECT_EQ(out[3], -12);
}

} // namespace
