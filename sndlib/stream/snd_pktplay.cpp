// The packet player's ring, per-channel pulls and callback queue.
#include "sndlib/stream/snd_pktplay.h"
#include "sndlib/system/snd_system.h"
#include "sndlib/voice/chanpub.h"
#include "sndlib/voice/snd_voice.h"

#include <cstdint>
#include <cstring>

SNDPPS sndpps;

namespace {

SNDPKTPLAYER* P(int player) {
    return player >= 0 && player < kPktMaxPlayers ? sndpps.mPlayers[player] : nullptr;
}

void Queue(u16 kind, int player, s32 value, const void* data) {
    // Never overflows: a full queue is delivered early.
    if (sndpps.mCount >= kPktCallbackQueue) SNDPKTPLAYI_flushcallbackdata();
    sndpps.mQueue[sndpps.mCount++] = {kind, static_cast<u16>(player), value, data};
}

int Channels(const SNDPKTPLAYER& p) { return p.mChannels < 1 ? 1 : (p.mChannels > kPktMaxChannels ? kPktMaxChannels : p.mChannels); }

} // namespace

int SNDPKTPLAY_overhead(int packets) {
    if (packets < 0) packets = 0;
    return static_cast<int>(alignof(SNDPKTPLAYER) + sizeof(SNDPKTPLAYER) + static_cast<size_t>(packets) * sizeof(SNDPKTSLOT));
}

int SNDPKTPLAY_create(SNDPKTRELEASE release, SNDPKTFRAMES frames, void* user, void* mem, int memsize) {
    SNDSYS_entercritical();
    int slot = -1;
    for (int i = 0; i < kPktMaxPlayers && slot < 0; ++i)
        if (!sndpps.mPlayers[i]) slot = i;
    if (slot < 0) {
        SNDSYS_leavecritical();
        return kSndErrNoFree;
    }
    auto a = (reinterpret_cast<uintptr_t>(mem) + alignof(SNDPKTPLAYER) - 1) & ~uintptr_t{alignof(SNDPKTPLAYER) - 1};
    int used = mem ? static_cast<int>(a - reinterpret_cast<uintptr_t>(mem)) + static_cast<int>(sizeof(SNDPKTPLAYER)) : memsize + 1;
    int capacity = used <= memsize ? (memsize - used) / static_cast<int>(sizeof(SNDPKTSLOT)) : 0;
    if (capacity < 2) { // a ring of one could never hold a packet
        SNDSYS_leavecritical();
        return kSndErrMemory;
    }
    if (capacity > 0x7FFF) capacity = 0x7FFF;
    auto* p = reinterpret_cast<SNDPKTPLAYER*>(a);
    std::memset(p, 0, sizeof(*p));
    p->mVoice = -1;
    p->mCapacity = static_cast<s16>(capacity);
    p->mMem = mem;
    p->mRelease = release;
    p->mFrames = frames;
    p->mUser = user;
    p->mChannels = 1;
    p->mRing = reinterpret_cast<SNDPKTSLOT*>(p + 1);
    sndpps.mPlayers[slot] = p;
    SNDSYS_leavecritical();
    return slot;
}

int SNDPKTPLAYI_setformat(int player, int channels, int rate, int codec) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    p->mChannels = static_cast<u8>(channels < 1 ? 1 : (channels > kPktMaxChannels ? kPktMaxChannels : channels));
    p->mSampleRate = static_cast<u16>(rate);
    p->mCodec = static_cast<u8>(codec);
    p->mSubmitted = p->mReleased = p->mConsumed = 0;
    std::memset(p->mChanConsumed, 0, sizeof(p->mChanConsumed));
    std::memset(p->mRead, 0, sizeof(p->mRead));
    std::memset(p->mQueued, 0, sizeof(p->mQueued));
    p->mReleasePos = p->mWritePos = 0;
    p->mFramesSubmitted = p->mFramesOutstanding = p->mFramesConsumed = 0;
    p->mReportChannel = static_cast<u8>(p->mChannels - 1);
    return 0;
}

int SNDPKTPLAY_submit(int player, const SNDPACKET* packet) {
    SNDPKTPLAYER* p = P(player);
    if (!p || !packet) return kSndErrArg;
    int n = Channels(*p);
    for (int c = 0; c < n; ++c)
        if (p->mQueued[c] >= p->mCapacity - 1) return kSndErrQueueFull;
    SNDPKTSLOT& s = p->mRing[p->mWritePos];
    s.mId = p->mSubmitted;
    s.mFramesFlag = packet->mFramesFlag;
    std::memcpy(s.mData, packet->mData, sizeof(s.mData));
    p->mWritePos = static_cast<s16>((p->mWritePos + 1) % p->mCapacity);
    for (int c = 0; c < n; ++c) ++p->mQueued[c];
    p->mFramesSubmitted += packet->mFramesFlag >> 1;
    p->mFramesOutstanding += packet->mFramesFlag >> 1;
    return static_cast<int>(p->mSubmitted++);
}

int SNDPKTPLAY_submitspace(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    int most = 0;
    for (int c = 0; c < Channels(*p); ++c)
        if (p->mQueued[c] > most) most = p->mQueued[c];
    return p->mCapacity - most - 1;
}

int SNDPKTPLAY_framesoutstanding(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    return static_cast<int>(p->mFramesOutstanding + p->mFramesConsumed);
}

const void* SNDPKTPLAYI_get(int player, int channel, int* frames, int* continued) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channel < 0 || channel >= Channels(*p)) return nullptr;
    int n = Channels(*p);
    if (p->mReleased < p->mConsumed) {
        const SNDPKTSLOT& r = p->mRing[p->mReleasePos];
        if (p->mRelease) Queue(1, player, static_cast<s32>(r.mId), r.mData[0]);
        ++p->mReleased;
        p->mReleasePos = static_cast<s16>((p->mReleasePos + 1) % p->mCapacity);
    }
    if (p->mQueued[channel] <= 0) return nullptr;
    const SNDPKTSLOT& s = p->mRing[p->mRead[channel]];
    if (frames) *frames = static_cast<int>(s.mFramesFlag >> 1);
    if (continued) *continued = (s.mFramesFlag & 1) ? -1 : 0;
    const void* data = s.mData[channel] ? s.mData[channel] : reinterpret_cast<const void*>(intptr_t{-1});
    p->mRead[channel] = static_cast<s16>((p->mRead[channel] + 1) % p->mCapacity);
    ++p->mChanConsumed[channel];
    --p->mQueued[channel];
    u32 least = p->mChanConsumed[0];
    for (int c = 1; c < n; ++c)
        if (p->mChanConsumed[c] < least) least = p->mChanConsumed[c];
    if (least > p->mConsumed) {
        p->mConsumed = least;
        u32 f = s.mFramesFlag >> 1;
        p->mFramesOutstanding -= f < p->mFramesOutstanding ? f : p->mFramesOutstanding;
        p->mFramesConsumed += f;
    }
    return data;
}

void SNDPKTPLAYI_freeframes(int player, int channel, int frames) {
    SNDPKTPLAYER* p = P(player);
    if (!p || channel != p->mReportChannel || frames <= 0) return;
    u32 f = static_cast<u32>(frames) < p->mFramesConsumed ? static_cast<u32>(frames) : p->mFramesConsumed;
    p->mFramesConsumed -= f;
    if (p->mFrames) Queue(0, player, frames, nullptr);
}

void SNDPKTPLAYI_flushcallbackdata() {
    // A callback may queue more: only what was there at the start is delivered now.
    int n = sndpps.mCount;
    sndpps.mCount = 0;
    SNDPPCALLBACK pending[kPktCallbackQueue];
    std::memcpy(pending, sndpps.mQueue, sizeof(SNDPPCALLBACK) * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const SNDPPCALLBACK& r = pending[i];
        SNDPKTPLAYER* p = P(r.mPlayer);
        if (!p) continue;
        if (r.mKind == 0 && p->mFrames) p->mFrames(r.mPlayer, r.mValue, p->mUser);
        if (r.mKind == 1 && p->mRelease) p->mRelease(r.mData, p->mUser);
    }
}

int SNDPKTPLAY_stop(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    SNDSYS_entercritical();
    if (p->mVoice >= 0) SNDstop(p->mVoice);
    SNDPKTPLAYI_flushcallbackdata();
    p->mVoice = -1;
    std::memset(p->mCodecState, 0, sizeof(p->mCodecState));
    SNDSYS_leavecritical();
    return 0;
}

int SNDPKTPLAY_destroy(int player) {
    SNDPKTPLAYER* p = P(player);
    if (!p) return kSndErrArg;
    SNDSYS_entercritical();
    // Records of this player are dropped, not delivered to a freed player.
    int k = 0;
    for (int i = 0; i < sndpps.mCount; ++i)
        if (sndpps.mQueue[i].mPlayer != player) sndpps.mQueue[k++] = sndpps.mQueue[i];
    sndpps.mCount = k;
    sndpps.mPlayers[player] = nullptr;
    SNDSYS_leavecritical();
    return 0;
}

int SNDPKTPLAYI_voicetopackethandle(int voice) {
    if (voice < 0) return -1;
    for (int i = 0; i < kPktMaxPlayers; ++i) {
        SNDPKTPLAYER* p = sndpps.mPlayers[i];
        if (p && p->mVoice >= 0 && SNDVOICEI_get(p->mVoice) == voice) return i;
    }
    return -1;
}

int SNDPKTPLAYI_gethighchannel(int voice, int channels) {
    if (voice < 0 || voice >= sndgs.mNumVoices || !sndgs.mVoices) return 0;
    const CHANPUB& m = sndgs.mVoices[voice];
    int best = 0;
    for (int c = 1; c < channels && c < kPktMaxChannels; ++c)
        if (m.mVoices[c] > m.mVoices[best]) best = c;
    return best;
}

void SNDPKTPLAYI_resetfortests() { sndpps = SNDPPS{}; }
