// The filter kinds, the chain and graph operations, the FIR design and the
// linear resampler.
#include "sndlib/mixer/sfilter.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_util.h"

#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// Assigning a fresh header drops links, key, channel and destroy hook, so create functions set
// mDestroy after this call and links must be made later.
void Clear(SFILTERHDR& h, SFILTERPROC process) {
    h = SFILTERHDR{};
    h.mProcess = process;
}

// Pulls n frames of the first input into `into`, with `spare` as its scratch.
int Pull(SFILTERHDR* self, int n, float* into, float* spare) {
    SFILTERHDR* in = self->mIn1;
    if (!in || !in->mProcess) return 0;
    // The input writes its result to `into` and may trample `spare`. Stages call this with their
    // own scratch as `into` and their output as `spare`, so the output may hold leftovers until
    // the stage writes it.
    return in->mProcess(in, n, spare, into, self->mChannel);
}

// Grows a library-heap buffer to n floats; false when the heap has no room.
bool Grow(float*& buffer, int& capacity, int n) {
    // Capacity is counted in floats and never shrinks here. Growing frees the old block before
    // asking for the new one, so the contents are lost and a failure leaves a null buffer with
    // capacity 0.
    if (capacity >= n) return true;
    if (buffer) SNDMEMI_free(buffer);
    buffer = static_cast<float*>(SNDMEMI_allocz(n * static_cast<int>(sizeof(float))));
    capacity = buffer ? n : 0;
    return buffer != nullptr;
}

int Amplf(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    int r = Pull(h, n, scratch, out);
    // A result of zero or less means no audio this time; it is handed on unchanged and the output
    // is not to be read.
    if (r <= 0) return r;
    float g = reinterpret_cast<AMPLFSTATE*>(h)->mGain;
    for (int i = 0; i < n; ++i) out[i] = g * scratch[i];
    return n;
}

int LpfRC(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    int r = Pull(h, n, scratch, out);
    if (r <= 0) return r;
    auto* s = reinterpret_cast<LPFRCSTATE*>(h);
    float y = s->mY;
    // One-pole recursion: the previous output y feeds the next sample, and mY carries it over to
    // the next pull so slices join without a step.
    for (int i = 0; i < n; ++i) out[i] = y = s->mA * y + s->mB * scratch[i];
    s->mY = y;
    return n;
}

// Nine symmetric taps, folded into five coefficients: c[0] weights the newest and oldest samples,
// c[4] the centre one, x[3]. x[0] is the latest past sample, so the output lags the input by four
// samples.
void Fir8(SNDFIRSTATE& f, const float* in, float* out, int n) {
    float* x = f.mPast;
    const float* c = f.mC;
    for (int i = 0; i < n; ++i) {
        float v = in[i];
        out[i] = c[0] * (v + x[7]) + c[1] * (x[0] + x[6]) + c[2] * (x[1] + x[5]) + c[3] * (x[2] + x[4]) + c[4] * x[3];
        std::memmove(x + 1, x, 7 * sizeof(float));
        x[0] = v;
    }
}

int FirProcess(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    int r = Pull(h, n, scratch, out);
    if (r <= 0) return r;
    Fir8(reinterpret_cast<LPFSTATE*>(h)->mFir, scratch, out, n);
    return n;
}

int Reson(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    int r = Pull(h, n, scratch, out);
    if (r <= 0) return r;
    auto* s = reinterpret_cast<RESONSTATE*>(h);
    // Settings that modify refused turn the stage into a plain copy, not silence.
    if (!s->mActive) {
        std::memcpy(out, scratch, sizeof(float) * static_cast<size_t>(n));
        return n;
    }
    float a = 2.0f * s->mR * s->mK, b = s->mR * s->mR;
    for (int i = 0; i < n; ++i) {
        // The tiny constant keeps the feedback from decaying into denormal floats, which are slow
        // on many processors, when the input falls silent.
        float y = s->mG * (scratch[i] + 1e-20f) + a * s->mY1 - b * s->mY2;
        s->mY2 = s->mY1;
        s->mY1 = y;
        out[i] = y;
    }
    return n;
}

int Echo(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    int r = Pull(h, n, scratch, out);
    if (r <= 0) return r;
    auto* s = reinterpret_cast<ECHOSTATE*>(h);
    if (!s->mLine || s->mLength <= 0) {
        std::memcpy(out, scratch, sizeof(float) * static_cast<size_t>(n));
        return n;
    }
    // An all-pass delay: the line stores input plus g times the delayed sample, and the output
    // subtracts g times that stored value. Position mPos is read before it is overwritten, so the
    // delay is exactly mLength samples.
    for (int i = 0; i < n; ++i) {
        float d = s->mLine[s->mPos];
        float w = scratch[i] + s->mG * d + 1e-20f;
        out[i] = d - s->mG * w;
        s->mLine[s->mPos] = w;
        if (++s->mPos >= s->mLength) s->mPos = 0;
    }
    return n;
}

// Also called by SFILTER_modifyECHO to drop the old line. With the pointer null and the length 0,
// Echo passes its input through, and a second call does nothing.
void EchoDestroy(SFILTERHDR* h) {
    auto* s = reinterpret_cast<ECHOSTATE*>(h);
    if (s->mLine) SNDMEMI_free(s->mLine);
    s->mLine = nullptr;
    s->mLength = 0;
}

int Mixer(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    auto* s = reinterpret_cast<MIXERSTATE*>(h);
    if (!Grow(s->mBuffer, s->mCapacity, n)) return 0;
    SFILTERHDR* a = h->mIn1;
    SFILTERHDR* b = h->mIn2;
    if (!a || !b) return 0;
    int r = a->mProcess(a, n, scratch, out, 1);
    if (r <= 0) return r;
    // The second input reuses scratch but writes to the mixer's own buffer, because `out` already
    // holds the first input's samples.
    r = b->mProcess(b, n, scratch, s->mBuffer, 2);
    if (r <= 0) return r;
    for (int i = 0; i < n; ++i) out[i] += s->mBuffer[i];
    return n;
}

void BufferDestroy(SFILTERHDR* h) {
    // The mixer and splitter keep their buffer pointer right after the header.
    float*& buffer = *reinterpret_cast<float**>(reinterpret_cast<u8*>(h) + sizeof(SFILTERHDR));
    if (buffer) SNDMEMI_free(buffer);
    buffer = nullptr;
}

// Two consumers share one input, so pulls come in pairs: the first runs the input and keeps a
// copy, the second replays it without pulling again. Each consumer must pull once per slice; an
// extra or skipped pull swaps the roles.
int Splitter(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    auto* s = reinterpret_cast<SPLITSTATE*>(h);
    if (s->mSecond) {
        s->mSecond = false;
        if (s->mResult <= 0) return s->mResult;
        int k = n < s->mFrames ? n : s->mFrames;
        std::memcpy(out, s->mBuffer, sizeof(float) * static_cast<size_t>(k));
        return k;
    }
    s->mSecond = true;
    SFILTERHDR* in = h->mIn1;
    s->mResult = in ? in->mProcess(in, n, scratch, out, 1) : 0;
    if (s->mResult <= 0) return s->mResult;
    if (!Grow(s->mBuffer, s->mCapacity, n)) {
        // Without room for the copy, the first consumer still gets its audio and the second is
        // told there is none.
        s->mResult = 0;
        return n;
    }
    std::memcpy(s->mBuffer, out, sizeof(float) * static_cast<size_t>(n));
    s->mFrames = n;
    return n;
}

// There is no end check: the caller must supply at least n floats for each pull, and the pointer
// moves on by n until SFILTER_initSOURCE sets it again.
int Source(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<SRCSTATE*>(h);
    if (!s->mData) return 0;
    std::memcpy(out, s->mData, sizeof(float) * static_cast<size_t>(n));
    s->mData += n;
    return n;
}

int Rsf(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    auto* s = reinterpret_cast<RSFSTATE*>(h);
    SFILTERHDR* in = h->mIn1;
    // After a failed pull the history is zeroed and marked primed, so the next good pull starts
    // from four silent samples and does not ask for four extra.
    auto fail = [s](int r) {
        s->mPrimed = true;
        for (float& v : s->mHistory) v = 0.0f;
        return r;
    };
    if (!in) return fail(0);
    // At unity pitch the input is only delayed through the four-sample history. The input is
    // written straight to `out`, which therefore needs room for n + 4 floats.
    if (s->mPitch == 0x10000) {
        int r;
        if (s->mPrimed) {
            std::memcpy(out, s->mHistory, sizeof(s->mHistory));
            r = in->mProcess(in, n, scratch, out + 4, h->mChannel);
        } else {
            r = in->mProcess(in, n + 4, scratch, out, h->mChannel);
            s->mPrimed = true;
        }
        if (r <= 0) return fail(r);
        std::memcpy(s->mHistory, out + n, sizeof(s->mHistory));
        return n;
    }
    // Pitch is 16.16 input frames per output frame. With n = 4, pitch 0x18000 and phase 0, m is 6:
    // the outputs read positions 0, 1.5, 3 and 4.5, and index ends at 6.
    int m = static_cast<int>((static_cast<u64>(n) * s->mPitch + s->mPhase) >> 16);
    float* buf = scratch;
    int r;
    if (s->mPrimed) {
        std::memcpy(buf, s->mHistory, sizeof(s->mHistory));
        // When m is 0 the history alone covers the slice, so nothing is pulled and r is set to 1
        // to count as success.
        r = m > 0 ? in->mProcess(in, m, out, buf + 4, h->mChannel) : 1;
    } else {
        s->mPrimed = true;
        r = in->mProcess(in, m + 4, out, buf, h->mChannel);
    }
    if (r <= 0) return fail(r);
    u32 frac = s->mPhase;
    u32 index = 0;
    for (int k = 0; k < n; ++k) {
        // The factor is just under 1/65536, turning the 16-bit fraction into a weight below 1.
        float f = static_cast<float>(frac) * 0.000015258f;
        out[k] = buf[index] + f * (buf[index + 1] - buf[index]);
        frac += s->mPitch;
        index += frac >> 16;
        frac &= 0xFFFF;
    }
    // Index has now advanced by exactly m, so the four samples from there are the last ones read
    // and begin the next slice.
    std::memcpy(s->mHistory, buf + index, sizeof(s->mHistory));
    s->mPhase = frac;
    return n;
}

int Ft24_32(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    int r = Pull(h, n, scratch, out);
    if (r <= 0) return r;
    s32* o = reinterpret_cast<s32*>(out);
    for (int i = 0; i < n; ++i) {
        float v = scratch[i];
        // A filter set up from bad data can yield NaN; it reaches the output as silence.
        s32 x = v >= 32767.0f ? 32767 : (v <= -32767.0f ? -32767 : (v == v ? static_cast<s32>(v) : 0));
        // The float buffer now holds s32 values, so no float stage may come after this one.
        o[i] = x;
    }
    return n;
}

} // namespace

// In a chain each stage pulls from its upstream link (mIn1), the stage of the
// next higher key; mOut1 points back toward the head.
void SFILTER_add(SFILTERHDR** list, SFILTERHDR* f) {
    SFILTERHDR* prev = nullptr;
    SFILTERHDR* next = *list;
    // Strictly less: a filter whose key equals one already present goes in ahead of it, nearer the
    // head.
    while (next && next->mKey < f->mKey) {
        prev = next;
        next = next->mIn1;
    }
    f->mOut1 = prev;
    f->mIn1 = next;
    if (prev) prev->mIn1 = f;
    else *list = f;
    if (next) next->mOut1 = f;
}

// Only unlinks; mDestroy is not called, so buffers stay with the caller. A filter that is not in
// the list is left untouched.
void SFILTER_remove(SFILTERHDR** list, SFILTERHDR* f) {
    SFILTERHDR* at = *list;
    while (at && at != f) at = at->mIn1;
    if (!at) return;
    if (f->mOut1) f->mOut1->mIn1 = f->mIn1;
    else *list = f->mIn1;
    if (f->mIn1) f->mIn1->mOut1 = f->mOut1;
    f->mIn1 = f->mOut1 = nullptr;
}

int SFILTER_connect(SFILTERHDR* src, SFILTERHDR* dst, int so, int di) {
    if ((so != 1 && so != 2) || (di != 1 && di != 2)) return -1;
    SFILTERHDR*& slot = di == 1 ? dst->mIn1 : dst->mIn2;
    if (slot) return -1;
    slot = src;
    (so == 1 ? src->mOut1 : src->mOut2) = dst;
    // The destination remembers which output of the source it hangs on, and Pull passes that
    // number upstream.
    dst->mChannel = static_cast<u8>(so);
    return 0;
}

void SFILTER_createAMPLF(AMPLFSTATE* s) {
    Clear(s->mHdr, Amplf);
    s->mGain = 0.0f;
}
// Gain is in 1/256 steps: 128 gives 0.5. Until this is called the gain is 0 and the stage is
// silent.
void SFILTER_modifyAMPLF(AMPLFSTATE* s, const int* p) { s->mGain = static_cast<float>(p[0]) / 256.0f; }

void SFILTER_createLPFRC(LPFRCSTATE* s) {
    Clear(s->mHdr, LpfRC);
    s->mA = s->mB = s->mY = 0.0f;
}
void SFILTER_modifyLPFRC(LPFRCSTATE* s, const int* p) {
    // For 8000 at a rate of 32000, c is 0.5; with p[2] = 256 both mA and mB become 0.5. A zero
    // rate gives c = 1, which removes the feedback and leaves a plain gain.
    float c = p[1] ? 2.0f * static_cast<float>(p[0]) / static_cast<float>(p[1]) : 1.0f;
    float g = static_cast<float>(p[2]) / 256.0f;
    s->mA = (1.0f - c) * g;
    s->mB = c * g;
}

void SNDI_fir8init(SNDFIRSTATE* f) { std::memset(f->mPast, 0, sizeof(f->mPast)); }

// Windowed-sinc design, with edges as fractions of half the sample rate. Kind 2 is low-pass up to
// mF2, kind 3 high-pass from mF1, and other kinds pass the band between. For kind 2 with mF2 =
// 0.5, c[4] starts at 0.5, c[3] at about 0.318 and c[2] at about 0.
void calcFIRCoeffs(SNDFIRSTATE* f, int kind) {
    if ((kind == 3 || kind == 4) && f->mF1 > 0.8f) f->mF1 = 0.8f;
    float* c = f->mC;
    float f1 = f->mF1, f2 = f->mF2;
    c[4] = kind == 2 ? f2 : (kind == 3 ? f1 : f2 - f1);
    for (int i = 1; i <= 4; ++i) {
        float pi = kPi * static_cast<float>(i);
        float tap;
        if (kind == 2) tap = SNDI_sin(f2 * pi) / pi;
        else if (kind == 3) tap = SNDI_sin(f1 * pi) / pi;
        else tap = 2.0f * SNDI_sin(pi * 0.5f * (f2 - f1)) * SNDI_cos(pi * 0.5f * (f2 + f1)) / pi;
        c[4 - i] = tap;
    }
    float sum = 0.0f;
    // Hamming window: the outermost tap c[0] is scaled by 0.08, the centre c[4] by 1.
    for (int j = 0; j <= 4; ++j) c[j] *= 0.54f - 0.46f * SNDI_cos(static_cast<float>(j) * kPi / 4.0f);
    if (kind == 3) {
        for (int j = 0; j <= 4; ++j) {
            // Negating the low-pass and adding 1 at the centre makes the high-pass. The
            // alternating signs measure its gain at half the sample rate, where it should pass
            // fully.
            c[j] = -c[j];
            sum += (j % 2 ? -1.0f : 1.0f) * c[j];
        }
        c[4] += 1.0f;
        sum += 1.0f;
    } else {
        for (int j = 0; j <= 4; ++j) sum += c[j];
    }
    // The outer taps are used twice and the centre once, hence the subtraction.
    float norm = 2.0f * sum - c[4];
    if (norm < 0.0f) norm = -norm;
    if (norm == 0.0f) return; // no design: leave the taps as computed
    for (float& v : f->mC) v /= norm;
}

namespace {
void CreateFir(LPFSTATE* s) {
    Clear(s->mHdr, FirProcess);
    std::memset(&s->mFir, 0, sizeof(s->mFir));
}
float Fraction(int f, int rate) { return rate ? 2.0f * static_cast<float>(f) / static_cast<float>(rate) : 0.0f; }
} // namespace

void SFILTER_createLPFFIR8(LPFSTATE* s) { CreateFir(s); }
void SFILTER_createHPFFIR8(HPFSTATE* s) { CreateFir(s); }
void SFILTER_createBPFFIR8(BPFSTATE* s) { CreateFir(s); }
void SFILTER_modifyLPFFIR8(LPFSTATE* s, const int* p) {
    s->mFir.mF2 = Fraction(p[0], p[1]);
    calcFIRCoeffs(&s->mFir, 2);
}
void SFILTER_modifyHPFFIR8(HPFSTATE* s, const int* p) {
    s->mFir.mF1 = Fraction(p[0], p[1]);
    calcFIRCoeffs(&s->mFir, 3);
}
void SFILTER_modifyBPFFIR8(BPFSTATE* s, const int* p) {
    s->mFir.mF1 = Fraction(p[0], p[2]);
    s->mFir.mF2 = Fraction(p[1], p[2]);
    calcFIRCoeffs(&s->mFir, 4);
}

void SFILTER_createRESON(RESONSTATE* s) {
    Clear(s->mHdr, Reson);
    s->mR = s->mK = s->mG = s->mY1 = s->mY2 = 0.0f;
    s->mActive = false;
}
void SFILTER_modifyRESON(RESONSTATE* s, const int* p) {
    float centre = static_cast<float>(p[0]), rate = static_cast<float>(p[1]), bandwidth = static_cast<float>(p[2]);
    // Here p[2] must stay below about 0.64 of the rate, which keeps r above -1, and the centre
    // strictly between 0 and half the rate.
    s->mActive = rate > 0.0f && bandwidth < 2.0f * rate / kPi && centre > 0.0f && centre < rate / 2.0f;
    if (!s->mActive) return;
    float r = 1.0f - kPi * bandwidth / rate;
    float k = (2.0f * r / (1.0f + r * r)) * SNDI_cos(2.0f * kPi * centre / rate);
    s->mR = r;
    s->mK = k;
    s->mG = (static_cast<float>(p[3]) / 256.0f) * (1.0f - r * r) * SNDI_rootof1plusx(-k * k);
}

void SFILTER_createECHO(ECHOSTATE* s) {
    Clear(s->mHdr, Echo);
    s->mHdr.mDestroy = EchoDestroy;
    s->mG = 0.0f;
    s->mLine = nullptr;
    s->mLength = s->mPos = 0;
}
void SFILTER_modifyECHO(ECHOSTATE* s, const int* p) {
    // The old line goes first, so its tail is lost, and any early return below leaves the stage
    // passing its input through.
    EchoDestroy(&s->mHdr);
    s->mG = static_cast<float>(p[0] / 2) / 127.0f;
    int rateHz = p[1] >> 8;
    int length = SNDI_findmult16(rateHz, p[2]);
    // A line longer than ten seconds is no echo this library asks for.
    if (length <= 0 || length > 10 * 48000) return;
    void* block = SNDMEMI_allocz(length * static_cast<int>(sizeof(float)));
    if (!block) return;
    std::memset(block, 0, sizeof(float) * static_cast<size_t>(length));
    s->mLine = static_cast<float*>(block);
    s->mLength = length;
    // The old position could lie beyond a shorter new line.
    s->mPos = 0;
}

// The buffer is allocated on the first pull. Creating over a state that still owns one would lose
// the pointer, so destroy it first.
void SFILTER_createMIX(MIXERSTATE* s) {
    Clear(s->mHdr, Mixer);
    s->mHdr.mDestroy = BufferDestroy;
    s->mBuffer = nullptr;
    s->mCapacity = 0;
}
void SFILTER_createSPLIT(SPLITSTATE* s) {
    Clear(s->mHdr, Splitter);
    s->mHdr.mDestroy = BufferDestroy;
    s->mBuffer = nullptr;
    s->mCapacity = s->mFrames = 0;
    s->mSecond = false;
    s->mResult = 0;
}
void SFILTER_createSOURCE(SRCSTATE* s) {
    Clear(s->mHdr, Source);
    s->mData = nullptr;
}
void SFILTER_initSOURCE(SRCSTATE* s, const float* data) { s->mData = data; }

void SFILTER_rsfinit(RSFSTATE* s) {
    Clear(s->mHdr, Rsf);
    s->mPitch = 0x10000;
    s->mPhase = 0;
    s->mPrimed = false;
    for (float& v : s->mHistory) v = 0.0f;
}
// Phase and history are kept, so pitch can change between pulls. Higher pitch pulls more input:
// scratch must hold m + 4 floats, as computed in Rsf.
void SFILTER_rsfsetpitch(RSFSTATE* s, u32 pitch) { s->mPitch = pitch; }

void SFILTER_ft24_32init(FT24_32STATE* s) { Clear(s->mHdr, Ft24_32); }
