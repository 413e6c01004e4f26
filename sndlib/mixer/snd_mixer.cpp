// The software mixer and its unpack stages.
#include "sndlib/mixer/snd_mixer.h"
#include "sndlib/mixer/snd_fx.h"
#include "sndlib/codecs/sprel.h"
#include "sndlib/codecs/xa_adpcm.h"
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_mem.h"
#include "sndlib/system/snd_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// Mixes voices from RAM or from the packet player into one float accumulator per channel and one
// wet buffer per effect bus, then converts the accumulators to integer output. MIX_create
// allocates everything and fills the table of unpack stages; MIX_playinit builds a voice's chain
// from that table, MIX_play starts it, and MIX_audioslice pulls each running chain through its
// head. The samples of a pull arrive in mScratch2. A stopped voice leaves its last value as a
// residual, which the next slice fades out. All functions work on sndmix and sndfx without taking
// a lock.
SNDMIX sndmix;
SNDFX sndfx;

namespace {

// The blocks are allocated larger than this because Aligned moves the start. With an offset of 8
// it can move by 8 + 63 = 71 bytes, hence the 72 added for scratch; the accumulators use offset 0
// and at most 63 of their extra 64.
constexpr int kScratchBytes = 1724;
constexpr int kAccumBytes = 448;
// MIX_filteradd stores a caller's key in the same header field, so those keys share one range of
// numbers with these.
constexpr u16 kKeyLowPass = 40, kKeyHighPass = 80, kKeyPitch = 160, kKeyStretch = 200, kKeyUnpack = 240;

// Raw heap blocks, kept so that destroy frees what create took.
void* sScratchRaw[2];
void* sAccumRaw[kMixMaxChannels];
void* sVoicesRaw;
void* sBusRaw;

// Skips minOffset bytes and rounds up to the next 64-byte boundary. Raw 0x1008 with offset 8 gives
// 0x1010 and then 0x1040. The result cannot be handed back to the heap, which is why the raw
// pointers are kept.
float* Aligned(void* raw, int minOffset) {
    auto a = reinterpret_cast<uintptr_t>(raw) + static_cast<uintptr_t>(minOffset);
    return reinterpret_cast<float*>((a + 63) & ~uintptr_t{63});
}

// Adds to dst rather than overwriting it, so the target has to be cleared, or filled on purpose,
// before the first voice is mixed.
void mixc(int count, const float* src, float* dst, float gain) {
    for (int i = 0; i < count; ++i) dst[i] += gain * src[i];
}
// Sample data keeps the disc's big-endian order.
void decode16x87(int count, const s16* src, float* dst) {
    const u8* b = reinterpret_cast<const u8*>(src);
    // Joining the bytes by hand gives the same result on any host: FF 38 becomes 0xFF38, which as
    // s16 is -200.
    for (int i = 0; i < count; ++i) dst[i] = static_cast<float>(static_cast<s16>((b[2 * i] << 8) | b[2 * i + 1]));
}

// Sample k of 16 scaled by current + (k + 1)(target - current) / 17.
void interpolatemix(const float* src, float* dst, float from, float to) {
    // Dividing by 17 keeps both end points out of the ramp. From 0 to 1 the gains run 1/17 to
    // 16/17, and the frame after the ramp, mixed at the target, is the seventeenth step.
    float step = (to - from) / 17.0f;
    for (int k = 0; k < kMixRamp; ++k) dst[k] += src[k] * (from + static_cast<float>(k + 1) * step);
}
// A stopped voice's last value fades to zero over the first 16 frames.
void interpolateto0(float* dst, float r) {
    for (int k = 0; k < kMixRamp; ++k) dst[k] += r * static_cast<float>(kMixRamp - k) / 17.0f;
}

// Also covers a mixer that is not created, was destroyed or has no voices, since mVoice is null
// then.
bool ValidVoice(int v) { return sndmix.mVoice && v >= 0 && v < sndmix.mVoices; }

// Stages start out zeroed, and the init functions rely on it: the 16-bit PCM ones set no mDestroy,
// and FreeStage tests that pointer for null.
void* NewStage(int size) {
    void* p = SNDMEMI_allocz(size);
    if (p) std::memset(p, 0, static_cast<size_t>(size));
    return p;
}

// Unlinks first, so the chain does not hold a stage that is being torn down. The voice's own
// pointers, such as mLowPass, are left alone; the caller must clear them.
void FreeStage(SNDMIXVOICE& v, SFILTERHDR* s) {
    SFILTER_remove(&v.mHead, s);
    if (s->mDestroy) s->mDestroy(s);
    SNDMEMI_free(s);
}

// ---- 16-bit PCM in RAM ----
struct UNPACKFSTATE {
    SFILTERHDR mHdr;
    const s16* mData;
    int mChannels, mFrames, mPos, mConvert;
};
struct UNPACKLFSTATE {
    SFILTERHDR mHdr;
    const s16* mData;
    int mChannels, mFrames, mPos, mConvert, mLoopStart, mLoopEnd;
};

// Returns 1 for a filled request and -1 once the data is used up. The last partial request is
// padded with zeros: 100 frames read 96 at a time give 96, then 4 and 92 zeros, then -1.
int unpackf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKFSTATE*>(h);
    if (s->mPos >= s->mFrames) return -1;
    int at = s->mPos;
    // The position moves on by the full request, even past mFrames; that is what makes the next
    // call report the end.
    s->mPos += n;
    int take = s->mPos <= s->mFrames ? n : s->mFrames - at;
    if (s->mConvert) {
        sndmix.mDecode16(take, s->mData + at, out);
        for (int i = take; i < n; ++i) out[i] = 0.0f;
    }
    return 1;
}
int unpackfgetframe(SFILTERHDR* h) { return reinterpret_cast<UNPACKFSTATE*>(h)->mPos; }

int unpacklf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKLFSTATE*>(h);
    int done = 0;
    while (done < n) {
        // mLoopEnd is the last frame played, hence the + 1. With a loop from 10 to 19 the first
        // pass plays frames 0 to 19, and each later one the ten frames 10 to 19.
        int take = s->mLoopEnd - s->mPos + 1;
        if (take > n - done) take = n - done;
        if (take <= 0) { // the position left the loop: back to its start
            s->mPos = s->mLoopStart;
            continue;
        }
        if (s->mConvert) sndmix.mDecode16(take, s->mData + s->mPos, out + done);
        done += take;
        s->mPos += take;
        if (s->mPos > s->mLoopEnd) s->mPos = s->mLoopStart;
    }
    return 1;
}
int unpacklfgetframe(SFILTERHDR* h) { return reinterpret_cast<UNPACKLFSTATE*>(h)->mPos; }

// ---- XA ADPCM in RAM ----
struct UNPACKXAFSTATE {
    SFILTERHDR mHdr;
    Snd::CUqXABLKDecf mDec;
    int mFrames, mPos;
};
// mStarted tells whether the part before the loop has been fed. mSaved tells whether mHistory
// holds the decoder's history at the loop's block, which only versions below 3 use.
struct UNPACKXALFSTATE {
    SFILTERHDR mHdr;
    Snd::CUqXABLKDecf mDec;
    const u8* mData;
    const u8* mLoop;
    int mFrames, mPos, mLoopStart, mLoopEnd, mVersion;
    bool mStarted, mSaved;
    Snd::XAFSTATE mHistory;
};

// The position counts decoded frames only, not the zeros that fill up a short request. The caller
// is told n in both cases.
int unpackxaf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKXAFSTATE*>(h);
    if (s->mPos >= s->mFrames) return -1;
    float* o = out;
    int got = s->mDec.Decode(&o, n);
    for (int i = got; i < n; ++i) out[i] = 0.0f;
    s->mPos += got;
    // This request still goes out as silence; the moved position makes the next one return -1.
    if (got == 0) s->mPos = s->mFrames; // data ran out before its frame count
    return n;
}
int unpackgetframexaf(SFILTERHDR* h) { return reinterpret_cast<UNPACKXAFSTATE*>(h)->mPos; }
void unpackxafrestore(SFILTERHDR* h) { reinterpret_cast<UNPACKXAFSTATE*>(h)->mDec.~CUqXABLKDecf(); }

// Version 2 and earlier: one stream of 15-byte blocks; the loop restarts at
// its block with the history saved there, throwing away the samples before
// the loop start.
void RefeedLoop(UNPACKXALFSTATE* s) {
    if (s->mVersion >= 3) {
        // From version 3 the loop has data of its own at mLoop, starting exactly at the loop
        // start, so there is nothing to skip and no history to restore.
        s->mPos = s->mLoopStart;
        s->mDec.Feed(s->mLoop, (s->mLoopEnd - s->mLoopStart + 1) * 4, s->mLoopEnd - s->mLoopStart + 1);
        return;
    }
    // Rounds the loop start down to a block, since decoding can only begin there. With blocks of,
    // say, 28 samples a loop start of 40 gives a = 28, and later passes throw away 12 samples.
    int a = s->mLoopStart / Snd::kXaBlockSamples * Snd::kXaBlockSamples;
    s->mPos = a;
    int frames = s->mLoopEnd - a + 1;
    s->mDec.Feed(s->mData + (a / Snd::kXaBlockSamples) * Snd::kXaCompressedBytes, frames * 4, frames);
    // On the first arrival playback has run straight up to this block, so the decoder holds the
    // right history. It is saved, and nothing is skipped, because the samples between the block
    // and the loop start are still to be heard once.
    if (!s->mSaved) {
        s->mHistory = s->mDec.GetState();
        s->mSaved = true;
        return;
    }
    s->mDec.SetState(&s->mHistory);
    float waste[Snd::kXaBlockSamples];
    float* w = waste;
    // Less than one block by the rounding above, so waste is large enough.
    int skip = s->mLoopStart - a;
    if (skip > 0) s->mPos += s->mDec.Decode(&w, skip);
}

int unpackxalf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKXALFSTATE*>(h);
    if (!s->mStarted) {
        s->mStarted = true;
        // Feeds only what comes before the loop: up to the loop start from version 3, up to its
        // block before that. The loop itself then always comes from RefeedLoop, and with nothing
        // before it the first empty decode leads there directly.
        int before = s->mVersion >= 3 ? s->mLoopStart : s->mLoopStart / Snd::kXaBlockSamples * Snd::kXaBlockSamples;
        if (before > 0) s->mDec.Feed(s->mData, before * 4, before);
    }
    int done = 0;
    int dry = 0;
    while (done < n) {
        float* o = out + done;
        int got = s->mDec.Decode(&o, n - done);
        done += got;
        s->mPos += got;
        if (got > 0) {
            dry = 0;
            continue;
        }
        // Counts empty decodes in a row and is reset by any sample. Two refeeds are tried, and the
        // third empty decode gives up for this call.
        if (++dry > 2) break; // a loop that yields nothing: silence, never a hang
        RefeedLoop(s);
    }
    for (int i = done; i < n; ++i) out[i] = 0.0f;
    return n;
}
int unpackgetframexalf(SFILTERHDR* h) { return reinterpret_cast<UNPACKXALFSTATE*>(h)->mPos; }
void unpackxalfrestore(SFILTERHDR* h) { reinterpret_cast<UNPACKXALFSTATE*>(h)->mDec.~CUqXABLKDecf(); }

// ---- 16-bit PCM from the packet player ----
struct UNPACKPFSTATE {
    SFILTERHDR mHdr;
    int mVoice, mConvert;
    int mPending;      // frames delivered by the previous call, reported at the next
    const u8* mRead;   // null: the packet has no data for this channel (silence)
    int mLeft;         // frames left in the current packet
};

// Asks on every call which player and channel serve the voice. Returns 0 when no frame is ready,
// which the mixer takes as silence for now and not as the end; a packet voice therefore runs until
// someone stops it.
int unpackpf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKPFSTATE*>(h);
    int channel = 0;
    int player = sndmix.mPacketSource ? sndmix.mPacketSource(s->mVoice, &channel) : -1;
    // Frames are given back one call late, so the player keeps them until the slice made from them
    // is done. Only real frames are counted, not the zeros used as padding.
    if (s->mPending > 0) SNDPKTPLAYI_freeframes(player, channel, s->mPending);
    s->mPending = 0;
    int done = 0;
    while (done < n) {
        if (s->mLeft <= 0) {
            int frames = 0, continued = 0;
            const void* d = SNDPKTPLAYI_get(player, channel, &frames, &continued);
            if (!d) break;
            // A pointer of -1 marks a packet without data for this channel. Its frames still pass
            // as silence, so the channel stays in step with the packet's length; a null pointer
            // means that nothing is queued.
            s->mRead = d == reinterpret_cast<const void*>(intptr_t{-1}) ? nullptr : static_cast<const u8*>(d);
            s->mLeft = frames;
            continue;
        }
        int take = s->mLeft < n - done ? s->mLeft : n - done;
        if (s->mConvert) {
            if (s->mRead) sndmix.mDecode16(take, reinterpret_cast<const s16*>(s->mRead), out + done);
            else std::memset(out + done, 0, sizeof(float) * static_cast<size_t>(take));
        }
        if (s->mRead) s->mRead += 2 * take;
        s->mLeft -= take;
        done += take;
    }
    if (done == 0) return 0;
    for (int i = done; i < n; ++i) out[i] = 0.0f;
    s->mPending = done;
    return done;
}

// ---- XA ADPCM from the packet player ----
struct UNPACKXAPFSTATE {
    SFILTERHDR mHdr;
    Snd::CUqXABLKDecf mDec;
    int mVoice, mVersion, mPending;
};

// Works like unpackpf, except that the decoder holds what is left of a packet between calls, so no
// read pointer is kept here.
int unpackxapf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKXAPFSTATE*>(h);
    int channel = 0;
    int player = sndmix.mPacketSource ? sndmix.mPacketSource(s->mVoice, &channel) : -1;
    if (s->mPending > 0) SNDPKTPLAYI_freeframes(player, channel, s->mPending);
    s->mPending = 0;
    int done = 0;
    int fed = 0;
    while (done < n) {
        float* o = out + done;
        int got = s->mDec.Decode(&o, n - done);
        done += got;
        if (got > 0) continue;
        // Limits one call to five packets, whether or not they yielded samples: the sixth time the
        // decoder is empty, the loop ends with what it has.
        if (fed++ > 4) break; // packets that yield nothing: what is there is delivered
        int frames = 0, continued = 0;
        const void* d = SNDPKTPLAYI_get(player, channel, &frames, &continued);
        if (!d) break;
        // Unlike in the PCM stage, a packet without data adds no silent frames here. It merely
        // uses up one of the five fetches.
        if (d == reinterpret_cast<const void*>(intptr_t{-1})) continue;
        const u8* b = static_cast<const u8*>(d);
        // Two big-endian 16-bit values: 00 64 FF 38 gives a history of 100 and -200. The sample
        // blocks start behind these four bytes.
        if (s->mVersion < 3) { // the packet opens with its history, the most recent first
            Snd::XAFSTATE hist{static_cast<float>(static_cast<s16>(b[0] << 8 | b[1])),
                               static_cast<float>(static_cast<s16>(b[2] << 8 | b[3]))};
            s->mDec.SetState(&hist);
            b += 4;
        }
        s->mDec.Feed(b, frames * 4, frames);
    }
    if (done == 0) return 0;
    for (int i = done; i < n; ++i) out[i] = 0.0f;
    s->mPending = done;
    return done;
}
void unpackxapfrestore(SFILTERHDR* h) { reinterpret_cast<UNPACKXAPFSTATE*>(h)->mDec.~CUqXABLKDecf(); }

// The stage memory is raw, so the decoder is constructed in place. It is destroyed by the function
// put into mDestroy, which FreeStage calls before it releases the memory.
void xapfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKXAPFSTATE*>(h);
    new (&s->mDec) Snd::CUqXABLKDecf();
    h->mProcess = unpackxapf;
    h->mDestroy = unpackxapfrestore;
    s->mVoice = p->mVoice;
    s->mVersion = p->mVersion;
    s->mPending = 0;
}

// ---- the speech codec in RAM ----
struct UNPACKSPRELFSTATE {
    SFILTERHDR mHdr;
    Snd::CSprelBLKDecf mDec;
    const u8* mLoop;
    int mFrames, mPos, mLoopStart, mLoopEnd;
};

// Runs before the first feed and before each pass of the loop, so the loop data has to open with a
// stream header of its own.
void SprelRestart(UNPACKSPRELFSTATE* s) {
    Snd::SPRELFSTATE fresh{0, 0, 1}; // a stream header opens the data
    s->mDec.SetState(&fresh, 0);
}

int unpacksprelf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKSPRELFSTATE*>(h);
    if (s->mPos >= s->mFrames) return -1;
    float* o = out;
    int got = s->mDec.Decode(&o, n);
    for (int i = got; i < n; ++i) out[i] = 0.0f;
    s->mPos += got;
    if (got == 0) s->mPos = s->mFrames;
    return 1;
}

// Needs no skipping at the loop start, since every pass decodes mLoop from its beginning. Always
// returns 1, so a looped voice ends only when it is stopped.
int unpacksprellf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKSPRELFSTATE*>(h);
    int done = 0, dry = 0;
    while (done < n) {
        float* o = out + done;
        int got = s->mDec.Decode(&o, n - done);
        done += got;
        s->mPos += got;
        if (got > 0) {
            dry = 0;
            continue;
        }
        if (++dry > 2) break; // a loop that yields nothing: silence, never a hang
        s->mPos = s->mLoopStart;
        SprelRestart(s);
        int frames = s->mLoopEnd - s->mLoopStart + 1;
        s->mDec.Feed(s->mLoop, frames * 4, frames);
    }
    for (int i = done; i < n; ++i) out[i] = 0.0f;
    return 1;
}
int unpackgetframesprel(SFILTERHDR* h) { return reinterpret_cast<UNPACKSPRELFSTATE*>(h)->mPos; }
void unpacksprelrestore(SFILTERHDR* h) { reinterpret_cast<UNPACKSPRELFSTATE*>(h)->mDec.~CSprelBLKDecf(); }

void SprelInit(SFILTERHDR* h, UNPACKINITPARAMS* p, bool looped) {
    auto* s = reinterpret_cast<UNPACKSPRELFSTATE*>(h);
    new (&s->mDec) Snd::CSprelBLKDecf();
    h->mProcess = looped ? unpacksprellf : unpacksprelf;
    h->mDestroy = unpacksprelrestore;
    s->mFrames = p->mFrames;
    s->mPos = 0;
    // Keeps both loop bounds inside the sample: with 500 frames, an end of 600 becomes 499 and a
    // start beyond that becomes 499 too.
    s->mLoopEnd = p->mLoopEnd < p->mFrames ? p->mLoopEnd : p->mFrames - 1;
    s->mLoopStart = p->mLoopStart < 0 ? 0 : (p->mLoopStart > s->mLoopEnd ? s->mLoopEnd : p->mLoopStart);
    s->mLoop = static_cast<const u8*>(p->mLoop ? p->mLoop : p->mData);
    SprelRestart(s);
    s->mDec.SetCodecVersion(p->mVersion > 2 ? 1 : 0);
    // A looped voice is fed only the frames before its loop. With a loop from 1000 to 4999 that is
    // 1000 frames, and each pass then feeds 4000. A loop starting at 0 feeds nothing here and
    // begins with the first empty decode.
    int first = looped ? s->mLoopStart : p->mFrames;
    if (first > 0) s->mDec.Feed(p->mData, first * 4, first);
    if (p->mPosition) *p->mPosition = unpackgetframesprel;
}
void sprelfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) { SprelInit(h, p, false); }
void sprellfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) { SprelInit(h, p, true); }

struct UNPACKSPRELPFSTATE {
    SFILTERHDR mHdr;
    Snd::CSprelBLKDecf mDec;
    int mVoice, mVersion, mPending;
};

int unpacksprelpf(SFILTERHDR* h, int n, float*, float* out, int) {
    auto* s = reinterpret_cast<UNPACKSPRELPFSTATE*>(h);
    int channel = 0;
    int player = sndmix.mPacketSource ? sndmix.mPacketSource(s->mVoice, &channel) : -1;
    if (s->mPending > 0) SNDPKTPLAYI_freeframes(player, channel, s->mPending);
    s->mPending = 0;
    int done = 0, fed = 0;
    while (done < n) {
        float* o = out + done;
        int got = s->mDec.Decode(&o, n - done);
        done += got;
        if (got > 0) continue;
        if (fed++ > 4) break;
        int frames = 0, continued = 0;
        const void* d = SNDPKTPLAYI_get(player, channel, &frames, &continued);
        if (!d) break;
        if (d == reinterpret_cast<const void*>(intptr_t{-1})) continue;
        Snd::SPRELFSTATE st;
        // The state is read, changed and written back, so that a packet continuing the same
        // request keeps the decoder's history and only the header flag differs.
        s->mDec.GetState(&st);
        if (!continued) { // a new stream request: it opens with a stream header
            st.mHeader = 1;
            if (s->mVersion > 2) st.mWaiting = 0;
        } else {
            st.mHeader = 0;
        }
        s->mDec.SetState(&st, 0);
        s->mDec.SetCodecVersion(s->mVersion > 2 ? 1 : 0);
        // The decoder reads what the frames need, which corrupt data can put
        // past the packet: a bound from the stream keeps it inside the chunk
        // (the first byte, skipped, is the packet's own).
        int bytes = frames * 4;
        const int avail = SNDPKTPLAYI_lastbytes(player, channel);
        if (avail >= 0) bytes = std::min(bytes, std::max(avail - 1, 0));
        s->mDec.Feed(static_cast<const u8*>(d) + 1, bytes, frames);
    }
    if (done == 0) return 0;
    for (int i = done; i < n; ++i) out[i] = 0.0f;
    s->mPending = done;
    return done;
}
void unpacksprelpfrestore(SFILTERHDR* h) { reinterpret_cast<UNPACKSPRELPFSTATE*>(h)->mDec.~CSprelBLKDecf(); }
void sprelpfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKSPRELPFSTATE*>(h);
    new (&s->mDec) Snd::CSprelBLKDecf();
    h->mProcess = unpacksprelpf;
    h->mDestroy = unpacksprelpfrestore;
    s->mVoice = p->mVoice;
    s->mVersion = p->mVersion;
    s->mPending = 0;
}

// Codecs 4 and 22 share these stages; the version passed to the init function picks the codec
// variant, not the slot.
void MIXI_initunpacksprel() {
    const int slots[2] = {2, 3};
    for (int slot : slots) {
        sndmix.mUnpackInit[slot][0] = sprelfinit;
        sndmix.mUnpackSize[slot][0] = sizeof(UNPACKSPRELFSTATE);
        sndmix.mUnpackInit[slot][1] = sprellfinit;
        sndmix.mUnpackSize[slot][1] = sizeof(UNPACKSPRELFSTATE);
        sndmix.mUnpackInit[slot][2] = sprelpfinit;
        sndmix.mUnpackSize[slot][2] = sizeof(UNPACKSPRELPFSTATE);
    }
}

void MIXI_initunpackpackets() {
    sndmix.mUnpackInit[1][2] = xapfinit;
    sndmix.mUnpackSize[1][2] = sizeof(UNPACKXAPFSTATE);
    sndmix.mUnpackInit[0][2] = SFILTER_unpackpfinit;
    sndmix.mUnpackSize[0][2] = sizeof(UNPACKPFSTATE);
}

// Turns a codec number into a row of the unpack table. None of the init functions fills rows 4 and
// 5, so with the table they leave, codecs 16 and 23 are refused by MIX_playinit just like unknown
// ones.
int CodecSlot(int codec) {
    switch (codec) {
    case 7: return 0;
    case 10: return 1;
    case 4: return 2;
    case 22: return 3;
    case 16: return 4;
    case 23: return 5;
    default: return -1;
    }
}
// Column 0 plays once from RAM, column 1 loops, column 2 reads packets. A loop end of 0 means no
// loop, and a kind other than 0 or 1 plays once.
int Variant(int kind, int loopEnd) {
    if (kind == 1) return loopEnd > 0 ? 1 : 0;
    if (kind == 0) return 2;
    return 0;
}

void MIXI_initunpack16() {
    sndmix.mUnpackInit[0][0] = SFILTER_unpackfinit;
    sndmix.mUnpackSize[0][0] = sizeof(UNPACKFSTATE);
    sndmix.mUnpackInit[0][1] = SFILTER_unpacklfinit;
    sndmix.mUnpackSize[0][1] = sizeof(UNPACKLFSTATE);
}
void MIXI_initunpackxa() {
    sndmix.mUnpackInit[1][0] = SFILTER_unpackxafinit;
    sndmix.mUnpackSize[1][0] = sizeof(UNPACKXAFSTATE);
    sndmix.mUnpackInit[1][1] = SFILTER_unpackxalfinit;
    sndmix.mUnpackSize[1][1] = sizeof(UNPACKXALFSTATE);
}

// Runs the gain ramp over the first 16 frames: the frames produced (16 or 0).
int volramp(SNDMIXVOICE& v) {
    SFILTERHDR* h = v.mHead;
    int r = h->mProcess(h, kMixRamp, sndmix.mScratch1, sndmix.mScratch2, 0);
    // Without samples there is nothing to ramp, so the gains jump. The result is not passed on;
    // the caller's own pull, now for the full slice, finds the end of the voice.
    if (r <= 0) {
        std::memcpy(v.mDry, v.mDryTarget, sizeof(v.mDry));
        for (int b = 0; b < gMaxFxBuses; ++b) v.mWet[b] = v.mWetTarget[b];
        return 0;
    }
    const float* s = sndmix.mScratch2;
    // Any positive result counts as 16 frames, because the unpack stages zero what they could not
    // deliver.
    v.mLast = s[kMixRamp - 1];
    for (int b = 0; b < gMaxFxBuses; ++b) {
        if (!sndmix.mBusMode[b] || !sndfx.mWet[b]) continue;
        if (v.mWet[b] != v.mWetTarget[b]) {
            interpolatemix(s, sndfx.mWet[b], v.mWet[b], v.mWetTarget[b]);
            v.mWet[b] = v.mWetTarget[b];
        } else if (v.mWet[b] != 0.0f) {
            sndmix.mMixc(kMixRamp, s, sndfx.mWet[b], v.mWet[b]);
        }
    }
    for (int c = 0; c < sndmix.mChannels; ++c) {
        if (v.mDry[c] != v.mDryTarget[c]) {
            interpolatemix(s, sndmix.mChannel[c].mAccum, v.mDry[c], v.mDryTarget[c]);
            v.mDry[c] = v.mDryTarget[c];
        } else if (v.mDry[c] != 0.0f) {
            sndmix.mMixc(kMixRamp, s, sndmix.mChannel[c].mAccum, v.mDry[c]);
        }
    }
    return kMixRamp;
}

// Serves both MIX_destroy and a MIX_create that failed half way, so each block may be null.
void FreeAll() {
    if (sndfx.mWet) MIX_destroyFxglobals();
    for (void*& p : sScratchRaw) {
        if (p) SNDMEMI_free(p);
        p = nullptr;
    }
    for (void*& p : sAccumRaw) {
        if (p) SNDMEMI_free(p);
        p = nullptr;
    }
    if (sVoicesRaw) SNDMEMI_free(sVoicesRaw);
    if (sBusRaw) SNDMEMI_free(sBusRaw);
    sVoicesRaw = sBusRaw = nullptr;
    // Clearing these pointers is what turns the mixer off: MIX_audioslice returns on a null
    // mScratch1 and ValidVoice refuses on a null mVoice, although the counts in sndmix are kept.
    sndmix.mScratch1 = sndmix.mScratch2 = nullptr;
    sndmix.mVoice = nullptr;
    sndmix.mBusMode = nullptr;
    sndmix.mBusResidual = nullptr;
    sndfx.mWet = nullptr;
    for (SNDMIXCHANNEL& c : sndmix.mChannel) c.mAccum = nullptr;
}

} // namespace

void SFILTER_unpackfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKFSTATE*>(h);
    h->mProcess = unpackf;
    s->mData = static_cast<const s16*>(p->mData);
    s->mChannels = p->mChannels;
    s->mFrames = p->mFrames;
    s->mPos = 0;
    s->mConvert = p->mConvert;
    if (p->mPosition) *p->mPosition = unpackfgetframe;
}

void SFILTER_unpackxapfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) { xapfinit(h, p); }

void SFILTER_unpackpfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKPFSTATE*>(h);
    h->mProcess = unpackpf;
    s->mVoice = p->mVoice;
    s->mConvert = p->mConvert;
    s->mPending = 0;
    s->mRead = nullptr;
    s->mLeft = 0;
}

void SFILTER_unpacklfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKLFSTATE*>(h);
    h->mProcess = unpacklf;
    s->mData = static_cast<const s16*>(p->mData);
    s->mChannels = p->mChannels;
    s->mFrames = p->mFrames;
    s->mPos = 0;
    s->mConvert = p->mConvert;
    // Bounds kept inside the sample so a bad loop never reads past it.
    s->mLoopEnd = p->mLoopEnd < p->mFrames ? p->mLoopEnd : p->mFrames - 1;
    s->mLoopStart = p->mLoopStart < 0 ? 0 : (p->mLoopStart > s->mLoopEnd ? s->mLoopEnd : p->mLoopStart);
    if (p->mPosition) *p->mPosition = unpacklfgetframe;
}

void SFILTER_unpackxafinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKXAFSTATE*>(h);
    new (&s->mDec) Snd::CUqXABLKDecf();
    h->mProcess = unpackxaf;
    h->mDestroy = unpackxafrestore;
    s->mFrames = p->mFrames;
    s->mPos = 0;
    s->mDec.Feed(p->mData, p->mFrames * 4, p->mFrames);
    if (p->mPosition) *p->mPosition = unpackgetframexaf;
}

void SFILTER_unpackxalfinit(SFILTERHDR* h, UNPACKINITPARAMS* p) {
    auto* s = reinterpret_cast<UNPACKXALFSTATE*>(h);
    new (&s->mDec) Snd::CUqXABLKDecf();
    h->mProcess = unpackxalf;
    h->mDestroy = unpackxalfrestore;
    s->mData = static_cast<const u8*>(p->mData);
    s->mLoop = static_cast<const u8*>(p->mLoop ? p->mLoop : p->mData);
    s->mFrames = p->mFrames;
    s->mPos = 0;
    s->mLoopEnd = p->mLoopEnd < p->mFrames ? p->mLoopEnd : p->mFrames - 1;
    s->mLoopStart = p->mLoopStart < 0 ? 0 : (p->mLoopStart > s->mLoopEnd ? s->mLoopEnd : p->mLoopStart);
    s->mVersion = p->mVersion;
    s->mStarted = s->mSaved = false;
    s->mHistory = {};
    if (p->mPosition) *p->mPosition = unpackgetframexalf;
}

// Returns 0 for an unknown codec as well as for one without a stage in that column, so a caller
// can ask before it starts a voice.
int MIX_unpacksize(int codec, int kind, int loopEnd) {
    int slot = CodecSlot(codec);
    if (slot < 0) return 0;
    return sndmix.mUnpackInit[slot][Variant(kind, loopEnd)] ? sndmix.mUnpackSize[slot][Variant(kind, loopEnd)] : 0;
}

int SNDSYS_linkmaincpumixer() { return 0; }

int MIX_create(const MIXINITPARAMS* p) {
    // Whatever an earlier mixer held belonged to a heap that may be gone:
    // forgotten, never freed (MIX_destroy is the way to give it back).
    sScratchRaw[0] = sScratchRaw[1] = nullptr;
    for (void*& r : sAccumRaw) r = nullptr;
    sVoicesRaw = sBusRaw = nullptr;
    MIX_createFxglobals(0);
    // Replaces the whole mixer state, hooks such as mPacketSource and mPostVoice included; they
    // have to be set after MIX_create.
    SNDMIX fresh{};
    sndmix = fresh;
    sndmix.mRate = p->mRate;
    sndmix.mVoiceEnded = p->mVoiceEnded;
    sndmix.mVoices = p->mVoices;
    sndmix.mChannels = p->mChannels > kMixMaxChannels ? kMixMaxChannels : p->mChannels;
    sndmix.mReserved = p->mReserved;
    // The bus count sizes the arrays here, but the later loops read gMaxFxBuses again, so it must
    // not grow while the mixer exists.
    int buses = gMaxFxBuses > 0 ? gMaxFxBuses : 0;
    // The FX globals: bus modes, residuals and the wet accumulator pointers in
    // one block; a bus's accumulator comes with its first effect preset.
    size_t busBytes = static_cast<size_t>(buses) * (sizeof(int) + sizeof(float) + sizeof(float*));
    bool ok = true;
    if (buses > 0) {
        sBusRaw = SNDMEMI_allocz(static_cast<int>(busBytes + 64));
        ok = sBusRaw != nullptr;
        if (ok) {
            std::memset(sBusRaw, 0, busBytes + 64);
            auto* b = static_cast<u8*>(sBusRaw);
            sndmix.mBusMode = reinterpret_cast<int*>(b);
            sndmix.mBusResidual = reinterpret_cast<float*>(b + buses * sizeof(int));
            // Moves the pointer array to a multiple of 8, always passing at least one byte. One
            // bus has its mode at 0, its residual at 4 and its pointer at 8 + 8 = 16; the 64 extra
            // bytes cover the gap.
            sndfx.mWet = reinterpret_cast<float**>(b + buses * (sizeof(int) + sizeof(float)) + 8 - (buses * (sizeof(int) + sizeof(float))) % 8);
            for (int i = 0; i < buses; ++i) sndfx.mWet[i] = nullptr;
        }
    }
    ok = ok && MIX_createFxglobals(buses);
    for (int i = 0; ok && i < 2; ++i) {
        sScratchRaw[i] = SNDMEMI_allocz(kScratchBytes + 72);
        ok = sScratchRaw[i] != nullptr;
    }
    for (int c = 0; ok && c < sndmix.mChannels; ++c) {
        sAccumRaw[c] = SNDMEMI_allocz(kAccumBytes + 64);
        ok = sAccumRaw[c] != nullptr;
    }
    if (ok && sndmix.mVoices) {
        size_t bytes = sndmix.mVoices * (sizeof(SNDMIXVOICE) + 2 * buses * sizeof(float));
        sVoicesRaw = SNDMEMI_allocz(static_cast<int>(bytes));
        ok = sVoicesRaw != nullptr;
        if (ok) {
            std::memset(sVoicesRaw, 0, bytes);
            sndmix.mVoice = static_cast<SNDMIXVOICE*>(sVoicesRaw);
            // The wet gains follow the voice array, current and target gains side by side for each
            // voice. With 3 buses, voice 1 has its current gains at wet + 6 and its targets at wet
            // + 9.
            auto* wet = reinterpret_cast<float*>(sndmix.mVoice + sndmix.mVoices);
            for (int v = 0; v < sndmix.mVoices; ++v) {
                sndmix.mVoice[v].mWet = wet + 2 * v * buses;
                sndmix.mVoice[v].mWetTarget = wet + (2 * v + 1) * buses;
            }
        }
    }
    // Each step above runs only while ok holds, so FreeAll meets a mixture of real blocks and
    // nulls.
    if (!ok) {
        FreeAll();
        return kSndErrMemory;
    }
    sndmix.mScratch1 = Aligned(sScratchRaw[0], 8);
    sndmix.mScratch2 = Aligned(sScratchRaw[1], 8);
    MIXI_initunpack16();
    MIXI_initunpackxa();
    MIXI_initunpacksprel();
    MIXI_initunpackpackets();
    MIX_reset();
    for (int c = 0; c < sndmix.mChannels; ++c) {
        SNDMIXCHANNEL& ch = sndmix.mChannel[c];
        ch.mAccum = Aligned(sAccumRaw[c], 0);
        ch.mChain = nullptr;
        SFILTER_ft24_32init(&ch.mConvert);
        // The chain points at members of sndmix itself, so sndmix must stay where it is and must
        // not be copied over once this is set up.
        SFILTER_add(&ch.mChain, &ch.mConvert.mHdr);
        SFILTER_createSOURCE(&ch.mSource);
        ch.mConvert.mHdr.mIn1 = &ch.mSource.mHdr;
        std::memset(ch.mAccum, 0, kMixSlice * sizeof(float));
    }
    return 0;
}

// Resets only the two routines used for mixing and decoding; voices, gains and buffers are
// untouched.
void MIX_reset() {
    sndmix.mMixc = mixc;
    sndmix.mDecode16 = decode16x87;
}

void MIX_destroy() {
    // The voices go first: their stages can be reached only through the voice block, which FreeAll
    // releases.
    for (int v = 0; sndmix.mVoice && v < sndmix.mVoices; ++v)
        if (sndmix.mVoice[v].mState) MIX_stop(v);
    FreeAll();
}

// Prepares a voice without starting it: state 1 is skipped by MIX_audioslice until MIX_play sets
// 2. A voice in use is stopped first and leaves its residual. Pitch, pass filters and added stages
// have to come afterwards, since the chain starts empty here.
int MIX_playinit(int voice, int codec, int kind, const void* data, const void* loop, const void* stretch,
                 int channels, int frames, int loopStart, int loopEnd, int version, int channel, int stretchBytes) {
    if (!ValidVoice(voice)) return kSndErrArg;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    if (v.mState) MIX_stop(voice);
    v.mHead = nullptr;
    v.mGetFrame = nullptr;
    v.mUnpack = v.mStretch = v.mPitch = v.mLowPass = v.mHighPass = nullptr;
    int slot = CodecSlot(codec);
    int variant = Variant(kind, loopEnd);
    // A voice with no source would play nothing for ever: refused.
    if (slot < 0 || !sndmix.mUnpackInit[slot][variant]) return kSndErrNoFree;
    auto* s = static_cast<SFILTERHDR*>(NewStage(sndmix.mUnpackSize[slot][variant]));
    if (!s) return kSndErrNoFree;
    s->mKey = kKeyUnpack;
    s->mChannel = static_cast<u8>(channel);
    UNPACKINITPARAMS p{data, loop, channels, frames, loopStart, loopEnd, 1, voice, 0, static_cast<u8>(version), &v.mGetFrame};
    sndmix.mUnpackInit[slot][variant](s, &p);
    v.mUnpack = s;
    SFILTER_add(&v.mHead, s);
    if (stretch && stretchBytes >= 6) {
        auto* t = static_cast<TIMESTRETCHSTATE*>(NewStage(sizeof(TIMESTRETCHSTATE)));
        int r = t ? SFILTER_timestretchinit(t, static_cast<const u8*>(stretch), stretchBytes, kind == 0 ? voice : -1)
                  : kSndErrMemory;
        if (r == 0) {
            t->mHdr.mKey = kKeyStretch;
            t->mHdr.mChannel = static_cast<u8>(channel);
            SFILTER_add(&v.mHead, &t->mHdr);
            v.mStretch = &t->mHdr;
        } else {
            // The stretch stage is not in the chain yet, so it is freed by hand. The unpack stage
            // goes as well, which leaves the voice idle instead of half built.
            if (t) {
                SFILTER_timestretchrestore(&t->mHdr);
                SNDMEMI_free(t);
            }
            while (v.mHead) FreeStage(v, v.mHead);
            v.mUnpack = nullptr;
            v.mGetFrame = nullptr;
            return kSndErrNoFree;
        }
    }
    v.mState = 1;
    return 0;
}

// Copies the target gains to the current ones, so a voice starts at its full level. Gains set
// before this call apply at once, those set later are ramped.
void MIX_play(int voice) {
    if (!ValidVoice(voice)) return;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    v.mLast = 0.0f;
    v.mGainsChanged = 0;
    std::memcpy(v.mDry, v.mDryTarget, sizeof(v.mDry));
    for (int b = 0; b < gMaxFxBuses; ++b) v.mWet[b] = v.mWetTarget[b];
    v.mState = 2;
}

// Turns the voice's last sample into residuals so that it does not end in a click. A last value of
// 1000 at a gain of 0.5 leaves 500, and the next slice adds 500 x 16/17, about 471, falling to 500
// / 17, about 29. Residuals add up when several voices stop between slices.
void MIX_stop(int voice) {
    if (!ValidVoice(voice)) return;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    for (int b = 0; b < gMaxFxBuses; ++b)
        if (sndmix.mBusResidual) sndmix.mBusResidual[b] += v.mLast * v.mWet[b];
    for (int c = 0; c < sndmix.mChannels; ++c) sndmix.mChannel[c].mResidual += v.mLast * v.mDry[c];
    while (v.mHead) FreeStage(v, v.mHead);
    v.mUnpack = v.mStretch = v.mPitch = v.mLowPass = v.mHighPass = nullptr;
    v.mGetFrame = nullptr;
    // With the last value cleared, stopping the voice again adds nothing to the residuals.
    v.mLast = 0.0f;
    v.mState = 0;
}

// Stores a target only; the change is heard from the next slice, through volramp. Channels above
// the mixer's own count are accepted but not mixed.
void SNDMIX_setdrygain(int voice, int channel, float gain) {
    if (!ValidVoice(voice) || channel < 0 || channel >= kMixMaxChannels) return;
    sndmix.mVoice[voice].mDryTarget[channel] = gain;
    sndmix.mVoice[voice].mGainsChanged = 1;
}

void SNDMIX_setwetgain(int voice, int bus, float gain) {
    if (!ValidVoice(voice) || bus < 0 || bus >= gMaxFxBuses) return;
    sndmix.mVoice[voice].mWetTarget[bus] = gain;
    sndmix.mVoice[voice].mGainsChanged = 1;
}

// Adds the resampler the first time it is needed and keeps it until the voice stops; later calls
// only change its pitch. Values above 0x40000 are held there.
int MIX_setpitch(int voice, u32 pitch) {
    if (!ValidVoice(voice)) return kSndErrArg;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    if (pitch > 0x40000) pitch = 0x40000;
    if (!v.mPitch) {
        auto* s = static_cast<RSFSTATE*>(NewStage(sizeof(RSFSTATE)));
        if (!s) return kSndErrNoFree;
        SFILTER_rsfinit(s);
        s->mHdr.mKey = kKeyPitch;
        SFILTER_add(&v.mHead, &s->mHdr);
        v.mPitch = &s->mHdr;
    }
    SFILTER_rsfsetpitch(reinterpret_cast<RSFSTATE*>(v.mPitch), pitch);
    return 0;
}

void MIX_settimemult(int voice, int ratio) {
    if (!ValidVoice(voice) || !sndmix.mVoice[voice].mStretch) return;
    SFILTER_timestretchsetratio(reinterpret_cast<TIMESTRETCHSTATE*>(sndmix.mVoice[voice].mStretch), ratio);
}

int MIX_setlowpass(int voice, float fraction) {
    if (!ValidVoice(voice)) return kSndErrArg;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    if (fraction >= 1.0f) {
        if (v.mLowPass) FreeStage(v, v.mLowPass);
        v.mLowPass = nullptr;
        return 0;
    }
    if (!v.mLowPass) {
        auto* s = static_cast<LPFRCSTATE*>(NewStage(sizeof(LPFRCSTATE)));
        if (!s) return kSndErrNoFree;
        SFILTER_createLPFRC(s);
        s->mHdr.mKey = kKeyLowPass;
        SFILTER_add(&v.mHead, &s->mHdr);
        v.mLowPass = &s->mHdr;
    }
    // The fraction is relative to half the sample rate, in units of 1/256 Hz. At 32000 Hz, 0.5
    // gives 16000 << 7 = 2048000, which is 8000 x 256; a fraction of 1 or more has already removed
    // the filter above.
    int p[3] = {static_cast<int>(std::lround(fraction * static_cast<float>(sndmix.mRate))) << 7,
                static_cast<int>(sndmix.mRate << 8), 256};
    SFILTER_modifyLPFRC(reinterpret_cast<LPFRCSTATE*>(v.mLowPass), p);
    return 0;
}

// The cutoff is in Hz, unlike the fraction taken by the low pass. Zero or less removes the filter.
int MIX_sethighpass(int voice, int cutoff) {
    if (!ValidVoice(voice)) return kSndErrArg;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    if (cutoff <= 0) {
        if (v.mHighPass) FreeStage(v, v.mHighPass);
        v.mHighPass = nullptr;
        return 0;
    }
    if (!v.mHighPass) {
        auto* s = static_cast<HPFSTATE*>(NewStage(sizeof(HPFSTATE)));
        if (!s) return kSndErrNoFree;
        SFILTER_createHPFFIR8(s);
        s->mHdr.mKey = kKeyHighPass;
        SFILTER_add(&v.mHead, &s->mHdr);
        v.mHighPass = &s->mHdr;
    }
    int p[2] = {cutoff << 8, static_cast<int>(sndmix.mRate << 8)};
    SFILTER_modifyHPFFIR8(reinterpret_cast<HPFSTATE*>(v.mHighPass), p);
    return 0;
}

int MIX_filteradd(int voice, int argument, const SNDMIXFILTERDESC* d) {
    if (!ValidVoice(voice) || !d || d->mSize < static_cast<int>(sizeof(SFILTERHDR))) return kSndErrArg;
    auto* s = static_cast<SFILTERHDR*>(NewStage(d->mSize));
    if (!s) return kSndErrNoFree;
    // Runs before the header fields are filled in, so a key or function that mInit writes there is
    // replaced by the one in the description.
    if (d->mInit) d->mInit(s, d->mUser, argument);
    s->mKey = d->mKey;
    s->mProcess = d->mProcess;
    s->mDestroy = d->mDestroy;
    s->mChannel = 0;
    // No pointer to the stage is kept in the voice, so it stays until MIX_stop empties the chain.
    SFILTER_add(&sndmix.mVoice[voice].mHead, s);
    return 0;
}

// Gives the unpack stage's read position, which runs ahead of what has been heard, or -1 for a
// voice without a source.
int MIX_getframe(int voice) {
    if (!ValidVoice(voice)) return -1;
    SNDMIXVOICE& v = sndmix.mVoice[voice];
    return v.mGetFrame && v.mUnpack ? v.mGetFrame(v.mUnpack) : -1;
}

// Mixes at most kMixSlice frames; a larger n is cut, so the caller has to split longer requests.
// Residuals go in first, then the voices, then the mPostVoice hook, and the conversion comes last.
void MIX_audioslice(s32** outputs, int n) {
    if (!sndmix.mScratch1 || n <= 0) return;
    if (n > kMixSlice) n = kMixSlice;
    // The wet buffers are not cleared here, unlike the channel accumulators: what was written
    // through MIX_getwetbuffer stays, and residuals and voices are added to it.
    for (int b = 0; b < gMaxFxBuses && sndmix.mBusMode; ++b) {
        if (!sndmix.mBusMode[b] || sndmix.mBusResidual[b] == 0.0f || !sndfx.mWet[b]) continue;
        interpolateto0(sndfx.mWet[b], sndmix.mBusResidual[b]);
        sndmix.mBusResidual[b] = 0.0f;
    }
    for (int c = 0; c < sndmix.mChannels; ++c) {
        SNDMIXCHANNEL& ch = sndmix.mChannel[c];
        std::memset(ch.mAccum, 0, static_cast<size_t>(n) * sizeof(float));
        if (ch.mResidual != 0.0f) {
            interpolateto0(ch.mAccum, ch.mResidual);
            ch.mResidual = 0.0f;
        }
    }
    for (int i = 0; sndmix.mVoice && i < sndmix.mVoices; ++i) {
        SNDMIXVOICE& v = sndmix.mVoice[i];
        if (v.mState != 2 || !v.mHead) continue; // an empty chain is silent, never pulled
        int r = 0;
        if (v.mGainsChanged) {
            r = volramp(v);
            v.mGainsChanged = 0;
        }
        int m = v.mHead->mProcess(v.mHead, n - r, sndmix.mScratch1, sndmix.mScratch2, 0);
        if (m < 0) {
            // Stopped before the callback, so the callback finds the voice idle and can use it
            // again.
            MIX_stop(i);
            if (sndmix.mVoiceEnded) sndmix.mVoiceEnded(i);
            continue;
        }
        if (m == 0) continue;
        // RAM sources report 1, not a count: the request was filled.
        if (m == 1 || m > n - r) m = n - r;
        const float* s = sndmix.mScratch2;
        // Kept for MIX_stop, which needs the value the output had reached.
        v.mLast = s[m - 1];
        for (int c = 0; c < sndmix.mChannels; ++c)
            if (v.mDryTarget[c] != 0.0f) sndmix.mMixc(m, s, sndmix.mChannel[c].mAccum + r, v.mDryTarget[c]);
        for (int b = 0; b < gMaxFxBuses && sndmix.mBusMode; ++b)
            if (sndmix.mBusMode[b] && v.mWetTarget[b] != 0.0f && sndfx.mWet[b])
                sndmix.mMixc(m, s, sndfx.mWet[b] + r, v.mWetTarget[b]);
    }
    // Runs once all voices are in, so the hook sees finished buffers, and before the conversion,
    // so that what it adds to the accumulators is still heard.
    if (sndmix.mPostVoice) sndmix.mPostVoice(n);
    for (int c = 0; c < sndmix.mChannels; ++c) {
        SNDMIXCHANNEL& ch = sndmix.mChannel[c];
        if (!outputs || !outputs[c]) continue;
        SFILTER_initSOURCE(&ch.mSource, ch.mAccum);
        // The output is handed over as float* only to fit the stage signature; the converter
        // writes 32-bit integers into it.
        ch.mChain->mProcess(ch.mChain, n, sndmix.mScratch1, reinterpret_cast<float*>(outputs[c]), 0);
    }
}

// Null while a bus has no preset. Buffers come and go with presets, so callers should ask again
// for each slice.
float* MIX_getwetbuffer(int bus) {
    if (!sndfx.mWet || bus < 0 || bus >= gMaxFxBuses) return nullptr;
    return sndfx.mWet[bus];
}

// Chooses for one segment of L frames whether to keep it (0), insert k frames (positive) or remove
// k (negative), whichever leaves the output closest to ratio times the input. *error carries the
// difference in frames to the next call.
int SNDI_stretchdetermineaction(int L, const u8** marks, const u8* marksEnd, float* error, float ratio) {
    // Past the last mark the value is 0, so k falls back to half the segment.
    int mark = *marks < marksEnd ? **marks : 0;
    int k = L / 2 + mark;
    float fl = static_cast<float>(L);
    if (ratio < 1.0f) {
        float keep = *error + fl - ratio * fl;
        // Removal uses two segments and two marks. With L = 100, mark 10, ratio 0.5 and no error,
        // k is 60: keeping gives 100 - 50 = 50, removing 200 - 60 - 100 = 40, so 60 frames are
        // removed and 40 is carried on. A tie removes as well.
        float remove = *error + static_cast<float>(2 * L - k) - 2.0f * ratio * fl;
        if (std::fabs(keep) < std::fabs(remove)) {
            *error = keep;
            *marks += 1;
            return 0;
        }
        *error = remove;
        *marks += 2;
        return -k;
    }
    // With the same L and mark at ratio 1.5, inserting gives 160 - 150 = 10 and keeping 100 - 150
    // = -50, so 60 frames are inserted. At ratio 1.0 without error, keeping gives 0 and wins.
    float insert = *error + fl + static_cast<float>(k) - ratio * fl;
    float keep = *error + fl - ratio * fl;
    *marks += 1;
    if (std::fabs(insert) > std::fabs(keep)) {
        *error = keep;
        return 0;
    }
    *error = insert;
    return k;
}
