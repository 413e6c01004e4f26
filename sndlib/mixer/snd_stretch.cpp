// The time-stretch stage: lengthens or shortens a voice without changing its
// pitch by inserting or removing pitch-period-sized pieces at the segment
// boundaries its stretch data prepares, crossfading across each cut.
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kStretchScratchBytes = 1724;

// The piece a mark asks for never exceeds the segment it is cut from, even
// when the data says otherwise.
int ClampPiece(int action, int L) {
    if (action > L) return L;
    if (action < -L) return -L;
    return action;
}

// The next decision: 0 keep (also without reading a mark when fewer than two
// segments are left), -k remove, +k insert. Works on the copies it is given.
int NextAction(int L, int sourceLeft, const u8** marks, const u8* end, float* error, float ratio) {
    if (sourceLeft < 2 * L) return 0;
    return ClampPiece(SNDI_stretchdetermineaction(L, marks, end, error, ratio), L);
}

// A linear crossfade over L frames between the segment a and what follows it
// in the source (the rest of a, then b), shifted by |k|. Removing, the shifted
// source fades in; inserting, it fades out.
void crossfade(const float* a, const float* b, float* out, int L, int k) {
    const bool remove = k < 0;
    const int kk = remove ? -k : k;
    const float step = 1.0f / static_cast<float>(L);
    auto gain = [&](int i) { return remove ? static_cast<float>(i) * step : 1.0f - static_cast<float>(i) * step; };
    for (int i = 0; i < L - kk; ++i) {
        float g = gain(i);
        out[i] = g * a[i + kk] + (1.0f - g) * a[i];
    }
    for (int j = 0; j < kk; ++j) {
        float g = gain(L - kk + j);
        out[L - kk + j] = g * b[j] + (1.0f - g) * a[L - kk + j];
    }
}

int transferframes(TIMESTRETCHSTATE* s, float* out, int want) {
    int t = s->mWaiting < want ? s->mWaiting : want;
    std::memcpy(out, s->mOut + s->mRead, sizeof(float) * static_cast<size_t>(t));
    s->mRead += t;
    s->mWaiting -= t;
    return t;
}

int stretch(TIMESTRETCHSTATE* s, int n, const float* in, float* out) {
    int done = transferframes(s, out, n);
    const int L = s->mL;
    int pos = 0;
    int last = 0;
    while (done < n && s->mSourceLeft >= L) {
        int action = NextAction(L, s->mSourceLeft, &s->mMarks, s->mMarksEnd, &s->mError, s->mRatio);
        const float* seg = in + pos;
        if (s->mCarried) {
            seg = s->mSegment;
            s->mCarried = 0;
        } else {
            pos += L;
        }
        if (action == 0) {
            std::memcpy(s->mOut, seg, sizeof(float) * static_cast<size_t>(L));
            s->mWaiting = L;
            s->mSourceLeft -= L;
        } else if (action < 0) {
            const int k = -action;
            const float* next = in + pos;
            pos += L;
            crossfade(seg, next, s->mOut, L, action);
            std::memcpy(s->mOut + L, next + k, sizeof(float) * static_cast<size_t>(L - k));
            s->mWaiting = 2 * L - k;
            s->mSourceLeft -= 2 * L;
        } else {
            const int k = action;
            std::memcpy(s->mOut, seg, sizeof(float) * static_cast<size_t>(k));
            crossfade(seg, in + pos, s->mOut + k, L, k); // the next segment is only read here
            s->mWaiting = k + L;
            s->mSourceLeft -= L;
        }
        s->mRead = 0;
        last = action;
        done += transferframes(s, out + done, n - done);
    }
    if (last > 0) { // the segment the insert crossfaded into opens the next call
        std::memcpy(s->mSegment, in + pos, sizeof(float) * static_cast<size_t>(L));
        s->mCarried = 1;
        pos += L;
    }
    if (done < n) { // less than a segment of stretched source left: the rest plays as it is
        int t = n - done;
        std::memcpy(out + done, in + pos, sizeof(float) * static_cast<size_t>(t));
        s->mSourceLeft = s->mSourceLeft > t ? s->mSourceLeft - t : 0;
        done = n;
    }
    return done;
}

int timestretch(SFILTERHDR* h, int n, float* scratch, float* out, int) {
    auto* s = reinterpret_cast<TIMESTRETCHSTATE*>(h);
    SFILTERHDR* up = h->mIn1;
    if (!up) return -1;
    if (s->mSourceLeft <= 0 && s->mWaiting == 0) return up->mProcess(up, n, scratch, out, 0);
    int need = SNDI_stretchframesneeded(s, n);
    if (s->mPlayer >= 0 && need > 0 && SNDPKTPLAY_framesoutstanding(s->mPlayer) < need) return 0;
    float* in = scratch;
    if (need > 0) {
        if (static_cast<size_t>(need + 4) * sizeof(float) > static_cast<size_t>(s->mScratchSize)) {
            if (need + 4 > s->mOwnCapacity) {
                // Sized at set-up for any request the mixer makes; this only
                // runs for a caller asking more than a slice.
                int cap = (need + 4 + 64) / 64 * 64;
                void* raw = SNDMEMI_allocz(static_cast<int>(sizeof(float)) * cap + 16);
                if (!raw) return 0;
                if (s->mOwnRaw) SNDMEMI_free(s->mOwnRaw);
                s->mOwnRaw = raw;
                s->mOwn = reinterpret_cast<float*>(static_cast<u8*>(raw) + 8);
                s->mOwnCapacity = cap;
            }
            in = s->mOwn;
        }
        // The stage upstream is the unpack stage, which needs no scratch of its own.
        int r = up->mProcess(up, need, out, in, 0);
        if (r <= 0) return r;
    }
    int made = stretch(s, n, in, out);
    for (int i = made; i < n; ++i) out[i] = 0.0f;
    return n;
}

} // namespace

int SNDI_stretchframesneeded(const TIMESTRETCHSTATE* s, int n) {
    int want = n - (s->mWaiting < n ? s->mWaiting : n);
    const int L = s->mL;
    int left = s->mSourceLeft;
    const u8* marks = s->mMarks;
    float error = s->mError;
    bool carried = s->mCarried != 0;
    int need = 0;
    int last = 0;
    while (want > 0 && left >= L) {
        int action = NextAction(L, left, &marks, s->mMarksEnd, &error, s->mRatio);
        if (carried) carried = false;
        else need += L;
        int made;
        if (action == 0) {
            made = L;
            left -= L;
        } else if (action < 0) {
            need += L;
            made = 2 * L + action;
            left -= 2 * L;
        } else {
            made = action + L;
            left -= L;
        }
        last = action;
        want -= made < want ? made : want;
    }
    if (last > 0) need += L;
    if (want > 0) need += want;
    return need;
}

int SFILTER_timestretchinit(TIMESTRETCHSTATE* s, const u8* data, int bytes, int mixVoice) {
    if (!data || bytes < 6) return -1;
    s->mHdr.mProcess = timestretch;
    s->mHdr.mDestroy = SFILTER_timestretchrestore;
    s->mMarks = data + 6;
    s->mMarksEnd = data + bytes;
    int channel = 0;
    s->mPlayer = mixVoice >= 0 && sndmix.mPacketSource ? sndmix.mPacketSource(mixVoice, &channel) : -1;
    s->mRatio = 1.0f;
    s->mError = 0.0f;
    s->mL = 2 * data[1];
    u32 frames = static_cast<u32>(data[2]) << 24 | static_cast<u32>(data[3]) << 16 | static_cast<u32>(data[4]) << 8 | data[5];
    // A segment length of 0 could never advance: such data covers nothing.
    s->mSourceLeft = s->mL > 0 ? static_cast<int>(frames > 0x7FFFFFFFu ? 0x7FFFFFFFu : frames) : 0;
    s->mCarried = s->mWaiting = s->mRead = 0;
    s->mOwn = nullptr;
    s->mOwnRaw = nullptr;
    s->mOwnCapacity = 0;
    s->mScratchSize = kStretchScratchBytes;
    // Room for the most a slice can read, taken now so that no slice
    // allocates: every segment step makes at least L frames from at most 2L,
    // so n frames read at most 2n + 2L; the resampler after us asks up to
    // four times a slice (plus its 4 history frames).
    constexpr int kMostAsked = 4 * kMixSlice + 4;
    int most = 2 * kMostAsked + 2 * s->mL + 8;
    if (s->mSourceLeft > 0 && static_cast<size_t>(most) * sizeof(float) > static_cast<size_t>(s->mScratchSize)) {
        int cap = (most + 64) / 64 * 64;
        s->mOwnRaw = SNDMEMI_allocz(static_cast<int>(sizeof(float)) * cap + 16);
        if (!s->mOwnRaw) return kSndErrMemory;
        s->mOwn = reinterpret_cast<float*>(static_cast<u8*>(s->mOwnRaw) + 8);
        s->mOwnCapacity = cap;
    }
    return 0;
}

void SFILTER_timestretchsetratio(TIMESTRETCHSTATE* s, int ratio) { s->mRatio = static_cast<float>(ratio) / 4096.0f; }

void SFILTER_timestretchrestore(SFILTERHDR* h) {
    auto* s = reinterpret_cast<TIMESTRETCHSTATE*>(h);
    if (s->mOwnRaw) SNDMEMI_free(s->mOwnRaw);
    s->mOwnRaw = nullptr;
    s->mOwn = nullptr;
    s->mOwnCapacity = 0;
}
