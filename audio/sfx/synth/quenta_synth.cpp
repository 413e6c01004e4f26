// The engine synthesiser: the recording's maps, its sample blocks decoded one
// at a time, and the packet refill that keeps the played rpm on its target by
// whole-cycle jumps. All arithmetic in single precision, as the data expects.
#include "audio/sfx/synth/quenta_synth.h"

#include "sndlib/bank/snd_bank.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/snd_voice.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// XA filter pairs and the code table, in the decoder's own float arithmetic.
constexpr float kQuentaC1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
// Used with kQuentaC1 at the same index: the prediction is c1 times the last value plus c2 times
// the one before it. Filter 2 carries 100, 110 on to 1.796875 x 110 - 0.8125 x 100 = 116.40625, to
// which the block's code is added.
constexpr float kQuentaC2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

// Holds the scaled value of each 4-bit code for each shift, worked out at compile time, so that
// decoding needs one lookup per sample. Codes 8 to 15 are negative, -8 to -1: shift 2 with code 15
// gives -1 x 1024.
struct QuentaTable {
    float mValue[256]; // [shift * 16 + code]
    constexpr QuentaTable() : mValue() {
        // Shifts 13 to 15 can occur in a block's 4 bits. They give 0 here, which also keeps 12 - s
        // from becoming a negative shift count.
        for (int s = 0; s < 16; ++s)
            for (int n = 0; n < 16; ++n)
                mValue[s * 16 + n] = s > 12 ? 0.0f : float((n >= 8 ? n - 16 : n) * (1 << (12 - s)));
    }
};
constexpr QuentaTable xatablef;

// Floors before converting because a plain cast cuts towards zero: -0.5 has to give -1, not 0.
// IntRound leaves a whole number as it is.
int FloorInt(float x) { return IntRound(std::floor(x)); }
int CeilInt(float x) { return IntRound(std::ceil(x)); }

} // namespace

// Reverses four bytes in place. The first two are saved because they are overwritten before they
// are needed.
void swapbytes(unsigned char* p) {
    unsigned char a = p[0], b = p[1];
    p[0] = p[3];
    p[1] = p[2];
    p[2] = b;
    p[3] = a;
}

// Writes to the image itself, which must therefore be in writable memory. BindToData calls this
// only while the mark is 0, so binding the same image again leaves it alone.
void AdjustEndienness(QuentaDataLayout* image) {
    // The file's order is the machine's here: the conversion only records that it ran.
    image->mConverted = 1;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The value must fit an int, as the
// conversion is undefined otherwise.
int IntRound(float x) { return x > 0.0f ? int(x + 0.5f) : int(x - 0.5f); }

// Limits to 16 bits before the cast and then cuts towards zero, so 1.9 gives 1 and -1.9 gives -1.
// The first test is written negated so that not-a-number enters it and comes out as 0.
short convertsample(float x) {
    if (!(x > -32768.0f)) return x != x ? 0 : -32768; // also not-a-number
    if (x >= 32767.0f) return 32767;
    return short(int(x));
}

// ---- QuentaFormat::Check ------------------------------------------------------------------------

bool QuentaFormat::Check(const void* image, size_t size, DataFault* fault) {
    const uint8_t* b = static_cast<const uint8_t*>(image);
    // Has to come first: the tag comparison and the header copy below read from the image without
    // a test of their own.
    if (size < kHeaderSize) return SetDataFault(fault, size, "header needs %zu bytes, the file has %zu", kHeaderSize, size);
    if (std::memcmp(b, kTag, kTagSize) != 0) return SetDataFault(fault, 0, "no \"Qntx2\" tag");
    QuentaDataLayout h;
    std::memcpy(&h, b, sizeof h);
    // Equal limits are refused too, because FrequencyToSample divides by their difference.
    if (!std::isfinite(h.mLowRPM) || !std::isfinite(h.mHighRPM) || !(h.mLowRPM < h.mHighRPM))
        return SetDataFault(fault, offsetof(QuentaDataLayout, mLowRPM), "rpm range %g..%g is not a rising range",
                            double(h.mLowRPM), double(h.mHighRPM));
    if (h.mRPMIntervals < 1)
        return SetDataFault(fault, offsetof(QuentaDataLayout, mRPMIntervals), "%d rpm intervals, at least 1 needed",
                            h.mRPMIntervals);
    // CyclePeriod reads the cycle starts two entries in from either end, so a single cycle would
    // not do.
    if (h.mCycles < 2)
        return SetDataFault(fault, offsetof(QuentaDataLayout, mCycles), "%d cycles, at least 2 needed", h.mCycles);
    if (h.mTotalSamples < 1)
        return SetDataFault(fault, offsetof(QuentaDataLayout, mTotalSamples), "%d samples", h.mTotalSamples);
    if (h.mSampleRate < 1)
        return SetDataFault(fault, offsetof(QuentaDataLayout, mSampleRate), "sample rate %d", h.mSampleRate);
    // Worked out in 64 bits, since large counts times their entry size would overflow an int. One
    // interval, 2 cycles and 33 samples need 32 + 8 + 12 + 2 x 19 = 90 bytes. Once this passes,
    // the loops below stay inside the image.
    const int64_t need = ImageSize(h.mRPMIntervals, h.mCycles, h.mTotalSamples);
    if (need > int64_t(size))
        return SetDataFault(fault, size, "%d rpm intervals, %d cycles and %d samples need %lld bytes, the file has %zu",
                            h.mRPMIntervals, h.mCycles, h.mTotalSamples, static_cast<long long>(need), size);
    for (int i = 0; i <= h.mRPMIntervals; ++i) {
        const size_t at = RPMMapOffset() + 4 * size_t(i);
        const int32_t v = ReadWord(b, at);
        if (v < 0 || v > h.mTotalSamples)
            return SetDataFault(fault, at, "rpm map entry %d is sample %d, outside the %d samples", i, v, h.mTotalSamples);
    }
    // Starting at -1 lets the first cycle begin at sample 0. Strictly rising starts make each
    // cycle at least one sample long, and SampleToCycle divides by those lengths.
    int32_t previous = -1;
    for (int i = 0; i <= h.mCycles; ++i) {
        const size_t at = CycleStartsOffset(h.mRPMIntervals) + 4 * size_t(i);
        const int32_t v = ReadWord(b, at);
        if (v < 0 || v > h.mTotalSamples)
            return SetDataFault(fault, at, "cycle start %d is sample %d, outside the %d samples", i, v, h.mTotalSamples);
        if (v <= previous)
            return SetDataFault(fault, at, "cycle start %d (%d) does not follow %d", i, v, previous);
        previous = v;
    }
    const size_t blocks = BlocksOffset(h.mRPMIntervals, h.mCycles);
    for (int64_t k = 0; k < BlockCount(h.mTotalSamples); ++k) {
        const size_t at = blocks + kBlockBytes * size_t(k);
        // The filter indexes tables of four coefficients. The shift needs no such test, as the
        // code table covers all 16 values.
        if (BlockFilter(b + at) > 3) return SetDataFault(fault, at, "block %lld has filter %d", static_cast<long long>(k), BlockFilter(b + at));
    }
    return true;
}

// ---- QuentaSynthData ----------------------------------------------------------------------------

int QuentaSynthData::BindToData(void* image) {
    // Cleared first, so that after a refused image the lookups find counts of 0 and return 0.
    // Beyond the tag nothing is tested here: the image must have passed QuentaFormat::Check.
    mLowRPM = mHighRPM = 0.0f;
    mN1 = mN2 = mTotal = mSampleRate = 0;
    if (!image || std::memcmp(image, QuentaFormat::kTag, QuentaFormat::kTagSize) != 0) return 0;
    auto* h = static_cast<QuentaDataLayout*>(image);
    if (h->mConverted == 0) AdjustEndienness(h);
    mLowRPM = h->mLowRPM;
    mHighRPM = h->mHighRPM;
    mN1 = h->mRPMIntervals;
    mN2 = h->mCycles;
    mTotal = h->mTotalSamples;
    mSampleRate = h->mSampleRate;
    uint8_t* b = static_cast<uint8_t*>(image);
    // The maps and blocks are used where they lie, so the image must be aligned for 32-bit words
    // and outlive this object.
    mRPMMap = reinterpret_cast<const int32_t*>(b + QuentaFormat::RPMMapOffset());
    mCycleStarts = reinterpret_cast<const int32_t*>(b + QuentaFormat::CycleStartsOffset(mN1));
    mBlocks = b + QuentaFormat::BlocksOffset(mN1, mN2);
    // Forgets the decoded block, which may come from an image bound earlier.
    mDecodedIndex = -1;
    float shortest = float(mTotal);
    for (int i = 0; i < mN2; ++i) {
        const float d = float(mCycleStarts[i + 1] - mCycleStarts[i]);
        if (d < shortest) shortest = d;
    }
    mShortestCycle = shortest;
    return 1;
}

// Turns an rpm into a position in the recording by straight lines between map entries, held at the
// first and last entry outside the range. For 1000..5000 rpm in 4 intervals, 2500 gives x = 1.5;
// with entries 800 and 1000 around it the result is sample 900.
int QuentaSynthData::FrequencyToSample(float rpm) const {
    if (mN1 < 1) return 0;
    if (rpm <= mLowRPM) return mRPMMap[0];
    if (rpm >= mHighRPM) return mRPMMap[mN1];
    // Not-a-number fails both comparisons above and would otherwise reach the conversion to int.
    if (rpm != rpm) return mRPMMap[0];
    const float x = float(mN1) * (rpm - mLowRPM) / (mHighRPM - mLowRPM);
    int i = FloorInt(x);
    // Rounding can place x on N1 itself: the last interval holds it.
    if (i > mN1 - 1) i = mN1 - 1;
    if (i < 0) i = 0;
    return IntRound(float(mRPMMap[i]) + (x - float(i)) * float(mRPMMap[i + 1] - mRPMMap[i]));
}

// The reverse of SampleToCycle, apart from rounding. With cycles starting at 0, 100 and 180, cycle
// 1.25 is sample 100 + 0.25 x 80 = 120. Not-a-number gives the first start.
int QuentaSynthData::CycleToSample(float cycle) const {
    if (mN2 < 1) return 0;
    if (!(cycle > 0.0f)) return mCycleStarts[0];
    if (cycle >= float(mN2)) return mCycleStarts[mN2];
    int i = FloorInt(cycle);
    if (i > mN2 - 1) i = mN2 - 1;
    return IntRound(float(mCycleStarts[i]) + (cycle - float(i)) * float(mCycleStarts[i + 1] - mCycleStarts[i]));
}

// Finds the cycle that holds a sample and how far into it the sample lies, by guessing from the
// distances instead of halving. With starts 0, 100 and 180, sample 120 gives the guess floor(2 x
// 120 / 180) = 1, which is right at once, and the result 1 + 20 / 80 = 1.25.
float QuentaSynthData::SampleToCycle(int s) const {
    const int32_t* B = mCycleStarts;
    if (mN2 < 1 || s <= B[0]) return 0.0f;
    if (s >= B[mN2]) return float(mN2);
    int lo = 0, hi = mN2;
    // B[lo] <= s < B[hi] throughout; no cycle is shorter than the shortest,
    // which bounds how far the interpolation guess can be from the answer.
    for (;;) {
        int m = lo + FloorInt(float(hi - lo) * float(s - B[lo]) / float(B[hi] - B[lo]));
        // Rounding could push the guess to hi; each pass must shrink the range.
        if (m > hi - 1) m = hi - 1;
        if (m < lo) m = lo;
        if (s < B[m]) {
            // The sample lies before cycle m by at most k cycles: 150 samples with a shortest
            // cycle of 80 make k = 2. So lo can move up to m - k without passing the answer.
            const int k = CeilInt(float(B[m] - s) / mShortestCycle);
            if (m - k > lo) lo = m - k;
            hi = m;
            continue;
        }
        lo = m + 1;
        if (s < B[m + 1]) return float(m) + float(s - B[m]) / float(B[m + 1] - B[m]);
        const int k = CeilInt(float(s - B[m]) / mShortestCycle);
        // Cycle m + k starts at or after the sample; the extra 1 makes hi lie strictly above it,
        // as the search requires.
        if (m + k + 1 < hi) hi = m + k + 1;
    }
}

// Gives the cycle length in samples at a fractional cycle, changing smoothly. At an inner cycle
// start it is the mean of the two neighbouring cycles, at either end the outermost cycle's own
// length. With starts 0, 100 and 180, x = 0.5 lies between 100 and 90 and gives 95.
float QuentaSynthData::CyclePeriod(float x) const {
    if (mN2 < 1) return 0.0f;
    const int32_t* B = mCycleStarts;
    int a = FloorInt(x);
    if (a < 0) a = 0, x = 0.0f;
    // Past the end, x - a becomes 1, which picks p1, the length of the last cycle.
    if (a >= mN2) a = mN2 - 1, x = float(mN2);
    float p0, p1;
    if (a < 1) {
        p0 = float(B[1] - B[0]);
        p1 = float(B[2] - B[0]) / 2.0f;
    } else if (a < mN2 - 1) {
        p0 = float(B[a + 1] - B[a - 1]) / 2.0f;
        p1 = float(B[a + 2] - B[a]) / 2.0f;
    } else {
        p0 = float(B[mN2] - B[mN2 - 2]) / 2.0f;
        p1 = float(B[mN2] - B[mN2 - 1]);
    }
    return p0 + (x - float(a)) * (p1 - p0);
}

// Decodes one block of 32: two samples from the 4 header bytes and 30 codes from the other 15. A
// block carries its own first two samples and needs nothing from the one before, which is what
// lets playback jump anywhere.
void QuentaSynthData::DecodeBlock(int b) {
    const uint8_t* p = mBlocks + QuentaFormat::kBlockBytes * size_t(b);
    const int k = QuentaFormat::BlockFilter(p) & 3; // checked at load: the mask only keeps the index in range
    const int shift = QuentaFormat::BlockShift(p);
    const float c1 = kQuentaC1[k], c2 = kQuentaC2[k];
    float before = float(QuentaFormat::BlockSample0(p));
    float previous = float(QuentaFormat::BlockSample1(p));
    mDecoded[0] = before;
    mDecoded[1] = previous;
    for (int i = 0; i < 30; ++i) {
        const uint8_t byte = p[4 + i / 2];
        const int code = (i & 1) ? (byte & 0x0F) : (byte >> 4);
        // The unrounded result feeds the next prediction; rounding to 16 bits waits until
        // GetSamples. The grouping of the additions affects the last bits in single precision.
        const float y = (c1 * previous + xatablef.mValue[shift * 16 + code]) + c2 * before;
        mDecoded[2 + i] = y;
        before = previous;
        previous = y;
    }
    mDecodedIndex = b;
}

// Copies a run of samples, or returns 0 and leaves the output untouched if any part lies outside
// the recording. With 1000 samples, 100 from 900 are fine and 101 are refused whole. The sum is
// taken in 64 bits so that it cannot overflow.
int QuentaSynthData::GetSamples(int start, int count, short* out) {
    if (start < 0 || count < 0 || int64_t(start) + count - 1 >= mTotal) return 0;
    int block = start / QuentaFormat::kBlockSamples;
    int at = start % QuentaFormat::kBlockSamples;
    // Successive reads often go on in the same block, which is then not decoded again. The test on
    // count matters for an empty read at the very end, where the block could lie past the last
    // one.
    if (count > 0 && block != mDecodedIndex) DecodeBlock(block);
    for (int i = 0; i < count; ++i) {
        if (at == QuentaFormat::kBlockSamples) {
            DecodeBlock(++block);
            at = 0;
        }
        out[i] = convertsample(mDecoded[at++]);
    }
    return 1;
}

// ---- QuentaSynthesis ---------------------------------------------------------------------------

QuentaSynthesis::QuentaSynthesis(void*, int size) {
    // Divides by 4 because there are two buffers of 2-byte samples; this gives the samples each
    // can hold. Rounding down to an even number puts the packet player's area, after both buffers,
    // at a multiple of 8 bytes.
    const int c = (size - SNDPKTPLAY_overhead(kPlayerPackets)) / 4;
    mCapacity = c < 0 ? 0 : c & ~1;
}

// The packet player holds a pointer to this object for its release callback, so it must be gone
// first.
QuentaSynthesis::~QuentaSynthesis() { StopSynthesis(); }

int QuentaSynthesis::GetMemblockSize() { return SNDPKTPLAY_overhead(kPlayerPackets) + (IntRound(std::ceil(552.0f)) + 1) * 4; }

// Takes a recording and derives the packet and cross-fade lengths from its rate. The data is only
// pointed to and must stay alive. While a voice plays, only a recording of the same rate is
// accepted, as the voice was started with that rate.
int QuentaSynthesis::SetSynthData(QuentaSynthData& data) {
    const int rate = data.GetSampleRate();
    if (rate <= 0) return 0;
    const int playing = mPlayingRate.load(std::memory_order_relaxed);
    if (playing != 0 && playing != rate) return 0;
    const int p = IntRound(kPacketSeconds * float(rate));
    const int x = IntRound(kCrossFadeSeconds * float(rate));
    // The scratch bounds the cross-fade too (a larger workspace than the standard one could allow more).
    if (p + x > mCapacity || x > int(sizeof mScratch / sizeof mScratch[0]) || p < 1) return 0;
    SNDSYS_entercritical();
    mPacket = mSpacing = p;
    mCrossFade = x;
    mData = &data;
    mJumps = 0;
    SNDSYS_leavecritical();
    return 1;
}

// Puts the read point, centre and target in the same place, with no glide left. The countdown
// starts at a full packet, so the first refill plays straight on without looking for a jump.
void QuentaSynthesis::BeginAt(float rpm) {
    const int at = mData ? mData->FrequencyToSample(rpm) : 0;
    mRead = mCentre = at;
    mTarget.store(at, std::memory_order_relaxed);
    mGlide.store(1, std::memory_order_relaxed);
    mCountdown = mSpacing;
    mCentreCycle.store(mData ? mData->SampleToCycle(at) : 0.0f, std::memory_order_relaxed);
}

// Starts a voice on two silent packets; the engine sound begins when the first is released and
// refilled. The workspace has to be as large as the size given to the constructor, since the
// buffers are laid out from the capacity worked out there. Returns the voice, or a negative number
// on failure.
int QuentaSynthesis::StartSynthesis(float rpm, void* workspace, int) {
    StopSynthesis();
    if (mCapacity < 80 || !mData || !workspace) return -1;
    auto* w = static_cast<uint8_t*>(workspace);
    mBuffer[0] = reinterpret_cast<short*>(w);
    mBuffer[1] = reinterpret_cast<short*>(w + 2 * size_t(mCapacity));
    mPlayer = SNDPKTPLAY_create(&PacketReleaseCallback, nullptr, this, w + 4 * size_t(mCapacity),
                                SNDPKTPLAY_overhead(kPlayerPackets));
    if (mPlayer < 0) {
        mPlayer = -1;
        return -1;
    }
    BeginAt(rpm);
    SNDSAMPLEFORMAT format{u16(mData->GetSampleRate()), 1, 7};
    SNDSAMPLEATTR attr;
    SND_attrsetdef(&attr);
    attr.mRenderMask = 0x4;
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    opts.mVolume = 0; // silent until the engine object gives it its level
    SNDSYS_entercritical();
    const int voice = SNDPKTPLAY_start(mPlayer, &format, &attr, &opts);
    if (voice >= 0) {
        mVoice = voice;
        for (short* b : mBuffer) std::memset(b, 0, sizeof(short) * size_t(mPacket));
        mSubmitted[0] = mSubmitted[1] = mPacket;
        // Set before the packets are submitted, because HandlePacketRelease drops a release while
        // the rate is 0 and the chain of refills would end there.
        mPlayingRate.store(mData->GetSampleRate(), std::memory_order_relaxed);
        for (short* b : mBuffer) {
            SNDPACKET packet{};
            packet.mFramesFlag = u32(mPacket) << 1 | 1u;
            packet.mBytes = u32(2 * mPacket);
            packet.mData[0] = b;
            SNDPKTPLAY_submit(mPlayer, &packet);
        }
    }
    SNDSYS_leavecritical();
    if (voice < 0) {
        SNDPKTPLAY_destroy(mPlayer);
        mPlayer = -1;
    }
    return voice;
}

int QuentaSynthesis::UpdateFrequency(float rpm, float glideMs) {
    const int t = mData ? mData->FrequencyToSample(rpm) : 0;
    // Counts the glide in refills, one for each 11 ms begun: 0 gives 1 and 30 gives 3. Negative
    // times are raised to 1, as Refill divides by the count.
    int g = FloorInt(std::floor(glideMs / 11.0f)) + 1;
    if (g < 1) g = 1;
    SNDSYS_entercritical();
    mTarget.store(t, std::memory_order_relaxed);
    mGlide.store(g, std::memory_order_relaxed);
    SNDSYS_leavecritical();
    return 1;
}

// Gives the firing cycles per second at the centre, not at the read point: 24000 samples a second
// with a period of 240 make 100. The half cycle added takes the period in the middle of a cycle's
// span.
float QuentaSynthesis::GetCurrentPitch() const {
    const int rate = mPlayingRate.load(std::memory_order_relaxed);
    if (rate == 0 || !mData) return 0.0f;
    const float period = mData->CyclePeriod(mCentreCycle.load(std::memory_order_relaxed) + 0.5f);
    return period > 0.0f ? float(rate) / period : 0.0f;
}

int QuentaSynthesis::StopSynthesis() {
    // Also covers a player that was made but never got a voice: it is destroyed, but the result is
    // still -1. Calling this again after a stop does no harm.
    if (mPlayer < 0 || mPlayingRate.load(std::memory_order_relaxed) == 0) {
        if (mPlayer >= 0) SNDPKTPLAY_destroy(mPlayer);
        mPlayer = mVoice = -1;
        return -1;
    }
    SNDSYS_entercritical();
    SNDPKTPLAY_stop(mPlayer);
    mPlayingRate.store(0, std::memory_order_relaxed);
    SNDPKTPLAY_destroy(mPlayer);
    mPlayer = mVoice = -1;
    SNDSYS_leavecritical();
    return 0;
}

void QuentaSynthesis::PacketReleaseCallback(const void* buffer, void* synthesiser) {
    static_cast<QuentaSynthesis*>(synthesiser)->HandlePacketRelease(static_cast<short*>(const_cast<void*>(buffer)));
}

namespace {
// The library reads 16-bit sample data in the disc's big-endian order.
void SwapSamples(short* s, int n) {
    for (int i = 0; i < n; ++i) s[i] = short(__builtin_bswap16(u16(s[i])));
}
} // namespace

// Keeps the sound going: a buffer that has played is refilled and submitted again while the other
// one plays.
void QuentaSynthesis::HandlePacketRelease(short* buffer) {
    // A release the stop itself flushes: the voice is gone, nothing is submitted again.
    if (mPlayingRate.load(std::memory_order_relaxed) == 0 || mPlayer < 0) return;
    // The buffer back in machine order: a read past the recording keeps what it held.
    const int b = buffer == mBuffer[1] ? 1 : 0;
    // Swapped back by the length it was submitted with, which can exceed a packet by up to the
    // cross-fade. The count must be exact, or part of the buffer would stay in the wrong byte
    // order.
    SwapSamples(buffer, mSubmitted[b]);
    const int m = Refill(buffer);
    SwapSamples(buffer, m);
    mSubmitted[b] = m;
    SNDPACKET packet{};
    packet.mFramesFlag = u32(m) << 1 | 1u;
    packet.mBytes = u32(2 * m);
    packet.mData[0] = buffer;
    SNDSYS_entercritical();
    SNDPKTPLAY_submit(mPlayer, &packet);
    SNDSYS_leavecritical();
}

// Fills one packet by reading straight on, while the centre glides towards the target. When the
// two drift apart, the read point jumps by whole cycles, under a cross-fade, to stay near the
// centre. Returns the samples written: a packet, or up to a cross-fade more if the jump comes
// late.
int QuentaSynthesis::Refill(short* buffer) {
    QuentaSynthData* data = mData;
    const int P = mPacket, X = mCrossFade;
    const int t = mTarget.load(std::memory_order_relaxed);
    int g = mGlide.load(std::memory_order_relaxed);
    if (g < 1) g = 1;
    float kappa = mCentreCycle.load(std::memory_order_relaxed);
    if (data) kappa = data->SampleToCycle(mCentre);
    // The remaining distance over the remaining refills, so the glide is even: 900 samples in 3
    // refills go 300, then 600 / 2 = 300.
    const float step = float(t - mCentre) / float(g);
    int j = 0;
    float f = 0.0f;
    // A jump is considered only if the countdown since the last one runs out within this packet,
    // which keeps jumps apart.
    if (mCountdown < P && data) {
        const float rho = data->SampleToCycle(mRead);
        const float n = float(P) / data->CyclePeriod(rho);
        // How much the centre's lead over the read point changes during this packet, in cycles:
        // what the centre moves less what is played. The lead is o now and o1 at the end.
        const float delta = step / data->CyclePeriod(kappa) - n;
        const float o = kappa - rho;
        const float o1 = o + delta;
        const float e = float(mCountdown) / float(P);
        const float oe = o + e * delta;
        // The lead passes a whole number of cycles in the part where a jump is allowed, so the
        // jump goes exactly there and keeps the phase. A lead of 0.8 growing by 0.4 reaches 1 at f
        // = 0.5. If the number passed is 0, no jump is needed and the packet plays through.
        if (FloorInt(oe) != FloorInt(o1)) {
            j = oe < o1 ? CeilInt(oe) : FloorInt(oe);
            f = (float(j) - o) / delta;
        } else if (std::fabs(oe) > float(CeilInt(std::fabs(delta)))) {
            // Nothing is crossed, but the lead is more than the drift of a packet could make up.
            // The jump comes as early as allowed and is cut towards zero, so 3.7 cycles jump by 3.
            f = e;
            j = oe < 0.0f ? CeilInt(oe) : FloorInt(oe);
        }
    }
    if (j == 0) f = 1.0f;
    // The jump point lies in the packet; rounding must not carry it outside.
    int m = IntRound(f * float(P));
    if (m < 0) m = 0;
    if (m > P) m = P;
    if (data) data->GetSamples(mRead, m, buffer);
    mRead += m;
    mCountdown -= m;
    if (mCountdown < 0) mCountdown = 0;
    if (j != 0) {
        if (data) {
            // Reads on at the old place for the fade-out. The read point then moves by j whole
            // cycles at the same phase, 4.25 + 2 = 6.25, and the same number of samples from there
            // goes to the scratch buffer.
            data->GetSamples(mRead, X, buffer + m);
            mRead = data->CycleToSample(data->SampleToCycle(mRead) + float(j));
            data->GetSamples(mRead, X, mScratch);
        }
        float w = 0.0f;
        for (int i = 0; i < X; ++i) {
            const float here = float(buffer[m + i]);
            buffer[m + i] = short(IntRound(w * (float(mScratch[i]) - here) + here));
            // The weight runs from 0 to just under 1: with 4 samples 0, 0.25, 0.5 and 0.75. The
            // sample after the fade comes wholly from the new place.
            w += 1.0f / float(X);
        }
        m += X;
        mRead += X;
        mCountdown = mSpacing - X;
        // Negative or zero when the jump was so late that the fade already reached the packet's
        // end or ran past it; the longer packet is then submitted as it is.
        const int rest = P - m;
        if (rest > 0) {
            if (data) data->GetSamples(mRead, rest, buffer + m);
            mRead += rest;
            m = P;
            mCountdown -= rest;
        }
        ++mJumps;
    }
    // With a glide of 1 the step is the whole distance, so the centre arrives at the target and
    // later steps are 0.
    mCentre = IntRound(float(mCentre) + step);
    if (g > 1) {
        // Only the refill lowers the count; a retarget in between sets a fresh one.
        int expected = g;
        mGlide.compare_exchange_strong(expected, g - 1, std::memory_order_relaxed);
    }
    // Published for GetCurrentPitch; this is the centre's cycle before the step just made.
    mCentreCycle.store(kappa, std::memory_order_relaxed);
    return m;
}
